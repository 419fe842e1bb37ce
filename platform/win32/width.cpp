// Columns that UTF-16 units and UTF-8 texts take on the console, as the match
// chooser and the tree browser lay them out. Each unit counts on its own, so a
// surrogate pair (a character beyond the Basic Multilingual Plane) counts 2.
#include "platform/win32/width.h"

#include <cstring>

namespace {

// Units of the text displayWidth measures; reused by every call.
char16_t measureBuffer[DD_MAXPATH];

// True when u lies in one of the count sorted ranges of table.
bool inTable(uint32_t u, const widthRange* table, int count) {
  if (count <= 0 || u < table[0].first || u > table[count - 1].last) return false;
  int low = 0;
  int high = count - 1;
  while (high >= low) {
    int mid = (low + high) / 2;
    if (u > table[mid].last)
      low = mid + 1;
    else if (u < table[mid].first)
      high = mid - 1;
    else
      return true;
  }
  return false;
}

// True for the wide (two-column) blocks: Hangul Jamo initials, the angle
// brackets, CJK and Yi, Hangul syllables, compatibility ideographs, vertical
// and compatibility forms, fullwidth forms.
bool isWide(char16_t u) {
  return (u >= 0x1100 && u <= 0x115F) || u == 0x2329 || u == 0x232A ||
         (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) || (u >= 0xAC00 && u <= 0xD7A3) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE10 && u <= 0xFE19) || (u >= 0xFE30 && u <= 0xFE6F) ||
         (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
}

// Sum of width over at most n units of s up to its NUL; -1 for a control unit.
template <typename Width>
int sumWidths(const char16_t* s, int n, Width width) {
  if (s == nullptr) return 0;
  int total = 0;
  for (int i = 0; i < n && s[i] != 0; ++i) {
    int w = width(s[i]);
    if (w < 0) return -1;
    total += w;
  }
  return total;
}

}  // namespace

// Columns of one unit: 0, 1 or 2; -1 for a control character.
int wcwidth(char16_t u) {
  if (u == 0) return 0;
  if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return -1;
  if (u >= 0x300 && inTable(u, combiningTable, combiningTableSize)) return 0;
  if (u < 0x1100) return 1;
  return isWide(u) ? 2 : 1;
}

// Columns of at most n units of s; -1 when one of them is a control character.
int wcswidth(const char16_t* s, int n) {
  return sumWidths(s, n, [](char16_t u) { return wcwidth(u); });
}

// As wcwidth, but the ambiguous-width characters take two columns, as in East
// Asian terminal fonts.
int wcwidthCjk(char16_t u) {
  if (u > 0xA0 && inTable(u, ambiguousTable, ambiguousTableSize)) return 2;
  return wcwidth(u);
}

// As wcswidth over wcwidthCjk.
int wcswidthCjk(const char16_t* s, int n) {
  return sumWidths(s, n, [](char16_t u) { return wcwidthCjk(u); });
}

// The per-character width the chooser and the tree browser call.
int vok_wcwidth(int u) { return wcwidth(static_cast<char16_t>(u)); }

// The text width the program calls.
int vok_wcswidth(const char16_t* s, int n) { return wcswidth(s, n); }

// Columns of a UTF-8 text on the console; one per byte when it cannot be
// measured (too long to convert, or holding a control character).
int displayWidth(const char* t) {
  if (t == nullptr) return 0;
  int bytes = static_cast<int>(std::strlen(t));
  if (utf8ToUtf16(measureBuffer, t, DD_MAXPATH) < 0) return bytes;
  int width = vok_wcswidth(measureBuffer, DD_MAXPATH);
  return width < 0 ? bytes : width;
}
