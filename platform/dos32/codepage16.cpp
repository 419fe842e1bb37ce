// The console's code page in the 16-bit edition, asked of DOS on every call:
// first the generic IOCTL for the console, then the display driver's
// multiplex call, else 437. The program runs in real mode, so both calls go
// straight to DOS through the run time's interrupt call, and the IOCTL's
// reply block lies in the program's own data: no transfer buffer.
#include <cstdint>

#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t kDefaultCodePage = 437;
constexpr uint16_t kNoDriverAnswer = 0xFFFE;  // BX as handed to the driver
constexpr uint16_t kHighestCodePage = 0xFFFD;

// The IOCTL's reply block: the length of what follows, then the code page.
uint8_t replyBlock[4];

// The code page from the IOCTL "query selected code page" on standard
// output; false when DOS refuses.
bool askIoctl(uint16_t* codePage) {
  // The block as it starts: no data, code page 437, so a DOS that says yes
  // without writing gives 437, not the bytes of an earlier answer.
  replyBlock[0] = 0;
  replyBlock[1] = 0;
  replyBlock[2] = kDefaultCodePage & 0xFF;
  replyBlock[3] = kDefaultCodePage >> 8;
  const FarAddress block = farAddressOf(replyBlock, sizeof replyBlock);
  RegisterPack regs{};
  regs.ax = 0x440C;
  regs.bx = 1;       // standard output
  regs.cx = 0x036A;  // category 3 (console), function 6Ah
  regs.ds = block.segment;
  regs.dx = block.offset;
  regs.flags = kCarryFlag;
  intr(0x21, &regs);
  if ((regs.flags & kCarryFlag) != 0) return false;
  *codePage = static_cast<uint16_t>(replyBlock[2] | (replyBlock[3] << 8));
  return true;
}

// The active code page of the display driver; false when none answers.
bool askDisplayDriver(uint16_t* codePage) {
  RegisterPack regs{};
  regs.ax = 0xAD02;
  regs.bx = kNoDriverAnswer;
  regs.flags = kCarryFlag;
  intr(0x2F, &regs);
  if ((regs.flags & kCarryFlag) != 0 || regs.bx > kHighestCodePage) return false;
  *codePage = regs.bx;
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
