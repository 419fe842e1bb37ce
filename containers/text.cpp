// Small operations on texts: equality, searches of a nameset, concatenation,
// repeated texts kept in numbered buffers that the module owns and reuses, and
// texts made from numbers.
#include "containers/text.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

namespace {

intset indexCache = nullptr;    // the result of textIndicesIn, refilled by every call
nameset slotBuffers = nullptr;  // slot K holds the buffer of repeated text number K

const char* const repeatFailure = "repeatTextSlot(piece, count, slot)";

// A new text holding the pieces one after another; an absent piece adds nothing.
text joinPieces(const char* failure, std::initializer_list<const char*> pieces) {
  size_t total = 0;
  for (const char* piece : pieces) {
    size_t length = piece ? strlen(piece) : 0;
    if (length > SIZE_MAX - 1 - total) allocFailed(failure);
    total += length;
  }
  auto joined = static_cast<text>(malloc(total + 1));
  if (!joined) allocFailed(failure);
  char* end = joined;
  for (const char* piece : pieces) {
    size_t length = piece ? strlen(piece) : 0;
    memcpy(end, piece ? piece : "", length);
    end += length;
  }
  *end = '\0';
  return joined;
}

}  // namespace

// 1 when both texts exist and hold the same bytes.
int textSame(const char* a, const char* b) { return a && b && strcmp(a, b) == 0 ? 1 : 0; }

// The first slot of set holding t, or -1.
int textIndexIn(const char* t, nameset set) {
  if (namesetIsEmpty(set)) return -1;
  unsigned n = namesetCount(set);
  for (unsigned i = 0; i < n; ++i) {
    if (textSame(t, namesetAt(i, set))) return static_cast<int>(i);
  }
  return -1;
}

// Every slot of set holding t, ascending, in the module's index cache.
intset textIndicesIn(const char* t, nameset set) {
  if (!indexCache) {
    indexCache = intsetNew();
  } else {
    setSizeOfIntset(indexCache, 0);
  }
  if (namesetIsEmpty(set)) return indexCache;
  unsigned n = namesetCount(set);
  for (unsigned i = 0; i < n; ++i) {
    if (textSame(t, namesetAt(i, set))) addToIntset(static_cast<int>(i), indexCache);
  }
  return indexCache;
}

// How many slots of set hold t.
int textCountIn(const char* t, nameset set) {
  if (namesetIsEmpty(set)) return 0;
  int found = 0;
  unsigned n = namesetCount(set);
  for (unsigned i = 0; i < n; ++i) found += textSame(t, namesetAt(i, set));
  return found;
}

text concat(const char* t1, const char* t2) { return joinPieces("concat()", {t1, t2}); }

text concat3(const char* t1, const char* t2, const char* t3) { return joinPieces("concat3()", {t1, t2, t3}); }

text concat4(const char* t1, const char* t2, const char* t3, const char* t4) {
  return joinPieces("concat4()", {t1, t2, t3, t4});
}

// piece repeated count times, in the buffer of the given slot. The buffer stays
// valid until the next call for the same slot; other slots leave it alone.
text repeatTextSlot(const char* piece, int count, int slot) {
  if (!slotBuffers) slotBuffers = namesetNew();
  // a negative count or slot has no meaning; both are taken as 0
  const char* p = piece ? piece : "";
  size_t length = strlen(p);
  size_t times = count > 0 ? static_cast<size_t>(count) : 0;
  unsigned position = slot > 0 ? static_cast<unsigned>(slot) : 0;
  // buffers are sized by int, as textNewSize takes them
  if (length > 0 && times > (static_cast<size_t>(INT_MAX) - 1) / length) allocFailed(repeatFailure);
  size_t needed = times * length + 1;
  text buffer = namesetAt(position, slotBuffers);
  // a piece that lies in this slot's own buffer is kept apart first: the
  // buffer is resized (perhaps moved) and refilled below
  std::string ownPiece;
  if (buffer && std::greater_equal<const char*>()(p, buffer) &&
      std::less_equal<const char*>()(p, buffer + strlen(buffer))) {
    ownPiece = p;
    p = ownPiece.c_str();
  }
  if (buffer) {
    buffer = static_cast<text>(realloc(buffer, needed));
    if (!buffer) allocFailed(repeatFailure);
  } else {
    buffer = textNewSize(static_cast<int>(needed));
  }
  putElementAtNamesetArray(buffer, position, slotBuffers);
  char* end = buffer;
  for (size_t i = 0; i < times; ++i, end += length) memcpy(end, p, length);
  *end = '\0';
  return buffer;
}

text repeatText(const char* piece, int count) { return repeatTextSlot(piece, count, 0); }

text blanksSlot(int count, int slot) { return repeatTextSlot(" ", count, slot); }

text blanks(int count) { return blanksSlot(count, 0); }

// Three blanks per level, in the buffer of the given slot.
text indentSlot(int level, int slot) {
  // a level whose blanks would not fit an int is refused like any oversized buffer
  if (level > INT_MAX / 3) allocFailed(repeatFailure);
  return blanksSlot(level > 0 ? 3 * level : 0, slot);
}

text indentText(int level) { return indentSlot(level, 0); }

// A new text of n in decimal.
text intText(int n) {
  char work[100];
  snprintf(work, sizeof work, "%d", n);
  return textNew(work);
}

// A new text of x in the shortest of fixed and exponent notation.
text realText(double x) {
  char work[100];
  snprintf(work, sizeof work, "%g", x);
  return textNew(work);
}

// Copies a path into a path buffer whole, or not at all.
bool vok::copyPath(char* to, const char* from) {
  if (from == nullptr) from = "";
  const size_t n = std::strlen(from);
  if (n >= DD_MAXPATH) {
    to[0] = '\0';
    return false;
  }
  std::memcpy(to, from, n + 1);
  return true;
}
