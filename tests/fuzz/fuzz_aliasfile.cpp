// Fuzz target of the alias-file reader: any bytes as an alias file (through
// a scratch file) searched for an alias. Every path it hands out is one
// whole line's path of an alias line whose word is the alias: never empty,
// never longer than a path buffer, never holding a line end, and the whole
// rest of a line of the file.
//
// Input: a flags byte (wild only), the alias on the first line, the file.
#include <cstring>
#include <string>

#include "config/edition.h"
#include "database/treefile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

// Checks every entry the search added to list.
void checkEntries(nameset list, const std::string& alias, std::string_view file) {
  for (unsigned i = 0; i < namesetCount(list); ++i) {
    const char* entry = namesetAt(i, list);
    fuzzCheck(entry != nullptr, "an alias path is a text");
    const size_t n = std::strlen(entry);
    fuzzCheck(n > 0 && n <= DD_MAXPATH - 1, "an alias path is not empty and fits a path buffer");
    fuzzCheck(std::strpbrk(entry, "\n\r") == nullptr, "an alias path holds no line end");
    // A line's CRs are dropped and its path ends at a NUL, as every line
    // reader's does: only in a file without them is the path found as it stands.
    if (file.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos) {
      const std::string tail = std::string(entry) + "\n";
      const bool last = file.size() >= n && file.substr(file.size() - n) == entry;
      fuzzCheck(file.find(tail) != std::string_view::npos || last, "an alias path is the rest of a line");
      fuzzCheck(file.find(alias) != std::string_view::npos, "the alias is in the file");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const int wildOnly = vok::fuzz::takeByte(input) & 1;
  std::string alias = vok::fuzz::cString(vok::fuzz::takeLine(input));
  const std::string path = vok::fuzz::writeScratchFile("alias.vok", input);
  nameset perfect = namesetNew();
  nameset wild = namesetNew();
  matchAliasFile(alias.c_str(), path.c_str(), perfect, wild, wildOnly);
  // The search passes over one leading '/' of the pattern.
  if (!alias.empty() && alias[0] == '/') alias.erase(0, 1);
  checkEntries(perfect, alias, input);
  checkEntries(wild, alias, input);
  fuzzCheck(namesetCount(wildOnly ? perfect : wild) == 0, "the search fills only its own list");
  namesetRelease(perfect, 1);
  namesetRelease(wild, 1);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
