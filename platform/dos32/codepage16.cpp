// The console's code page in the 16-bit edition, asked of DOS on every call:
// first the generic IOCTL for the console, then the display driver's
// multiplex call, else 437 (platform/dos32/codepageanswer.h). The program
// runs in real mode, so both calls go straight to DOS through the run time's
// interrupt call, and the IOCTL's reply block lies in the program's own
// data: no transfer buffer.
#include <cstdint>

#include "platform/dos32/codepageanswer.h"
#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"

namespace {

// The IOCTL's reply block.
uint8_t replyBlock[dosCodePage::kReplySize];

// The code page from the IOCTL "query selected code page" on standard
// output; false when DOS refuses.
bool askIoctl(uint16_t* codePage) {
  dosCodePage::startReply(replyBlock);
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
  *codePage = dosCodePage::replyCodePage(replyBlock);
  return true;
}

// The active code page of the display driver; false when none answers.
bool askDisplayDriver(uint16_t* codePage) {
  RegisterPack regs{};
  regs.ax = 0xAD02;
  regs.bx = dosCodePage::kNoDriverAnswer;
  regs.flags = kCarryFlag;
  intr(0x2F, &regs);
  if ((regs.flags & kCarryFlag) != 0) return false;
  return dosCodePage::driverAnswer(regs.bx, codePage);
}

}  // namespace

// The console's code page; 437 when neither DOS nor a display driver tells.
uint16_t query_con_codepage() { return dosCodePage::consoleCodePage(askIoctl, askDisplayDriver); }
