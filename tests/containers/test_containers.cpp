// Tests of the container records: the member set that all four kinds share
// (run once per kind), the dump formats, copies, ownership flags, the node
// references, and the fatal reaction to exhausted memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "containers/containers.h"

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer a refused allocation must come back as NULL, as
// the C library gives it, and the tests' oversized requests must be refused.
extern "C" const char* __asan_default_options() {
  // The limit refuses a single request above 512 MB. That catches the INT_MAX text of about 2 GB
  // and the UINT_MAX-slot arrays, while the 16-bit arrays and short texts used elsewhere still
  // fit.
  return "allocator_may_return_null=1:max_allocation_size_mb=512";
}
#endif

namespace {

// Everything that fn writes to a stream.
std::string written(const std::function<void(FILE*)>& fn) {
  // The memory stream allocates the buffer itself and sets data and size only on a flush or close,
  // so fclose has to come before the string is built. The buffer then belongs to this function and
  // is freed once its bytes are copied.
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  fn(stream);
  fclose(stream);
  std::string result(data, size);
  free(data);
  return result;
}

// Everything that fn writes to standard error.
std::string writtenToStderr(const std::function<void()>& fn) {
  // The capture redirects standard error at the descriptor level, so whatever is still buffered in
  // stderr must be flushed before the captured text is fetched, or it would be lost to the
  // comparison.
  testing::internal::CaptureStderr();
  fn();
  fflush(stderr);
  return testing::internal::GetCapturedStderr();
}

// A regular expression matching the text s, alone or after the one warning
// line that the sanitizer build writes when it refuses an allocation.
std::string exactly(const std::string& s) {
  // Death tests search for a match anywhere in the child's output. The two anchors turn that into
  // a comparison of the whole output, so an extra or repeated message fails the test. The optional
  // group keeps the same pattern usable in both builds.
  std::string re = "^(==[0-9]+==WARNING: AddressSanitizer failed to allocate [^\n]*\n)?";
  for (char c : s) {
    // Characters with a meaning in regular expressions are taken literally: concat() becomes
    // concat\(\). Without this the parentheses of the operation names would form groups and the
    // pattern would not match the real message.
    if (strchr(".[]()*+?{}|^$\\", c)) re += '\\';
    re += c;
  }
  return re + "$";
}

// What allocFailed writes for the operation.
std::string failureMessage(const std::string& operation) {
  // The leading \a is the bell that sounds before the message, so callers check the ring, both
  // lines and their order in one pattern.
  return exactly("\aVok: error in '" + operation +
                 "', no space left for allocation\nVok: Insufficient memory\n");
}

// Keeps the process from getting much more memory, so that an oversized
// request fails instead of being granted by overcommit. (The sanitizer build
// refuses them through its own options above.)
void capMemory() {
#if !defined(__SANITIZE_ADDRESS__)
  // The first number in statm is the total size of the address space in pages, the same quantity
  // that RLIMIT_AS limits. If it can't be read, pages stays 0 and the cap is just the 256 MiB
  // headroom, which still refuses the oversized requests.
  long pages = 0;
  if (FILE* statm = fopen("/proc/self/statm", "r")) {
    if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
    fclose(statm);
  }
  // The cap is the present size plus 256 MiB. With 10000 pages that is 40960000 + 268435456 =
  // 309395456 bytes. Both the soft and the hard limit are set, which an ordinary process can't
  // raise again, so call this only inside an EXPECT_EXIT statement, where it affects the child
  // process alone.
  rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (256u << 20);
  rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

// The named members of one kind of record, under common names for the tests.
// Elements come from a fixed pool (element(k), k < 16), so nothing is owned.
struct NamesetApi {
  using Record = nameset;
  using Element = text;
  // These three texts are compared character by character with the operation named in the failure
  // message, including the parameter names. Changing the text in the containers means changing it
  // here as well.
  static constexpr const char* resizeFailure = "setSizeOfNamesetArray(n, size)";
  static constexpr const char* addFailure = "addToNamesetArray()";
  static constexpr const char* putFailure = "putElementAtNamesetArray(t, position, set)";
  // Counting four bytes a slot, 16383 slots take 65532 bytes and one more would take 65536, just
  // over the 65535 bytes of one block.
  static constexpr unsigned sixteenBitSlots = 16383;
  // The pool is static, so element(k) gives the same address on every call and tests can compare
  // elements by pointer. Rewriting the digits each time is harmless because the text for k does
  // not change. An index of 16 or more would write outside the pool.
  static Element element(int k) {
    static char pool[16][12];
    snprintf(pool[k], sizeof pool[k], "%d", k);
    return pool[k];
  }
  static Record make() { return namesetNew(); }
  static Element* array(Record r) { return namesetArrayOf(r); }
  static unsigned count(Record r) { return namesetCount(r); }
  static int hasItems(Record r) { return namesetHasItems(r); }
  static int isEmpty(Record r) { return namesetIsEmpty(r); }
  static void resize(Record r, unsigned n) { setSizeOfNamesetArray(r, n); }
  static void add(Element e, Record r) { addToNamesetArray(e, r); }
  static void put(Element e, unsigned p, Record r) { putElementAtNamesetArray(e, p, r); }
  static void insert(Element e, unsigned p, Record r) { namesetInsertAt(e, p, r); }
  // The pool texts are not heap memory, so the wrappers for removal, copying and release pass flag
  // 0. With 1 the container would try to free a static array.
  static void remove(unsigned p, Record r) { namesetRemoveAt(p, r, 0); }
  static Element at(unsigned p, Record r) { return namesetAt(p, r); }
  static void copyInto(Record from, Record to) { namesetCopyShared(from, to); }
  static Record copy(Record r) { return copyNameset(r, 0); }
  static void dump(Record r, FILE* f, int verbose) { namesetDump("", r, f, verbose); }
  static void release(Record r) { namesetRelease(r, 0); }
};

// Ints have no owner, so removal, copying and release take no flag here. The wrappers hide that
// difference and let the shared tests call the four kinds in the same way.
struct IntsetApi {
  using Record = intset;
  using Element = VokInt;
  static constexpr const char* resizeFailure = "setSizeOfIntset(i, size)";
  static constexpr const char* addFailure = "addToIntset()";
  static constexpr const char* putFailure = "putElementAtIntset(i, position, set)";
  // Two bytes a slot give 32767 slots in 65534 bytes; the next slot would need 65536, more than
  // the 65535 allowed.
  static constexpr unsigned sixteenBitSlots = 32767;
  static Element element(int k) { return k + 1; }  // 0 is an empty slot
  static Record make() { return intsetNew(); }
  static Element* array(Record r) { return intsetArrayOf(r); }
  static unsigned count(Record r) { return intsetCount(r); }
  static int hasItems(Record r) { return intsetHasItems(r); }
  static int isEmpty(Record r) { return intsetIsEmpty(r); }
  static void resize(Record r, unsigned n) { setSizeOfIntset(r, n); }
  static void add(Element e, Record r) { addToIntset(e, r); }
  static void put(Element e, unsigned p, Record r) { putElementAtIntset(e, p, r); }
  static void insert(Element e, unsigned p, Record r) { intsetInsertAt(e, p, r); }
  static void remove(unsigned p, Record r) { intsetRemoveAt(p, r); }
  static Element at(unsigned p, Record r) { return intsetAt(p, r); }
  static void copyInto(Record from, Record to) { intsetCopyItems(from, to); }
  static Record copy(Record r) { return copyIntset(r); }
  static void dump(Record r, FILE* f, int verbose) { intsetDump("", r, f, verbose); }
  static void release(Record r) { intsetRelease(r); }
};

// Stacks are made with a maxsize of 10, yet the block test below grows one to 16383 slots. The
// maxsize is a stored number and does not bound the directory array.
struct VokStackApi {
  using Record = VokStack;
  using Element = text;
  static constexpr const char* resizeFailure = "setSizeOfVokStackDir(w, size)";
  static constexpr const char* addFailure = "addToVokStackDir()";
  static constexpr const char* putFailure = "putElementAtVokStackDir(t, position, set)";
  static constexpr unsigned sixteenBitSlots = 16383;
  static Element element(int k) { return NamesetApi::element(k); }
  static Record make() { return VokStackNew(10); }
  static Element* array(Record r) { return VokStackDirArray(r); }
  static unsigned count(Record r) { return VokStackCount(r); }
  static int hasItems(Record r) { return VokStackHasDirs(r); }
  static int isEmpty(Record r) { return VokStackIsEmpty(r); }
  static void resize(Record r, unsigned n) { setSizeOfVokStackDir(r, n); }
  static void add(Element e, Record r) { addToVokStackDir(e, r); }
  static void put(Element e, unsigned p, Record r) { putElementAtVokStackDir(e, p, r); }
  static void insert(Element e, unsigned p, Record r) { VokStackInsertAt(e, p, r); }
  static void remove(unsigned p, Record r) { VokStackRemoveAt(p, r, 0); }
  static Element at(unsigned p, Record r) { return VokStackAt(p, r); }
  static void copyInto(Record from, Record to) { VokStackCopyShared(from, to); }
  static Record copy(Record r) { return copyVokStack(r, 0); }
  static void dump(Record r, FILE* f, int verbose) { VokStackDump("", r, f, verbose); }
  static void release(Record r) { VokStackRelease(r, 0); }
};

// Here the element type is the record type itself: the slots of a node point to other nodes. The
// wrappers pass 0 for both removal flags and for release, since the elements are static records
// that must not be freed.
struct DirnodeApi {
  using Record = dirnode;
  using Element = dirnode;
  static constexpr const char* resizeFailure = "setSizeOfDirnode(d, size)";
  static constexpr const char* addFailure = "addToDirnode()";
  static constexpr const char* putFailure = "putElementAtDirnode(d, position, set)";
  static constexpr unsigned sixteenBitSlots = 16383;
  static Element element(int k) {
    // Static storage starts zeroed, so each pooled node has null pointers and zero numbers. The
    // tests identify these nodes by address alone.
    static dirnodeRecord pool[16];
    return &pool[k];
  }
  static Record make() { return dirnodeNew(nullptr, nullptr, nullptr); }
  static Element* array(Record r) { return dirnodeSubdirArray(r); }
  static unsigned count(Record r) { return dirnodeCount(r); }
  static int hasItems(Record r) { return dirnodeHasSubdirs(r); }
  static int isEmpty(Record r) { return dirnodeIsEmpty(r); }
  static void resize(Record r, unsigned n) { setSizeOfDirnode(r, n); }
  static void add(Element e, Record r) { addToDirnode(e, r); }
  static void put(Element e, unsigned p, Record r) { putElementAtDirnode(e, p, r); }
  static void insert(Element e, unsigned p, Record r) { dirnodeInsertAt(e, p, r); }
  static void remove(unsigned p, Record r) { dirnodeRemoveAt(p, r, 0, 0); }
  static Element at(unsigned p, Record r) { return dirnodeAt(p, r); }
  static void copyInto(Record from, Record to) { dirnodeCopyShared(from, to); }
  static Record copy(Record r) { return copyDirnode(r, 0); }
  static void dump(Record r, FILE* f, int verbose) { dirnodeDump("", r, f, verbose); }
  static void release(Record r) { dirnodeRelease(r, 0); }
};

// The typed tests reach the helpers through this->, because the base class depends on the template
// parameter and its names are not found otherwise. The helpers build a record from small indices
// and read it back as indices, so one table of expectations serves pointers and ints alike.
template <typename Api>
class MemberSet : public testing::Test {
 protected:
  using Record = typename Api::Record;
  using Element = typename Api::Element;

  // A record whose slots hold element(k) for every k, an empty slot for -1.
  static Record build(const std::vector<int>& slots) {
    // Slots are filled by appending, so the vector's order becomes the slot order. Element{} is a
    // null pointer or 0, which each kind treats as an empty slot. An empty vector leaves the
    // record as make returned it, without an array. The caller releases the result.
    Record r = Api::make();
    for (int k : slots) Api::add(k < 0 ? Element{} : Api::element(k), r);
    return r;
  }

  // The slots of r as pool indices, -1 for an empty slot.
  static std::vector<int> contents(Record r) {
    // Each slot is looked up in the pool by value, which means by address for pointers. For an int
    // list holding 1, 0, 3 the result is 0, -1, 2.
    std::vector<int> result;
    for (unsigned i = 0; i < Api::count(r); ++i) {
      Element e = Api::at(i, r);
      int found = -1;
      for (int k = 0; k < 16 && e != Element{}; ++k) {
        if (Api::element(k) == e) found = k;
      }
      // A slot that is neither empty nor from the pool also yields -1, so without this check
      // garbage could pass for an expected empty slot.
      EXPECT_TRUE(e == Element{} || found >= 0) << "slot " << i << " holds a stranger";
      result.push_back(found);
    }
    return result;
  }
};

using Kinds = testing::Types<NamesetApi, IntsetApi, VokStackApi, DirnodeApi>;
// This instantiates every typed test of the suite for the four kinds. A new kind needs an Api
// struct with the same members and an entry in Kinds.
TYPED_TEST_SUITE(MemberSet, Kinds);

enum class Op { Resize, Add, Put, Insert, Remove };

struct EditCase {
  const char* what;
  std::vector<int> before;
  Op op;
  // Add does not read this value, so its rows carry 0.
  unsigned position;  // the new size for Resize
  std::vector<int> after;
};

// Every edit that adds, stores or inserts uses element 9.
const EditCase editCases[] = {
    {"resize an empty record to 0", {}, Op::Resize, 0, {}},
    {"resize to 0 drops the array", {0, 1}, Op::Resize, 0, {}},
    {"resize to the same size", {0, 1}, Op::Resize, 2, {0, 1}},
    {"grow with empty slots", {0}, Op::Resize, 3, {0, -1, -1}},
    {"shrink drops the last slots", {0, 1, 2}, Op::Resize, 1, {0}},
    {"add to an empty record", {}, Op::Add, 0, {9}},
    {"add after an empty slot", {0, -1}, Op::Add, 0, {0, -1, 9}},
    {"store beyond the end of an empty record", {}, Op::Put, 3, {-1, -1, -1, 9}},
    {"store over an occupied slot", {0, 1, 2}, Op::Put, 1, {0, 9, 2}},
    {"store just past the end", {0, 1, 2}, Op::Put, 3, {0, 1, 2, 9}},
    {"insert into an empty record", {}, Op::Insert, 0, {9}},
    {"insert at the end appends", {0, 1}, Op::Insert, 2, {0, 1, 9}},
    {"insert at the front shifts all", {0, 1}, Op::Insert, 0, {9, 0, 1}},
    {"insert in the middle", {0, 1, 2}, Op::Insert, 1, {0, 9, 1, 2}},
    {"insert beyond the end leaves gaps", {0, 1}, Op::Insert, 4, {0, 1, -1, -1, 9}},
    {"insert before an empty slot", {-1, 1}, Op::Insert, 0, {9, -1, 1}},
    {"remove the only slot", {0}, Op::Remove, 0, {}},
    {"remove the first slot", {0, 1, 2}, Op::Remove, 0, {1, 2}},
    {"remove a middle slot", {0, 1, 2}, Op::Remove, 1, {0, 2}},
    {"remove the last slot", {0, 1, 2}, Op::Remove, 2, {0, 1}},
    {"remove beyond the end", {0, 1, 2}, Op::Remove, 3, {0, 1, 2}},
    {"remove from an empty record", {}, Op::Remove, 0, {}},
};

// Each row starts from a fresh record, so a failure in one does not disturb the next. Take the row
// that inserts at 4 into two slots: an int list goes from 1, 2 to 1, 2, 0, 0, 10, because
// element(9) is 10 and the gap is filled with empty slots.
TYPED_TEST(MemberSet, EditsLeaveTheExpectedSlots) {
  using Api = TypeParam;
  for (const EditCase& c : editCases) {
    SCOPED_TRACE(c.what);
    auto r = this->build(c.before);
    auto nine = Api::element(9);
    switch (c.op) {
      case Op::Resize: Api::resize(r, c.position); break;
      case Op::Add: Api::add(nine, r); break;
      case Op::Put: Api::put(nine, c.position, r); break;
      case Op::Insert: Api::insert(nine, c.position, r); break;
      case Op::Remove: Api::remove(c.position, r); break;
    }
    EXPECT_EQ(this->contents(r), c.after);
    EXPECT_EQ(Api::count(r), c.after.size());
    // An empty record has no array at all, not an array of length zero. Code that empties a record
    // by resizing or removing has to reset the pointer too.
    EXPECT_EQ(Api::array(r) == nullptr, c.after.empty());
    EXPECT_EQ(Api::hasItems(r), c.after.empty() ? 0 : 1);
    EXPECT_EQ(Api::isEmpty(r), c.after.empty() ? 1 : 0);
    // Reading at the count, one past the last slot, must give the empty element instead of
    // touching memory behind the array. On an empty record this reads position 0 with no array
    // present.
    EXPECT_TRUE(Api::at(Api::count(r), r) == typename Api::Element{});
    Api::release(r);
  }
}

TYPED_TEST(MemberSet, ResizingToTheSameSizeKeepsTheArray) {
  using Api = TypeParam;
  auto r = this->build({0, 1});
  // Comparing addresses shows that a resize to the current size does not reallocate. Pointers
  // taken from the array earlier therefore stay valid across such a call.
  auto* before = Api::array(r);
  Api::resize(r, 2);
  EXPECT_EQ(Api::array(r), before);
  Api::release(r);
}

TYPED_TEST(MemberSet, NullRecordIsNeutral) {
  using Api = TypeParam;
  // Every member must accept a null record: edits do nothing, reads give the neutral value, and a
  // copy of nothing is again null. None of these calls may end the process.
  typename Api::Record none = nullptr;
  auto nine = Api::element(9);
  Api::resize(none, 3);
  Api::add(nine, none);
  Api::put(nine, 2, none);
  Api::insert(nine, 0, none);
  Api::remove(0, none);
  Api::copyInto(none, none);
  EXPECT_EQ(Api::count(none), 0u);
  EXPECT_EQ(Api::array(none), nullptr);
  EXPECT_EQ(Api::hasItems(none), 0);
  EXPECT_EQ(Api::isEmpty(none), 1);
  EXPECT_TRUE(Api::at(0, none) == typename Api::Element{});
  EXPECT_EQ(Api::copy(none), nullptr);
  Api::release(none);
  EXPECT_EQ(written([&](FILE* f) { Api::dump(none, f, 0); }), "");
  // Verbose is on only for the value 1. The value 2 behaves like 0 and prints nothing for a null
  // record, while 1 prints the block with NULL.
  EXPECT_EQ(written([&](FILE* f) { Api::dump(none, f, 2); }), "");
  EXPECT_EQ(written([&](FILE* f) { Api::dump(none, f, 1); }), "{\n NULL\n}\n");
}

TYPED_TEST(MemberSet, CopiesKeepOrderAndEmptySlots) {
  using Api = TypeParam;
  auto source = this->build({0, -1, 2});
  auto copy = Api::copy(source);
  EXPECT_EQ(this->contents(copy), (std::vector<int>{0, -1, 2}));
  // copyInto appends and does not replace: the one slot of target followed by the three of source
  // makes four, with the empty slot kept as a slot. Copying an empty record afterwards leaves the
  // count at 4.
  auto target = this->build({5});
  Api::copyInto(source, target);
  EXPECT_EQ(this->contents(target), (std::vector<int>{5, 0, -1, 2}));
  EXPECT_EQ(this->contents(source), (std::vector<int>{0, -1, 2}));
  auto empty = this->build({});
  Api::copyInto(empty, target);
  EXPECT_EQ(Api::count(target), 4u);
  for (auto r : {source, copy, target, empty}) Api::release(r);
}

// A record copied into itself used to grow until memory ran out.
TYPED_TEST(MemberSet, CopyingARecordIntoItselfDoublesIt) {
  using Api = TypeParam;
  // The slots to copy are those present at the start: two slots become four. A loop that checked
  // the growing count each time would keep finding new slots to copy.
  auto r = this->build({0, 1});
  Api::copyInto(r, r);
  EXPECT_EQ(this->contents(r), (std::vector<int>{0, 1, 0, 1}));
  Api::release(r);
}

TYPED_TEST(MemberSet, OversizedArrayIsFatalWithTheResizeText) {
  using Api = TypeParam;
  auto r = this->build({0});
  // EXPECT_EXIT runs its block in a child process and checks the exit code and standard error
  // there. The memory cap and the failed resize don't reach the parent, whose record still has its
  // one slot and is released normally below.
  EXPECT_EXIT(
      {
        capMemory();
        Api::resize(r, UINT_MAX);
      },
      testing::ExitedWithCode(1), failureMessage(Api::resizeFailure));
  Api::release(r);
}

// At the largest count one more slot cannot be counted: the add must end the
// program, not write past the array.
TYPED_TEST(MemberSet, AddBeyondTheLargestCountIsFatal) {
  using Api = TypeParam;
  auto r = this->build({0});
  // The child sets the size to the largest count without growing the array, a state that would
  // break any later use of the record. The parent's record keeps its true size of 1, so the
  // release after the check is in order.
  EXPECT_EXIT(
      {
        r->size = std::numeric_limits<VokCount>::max();
        Api::add(Api::element(1), r);
      },
      // a 16-bit count's next number is beyond the one-block array
      testing::ExitedWithCode(1),
      failureMessage(vok::edition::sixteenBit ? Api::resizeFailure : Api::addFailure));
  Api::release(r);
}

TYPED_TEST(MemberSet, StoreAtTheLastPositionIsFatal) {
  using Api = TypeParam;
  auto r = this->build({});
  // Storing at UINT_MAX needs a count of UINT_MAX + 1, which wraps to 0 in unsigned arithmetic.
  // The put must stop before that sum is used as a size, or it would drop the array and then write
  // far outside it. The message therefore names the put and not the resize.
  EXPECT_EXIT(Api::put(Api::element(1), UINT_MAX, r), testing::ExitedWithCode(1),
              failureMessage(Api::putFailure));
  Api::release(r);
}

// The 16-bit edition allocates every array as one block of at most 65535 bytes.
TYPED_TEST(MemberSet, SixteenBitArraysStayWithinOneBlock) {
  using Api = TypeParam;
  if (!vok::edition::sixteenBit) GTEST_SKIP() << "only the 16-bit edition limits arrays";
  auto r = this->build({});
  // The largest permitted size has to succeed exactly, so the limit is tested from both sides:
  // this resize passes, and the single add after it fails. That failure carries the resize text,
  // as the add grows the array through the resize.
  Api::resize(r, Api::sixteenBitSlots);
  EXPECT_EQ(Api::count(r), Api::sixteenBitSlots);
  EXPECT_EXIT(Api::add(Api::element(1), r), testing::ExitedWithCode(1), failureMessage(Api::resizeFailure));
  Api::release(r);
}

// The int fields and the int list hold the edition's ints: 32767 is kept,
// a number beyond it ends the run with the operation named, never wrapping
// into another number (40000 would become -25536 in 16 bits).
TEST(EditionInts, NumbersBeyondTheFieldsEndTheRun) {
  const long largest = vok::edition::intMax;
  // Each row pairs a setter with its getter, and both take or return long so that the expected
  // numbers are computed without overflow. The lambdas capture the three records by reference, so
  // those must live until the loop is done.
  struct Case {
    const char* operation;
    std::function<void(long)> set;
    std::function<long()> get;
  };
  VokStack stack = VokStackNew(10);
  dirnode node = dirnodeNew(nullptr, nullptr, nullptr);
  intset ints = intsetNew();
  const Case cases[] = {
      {"VokStackSetMaxsize(value, stack)", [&](long v) { VokStackSetMaxsize(static_cast<int>(v), stack); },
       [&] { return static_cast<long>(VokStackMaxsize(stack)); }},
      {"VokStackSetCurrent(value, stack)", [&](long v) { VokStackSetCurrent(static_cast<int>(v), stack); },
       [&] { return static_cast<long>(VokStackCurrent(stack)); }},
      {"VokStackSetLastadded(value, stack)",
       [&](long v) { VokStackSetLastadded(static_cast<int>(v), stack); },
       [&] { return static_cast<long>(VokStackLastadded(stack)); }},
      {"dirnodeSetX(x, node)", [&](long v) { dirnodeSetX(static_cast<int>(v), node); },
       [&] { return static_cast<long>(dirnodeX(node)); }},
      {"dirnodeSetY(y, node)", [&](long v) { dirnodeSetY(static_cast<int>(v), node); },
       [&] { return static_cast<long>(dirnodeY(node)); }},
      {"putElementAtIntset(i, position, set)",
       [&](long v) { putElementAtIntset(static_cast<int>(v), 0, ints); },
       [&] { return static_cast<long>(intsetAt(0, ints)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Both ends of the range must survive a round trip: in 16 bits these are 32767 and -32768. For
    // the int list, the first put at position 0 also creates the slot, and later ones overwrite
    // it.
    c.set(largest);
    EXPECT_EQ(c.get(), largest);
    c.set(-largest - 1);
    EXPECT_EQ(c.get(), -largest - 1);
    // The numbers 32768 and 40000 still fit the int parameter of the setters, so in the 16-bit
    // edition they arrive intact and must be refused there by the range check.
    if (!vok::edition::sixteenBit) continue;
    EXPECT_EXIT(c.set(largest + 1), testing::ExitedWithCode(1),
                exactly("\aVok: error in '" + std::string(c.operation) +
                        "', 32768 is beyond the numbers this program can hold (-32768 to 32767)\n"));
    // This pattern is not anchored, so it only looks for the number and the start of the
    // complaint. It shows that the message reports the value as passed, not a wrapped one.
    EXPECT_EXIT(c.set(40000), testing::ExitedWithCode(1), "40000 is beyond");
  }
  if (vok::edition::sixteenBit) {
    // Here the pattern is written by hand and does not go through exactly, so the parentheses have
    // to be escaped in the literal.
    EXPECT_EXIT(VokStackNew(40000), testing::ExitedWithCode(1), "'VokStackNew\\(\\)', 40000 is beyond");
  }
  VokStackRelease(stack, 1);
  dirnodeRelease(node, 1);
  intsetRelease(ints);
}

// Allocation primitives

TEST(RingBell, WritesOneBellPerRing) {
  struct Case {
    int n;
    std::string expected;
  };
  // Zero and negative counts are accepted and ring nothing, so callers need not check the number
  // first.
  const Case cases[] = {{-1, ""}, {0, ""}, {1, "\a"}, {3, "\a\a\a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(writtenToStderr([&] { ringBell(c.n); }), c.expected);
  }
}

TEST(AllocFailed, RingsWritesTheMessageAndEnds) {
  EXPECT_EXIT(allocFailed("concat()"), testing::ExitedWithCode(1), failureMessage("concat()"));
}

TEST(TextNew, SizeZeroAndNullGiveNoText) {
  // No text is a null pointer, and asking for it is not an error: the process goes on. An empty
  // text is different, as the next test shows: it is an allocated text holding just its
  // terminator.
  EXPECT_EQ(textNewSize(0), nullptr);
  EXPECT_EQ(textNew(nullptr), nullptr);
}

TEST(TextNew, CopiesTheText) {
  // The escapes are the UTF-8 bytes of an accented letter. Bytes above 127 must be copied
  // unchanged, even where char is signed and they are negative.
  const char source[] = "dir/\xc3\xa9t\xc3\xa9";
  text copy = textNew(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_STREQ(copy, source);
  free(copy);
  text empty = textNew("");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  free(empty);
  // The size counts the terminator: five bytes hold "abcd" and its final zero. Code that wants
  // room for n characters must ask for n + 1.
  text buffer = textNewSize(5);
  ASSERT_NE(buffer, nullptr);
  memcpy(buffer, "abcd", 5);  // all five bytes are usable
  free(buffer);
}

TEST(TextNew, ImpossibleSizesAreFatal) {
  // A negative size must be fatal without any memory cap. INT_MAX is a valid number that asks for
  // nearly 2 GiB, so the second check first limits memory to make the allocation fail.
  EXPECT_EXIT(textNewSize(-1), testing::ExitedWithCode(1), failureMessage("textNewSize(size)"));
  EXPECT_EXIT(
      {
        capMemory();
        textNewSize(INT_MAX);
      },
      testing::ExitedWithCode(1), failureMessage("textNewSize(size)"));
}

// Dumps

TEST(Dump, NamesetShowsEmptySlotsOnlyWhenVerbose) {
  nameset set = namesetNew();
  // The text is a string literal, which must not be freed or written to. That is why the cast is
  // needed here and why the set is released with flag 0 at the end.
  addToNamesetArray(const_cast<text>("a"), set);
  addToNamesetArray(nullptr, set);
  // The size line counts the empty slot even though a plain dump leaves its line out, so a reader
  // sees 2 slots but one text. The original positions are kept in the brackets.
  EXPECT_EQ(written([&](FILE* f) { namesetDump("", set, f, 0); }),
            "{\n int size : 2\n text array[0] : a\n}\n");
  EXPECT_EQ(written([&](FILE* f) { namesetDump("", set, f, 2); }),
            "{\n int size : 2\n text array[0] : a\n}\n");
  EXPECT_EQ(written([&](FILE* f) { namesetDump("", set, f, 1); }),
            "{\n int size : 2\n text array[0] : a\n text array[1] : NULL\n}\n");
  // The prefix is put before every line, the braces included, and the one-space indent of the
  // members follows it.
  EXPECT_EQ(written([&](FILE* f) { namesetDump("\t>", set, f, 0); }),
            "\t>{\n\t> int size : 2\n\t> text array[0] : a\n\t>}\n");
  namesetRelease(set, 0);
}

TEST(Dump, EmptyNamesetShowsItsArrayOnlyWhenVerbose) {
  nameset set = namesetNew();
  // A record without slots prints no size line. The verbose form states that there is no array
  // instead.
  EXPECT_EQ(written([&](FILE* f) { namesetDump("", set, f, 0); }), "{\n}\n");
  EXPECT_EQ(written([&](FILE* f) { namesetDump("", set, f, 1); }), "{\n text array : NULL\n}\n");
  namesetRelease(set, 0);
}

TEST(Dump, IntsetPrintsIntsUnsigned) {
  intset set = intsetNew();
  EXPECT_EQ(written([&](FILE* f) { intsetDump("", set, f, 1); }), "{\n int array : NULL\n}\n");
  addToIntset(3, set);
  addToIntset(-1, set);
  addToIntset(0, set);
  // The value -1 prints as the largest unsigned number of the edition's int: 65535 in 16 bits,
  // 4294967295 in 32. A stored 0 cannot be told from an empty slot, so it is printed in the plain
  // dump too, and both dumps are identical.
  const std::string expected = std::string("{\n int size : 3\n int array[0] : 3\n int array[1] : ") +
                               (vok::edition::sixteenBit ? "65535" : "4294967295") +
                               "\n int array[2] : 0\n}\n";
  EXPECT_EQ(written([&](FILE* f) { intsetDump("", set, f, 0); }), expected);
  EXPECT_EQ(written([&](FILE* f) { intsetDump("", set, f, 1); }), expected);
  intsetRelease(set);
}

TEST(Dump, VokStackShowsItsNumbersThenItsDirectories) {
  VokStack stack = VokStackNew(10);
  VokStackSetLastadded(1, stack);
  VokStackSetCurrent(-1, stack);
  // The three numbers are printed in every form of the dump, and signed, so current shows as -1
  // and not as a large number as in the int list. The size line appears only once there are
  // directories.
  const std::string head = "{\n int maxsize : 10\n int lastadded : 1\n int current : -1\n";
  EXPECT_EQ(written([&](FILE* f) { VokStackDump("", stack, f, 0); }), head + "}\n");
  EXPECT_EQ(written([&](FILE* f) { VokStackDump("", stack, f, 1); }), head + " text dir : NULL\n}\n");
  addToVokStackDir(const_cast<text>("/a"), stack);
  addToVokStackDir(nullptr, stack);
  EXPECT_EQ(written([&](FILE* f) { VokStackDump("", stack, f, 0); }),
            head + " int size : 2\n text dir[0] : /a\n}\n");
  EXPECT_EQ(written([&](FILE* f) { VokStackDump("", stack, f, 1); }),
            head + " int size : 2\n text dir[0] : /a\n text dir[1] : NULL\n}\n");
  VokStackRelease(stack, 0);
}

// The expected dump with every "@name" replaced by the address of that node,
// as the dump prints a reference.
std::string withAddresses(std::string dump, std::initializer_list<std::pair<const char*, dirnode>> nodes) {
  for (const auto& [name, node] : nodes) {
    // The address is printed in decimal by way of unsigned long, the form in which the dump writes
    // references. Both sides must use the same conversion or the texts will differ.
    std::string number = std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(node)));
    // The search starts again from the beginning after each replacement. It ends because the
    // digits put in contain no @ sign. If several names are passed, none may be the beginning of
    // another, or the shorter one would replace part of the longer.
    for (size_t at = dump.find(name); at != std::string::npos; at = dump.find(name)) {
      dump.replace(at, strlen(name), number);
    }
  }
  return dump;
}

TEST(Dump, DirnodeNestsItsChildren) {
  dirnode root = dirnodeNew(nullptr, nullptr, nullptr);
  dirnodeSetName(const_cast<text>("r"), root);
  dirnodeSetX(4, root);
  dirnodeSetY(-2, root);
  dirnodeSetFold(1, root);
  // Creating a node with a parent stores only the reference upward. The child appears in the
  // parent's list through the separate addToDirnode below, so both steps are needed for a linked
  // tree.
  dirnode child = dirnodeNew(root, nullptr, nullptr);
  dirnodeSetName(const_cast<text>("c"), child);
  addToDirnode(child, root);
  addToDirnode(nullptr, root);

  // The plain form leaves out null references and missing lists but keeps zero numbers and the
  // fold flag. An empty slot still gets its heading and its end line, with no block between. These
  // are raw strings, so the backslash in \end is printed as it stands.
  const char* plain = R"({
 text name : r
 int x : 4
 int y : -2
 qorm_bool fold : 1
 int size : 2
 dirnode subdirs[0],
 {
  text name : c
  int x : 0
  int y : 0
  dirnode parent : @root (reference)
  qorm_bool fold : 0
 }
 \end dirnode[0]
 dirnode subdirs[1],
 \end dirnode[1]
}
)";
  // In the verbose form null references appear as 0, a missing child list as NULL, and the empty
  // slot gets a block with NULL inside. The indent grows by one space for each level.
  const char* verbose = R"({
 text name : r
 int x : 4
 int y : -2
 dirnode parent : 0 (reference)
 dirnode up : 0 (reference)
 dirnode down : 0 (reference)
 qorm_bool fold : 1
 int size : 2
 dirnode subdirs[0],
 {
  text name : c
  int x : 0
  int y : 0
  dirnode parent : @root (reference)
  dirnode up : 0 (reference)
  dirnode down : 0 (reference)
  qorm_bool fold : 0
  dirnode subdirs : NULL
 }
 \end dirnode[0]
 dirnode subdirs[1],
 {
  NULL
 }
 \end dirnode[1]
}
)";
  EXPECT_EQ(written([&](FILE* f) { dirnodeDump("", root, f, 0); }), withAddresses(plain, {{"@root", root}}));
  EXPECT_EQ(written([&](FILE* f) { dirnodeDump("", root, f, 1); }),
            withAddresses(verbose, {{"@root", root}}));
  // The names are literals, so flag 0 is required. It also leaves the child alone, which is why
  // the child gets a release of its own.
  dirnodeRelease(root, 0);
  dirnodeRelease(child, 0);
}

TEST(Dump, DirnodeWithoutNameShowsItOnlyWhenVerbose) {
  dirnode up = dirnodeNew(nullptr, nullptr, nullptr);
  dirnode node = dirnodeNew(nullptr, up, nullptr);
  EXPECT_EQ(written([&](FILE* f) { dirnodeDump(">", node, f, 0); }),
            withAddresses(
                ">{\n> int x : 0\n> int y : 0\n> dirnode up : @up (reference)\n> qorm_bool fold : 0\n>}\n",
                {{"@up", up}}));
  EXPECT_EQ(written([&](FILE* f) { dirnodeDump("", node, f, 1); }), withAddresses(R"({
 text name : NULL
 int x : 0
 int y : 0
 dirnode parent : 0 (reference)
 dirnode up : @up (reference)
 dirnode down : 0 (reference)
 qorm_bool fold : 0
 dirnode subdirs : NULL
}
)",
                                                                                  {{"@up", up}}));
  // Releasing with flag 1 covers a node's name and children but not the nodes it refers to, so the
  // upper neighbour has to be released separately.
  dirnodeRelease(node, 1);
  dirnodeRelease(up, 1);
}

// Copies and ownership

// A nameset of new texts, released by the test with its texts.
nameset ownedSet(std::initializer_list<const char*> texts) {
  nameset set = namesetNew();
  // A null in the list becomes an empty slot, because textNew gives null for null. The set's texts
  // are heap memory, so releasing it with flag 1 frees them, and with any other flag the test must
  // free them itself.
  for (const char* t : texts) addToNamesetArray(textNew(t), set);
  return set;
}

TEST(Copy, DeepNamesetCopyOwnsItsTexts) {
  nameset set = ownedSet({"a", nullptr, "b"});
  nameset deep = copyNameset(set, 1);
  ASSERT_EQ(namesetCount(deep), 3u);
  EXPECT_NE(namesetAt(0, deep), namesetAt(0, set));
  EXPECT_EQ(namesetAt(1, deep), nullptr);
  // The source is released before the copy is read. If the copy still shared a text, these reads
  // would touch freed memory and the sanitizer build would report it.
  namesetRelease(set, 1);
  EXPECT_STREQ(namesetAt(0, deep), "a");
  EXPECT_STREQ(namesetAt(2, deep), "b");
  namesetRelease(deep, 1);
}

TEST(Copy, OnlyFlagOneCopiesDeeply) {
  nameset set = ownedSet({"a"});
  // Deep copying happens only for the value 1; 2 and -1 give shared copies just as 0 does. Several
  // records then point to one text, so they are released with 0 and only the original set frees
  // it.
  for (int deep : {0, 2, -1}) {
    SCOPED_TRACE(deep);
    nameset shared = copyNameset(set, deep);
    EXPECT_EQ(namesetAt(0, shared), namesetAt(0, set));
    namesetRelease(shared, 0);
    VokStack stack = VokStackNew(3);
    addToVokStackDir(namesetAt(0, set), stack);
    VokStack sharedStack = copyVokStack(stack, deep);
    EXPECT_EQ(VokStackAt(0, sharedStack), VokStackAt(0, stack));
    VokStackRelease(sharedStack, 0);
    VokStackRelease(stack, 0);
  }
  namesetRelease(set, 1);
}

TEST(Copy, DeepCopyIntoAnotherRecordAppends) {
  nameset set = ownedSet({"a", nullptr});
  nameset target = ownedSet({"z"});
  namesetCopyDeep(set, target);
  // The one slot of target plus two from the source make three, with "z" still in front. The empty
  // slot is copied as an empty slot and not skipped.
  ASSERT_EQ(namesetCount(target), 3u);
  EXPECT_STREQ(namesetAt(1, target), "a");
  EXPECT_NE(namesetAt(1, target), namesetAt(0, set));
  EXPECT_EQ(namesetAt(2, target), nullptr);
  namesetRelease(set, 1);
  namesetRelease(target, 1);
}

TEST(Copy, VokStackCopyKeepsItsNumbers) {
  VokStack stack = VokStackNew(7);
  VokStackSetLastadded(2, stack);
  VokStackSetCurrent(1, stack);
  // The stack holds one directory while lastadded is 2: the stored numbers are not checked against
  // the array, and the copy carries them over as they are.
  addToVokStackDir(textNew("/x"), stack);
  VokStack copy = copyVokStack(stack, 1);
  EXPECT_EQ(VokStackMaxsize(copy), 7);
  EXPECT_EQ(VokStackLastadded(copy), 2);
  EXPECT_EQ(VokStackCurrent(copy), 1);
  EXPECT_NE(VokStackAt(0, copy), VokStackAt(0, stack));
  EXPECT_STREQ(VokStackAt(0, copy), "/x");
  VokStackRelease(stack, 1);
  VokStackRelease(copy, 1);
}

TEST(Copy, IntsetCopyHoldsTheSameInts) {
  intset set = intsetNew();
  addToIntset(-4, set);
  // Storing at position 2 in a list of one grows it to three slots, and the gap at position 1
  // reads as 0. The copy must keep that gap.
  putElementAtIntset(8, 2, set);
  intset copy = copyIntset(set);
  EXPECT_NE(intsetArrayOf(copy), intsetArrayOf(set));
  ASSERT_EQ(intsetCount(copy), 3u);
  EXPECT_EQ(intsetAt(0, copy), -4);
  EXPECT_EQ(intsetAt(1, copy), 0);
  EXPECT_EQ(intsetAt(2, copy), 8);
  intsetRelease(set);
  intsetRelease(copy);
}

// A small tree: root r with children a and b (a above b); a has child c.
struct Tree {
  // There is no destructor: each test releases what it still holds. Releasing r with flag 1 frees
  // all four nodes and their names, after which these pointers must not be used. A test that takes
  // a node out of the tree has to release that node itself.
  dirnode r, a, b, c;
  Tree() {
    r = named(dirnodeNew(nullptr, nullptr, nullptr), "r");
    a = named(dirnodeNew(r, nullptr, nullptr), "a");
    b = named(dirnodeNew(r, a, nullptr), "b");
    // When a was created, b did not exist yet, so the downward reference is set afterwards.
    // Neighbour links are not derived from the order in the parent's list; both directions have to
    // be set by hand.
    dirnodeSetDown(b, a);
    c = named(dirnodeNew(a, nullptr, nullptr), "c");
    addToDirnode(a, r);
    addToDirnode(b, r);
    addToDirnode(c, a);
    dirnodeSetX(3, a);
    dirnodeSetY(5, a);
    dirnodeSetFold(1, a);
  }
  // The name is copied to the heap, so a release with flag 1 can free it. Returning the node lets
  // creation and naming be written as one expression.
  static dirnode named(dirnode node, const char* name) {
    dirnodeSetName(textNew(name), node);
    return node;
  }
};

TEST(Copy, DeepDirnodeCopyCopiesTheSubtreeButNotTheReferences) {
  Tree tree;
  dirnode copy = copyDirnode(tree.a, 1);
  EXPECT_NE(copy, tree.a);
  EXPECT_NE(dirnodeName(copy), dirnodeName(tree.a));
  EXPECT_STREQ(dirnodeName(copy), "a");
  EXPECT_EQ(dirnodeX(copy), 3);
  EXPECT_EQ(dirnodeY(copy), 5);
  EXPECT_EQ(dirnodeFold(copy), 1);
  // References are copied as plain pointers, so the new node names r as its parent although r's
  // list does not contain it. Releasing r with flag 1 below does not reach the copy, but leaves
  // its parent and down references dangling; only its own name and child may be used from then on.
  EXPECT_EQ(dirnodeParent(copy), tree.r);
  EXPECT_EQ(dirnodeDown(copy), tree.b);
  ASSERT_EQ(dirnodeCount(copy), 1u);
  dirnode childCopy = dirnodeAt(0, copy);
  EXPECT_NE(childCopy, tree.c);
  EXPECT_STREQ(dirnodeName(childCopy), "c");
  EXPECT_EQ(dirnodeParent(childCopy), tree.a);  // the source, not the copy
  dirnodeRelease(tree.r, 1);
  EXPECT_STREQ(dirnodeName(childCopy), "c");  // the copy outlives its source
  dirnodeRelease(copy, 1);
}

TEST(Copy, SharedDirnodeCopySharesNameAndChildren) {
  Tree tree;
  dirnode copy = copyDirnode(tree.a, 0);
  EXPECT_EQ(dirnodeName(copy), dirnodeName(tree.a));
  EXPECT_EQ(dirnodeAt(0, copy), tree.c);
  // Even a shared copy has its own slot array, so adding to or removing from one node does not
  // change the other. Release with flag 0 frees that array and the node, and leaves the name and
  // the child to the tree.
  EXPECT_NE(dirnodeSubdirArray(copy), dirnodeSubdirArray(tree.a));
  dirnodeRelease(copy, 0);
  dirnodeRelease(tree.r, 1);
}

TEST(Release, FlagZeroLeavesTheElements) {
  nameset set = ownedSet({"a", "b"});
  text a = namesetAt(0, set), b = namesetAt(1, set);
  namesetRelease(set, 2);
  EXPECT_STREQ(a, "a");
  free(a);
  free(b);

  Tree tree;
  // The name is fetched before the release, since the node that holds the pointer is gone
  // afterwards. With flag 0 the caller must also have kept pointers to the children, because the
  // array that listed them is freed.
  text rootName = dirnodeName(tree.r);
  dirnodeRelease(tree.r, 0);
  EXPECT_STREQ(rootName, "r");
  free(rootName);
  EXPECT_EQ(dirnodeAt(0, tree.a), tree.c);  // the children are still whole
  dirnodeRelease(tree.a, 1);
  dirnodeRelease(tree.b, 1);
}

TEST(Release, RemovalFreesOnlyWithFlagOne) {
  nameset set = ownedSet({"a", "b", "c"});
  text b = namesetAt(1, set);
  namesetRemoveAt(1, set, 0);
  EXPECT_STREQ(b, "b");
  free(b);
  // After the first removal the set holds "a", "c", so position 0 is "a" and this call frees it.
  // The rest moves down, which leaves "c" at position 0.
  namesetRemoveAt(0, set, 1);  // the sanitizer build reports "a" if it leaks
  ASSERT_EQ(namesetCount(set), 1u);
  EXPECT_STREQ(namesetAt(0, set), "c");
  namesetRelease(set, 1);

  VokStack stack = VokStackNew(2);
  addToVokStackDir(textNew("/d"), stack);
  VokStackRemoveAt(0, stack, 1);
  // Removing the last remaining directory drops the array as well, in line with the rule that an
  // empty record has none.
  EXPECT_EQ(VokStackDirArray(stack), nullptr);
  VokStackRelease(stack, 1);
}

// A free or release flag acts only when it is 1: with any other value the
// members leave the texts and nodes alive (the sanitizer build reports a
// member that frees them anyway).
TEST(Release, FlagsOtherThanOneFreeNothing) {
  for (int flag : {2, -1}) {
    SCOPED_TRACE(flag);
    nameset set = ownedSet({"a"});
    text a = namesetAt(0, set);
    namesetRemoveAt(0, set, flag);
    EXPECT_STREQ(a, "a");
    free(a);
    namesetRelease(set, 1);

    VokStack stack = VokStackNew(2);
    text d = textNew("/d"), e = textNew("/e");
    addToVokStackDir(d, stack);
    addToVokStackDir(e, stack);
    VokStackRemoveAt(0, stack, flag);
    EXPECT_STREQ(d, "/d");
    VokStackRelease(stack, flag);
    EXPECT_STREQ(e, "/e");
    free(d);
    free(e);

    Tree tree;
    // The third argument decides whether the child is released at all, and the fourth whether that
    // release goes deep. With 2 or -1 as the third, the fourth has no effect, even though it is 1.
    dirnodeRemoveAt(0, tree.a, flag, 1);  // c is only taken out
    EXPECT_STREQ(dirnodeName(tree.c), "c");
    dirnodeRelease(tree.c, 1);
    text a2 = dirnodeName(tree.a);
    // By now a has no child left, so a shallow release of its node leaves just the name to free by
    // hand. The name was fetched beforehand because the node is gone after this call.
    dirnodeRemoveAt(0, tree.r, 1, flag);  // a's node goes, not its name
    EXPECT_STREQ(a2, "a");
    free(a2);
    text r = dirnodeName(tree.r);
    dirnodeRelease(tree.r, flag);  // neither r's name nor its child b
    EXPECT_STREQ(r, "r");
    EXPECT_STREQ(dirnodeName(tree.b), "b");
    free(r);
    dirnodeRelease(tree.b, 1);
  }
}

TEST(Release, DirnodeRemovalReleasesTheChildAsAsked) {
  {
    Tree tree;
    dirnodeRemoveAt(0, tree.r, 1, 1);  // a and c go entirely
    ASSERT_EQ(dirnodeCount(tree.r), 1u);
    EXPECT_EQ(dirnodeAt(0, tree.r), tree.b);
    dirnodeRelease(tree.r, 1);
  }
  {
    Tree tree;
    // A shallow release of a keeps its name and its child c alive but out of reach from the tree.
    // The name is saved first and freed by hand, and c is released on its own before the remaining
    // r and b.
    text name = dirnodeName(tree.a);
    dirnodeRemoveAt(0, tree.r, 1, 0);  // only a's node and its array go
    EXPECT_STREQ(name, "a");
    free(name);
    dirnodeRelease(tree.c, 1);
    dirnodeRelease(tree.r, 1);
  }
  {
    Tree tree;
    dirnodeRemoveAt(0, tree.r, 0, 1);  // a is only taken out
    EXPECT_EQ(dirnodeAt(0, tree.r), tree.b);
    dirnodeRelease(tree.a, 1);
    dirnodeRelease(tree.r, 1);
  }
}

// Node fields and references

TEST(Dirnode, NewNodeHoldsItsReferencesOnly) {
  Tree tree;
  EXPECT_EQ(dirnodeParent(tree.b), tree.r);
  EXPECT_EQ(dirnodeUp(tree.b), tree.a);
  EXPECT_EQ(dirnodeDown(tree.b), nullptr);
  // The new node refers to three nodes of the tree, but none of them refers back or lists it. It
  // must therefore be released separately, and flag 1 does not follow its references into the
  // tree.
  dirnode fresh = dirnodeNew(tree.r, tree.a, tree.b);
  EXPECT_EQ(dirnodeName(fresh), nullptr);
  EXPECT_EQ(dirnodeX(fresh), 0);
  EXPECT_EQ(dirnodeY(fresh), 0);
  EXPECT_EQ(dirnodeFold(fresh), 0);
  EXPECT_EQ(dirnodeSubdirArray(fresh), nullptr);
  EXPECT_EQ(dirnodeDown(fresh), tree.b);
  dirnodeRelease(fresh, 1);
  dirnodeRelease(tree.r, 1);
}

TEST(Dirnode, HasTestsAndWalks) {
  Tree tree;
  // The walks follow one kind of link to its end and return the starting node if there is no link.
  // From b, the root is r by way of parent and the top is a by way of up. From c, top and bottom
  // are c itself, since it has no neighbours. Null gives null.
  struct Case {
    const char* what;
    dirnode node;
    int hasName, hasParent, hasSubdirs, hasUp, hasDown;
    dirnode root, top, bottom;
  };
  const Case cases[] = {
      {"root", tree.r, 1, 0, 1, 0, 0, tree.r, tree.r, tree.r},
      {"first child", tree.a, 1, 1, 1, 0, 1, tree.r, tree.a, tree.b},
      {"last child", tree.b, 1, 1, 0, 1, 0, tree.r, tree.a, tree.b},
      {"grandchild", tree.c, 1, 1, 0, 0, 0, tree.r, tree.c, tree.c},
      {"no node", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dirnodeHasName(c.node), c.hasName);
    EXPECT_EQ(dirnodeHasParent(c.node), c.hasParent);
    EXPECT_EQ(dirnodeHasSubdirs(c.node), c.hasSubdirs);
    EXPECT_EQ(dirnodeHasUp(c.node), c.hasUp);
    EXPECT_EQ(dirnodeHasDown(c.node), c.hasDown);
    EXPECT_EQ(dirnodeRoot(c.node), c.root);
    EXPECT_EQ(dirnodeTopUp(c.node), c.top);
    EXPECT_EQ(dirnodeBottomDown(c.node), c.bottom);
  }
  dirnodeRelease(tree.r, 1);
}

TEST(Dirnode, SettersStoreAndLeaveTheOldName) {
  dirnode node = dirnodeNew(nullptr, nullptr, nullptr);
  dirnode other = dirnodeNew(nullptr, nullptr, nullptr);
  text first = textNew("first");
  dirnodeSetName(first, node);
  // The setter replaces the pointer without freeing the old name, so a caller that renames a node
  // must keep the old pointer and free it. The node then holds the second text, which the release
  // with flag 1 frees.
  dirnodeSetName(textNew("second"), node);
  EXPECT_STREQ(first, "first");  // not freed by the second name
  free(first);
  dirnodeSetParent(other, node);
  dirnodeSetUp(other, node);
  dirnodeSetDown(other, node);
  EXPECT_EQ(dirnodeParent(node), other);
  EXPECT_EQ(dirnodeUp(node), other);
  EXPECT_EQ(dirnodeDown(node), other);
  EXPECT_STREQ(dirnodeName(node), "second");
  dirnodeRelease(node, 1);  // references are never released
  EXPECT_EQ(dirnodeName(other), nullptr);
  dirnodeRelease(other, 1);
}

TEST(Dirnode, NullNodeIsNeutral) {
  // Setters, removal and deep copy on a null node do nothing, and getters give null or 0. This
  // lets code follow a missing reference without testing it first, but a 0 from x or fold does not
  // prove that a node exists.
  dirnodeSetName(nullptr, nullptr);
  dirnodeSetX(1, nullptr);
  dirnodeSetY(1, nullptr);
  dirnodeSetParent(nullptr, nullptr);
  dirnodeSetUp(nullptr, nullptr);
  dirnodeSetDown(nullptr, nullptr);
  dirnodeSetFold(1, nullptr);
  dirnodeCopyDeep(nullptr, nullptr);
  dirnodeRemoveAt(0, nullptr, 1, 1);
  EXPECT_EQ(dirnodeName(nullptr), nullptr);
  EXPECT_EQ(dirnodeX(nullptr), 0);
  EXPECT_EQ(dirnodeY(nullptr), 0);
  EXPECT_EQ(dirnodeParent(nullptr), nullptr);
  EXPECT_EQ(dirnodeUp(nullptr), nullptr);
  EXPECT_EQ(dirnodeDown(nullptr), nullptr);
  EXPECT_EQ(dirnodeFold(nullptr), 0);
  EXPECT_EQ(copyDirnode(nullptr, 1), nullptr);
}

TEST(VokStackRecord, NewStackAndItsNumbers) {
  // The argument sets maxsize only; the other two numbers start at 0, so a current of 0 does not
  // mean that there is a directory at position 0.
  VokStack stack = VokStackNew(12);
  EXPECT_EQ(VokStackMaxsize(stack), 12);
  EXPECT_EQ(VokStackLastadded(stack), 0);
  EXPECT_EQ(VokStackCurrent(stack), 0);
  VokStackSetMaxsize(3, stack);
  VokStackSetLastadded(2, stack);
  VokStackSetCurrent(1, stack);
  EXPECT_EQ(VokStackMaxsize(stack), 3);
  EXPECT_EQ(VokStackLastadded(stack), 2);
  EXPECT_EQ(VokStackCurrent(stack), 1);
  VokStackRelease(stack, 1);

  VokStackSetMaxsize(3, nullptr);
  VokStackSetLastadded(3, nullptr);
  VokStackSetCurrent(3, nullptr);
  VokStackCopyDeep(nullptr, nullptr);
  // A null stack reads as 0 for each of its numbers, the same result as a new stack gives for
  // lastadded and current.
  EXPECT_EQ(VokStackMaxsize(nullptr), 0);
  EXPECT_EQ(VokStackLastadded(nullptr), 0);
  EXPECT_EQ(VokStackCurrent(nullptr), 0);
  EXPECT_EQ(copyVokStack(nullptr, 1), nullptr);
}

}  // namespace
