// The tree browser: the directory tree full-screen with a cursor that keys
// move, an incremental search, folding and zooming; Enter chooses the
// directory under the cursor.
#pragma once
#include "containers/containers.h"

// Browses the laid-out tree below root and gives the chosen path, fixed up,
// in a buffer of the browser's that the caller copies. NULL when root is
// NULL, when the user leaves without choosing, when the screen cannot be
// used (after a message), or when the chosen path is too long for a path
// buffer (after a message). homeFlag decides whether a drive keeps the
// leading '/' of the tree.
const char* browseTree(dirnode root, int* homeFlag, int ignoreCase, int graphicsFlags, int ignoreDiacritics);
