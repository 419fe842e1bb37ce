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
// Writes the nothing-to-do script of the Windows shells (a blank line);
// false when it could not be opened.
bool writeBlankGoScript(const char* path);
// With the go-script on (goScriptOn and a path), writes the blank script;
// when it cannot be opened the run ends (nothing is left to do in it).
void writeNullBlankGoScript(const char* path, int goScriptOn);
// True when the go-script is on (goScriptOn and a path) and quotedTarget is
// a text the edition's quoting can have made (isQuoted says). One that is
// not is reported (an empty one was refused by the quoting, which said why)
// and gets the blank script in place of its own.
bool goScriptTakesTarget(const char* path, int goScriptOn, const char* quotedTarget,
                         bool (*isQuoted)(const char*));
}  // namespace vok
