// Fuzz target of the folded byte matcher (the tree-file matcher of the
// byte-text editions): any pattern against any text through every code
// page's fold table. It gives 1, 0 or 2; a pattern without wildcard
// characters matches exactly the texts of its length whose bytes fold to
// its bytes' folds; an escaped text matches itself; the code page of the
// console picks the table of wildcardMatchFolded.
//
// Input: a flags byte (ignore case, ignore diacritics), the pattern on the
// first line, the text.
#include <cctype>
#include <string>

#include "database/foldtables.h"
#include "database/wildcard.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

// The key the matcher compares an ordinary byte by.
unsigned keyOf(unsigned char c, int ignoreCase, const unsigned char* table) {
  auto lower = [&](unsigned x) {
    return ignoreCase ? static_cast<unsigned>(std::tolower(static_cast<int>(x))) : x;
  };
  return lower(table[c]);
}

// Whether text spells pattern byte for byte under the table.
bool sameFolded(const std::string& pattern, const std::string& text, int ignoreCase,
                const unsigned char* table) {
  if (pattern.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto p = static_cast<unsigned char>(pattern[i]);
    const auto t = static_cast<unsigned char>(text[i]);
    if (p != t && keyOf(p, ignoreCase, table) != keyOf(t, ignoreCase, table)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const unsigned flags = vok::fuzz::takeByte(input);
  const int ignoreCase = flags & 1;
  const int ignoreDiacritics = (flags >> 1) & 1;
  const std::string pattern = vok::fuzz::cString(vok::fuzz::takeLine(input));
  const std::string text = vok::fuzz::cString(input);
  const bool plain = !hasWildcardChars(pattern.c_str()) && pattern.find('\\') == std::string::npos;

  for (unsigned codePage : {437u, 850u, 852u, 1250u, 1252u, 8591u, 8592u, 65001u}) {
    const unsigned char* table = foldTableForCodePage(codePage);
    const int r = wildcardMatchFoldedCore(bytes(pattern), bytes(text), ignoreCase, table);
    fuzzCheck(r == 0 || r == 1 || r == 2, "the folded matcher gives 1, 0 or 2");
    if (plain) {
      fuzzCheck((r == 1) == sameFolded(pattern, text, ignoreCase, table),
                "a plain pattern matches the texts that fold to it");
    }
    fuzzCheck(wildcardMatchFoldedCore(bytes(vok::fuzz::escaped(text)), bytes(text), ignoreCase, table) == 1,
              "an escaped text matches itself");
  }
  const unsigned char* console =
      ignoreDiacritics ? foldTableForCodePage(query_con_codepage()) : foldTableIdentity;
  fuzzCheck(wildcardMatchFolded(text.c_str(), pattern.c_str(), ignoreCase, ignoreDiacritics) ==
                (wildcardMatchFoldedCore(bytes(pattern), bytes(text), ignoreCase, console) == 1),
            "wildcardMatchFolded takes the console code page's table");
  return 0;
}
