// The protected-mode program's road to the real-mode DOS services: an
// interrupt issued through the DPMI host's "simulate real-mode interrupt"
// service (INT 31h, AX 0300h) with a register set laid out as the host's
// real-mode call structure, and the DOS extender's transfer buffer in
// conventional memory for the data a service exchanges with the program.
//
// The 16-bit edition runs in real mode and has no DPMI host: its run time
// issues the interrupt directly with a register pack (flags handed over and
// given back), and a service's buffer lies in the program's own data,
// addressed by segment and offset (a far pointer).
//
// On this host the interrupts are answered here. Two services are known:
// INT 21h AX 440Ch with CX 036Ah (generic IOCTL, the console's selected code
// page, reply at DS:DX) and INT 2Fh AX AD02h (the display driver's active
// code page in BX). By default the IOCTL answers with the DOS code page of the
// codeset of the locale the environment names (looked up again only when
// LC_ALL, LC_CTYPE, LANG or LOCPATH change) and no display driver is
// installed; tests script the answers and read back the register sets the
// services received.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The register set handed to the host, in its 50-byte real-mode call layout.
#pragma pack(push, 1)
struct RealModeRegisters {
  uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
  uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeRegisters) == 50, "the host reads exactly 50 bytes");

constexpr uint16_t kCarryFlag = 0x0001;

// Runs real-mode interrupt vector with regs (the flags as handed over) and
// leaves the registers the interrupt returned in regs: 0, or -1 when the
// host refuses the call (no register set, a vector above 255, a buffer
// address outside conventional memory); regs is then unchanged.
int dpmiSimulateRealModeInterrupt(int vector, RealModeRegisters* regs);

// The transfer buffer: its linear address (below 1 MiB) and size in bytes.
uint32_t transferBufferAddress();
uint32_t transferBufferSize();
// Copies between the program's memory and conventional memory: false, with
// nothing copied, when the range is not conventional memory the host maps.
bool conventionalMemoryGet(uint32_t linear, void* out, size_t n);
bool conventionalMemoryPut(uint32_t linear, const void* in, size_t n);

// The 16-bit run time's register pack: every register a word, the flags
// as handed to the interrupt and as it returned them.
struct RegisterPack {
  uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};

// Issues interrupt vector with regs and leaves the registers it returned in
// regs. A service asked to write to an address that is not the program's
// data (farAddressOf) fails with carry set and error 9 in AX.
void intr(int vector, RegisterPack* regs);

// The far pointer of n bytes of the program's data at object: its segment
// and offset. On this host each object gets a segment of its own, with a
// non-zero offset so that a caller must pass both parts.
struct FarAddress {
  uint16_t segment;
  uint16_t offset;
};
FarAddress farAddressOf(void* object, size_t n);

namespace dosshim {

// How the code-page services answer.
struct CodePageAnswers {
  bool ioctlAnswers = false;     // the IOCTL writes its reply and clears carry
  uint16_t ioctlCodePage = 0;    // the code page in that reply
  bool driverInstalled = false;  // a display driver takes INT 2Fh AX AD02h
  uint16_t driverCodePage = 0;   // the BX it returns, carry clear
  bool ioctlWritesReply = true;  // false: the IOCTL clears carry, DS:DX untouched
};

// Makes the services answer as told until answerCodePageFromLocale.
void scriptCodePageAnswers(const CodePageAnswers& answers);
// Back to the default: the IOCTL answers the locale's code page when the
// codeset has one, else fails; no display driver.
void answerCodePageFromLocale();
// The DOS code page of a codeset name as nl_langinfo(CODESET) gives it
// (UTF-8 65001, ISO-8859-1 8591, CP850 850, ...); 0 when it has none.
uint16_t codePageOfCodeset(const char* codeset);

// One interrupt as the host received it, before it was served; a 16-bit
// register pack is shown in the low words of the same register set.
struct ReceivedInterrupt {
  int vector;
  RealModeRegisters regs;
};
// The last interrupts received (a few at most), oldest first.
std::vector<ReceivedInterrupt> receivedInterrupts();
void forgetReceivedInterrupts();

}  // namespace dosshim
