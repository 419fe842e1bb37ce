// Fuzz target of the PowerShell go-script: any target quoted for
// "vokgo.ps1" and the script written for it (through a scratch file). The
// quoted form, read as PowerShell reads a verbatim string (it ends at a
// single-quote character, the apostrophe or U+2018 to U+201B, unless another
// one follows, which then stands for itself), gives back exactly the target
// with '/' as '\', and nothing follows its end on the Set-Location line; it
// is refused, and left empty, only when the text between the apostrophes
// would be longer than 1024 bytes.
//
// Input: the target.
#include <cstring>
#include <string>

#include "config/edition.h"
#include "editions/powershell/goscript.h"
#include "platform/win32/winapi.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

// The bytes of a single-quote character at position i of s (1 or 3), else 0.
size_t singleQuote(const std::string& s, size_t i) {
  if (s[i] == '\'') return 1;
  if (s.compare(i, 2, "\xE2\x80") == 0 && i + 2 < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i + 2]);
    if (c >= 0x98 && c <= 0x9B) return 3;
  }
  return 0;
}

// Reads the verbatim string that begins at position at of s: its value,
// and at the position after its closing quote; false when it has none.
bool verbatimString(const std::string& s, size_t& at, std::string& value) {
  size_t q = at < s.size() ? singleQuote(s, at) : 0;
  if (q == 0) return false;
  for (size_t i = at + q; i < s.size();) {
    q = singleQuote(s, i);
    if (q == 0) {
      value += s[i++];
      continue;
    }
    const size_t next = i + q;
    const size_t q2 = next < s.size() ? singleQuote(s, next) : 0;
    if (q2 == 0) {
      at = next;
      return true;
    }
    value.append(s, next, q2);
    i = next + q2;
  }
  return false;
}

// The target as the script must name it, and the length of its text between the apostrophes.
std::string named(const std::string& target, size_t& converted) {
  std::string out;
  converted = 0;
  for (size_t i = 0; i < target.size();) {
    const size_t q = singleQuote(target, i);
    if (q != 0) {
      out.append(target, i, q);
      converted += 2 * q;
      i += q;
      continue;
    }
    out += target[i] == '/' ? '\\' : target[i];
    ++converted;
    ++i;
  }
  return out;
}

std::string readWhole(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
    std::fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string target = vok::fuzz::cString(vok::fuzz::inputOf(data, size));
  if (target.size() > DD_MAXPATH - 1) return 0;  // a target always comes in a path buffer

  char buffer[DD_MAXPATH];
  std::memcpy(buffer, target.c_str(), target.size() + 1);
  const int result = quoteForGoScript(buffer);
  size_t converted = 0;
  const std::string expected = named(target, converted);
  fuzzCheck(result == (converted > 1024 ? -1 : 0), "quoteForGoScript refuses only what does not fit");
  const std::string quoted = buffer;
  if (result != 0) {
    fuzzCheck(quoted.empty(), "a refused target is left empty");
  } else {
    size_t at = 0;
    std::string value;
    fuzzCheck(verbatimString(quoted, at, value), "the quoted form is a verbatim string");
    fuzzCheck(at == quoted.size(), "the verbatim string is the whole quoted form");
    fuzzCheck(value == expected, "PowerShell reads back exactly the target");
  }

  const std::string script = vok::fuzz::scratchPath("vokgo.ps1");
  int driveFlag = 0;
  writeGoScript(script.c_str(), &driveFlag, "", buffer, 1);
  const std::string content = readWhole(script);
  if (result != 0) {
    fuzzCheck(content == "\n", "a refused target gets the nothing-to-do script");
    return 0;
  }
  fuzzCheck(content == powerShellScript(buffer, GetACP(), GetConsoleOutputCP()),
            "the script holds what powerShellScript gives");
  const std::string head = "\xEF\xBB\xBF";
  const std::string line = "Set-Location -LiteralPath ";
  size_t at = content.find(line);
  fuzzCheck(at != std::string::npos, "the script changes the location");
  for (size_t i = head.size(); i < at; i = content.find('\n', i) + 1)
    fuzzCheck(content.compare(i, 5, "chcp ") == 0, "only a chcp line comes before it");
  at += line.size();
  std::string value;
  fuzzCheck(verbatimString(content, at, value) && value == expected, "the script names exactly the target");
  fuzzCheck(content.compare(at, 1, "\n") == 0, "nothing follows the target on its line");
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
