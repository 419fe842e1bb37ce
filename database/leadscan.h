// Skipping through a block of tree-file lines for the places where a last
// path component could begin as a pattern does: a byte after '/', a line feed
// or a CR that is one of a few given ASCII bytes, or that is, or is followed
// by, a byte the line readers treat apart (a CR, a NUL or another control
// byte below 0x0E, and a byte above 0x7F where the pattern may take one). The look-up looks at the lines
// around these places only, the way grep skips to the places its pattern may start.
#pragma once
#include <cstddef>
#include <cstdint>

struct LeadBytes {
  unsigned char bytes[4];   // the ASCII bytes a component may begin with
  int count;                // how many of them (at most 4)
  unsigned char second[4];  // when secondCount >= 0: the ASCII bytes that may follow one of them
  int secondCount;          // how many (at most 4); -1: any byte may follow
  // When set: the characters of a block of 64 code points (block: the code
  // point >> 6) that cannot begin a component when they are well-formed two-
  // or three-byte UTF-8 characters that a character settling them follows
  // (see settling): bit k for code point block * 64 + k. Asked once per
  // block and search, and only for the blocks a search meets.
  uint64_t (*quietChars)(const void* context, unsigned block) = nullptr;
  const void* context = nullptr;
  // Bit cp set (cp below 0x10000): the character settles the form of the one
  // before it, which stays what it would be alone. An ASCII byte not treated
  // apart, and the line feed, always do; a byte above 0x7F does where
  // highApart is false; with no table, no other character does. A component
  // whose first byte is an ASCII one that is none of bytes is passed over
  // too when a high character that settles it follows.
  const uint64_t* settling = nullptr;
  // False when no byte above 0x7F can begin or follow the first byte of a
  // candidate's last component: such bytes are then not treated apart (only
  // the controls below 0x0E are).
  bool highApart = true;
  // When secondCount >= 0: what the next bytes of a component that begins
  // with a lead byte and a second one must be while they, and (where high
  // bytes are treated apart) the byte after each, are not treated apart: the
  // byte at position 2 + k passes when (byte | tailFold[k]) == tail[k].
  // tailCount of them (at most 6).
  unsigned char tail[6] = {};
  unsigned char tailFold[6] = {};
  int tailCount = 0;
};

// The first position i in [from, end) whose byte b[i] follows '/', '\n' or
// '\r' (the byte before from counts as '\n'), that does not begin a quiet
// character (see quietChars), and where
//   - b[i] or b[i + 1] is a byte the readers treat apart, or
//   - b[i] is one of lead's bytes, and b[i + 1] one of its second bytes (any
//     byte when secondCount is -1) or, where high bytes are treated apart,
//     b[i + 2] a byte treated apart, and the tail bytes pass (see tail);
// end when there is none. b[from - 1] need not exist; b[end] to b[end + 40]
// must be readable.
size_t findLeadPlace(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead);

// A lead set as the vector steps take it: always four bytes of each kind, the
// unused ones 0 (a NUL is a byte treated apart, so comparing with it adds no
// place), and an all-ones lane byte when any second byte will do.
struct LeadLanes {
  char first[4];
  char second[4];
  char anySecond;
  // When the first bytes are one ASCII letter in both cases, and so are the
  // second ones: the two letters in lower case (a byte with bit 0x20 set is
  // one of a pair exactly when it equals them), else 0.
  char firstFolded;
  char secondFolded;
  bool highApart;
  char tail[6];
  char tailFold[6];
  int tailCount;
};

// findLeadPlace for a search that moves forward through a block: the mask of
// the last vector step is kept, so that the next place in the same step is
// given without a new step. forget() when the block's bytes change.
class LeadFinder {
 public:
  explicit LeadFinder(const LeadBytes& lead);
  size_t find(const unsigned char* b, size_t from, size_t end);
  void forget();

 private:
  size_t scan(bool wide, const unsigned char* b, size_t i, size_t end, uint32_t* mask) const;
  bool quietHere(const unsigned char* b, size_t i);
  void ask(unsigned block);

  LeadBytes lead_;
  LeadLanes lanes_{};
  const unsigned char* base_ = nullptr;  // the block of the kept step
  size_t windowStart_ = 0;
  size_t windowEnd_ = 0;
  unsigned mask_ = 0;
  // The answers of lead_.quietChars so far, and which blocks it was asked for.
  uint64_t quietChars_[1024] = {};
  uint64_t asked_[1024 / 64] = {};
};

// The same, one byte at a time: the plain form the tests hold the other against.
size_t findLeadPlacePlain(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead);

namespace vok::leadscan {
// For the tests: findLeadPlace takes its 16-lane loop even where the 32-lane
// one could run.
void useNarrowVectors(bool on);
}  // namespace vok::leadscan
