// Code pages and conversions of the Win32 layer. UTF-8 is converted here
// directly (it is on every hot path: each path the program reads or prints);
// the other code pages go through iconv. Both directions follow the Win32
// rules the platform code relies on: with flags 0 malformed input is replaced
// (U+FFFD, or the default character '?' towards a single-byte code page), an
// output buffer that is too small fails with ERROR_INSUFFICIENT_BUFFER, and an
// output size of 0 asks for the size needed.
#include "platform/win32/shim/nls.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/win32/shim/unicode.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Where converted units go: into the caller's buffer while it has room, or
// only counted when the caller asked for the size needed (capacity 0).
template <typename Unit>
class Sink {
 public:
  Sink(Unit* out, int capacity) : out_(out), capacity_(capacity) {}
  // Adds one unit; false once the caller's buffer is full.
  bool put(Unit u) {
    if (count_ >= INT_MAX) return false;
    if (capacity_ != 0) {
      if (count_ >= capacity_) return false;
      out_[count_] = u;
    }
    ++count_;
    return true;
  }
  // Adds count units; false once the caller's buffer is full.
  bool put(const Unit* units, int count) {
    for (int k = 0; k < count; ++k)
      if (!put(units[k])) return false;
    return true;
  }
  int count() const { return count_; }
  bool overflowed() const { return count_ >= INT_MAX; }

 private:
  Unit* out_;
  int capacity_;
  int count_ = 0;
};

// How a conversion ended.
enum class Outcome { ok, full, invalid };

// The code page a CP_ACP-style alias stands for.
UINT resolveCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetConsoleOutputCP();
    default: return codePage;
  }
}

// UTF-8 to UTF-16.
Outcome utf8ToWide(const unsigned char* in, size_t n, bool strict, Sink<WCHAR>& sink) {
  size_t i = 0;
  while (i < n) {
    char32_t cp = 0;
    bool valid = false;
    i += win32shim::decodeUtf8(in + i, n - i, cp, valid);
    if (!valid) {
      if (strict) return Outcome::invalid;
      cp = kReplacement;
    }
    WCHAR units[2];
    if (!sink.put(units, win32shim::encodeUtf16(cp, units))) return Outcome::full;
  }
  return Outcome::ok;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD unless strict.
Outcome wideToUtf8(const WCHAR* in, size_t n, bool strict, Sink<char>& sink) {
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else if (strict) {
        return Outcome::invalid;
      } else {
        cp = kReplacement;
      }
    }
    char bytes[4];
    if (!sink.put(bytes, win32shim::encodeUtf8(cp, bytes))) return Outcome::full;
  }
  return Outcome::ok;
}

// An open iconv descriptor, closed on every way out.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Runs iconv over in; onInvalid is called at each byte offset where iconv
// finds an invalid or incomplete sequence and returns how many input bytes to
// skip (0 stops the conversion as invalid). Output bytes are appended to out.
template <typename OnInvalid>
Outcome runIconv(Iconv& cd, const char* in, size_t n, std::string& out, OnInvalid onInvalid) {
  char* inp = const_cast<char*>(in);
  size_t inLeft = n;
  char chunk[4096];
  while (inLeft > 0) {
    char* outp = chunk;
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
    out.append(chunk, static_cast<size_t>(outp - chunk));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) return Outcome::invalid;
    size_t skip = onInvalid(static_cast<size_t>(inp - in), out);
    if (skip == 0 || skip > inLeft) return Outcome::invalid;
    inp += skip;
    inLeft -= skip;
  }
  return Outcome::ok;
}

// Bytes of a code page other than UTF-8 to UTF-16, through iconv.
Outcome codePageToWide(const char* name, const char* in, size_t n, bool strict, Sink<WCHAR>& sink) {
  Iconv cd("UTF-16LE", name);
  if (!cd.ok()) return Outcome::invalid;
  std::string bytes;
  Outcome r = runIconv(cd, in, n, bytes, [strict](size_t, std::string& out) -> size_t {
    if (strict) return 0;
    out.push_back(static_cast<char>(kReplacement & 0xFF));
    out.push_back(static_cast<char>(kReplacement >> 8));
    return 1;
  });
  if (r != Outcome::ok) return r;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    WCHAR u = static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (!sink.put(u)) return Outcome::full;
  }
  return Outcome::ok;
}

// UTF-16 to a code page other than UTF-8, through iconv; what the code page
// cannot hold becomes the default character.
Outcome wideToCodePage(const char* name, const WCHAR* in, size_t n, char defaultChar, BOOL* usedDefault,
                       Sink<char>& sink) {
  Iconv cd(name, "UTF-16LE");
  if (!cd.ok()) return Outcome::invalid;
  std::string le;
  le.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    le.push_back(static_cast<char>(in[i] & 0xFF));
    le.push_back(static_cast<char>(in[i] >> 8));
  }
  std::string bytes;
  Outcome r = runIconv(cd, le.data(), le.size(), bytes, [&](size_t at, std::string& out) -> size_t {
    out.push_back(defaultChar);
    if (usedDefault) *usedDefault = TRUE;
    size_t unit = at / 2;
    bool pair = in[unit] >= 0xD800 && in[unit] <= 0xDBFF && unit + 1 < n && in[unit + 1] >= 0xDC00 &&
                in[unit + 1] <= 0xDFFF;
    return pair ? 4 : 2;
  });
  if (r != Outcome::ok) return r;
  for (char c : bytes)
    if (!sink.put(c)) return Outcome::full;
  return Outcome::ok;
}

// Turns the outcome into the Win32 result and last error.
template <typename Unit>
int finish(Outcome r, const Sink<Unit>& sink) {
  switch (r) {
    case Outcome::ok: return sink.count();
    case Outcome::full:
      SetLastError(sink.overflowed() ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
      return 0;
    case Outcome::invalid: break;
  }
  SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return 0;
}

// Upper-case form of a codeset name without '-', '_' and blanks, so that
// "ISO-8859-1", "iso88591" and "ISO_8859-1" compare equal.
std::string squeezeName(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p)
    if (*p != '-' && *p != '_' && *p != ' ')
      s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  return s;
}

// The number after prefix in s, or 0 when s is not prefix followed by digits.
UINT numberAfter(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.compare(0, n, prefix) != 0 || s.size() == n || s.size() > n + 5) return 0;
  UINT v = 0;
  for (size_t i = n; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
    v = v * 10 + static_cast<UINT>(s[i] - '0');
  }
  return v;
}

struct NamedPage {
  UINT page;
  const char* iconvName;
  const char* squeezed;  // the codeset names that stand for it
};

// Code pages known by name rather than by a number in the name.
constexpr NamedPage kNamedPages[] = {
    {20127, "US-ASCII", "ANSIX3.41968"},
    {20127, "US-ASCII", "ASCII"},
    {20127, "US-ASCII", "USASCII"},
    {20866, "KOI8-R", "KOI8R"},
    {21866, "KOI8-U", "KOI8U"},
    {20932, "EUC-JP", "EUCJP"},
    {51949, "EUC-KR", "EUCKR"},
    {932, "CP932", "SHIFTJIS"},
    {932, "CP932", "SJIS"},
    {936, "CP936", "GBK"},
    {936, "CP936", "GB2312"},
    {950, "CP950", "BIG5"},
    {54936, "GB18030", "GB18030"},
};

struct NumberedPage {
  UINT page;
  const char* iconvName;
};

// The DOS and Windows code pages that iconv knows as CPnnn.
constexpr NumberedPage kNumberedPages[] = {
    {437, "CP437"},   {737, "CP737"},   {775, "CP775"},   {850, "CP850"},   {852, "CP852"},
    {855, "CP855"},   {857, "CP857"},   {860, "CP860"},   {861, "CP861"},   {862, "CP862"},
    {863, "CP863"},   {864, "CP864"},   {865, "CP865"},   {866, "CP866"},   {869, "CP869"},
    {874, "CP874"},   {949, "CP949"},   {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"},
    {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"},
    {1258, "CP1258"},
};

// ISO 8859 parts 1 to 16 as code pages 28591 to 28606; part 12 was never made.
constexpr const char* kIsoNames[] = {"ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",
                                     "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",
                                     "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", nullptr,
                                     "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};

}  // namespace

UINT codePageOfCodeset(const char* codeset) {
  if (!codeset) return 20127;
  std::string s = squeezeName(codeset);
  if (s == "UTF8") return CP_UTF8;
  for (const NamedPage& p : kNamedPages)
    if (s == p.squeezed) return p.page;
  UINT iso = numberAfter(s, "ISO8859");
  if (iso >= 1 && iso <= 16 && kIsoNames[iso - 1]) return 28590 + iso;
  for (const char* prefix : {"CP", "IBM", "WINDOWS", "MS"}) {
    UINT n = numberAfter(s, prefix);
    if (n != 0 && iconvNameOfCodePage(n)) return n;
  }
  return 20127;  // a codeset the layer does not know: only ASCII is safe
}

const char* iconvNameOfCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return "UTF-8";
  if (codePage >= 28591 && codePage <= 28606) return kIsoNames[codePage - 28591];
  for (const NamedPage& p : kNamedPages)
    if (p.page == codePage) return p.iconvName;
  for (const NumberedPage& p : kNumberedPages)
    if (p.page == codePage) return p.iconvName;
  return nullptr;
}

namespace {

// The code page of the locale's codeset. The byte matcher asks for it on every
// comparison, so the answer for the last codeset name is kept.
UINT localeCodePage() {
  static char lastCodeset[64] = "";
  static UINT lastPage = 0;
  const char* codeset = nl_langinfo(CODESET);
  if (lastPage != 0 && std::strcmp(codeset, lastCodeset) == 0) return lastPage;
  UINT page = codePageOfCodeset(codeset);
  if (std::strlen(codeset) < sizeof lastCodeset) {
    std::strcpy(lastCodeset, codeset);
    lastPage = page;
  }
  return page;
}

}  // namespace

UINT GetACP() { return localeCodePage(); }

namespace {
UINT consoleOutputCodePage = 0;  // 0: the locale's
}

UINT GetConsoleOutputCP() { return consoleOutputCodePage != 0 ? consoleOutputCodePage : localeCodePage(); }

BOOL SetConsoleOutputCP(UINT wCodePageID) {
  if (wCodePageID != CP_UTF8 && iconvNameOfCodePage(wCodePageID) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  consoleOutputCodePage = wCodePageID;
  return TRUE;
}

namespace {

// The failure result of a conversion, with its last error.
int failed(DWORD code) {
  SetLastError(code);
  return 0;
}

// True when the buffers of a conversion can be used: an input and its count
// (-1 up to the NUL, else positive), an output size of at least 0 with a
// buffer unless it is 0, and output and input not the same memory.
bool usableBuffers(const void* in, int inCount, const void* out, int outSize) {
  return in != nullptr && (inCount == -1 || inCount > 0) && outSize >= 0 &&
         (outSize == 0 || (out != nullptr && out != in));
}

// Runs a conversion through iconv, whose buffers may not be had.
template <typename Convert>
int throughIconv(Convert convert) {
  try {
    return convert();
  } catch (const std::bad_alloc&) {
    return failed(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  if (!usableBuffers(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar))
    return failed(ERROR_INVALID_PARAMETER);
  if ((dwFlags & ~MB_ERR_INVALID_CHARS) != 0) return failed(ERROR_INVALID_FLAGS);
  bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
  size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  UINT page = resolveCodePage(CodePage);
  Sink<WCHAR> sink(lpWideCharStr, cchWideChar);
  if (page == CP_UTF8)
    return finish(utf8ToWide(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n, strict, sink), sink);
  const char* name = iconvNameOfCodePage(page);
  if (!name) return failed(ERROR_INVALID_PARAMETER);
  return throughIconv([&] { return finish(codePageToWide(name, lpMultiByteStr, n, strict, sink), sink); });
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        BOOL* lpUsedDefaultChar) {
  if (!usableBuffers(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte))
    return failed(ERROR_INVALID_PARAMETER);
  size_t n = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  UINT page = resolveCodePage(CodePage);
  Sink<char> sink(lpMultiByteStr, cbMultiByte);
  if (page == CP_UTF8) {
    if (lpDefaultChar || lpUsedDefaultChar) return failed(ERROR_INVALID_PARAMETER);
    if ((dwFlags & ~WC_ERR_INVALID_CHARS) != 0) return failed(ERROR_INVALID_FLAGS);
    return finish(wideToUtf8(lpWideCharStr, n, (dwFlags & WC_ERR_INVALID_CHARS) != 0, sink), sink);
  }
  if (dwFlags != 0) return failed(ERROR_INVALID_FLAGS);
  const char* name = iconvNameOfCodePage(page);
  if (!name) return failed(ERROR_INVALID_PARAMETER);
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  char defaultChar = lpDefaultChar ? lpDefaultChar[0] : '?';
  return throughIconv([&] {
    return finish(wideToCodePage(name, lpWideCharStr, n, defaultChar, lpUsedDefaultChar, sink), sink);
  });
}
