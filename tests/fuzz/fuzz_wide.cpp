// Fuzz target of the Unicode matcher (the tree-file matcher of the Unicode
// editions): any UTF-8 pattern against any UTF-8 text, in the C and the
// C.UTF-8 locale. Its shortcuts must give the general road's result: the
// ASCII road, the own conversion of well-formed UTF-8 (the same units as the
// system's), the library skipped for texts already in NFKC, and a pattern
// normalised beforehand; nfkcStart gives the first units of the library's
// NFKC form. The wide core also takes any units.
//
// Input: a flags byte (ignore case, ignore diacritics, the locale), the
// pattern on the first line, the text.
#include <uninorm.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/foldtables.h"
#include "database/wildcard.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

// The system's UTF-16 form of a text in room units; empty with ok false when it does not fit.
std::u16string systemUnits(const std::string& text, int room, bool& ok) {
  std::vector<char16_t> units(static_cast<size_t>(room) + 1);
  const int n = utf8ToUtf16(units.data(), text.c_str(), room);
  ok = n >= 0;
  return ok ? std::u16string(units.data(), static_cast<size_t>(n)) : std::u16string();
}

// The library's NFKC form of units; ok false when it fails.
std::u16string nfkc(const std::u16string& units, bool& ok) {
  size_t length = 0;
  uint16_t* r = u16_normalize(UNINORM_NFKC, reinterpret_cast<const uint16_t*>(units.data()), units.size(),
                              nullptr, &length);
  ok = r != nullptr;
  if (!ok) return {};
  std::u16string out(reinterpret_cast<const char16_t*>(r), length);
  std::free(r);
  return out;
}

// quickUtf8ToUtf16 gives the system conversion's result and units.
void checkConversion(const std::string& text, int room) {
  std::vector<char16_t> quick(static_cast<size_t>(room) + 1, u'#');
  std::vector<char16_t> system(static_cast<size_t>(room) + 1, u'#');
  const int a = quickUtf8ToUtf16(quick.data(), text.c_str(), room);
  const int b = utf8ToUtf16(system.data(), text.c_str(), room);
  fuzzCheck(a == b, "quickUtf8ToUtf16 gives the system conversion's result");
  if (a >= 0) {
    fuzzCheck(std::u16string(quick.data(), static_cast<size_t>(a) + 1) ==
                  std::u16string(system.data(), static_cast<size_t>(b) + 1),
              "quickUtf8ToUtf16 gives the system conversion's units");
  }
}

// The units nfkcStart gives are where the NFKC form of the whole text begins.
void checkNfkcStart(const std::string& text) {
  bool ok = false;
  const std::u16string units = systemUnits(text, static_cast<int>(text.size()) + 1, ok);
  if (!ok) return;
  const std::u16string form = nfkc(units, ok);
  if (!ok) return;
  for (int room : {1, 3, 64}) {
    std::vector<char16_t> out(static_cast<size_t>(room));
    const NfkcStart start = nfkcStart(text.data(), text.size(), out.data(), room);
    fuzzCheck(start.units >= 0 && start.units <= room, "nfkcStart stays in its room");
    const std::u16string got(out.data(), static_cast<size_t>(start.units));
    fuzzCheck(form.compare(0, got.size(), got) == 0, "nfkcStart gives the first units of the NFKC form");
    if (start.whole) fuzzCheck(got == form, "nfkcStart's whole form is the NFKC form");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const unsigned flags = vok::fuzz::takeByte(input);
  const int ignoreCase = flags & 1;
  const int ignoreDiacritics = (flags >> 1) & 1;
  std::setlocale(LC_ALL, (flags & 4) != 0 ? "C.UTF-8" : "C");
  const std::string raw = vok::fuzz::takeLine(input);
  const std::string pattern = vok::fuzz::cString(raw);
  const std::string text = vok::fuzz::cString(input);

  const int general = matchUnicodeGeneral(text.c_str(), pattern.c_str(), ignoreCase, ignoreDiacritics);
  fuzzCheck(general == 0 || general == 1, "the general road gives 1 or 0");
  fuzzCheck(matchUnicode(text.c_str(), pattern.c_str(), ignoreCase, ignoreDiacritics) == general,
            "matchUnicode gives the general road's result");
  const int ascii = matchUnicodeAscii(text.c_str(), pattern.c_str(), ignoreCase, ignoreDiacritics);
  fuzzCheck(ascii == -1 || ascii == general, "the ASCII road gives -1 or the general road's result");

  bool ok = false;
  const std::u16string patternUnits = systemUnits(pattern, DD_MAXPATH, ok);
  if (ok) {
    const std::u16string patternNfkc = nfkc(patternUnits, ok);
    if (ok && patternNfkc.size() < DD_MAXPATH) {
      fuzzCheck(
          matchUnicodePrepared(text.c_str(), patternNfkc.c_str(), ignoreCase, ignoreDiacritics) == general,
          "a pattern normalised beforehand gives the general road's result");
    }
  }
  for (int room : {1, 2, 8, static_cast<int>(text.size()) + 1, DD_MAXPATH}) checkConversion(text, room);
  checkNfkcStart(text);

  // The wide core on the raw bytes of the input as units.
  std::u16string wideText, widePattern;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(raw[i]) << 8 |
                                             static_cast<unsigned char>(raw[i + 1]));
    if (u == 0) break;
    widePattern += u;
  }
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(text[i]) << 8 |
                                             static_cast<unsigned char>(text[i + 1]));
    if (u == 0) break;
    wideText += u;
  }
  const int core = wildcardMatchWideCore(widePattern.c_str(), wideText.c_str(), ignoreCase,
                                         ignoreDiacritics ? wideFoldTable : wideFoldIdentity);
  fuzzCheck(core == 0 || core == 1 || core == 2, "the wide core gives 1, 0 or 2");
  if (wideText.size() < DD_MAXPATH && widePattern.size() < DD_MAXPATH) {
    const int normalized =
        matchNormalized(wideText.c_str(), widePattern.c_str(), ignoreCase, ignoreDiacritics);
    fuzzCheck(normalized == 0 || normalized == 1, "matchNormalized gives 1 or 0");
  }
  return 0;
}
