// UTF-8 and UTF-16 encoding steps of the Win32 layer.
#include "platform/win32/shim/unicode.h"

#include <cstdint>
#include <cstring>

namespace win32shim {

// Converts one character per call between UTF-8, code points and UTF-16, keeping no state between
// calls. wideOfHostBytes chains the steps over a whole string: decode a sequence, then encode its
// code point as UTF-16, or escape a byte that fails. Because the decoder refuses encoded
// surrogates, an escape unit can't be mistaken for valid text.
size_t decodeUtf8(const unsigned char* s, size_t n, char32_t& cp, bool& valid) {
  unsigned char b = s[0];
  valid = false;
  if (b < 0x80) {
    cp = b;
    valid = true;
    return 1;
  }
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (i >= n) return i;
    unsigned char c = s[i];
    unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
    // The offending byte isn't counted, so the caller decodes it afresh: E2 82 41 returns 2 and 41
    // is then read as a letter.
    if (c < l || c > h) return i;
    cp = (cp << 6) | (c & 0x3F);
  }
  valid = true;
  return i;
}

void appendWideOfHostBytes(const char* s, size_t n, std::u16string& out) {
  // No byte gives more than one unit (a four-byte sequence gives two), so
  // the units are written in place and the text cut to them at the end.
  const size_t start = out.size();
  out.resize(start + n);
  char16_t* to = &out[0] + start;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (n > 0) {
    // ASCII stands as itself; most names are nothing else, eight bytes at a time
    uint64_t block = 0;
    if (n >= sizeof block && (std::memcpy(&block, p, sizeof block), (block & 0x8080808080808080u) == 0)) {
      for (size_t i = 0; i < sizeof block; ++i) to[i] = p[i];
      to += sizeof block, p += sizeof block, n -= sizeof block;
      continue;
    }
    if (*p < 0x80) {
      *to++ = static_cast<char16_t>(*p);
      ++p, --n;
      continue;
    }
    char32_t cp = 0;
    bool valid = false;
    size_t taken = decodeUtf8(p, n, cp, valid);
    if (!valid) {
      *to++ = static_cast<char16_t>(kEscapeBase + *p);  // one stray byte at a time
      ++p, --n;
      continue;
    }
    to += encodeUtf16(cp, to);
    p += taken, n -= taken;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::u16string wideOfHostBytes(const char* s, size_t n) {
  std::u16string out;
  appendWideOfHostBytes(s, n, out);
  return out;
}

}  // namespace win32shim
