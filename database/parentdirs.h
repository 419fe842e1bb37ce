// Program files (tree files, the stack file, the go-scripts): making the
// missing directories on the way to one before it is written, and what the
// go-script writers of the editions share: writing a script whole and
// refusing a target it cannot carry.
#pragma once
#include <string>

// Makes every missing directory on the way to the file, outermost first,
// printing "Vok: creating directory %s" for each; one that cannot be made
// has been reported by the platform, and the next one is tried all the same.
void makeParentDirs(const char* path);

namespace vok {
// How writeScriptFile ended.
enum class ScriptWrite { kWritten, kNotOpened, kNotWritten };
// Makes the missing directories on the way to path, opens it anew (the
// report of the open when it cannot be) and writes text as the whole file.
// A file that could not be written fully is reported and emptied, so that a
// cut line never runs.
ScriptWrite writeScriptFile(const char* path, const std::string& text);
// Reports on standard error that target cannot be handed to the go-script
// (format holds one %s, which gets the target with its control characters
// shown as '?'), empties target and gives -1.
int refuseGoScriptTarget(char* target, const char* format);
}  // namespace vok
