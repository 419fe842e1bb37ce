// Fuzz target of the tree-file search: any bytes as a tree file (through a
// scratch file), searched for a pattern with ban and filter lists, each
// taken from the input. The fast search (block reads, the hopeless-line
// pass, the hash index of the duplicate test) must fill the perfect and wild
// lists exactly as the direct line-by-line form does.
//
// Input: a flags byte (ignore case, wild only, ignore diacritics, relative,
// the locale), then the pattern, the ;-separated ban list and the
// ;-separated filter list, a line each, then the tree file.
#include <clocale>
#include <string>
#include <vector>

#include "database/treefile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Search {
  std::string pattern;
  std::string bans;
  std::string filters;
  std::string treefile;
  int ignoreCase;
  int wildOnly;
  int ignoreDiacritics;
  int relative;
};

// The perfect and wild lists one search fills, by the fast or the direct form.
std::vector<std::string> searched(const Search& s, bool direct) {
  vok::treefile::setReferencePath(direct);
  nameset perfect = namesetNew();
  nameset wild = namesetNew();
  nameset banned = namesetNew();
  nameset filters = namesetNew();
  splitPathList(banned, s.bans.c_str());
  splitFilterList(filters, s.filters.c_str());
  matchTreeFile(s.pattern.c_str(), s.treefile.c_str(), s.ignoreCase, perfect, wild, banned, filters,
                s.relative, s.wildOnly, s.ignoreDiacritics);
  vok::treefile::setReferencePath(false);
  std::vector<std::string> out = vok::fuzz::entriesOf(perfect);
  out.push_back("-- wild --");
  for (std::string& e : vok::fuzz::entriesOf(wild)) out.push_back(std::move(e));
  namesetRelease(banned, 1);
  namesetRelease(filters, 1);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const unsigned flags = vok::fuzz::takeByte(input);
  Search s;
  s.ignoreCase = flags & 1;
  s.wildOnly = (flags >> 1) & 1;
  s.ignoreDiacritics = (flags >> 2) & 1;
  s.relative = (flags >> 3) & 1;
  s.pattern = vok::fuzz::cString(vok::fuzz::takeLine(input));
  s.bans = vok::fuzz::cString(vok::fuzz::takeLine(input));
  s.filters = vok::fuzz::cString(vok::fuzz::takeLine(input));
  // The program runs in the user's locale, which decides the letter case.
  std::setlocale(LC_ALL, (flags & 16) != 0 ? "C.UTF-8" : "C");
  s.treefile = vok::fuzz::writeScratchFile("tree.vok", input);
  vok::fuzz::fuzzCheck(searched(s, false) == searched(s, true),
                       "the fast tree-file search fills the lists the direct one does");
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
