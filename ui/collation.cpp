// The collation sort of a list: the locale's order of the entries' wide
// forms (bytes in the byte-text editions), each entry converted once.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "containers/utf.h"
#include "platform/platform.h"
#include "ui/chooser.h"

namespace {

#if !defined(VOK_BYTE_TEXT)
// Conversion buffers: both sides of a comparison (UTF-16 and the wide form
// the collation takes).
char16_t sortUnitsA[DD_MAXPATH];
char16_t sortUnitsB[DD_MAXPATH];
wchar_t sortWideA[DD_MAXPATH];
wchar_t sortWideB[DD_MAXPATH];
#endif

#if !defined(VOK_BYTE_TEXT)
// UTF-16 units to the wide characters of the C library, a surrogate pair
// joined into its one character.
void widen(const char16_t* in, wchar_t* out) {
  int o = 0;
  for (int i = 0; in[i] != 0; ++i) {
    const char16_t c = in[i];
    if (vok::utf::startsPair(in + i)) {
      out[o++] = static_cast<wchar_t>(vok::utf::pairValue(in + i));
      ++i;
    } else {
      out[o++] = static_cast<wchar_t>(c);
    }
  }
  out[o] = L'\0';
}
#endif

// Whether text a sorts before text b: the locale's wide collation when both
// convert, else its byte collation; a missing text counts as empty.
bool collatesBefore(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
#if defined(VOK_BYTE_TEXT)
  return std::strcmp(a, b) < 0;
#else
  if (utf8ToUtf16(sortUnitsA, a, DD_MAXPATH) >= 0 && utf8ToUtf16(sortUnitsB, b, DD_MAXPATH) >= 0) {
    widen(sortUnitsA, sortWideA);
    widen(sortUnitsB, sortWideB);
    return std::wcscoll(sortWideA, sortWideB) < 0;
  }
  return std::strcoll(a, b) < 0;
#endif
}

// What the sort compares an entry by, worked out once per entry instead of at
// every comparison: the entry's wide form, or nothing when the entry does not
// convert, which then compares by byte collation. (The locale's wcsxfrm keys
// would be cheaper still, but do not always order as wcscoll does.)
struct SortKey {
  bool wide = false;
  std::wstring key;
};

#if !defined(VOK_BYTE_TEXT)
// The key of one entry.
SortKey sortKeyOf(const char* t) {
  SortKey k;
  if (utf8ToUtf16(sortUnitsA, t != nullptr ? t : "", DD_MAXPATH) < 0) return k;
  widen(sortUnitsA, sortWideA);
  k.key = sortWideA;
  k.wide = true;
  return k;
}

// collatesBefore by the keys: the same answer, without converting again.
bool keyBefore(const SortKey& ka, const SortKey& kb, const char* a, const char* b) {
  if (ka.wide && kb.wide) return std::wcscoll(ka.key.c_str(), kb.key.c_str()) < 0;
  return std::strcoll(a != nullptr ? a : "", b != nullptr ? b : "") < 0;
}
#endif

// Whether the locale collates by code point (C, POSIX, C.UTF-8). Its wide
// collation of two texts that convert faithfully is then the order of their
// code points, which is the byte order of their UTF-8 forms, and its byte
// collation (for the texts too long to convert) is byte order.
bool collatesByCodePoint() {
#if defined(VOK_BYTE_TEXT)
  return true;
#else
  const char* name = std::setlocale(LC_COLLATE, nullptr);
  if (name == nullptr) return false;
  for (const char* plain : {"C", "POSIX", "C.UTF-8", "C.utf8"})
    if (std::strcmp(name, plain) == 0) return true;
  return false;
#endif
}

// Whether t is well-formed UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF), which the conversion takes over unchanged; a byte that is
// not is converted to U+FFFD, whose order is not the byte's.
// ASCII bytes are checked eight at a time: each is a whole character.
bool wellFormedUtf8(const char* t) {
  const size_t n = std::strlen(t);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, t + i, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  return vok::utf::isWellFormedUtf8(t + i, n - i);
}

// Whether byte order gives the collation order of slots left..right.
bool byteOrderCollates(text* a, int left, int right) {
  if (!collatesByCodePoint()) return false;
  if (vok::edition::byteText) return true;
  for (int i = left; i <= right; ++i)
    if (a[i] != nullptr && !wellFormedUtf8(a[i])) return false;
  return true;
}

// A text as the byte order compares it: a missing text counts as empty.
const char* orNothing(const char* t) { return t != nullptr ? t : ""; }

// What the byte order compares a slot by: its text, and the eight bytes of
// it that follow the beginning all texts of the range share, as one number
// whose order is theirs (bytes after the text's end count as zeros).
struct ByteKey {
  uint64_t window;
  text slot;  // as it stood in its slot, NULL included
};

// The length of the beginning that the texts of slots left..right share.
size_t sharedBeginning(const text* a, int left, int right) {
  const char* first = orNothing(a[left]);
  size_t shared = std::strlen(first);
  for (int i = left + 1; i <= right && shared > 0; ++i) {
    const char* t = orNothing(a[i]);
    size_t n = 0;
    while (n < shared && t[n] == first[n]) ++n;
    shared = n;
  }
  return shared;
}

// The key of a slot's text, whose first at bytes are the shared beginning.
ByteKey byteKeyOf(text slot, size_t at) {
  const char* t = orNothing(slot) + at;
  uint64_t window = 0;
  bool ended = false;
  for (size_t i = 0; i < 8; ++i) {
    if (!ended && t[i] == '\0') ended = true;
    window = window << 8 | (ended ? 0u : static_cast<unsigned char>(t[i]));
  }
  return {window, slot};
}

// Whether a sorts before b in byte order (strcmp; a missing text counts as
// empty): their windows decide, and when these are equal and neither text
// ends inside them, the bytes after.
bool byteKeyBefore(const ByteKey& a, const ByteKey& b, size_t at) {
  if (a.window != b.window) return a.window < b.window;
  if ((a.window & 0xFF) == 0) return false;  // both end inside the window: equal
  return std::strcmp(orNothing(a.slot) + at + 8, orNothing(b.slot) + at + 8) < 0;
}

// How the sort compares two slots.
enum class Order { collation, keys };

#if !defined(VOK_BYTE_TEXT)
// Above this many entries the keys would take much memory: the sort then
// compares by collatesBefore directly.
constexpr int kMostKeyedEntries = 200000;
#endif

}  // namespace

// Exchanges two slots of a text array.
void swapItems(text* array, int i, int j) {
  text t = array[i];
  array[i] = array[j];
  array[j] = t;
}

namespace {

// The quicksort of slots left..right, pivot in the middle. The smaller part
// is sorted by recursion and the larger by the loop: the parts are disjoint,
// so the order is the same either way, and the depth stays logarithmic for
// any input. Slots gives the test (before) and the exchange (swap) of two
// slots; every test gives the answers of collatesBefore, so the result is the
// same whichever is used.
template <class Slots>
void quicksort(Slots& slots, int left, int right) {
  while (left < right) {
    slots.swap(left, left + (right - left) / 2);
    int last = left;
    for (int i = left + 1; i <= right; ++i)
      if (slots.before(i, left)) slots.swap(++last, i);
    slots.swap(left, last);
    if (last - left < right - last) {
      quicksort(slots, left, last - 1);
      left = last + 1;
    } else {
      quicksort(slots, last + 1, right);
      right = last - 1;
    }
  }
}

// The slots of a text array compared by collatesBefore, or by their keys
// (one per slot, from slot 0), which move with the slots.
struct CollatedSlots {
  text* a;
  std::vector<SortKey>* keys;
  Order order;

  bool before(int i, int j) const {
#if !defined(VOK_BYTE_TEXT)
    if (order == Order::keys) return keyBefore((*keys)[i], (*keys)[j], a[i], a[j]);
#endif
    return collatesBefore(a[i], a[j]);
  }
  void swap(int i, int j) {
    swapItems(a, i, j);
    if (keys != nullptr) std::swap((*keys)[i], (*keys)[j]);
  }
};

// Slots left..right of a text array in byte order, each with its key (the
// key of slot left first); the exchanges move the keys.
struct ByteSlots {
  std::vector<ByteKey> keys;
  size_t at;  // the length of the shared beginning
  int left;

  bool before(int i, int j) const { return byteKeyBefore(keys[i - left], keys[j - left], at); }
  void swap(int i, int j) { std::swap(keys[i - left], keys[j - left]); }
};

// quicksort of slots left..right in byte order: the exchanges it would make
// on the slots are made on their keys, which then give the slots their texts
// in the new order. Most tests are decided by the keys alone, without
// reading the texts.
void sortByBytes(text* a, int left, int right) {
  ByteSlots slots{{}, sharedBeginning(a, left, right), left};
  slots.keys.reserve(static_cast<size_t>(right - left) + 1);
  for (int i = left; i <= right; ++i) slots.keys.push_back(byteKeyOf(a[i], slots.at));
  quicksort(slots, left, right);
  for (int i = left; i <= right; ++i) a[i] = slots.keys[i - left].slot;
}

}  // namespace

// Sorts slots left..right in place by the collation test: by the locale's
// collation of each entry's wide form, or in byte order where that gives the
// same order (a locale that collates by code point, entries that convert
// faithfully), which is much quicker.
void sortNamesetRange(nameset set, int left, int right) {
  if (set == nullptr || set->array == nullptr || set->size == 0) return;
  left = std::max(left, 0);
  right = static_cast<int>(std::min<long>(right, static_cast<long>(set->size) - 1));
  if (left >= right) return;
  if (byteOrderCollates(set->array, left, right))
    sortByBytes(set->array, left, right);
  else
    sortNamesetRangeCollated(set, left, right);
}

// sortNamesetRange by the locale's collation whatever the locale.
void sortNamesetRangeCollated(nameset set, int left, int right) {
  if (set == nullptr || set->array == nullptr || set->size == 0) return;
  left = std::max(left, 0);
  right = static_cast<int>(std::min<long>(right, static_cast<long>(set->size) - 1));
  if (left >= right) return;
  text* a = set->array;
#if !defined(VOK_BYTE_TEXT)
  if (right - left < kMostKeyedEntries) {
    std::vector<SortKey> keys(static_cast<size_t>(right) + 1);
    for (int i = left; i <= right; ++i) keys[i] = sortKeyOf(a[i]);
    CollatedSlots slots{a, &keys, Order::keys};
    quicksort(slots, left, right);
    return;
  }
#endif
  CollatedSlots slots{a, nullptr, Order::collation};
  quicksort(slots, left, right);
}

// Sorts a whole list in place.
void sortNameset(nameset set) {
  if (set == nullptr || set->size == 0) return;
  sortNamesetRange(set, 0, static_cast<int>(set->size) - 1);
}
