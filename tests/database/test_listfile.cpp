// Tests of the list-file module: the guarded open and byte-order marks, the
// line readers (line ends, carriage returns, the length limit, read errors),
// the loaders over one fixture per encoding and a few broken files, the
// writer and its safe replacement, and the removal of a subtree.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/listfile.h"
#include "database/replacefile.h"
#include "support/testing.h"

namespace {

using vok::testing::readFile;
using vok::testing::TempDir;
using vok::testing::writeFile;
using Lines = std::vector<std::string>;

// The trailing slash lets a test append a bare fixture name.
const std::string kFixtures = std::string(VOK_SOURCE_DIR) + "/tests/fixtures/listfile/";
// The number printed is the buffer size less one for the closing NUL, so these tests rely on
// DD_MAXPATH being 1028. A change of that constant needs new numbers here and in the length cases
// below.
const std::string kTooLong =
    "Vok: error: line too long in vok_getline() ( > 1027). Fix: increase DD_MAXPATH.\n";

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// occurs twice in "aaa".
int countOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A NULL slot comes out as an empty string, so a comparison with expected lines also notices slots
// that were left behind. A test that must tell NULL from empty text asks namesetAt() itself.
Lines entriesOf(nameset list) {
  Lines out;
  for (unsigned i = 0; i < namesetCount(list); ++i)
    out.push_back(namesetAt(i, list) ? namesetAt(i, list) : "");
  return out;
}

nameset listOf(const Lines& lines) {
  nameset list = namesetNew();
  for (auto& l : lines) addToNamesetArray(textNew(l.c_str()), list);
  return list;
}

// The names in the directory, sorted, to see that no new file was left behind.
Lines namesIn(const TempDir& dir) {
  // readdir() promises no order, hence the sort before the names are compared. A directory that
  // cannot be opened gives an empty list.
  Lines out;
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Reads a stream to its end with one of the readers, line by line.
Lines readAllBytes(const std::string& data, int size = DD_MAXPATH) {
  // The cast drops const for fmemopen(), whose buffer parameter is not const; the stream is opened
  // for reading, so the string is not written to.
  FILE* f = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
  Lines out;
  // Filled with '#' so that the check of buffer[n] sees a NUL the reader stored itself, not one
  // left from the allocation.
  std::vector<char> buffer(size + 1, '#');
  // The loop asks for a line until the end-of-file flag is set. After "abc\n" the flag is still
  // clear, so one more call returns an empty line, and this is why many expected lists end in "".
  while (!feof(f)) {
    int n = vok_getline(buffer.data(), size, f);
    EXPECT_EQ('\0', buffer[n]);
    // The line is built from the returned count and not up to the first NUL, so NUL bytes inside a
    // line survive into the comparison.
    out.emplace_back(buffer.data(), n);
  }
  fclose(f);
  return out;
}

std::vector<std::u16string> readAllUnits(const std::string& data, bool bigEndian) {
  FILE* f = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
  std::vector<std::u16string> out;
  std::vector<char16_t> buffer(DD_MAXPATH);
  while (!feof(f)) {
    // Both readers return a count of 16-bit units, not bytes, and close the line with a zero unit
    // at that index.
    int n = bigEndian ? getlineUtf16Be(buffer.data(), DD_MAXPATH, f)
                      : getlineUtf16Le(buffer.data(), DD_MAXPATH, f);
    EXPECT_EQ(0, buffer[n]);
    out.emplace_back(buffer.data(), n);
  }
  fclose(f);
  return out;
}

// UTF-16 bytes of ASCII or BMP text, in either byte order.
std::string utf16(const std::u16string& s, bool bigEndian) {
  std::string out;
  for (char16_t u : s) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    // The braces make a string of two characters; with parentheses the first value would be taken
    // as a repeat count. U+4E2D becomes 2D 4E in little-endian order and 4E 2D in big-endian
    // order.
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// Runs body in a child process, as an unprivileged user when we are root (so
// permission bits count), with standard error sent to errPath. Returns the
// child's exit code; 77 means the user could not be changed.
int runInChild(const std::function<int()>& body, const std::string& errPath) {
  // Output still buffered at the fork would be copied into the child and written twice, so it is
  // flushed first.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Standard error is redirected before the user changes, because the unprivileged user may have
    // no right to create a file at errPath.
    if (!freopen(errPath.c_str(), "w", stderr)) _exit(76);
    // The group has to change first: once the process has given up root's user id, setgid() would
    // be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    int rc = body();
    fflush(nullptr);
    // _exit() skips exit handlers and the destructors of the parent's objects, such as the
    // temporary directories the parent still needs. It does not flush stdio either, hence the
    // fflush() before it.
    _exit(rc);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 128 plus the signal number, so a crash is not mistaken for
  // one of the small results the bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---------------------------------------------------------------- readers

TEST(VokGetline, LineEndsCarriageReturnsAndTheLengthLimit) {
  // The reader stops after 1027 stored characters without looking at what follows. A line of
  // exactly 1027 is therefore reported as too long, and its line feed then ends an empty line.
  // 3000 characters split into 1027, 1027 and 946, with a message for each of the two full pieces.
  const std::string x1026(1026, 'x'), x1027(1027, 'x');
  struct Case {
    const char* name;
    std::string input;
    Lines lines;
    int messages;
  } cases[] = {
      {"empty file", "", {""}, 0},
      {"last line without LF", "abc\ndef", {"abc", "def"}, 0},
      {"empty line after the last LF", "abc\n", {"abc", ""}, 0},
      {"CRs dropped anywhere", "a\r\nb\rc\n\r", {"a", "bc", ""}, 0},
      {"empty lines kept", "\n\n", {"", "", ""}, 0},
      {"0xFF is data, not the end",
       "\xff\xff"
       "a",
       {"\xff\xff"
        "a"},
       0},
      {"1026 characters", x1026 + "\n", {x1026, ""}, 0},
      {"a CR does not count", x1026 + "\r\n", {x1026, ""}, 0},
      {"1027 characters: message, then the empty rest", x1027 + "\nz", {x1027, "", "z"}, 1},
      {"1028 characters: 1027 and 1", x1027 + "y\n", {x1027, "y", ""}, 1},
      {"3000 characters", std::string(3000, 'x'), {x1027, x1027, std::string(946, 'x')}, 2},
  };
  for (auto& c : cases) {
    testing::internal::CaptureStderr();
    Lines got = readAllBytes(c.input);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.lines, got) << c.name;
    EXPECT_EQ(c.messages, countOf(err, kTooLong)) << c.name << ": " << err;
    // The total length is compared as well, so any other text on standard error fails the case
    // even when the message count is right.
    EXPECT_EQ(static_cast<size_t>(c.messages) * kTooLong.size(), err.size()) << c.name;
  }
}

TEST(VokGetline, StoresNulBytesAndCountsThem) {
  // The explicit length 4 is needed because a string built from the bare literal would end at its
  // NUL.
  Lines got = readAllBytes(std::string("a\0b\n", 4));
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(std::string("a\0b", 3), got[0]);
}

TEST(VokGetline, SmallBufferReportsItsOwnLimit) {
  testing::internal::CaptureStderr();
  // A size of 4 leaves room for three characters and the NUL, so "abcde" is read as "abc" with a
  // message, then "de" without one.
  Lines got = readAllBytes("abcde", 4);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ((Lines{"abc", "de"}), got);
  EXPECT_EQ("Vok: error: line too long in vok_getline() ( > 3). Fix: increase DD_MAXPATH.\n", err);
}

// The byte reader as the line format defines it, one fgetc at a time: the
// model the buffered reader must match.
std::string referenceLine(int size, FILE* f, int* messages) {
  std::string line;
  // Carriage returns do not lengthen the line, so they use up none of the limit. With size 4,
  // "a\rbc\n" fills the line with "abc", counts a message and leaves the line feed for the next
  // call, which returns an empty line.
  while (static_cast<int>(line.size()) < size - 1) {
    int c = fgetc(f);
    if (c == EOF || c == '\n') return line;
    if (c != '\r') line += static_cast<char>(c);
  }
  ++*messages;
  return line;
}

// Random lines of CRs, LFs, NULs and 0xFF, small limits and stream buffers
// of a few bytes, so that lines, limits and buffer ends fall everywhere. Up
// to three first bytes are read and pushed back first, as the mark check
// leaves them: with a small buffer they wait in the stream's push-back area.
TEST(VokGetline, BufferedReaderMatchesTheByteByByteModel) {
  TempDir dir;
  std::string path = dir / "f";
  // A fixed seed repeats the same sequence on a given C library, so the round number in a failure
  // message is enough to find the input again.
  srand(1);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xff'};
  for (int round = 0; round < 300; ++round) {
    std::string data;
    for (int n = rand() % 60; n > 0; --n) data += alphabet[rand() % sizeof alphabet];
    writeFile(path, data);
    // A third of the rounds use the full size; the others use 2 to 7, so that lines of up to 59
    // bytes often hit the limit. 2 is the smallest size that holds a character and the NUL.
    int size = round % 3 == 0 ? DD_MAXPATH : 2 + rand() % 6;
    size_t streamBuffer = std::vector<size_t>{1, 2, 3, 7, 4096}[round % 5];
    FILE* model = fopen(path.c_str(), "rb");
    FILE* f = fopen(path.c_str(), "rb");
    std::vector<char> storage(streamBuffer);
    // setvbuf() must come before any read from the stream, and the storage must outlive it;
    // fclose(f) runs at the end of the round, while the vector still exists.
    setvbuf(f, storage.data(), _IOFBF, streamBuffer);
    // The remainders 0 to 3 are taken as the number of bytes to push back, and 4 to 6 give none.
    int pushBack = round % 7 < 4 ? round % 7 : 0;
    // Both streams get the same treatment, so model and reader start from the same position and
    // the same end-of-file state.
    for (FILE* stream : {model, f}) {
      std::vector<int> read;
      for (int i = 0; i < pushBack; ++i) read.push_back(getc(stream));
      // Bytes are pushed back last one first, so that they are read again in their original order.
      // An EOF from a short file is no byte and is left out; a successful ungetc() also clears the
      // end-of-file flag that the short read had set.
      for (auto c = read.rbegin(); c != read.rend(); ++c)
        if (*c != EOF) ungetc(*c, stream);
    }
    std::vector<char> buffer(size);
    int expectedMessages = 0;
    testing::internal::CaptureStderr();
    while (!feof(model)) {
      std::string want = referenceLine(size, model, &expectedMessages);
      // Together with the check after the loop, this demands that both readers reach the end of
      // the file at the same line, so neither gives an extra or a missing empty last line.
      ASSERT_FALSE(feof(f)) << "round " << round;
      int n = vok_getline(buffer.data(), size, f);
      ASSERT_EQ(want, std::string(buffer.data(), n)) << "round " << round;
    }
    EXPECT_TRUE(feof(f)) << "round " << round;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(expectedMessages, countOf(err, "line too long")) << "round " << round;
    fclose(f);
    fclose(model);
  }
}

// The unit 0x0A00 holds the byte 0A next to a zero byte, so a search for line ends by single bytes
// would split the line there. The surrogate case is a valid pair followed by a lone low half: the
// readers pass units on without checking them.
TEST(Utf16Readers, UnitsInBothByteOrders) {
  std::u16string u1027(1027, u'x');
  struct Case {
    const char* name;
    std::u16string input;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"CR LF and a last line", u"a\r\nb", {u"a", u"b"}},
      {"empty line after the last LF", u"ab\n", {u"ab", u""}},
      {"units that hold 0x0A or 0x0D in the other byte", u"\u0a00\u0d00\n", {u"\u0a00\u0d00", u""}},
      {"surrogates stored as they are", u"\xd83c\xdfb5\xdc00\n", {u"\xd83c\xdfb5\xdc00", u""}},
      {"1028 units: 1027 and 1", u1027 + u"y", {u1027, u"y"}},
  };
  for (bool be : {false, true}) {
    for (auto& c : cases) {
      testing::internal::CaptureStderr();
      auto got = readAllUnits(utf16(c.input, be), be);
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(c.lines, got) << c.name << (be ? " (BE)" : " (LE)");
      // The limit counts units, so 1027 of them, or 2054 bytes, still fit the buffer. The message
      // is the byte reader's text, naming vok_getline() here too.
      EXPECT_EQ(c.input.size() > 1027 ? kTooLong : "", err) << c.name;
    }
  }
}

// Half a unit at the end of the file adds no character. After "b" the line stays "b", and after a
// line feed the last line stays empty, in both byte orders.
TEST(Utf16Readers, LoneLastByteIsDropped) {
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), readAllUnits(utf16(u"a\nb", false) + "c", false));
  EXPECT_EQ((std::vector<std::u16string>{u"a", u""}),
            readAllUnits(utf16(u"a\n", true) + std::string(1, '\0'), true));
}

// A stream that hands out its data and then fails every read, as a disk
// error in the middle of a file does.
struct FailingSource {
  // The object is the stream's cookie and is used by address, so it must stay alive until the
  // stream is closed.
  std::string data;
  size_t at = 0;
  int reads = 0;
};

ssize_t failingRead(void* cookie, char* buffer, size_t n) {
  auto* s = static_cast<FailingSource*>(cookie);
  // Returning 0 means end of file, which sets the flag that a reader's loop may be waiting for. A
  // loader that ignores errors then fails the read count instead of hanging the test run.
  if (++s->reads > 1000) return 0;  // let a reader that never stops end after all
  // Once all data has been handed out, the read fails instead of reporting the end. stdio then
  // sets the error flag and not the end-of-file flag, so a loop that tests feof() alone would not
  // stop.
  if (s->at == s->data.size()) {
    errno = EIO;
    return -1;
  }
  size_t take = std::min(n, s->data.size() - s->at);
  memcpy(buffer, s->data.data() + s->at, take);
  s->at += take;
  return static_cast<ssize_t>(take);
}

FILE* failingStream(FailingSource* source) {
  // fopencookie() is a GNU extension. With no close function, fclose() leaves the source alone, so
  // the test can keep it as a local variable.
  return fopencookie(source, "rb", cookie_io_functions_t{failingRead, nullptr, nullptr, nullptr});
}

TEST(ReadError, EveryLoaderEndsAtAReadError) {
  struct Case {
    const char* name;
    void (*loader)(FILE*, nameset);
    std::string data;
  } cases[] = {
      {"bytes", loadListPlain, "/a\n/b"},
      {"UTF-8", loadListUtf8, "/a\n/b"},
      {"UTF-16LE", loadListUtf16Le, utf16(u"/a\n/b", false)},
      {"UTF-16BE", loadListUtf16Be, utf16(u"/a\n/b", true)},
  };
  for (auto& c : cases) {
    FailingSource source{c.data};
    FILE* f = failingStream(&source);
    nameset list = namesetNew();
    c.loader(f, list);
    // The data has no line feed after "/b", so the error arrives in the middle of that line. What
    // was read up to then is still kept as an entry.
    EXPECT_EQ((Lines{"/a", "/b"}), entriesOf(list)) << c.name;
    EXPECT_TRUE(ferror(f)) << c.name;
    // The data fits in one read and the next one fails, so a loader that stops at the error stays
    // far below ten.
    EXPECT_LT(source.reads, 10) << c.name << ": the loader kept reading a failed stream";
    namesetRelease(list, 1);
    fclose(f);
  }
}

// ------------------------------------------------------ open and the mark

TEST(OpenWithCheckBom, MarkIsConsumedOtherwiseTheBytesStay) {
  // The codes are 0 for no mark, 1 for UTF-16 little-endian, 2 for big-endian and 3 for UTF-8. A
  // start that only resembles a mark, such as EF BB x, must be given back whole, so more than one
  // byte may have to be returned to the stream.
  struct Case {
    std::string content;
    int code;
    std::string rest;
  } cases[] = {
      {"", 0, ""},
      {"abc", 0, "abc"},
      {"\xef\xbb\xbf", 3, ""},
      {"\xef\xbb\xbf/a", 3, "/a"},
      {"\xef\xbb", 0, "\xef\xbb"},
      {"\xef\xbbx", 0, "\xef\xbbx"},
      {"\xff", 0, "\xff"},
      {"\xff\xff", 0, "\xff\xff"},
      {"\xff\xfe", 1, ""},
      {std::string("\xff\xfe/\0", 4), 1, std::string("/\0", 2)},
      {std::string("\xfe\xff\0/", 4), 2, std::string("\0/", 2)},
      {"\xfe\xfe\xfe", 0, "\xfe\xfe\xfe"},
  };
  TempDir dir;
  for (auto& c : cases) {
    writeFile(dir / "f", c.content);
    // Starts at a value that is no code, so a call that leaves it unset fails the rows that expect
    // 0.
    int code = -1;
    FILE* f = openWithCheckBom((dir / "f").c_str(), "rb", 0, &code);
    ASSERT_NE(nullptr, f);
    std::string rest;
    for (int ch; (ch = getc(f)) != EOF;) rest += static_cast<char>(ch);
    fclose(f);
    EXPECT_EQ(c.code, code) << testing::PrintToString(c.content);
    EXPECT_EQ(c.rest, rest) << testing::PrintToString(c.content);
  }
}

// Only a stream opened for reading is looked at: a writing or appending
// stream is handed back where its mode put it, with the code 0.
TEST(OpenWithCheckBom, OnlyReadingModesAreLookedAt) {
  // With "r+" the mark is consumed, so the write starts at byte 3 and "/b\n" covers "/a\n", which
  // has the same length. Appending goes to the end whatever was read, and "w" has already emptied
  // the file.
  struct Case {
    const char* mode;
    int code;
    std::string after;  // the file after "/b\n" was written through the stream
  } cases[] = {
      {"a", 0, "\xef\xbb\xbf/a\n/b\n"},
      {"w", 0, "/b\n"},
      {"r+", 3, "\xef\xbb\xbf/b\n"},
  };
  TempDir dir;
  for (auto& c : cases) {
    writeFile(dir / "f", "\xef\xbb\xbf/a\n");
    int code = 7;
    FILE* f = openWithCheckBom((dir / "f").c_str(), c.mode, 0, &code);
    ASSERT_NE(nullptr, f) << c.mode;
    EXPECT_EQ(c.code, code) << c.mode;
    EXPECT_FALSE(ferror(f)) << c.mode << ": a read was tried on a stream that cannot read";
    fseek(f, 0, SEEK_CUR);  // a read may be followed by a write only after a seek
    fputs("/b\n", f);
    fclose(f);
    EXPECT_EQ(c.after, readFile(dir / "f")) << c.mode;
  }
}

TEST(OpenWithCheck, FailuresAndTheirMessages) {
  TempDir dir;
  // The directory "no/such" does not exist, so this path fails even in the modes that create a
  // file.
  std::string missing = dir / "missing", sub = dir / "sub", nowhere = dir / "no/such/file";
  mkdir(sub.c_str(), 0755);
  struct Case {
    std::string path;
    const char* mode;
    int quiet;
    std::string message;
  } cases[] = {
      {missing, "r", 0, "Vok: error: Unable to read file " + missing + ": No such file or directory\n"},
      {missing, "rb", 1, ""},
      {sub, "rb", 0, "Vok: error: Unable to read file " + sub + ": Not a regular file.\n"},
      {"/dev/null", "r", 0, "Vok: error: Unable to read file /dev/null: Not a regular file.\n"},
      {sub, "r", 1, ""},
      {nowhere, "w", 0, "Vok: error: Unable to write file " + nowhere + ": No such file or directory\n"},
      {nowhere, "a", 1, ""},
      {sub, "w", 0, "Vok: error: Unable to write file " + sub + ": Is a directory\n"},
  };
  for (auto& c : cases) {
    testing::internal::CaptureStderr();
    // Starts at 7 to show that a failed open sets the code to 0 as well.
    int code = 7;
    EXPECT_EQ(nullptr, openWithCheckBom(c.path.c_str(), c.mode, c.quiet, &code)) << c.path;
    EXPECT_EQ(0, code);
    EXPECT_EQ(c.message, testing::internal::GetCapturedStderr());
  }
  // A file that does not exist yet is no error when writing: the open creates it.
  FILE* f = openWithCheck((dir / "new").c_str(), "w", 0);
  ASSERT_NE(nullptr, f);
  fclose(f);
}

// -------------------------------------------------------------- loaders

const Lines kFixtureEntries = {"c:/work/src",
                               "c:/Users/Ann/Documents",
                               "/home/zo\u00eb/\u00dcn\u00efcode",
                               "/music/\U0001F3B5 songs",
                               "   ",
                               "/last/line"};

// The note sign U+1F3B5 lies above the 16-bit range, so in the UTF-16 fixtures it is a surrogate
// pair that must become a single four-byte UTF-8 character. The entry of three spaces shows that
// blanks are neither trimmed nor taken for an empty line.
TEST(LoadListFile, EveryEncodingLoadsTheSameEntries) {
  struct Case {
    const char* file;
    int code;
  } cases[] = {{"utf16le-crlf.vok", 1}, {"utf16be.vok", 2}, {"utf8-bom.vok", 3}, {"plain.vok", 0}};
  for (auto& c : cases) {
    nameset list = namesetNew();
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.code, loadListFile((kFixtures + c.file).c_str(), list, 0)) << c.file;
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(kFixtureEntries, entriesOf(list)) << c.file;
    namesetRelease(list, 1);
  }
}

TEST(LoadListFile, BrokenFiles) {
  // With the leading slash the long line has 3000 characters. It loads as three entries, a slash
  // with 1026, then 1027, then 946 characters, and the line after it is read normally.
  const std::string x(2999, 'x');
  struct Case {
    const char* file;
    int code;
    Lines entries;
    int messages;
  } cases[] = {
      {"broken-lone-byte.vok", 1, {"a", "bc"}, 0},
      {"broken-invalid-utf8.vok", 0, {"/caf\xe9", "\xc3(/half", "/ok"}, 0},
      {"broken-long-line.vok",
       0,
       {"/" + x.substr(0, 1026), x.substr(0, 1027), x.substr(0, 946), "/after"},
       2},
  };
  for (auto& c : cases) {
    nameset list = namesetNew();
    testing::internal::CaptureStderr();
    // The quiet flag is set here and the messages about long lines are still expected: it silences
    // the failure to open, not these.
    EXPECT_EQ(c.code, loadListFile((kFixtures + c.file).c_str(), list, 1)) << c.file;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.entries, entriesOf(list)) << c.file;
    EXPECT_EQ(c.messages, countOf(err, kTooLong)) << c.file;
    namesetRelease(list, 1);
  }
}

TEST(LoadListFile, SmallFiles) {
  // U+4E2D takes three bytes in UTF-8, so 342 of them make 1026 bytes, one short of the limit of
  // 1027. The slash in front fills that last place.
  const std::string cjk342 = [] {
    std::string s;
    for (int i = 0; i < 342; ++i) s += "\u4e2d";
    return s;
  }();
  // In the last row 343 characters and a slash are just 344 units, well within the reader's limit,
  // but 1030 bytes of UTF-8. The line is dropped at the conversion, unlike an overlong byte line,
  // which is split into several entries.
  struct Case {
    const char* name;
    std::string content;
    int code;
    Lines entries;
    int messages;
  } cases[] = {
      {"only the UTF-8 mark", "\xef\xbb\xbf", 3, {}, 0},
      {"only FF", "\xff", 0, {"\xff"}, 0},
      {"EF BB without BF is data", "\xef\xbb/x\n", 0, {"\xef\xbb/x"}, 0},
      {"empty lines skipped, duplicates and order kept", "/b\n\n/a\r\n/b\n", 0, {"/b", "/a", "/b"}, 0},
      {"a line is cut at a NUL; one that starts with NUL is skipped",
       std::string("ab\0cd\n\0x\n/ok", 12),
       0,
       {"ab", "/ok"},
       0},
      {"1027 characters load as one entry",
       "/" + std::string(1026, 'd'),
       0,
       {"/" + std::string(1026, 'd')},
       1},
      // 342 three-byte characters and a '/' are 1027 bytes of UTF-8: they fit
      {"UTF-16 line of 1027 UTF-8 bytes",
       "\xff\xfe" + utf16(u"/" + std::u16string(342, u'\u4e2d'), false),
       1,
       {"/" + cjk342},
       0},
      // one more character does not fit the line buffer: skipped with the message
      {"UTF-16 line too long in UTF-8",
       "\xfe\xff" + utf16(u"/" + std::u16string(343, u'\u4e2d') + u"\n/ok", true),
       2,
       {"/ok"},
       1},
  };
  TempDir dir;
  for (auto& c : cases) {
    writeFile(dir / "f", c.content);
    nameset list = namesetNew();
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.code, loadListFile((dir / "f").c_str(), list, 0)) << c.name;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.entries, entriesOf(list)) << c.name;
    EXPECT_EQ(c.messages, countOf(err, kTooLong)) << c.name << ": " << err;
    namesetRelease(list, 1);
  }
}

TEST(LoadListFile, UnopenableFileLeavesTheListAlone) {
  nameset list = listOf({"/kept"});
  testing::internal::CaptureStderr();
  // 0 is also the code of a file without a mark, so the return value alone does not tell a caller
  // that the open failed.
  EXPECT_EQ(0, loadListFile("/nonexistent/list.vok", list, 0));
  EXPECT_EQ("Vok: error: Unable to read file /nonexistent/list.vok: No such file or directory\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ((Lines{"/kept"}), entriesOf(list));
  namesetRelease(list, 1);
}

// A regular file whose reads fail: the loader ends and says so.
TEST(LoadListFile, ReadErrorIsReported) {
  struct stat st;
  // Linux shows /proc/self/mem as a regular file, so it passes the check at opening. Reading it at
  // offset 0 fails with an input/output error because nothing is mapped at that address.
  if (stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) GTEST_SKIP() << "no /proc/self/mem";
  nameset list = namesetNew();
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, loadListFile("/proc/self/mem", list, 0));
  EXPECT_EQ("Vok: error: Unable to read file /proc/self/mem: Input/output error\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(0u, namesetCount(list));
  namesetRelease(list, 1);
}

// --------------------------------------------------------------- writer

TEST(SaveListFile, WritesTheMarkAndOneLinePerEntry) {
  TempDir dir;
  nameset list = listOf({"/a b", "c:/x"});
  // Storing at slot 3 of a list of two leaves slot 2 empty as well, and the next entry goes to
  // slot 4. The writer skips both NULL slots without leaving blank lines.
  putElementAtNamesetArray(nullptr, 3, list);  // slots 2 and 3 hold NULL
  addToNamesetArray(textNew("/z"), list);
  ASSERT_EQ(1, saveListFile((dir / "list.vok").c_str(), list));
  EXPECT_EQ("\xef\xbb\xbf/a b\nc:/x\n/z\n", readFile(dir / "list.vok"));

  nameset back = namesetNew();
  EXPECT_EQ(3, loadListFile((dir / "list.vok").c_str(), back, 0));
  EXPECT_EQ((Lines{"/a b", "c:/x", "/z"}), entriesOf(back));
  namesetRelease(back, 1);

  nameset empty = namesetNew();
  // An empty list still writes the three bytes of the mark and replaces the longer old content
  // completely.
  ASSERT_EQ(1, saveListFile((dir / "list.vok").c_str(), empty));
  EXPECT_EQ("\xef\xbb\xbf", readFile(dir / "list.vok"));
  EXPECT_EQ((Lines{"list.vok"}), namesIn(dir));
  namesetRelease(empty, 1);
  namesetRelease(list, 1);
}

TEST(SaveListFile, KeepsPermissionsAndSymbolicLinks) {
  TempDir dir;
  nameset list = listOf({"/new"});
  // The mask belongs to the whole process, so the old one is put back below. 0666 less 027 gives
  // the 0640 expected of the new file.
  mode_t old = umask(027);

  // a new file gets 0666 less the umask
  ASSERT_EQ(1, saveListFile((dir / "fresh.vok").c_str(), list));
  struct stat st;
  ASSERT_EQ(0, stat((dir / "fresh.vok").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);

  // an existing file keeps its bits
  writeFile(dir / "kept.vok", "/old\n");
  // 0604 differs both from the 0640 of a new file and from 0600, which is 0604 less the mask. The
  // bits can therefore match only if they are carried over exactly.
  chmod((dir / "kept.vok").c_str(), 0604);
  ASSERT_EQ(1, saveListFile((dir / "kept.vok").c_str(), list));
  ASSERT_EQ(0, stat((dir / "kept.vok").c_str(), &st));
  EXPECT_EQ(0604u, st.st_mode & 07777);
  umask(old);

  // a link stays a link, relative or not, and the file it names is replaced
  mkdir((dir / "real").c_str(), 0755);
  writeFile(dir / "real/tree.vok", "/old\n");
  ASSERT_EQ(0, symlink("real/tree.vok", (dir / "link1").c_str()));
  // This makes a chain: link2 names link1 by its full path, and link1 names the file relative to
  // the directory it stands in. The writer has to follow both steps and resolve the second against
  // the link's directory, not the current one.
  ASSERT_EQ(0, symlink((dir / "link1").c_str(), (dir / "link2").c_str()));
  ASSERT_EQ(1, saveListFile((dir / "link2").c_str(), list));
  ASSERT_EQ(0, lstat((dir / "link2").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(0, lstat((dir / "link1").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("\xef\xbb\xbf/new\n", readFile(dir / "real/tree.vok"));

  // a dangling link makes the file it names
  ASSERT_EQ(0, symlink("real/later.vok", (dir / "dangling").c_str()));
  ASSERT_EQ(1, saveListFile((dir / "dangling").c_str(), list));
  ASSERT_EQ(0, lstat((dir / "dangling").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ("\xef\xbb\xbf/new\n", readFile(dir / "real/later.vok"));
  namesetRelease(list, 1);
}

TEST(SaveListFile, OpenFailureIsReported) {
  TempDir dir;
  nameset list = listOf({"/x"});
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {{dir / "missing/list.vok", "No such file or directory"}, {dir.path(), "Is a directory"}};
  for (auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, saveListFile(c.path.c_str(), list));
    EXPECT_EQ("Vok: error: Unable to write file " + c.path + ": " + c.reason + "\n",
              testing::internal::GetCapturedStderr());
  }
  // Neither failure may leave a new file or a temporary one in the directory.
  EXPECT_EQ(Lines{}, namesIn(dir));
  namesetRelease(list, 1);
}

// A write that fails (here: beyond the file-size limit, as a full disk would)
// is reported as a failure; a replacement leaves the old file whole. A file
// whose directory takes no new file is rewritten in place, and a failure
// there is reported all the same.
TEST(SaveListFile, FailedWriteIsReported) {
  struct Case {
    const char* name;
    // 0777 lets the child create a file beside the target. 0555 forbids that, so the target is
    // written directly and its content after the failure is left open.
    mode_t dirMode;
    const char* content;  // of the file afterwards; NULL: not known
  } cases[] = {
      {"replaced", 0777, "/old\n"},
      {"rewritten in place", 0555, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, errDir;
    std::string file = dir / "tree.vok";
    writeFile(file, "/old\n");
    // When the tests run as root the child becomes another user, so the file must be writable for
    // everyone.
    chmod(file.c_str(), 0666);
    chmod(dir.path().c_str(), c.dirMode);
    int rc = runInChild(
        [&] {
          // By default this signal kills the process at the size limit. When it is ignored, the
          // write returns the error EFBIG, which is the path under test.
          signal(SIGXFSZ, SIG_IGN);
          rlimit limit{4096, RLIM_INFINITY};
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
          nameset list = namesetNew();
          // Each entry takes 21 bytes with its line feed, so the list needs about 21000 bytes, far
          // more than the limit of 4096.
          for (int i = 0; i < 1000; ++i) addToNamesetArray(textNew("/some/directory/path"), list);
          // The result becomes the child's exit code, so the 0 expected below means that the save
          // failed. A limit that could not be set gives 2 and cannot be taken for that.
          return saveListFile(file.c_str(), list);
        },
        errDir / "err");
    if (rc == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(0, rc);
    EXPECT_EQ("Vok: error: Unable to write file " + file + ": File too large\n", readFile(errDir / "err"));
    if (c.content != nullptr) {
      EXPECT_EQ(c.content, readFile(file));
    }
    EXPECT_EQ((Lines{"tree.vok"}), namesIn(dir));
  }
}

// What the permission bits let through, as an open for writing would: a file
// its owner made read-only is never replaced (the replacement itself would
// need only the directory's permission), and a writable file in a directory
// that takes no new file is rewritten in place.
TEST(SaveListFile, PermissionsOfTheFileAndItsDirectory) {
  struct Case {
    const char* name;
    mode_t dirMode;
    mode_t fileMode;
    int result;
    std::string content;  // of the file afterwards
    std::string err;
  } cases[] = {
      {"read-only file, writable directory", 0777, 0444, 0, "/old\n", "Permission denied"},
      {"read-only file, read-only directory", 0555, 0444, 0, "/old\n", "Permission denied"},
      {"writable file, read-only directory", 0555, 0666, 1, "\xef\xbb\xbf/new\n", ""},
      {"writable file, writable directory", 0777, 0666, 1, "\xef\xbb\xbf/new\n", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The child's messages go to a directory of their own: the one under test may take no new
    // file, and its names are compared afterwards.
    TempDir dir, errDir;
    std::string file = dir / "tree.vok";
    writeFile(file, "/old\n");
    chmod(file.c_str(), c.fileMode);
    // Comes after the file is written, because in a directory of mode 0555 an unprivileged test
    // run could no longer create it.
    chmod(dir.path().c_str(), c.dirMode);
    int rc = runInChild(
        [&] {
          nameset list = listOf({"/new"});
          // saveListFile() returns 1 for success, so here an exit code of 1 is the good result and
          // 0 the failure.
          return saveListFile(file.c_str(), list);
        },
        errDir / "err");
    if (rc == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(c.result, rc);
    EXPECT_EQ(c.err.empty() ? "" : "Vok: error: Unable to write file " + file + ": " + c.err + "\n",
              readFile(errDir / "err"));
    EXPECT_EQ(c.content, readFile(file));
    EXPECT_EQ((Lines{"tree.vok"}), namesIn(dir));
  }
}

// ------------------------------------------------------ safe replacement

TEST(ReplacingFile, OnlyACommitReplacesTheTarget) {
  TempDir dir;
  std::string target = dir / "t";
  writeFile(target, "old");
  {
    // The inner block matters: the object goes out of scope without a commit, and its destructor
    // has to remove the new file and leave the target as it was.
    vok::ReplacingFile file(target.c_str());
    ASSERT_TRUE(file.ok());
    fputs("new", file.stream());
    EXPECT_EQ(2u, namesIn(dir).size());  // the new file stands beside the target
  }
  EXPECT_EQ("old", readFile(target));
  EXPECT_EQ((Lines{"t"}), namesIn(dir));
  {
    vok::ReplacingFile file(target.c_str());
    fputs("new", file.stream());
    file.discard();
    // After discard() there is nothing left to put in place, so a later commit reports failure
    // instead of touching the target.
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ("old", readFile(target));
  {
    vok::ReplacingFile file(target.c_str());
    fputs("new", file.stream());
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(0, file.error());
    // A commit works once; a second call finds no pending file and returns false, while the
    // content from the first stays.
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ("new", readFile(target));
  EXPECT_EQ((Lines{"t"}), namesIn(dir));
}

// Ctrl-C in the middle of a rewrite (a long scan) must not leave the
// unfinished new file beside the target; the target keeps its content.
TEST(ReplacingFile, AStopSignalRemovesTheUnfinishedNewFile) {
  for (int signal : {SIGINT, SIGTERM}) {
    TempDir dir;
    std::string target = dir / "t";
    writeFile(target, "old");
    // The statement runs in a child process, so the directory can be checked here after that child
    // has died. The flush makes sure that part of the text has reached the new file when the
    // signal comes. The child must still die from the signal itself: removing the file must not
    // turn it into a normal exit.
    EXPECT_EXIT(
        {
          vok::ReplacingFile file(target.c_str());
          fputs("half", file.stream());
          fflush(file.stream());
          raise(signal);
        },
        ::testing::KilledBySignal(signal), "");
    EXPECT_EQ((Lines{"t"}), namesIn(dir));
    EXPECT_EQ("old", readFile(target));
  }
}

TEST(ReplacingFile, RefusesToReplaceWhatIsNoRegularFile) {
  TempDir dir;
  mkdir((dir / "d").c_str(), 0755);
  struct Case {
    std::string path;
    // A directory, a device and an empty path each have their own error code, which the caller
    // reads from error() because there is no stream to ask.
    int error;
  } cases[] = {{dir / "d", EISDIR}, {"/dev/null", EINVAL}, {"", ENOENT}};
  for (auto& c : cases) {
    vok::ReplacingFile file(c.path.c_str());
    EXPECT_FALSE(file.ok()) << c.path;
    EXPECT_EQ(nullptr, file.stream());
    EXPECT_EQ(c.error, file.error()) << c.path;
    // A commit on an object that never opened is allowed and returns false, so a caller may go
    // through one path for both outcomes.
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ((Lines{"d"}), namesIn(dir));
}

// A rename over the target needs only the directory's permission; a file we
// may not write must not be replaced all the same, nor through a link.
TEST(ReplacingFile, RefusesAFileWeMayNotWrite) {
  TempDir dir, errDir;
  // With the directory open to everyone a rename would succeed, so the refusal can come only from
  // the mode of the file.
  chmod(dir.path().c_str(), 0777);
  writeFile(dir / "t", "old");
  chmod((dir / "t").c_str(), 0444);
  ASSERT_EQ(0, symlink("t", (dir / "link").c_str()));
  int rc = runInChild(
      [&] {
        for (const char* name : {"t", "link"}) {
          vok::ReplacingFile file((dir / name).c_str());
          // EACCES is demanded for the link as well, so the permission checked is that of the file
          // it names and not that of the link.
          if (file.ok() || file.error() != EACCES) return 1;
        }
        return 0;
      },
      errDir / "err");
  if (rc == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(0, rc);
  EXPECT_EQ("old", readFile(dir / "t"));
  EXPECT_EQ((Lines{"link", "t"}), namesIn(dir));
}

TEST(ReplacingFile, CLikeEntry) {
  TempDir dir;
  std::string target = dir / "t";
  writeFile(target, "old");
  // The plain FILE pointer is the only handle. It has to end in either replaceFileAbandon() or
  // replaceFileCommit(), not in a bare fclose(), which would leave the replacement undecided.
  FILE* f = replaceFileOpen(target.c_str());
  ASSERT_NE(nullptr, f);
  fputs("abandoned", f);
  replaceFileAbandon(f);
  EXPECT_EQ("old", readFile(target));

  f = replaceFileOpen(target.c_str());
  ASSERT_NE(nullptr, f);
  fputs("new", f);
  EXPECT_EQ(1, replaceFileCommit(f));
  EXPECT_EQ("new", readFile(target));
  EXPECT_EQ((Lines{"t"}), namesIn(dir));

  // Cleared first, so that ENOENT is known to come from this call and not from an earlier one.
  errno = 0;
  EXPECT_EQ(nullptr, replaceFileOpen((dir / "no/t").c_str()));
  EXPECT_EQ(ENOENT, errno);
  // A stream that did not come from replaceFileOpen() is refused with EINVAL instead of being
  // treated as a replacement.
  EXPECT_EQ(0, replaceFileCommit(stdout));  // not one of ours
  EXPECT_EQ(EINVAL, errno);
}

// -------------------------------------------------------- path edits

TEST(CutTrailingSlash, OneSlashUnlessRootOrDrive) {
  // The slash goes only when the line is longer than the minimum: "ab/" has three characters, so
  // it stays with 3 and is cut with 2. "c:/" stays although it is longer than 1, because without
  // its slash it would no longer name the root of the drive.
  struct Case {
    const char* line;
    int minimum;
    const char* after;
  } cases[] = {
      {"c:/dir/", 1, "c:/dir"}, {"c:/", 1, "c:/"}, {"/", 1, "/"},    {"/a//", 1, "/a/"},
      {"/a", 1, "/a"},          {"ab/", 3, "ab/"}, {"ab/", 2, "ab"}, {"", 0, ""},
  };
  for (auto& c : cases) {
    std::string line = c.line;
    cutTrailingSlash(line.data(), static_cast<int>(line.size()), c.minimum);
    // The cut stores a NUL inside the string and does not change its size(), so the texts are
    // compared as C strings.
    EXPECT_STREQ(c.after, line.c_str()) << c.line;
  }
}

TEST(DropPathFromList, RemovesThePathAndItsSubtree) {
  const Lines entries = {"c:/a",   "c:/ab", "c:/A/b", "c:/a/b/c", "c:/b",
                         "c:/b/x", "c:/c",  "/a",     "c:/[ab]",  "c:/[AB]/in"};
  struct Case {
    const char* path;
    Lines kept;
  } cases[] = {
      {"c:/a", {"c:/ab", "c:/b", "c:/b/x", "c:/c", "/a", "c:/[ab]", "c:/[AB]/in"}},
      {"C:\\A\\", {"c:/ab", "c:/b", "c:/b/x", "c:/c", "/a", "c:/[ab]", "c:/[AB]/in"}},
      {"c:/none", entries},
      {"/a", {"c:/a", "c:/ab", "c:/A/b", "c:/a/b/c", "c:/b", "c:/b/x", "c:/c", "c:/[ab]", "c:/[AB]/in"}},
      // a name holding wildcard characters is that name only: taken as a
      // pattern it dropped its siblings (c:/a, c:/b) and kept itself
      {"c:/[ab]", {"c:/a", "c:/ab", "c:/A/b", "c:/a/b/c", "c:/b", "c:/b/x", "c:/c", "/a"}},
      {"c:/*", entries},
      {"c:/?", entries},
      {"c:/", {"/a"}},
  };
  for (auto& c : cases) {
    nameset list = listOf(entries);
    dropPathFromList(c.path, list);
    EXPECT_EQ(c.kept, entriesOf(list)) << c.path;
    namesetRelease(list, 1);
  }
}

TEST(DropPathFromList, EmptyListsNullSlotsAndOverlongPaths) {
  nameset list = listOf({"/a/b"});
  putElementAtNamesetArray(nullptr, 2, list);
  dropPathFromList("/a", list);
  // The list has three slots: "/a/b" and two that are NULL. The matching one is taken out and the
  // others move up, which leaves two.
  EXPECT_EQ(2u, namesetCount(list));  // the NULL slots stay
  EXPECT_EQ(nullptr, namesetAt(0, list));

  // a cut path could name another directory: nothing is removed
  nameset cut = listOf({"/" + std::string(1026, 'p')});
  dropPathFromList(("/" + std::string(1030, 'p')).c_str(), cut);
  EXPECT_EQ(1u, namesetCount(cut));

  nameset empty = namesetNew();
  dropPathFromList("/a", empty);
  // A null list is accepted and nothing happens; the test only has to get past the call.
  dropPathFromList("/a", nullptr);
  EXPECT_EQ(0u, namesetCount(empty));
  namesetRelease(empty, 1);
  namesetRelease(cut, 1);
  namesetRelease(list, 1);
}

TEST(DropPathFromListFile, RewritesAsUtf8WithTheMark) {
  TempDir dir;
  std::string file = dir / "tree.vok";
  writeFile(file, "\xff\xfe" + utf16(u"/w/src\r\n/w/src/x\r\n/w/srcs\r\n/w\r\n", false));
  chmod(file.c_str(), 0600);
  // The path differs from the entries in case and still removes "/w/src" and what lies below it.
  // "/w/srcs" and the parent "/w" stay, and the carriage returns go when the file is written
  // again.
  dropPathFromListFile(file.c_str(), "/W/Src");
  EXPECT_EQ("\xef\xbb\xbf/w/srcs\n/w\n", readFile(file));
  struct stat st;
  ASSERT_EQ(0, stat(file.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
}

TEST(DropPathFromListFile, MissingFileIsCreatedEmpty) {
  TempDir dir;
  testing::internal::CaptureStderr();
  // The failed read is reported, but the call goes on with an empty list and writes it, so a file
  // with just the mark appears.
  dropPathFromListFile((dir / "tree.vok").c_str(), "/a");
  EXPECT_EQ("Vok: error: Unable to read file " + (dir / "tree.vok") + ": No such file or directory\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ("\xef\xbb\xbf", readFile(dir / "tree.vok"));
}

// A file that exists but cannot be read must not be replaced by an empty one,
// and one that can be read but not written keeps its content too.
TEST(DropPathFromListFile, UnreadableOrReadOnlyFileIsLeftAlone) {
  TempDir dir;
  // The directory takes new files from anyone, so each file is kept because of its own mode or
  // type, not because a replacement was impossible.
  chmod(dir.path().c_str(), 0777);
  writeFile(dir / "tree.vok", "/a\n/b\n");
  // Write permission without read permission: saving would be allowed, so the call has to stop at
  // the failed read or both entries would be lost.
  chmod((dir / "tree.vok").c_str(), 0200);
  mkdir((dir / "sub.vok").c_str(), 0755);
  writeFile(dir / "ro.vok", "/a\n/b\n");
  // Here the read works and the save is refused, so the message speaks of writing and not of
  // reading.
  chmod((dir / "ro.vok").c_str(), 0444);
  int rc = runInChild(
      [&] {
        dropPathFromListFile((dir / "tree.vok").c_str(), "/a");
        dropPathFromListFile((dir / "sub.vok").c_str(), "/a");
        dropPathFromListFile((dir / "ro.vok").c_str(), "/a");
        return 0;
      },
      dir / "err");
  if (rc == 77) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(0, rc);
  EXPECT_EQ("Vok: error: Unable to read file " + (dir / "tree.vok") +
                ": Permission denied\n"
                "Vok: error: Unable to read file " +
                (dir / "sub.vok") + ": Not a regular file.\n" + "Vok: error: Unable to write file " +
                (dir / "ro.vok") + ": Permission denied\n",
            readFile(dir / "err"));
  EXPECT_EQ("/a\n/b\n", readFile(dir / "tree.vok"));
  EXPECT_EQ("/a\n/b\n", readFile(dir / "ro.vok"));
  struct stat st;
  ASSERT_EQ(0, stat((dir / "sub.vok").c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The child's messages were sent into this same directory, hence the name "err" in the list. Any
  // other extra name would be an unfinished new file.
  EXPECT_EQ((Lines{"err", "ro.vok", "sub.vok", "tree.vok"}), namesIn(dir));
}

// Program paths on drive C: name the host's root; messages show the path as
// the program gave it.
TEST(DrivePrefix, ListFilesOnDriveCAreTheHostFiles) {
  TempDir dir;
  const std::string host = dir / "list.vok";
  nameset list = listOf({"/a", "/a/b", "/c"});
  // The host path begins with a slash, so putting "c:" in front makes a full drive path. Small and
  // capital drive letters are both used in this test and reach the same file.
  ASSERT_EQ(1, saveListFile(("c:" + host).c_str(), list));
  EXPECT_EQ("\xef\xbb\xbf/a\n/a/b\n/c\n", readFile(host));
  nameset back = namesetNew();
  EXPECT_EQ(3, loadListFile(("C:" + host).c_str(), back, 0));
  EXPECT_EQ((Lines{"/a", "/a/b", "/c"}), entriesOf(back));
  // Removes "/a" and "/a/b" and writes the file back through the same drive path; the check of
  // names below shows that nothing was created under another name.
  dropPathFromListFile(("c:" + host).c_str(), "/a");
  EXPECT_EQ("\xef\xbb\xbf/c\n", readFile(host));
  EXPECT_EQ((Lines{"list.vok"}), namesIn(dir));

  const std::string missing = "c:" + (dir / "missing");
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, loadListFile(missing.c_str(), back, 0));
  EXPECT_EQ(0, saveListFile(("c:" + (dir / "no/list.vok")).c_str(), list));
  EXPECT_EQ("Vok: error: Unable to read file " + missing +
                ": No such file or directory\n"
                "Vok: error: Unable to write file c:" +
                (dir / "no/list.vok") + ": No such file or directory\n",
            testing::internal::GetCapturedStderr());
  namesetRelease(back, 1);
  namesetRelease(list, 1);
}

// Fault guarded: a path on a drive other than C: went to the host as it
// stood, so "e:/list.vok" read and wrote a folder "e:" in the current
// directory. No other drive exists here: every read, write and replacement
// fails with the program's own message, and nothing is made or changed in
// the current directory or in its folder "e:".
TEST(DrivePrefix, OtherDrivesNameNothing) {
  TempDir dir;
  const std::string folder = dir / "e:";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  writeFile(folder + "/list.vok", "/a\n/b\n");
  char old[4096];
  ASSERT_NE(nullptr, getcwd(old, sizeof old));
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  nameset list = listOf({"/x"});
  nameset back = namesetNew();
  testing::internal::CaptureStderr();
  for (const char* path : {"e:/list.vok", "E:\\list.vok", "e:list.vok"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(0, loadListFile(path, back, 0));
    EXPECT_EQ(0, saveListFile(path, list));
    dropPathFromListFile(path, "/a");
    vok::ReplacingFile file(path);
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(ENOENT, file.error());
  }
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(0, chdir(old));
  EXPECT_EQ(0u, err.find("Vok: error: Unable to read file e:/list.vok: No such file or directory\n"
                         "Vok: error: Unable to write file e:/list.vok: No such file or directory\n"))
      << err;
  EXPECT_EQ(0u, entriesOf(back).size());
  EXPECT_EQ((Lines{"e:"}), namesIn(dir));
  EXPECT_EQ("/a\n/b\n", readFile(folder + "/list.vok"));
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(nullptr, d);
  int names = 0;
  while (dirent* e = readdir(d)) names += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(1, names);
  namesetRelease(back, 1);
  namesetRelease(list, 1);
}

}  // namespace
