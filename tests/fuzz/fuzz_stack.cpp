// Fuzz target of the stack file: any bytes as a stack file (through a
// scratch file) loaded into a stack of a size taken from the input, moved
// back and forward, recorded into, saved and loaded again. The stack never
// holds more than its size, its slot numbers stay inside the slots in use
// (-1 for an empty stack), a move yields a slot's directory, and what was
// saved loads back as it was.
//
// Input: the stack size byte (0 to 15), a move byte and four bytes of the
// move's count, then the stack file.
#include <cstring>
#include <string>
#include <vector>

#include "database/stack.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

// What a stack holds: its numbers and its slots.
struct Shape {
  int lastadded;
  int current;
  std::vector<std::string> slots;
  bool operator==(const Shape& o) const {
    return lastadded == o.lastadded && current == o.current && slots == o.slots;
  }
};

Shape shapeOf(VokStack stack) {
  Shape s{VokStackLastadded(stack), VokStackCurrent(stack), {}};
  for (unsigned i = 0; i < VokStackCount(stack); ++i) {
    const char* slot = VokStackAt(i, stack);
    s.slots.push_back(slot != nullptr ? slot : "<null>");
  }
  return s;
}

// The rules every loaded or moved stack keeps.
void checkShape(VokStack stack) {
  const Shape s = shapeOf(stack);
  const int count = static_cast<int>(s.slots.size());
  fuzzCheck(count <= VokStackMaxsize(stack) || count == 0, "a stack holds no more than its size");
  if (count == 0) {
    fuzzCheck(s.lastadded == -1 && s.current == -1, "an empty stack has no slot numbers");
    return;
  }
  fuzzCheck(s.lastadded >= 0 && s.lastadded < count, "the newest slot is a slot in use");
  fuzzCheck(s.current >= 0 && s.current < count, "the current slot is a slot in use");
  for (const std::string& slot : s.slots) {
    fuzzCheck(!slot.empty() && slot.find_first_of("\r\n") == std::string::npos,
              "a slot is one line that is not empty");
  }
}

// A stack of the given size loaded from path; the caller releases it.
VokStack loaded(int size, const std::string& path) {
  VokStack stack = VokStackNew(size);
  stackLoad(stack, path.c_str());
  return stack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  const int stackSize = vok::fuzz::takeByte(input) & 15;
  const unsigned move = vok::fuzz::takeByte(input);
  unsigned steps = 0;
  for (int i = 0; i < 4; ++i) steps = steps << 8 | vok::fuzz::takeByte(input);
  const std::string path = vok::fuzz::writeScratchFile("stack.vok", input);

  VokStack stack = loaded(stackSize, path);
  checkShape(stack);
  const int n = static_cast<int>(steps);
  text target = nullptr;
  if ((move & 3) == 1) target = stackGoBack(stack, n);
  if ((move & 3) == 2) target = stackGoForward(stack, n);
  // A stack of size 0 is never saved, so nothing is recorded in it.
  if ((move & 3) == 3 && stackSize > 0) stackRecordDir(stack, "/recorded");
  if (target != nullptr) {
    fuzzCheck(VokStackAt(static_cast<unsigned>(VokStackCurrent(stack)), stack) == target,
              "a move yields the directory of the slot it moved to");
  }
  checkShape(stack);
  const Shape before = shapeOf(stack);
  stackSave(stack, path.c_str());
  VokStackRelease(stack, 1);

  if (stackSize > 0 && !before.slots.empty()) {
    VokStack again = loaded(stackSize, path);
    fuzzCheck(shapeOf(again) == before, "a saved stack loads back as it was");
    VokStackRelease(again, 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  return 0;
}
