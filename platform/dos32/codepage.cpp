// The console's code page, asked of DOS on every call: first the generic
// IOCTL for the console, then the display driver's multiplex call, else 437
// (platform/dos32/codepageanswer.h). Both calls go through DPMI.
#include <cstdint>

#include "platform/dos32/codepageanswer.h"
#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"

namespace {

// The code page from the IOCTL "query selected code page" on standard output,
// whose reply passes through the transfer buffer; false when DOS refuses.
bool askIoctl(uint16_t* codePage) {
  const uint32_t buffer = transferBufferAddress();
  // The reply block is put in the buffer first, as it starts.
  uint8_t reply[dosCodePage::kReplySize];
  dosCodePage::startReply(reply);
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
  *codePage = dosCodePage::replyCodePage(reply);
  return true;
}

// The active code page of the display driver; false when none answers.
bool askDisplayDriver(uint16_t* codePage) {
  RealModeRegisters regs{};
  regs.eax = 0xAD02;
  regs.ebx = dosCodePage::kNoDriverAnswer;
  regs.flags = kCarryFlag;
  if (dpmiSimulateRealModeInterrupt(0x2F, &regs) != 0 || (regs.flags & kCarryFlag) != 0) return false;
  return dosCodePage::driverAnswer(static_cast<uint16_t>(regs.ebx & 0xFFFF), codePage);
}

}  // namespace

// The console's code page; 437 when neither DOS nor a display driver tells.
uint16_t query_con_codepage() { return dosCodePage::consoleCodePage(askIoctl, askDisplayDriver); }
