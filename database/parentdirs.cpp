// Making the directories on the way to a program file, so that writing the
// file itself is the only thing that can still fail.
#include "database/parentdirs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "containers/i18n.h"
#include "database/wildcard.h"
#include "editions/edition.h"
#include "platform/filesys.h"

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

  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // The platform has reported the failure; the directories below it
    // cannot be made either, and the caller's open reports the file.
    if (makeDirReported(it->c_str(), 0) != 0) return;
    std::fprintf(stderr, _("Vok: creating directory %s\n"), it->c_str());
  }
}
