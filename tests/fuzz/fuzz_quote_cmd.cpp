// Fuzz target of the command prompt's go-script: any target quoted for
// "vokgo.bat" and the script written for it (through a scratch file) with
// any drive text. A target holding a double quote or a control character is
// refused and left empty; any other becomes the target between double quotes
// with '/' as '\' and '%' doubled, refused only when that does not fit. The
// script holds its fixed lines, a drive line only for a drive text, and one
// cd or pushd line, which names the quoted target and nothing else.
//
// Input: a flags byte (drive flag), two bytes of drive text, the target.
#include <cstring>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/drives.h"
#include "database/goscript.h"
#include "platform/win32/shim/nls.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

// The quoted form the rules give, or empty for a target to refuse.
std::string expectedForm(const std::string& target) {
  std::string out = "\"";
  for (unsigned char c : target) {
    if (c == '"' || c < 0x20) return "";
    out += c == '%' ? std::string("%%") : c == '/' ? std::string("\\") : std::string(1, static_cast<char>(c));
  }
  out += '"';
  return out.size() + 1 > DD_MAXPATH ? "" : out;
}

// The lines of a script (each without its line end); false when the last has none.
bool linesOf(const std::string& content, std::vector<std::string>& lines) {
  size_t at = 0;
  while (at < content.size()) {
    const size_t end = content.find('\n', at);
    if (end == std::string::npos) return false;
    lines.push_back(content.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

// Checks the script written for a quoted target.
void checkScript(const std::string& content, const std::string& quoted, int driveFlag,
                 const char* driveText) {
  std::vector<std::string> lines;
  fuzzCheck(linesOf(content, lines), "every line of the script ends");
  int cdLines = 0;
  for (const std::string& line : lines) {
    if (line == "cd " + quoted || line == "pushd " + quoted) {
      ++cdLines;
    } else if (line == driveText) {
      fuzzCheck(driveFlag == 1 && vok::isDriveText(driveText), "a drive line only for a drive text");
    } else {
      fuzzCheck(line == "@echo off" || line.compare(0, 5, "chcp ") == 0,
                "the script's other lines are fixed");
      fuzzCheck(line.find(quoted) == std::string::npos || quoted.size() <= 2,
                "only the cd line names the target");
    }
  }
  fuzzCheck(cdLines == 1, "the script has one cd line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  int driveFlag = vok::fuzz::takeByte(input) & 1;
  char driveText[8] = "";
  driveText[0] = static_cast<char>(vok::fuzz::takeByte(input));
  driveText[1] = static_cast<char>(vok::fuzz::takeByte(input));
  const std::string target = vok::fuzz::cString(input);
  if (target.size() > DD_MAXPATH - 1) return 0;  // a target always comes in a path buffer

  char buffer[DD_MAXPATH];
  std::memcpy(buffer, target.c_str(), target.size() + 1);
  const int result = quoteForGoScript(buffer);
  const std::string expected = expectedForm(target);
  fuzzCheck(result == (expected.empty() ? -1 : 0), "quoteForGoScript refuses exactly what it cannot quote");
  fuzzCheck(buffer == expected, "quoteForGoScript makes the quoted form (empty when refused)");

  const std::string script = vok::fuzz::scratchPath("vokgo.bat");
  writeGoScript(script.c_str(), &driveFlag, driveText, buffer, 1);
  const std::string content = [&] {
    std::string out;
    if (FILE* f = std::fopen(script.c_str(), "rb")) {
      char chunk[4096];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
      std::fclose(f);
    }
    return out;
  }();
  if (expected.empty()) {
    fuzzCheck(content == "\n", "a refused target gets the nothing-to-do script");
  } else {
    fuzzCheck(content == goScriptLines(driveFlag, driveText, buffer, GetACP(), GetConsoleOutputCP()),
              "the script holds the lines goScriptLines gives");
    checkScript(content, expected, driveFlag, driveText);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
