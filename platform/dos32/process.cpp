// The process's environment as the DOS C library offers it.
#include <cstdlib>

#include "platform/platform.h"

// setenv without overwriting: a value the user set stays.
void setEnvironmentDefault(const char* name, const char* value) { setenv(name, value, 0); }
