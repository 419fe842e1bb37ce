// Fuzz target of the byte matcher (recmatch, wildcardMatch, the ban and
// filter tests' matcher): any pattern against any text, both ways of letter
// case. It gives 1, 0 or 2; the folded matcher with the identity table gives
// the same; a pattern without wildcard characters matches only the text it
// spells; a text with every byte escaped is a pattern that matches it, and
// "*" matches every text.
//
// Input: a flags byte (ignore case), the pattern on the first line, the text.
#include <cctype>
#include <string>

#include "database/foldtables.h"
#include "database/wildcard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

// Equality byte by byte, letter case folded as the matcher folds it.
bool sameText(const std::string& a, const std::string& b, int ignoreCase) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    int x = static_cast<unsigned char>(a[i]);
    int y = static_cast<unsigned char>(b[i]);
    if (ignoreCase) x = std::tolower(x), y = std::tolower(y);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const int ignoreCase = vok::fuzz::takeByte(input) & 1;
  const std::string pattern = vok::fuzz::cString(vok::fuzz::takeLine(input));
  const std::string text = vok::fuzz::cString(input);

  const int r = recmatch(bytes(pattern), bytes(text), ignoreCase);
  fuzzCheck(r == 0 || r == 1 || r == 2, "recmatch gives 1, 0 or 2");
  fuzzCheck(wildcardMatch(text.c_str(), pattern.c_str(), ignoreCase) == (r == 1),
            "wildcardMatch is recmatch");
  fuzzCheck(wildcardMatchFoldedCore(bytes(pattern), bytes(text), ignoreCase, foldTableIdentity) == r,
            "the folded matcher with the identity table is the byte matcher");
  if (!hasWildcardChars(pattern.c_str()) && pattern.find('\\') == std::string::npos) {
    fuzzCheck((r == 1) == sameText(pattern, text, ignoreCase), "a plain pattern matches the text it spells");
  }
  fuzzCheck(wildcardMatch(text.c_str(), vok::fuzz::escaped(text).c_str(), 0) == 1,
            "an escaped text matches itself");
  fuzzCheck(wildcardMatch(text.c_str(), "*", ignoreCase) == 1, "a star matches every text");
  return 0;
}
