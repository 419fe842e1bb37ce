// What the files of the start-up share: the error end, the path buffers'
// copy and join, and the steps of the start-up before the option walk
// (environment.cpp), the command-line words (cmdwords.h), the walk
// (startup.cpp).
#pragma once
#include <cstddef>

#include "config/edition.h"
#include "containers/text.h"

struct VokRun;

namespace vok::startup {

constexpr size_t kPathMax = DD_MAXPATH - 1;  // characters a path buffer holds

// The error end: the message on standard error, nothing written or freed.
int errorEnd(const char* message);
using vok::copyPath;  // a path copied whole into a path buffer, or refused
// dir + name ("/name") in a path buffer, without doubling the separator when
// dir ends in one (dir "/" gives "/name", not the server name "//name"); false
// when it does not fit.
bool joinPath(char* buffer, const char* dir, const char* name);
// Makes a relative path absolute from the directory the run starts in; false
// when it would be longer than limit characters.
bool anchorAtStart(char* path, size_t limit);
// The value of an environment variable, NULL when it is unset or empty.
const char* environmentValue(const char* name);

// The locale, the locale directory and the text domain.
void setUpCatalogue(VokRun& run);
// PDC_ORIGINAL_COLORS=1 for the curses library, unless the user set it.
void setCursesColours();
// The home directory, the program-file directory and paths.
int readHomes(VokRun& run);
// The lists, in the order they are listed in VokRun, and the stack.
void makeLists(VokRun& run);
// The ban file and the environment lists.
void loadEnvironmentLists(VokRun& run);
// The base of the users' tree files.
int readUsersHome(VokRun& run);
// Prints the environment lists for -v.
void listEnvironment(const VokRun& run);

}  // namespace vok::startup
