// Fuzz target of the list-file reader: any bytes as a list file (through a
// scratch file, so the mark is looked at as the program does) and as a
// memory stream, against a model of the line rules written here: LF ends a
// line, CRs are dropped, a line is cut after DD_MAXPATH - 1 characters and
// its rest is the next line, a line ends at its first NUL, empty lines are
// skipped, every line is stored in vok_fixpath form; UTF-16 lines (in the
// Unicode editions) count units and are stored as UTF-8, skipped when that
// does not fit. What is loaded is saved and loaded again unchanged.
#include <cstdio>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/listfile.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

constexpr size_t kLineMax = DD_MAXPATH - 1;

// A loaded line as addLine stores it; empty when it is skipped.
std::string stored(const std::string& line) {
  std::string text = vok::fuzz::cString(line);
  if (text.empty()) return text;
  char buffer[DD_MAXPATH];
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  vok_fixpath(buffer, DD_MAXPATH);
  return buffer;
}

// The lines of byte content by the line rules, before addLine.
std::vector<std::string> byteLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (line.size() == kLineMax) lines.push_back(std::move(line)), line.clear();
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

// What a loader keeps of byte content.
std::vector<std::string> modelBytes(std::string_view bytes) {
  std::vector<std::string> out;
  for (const std::string& line : byteLines(bytes)) {
    std::string s = stored(line);
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

#if defined(VOK_UNICODE)
// What a loader keeps of UTF-16 content: units of two bytes (a last odd
// byte dropped), cut after DD_MAXPATH - 1 units, stored as UTF-8.
std::vector<std::string> modelUtf16(std::string_view bytes, bool bigEndian) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (line.size() == kLineMax) lines.push_back(std::move(line)), line.clear();
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t unit = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    if (unit == u'\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (unit != u'\r') {
      line += unit;
    }
  }
  lines.push_back(line);
  std::vector<std::string> out;
  for (const std::u16string& units : lines) {
    if (units.empty()) continue;
    char utf8[DD_MAXPATH];
    if (utf16ToUtf8(utf8, units.c_str(), DD_MAXPATH) < 0) continue;
    std::string s = stored(utf8);
    if (!s.empty()) out.push_back(s);
  }
  return out;
}
#endif

// The file's encoding by its mark, and the content after the mark.
int markOf(std::string_view& bytes) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xFF\xFE")) return bytes.remove_prefix(2), kEncodingUtf16Le;
  if (starts("\xFE\xFF")) return bytes.remove_prefix(2), kEncodingUtf16Be;
  if (starts("\xEF\xBB\xBF")) return bytes.remove_prefix(3), kEncodingUtf8;
  return kEncodingBytes;
}

// What loadListFile keeps of a whole file.
std::vector<std::string> modelFile(std::string_view bytes) {
  const int code = markOf(bytes);
#if defined(VOK_UNICODE)
  if (code == kEncodingUtf16Le || code == kEncodingUtf16Be)
    return modelUtf16(bytes, code == kEncodingUtf16Be);
#else
  (void)code;  // the byte editions read the rest as bytes
#endif
  return modelBytes(bytes);
}

// The entries loadListFile reads from path.
std::vector<std::string> loaded(const std::string& path) {
  nameset list = namesetNew();
  loadListFile(path.c_str(), list, 0);
  return vok::fuzz::entriesOf(list);
}

// The entries loadListPlain reads from the bytes as a memory stream.
std::vector<std::string> loadedFromMemory(std::string_view bytes) {
  std::string copy(bytes);
  FILE* stream = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
  if (stream == nullptr) return {};
  nameset list = namesetNew();
  loadListPlain(stream, list);
  std::fclose(stream);
  return vok::fuzz::entriesOf(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = vok::fuzz::inputOf(data, size);
  const std::string path = vok::fuzz::writeScratchFile("list.vok", bytes);
  const std::vector<std::string> got = loaded(path);
  fuzzCheck(got == modelFile(bytes), "loadListFile reads the lines the line rules give");
  if (!bytes.empty())
    fuzzCheck(loadedFromMemory(bytes) == modelBytes(bytes), "loadListPlain on a memory stream");

  // What was loaded comes back unchanged from its saved file. A byte
  // edition writes no mark, so a first entry that begins like one would be
  // read as a mark: such a list is not saved.
  if (vok::edition::byteText && !got.empty()) {
    std::string_view first = got.front();
    if (markOf(first) != kEncodingBytes) return 0;
  }
  nameset list = namesetNew();
  for (const std::string& entry : got) addToNamesetArray(textNew(entry.c_str()), list);
  const std::string saved = vok::fuzz::scratchPath("saved.vok");
  fuzzCheck(saveListFile(saved.c_str(), list) == 1, "saveListFile writes the scratch file");
  namesetRelease(list, 1);
  fuzzCheck(loaded(saved) == got, "a saved list loads back as it was");
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
