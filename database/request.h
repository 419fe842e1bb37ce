// The request flow's own operations besides those of run.h: the just-go
// choice and the rule that keeps paths from driving the terminal.
#pragma once
#include "containers/containers.h"

// The 1-based position, in list as this call sorts it, of the entry after the
// current directory; 1 when the current directory is not in the list, is its
// last entry or cannot be read; 0 for a NULL list.
int nextMatchAfterCwd(nameset list, int* homeFlag);
