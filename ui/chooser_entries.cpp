// What both choosers show: the widths of the entries and the order of the
// stack's slots.
#include <algorithm>
#include <cstdio>

#include "config/i18n.h"
#include "platform/platform.h"
#include "ui/chooser.h"
#include "ui/chooser_stack.h"

namespace {

constexpr unsigned kMinListWidth = 32;

// Columns of the widest of count texts, at least 32.
unsigned widestOf(const text* texts, unsigned count) {
  unsigned widest = kMinListWidth;
  for (unsigned i = 0; i < count; ++i)
    if (texts[i] != nullptr) widest = std::max(widest, static_cast<unsigned>(displayWidth(texts[i])));
  return widest;
}

}  // namespace

namespace vok::chooser {

// A stack the choosers can show: not NULL, not empty, not fuller than its maxsize.
bool stackIsShowable(VokStack stack) {
  if (stack == nullptr || VokStackMaxsize(stack) <= 0) return false;
  const unsigned size = VokStackCount(stack);
  return size >= 1 && size <= static_cast<unsigned>(VokStackMaxsize(stack));
}

// The slot shown first: after the newest one in a full ring, else slot 0.
int stackStart(VokStack stack) {
  const int size = static_cast<int>(VokStackCount(stack));
  int start = 0;
  if (size == VokStackMaxsize(stack) && VokStackLastadded(stack) < VokStackMaxsize(stack))
    start = VokStackLastadded(stack) + 1;
  start %= size;  // a full ring whose newest is the last slot starts at 0
  return start < 0 ? start + size : start;
}

}  // namespace vok::chooser

// The widest entry's columns, at least 32.
unsigned maxLength(nameset list) {
  if (list == nullptr) {
    std::fprintf(stderr, "%s", _("Vok: error in maxLength(), list == NULL\n"));
    return kMinListWidth;
  }
  return widestOf(list->array, list->size);
}

// The widest stack directory's columns, at least 32.
unsigned maxLengthStack(VokStack stack) {
  if (stack == nullptr) {
    std::fprintf(stderr, "%s", _("Vok: error in maxLengthStack(), s == NULL\n"));
    return kMinListWidth;
  }
  return widestOf(stack->dir, stack->size);
}
