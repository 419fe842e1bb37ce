// Making the directories on the way to a program file, so that writing the
// file itself is the only thing that can still fail, and writing a go-script
// whole.
#include "database/parentdirs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/edition.h"
#include "config/i18n.h"
#include "containers/guards.h"
#include "database/listfile.h"
#include "database/wildcard.h"
#include "platform/filesys.h"
#include "platform/hostfile.h"
#include "platform/terminal.h"

namespace {

// True for a parent that needs nothing made: empty (a path such as /name),
// a bare drive, or an existing directory.
bool parentNeedsNothing(const std::string& part) {
  if (part.empty()) return true;
  if (wildcardMatch(part.c_str(), "[a-z]:", 1) == 1) return true;
  return isDirectory(part.c_str(), 1) == 0;
}

}  // namespace

// Makes the missing parents of path from the outermost one inwards.
void makeParentDirs(const char* path) {
  if (path == nullptr) return;
  const std::string full(path);
  // A path the program's buffers cannot hold is never opened either.
  if (full.size() >= DD_MAXPATH) return;

  // Walk up to the first parent that exists (or needs nothing), remembering
  // every missing one on the way; a loop, so a deep path costs no stack.
  std::vector<std::string> missing;
  std::string part = full;
  for (;;) {
    std::string::size_type slash = part.rfind('/');
    if (slash == std::string::npos) break;
    part.erase(slash);
    if (parentNeedsNothing(part)) break;
    missing.push_back(part);
  }

  // A directory that cannot be made has been reported by the platform; the
  // ones below it are tried all the same (another process may have made it
  // meanwhile), and the caller's open reports the file in its turn.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (makeDirReported(it->c_str(), 0) == 0)
      std::fprintf(stderr, _("Vok: creating directory %s\n"), it->c_str());
}

namespace vok {

// Writes a go-script; a cut one is emptied, since a cut cd line would name
// another directory. The script of the last run is written over, not emptied
// first: ext4 writes a file that was cut to nothing and written again out to
// the disk when it is closed, which costs a run more than all the rest of it.
// The old bytes beyond the new text are cut once it is written.
ScriptWrite writeScriptFile(const char* path, const std::string& text) {
  makeParentDirs(path);
  FILE* file = openWithCheck(path, "r+", 1);  // an existing regular file
  const bool over = file != nullptr;
  if (!over) file = openWithCheck(path, "w", 0);
  if (file == nullptr) return ScriptWrite::kNotOpened;
  bool written = std::fputs(text.c_str(), file) != EOF;
  if (written && over) written = hostTruncateStream(file, static_cast<long long>(text.size())) == 0;
  int err = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written) return ScriptWrite::kWritten;
  std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, std::strerror(err));
  FileGuard emptied(openWithCheck(path, "w", 1));
  return ScriptWrite::kNotWritten;
}

// The target is emptied, so that no writer can take it for a target.
int refuseGoScriptTarget(char* target, const char* format) {
  std::fprintf(stderr, format, TextGuard(withVisibleControls(target)).get());
  target[0] = '\0';
  return -1;
}

bool writeBlankGoScript(const char* path) { return writeScriptFile(path, "\n") != ScriptWrite::kNotOpened; }

void writeNullBlankGoScript(const char* path, int goScriptOn) {
  if (goScriptOn == 0 || path == nullptr) return;
  // Nothing is left to do in this run; its end is the same as the plain end.
  if (!writeBlankGoScript(path)) std::exit(0);
}

bool goScriptTakesTarget(const char* path, int goScriptOn, const char* quotedTarget,
                         bool (*isQuoted)(const char*)) {
  if (goScriptOn == 0 || path == nullptr) return false;
  if (quotedTarget != nullptr && isQuoted(quotedTarget)) return true;
  if (quotedTarget != nullptr && quotedTarget[0] != '\0')
    std::fprintf(stderr, _("Vok: error: Cannot go to %s: not a quoted go-script target.\n"),
                 TextGuard(withVisibleControls(quotedTarget)).get());
  writeBlankGoScript(path);
  return false;
}

}  // namespace vok
