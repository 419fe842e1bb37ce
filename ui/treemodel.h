// The directory tree of the graphical browser and of the tree dump: a tree of
// dirnode records built from a list of paths, laid out on tree lines and
// columns, searched by path, and rendered one line at a time as text in which
// small codes stand for the line-drawing characters.
#pragma once
#include <cstddef>

#include "containers/containers.h"

// Codes of the drawing elements inside a rendered tree line.
constexpr char kTreeHorizontal = 1;  // horizontal line ('-' in ASCII)
constexpr char kTreeVertical = 2;    // vertical line ('|')
constexpr char kTreeTee = 3;         // branch to a later child with siblings below ('|')
constexpr char kTreeCorner = 4;      // branch to the last child ('`')
constexpr char kTreeTopTee = 5;      // branch point on the parent's line ('+')
constexpr char kTreeMarkOn = 6;      // start of the highlighted name ('<')
constexpr char kTreeMarkOff = 7;     // end of the highlighted name ('>')
// The byte that replaces the last byte of the connector before a folded node.
constexpr char kTreeFoldMark = '+';
// Bytes of a rendered tree line, its terminating NUL included.
constexpr int kTreeLineSize = vok::edition::treeLineBytes;

// A new root node "/" at (0, 0).
dirnode newTreeRoot();
// Sorts paths and inserts every entry below root; the entries are cut apart
// in place, so the list serves only for its release afterwards.
void buildTree(nameset paths, dirnode root);
// Inserts the components of path (cut apart in place) below root.
void addPathToTree(text path, dirnode root);
// Reads a list file and builds its paths below root.
void buildTreeFromFile(const char* fileName, dirnode root);
// Places every shown node below node on its line and column; node keeps its
// own x and y.
void layoutTree(dirnode node);
// 1 when the node has children and is not folded.
int hasVisibleSubdirs(dirnode node);
// 1 when the node's name is the text.
int nodeNameIs(const char* t, dirnode node);
// Position of the first shown child named name byte for byte, else -1.
int findSubdirIndex(const char* name, dirnode node);
// The deepest node along path (cut apart in place) below node, or below the
// topmost node above node when top is NULL.
dirnode descendPath(text path, dirnode node, dirnode top);
// descendPath from the topmost node above node.
dirnode findNode(text path, dirnode node);
// The node's path below the display root, each name after a "/"; "/" for the
// display root. A buffer of the module, rewritten by the next call.
text nodePath(dirnode node);
// The rendered tree line that ends in node (the last node of line `line`),
// with highlight framed by the mark codes; a buffer of the module, rewritten
// by the next call. NULL for a NULL node. A line that would pass
// kTreeLineSize bytes is the translated "line too long" message.
text getTreeLine(dirnode node, int line, int* lineRef, dirnode highlight, int fold);
// Writes every tree line below node to standard output in ASCII.
void dumpTree(dirnode node);
