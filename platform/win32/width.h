// Display width of UTF-16 units (the public-domain wcwidth rules for Unicode
// 5.0) and their East Asian variants, with the two range tables they search.
// These overload the C library's wcwidth(wchar_t) and wcswidth(const wchar_t*,
// size_t): call them with a char16_t unit or a const char16_t* text (an int
// argument would be ambiguous, and is meant to be: use vok_wcwidth for ints).
#pragma once
#include <cstdint>

#include "platform/platform.h"

// An inclusive range of code points.
struct widthRange {
  uint32_t first;
  uint32_t last;
};

// Zero-width characters (Mn, Me, Cf but U+00AD, the Hangul medial vowels and
// final consonants U+1160..U+11FF, and U+200B), sorted, not overlapping.
extern const widthRange combiningTable[];
extern const int combiningTableSize;
// East Asian ambiguous-width characters that are not zero-width.
extern const widthRange ambiguousTable[];
extern const int ambiguousTableSize;

int wcwidth(char16_t u);
int wcswidth(const char16_t* s, int n);
int wcwidthCjk(char16_t u);
int wcswidthCjk(const char16_t* s, int n);
