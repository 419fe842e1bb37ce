// The container records and the allocation primitives. The member set that
// nameset, intset, VokStack and dirnode share is written once, as the class
// template Members below; each kind of record gives it a small description
// (its element type, its array and count fields, its failure texts and the
// few fields of its own), and the named functions at the end of the file are
// one-line wrappers over it.
#include "containers/containers.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "config/i18n.h"

// Rings the terminal bell n times on standard error.
void ringBell(int n) {
  for (int i = 0; i < n; ++i) fputc('\a', stderr);
}

// The one reaction to exhausted memory: there is no way on without the block.
void allocFailed(const char* operation) {
  ringBell(1);
  fprintf(stderr, _("Vok: error in '%s', no space left for allocation\nVok: Insufficient memory\n"),
          operation ? operation : "");
  exit(1);
}

// The end for a value beyond the edition's ints (a number of the 16-bit
// edition above 32767): it is not stored wrapped into another number.
void numberTooLarge(const char* operation, long value) {
  ringBell(1);
  fprintf(stderr, _("Vok: error in '%s', %ld is beyond the numbers this program can hold (%ld to %ld)\n"),
          operation ? operation : "", value, vok::edition::intMin, vok::edition::intMax);
  exit(1);
}

// A new buffer of n bytes, or NULL for 0 bytes.
text textNewSize(int n) {
  if (n == 0) return nullptr;
  text buffer = n > 0 ? static_cast<text>(malloc(static_cast<size_t>(n))) : nullptr;
  if (!buffer) allocFailed("textNewSize(size)");
  return buffer;
}

// A new copy of t, or NULL for no text.
text textNew(const char* t) {
  if (!t) return nullptr;
  size_t length = strlen(t);
  // the size is passed on as an int; a longer text cannot be held
  if (length >= static_cast<size_t>(INT_MAX)) allocFailed("textNew(text)");
  text copy = textNewSize(static_cast<int>(length + 1));
  memcpy(copy, t, length + 1);
  return copy;
}

namespace {

// value as the edition's int, or the end when it does not fit.
VokInt editionInt(long value, const char* operation) {
  if (value < vok::edition::intMin || value > vok::edition::intMax) numberTooLarge(operation, value);
  return static_cast<VokInt>(value);
}

// Unsigned form of a number or address, as the dumps print it.
unsigned long dumpNumber(unsigned n) { return static_cast<unsigned long>(n); }
unsigned long dumpAddress(const void* p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

// Most slots one array may have. The 16-bit edition allocates each array as
// one block of at most 65535 bytes, of far pointers (4 bytes) or ints (2).
template <typename Element>
constexpr size_t slotLimit() {
  if constexpr (vok::edition::sixteenBit) {
    static_assert(65535 / 2 <= UINT16_MAX, "a 16-bit count holds every slot number");
    return 65535 / (std::is_same_v<Element, VokInt> ? 2 : 4);
  } else {
    return SIZE_MAX / sizeof(Element);
  }
}

// The shared member set, for a record kind K (see the kinds below).
template <typename K>
struct Members {
  using Record = typename K::Record;
  using Element = typename K::Element;

  // A new empty record; its own fields are set by the caller.
  static Record* make(const char* failure) {
    auto* record = static_cast<Record*>(malloc(sizeof(Record)));
    if (!record) allocFailed(failure);
    *record = Record{};
    return record;
  }

  static Element* arrayOf(const Record* r) { return r ? r->*K::slots : nullptr; }
  static unsigned count(const Record* r) { return r ? r->*K::count : 0; }
  static int hasItems(const Record* r) { return count(r) > 0 ? 1 : 0; }
  static int isEmpty(const Record* r) { return count(r) == 0 ? 1 : 0; }

  // Gives the array exactly n slots; new slots are empty, dropped ones are not released.
  static void setSize(Record* r, unsigned n) {
    if (!r) return;
    Element*& slots = r->*K::slots;
    VokCount& size = r->*K::count;
    if (n == 0) {
      if (size > 0) {
        free(slots);
        slots = nullptr;
        size = 0;
      }
      return;
    }
    if (n == size) return;
    Element* resized = nullptr;
    if (n <= slotLimit<Element>()) resized = static_cast<Element*>(realloc(slots, n * sizeof(Element)));
    if (!resized) {
      size = 0;
      allocFailed(K::resizeFailure);
    }
    for (unsigned i = size; i < n; ++i) resized[i] = Element{};
    slots = resized;
    size = static_cast<VokCount>(n);  // n is within slotLimit, which a count holds
  }

  // Appends e in a new last slot.
  static void add(Element e, Record* r) {
    if (!r) return;
    // at the largest count the new count wraps to 0, which leaves no array
    setSize(r, r->*K::count + 1);
    if (!(r->*K::slots)) allocFailed(K::addFailure);
    (r->*K::slots)[r->*K::count - 1] = e;
  }

  // Stores e in slot position, growing the array up to it first.
  static void put(Element e, unsigned position, Record* r) {
    if (!r) return;
    if (position >= r->*K::count) setSize(r, position + 1);
    if (!(r->*K::slots)) allocFailed(K::putFailure);
    (r->*K::slots)[position] = e;
  }

  // Moves the slots from position on up by one and stores e at position.
  static void insertAt(Element e, unsigned position, Record* r) {
    if (!r) return;
    for (unsigned i = r->*K::count; i > position; --i) put(at(i - 1, r), i, r);
    put(e, position, r);
  }

  // Drops slot position, releasing its element first when releaseIt is set.
  static void removeAt(unsigned position, Record* r, bool releaseIt, int flag) {
    if (!r || position >= r->*K::count) return;
    if (releaseIt) K::releaseElement(at(position, r), flag);
    unsigned size = r->*K::count;
    for (unsigned j = position + 1; j < size; ++j) put(at(j, r), j - 1, r);
    setSize(r, size - 1);
  }

  static Element at(unsigned position, const Record* r) {
    return r && position < r->*K::count ? (r->*K::slots)[position] : Element{};
  }

  // Appends every slot of from to to. The count is taken once, so a record
  // copied into itself doubles instead of growing for ever.
  static void copyShared(const Record* from, Record* to) {
    if (!from || !to) return;
    unsigned n = from->*K::count;
    for (unsigned i = 0; i < n; ++i) add(at(i, from), to);
  }

  // Appends a deep copy of every slot of from to to.
  static void copyDeep(const Record* from, Record* to) {
    if (!from || !to) return;
    unsigned n = from->*K::count;
    for (unsigned i = 0; i < n; ++i) add(K::copyElement(at(i, from)), to);
  }

  // A new record with the fields and slots of r; deep copies when deep is set.
  static Record* copy(const Record* r, bool deep) {
    if (!r) return nullptr;
    Record* c = make(K::copyFailure);
    K::copyFields(*r, *c, deep);
    if (deep) {
      copyDeep(r, c);
    } else {
      copyShared(r, c);
    }
    return c;
  }

  // Frees the array and the record, and with owned set the elements too.
  static void release(Record* r, bool owned) {
    if (!r) return;
    if (owned) {
      for (unsigned i = 0; i < r->*K::count; ++i) K::releaseElement((r->*K::slots)[i], 1);
    }
    K::releaseFields(*r, owned);
    free(r->*K::slots);
    free(r);
  }

  // Prints the record between braces, its body indented by one blank.
  static void dump(const char* prefix, const Record* r, FILE* stream, bool verbose) {
    if (!stream || (!r && !verbose)) return;
    const char* p = prefix ? prefix : "";
    std::string q = std::string(p) + " ";
    fprintf(stream, "%s{\n", p);
    if (r) {
      K::dumpFields(q.c_str(), *r, stream, verbose);
      dumpSlots(q.c_str(), *r, stream, verbose);
    } else {
      fprintf(stream, "%sNULL\n", q.c_str());
    }
    fprintf(stream, "%s}\n", p);
  }

  // The array part of a dump: the count line and one entry per slot.
  static void dumpSlots(const char* q, const Record& r, FILE* stream, bool verbose) {
    const Element* slots = r.*K::slots;
    if (!slots) {
      if (verbose) fprintf(stream, "%s%s : NULL\n", q, K::label);
      return;
    }
    unsigned size = r.*K::count;
    if (size == 0 && !verbose) return;
    fprintf(stream, "%sint size : %lu\n", q, dumpNumber(size));
    for (unsigned i = 0; i < size; ++i) K::dumpElement(q, i, slots[i], stream, verbose);
  }

  // Field access for the records' own fields, by pointer to member.
  template <auto Field>
  using FieldType = std::remove_reference_t<decltype(std::declval<Record&>().*Field)>;

  template <auto Field>
  static FieldType<Field> get(const Record* r) {
    return r ? r->*Field : FieldType<Field>{};
  }

  template <auto Field>
  static void set(FieldType<Field> value, Record* r) {
    if (r) r->*Field = value;
  }

  template <auto Field>
  static int has(const Record* r) {
    return r && r->*Field ? 1 : 0;
  }

  // Follows a reference field while it leads somewhere; the last record reached.
  template <auto Field>
  static Record* follow(Record* r) {
    while (r && r->*Field) r = r->*Field;
    return r;
  }
};

// What the text-holding kinds share: their elements are owned texts.
struct TextElements {
  using Element = text;
  static void releaseElement(text t, int) { free(t); }
  static text copyElement(text t) { return textNew(t); }
};

struct NamesetKind : TextElements {
  using Record = namesetRecord;
  static constexpr auto slots = &namesetRecord::array;
  static constexpr auto count = &namesetRecord::size;
  static constexpr const char* label = "text array";
  static constexpr const char* newFailure = "namesetNew()";
  static constexpr const char* resizeFailure = "setSizeOfNamesetArray(n, size)";
  static constexpr const char* addFailure = "addToNamesetArray()";
  static constexpr const char* putFailure = "putElementAtNamesetArray(t, position, set)";
  static constexpr const char* copyFailure = "copyNameset()";
  static void copyFields(const Record&, Record&, bool) {}
  static void releaseFields(Record&, bool) {}
  static void dumpFields(const char*, const Record&, FILE*, bool) {}
  static void dumpElement(const char* q, unsigned i, text t, FILE* stream, bool verbose);
};

struct IntsetKind {
  using Record = intsetRecord;
  using Element = VokInt;
  static constexpr auto slots = &intsetRecord::array;
  static constexpr auto count = &intsetRecord::size;
  static constexpr const char* label = "int array";
  static constexpr const char* newFailure = "intsetNew()";
  static constexpr const char* resizeFailure = "setSizeOfIntset(i, size)";
  static constexpr const char* addFailure = "addToIntset()";
  static constexpr const char* putFailure = "putElementAtIntset(i, position, set)";
  static constexpr const char* copyFailure = "copyIntset()";
  static void releaseElement(VokInt, int) {}
  static VokInt copyElement(VokInt i) { return i; }
  static void copyFields(const Record&, Record&, bool) {}
  static void releaseFields(Record&, bool) {}
  static void dumpFields(const char*, const Record&, FILE*, bool) {}
  static void dumpElement(const char* q, unsigned i, VokInt value, FILE* stream, bool verbose);
};

struct VokStackKind : TextElements {
  using Record = VokStackRecord;
  static constexpr auto slots = &VokStackRecord::dir;
  static constexpr auto count = &VokStackRecord::size;
  static constexpr const char* label = "text dir";
  static constexpr const char* newFailure = "VokStackNew()";
  static constexpr const char* resizeFailure = "setSizeOfVokStackDir(w, size)";
  static constexpr const char* addFailure = "addToVokStackDir()";
  static constexpr const char* putFailure = "putElementAtVokStackDir(t, position, set)";
  static constexpr const char* copyFailure = "copyVokStack()";
  static void copyFields(const Record& from, Record& to, bool deep);
  static void releaseFields(Record&, bool) {}
  static void dumpFields(const char* q, const Record& r, FILE* stream, bool verbose);
  static void dumpElement(const char* q, unsigned i, text t, FILE* stream, bool verbose);
};

struct DirnodeKind {
  using Record = dirnodeRecord;
  using Element = dirnode;
  static constexpr auto slots = &dirnodeRecord::subdirs;
  static constexpr auto count = &dirnodeRecord::size;
  static constexpr const char* label = "dirnode subdirs";
  static constexpr const char* newFailure = "dirnodeNew()";
  static constexpr const char* resizeFailure = "setSizeOfDirnode(d, size)";
  static constexpr const char* addFailure = "addToDirnode()";
  static constexpr const char* putFailure = "putElementAtDirnode(d, position, set)";
  static constexpr const char* copyFailure = "copyDirnode()";
  static void releaseElement(dirnode child, int flag);
  static dirnode copyElement(dirnode child);
  static void copyFields(const Record& from, Record& to, bool deep);
  static void releaseFields(Record& r, bool owned);
  static void dumpFields(const char* q, const Record& r, FILE* stream, bool verbose);
  static void dumpElement(const char* q, unsigned i, dirnode child, FILE* stream, bool verbose);
};

using Namesets = Members<NamesetKind>;
using Intsets = Members<IntsetKind>;
using VokStacks = Members<VokStackKind>;
using Dirnodes = Members<DirnodeKind>;

// One text slot line; an empty slot shows only in a verbose dump.
void dumpTextSlot(const char* q, const char* label, unsigned i, text t, FILE* stream, bool verbose) {
  if (t) {
    fprintf(stream, "%s%s[%lu] : %s\n", q, label, dumpNumber(i), t);
  } else if (verbose) {
    fprintf(stream, "%s%s[%lu] : NULL\n", q, label, dumpNumber(i));
  }
}

void NamesetKind::dumpElement(const char* q, unsigned i, text t, FILE* stream, bool verbose) {
  dumpTextSlot(q, label, i, t, stream, verbose);
}

void IntsetKind::dumpElement(const char* q, unsigned i, VokInt value, FILE* stream, bool) {
  // unsigned in the edition's width: -1 shows as 65535 in the 16-bit edition
  const auto bits = static_cast<std::make_unsigned_t<VokInt>>(value);
  fprintf(stream, "%s%s[%lu] : %lu\n", q, label, dumpNumber(i), dumpNumber(bits));
}

void VokStackKind::copyFields(const Record& from, Record& to, bool) {
  to.maxsize = from.maxsize;
  to.lastadded = from.lastadded;
  to.current = from.current;
}

void VokStackKind::dumpFields(const char* q, const Record& r, FILE* stream, bool) {
  fprintf(stream, "%sint maxsize : %d\n", q, r.maxsize);
  fprintf(stream, "%sint lastadded : %d\n", q, r.lastadded);
  fprintf(stream, "%sint current : %d\n", q, r.current);
}

void VokStackKind::dumpElement(const char* q, unsigned i, text t, FILE* stream, bool verbose) {
  dumpTextSlot(q, label, i, t, stream, verbose);
}

void DirnodeKind::releaseElement(dirnode child, int flag) { Dirnodes::release(child, flag == 1); }

dirnode DirnodeKind::copyElement(dirnode child) { return Dirnodes::copy(child, true); }

// The references are copied as they are: they still lead to the source's nodes.
void DirnodeKind::copyFields(const Record& from, Record& to, bool deep) {
  to.name = deep ? textNew(from.name) : from.name;
  to.x = from.x;
  to.y = from.y;
  to.parent = from.parent;
  to.up = from.up;
  to.down = from.down;
  to.fold = from.fold;
}

void DirnodeKind::releaseFields(Record& r, bool owned) {
  if (owned) free(r.name);
}

// A reference line, shown when it leads somewhere or the dump is verbose.
void dumpReference(const char* q, const char* name, dirnode ref, FILE* stream, bool verbose) {
  if (ref || verbose) fprintf(stream, "%sdirnode %s : %lu (reference)\n", q, name, dumpAddress(ref));
}

void DirnodeKind::dumpFields(const char* q, const Record& r, FILE* stream, bool verbose) {
  if (r.name) {
    fprintf(stream, "%stext name : %s\n", q, r.name);
  } else if (verbose) {
    fprintf(stream, "%stext name : NULL\n", q);
  }
  fprintf(stream, "%sint x : %d\n", q, r.x);
  fprintf(stream, "%sint y : %d\n", q, r.y);
  dumpReference(q, "parent", r.parent, stream, verbose);
  dumpReference(q, "up", r.up, stream, verbose);
  dumpReference(q, "down", r.down, stream, verbose);
  fprintf(stream, "%sqorm_bool fold : %d\n", q, r.fold);
}

// A child is dumped whole between its two marker lines, one level deeper.
void DirnodeKind::dumpElement(const char* q, unsigned i, dirnode child, FILE* stream, bool verbose) {
  fprintf(stream, "%sdirnode subdirs[%lu],\n", q, dumpNumber(i));
  Dirnodes::dump(q, child, stream, verbose);
  fprintf(stream, "%s\\end dirnode[%lu]\n", q, dumpNumber(i));
}

}  // namespace

// nameset

nameset namesetNew() { return Namesets::make(NamesetKind::newFailure); }
text* namesetArrayOf(nameset set) { return Namesets::arrayOf(set); }
int namesetHasItems(nameset set) { return Namesets::hasItems(set); }
unsigned namesetCount(nameset set) { return Namesets::count(set); }
void setSizeOfNamesetArray(nameset set, unsigned n) { Namesets::setSize(set, n); }
int namesetIsEmpty(nameset set) { return Namesets::isEmpty(set); }
void addToNamesetArray(text t, nameset set) { Namesets::add(t, set); }
void putElementAtNamesetArray(text t, unsigned position, nameset set) { Namesets::put(t, position, set); }
void namesetInsertAt(text t, unsigned position, nameset set) { Namesets::insertAt(t, position, set); }
void namesetRemoveAt(unsigned position, nameset set, int freeIt) {
  Namesets::removeAt(position, set, freeIt == 1, 1);
}
text namesetAt(unsigned position, nameset set) { return Namesets::at(position, set); }
void namesetCopyShared(nameset from, nameset to) { Namesets::copyShared(from, to); }
void namesetCopyDeep(nameset from, nameset to) { Namesets::copyDeep(from, to); }
nameset copyNameset(nameset set, int deep) { return Namesets::copy(set, deep == 1); }
void namesetDump(const char* prefix, nameset set, FILE* stream, int verbose) {
  Namesets::dump(prefix, set, stream, verbose == 1);
}
void namesetRelease(nameset set, int freeTexts) { Namesets::release(set, freeTexts == 1); }

// intset

intset intsetNew() { return Intsets::make(IntsetKind::newFailure); }
VokInt* intsetArrayOf(intset set) { return Intsets::arrayOf(set); }
int intsetHasItems(intset set) { return Intsets::hasItems(set); }
unsigned intsetCount(intset set) { return Intsets::count(set); }
void setSizeOfIntset(intset set, unsigned n) { Intsets::setSize(set, n); }
int intsetIsEmpty(intset set) { return Intsets::isEmpty(set); }
void addToIntset(int i, intset set) { Intsets::add(editionInt(i, IntsetKind::addFailure), set); }
void putElementAtIntset(int i, unsigned position, intset set) {
  Intsets::put(editionInt(i, IntsetKind::putFailure), position, set);
}
void intsetInsertAt(int i, unsigned position, intset set) {
  Intsets::insertAt(editionInt(i, "intsetInsertAt(i, position, set)"), position, set);
}
void intsetRemoveAt(unsigned position, intset set) { Intsets::removeAt(position, set, false, 0); }
int intsetAt(unsigned position, intset set) { return Intsets::at(position, set); }
void intsetCopyItems(intset from, intset to) { Intsets::copyShared(from, to); }
intset copyIntset(intset set) { return Intsets::copy(set, false); }
void intsetDump(const char* prefix, intset set, FILE* stream, int verbose) {
  Intsets::dump(prefix, set, stream, verbose == 1);
}
void intsetRelease(intset set) { Intsets::release(set, false); }

// VokStack

VokStack VokStackNew(int maxsize) {
  const VokInt size = editionInt(maxsize, VokStackKind::newFailure);
  VokStack stack = VokStacks::make(VokStackKind::newFailure);
  stack->maxsize = size;
  return stack;
}
int VokStackMaxsize(VokStack stack) { return VokStacks::get<&VokStackRecord::maxsize>(stack); }
int VokStackLastadded(VokStack stack) { return VokStacks::get<&VokStackRecord::lastadded>(stack); }
int VokStackCurrent(VokStack stack) { return VokStacks::get<&VokStackRecord::current>(stack); }
text* VokStackDirArray(VokStack stack) { return VokStacks::arrayOf(stack); }
void VokStackSetMaxsize(int value, VokStack stack) {
  VokStacks::set<&VokStackRecord::maxsize>(editionInt(value, "VokStackSetMaxsize(value, stack)"), stack);
}
void VokStackSetLastadded(int value, VokStack stack) {
  VokStacks::set<&VokStackRecord::lastadded>(editionInt(value, "VokStackSetLastadded(value, stack)"), stack);
}
void VokStackSetCurrent(int value, VokStack stack) {
  VokStacks::set<&VokStackRecord::current>(editionInt(value, "VokStackSetCurrent(value, stack)"), stack);
}
int VokStackHasDirs(VokStack stack) { return VokStacks::hasItems(stack); }
unsigned VokStackCount(VokStack stack) { return VokStacks::count(stack); }
void setSizeOfVokStackDir(VokStack stack, unsigned n) { VokStacks::setSize(stack, n); }
int VokStackIsEmpty(VokStack stack) { return VokStacks::isEmpty(stack); }
void addToVokStackDir(text t, VokStack stack) { VokStacks::add(t, stack); }
void putElementAtVokStackDir(text t, unsigned position, VokStack stack) {
  VokStacks::put(t, position, stack);
}
void VokStackInsertAt(text t, unsigned position, VokStack stack) { VokStacks::insertAt(t, position, stack); }
void VokStackRemoveAt(unsigned position, VokStack stack, int freeIt) {
  VokStacks::removeAt(position, stack, freeIt == 1, 1);
}
text VokStackAt(unsigned position, VokStack stack) { return VokStacks::at(position, stack); }
void VokStackCopyShared(VokStack from, VokStack to) { VokStacks::copyShared(from, to); }
void VokStackCopyDeep(VokStack from, VokStack to) { VokStacks::copyDeep(from, to); }
VokStack copyVokStack(VokStack stack, int deep) { return VokStacks::copy(stack, deep == 1); }
void VokStackDump(const char* prefix, VokStack stack, FILE* stream, int verbose) {
  VokStacks::dump(prefix, stack, stream, verbose == 1);
}
void VokStackRelease(VokStack stack, int freeTexts) { VokStacks::release(stack, freeTexts == 1); }

// dirnode

dirnode dirnodeNew(dirnode parent, dirnode up, dirnode down) {
  dirnode node = Dirnodes::make(DirnodeKind::newFailure);
  node->parent = parent;
  node->up = up;
  node->down = down;
  return node;
}
text dirnodeName(dirnode node) { return Dirnodes::get<&dirnodeRecord::name>(node); }
int dirnodeX(dirnode node) { return Dirnodes::get<&dirnodeRecord::x>(node); }
int dirnodeY(dirnode node) { return Dirnodes::get<&dirnodeRecord::y>(node); }
dirnode dirnodeParent(dirnode node) { return Dirnodes::get<&dirnodeRecord::parent>(node); }
dirnode* dirnodeSubdirArray(dirnode node) { return Dirnodes::arrayOf(node); }
dirnode dirnodeUp(dirnode node) { return Dirnodes::get<&dirnodeRecord::up>(node); }
dirnode dirnodeDown(dirnode node) { return Dirnodes::get<&dirnodeRecord::down>(node); }
qorm_bool dirnodeFold(dirnode node) { return Dirnodes::get<&dirnodeRecord::fold>(node); }
void dirnodeSetName(text name, dirnode node) { Dirnodes::set<&dirnodeRecord::name>(name, node); }
void dirnodeSetX(int x, dirnode node) {
  Dirnodes::set<&dirnodeRecord::x>(editionInt(x, "dirnodeSetX(x, node)"), node);
}
void dirnodeSetY(int y, dirnode node) {
  Dirnodes::set<&dirnodeRecord::y>(editionInt(y, "dirnodeSetY(y, node)"), node);
}
void dirnodeSetParent(dirnode parent, dirnode node) { Dirnodes::set<&dirnodeRecord::parent>(parent, node); }
void dirnodeSetUp(dirnode up, dirnode node) { Dirnodes::set<&dirnodeRecord::up>(up, node); }
void dirnodeSetDown(dirnode down, dirnode node) { Dirnodes::set<&dirnodeRecord::down>(down, node); }
void dirnodeSetFold(qorm_bool fold, dirnode node) { Dirnodes::set<&dirnodeRecord::fold>(fold, node); }
int dirnodeHasName(dirnode node) { return Dirnodes::has<&dirnodeRecord::name>(node); }
int dirnodeHasParent(dirnode node) { return Dirnodes::has<&dirnodeRecord::parent>(node); }
int dirnodeHasSubdirs(dirnode node) { return Dirnodes::hasItems(node); }
int dirnodeHasUp(dirnode node) { return Dirnodes::has<&dirnodeRecord::up>(node); }
int dirnodeHasDown(dirnode node) { return Dirnodes::has<&dirnodeRecord::down>(node); }
dirnode dirnodeRoot(dirnode node) { return Dirnodes::follow<&dirnodeRecord::parent>(node); }
dirnode dirnodeTopUp(dirnode node) { return Dirnodes::follow<&dirnodeRecord::up>(node); }
dirnode dirnodeBottomDown(dirnode node) { return Dirnodes::follow<&dirnodeRecord::down>(node); }
unsigned dirnodeCount(dirnode node) { return Dirnodes::count(node); }
void setSizeOfDirnode(dirnode node, unsigned n) { Dirnodes::setSize(node, n); }
int dirnodeIsEmpty(dirnode node) { return Dirnodes::isEmpty(node); }
void addToDirnode(dirnode child, dirnode node) { Dirnodes::add(child, node); }
void putElementAtDirnode(dirnode child, unsigned position, dirnode node) {
  Dirnodes::put(child, position, node);
}
void dirnodeInsertAt(dirnode child, unsigned position, dirnode node) {
  Dirnodes::insertAt(child, position, node);
}
dirnode dirnodeAt(unsigned position, dirnode node) { return Dirnodes::at(position, node); }
void dirnodeCopyShared(dirnode from, dirnode to) { Dirnodes::copyShared(from, to); }
void dirnodeCopyDeep(dirnode from, dirnode to) { Dirnodes::copyDeep(from, to); }
dirnode copyDirnode(dirnode node, int deep) { return Dirnodes::copy(node, deep == 1); }
void dirnodeDump(const char* prefix, dirnode node, FILE* stream, int verbose) {
  Dirnodes::dump(prefix, node, stream, verbose == 1);
}
void dirnodeRelease(dirnode node, int flag) { Dirnodes::release(node, flag == 1); }
void dirnodeRemoveAt(unsigned position, dirnode node, int releaseIt, int flag) {
  Dirnodes::removeAt(position, node, releaseIt == 1, flag);
}
