// The DOS platform layer's text services: the DOS path normal form (leading
// separators), console output and display width on bytes, and the console
// code page with every road of its query (IOCTL, display driver, 437) and
// the registers each interrupt is handed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codepage_roads.h"
#include "dos_test_support.h"
#include "fixpath_cases.h"
#include "platform/dos32/shim/int86.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

using fixpathtest::fix;
using fixpathtest::FixCase;
using fixpathtest::fixInBuffer;
using fixpathtest::SizeCase;

TEST(DosFixPath, AnyRunOfLeadingSeparatorsGivesOneSlash) {
  const FixCase cases[] = {
      {"\\\\srv\\share", "/srv/share"},
      {"///x", "/x"},
      {"//users", "/users"},
      {"c://x", "c:/x"},
      {"//", "/"},
      {"C:\\Dir\\", "c:/Dir"},
      {"/\\srv", "/srv"},
      {"\\/\\/srv\\share\\", "/srv/share"},
      {"C:\\\\\\x", "c:/x"},
      {"c://", "c:/"},
  };
  for (const FixCase& c : cases) EXPECT_EQ(fix(c.before), c.after) << "path " << c.before;
}

// The rules that do not look at leading separators give what the Windows form gives.
TEST(DosFixPath, CommonRules) {
  for (const FixCase& c : fixpathtest::kEveryEditionFixCases)
    EXPECT_EQ(fix(c.before), c.after) << "path " << c.before;
  // bytes of a code page pass unchanged
  EXPECT_EQ(fix("\xE9t\xE9\\\x81"), "\xE9t\xE9/\x81");
}

TEST(DosFixPath, NormalisingANormalisedPathKeepsIt) {
  for (const char* p : {"\\\\srv\\share", "///x", "c://x", "C:\\Dir\\", "a//b/./c/", "", ".\\"}) {
    std::string once = fix(p);
    EXPECT_EQ(fix(once.c_str()), once) << "path " << p;
  }
}

TEST(DosFixPath, CutsAtTheBufferSize) {
  for (const SizeCase& c : fixpathtest::kEveryEditionSizeCases)
    EXPECT_EQ(fixInBuffer(c.before, c.size), c.after) << c.before << " in " << c.size;
  EXPECT_EQ(fixInBuffer("\\\\srv", 6), "/srv");
}

TEST(DosFixPath, ArgumentEdgesAndSeparators) { fixpathtest::checkArgumentEdges(); }

TEST(DosConsole, PrintsBytesToARedirectedStandardOutput) {
  dostest::Output o =
      dostest::capture([] { consolePrintf("Vok: %s added to file %s\n", "/d\xE9j\xE0", "t"); });
  EXPECT_EQ(o.out, "Vok: /d\xE9j\xE0 added to file t\n");
  EXPECT_EQ(o.err, "");
}

// What fn printed on standard output while that was a raw pseudo-terminal,
// read up to its last line end; nothing when no terminal can be had.
std::optional<std::string> printedOnATerminal(const std::function<void()>& fn) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return std::nullopt;
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return std::nullopt;
  }
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);  // no CR added to line ends
  tcsetattr(slave, TCSANOW, &raw);
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  fn();
  std::fflush(stdout);
  std::string got;
  pollfd p{master, POLLIN, 0};
  char chunk[256];
  while ((got.empty() || got.back() != '\n') && poll(&p, 1, 5000) > 0) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(slave);
  close(master);
  return got;
}

// In a run's output session, standard error on the same file as standard
// output comes after what was printed before it, though standard output is
// written through its buffer.
TEST(DosConsole, OutputSessionKeepsTheOrderWithStandardError) {
  dostest::TempDir dir;
  const std::string path = dir / "both";
  std::fflush(stdout);
  std::fflush(stderr);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  {
    vok::terminal::OutputSession session;
    consolePrintf("one %s\n", "/a");
    std::fprintf(stderr, "two\n");
    consolePrintf("three\n");
  }
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  close(fd);
  EXPECT_EQ(dostest::readFile(path), "one /a\ntwo\nthree\n");
}

// A directory name must not drive the terminal; a file gets its bytes.
TEST(DosConsole, ControlCharactersShowAsQuestionMarksOnATerminalOnly) {
  const char* name =
      "/a\x1b]0;x\x07"
      "b\tc\x7f";
  std::optional<std::string> shown = printedOnATerminal([&] { consolePrintf("-> %s\n", name); });
  if (!shown) GTEST_SKIP() << "no pseudo-terminal on this host";
  EXPECT_EQ(*shown, "-> /a?]0;x?b?c?\n");
  EXPECT_EQ(dostest::capture([&] { consolePrintf("-> %s\n", name); }).out, std::string("-> ") + name + "\n");
}

TEST(DosConsole, DisplayWidthIsTheByteLength) {
  EXPECT_EQ(displayWidth(""), 0);
  EXPECT_EQ(displayWidth("abc"), 3);
  EXPECT_EQ(displayWidth("\xE9t\xE9"), 3);          // one column a byte of the code page
  EXPECT_EQ(displayWidth("\xC3\xA9t\xC3\xA9"), 5);  // UTF-8 bytes are bytes too
  EXPECT_EQ(displayWidth(nullptr), 0);
}

// Each test starts from the locale's answers and goes back to them.
class CodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    dosshim::answerCodePageFromLocale();
    dosshim::forgetReceivedInterrupts();
  }
  void TearDown() override { dosshim::answerCodePageFromLocale(); }
};

TEST_F(CodePage, EveryRoadOfTheQuery) {
  for (const codepagetest::Road& r : codepagetest::kRoads) {
    dosshim::scriptCodePageAnswers(r.answers);
    dosshim::forgetReceivedInterrupts();
    EXPECT_EQ(query_con_codepage(), r.expected) << r.what;
    EXPECT_EQ(codepagetest::vectorsReceived(), r.vectors) << r.what;
  }
}

TEST_F(CodePage, RegistersAsHandedToEachInterrupt) {
  dosshim::scriptCodePageAnswers({false, 0, false, 0});
  EXPECT_EQ(query_con_codepage(), 437);
  std::vector<dosshim::ReceivedInterrupt> got = dosshim::receivedInterrupts();
  ASSERT_EQ(got.size(), 2u);

  const uint32_t buffer = transferBufferAddress();
  const RealModeRegisters& ioctl = got[0].regs;
  EXPECT_EQ(got[0].vector, 0x21);
  EXPECT_EQ(ioctl.eax & 0xFFFF, 0x440Cu);
  EXPECT_EQ(ioctl.ebx & 0xFFFF, 1u);
  EXPECT_EQ(ioctl.ecx & 0xFFFF, 0x036Au);
  EXPECT_EQ(+ioctl.ds, buffer >> 4);
  EXPECT_EQ(ioctl.edx & 0xFFFF, buffer & 0x0F);
  EXPECT_NE(buffer & 0x0F, 0u) << "the stand-in's buffer is not paragraph-aligned, so the offset is tested";
  EXPECT_NE(ioctl.flags & kCarryFlag, 0);

  const RealModeRegisters& driver = got[1].regs;
  EXPECT_EQ(got[1].vector, 0x2F);
  EXPECT_EQ(driver.eax & 0xFFFF, 0xAD02u);
  EXPECT_EQ(driver.ebx & 0xFFFF, 0xFFFEu);
  EXPECT_NE(driver.flags & kCarryFlag, 0);
}

TEST_F(CodePage, AsksAgainOnEveryCall) {
  dosshim::scriptCodePageAnswers({true, 850, false, 0});
  EXPECT_EQ(query_con_codepage(), 850);
  dosshim::scriptCodePageAnswers({true, 852, false, 0});
  EXPECT_EQ(query_con_codepage(), 852);
  EXPECT_EQ(dosshim::receivedInterrupts().size(), 2u);
}

// The IOCTL's reply goes through the transfer buffer; what an earlier reply
// left there is not taken for an answer.
TEST_F(CodePage, ReplyComesOutOfTheTransferBuffer) {
  dosshim::scriptCodePageAnswers({true, 1252, false, 0});
  EXPECT_EQ(query_con_codepage(), 1252);
  uint8_t reply[4] = {};
  ASSERT_TRUE(conventionalMemoryGet(transferBufferAddress(), reply, sizeof reply));
  EXPECT_EQ(reply[0] | (reply[1] << 8), 2);
  EXPECT_EQ(reply[2] | (reply[3] << 8), 1252);

  // a DOS that says yes but leaves the block alone gives the block's 437
  dosshim::CodePageAnswers silent{true, 850, false, 0};
  silent.ioctlWritesReply = false;
  dosshim::scriptCodePageAnswers(silent);
  EXPECT_EQ(query_con_codepage(), 437);
}

using vok::testing::EnvVar;

bool hostHasLocale(const char* name) {
  locale_t loc = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  freelocale(loc);
  return true;
}

TEST_F(CodePage, LocaleCodesetByDefault) {
  {
    EnvVar env("LC_ALL", "C");
    EXPECT_EQ(query_con_codepage(), 437);
    ASSERT_EQ(dosshim::receivedInterrupts().size(), 1u) << "the IOCTL answers for the C locale";
  }
  if (!hostHasLocale("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale on this host";
  EnvVar env("LC_ALL", "C.UTF-8");
  EXPECT_EQ(query_con_codepage(), 65001);
}

// The answer follows every change of the variables that name the locale,
// in the order in which they take precedence, however often it was asked.
TEST_F(CodePage, FollowsEachChangeOfTheLocaleVariables) {
  if (!hostHasLocale("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale on this host";
  struct Step {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    uint16_t page;
  };
  const Step steps[] = {
      {"C", "C.UTF-8", "C.UTF-8", 437},
      {"C.UTF-8", "C", "C", 65001},
      {"C", "C", "C", 437},
      {nullptr, "C.UTF-8", "C", 65001},
      {nullptr, "C", "C.UTF-8", 437},
      {nullptr, nullptr, "C.UTF-8", 65001},
      {"", "", "C", 437},
      {"", "", "C.UTF-8", 65001},
      {nullptr, nullptr, nullptr, 437},
      {"C.UTF-8", nullptr, nullptr, 65001},
      {"no_SUCH.locale", nullptr, nullptr, 437},
  };
  for (const Step& s : steps) {
    EnvVar all("LC_ALL", s.lcAll), ctype("LC_CTYPE", s.lcCtype), lang("LANG", s.lang);
    for (int again = 0; again < 3; ++again)
      EXPECT_EQ(query_con_codepage(), s.page)
          << "LC_ALL " << (s.lcAll ? s.lcAll : "unset") << ", LC_CTYPE " << (s.lcCtype ? s.lcCtype : "unset")
          << ", LANG " << (s.lang ? s.lang : "unset") << ", call " << again;
  }
}

// A tree file of 100 000 lines under -I asks for the code page on every
// comparison; when the stand-in loaded the locale for each answer, that
// alone took seconds.
TEST_F(CodePage, AnAnswerFromTheLocaleIsCheap) {
  constexpr int kCalls = 100000;
  query_con_codepage();
  auto start = std::chrono::steady_clock::now();
  unsigned long sum = 0;
  for (int i = 0; i < kCalls; ++i) sum += query_con_codepage();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(sum, static_cast<unsigned long>(kCalls) * query_con_codepage());
  EXPECT_LT(took.count(), 1.0) << kCalls << " queries";
}

TEST(CodePageOfCodeset, NamesAndNumbers) {
  const struct {
    const char* codeset;
    uint16_t page;
  } cases[] = {
      {"UTF-8", 65001},
      {"utf-8", 65001},
      {"ANSI_X3.4-1968", 437},
      {"ISO-8859-1", 8591},
      {"ISO-8859-2", 8592},
      {"CP437", 437},
      {"IBM850", 850},
      {"cp852", 852},
      {"CP1250", 1250},
      {"CP1252", 1252},
      {"KOI8-R", 0},
      {"ISO-8859-15", 0},
      {"", 0},
      {"CP", 0},
      {"CP0850", 0},
      {"CP70000", 0},
      {"CP85x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dosshim::codePageOfCodeset(c.codeset), c.page) << c.codeset;
  EXPECT_EQ(dosshim::codePageOfCodeset(nullptr), 0);
}

TEST(DpmiHost, RefusesWhatItCannotServe) {
  EXPECT_EQ(dpmiSimulateRealModeInterrupt(0x21, nullptr), -1);
  RealModeRegisters regs{};
  EXPECT_EQ(dpmiSimulateRealModeInterrupt(0x100, &regs), -1);
  // a reply address outside the transfer buffer is not conventional memory the host maps
  dosshim::scriptCodePageAnswers({true, 850, false, 0});
  regs.eax = 0x440C;
  regs.ebx = 1;
  regs.ecx = 0x036A;
  regs.ds = 0x9FFF;
  regs.edx = 0xFFFF;
  regs.flags = kCarryFlag;
  EXPECT_EQ(dpmiSimulateRealModeInterrupt(0x21, &regs), -1);
  EXPECT_EQ(+regs.ds, 0x9FFF) << "registers are left as they were";
  dosshim::answerCodePageFromLocale();
  uint8_t byte;
  EXPECT_FALSE(conventionalMemoryGet(transferBufferAddress() + transferBufferSize(), &byte, 1));
  EXPECT_FALSE(conventionalMemoryGet(0, &byte, 1));
}

}  // namespace
