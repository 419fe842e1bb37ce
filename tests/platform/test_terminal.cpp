// The rule that keeps a path printed on a terminal from acting on it: which
// bytes show as '?', and that everything else, multi-byte characters and
// invalid UTF-8 among them, stays as it is; and that only a terminal gets
// them shown; and the output session of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "printed.h"

namespace {

std::string visible(const char* t) {
  text shown = withVisibleControls(t);
  std::string out(shown);
  std::free(shown);
  return out;
}

TEST(WithVisibleControls, ShowsControlCharactersAsQuestionMarks) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"/plain/path", "/plain/path"},
      {"", ""},
      {"a\x1b[31mb", "a?[31mb"},                   // ESC starts a sequence
      {"\x01\x1f\x7f", "???"},                     // C0 ends and DEL
      {"t\ttab\nline\r", "t?tab?line?"},           // even the harmless-looking ones
      {"c1\xc2\x80\xc2\x9b\xc2\x9f", "c1???"},     // C1 controls, one '?' each
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},            // U+00A0 is no control
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // é
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"lone\x9b", "lone?"},   // a stray C1 byte is a control on an 8-bit terminal
      {"cut\xc2", "cut\xc2"},  // a lead byte at the very end
  };
  for (const Case& c : cases) EXPECT_EQ(visible(c.in), c.out) << c.in;
}

TEST(WithVisibleControls, NullGivesTheEmptyText) { EXPECT_EQ(visible(nullptr), ""); }

// The console print cleans whole messages: their own line ends stay.
TEST(ShowControlsInPlace, KeepsLineEndsWhenAsked) {
  char message[] =
      "-> /a\x1b]0;x\x07"
      "b\n";
  showControlsInPlace(message, 1);
  EXPECT_STREQ(message, "-> /a?]0;x?b\n");
}

// terminalSafe as standard output leads: a file keeps the bytes, a terminal
// gets the controls shown.
TEST(TerminalSafe, ShowsControlsOnlyToATerminal) {
  const char* path = "a\x1b[2J\xc2\x9b";
  std::string onFile;
  std::string onTerminal;
  auto safeCopy = [&](std::string& into) {
    text kept = terminalSafe(path);
    into = kept;
    std::free(kept);
  };
  vok::testing::capturePrinted([&] { safeCopy(onFile); });
  EXPECT_EQ(onFile, path);
  if (!platformtest::printedToTerminal([&] { safeCopy(onTerminal); })) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(onTerminal, "a?[2J?");
}

// A run's output session on a file that also takes standard error: messages
// collect in standard output's buffer (nothing is written per message), and
// every write on standard error comes after what was printed before it.
TEST(OutputSession, BuffersStandardOutputAndKeepsItsOrderWithStandardError) {
  FILE* const before = stderr;
  off_t writtenAfterOne = -1;
  const std::string both = platformtest::printedInterleaved([&] {
    vok::terminal::OutputSession session;
    EXPECT_EQ(stdoutIsTerminal(), 0);
    EXPECT_TRUE(vok::terminal::stdoutBuffered());
    consolePrintf("one %s\n", "c:/a");
    struct stat st {};
    fstat(STDOUT_FILENO, &st);
    writtenAfterOne = st.st_size;
    std::fprintf(stderr, "two\n");
    std::printf("three ");
    consolePrintf("four\n");
    std::fputs("five\n", stderr);
    consolePrintf("six\n");
  });
  EXPECT_EQ(writtenAfterOne, 0) << "a message was written on its own";
  EXPECT_EQ(both, "one c:/a\ntwo\nthree four\nfive\nsix\n");
  EXPECT_EQ(stderr, before) << "standard error is itself again";
  EXPECT_FALSE(vok::terminal::stdoutBuffered());
}

// A run's output session on a terminal: every message, on standard output
// or standard error, printed by any road, goes through the terminal rule (an
// alias message and the read errors printed with printf reached the terminal
// raw); a character cut between two writes stays whole, and the two streams
// keep their order.
TEST(OutputSession, PassesEverythingForATerminalThroughTheRule) {
  FILE* const out = stdout;
  FILE* const err = stderr;
  std::optional<vok::testing::Printed> shown = platformtest::printedToTerminal(
      [&] {
        vok::terminal::OutputSession session;
        EXPECT_EQ(stdoutIsTerminal(), 1);
        std::printf("Vok: /a\x1b]0;x\x07 added\n");
        std::printf("head: ");
        std::fprintf(stderr, "Vok: error: /b\x1b[2J\xc2\x9b\n");
        std::fputs("caf\xc3", stdout);
        std::fflush(stdout);
        std::fputs("\xa9 \x9b\n", stdout);
        consolePrintf("%s\n", "/c\x1b[1m");
      },
      platformtest::AlsoOnTerminal::standardError);
  if (!shown) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(shown->out, "Vok: /a?]0;x? added\nhead: Vok: error: /b?[2J?\ncaf\xc3\xa9 ?\n/c?[1m\n");
  EXPECT_EQ(stdout, out) << "standard output is itself again";
  EXPECT_EQ(stderr, err) << "standard error is itself again";
}

}  // namespace
