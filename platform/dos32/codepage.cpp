// The console's code page, asked of DOS on every call: first the generic
// IOCTL for the console, then the display driver's multiplex call, else 437.
#include <cstdint>

#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kDefaultCodePage = 437;
constexpr uint16_t kNoDriverAnswer = 0xFFFE;  // BX as handed to the driver
constexpr uint16_t kHighestCodePage = 0xFFFD;

// The code page from the IOCTL "query selected code page" on standard output,
// whose reply passes through the transfer buffer; false when DOS refuses.
bool askIoctl(uint16_t* codePage) {
  const uint32_t buffer = transferBufferAddress();
  // The reply block as it starts: no data, code page 437. Put in the buffer
  // first, so a DOS that says yes without writing gives 437, not old bytes.
  uint8_t reply[4] = {0, 0, kDefaultCodePage & 0xFF, kDefaultCodePage >> 8};
  if (!conventionalMemoryPut(buffer, reply, sizeof reply)) return false;
  RealModeRegisters regs{};
  regs.eax = 0x440C;
  regs.ebx = 1;       // standard output
  regs.ecx = 0x036A;  // category 3 (console), function 6Ah
  regs.ds = static_cast<uint16_t>(buffer >> 4);
  regs.edx = buffer & 0x0F;
  regs.flags = kCarryFlag;
  if (dpmiSimulateRealModeInterrupt(0x21, &regs) != 0 || (regs.flags & kCarryFlag) != 0) return false;
  if (!conventionalMemoryGet(buffer, reply, sizeof reply)) return false;
  *codePage = static_cast<uint16_t>(reply[2] | (reply[3] << 8));
  return true;
}

// The active code page of the display driver; false when none answers.
bool askDisplayDriver(uint16_t* codePage) {
  RealModeRegisters regs{};
  regs.eax = 0xAD02;
  regs.ebx = kNoDriverAnswer;
  regs.flags = kCarryFlag;
  if (dpmiSimulateRealModeInterrupt(0x2F, &regs) != 0 || (regs.flags & kCarryFlag) != 0) return false;
  uint16_t bx = static_cast<uint16_t>(regs.ebx & 0xFFFF);
  if (bx > kHighestCodePage) return false;
  *codePage = bx;
  return true;
}

}  // namespace

// The console's code page; 437 when neither DOS nor a display driver tells.
uint16_t query_con_codepage() {
  uint16_t codePage = kDefaultCodePage;
  if (askIoctl(&codePage)) return codePage;
  if (askDisplayDriver(&codePage)) return codePage;
  return kDefaultCodePage;
}
