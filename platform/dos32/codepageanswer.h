// What the code-page query of both DOS editions shares: the IOCTL reply
// block, the display driver's answer and the order in which they are asked.
// Each edition reaches DOS its own way (through DPMI, or straight in real
// mode) and hands its two askers to consoleCodePage.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dosCodePage {

constexpr uint16_t kDefault = 437;
constexpr uint16_t kNoDriverAnswer = 0xFFFE;  // BX as handed to the display driver
constexpr uint16_t kHighest = 0xFFFD;
constexpr std::size_t kReplySize = 4;  // the length of what follows, then the code page

// Sets the IOCTL reply block as it starts: no data, code page 437, so a DOS
// that says yes without writing gives 437, not the bytes of an earlier answer.
inline void startReply(uint8_t* reply) {
  reply[0] = 0;
  reply[1] = 0;
  reply[2] = kDefault & 0xFF;
  reply[3] = kDefault >> 8;
}

// The code page of an IOCTL reply block.
inline uint16_t replyCodePage(const uint8_t* reply) {
  return static_cast<uint16_t>(reply[2] | (reply[3] << 8));
}

// The display driver's answer in BX: a code page, or none (false) when it
// is still the value handed to it or above the highest.
inline bool driverAnswer(uint16_t bx, uint16_t* codePage) {
  if (bx > kHighest) return false;
  *codePage = bx;
  return true;
}

// The console's code page: the IOCTL's, else the display driver's, else 437.
inline uint16_t consoleCodePage(bool (*askIoctl)(uint16_t*), bool (*askDisplayDriver)(uint16_t*)) {
  uint16_t codePage = kDefault;
  if (askIoctl(&codePage)) return codePage;
  if (askDisplayDriver(&codePage)) return codePage;
  return kDefault;
}

}  // namespace dosCodePage
