// UTF-8 and UTF-16 encoding steps the Win32 layer shares: the conversions of
// nls.cpp, and the host names and command-line words, whose bytes are taken as
// UTF-8 with every byte that is not part of a well-formed sequence carried as
// the lone unit U+DC00 + byte (U+DC80 to U+DCFF), so that they round-trip.
#pragma once
#include <cstddef>
#include <string>

#include "containers/utf.h"

namespace win32shim {

// A stray byte b stands as kEscapeBase + b in UTF-16.
constexpr char16_t kEscapeBase = 0xDC00;

// Bytes taken by one UTF-8 sequence at s (n > 0 bytes available): the whole
// sequence when it is well formed (valid true, its code point in cp); else its
// longest well-formed beginning, at least one byte (valid false). Overlong
// forms, encoded surrogates and code points above U+10FFFF are not well formed.
size_t decodeUtf8(const unsigned char* s, size_t n, char32_t& cp, bool& valid);

// The UTF-8 bytes of code point cp into out (room for 4): their count.
using vok::utf::encodeUtf8;

// The UTF-16 units of code point cp into out (room for 2): their count.
using vok::utf::encodeUtf16;

// n host bytes in UTF-16, stray bytes escaped.
std::u16string wideOfHostBytes(const char* s, size_t n);
// The same units appended to out (whose room a caller may keep from call to call).
void appendWideOfHostBytes(const char* s, size_t n, std::u16string& out);

}  // namespace win32shim
