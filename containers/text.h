// Small operations on texts and on lists of texts: equality, searches of a
// nameset, concatenation, repeated texts in reusable numbered buffers, and
// texts made from numbers.
#pragma once
#include "containers/containers.h"

int textSame(const char* a, const char* b);
int textIndexIn(const char* t, nameset set);
intset textIndicesIn(const char* t, nameset set);  // a cache owned by the module
int textCountIn(const char* t, nameset set);
text concat(const char* t1, const char* t2);
text concat3(const char* t1, const char* t2, const char* t3);
text concat4(const char* t1, const char* t2, const char* t3, const char* t4);
text repeatTextSlot(const char* piece, int count, int slot);  // buffer owned by the module
text repeatText(const char* piece, int count);
text blanksSlot(int count, int slot);
text blanks(int count);
text indentSlot(int level, int slot);
text indentText(int level);
text intText(int n);
text realText(double x);

namespace vok {
// Copies from (NULL: the empty text) into to, a DD_MAXPATH buffer. A text
// that does not fit is refused, never cut (a cut path names another
// directory): false, with to emptied.
bool copyPath(char* to, const char* from);
}  // namespace vok
