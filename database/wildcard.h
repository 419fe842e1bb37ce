// The wildcard grammar (*, ?, [sets] with ! or ^ and ranges, backslash escapes)
// in three forms: on bytes, on bytes folded through a code-page table, and on
// NFKC-normalised UTF-16 units. The cores return 1 match, 0 no match, 2 abort
// (the text ran out at a star with pattern left); the wrappers give 1 or 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "database/foldtables.h"

int recmatch(const unsigned char* pattern, const unsigned char* text, int ignoreCase);
int wildcardMatch(const char* text, const char* pattern, int ignoreCase);
int hasWildcardChars(const char* pattern);

// The bytes as the byte matcher lowers them under ignore case (tolower in
// the locale of the moment), asked once for patterns matched against many
// texts; and wildcardMatch(text, pattern, 1) through them, which gives the
// same results while the locale stays.
struct ByteFold {
  ByteFold();
  unsigned char lowered[256];
};
int wildcardMatchNoCase(const char* text, const char* pattern, const ByteFold& fold);
int wildcardMatchFoldedCore(const unsigned char* pattern, const unsigned char* text, int ignoreCase,
                            const unsigned char* table);
int wildcardMatchFolded(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);
int wildcardMatchWideCore(const char16_t* pattern, const char16_t* text, int ignoreCase,
                          const uint16_t* table);
int matchNormalized(const char16_t* text, const char16_t* pattern, int ignoreCase, int ignoreDiacritics);
int matchUnicode(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);

// The fold table of the folded byte matcher for a code page number (compared by
// its low 16 bits); the identity table for a number it has no table for.
const unsigned char* foldTableForCodePage(unsigned codePage);

// The two roads of matchUnicode, for tests and benchmarks: the general one
// (UTF-16, NFKC through the library every time, wide core), and the one for
// ASCII text and pattern, which gives -1 when either is not ASCII and
// otherwise the general road's result. matchUnicode itself takes the ASCII
// road when it can, and otherwise the general road with its own conversion of
// well-formed UTF-8 and the library skipped for a text already in NFKC.
int matchUnicodeGeneral(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);
int matchUnicodeAscii(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);

// For a search that matches one pattern against many texts: matchUnicode for
// a pattern given as its NFKC form (NUL-terminated units, from a pattern
// whose UTF-16 form fits DD_MAXPATH units); and the first units of the NFKC
// form of a UTF-8 text of n bytes (no NUL among them) as far as the text's
// first characters settle them, at most room of them, with whether they are
// the whole form.
int matchUnicodePrepared(const char* text, const char16_t* patternNfkc, int ignoreCase, int ignoreDiacritics);

// The case and diacritic keys of the units of the fold table's range under
// the flags, asked of towlower (in the locale of the moment) once, for a
// pattern matched against many texts; and matchUnicodePrepared under the
// flags of such a fold, which gives the same results while the locale stays.
struct WideFold {
  WideFold(int ignoreCase, int ignoreDiacritics);
  bool ignoreCase;
  const uint16_t* table;          // the diacritic table of the flags
  uint32_t lower[kWideFoldSize];  // each unit lowered (itself without ignore case)
  uint32_t key[kWideFoldSize];    // its table entry lowered
};
int matchUnicodePrepared(const char* text, const char16_t* patternNfkc, const WideFold& fold);
struct NfkcStart {
  int units;   // units written
  bool whole;  // the form has no more
};
NfkcStart nfkcStart(const char* text, std::size_t n, char16_t* out, int room);

// utf8ToUtf16 with the same units and results, quicker for well-formed text.
int quickUtf8ToUtf16(char16_t* out, const char* in, int units);

// Whether the path pattern takes every text (not empty) whose last component
// (after its last '/', not empty) the name pattern takes, because it is "*"
// followed by the name pattern (with ordinaryName: by the name, which has no
// character of the grammar, and a "*") as the tree-file matcher compares
// them. A text's form is its head's (up to the '/') followed by its last
// component's, and a star followed by a pattern takes a text when the
// pattern takes a part at its end that is not empty: a pattern that gives up
// at a later start (the text ran out at one of its stars) takes no part after it.
int pathFollowsName(const char* path, const char* name, int ordinaryName);
