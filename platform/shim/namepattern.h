// The name patterns of a directory search, as both stand-ins' find services
// take them (DOS find-first on bytes, the Windows wide find-first on UTF-16
// units): '*' any run, '?' one character, other characters equal without
// regard to ASCII case, and a pattern ending in ".*" also takes names
// without a dot, so that "*.*" lists every entry.
#pragma once
#include <string>

namespace shim {

template <typename Char>
Char foldAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

// True when the whole name matches pat.
template <typename Char>
bool nameMatches(const Char* name, const Char* pat) {
  const Char* starPat = nullptr;
  const Char* starName = nullptr;
  while (*name) {
    if (*pat == '*') {
      starPat = ++pat;
      starName = name;
    } else if (*pat == '?' || (*pat && foldAscii(*pat) == foldAscii(*name))) {
      ++pat, ++name;
    } else if (starPat) {
      pat = starPat;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  return *pat == 0;
}

// True when the search pattern takes name.
template <typename Char>
bool patternTakes(const std::basic_string<Char>& pattern, const Char* name) {
  if (nameMatches(name, pattern.c_str())) return true;
  size_t n = pattern.size();
  return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' &&
         nameMatches(name, pattern.substr(0, n - 2).c_str());
}

}  // namespace shim
