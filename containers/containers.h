// The program's container records: lists of texts (nameset), lists of ints
// (intset), the directory-stack record (VokStack) and the tree-browser node
// (dirnode). All four share one member set, made by one template in
// containers.cpp; the functions below are the names the rest of the program
// calls. Every member accepts a NULL record; flags act only when they equal 1.
#pragma once
#include <cstdio>

#include "config/edition.h"

// Declares heap records that pair a slot array with a count, plus functions that build, edit,
// copy, print and free them. Slots hold the pointers they are given, so the caller decides who
// owns an element and states it through the flag of the release and remove calls. Every growth
// reallocates the array. Running out of memory ends the program, so results need no check for it.
typedef char* text;     // owned, NUL-terminated bytes; released with free()
typedef int qorm_bool;  // 0 or 1

// The records' counts and int fields have the edition's widths (16 bits in
// the 16-bit edition). The members take and give plain ints; a value that an
// int field cannot hold ends the run as exhausted memory does (a message
// naming the operation, exit status 1), so nothing ever wraps.
typedef vok::edition::Count VokCount;
typedef vok::edition::Int VokInt;

struct namesetRecord {
  text* array;    // NULL while size is 0
  VokCount size;  // slots, NULL slots included
};
typedef namesetRecord* nameset;

struct intsetRecord {
  VokInt* array;
  VokCount size;
};
typedef intsetRecord* intset;

struct VokStackRecord {
  VokInt maxsize;
  VokInt lastadded;
  VokInt current;
  text* dir;
  VokCount size;
};
typedef VokStackRecord* VokStack;

struct dirnodeRecord;
typedef dirnodeRecord* dirnode;
struct dirnodeRecord {
  text name;
  VokInt x;
  VokInt y;
  dirnode parent;    // reference, never owned
  dirnode* subdirs;  // NULL while size is 0
  VokCount size;
  dirnode up;    // previous sibling (reference)
  dirnode down;  // next sibling (reference)
  qorm_bool fold;
};

// Allocation primitives.
void ringBell(int n);
[[noreturn]] void allocFailed(const char* operation);
// The end for a number that the edition's int fields cannot hold.
[[noreturn]] void numberTooLarge(const char* operation, long value);
text textNewSize(int n);
text textNew(const char* t);

// nameset
nameset namesetNew();
// The pointer goes stale once the set changes size, since realloc may move the array.
text* namesetArrayOf(nameset set);
int namesetHasItems(nameset set);
unsigned namesetCount(nameset set);
// Shrinking does not free the dropped texts, so release them first if nothing else holds them.
void setSizeOfNamesetArray(nameset set, unsigned n);
int namesetIsEmpty(nameset set);
void addToNamesetArray(text t, nameset set);
// The replaced text is not freed. A position past the end grows the set: with size 2, position 5
// gives size 6 and leaves slots 2 to 4 NULL.
void putElementAtNamesetArray(text t, unsigned position, nameset set);
void namesetInsertAt(text t, unsigned position, nameset set);
// Later slots move down and keep their order; a position past the end changes nothing.
void namesetRemoveAt(unsigned position, nameset set, int freeIt);
text namesetAt(unsigned position, nameset set);
// Afterwards both sets point to the same texts, so only one of them may free them.
void namesetCopyShared(nameset from, nameset to);
void namesetCopyDeep(nameset from, nameset to);
nameset copyNameset(nameset set, int deep);
void namesetDump(const char* prefix, nameset set, FILE* stream, int verbose);
void namesetRelease(nameset set, int freeTexts);

// intset
intset intsetNew();
VokInt* intsetArrayOf(intset set);
int intsetHasItems(intset set);
unsigned intsetCount(intset set);
void setSizeOfIntset(intset set, unsigned n);
int intsetIsEmpty(intset set);
void addToIntset(int i, intset set);
void putElementAtIntset(int i, unsigned position, intset set);
void intsetInsertAt(int i, unsigned position, intset set);
void intsetRemoveAt(unsigned position, intset set);
int intsetAt(unsigned position, intset set);
void intsetCopyItems(intset from, intset to);
intset copyIntset(intset set);
void intsetDump(const char* prefix, intset set, FILE* stream, int verbose);
void intsetRelease(intset set);

// VokStack
VokStack VokStackNew(int maxsize);
int VokStackMaxsize(VokStack stack);
int VokStackLastadded(VokStack stack);
int VokStackCurrent(VokStack stack);
text* VokStackDirArray(VokStack stack);
void VokStackSetMaxsize(int value, VokStack stack);
void VokStackSetLastadded(int value, VokStack stack);
void VokStackSetCurrent(int value, VokStack stack);
int VokStackHasDirs(VokStack stack);
unsigned VokStackCount(VokStack stack);
void setSizeOfVokStackDir(VokStack stack, unsigned n);
int VokStackIsEmpty(VokStack stack);
void addToVokStackDir(text t, VokStack stack);
void putElementAtVokStackDir(text t, unsigned position, VokStack stack);
void VokStackInsertAt(text t, unsigned position, VokStack stack);
void VokStackRemoveAt(unsigned position, VokStack stack, int freeIt);
text VokStackAt(unsigned position, VokStack stack);
void VokStackCopyShared(VokStack from, VokStack to);
void VokStackCopyDeep(VokStack from, VokStack to);
// Carries over the three numbers as well, which the two calls above leave alone.
VokStack copyVokStack(VokStack stack, int deep);
void VokStackDump(const char* prefix, VokStack stack, FILE* stream, int verbose);
void VokStackRelease(VokStack stack, int freeTexts);

// dirnode
dirnode dirnodeNew(dirnode parent, dirnode up, dirnode down);
text dirnodeName(dirnode node);
int dirnodeX(dirnode node);
int dirnodeY(dirnode node);
dirnode dirnodeParent(dirnode node);
dirnode* dirnodeSubdirArray(dirnode node);
dirnode dirnodeUp(dirnode node);
dirnode dirnodeDown(dirnode node);
qorm_bool dirnodeFold(dirnode node);
// Stores the pointer itself and does not free the earlier name.
void dirnodeSetName(text name, dirnode node);
void dirnodeSetX(int x, dirnode node);
void dirnodeSetY(int y, dirnode node);
void dirnodeSetParent(dirnode parent, dirnode node);
void dirnodeSetUp(dirnode up, dirnode node);
void dirnodeSetDown(dirnode down, dirnode node);
void dirnodeSetFold(qorm_bool fold, dirnode node);
int dirnodeHasName(dirnode node);
int dirnodeHasParent(dirnode node);
int dirnodeHasSubdirs(dirnode node);
int dirnodeHasUp(dirnode node);
int dirnodeHasDown(dirnode node);
// A node without a parent is its own root; a cycle of parents would loop for ever.
dirnode dirnodeRoot(dirnode node);
dirnode dirnodeTopUp(dirnode node);
dirnode dirnodeBottomDown(dirnode node);
unsigned dirnodeCount(dirnode node);
void setSizeOfDirnode(dirnode node, unsigned n);
int dirnodeIsEmpty(dirnode node);
void addToDirnode(dirnode child, dirnode node);
void putElementAtDirnode(dirnode child, unsigned position, dirnode node);
void dirnodeInsertAt(dirnode child, unsigned position, dirnode node);
dirnode dirnodeAt(unsigned position, dirnode node);
void dirnodeCopyShared(dirnode from, dirnode to);
void dirnodeCopyDeep(dirnode from, dirnode to);
// Without deep, the copy shares name and children with the source, so only one of the two may be
// released with flag 1.
dirnode copyDirnode(dirnode node, int deep);
void dirnodeDump(const char* prefix, dirnode node, FILE* stream, int verbose);
// Flag 1 also frees the name and all nodes below; otherwise only the record and its array go.
void dirnodeRelease(dirnode node, int flag);
void dirnodeRemoveAt(unsigned position, dirnode node, int releaseIt, int flag);
