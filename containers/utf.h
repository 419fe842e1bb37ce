// One step of UTF-8 or UTF-16: the code point at the start of a UTF-8 text
// and its length, the UTF-16 units of a code point, and the pairing of
// surrogates. Well-formed means as the system's conversions read it: no
// overlong forms, no surrogates in UTF-8, nothing above U+10FFFF.
#pragma once
#include <cstddef>

namespace vok::utf {

// The length (1 to 4) of the well-formed UTF-8 character at s, which holds n
// bytes, with its code point in cp; 0 when the bytes there are malformed or
// cut short.
inline int decodeUtf8(const unsigned char* s, std::size_t n, char32_t& cp) {
  const unsigned b = s[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int length;
  unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < static_cast<std::size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    const unsigned c = s[i];
    if (c < (i == 1 ? lo : 0x80u) || c > (i == 1 ? hi : 0xBFu)) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return length;
}

// True when the n bytes of t are well-formed UTF-8 throughout.
inline bool isWellFormedUtf8(const char* t, std::size_t n) {
  const auto* s = reinterpret_cast<const unsigned char*>(t);
  for (std::size_t i = 0; i < n;) {
    char32_t cp;
    const int length = decodeUtf8(s + i, n - i, cp);
    if (length == 0) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// The UTF-16 units of one code point into out (room for 2); their number.
inline int encodeUtf16(char32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<char16_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

// The UTF-8 bytes of one code point into out (room for 4); their number.
inline int encodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | cp >> 6);
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | cp >> 12);
    out[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | cp >> 18);
  out[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

inline bool isSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
inline bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// True when units begins with a high surrogate followed by a low one.
inline bool startsPair(const char16_t* units) {
  return isHighSurrogate(units[0]) && isLowSurrogate(units[1]);
}

// The code point of the surrogate pair at units (startsPair is true).
inline char32_t pairValue(const char16_t* units) {
  return 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
}

}  // namespace vok::utf
