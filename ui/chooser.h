// Choosing one entry from a match list or from the directory stack: the
// collation sort, width helpers, the full-screen curses chooser and the
// numbered chooser on standard output.
#pragma once
#include "containers/containers.h"

// Chooser results besides a position or slot.
constexpr int kChooseNone = -1;      // nothing was chosen
constexpr int kChooseNoCurses = -2;  // curses cannot be used; fall back to stdout

void sortNamesetRange(nameset set, int left, int right);
void sortNameset(nameset set);
// sortNamesetRange's general road, each entry's wide form collated by the
// locale; sortNamesetRange takes byte order instead where the locale collates
// by code point (the same order, found faster). For tests and benchmarks.
void sortNamesetRangeCollated(nameset set, int left, int right);
void swapItems(text* array, int i, int j);
unsigned maxLength(nameset list);
unsigned maxLengthStack(VokStack stack);
int chooseWithCurses(nameset list, VokStack stack, int perfect, int useNumbers);
int chooseOnStdout(nameset list, VokStack stack, int perfect, int stdoutMode);
int chooseMatch(nameset list, int perfect, int useNumbers, int stdoutMode);
