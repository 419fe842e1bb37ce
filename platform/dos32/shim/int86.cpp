// The DPMI host's real-mode interrupt service and the transfer buffer, and the
// 16-bit run time's direct interrupt call with far pointers into the
// program's data, over this host: conventional memory is the transfer buffer
// alone (and, for the 16-bit call, the objects handed to farAddressOf), and
// the two code-page services are answered from the locale or from a test's
// script.
#include "platform/dos32/shim/int86.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Not paragraph-aligned on purpose: a caller must pass the offset part too.
constexpr uint32_t kTransferAddress = 0x1F2A3;
constexpr uint32_t kTransferSize = 16384;
constexpr size_t kKeptInterrupts = 8;

constexpr uint16_t kIoctl = 0x440C;
constexpr uint16_t kQuerySelectedCodePage = 0x036A;  // category 3 (console), function 6Ah
constexpr uint16_t kDisplayGetActive = 0xAD02;
constexpr uint16_t kErrorInvalidFunction = 1;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint16_t kErrorInvalidMemoryAddress = 9;

uint8_t transferBuffer[kTransferSize];
bool scripted = false;
dosshim::CodePageAnswers script;
std::deque<dosshim::ReceivedInterrupt> received;

uint16_t low16(uint32_t r) { return static_cast<uint16_t>(r & 0xFFFF); }
void setLow16(uint32_t& r, uint16_t v) { r = (r & 0xFFFF0000u) | v; }

// The codeset of the locale the environment names, without touching the
// program's own locale (the byte-text editions never set one).
std::string environmentCodeset() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  std::string codeset = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return codeset;
}

// The variables that decide which locale "" names; a variable that is unset
// differs from one that is set to the empty text.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
constexpr size_t kLocaleVariableCount = sizeof kLocaleVariables / sizeof kLocaleVariables[0];

// The environment's code page, worked out again only when one of the locale
// variables has changed since: the program asks once per comparison under
// -I, and loading the locale from disk costs tens of microseconds a time.
struct EnvironmentCodePage {
  bool known = false;
  bool set[kLocaleVariableCount] = {};
  std::string values[kLocaleVariableCount];
  uint16_t page = 0;

  uint16_t get() {
    bool same = known;
    const char* now[kLocaleVariableCount];
    for (size_t i = 0; i < kLocaleVariableCount; ++i) {
      now[i] = std::getenv(kLocaleVariables[i]);
      same = same && stillIs(i, now[i]);
    }
    if (same) return page;
    for (size_t i = 0; i < kLocaleVariableCount; ++i) {
      set[i] = now[i] != nullptr;
      values[i] = set[i] ? now[i] : "";
    }
    page = dosshim::codePageOfCodeset(environmentCodeset().c_str());
    known = true;
    return page;
  }

  // True when variable i has the value it had when the page was worked out.
  bool stillIs(size_t i, const char* value) const {
    return value == nullptr ? !set[i] : set[i] && values[i] == value;
  }
};

EnvironmentCodePage environmentCodePage;

// The answers in force: the script, or the locale's.
dosshim::CodePageAnswers currentAnswers() {
  if (scripted) return script;
  dosshim::CodePageAnswers answers;
  uint16_t page = environmentCodePage.get();
  answers.ioctlAnswers = page != 0;
  answers.ioctlCodePage = page;
  return answers;
}

void failWith(RealModeRegisters* regs, uint16_t error) {
  setLow16(regs->eax, error);
  regs->flags |= kCarryFlag;
}

// Writes a service's reply to DS:DX; false when that is no memory of the program.
using ReplyWriter = bool (*)(uint16_t segment, uint16_t offset, const uint8_t* bytes, size_t n);

// The DPMI host's conventional memory: the transfer buffer.
bool putConventional(uint16_t segment, uint16_t offset, const uint8_t* bytes, size_t n) {
  return conventionalMemoryPut((static_cast<uint32_t>(segment) << 4) + offset, bytes, n);
}

// INT 21h: only the generic IOCTL's code-page query is served; the reply
// block (length of what follows, then the code page) goes to DS:DX.
bool serveDos(RealModeRegisters* regs, ReplyWriter put) {
  if (low16(regs->eax) != kIoctl || low16(regs->ecx) != kQuerySelectedCodePage) {
    failWith(regs, kErrorInvalidFunction);
    return true;
  }
  if (low16(regs->ebx) > 2) {  // not a handle of the console
    failWith(regs, kErrorInvalidHandle);
    return true;
  }
  dosshim::CodePageAnswers answers = currentAnswers();
  if (!answers.ioctlAnswers) {
    failWith(regs, kErrorInvalidFunction);
    return true;
  }
  uint8_t reply[4] = {2, 0, static_cast<uint8_t>(answers.ioctlCodePage & 0xFF),
                      static_cast<uint8_t>(answers.ioctlCodePage >> 8)};
  if (answers.ioctlWritesReply && !put(regs->ds, low16(regs->edx), reply, sizeof reply)) return false;
  regs->flags &= static_cast<uint16_t>(~kCarryFlag);
  return true;
}

// INT 2Fh: with no driver installed the call comes back untouched.
void serveMultiplex(RealModeRegisters* regs) {
  if (low16(regs->eax) != kDisplayGetActive) return;
  dosshim::CodePageAnswers answers = currentAnswers();
  if (!answers.driverInstalled) return;
  setLow16(regs->ebx, answers.driverCodePage);
  regs->flags &= static_cast<uint16_t>(~kCarryFlag);
}

bool inTransferBuffer(uint32_t linear, size_t n) {
  return linear >= kTransferAddress && n <= kTransferSize && linear - kTransferAddress <= kTransferSize - n;
}

// Records an interrupt as received, keeping the last few.
void receive(int vector, const RealModeRegisters& regs) {
  received.push_back({vector, regs});
  if (received.size() > kKeptInterrupts) received.pop_front();
}

// The program's data as the 16-bit call sees it: a few objects, each in a
// segment of its own; a new object takes the slot used longest ago.
struct FarObject {
  uint8_t* base = nullptr;
  size_t size = 0;
  FarAddress address{};
};
constexpr size_t kFarSlots = 4;
FarObject farObjects[kFarSlots];
size_t nextFarSlot = 0;
constexpr uint16_t kFirstDataSegment = 0x2A00;
constexpr uint16_t kObjectOffset = 0x0006;

// Writes into the object that segment:offset names, when it holds all n bytes.
bool putFar(uint16_t segment, uint16_t offset, const uint8_t* bytes, size_t n) {
  for (const FarObject& o : farObjects) {
    if (o.base == nullptr || o.address.segment != segment || offset < o.address.offset) continue;
    size_t at = offset - o.address.offset;
    if (at > o.size || n > o.size - at) return false;
    std::memcpy(o.base + at, bytes, n);
    return true;
  }
  return false;
}

RealModeRegisters widened(const RegisterPack& p) {
  RealModeRegisters r{};
  r.eax = p.ax;
  r.ebx = p.bx;
  r.ecx = p.cx;
  r.edx = p.dx;
  r.ebp = p.bp;
  r.esi = p.si;
  r.edi = p.di;
  r.ds = p.ds;
  r.es = p.es;
  r.flags = p.flags;
  return r;
}

void narrowed(const RealModeRegisters& r, RegisterPack* p) {
  p->ax = low16(r.eax);
  p->bx = low16(r.ebx);
  p->cx = low16(r.ecx);
  p->dx = low16(r.edx);
  p->bp = low16(r.ebp);
  p->si = low16(r.esi);
  p->di = low16(r.edi);
  p->ds = r.ds;
  p->es = r.es;
  p->flags = r.flags;
}

}  // namespace

// Serves one real-mode interrupt; the caller's registers are changed only
// when the call was carried out.
int dpmiSimulateRealModeInterrupt(int vector, RealModeRegisters* regs) {
  if (regs == nullptr || vector < 0 || vector > 0xFF) return -1;
  receive(vector, *regs);
  RealModeRegisters work = *regs;
  if (vector == 0x21) {
    if (!serveDos(&work, putConventional)) return -1;
  } else if (vector == 0x2F) {
    serveMultiplex(&work);
  }
  *regs = work;
  return 0;
}

// The 16-bit call: the same services, replies written into the program's data.
void intr(int vector, RegisterPack* regs) {
  if (regs == nullptr) return;
  RealModeRegisters work = widened(*regs);
  receive(vector, work);
  if (vector == 0x21) {
    if (!serveDos(&work, putFar)) failWith(&work, kErrorInvalidMemoryAddress);
  } else if (vector == 0x2F) {
    serveMultiplex(&work);
  }
  narrowed(work, regs);
}

// The object's far pointer; an object handed over again keeps its segment.
FarAddress farAddressOf(void* object, size_t n) {
  auto* base = static_cast<uint8_t*>(object);
  for (FarObject& o : farObjects) {
    if (o.base != base || o.base == nullptr) continue;
    o.size = n;
    return o.address;
  }
  const size_t slot = nextFarSlot;
  nextFarSlot = (nextFarSlot + 1) % kFarSlots;
  farObjects[slot] = {base, n, {static_cast<uint16_t>(kFirstDataSegment + 0x1000 * slot), kObjectOffset}};
  return farObjects[slot].address;
}

uint32_t transferBufferAddress() { return kTransferAddress; }

uint32_t transferBufferSize() { return kTransferSize; }

// Reads conventional memory; only the transfer buffer is mapped.
bool conventionalMemoryGet(uint32_t linear, void* out, size_t n) {
  if (out == nullptr || !inTransferBuffer(linear, n)) return false;
  std::memcpy(out, transferBuffer + (linear - kTransferAddress), n);
  return true;
}

// Writes conventional memory; only the transfer buffer is mapped.
bool conventionalMemoryPut(uint32_t linear, const void* in, size_t n) {
  if (in == nullptr || !inTransferBuffer(linear, n)) return false;
  std::memcpy(transferBuffer + (linear - kTransferAddress), in, n);
  return true;
}

namespace dosshim {

void scriptCodePageAnswers(const CodePageAnswers& answers) {
  script = answers;
  scripted = true;
}

void answerCodePageFromLocale() { scripted = false; }

// Known codesets by name; "CPnnn" and "IBMnnn" name code page nnn.
uint16_t codePageOfCodeset(const char* codeset) {
  if (codeset == nullptr) return 0;
  static const struct {
    const char* name;
    uint16_t page;
  } known[] = {{"UTF-8", 65001},     {"ANSI_X3.4-1968", 437}, {"ISO-8859-1", 8591},
               {"ISO-8859-2", 8592}, {"ISO8859-1", 8591},     {"ISO8859-2", 8592}};
  for (const auto& k : known) {
    if (strcasecmp(codeset, k.name) == 0) return k.page;
  }
  const char* digits = nullptr;
  if (strncasecmp(codeset, "CP", 2) == 0) digits = codeset + 2;
  if (strncasecmp(codeset, "IBM", 3) == 0) digits = codeset + 3;
  if (digits == nullptr || *digits < '1' || *digits > '9') return 0;
  char* end = nullptr;
  unsigned long page = std::strtoul(digits, &end, 10);
  if (*end != '\0' || page > 0xFFFF) return 0;
  return static_cast<uint16_t>(page);
}

std::vector<ReceivedInterrupt> receivedInterrupts() { return {received.begin(), received.end()}; }

void forgetReceivedInterrupts() { received.clear(); }

}  // namespace dosshim
