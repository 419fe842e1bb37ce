// Server paths on DOS: there are none, so "//name" is a folder of the host
// like any other.
#include "platform/platform.h"

// Never a server path here.
const char* hostPathOfServerPath(const char*) { return nullptr; }
