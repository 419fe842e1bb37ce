// The whole-file conversion of a UTF-16 data file into UTF-8 lines; see
// utf16file.h. The characters are encoded here, not by the platform's
// conversion, so that nothing in a line is replaced or cut on the way.
#include "database/utf16file.h"

#include "config/edition.h"
#include "containers/utf.h"

namespace vok {
namespace {

// Appends the UTF-8 form of one code point.
void appendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Walks the units once; each line's UTF-8 form is checked against the line
// limit when its line feed (or the end of the text) is reached.
bool utf16LinesToUtf8(const char* bytes, size_t n, bool bigEndian, std::string* out, long* badLine) {
  out->clear();
  *badLine = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  const size_t units = n / 2;
  auto unitAt = [&](size_t i) {
    unsigned hi = b[2 * i + (bigEndian ? 0 : 1)], lo = b[2 * i + (bigEndian ? 1 : 0)];
    return static_cast<char16_t>(hi << 8 | lo);
  };
  long line = 1;
  size_t lineStart = 0;  // where the current line's UTF-8 form begins in out
  auto lineFits = [&] { return out->size() - lineStart <= DD_MAXPATH - 1; };
  bool ok = true;
  for (size_t i = 0; i < units && ok; ++i) {
    char16_t u = unitAt(i);
    if (u == u'\n') {
      ok = lineFits();
      if (!ok) break;
      out->push_back('\n');
      lineStart = out->size();
      ++line;
      continue;
    }
    if (u == u'\r') continue;  // the readers drop every carriage return
    char32_t cp = u;
    if (utf::isSurrogate(u)) {
      ok = utf::isHighSurrogate(u) && i + 1 < units && utf::isLowSurrogate(unitAt(i + 1));
      if (!ok) break;
      char16_t pair[2] = {u, unitAt(++i)};
      cp = utf::pairValue(pair);
    }
    appendUtf8(cp, out);
  }
  if (ok && n % 2 != 0) ok = false;  // half a unit at the end
  // The last line, when no line feed ends it, gets one.
  if (ok && out->size() > lineStart) {
    ok = lineFits();
    if (ok) out->push_back('\n');
  }
  if (!ok) {
    *badLine = line;
    out->clear();
  }
  return ok;
}

}  // namespace vok
