// The directory stack. The stack file holds "lastadded current" on its first
// line and then the slots in slot order, one directory per line.
#include "database/stack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "containers/i18n.h"
#include "database/listfile.h"
#include "database/parentdirs.h"
#include "database/replacefile.h"
#include "platform/platform.h"
#include "ui/chooser.h"

namespace {

// Marks the stack as holding nothing that was loaded.
void markEmpty(VokStack stack) {
  VokStackSetLastadded(-1, stack);
  VokStackSetCurrent(-1, stack);
}

// Closes a stream on every way out.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) fclose(file);
  }
};

// Reads the directory lines after the numbers, up to maxsize of them. A read
// error ends them as the end of the file does.
void loadDirectories(VokStack stack, FILE* file) {
  char line[DD_MAXPATH];
  while (!feof(file) && !ferror(file) &&
         VokStackCount(stack) < static_cast<unsigned>(VokStackMaxsize(stack))) {
    if (vok_getline(line, DD_MAXPATH, file) > 0) addToVokStackDir(textNew(line), stack);
  }
}

// The write message with the system's text for err.
void reportWriteFailure(const char* path, int err) {
  fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, strerror(err != 0 ? err : EIO));
}

// The file's content: the numbers, then the slots in slot order.
void writeStack(FILE* out, VokStack stack) {
  fprintf(out, "%d %d\n", VokStackLastadded(stack), VokStackCurrent(stack));
  for (unsigned slot = 0; slot < VokStackCount(stack) && slot < static_cast<unsigned>(VokStackMaxsize(stack));
       ++slot) {
    fprintf(out, "%s\n", VokStackAt(slot, stack));
  }
}

// Writes the stack over the file itself, for a file whose directory takes no
// new file; a failed write is told.
void rewriteInPlace(const char* path, VokStack stack) {
  FILE* out = openWithCheck(path, "w", 0);
  if (out == nullptr) return;  // the open has told why
  writeStack(out, stack);
  errno = 0;
  bool written = fflush(out) == 0 && !ferror(out);
  int err = errno;
  if (fclose(out) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) reportWriteFailure(path, err);
}

// Whether a slot number lies inside the slots in use.
bool inRange(int slot, VokStack stack) {
  return slot >= 0 && static_cast<unsigned>(slot) < VokStackCount(stack);
}

// A stack that has something to move over: not NULL, not empty, not overfull.
bool canMove(VokStack stack) {
  if (!stack || VokStackCount(stack) == 0) return false;
  return VokStackMaxsize(stack) >= 0 && VokStackCount(stack) <= static_cast<unsigned>(VokStackMaxsize(stack));
}

// n steps on a ring of size slots, as 0 to size - 1 steps; a negative n
// (an overflowing number on the command line) must not leave the ring.
int stepsWithin(int n, int size) {
  const int steps = n % size;
  return steps < 0 ? steps + size : steps;
}

}  // namespace

// Records a directory in the slot after the newest one, wrapping at maxsize.
// No directory records nothing: a slot without one would break the file.
int stackRecordDir(VokStack stack, const char* directory) {
  if (!stack || !directory) return 0;
  int slot = VokStackLastadded(stack) + 1;
  // A record that was never loaded says 0 with no slots: never leave a hole.
  if (slot > static_cast<int>(VokStackCount(stack))) slot = static_cast<int>(VokStackCount(stack));
  if (slot >= VokStackMaxsize(stack)) slot = 0;
  VokStackSetLastadded(slot, stack);
  VokStackSetCurrent(slot, stack);
  text old = VokStackAt(static_cast<unsigned>(slot), stack);
  putElementAtVokStackDir(textNew(directory), static_cast<unsigned>(slot), stack);
  free(old);
  return 0;
}

// Fills the stack from its file; a missing or unparsable file leaves it empty.
int stackLoad(VokStack stack, const char* path) {
  if (!stack) return 0;
  if (VokStackMaxsize(stack) <= 0) {
    markEmpty(stack);
    return 0;
  }
  // A mark an editor may have put in front would make the numbers unreadable
  // and the stack lost at the next save: it is passed over.
  int mark = kEncodingBytes;
  FileCloser in{openWithCheckBom(path, "r", 1, &mark)};
  if (!in.file) {
    markEmpty(stack);
    return 0;
  }
  int lastadded = 0;
  int current = 0;
  if (fscanf(in.file, "%d %d", &lastadded, &current) < 2) {
    fprintf(stderr, "%s", _("Vok: Error parsing stack\n"));
    markEmpty(stack);
    return 0;
  }
  loadDirectories(stack, in.file);
  if (VokStackCount(stack) == 0) {
    markEmpty(stack);
    return 0;
  }
  VokStackSetLastadded(inRange(lastadded, stack) ? lastadded : 0, stack);
  VokStackSetCurrent(inRange(current, stack) ? current : 0, stack);
  return 0;
}

// Rewrites the stack file from the record. The new content replaces the file
// only once all of it is written, so a failed write (a full disk) leaves the
// stack of the earlier runs as it was.
int stackSave(VokStack stack, const char* path) {
  if (!stack || !path || VokStackMaxsize(stack) <= 0) return 0;
  makeParentDirs(path);
  // A replacement asks only the directory for permission: a stack file its
  // owner made read-only stays as it is, as an open for writing refuses it.
  const char* host = hostPathOf(path);
  struct stat st;
  if (stat(host, &st) == 0 && S_ISREG(st.st_mode) && access(host, W_OK) != 0) {
    reportWriteFailure(path, errno);
    return 0;
  }
  vok::ReplacingFile file(path);
  if (!file.ok()) {
    // No new file may be made beside it, but the file itself may be writable.
    if (file.error() == EACCES || file.error() == EPERM)
      rewriteInPlace(path, stack);
    else
      reportWriteFailure(path, file.error());
    return 0;
  }
  writeStack(file.stream(), stack);
  if (!file.commit()) reportWriteFailure(path, file.error());
  return 0;
}

// Moves n steps back from the current slot, wrapping, and gives that directory.
text stackGoBack(VokStack stack, int n) {
  if (!canMove(stack)) return nullptr;
  const int size = static_cast<int>(VokStackCount(stack));
  int slot = VokStackCurrent(stack) - stepsWithin(n, size);
  if (slot < 0) slot += size;
  VokStackSetCurrent(slot, stack);
  return VokStackAt(static_cast<unsigned>(slot), stack);
}

// Moves n steps forward from the current slot, wrapping, and gives that directory.
text stackGoForward(VokStack stack, int n) {
  if (!canMove(stack)) return nullptr;
  const int size = static_cast<int>(VokStackCount(stack));
  int slot = VokStackCurrent(stack) + stepsWithin(n, size);
  if (slot > size - 1) slot -= size;
  VokStackSetCurrent(slot, stack);
  return VokStackAt(static_cast<unsigned>(slot), stack);
}

// Lets the user pick a stack entry, on the curses screen when it can be used.
int stackChoose(VokStack stack, int useNumbers, int stdoutMode) {
  if (stdoutMode == 0) {
    const int chosen = chooseWithCurses(nullptr, stack, 0, useNumbers);
    if (chosen != kChooseNoCurses) return chosen;
  }
  return chooseOnStdout(nullptr, stack, 0, stdoutMode);
}
