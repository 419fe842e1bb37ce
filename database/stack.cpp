// The directory stack. The stack file holds "lastadded current" on its first
// line and then the slots in slot order, one directory per line.
#include "database/stack.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "containers/guards.h"
#include "database/filelock.h"
#include "database/listfile.h"
#include "database/parentdirs.h"
#include "database/replacefile.h"
#include "platform/hostfile.h"
#include "platform/platform.h"
#include "ui/chooser.h"

namespace {

// Marks the stack as holding nothing that was loaded.
void markEmpty(VokStack stack) {
  VokStackSetLastadded(-1, stack);
  VokStackSetCurrent(-1, stack);
}

// Reads the directory lines after the numbers, up to maxsize of them. A read
// error ends them as the end of the file does. A line ends at its first NUL,
// as in every list file; one that is empty then is skipped, since a slot
// without a directory would break the file.
void loadDirectories(VokStack stack, FILE* file) {
  char line[DD_MAXPATH];
  while (!feof(file) && !ferror(file) &&
         VokStackCount(stack) < static_cast<unsigned>(VokStackMaxsize(stack))) {
    if (vok_getline(line, DD_MAXPATH, file) > 0 && line[0] != '\0') addToVokStackDir(textNew(line), stack);
  }
}

// The write message with the system's text for err.
void reportWriteFailure(const char* path, int err) {
  fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, strerror(err != 0 ? err : EIO));
}

// Whether a slot number lies inside the slots in use.
bool inRange(long slot, VokStack stack) {
  return slot >= 0 && static_cast<unsigned long>(slot) < VokStackCount(stack);
}

// The file's content: the numbers, then the slots in slot order.
std::string stackContent(VokStack stack) {
  std::string out =
      std::to_string(VokStackLastadded(stack)) + " " + std::to_string(VokStackCurrent(stack)) + "\n";
  for (unsigned slot = 0; slot < VokStackCount(stack) && slot < static_cast<unsigned>(VokStackMaxsize(stack));
       ++slot) {
    out += VokStackAt(slot, stack);
    out += '\n';
  }
  return out;
}

// Writes the file's content to a stream.
void writeStack(FILE* out, VokStack stack) { fputs(stackContent(stack).c_str(), out); }

// What this run knows of the stack file: its content as the run read it (or
// last wrote it), and the directories the run recorded since. Two runs at
// once each read the file at their start and write it at their end; the
// later one, finding the file changed under it, writes its own changes over
// what the other wrote instead of its stale copy.
struct StackHistory {
  std::string path;  // the file read; empty while none was
  std::string content;
  std::vector<std::string> recorded;
  std::vector<text> retired;  // texts a merge took out; callers may still hold them
};
StackHistory& history() {
  static StackHistory* h = new StackHistory;  // never destroyed: the retired texts stay reachable
  return *h;
}

// The directory slot of the stack holding dir, or -1.
int slotOf(const char* dir, VokStack stack) {
  for (unsigned i = 0; i < VokStackCount(stack); ++i)
    if (strcmp(VokStackAt(i, stack), dir) == 0) return static_cast<int>(i);
  return -1;
}

// Puts a directory in the slot after the newest one, wrapping at maxsize.
void recordInto(VokStack stack, const char* directory) {
  int slot = VokStackLastadded(stack) + 1;
  // A record that was never loaded says 0 with no slots: never leave a hole.
  if (slot > static_cast<int>(VokStackCount(stack))) slot = static_cast<int>(VokStackCount(stack));
  if (slot >= VokStackMaxsize(stack)) slot = 0;
  VokStackSetLastadded(slot, stack);
  VokStackSetCurrent(slot, stack);
  text old = VokStackAt(static_cast<unsigned>(slot), stack);
  putElementAtVokStackDir(textNew(directory), static_cast<unsigned>(slot), stack);
  free(old);
}

// Puts this run's changes onto the stack another run wrote (fresh): the
// directories it recorded, then its current directory where fresh holds it.
// stack then takes fresh's content; its old texts stay alive.
void mergeInto(VokStack stack, VokStack fresh) {
  StackHistory& h = history();
  for (const std::string& dir : h.recorded) recordInto(fresh, dir.c_str());
  if (h.recorded.empty() && inRange(VokStackCurrent(stack), stack)) {
    int at = slotOf(VokStackAt(static_cast<unsigned>(VokStackCurrent(stack)), stack), fresh);
    if (at >= 0) VokStackSetCurrent(at, fresh);
  }
  for (unsigned i = 0; i < VokStackCount(stack); ++i) h.retired.push_back(VokStackAt(i, stack));
  setSizeOfVokStackDir(stack, 0);
  VokStackCopyDeep(fresh, stack);
  VokStackSetLastadded(VokStackLastadded(fresh), stack);
  VokStackSetCurrent(VokStackCurrent(fresh), stack);
}

// Writes the stack over the file itself, for a file whose directory takes no
// new file; a failed write is told.
bool rewriteInPlace(const char* path, VokStack stack) {
  FILE* out = openWithCheck(path, "w", 0);
  if (out == nullptr) return false;  // the open has told why
  writeStack(out, stack);
  errno = 0;
  bool written = fflush(out) == 0 && !ferror(out);
  int err = errno;
  if (fclose(out) != 0 && written) {
    written = false;
    err = errno;
  }
  if (!written) reportWriteFailure(path, err);
  return written;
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

namespace {

// Fills the stack from its file; a missing or unparsable file leaves it
// empty, the latter told unless quiet.
void loadFrom(VokStack stack, const char* path, bool quiet) {
  if (VokStackMaxsize(stack) <= 0) {
    markEmpty(stack);
    return;
  }
  // A mark an editor may have put in front would make the numbers unreadable
  // and the stack lost at the next save: it is passed over.
  int mark = kEncodingBytes;
  vok::FileGuard in(openWithCheckBom(path, "r", 1, &mark));
  if (!in) {
    markEmpty(stack);
    return;
  }
  // Read as long, so that a number beyond int (or beyond the 16-bit
  // edition's ints) is out of range as it stands and never wraps into a slot
  // number ("4294967297" read as an int is 1).
  long lastadded = 0;
  long current = 0;
  if (fscanf(in.get(), "%ld %ld", &lastadded, &current) < 2) {
    if (!quiet) fprintf(stderr, "%s", _("Vok: Error parsing stack\n"));
    markEmpty(stack);
    return;
  }
  loadDirectories(stack, in.get());
  if (VokStackCount(stack) == 0) {
    markEmpty(stack);
    return;
  }
  VokStackSetLastadded(inRange(lastadded, stack) ? static_cast<int>(lastadded) : 0, stack);
  VokStackSetCurrent(inRange(current, stack) ? static_cast<int>(current) : 0, stack);
}

// How a write of the stack file ended.
enum class Written { kDone, kFailed, kFileAppeared };

// True when the open file fd (the locked stack file) holds exactly content,
// byte for byte: writing it again would leave the same file.
bool fileHolds(int fd, const std::string& content) {
  if (fd < 0) return false;
  std::string bytes(content.size() + 1, '\0');  // one byte more shows a longer file
  long long got = hostReadAt(fd, &bytes[0], bytes.size(), 0);
  return got == static_cast<long long>(content.size()) && bytes.compare(0, content.size(), content) == 0;
}

// Writes the stack to its file, the file's lock held (lockFd, the open
// file, or -1); a file that was missing is only made when it still is (else
// kFileAppeared). kFailed after the message.
Written writeStackFile(VokStack stack, const char* path, bool missing, int lockFd) {
  // A replacement asks only the directory for permission: a stack file its
  // owner made read-only stays as it is, as an open for writing refuses it.
  const char* host = hostPathOf(path);
  HostFileStatus st;
  int refusal = hostFileStatus(host, &st) == 0 && st.regular ? hostWriteRefusal(host) : 0;
  if (refusal != 0) {
    reportWriteFailure(path, refusal);
    return Written::kFailed;
  }
  // A file that already holds every byte of the stack (a run that moved
  // nowhere new, the second save of a stack move) is left as it is: a
  // replacement would make and flush to the disk a copy of it.
  if (!missing && fileHolds(lockFd, stackContent(stack))) return Written::kDone;
  vok::ReplacingFile file(path);
  if (!file.ok()) {
    // No new file may be made beside it, but the file itself may be writable.
    if (file.error() == EACCES || file.error() == EPERM)
      return rewriteInPlace(path, stack) ? Written::kDone : Written::kFailed;
    reportWriteFailure(path, file.error());
    return Written::kFailed;
  }
  writeStack(file.stream(), stack);
  if (file.commit(missing)) return Written::kDone;
  if (missing && file.error() == EEXIST) return Written::kFileAppeared;
  reportWriteFailure(path, file.error());
  return Written::kFailed;
}

// One locked save: the file's content as it is now, this run's changes on
// it when another run changed it, the new content in place.
Written saveLocked(VokStack stack, const char* path) {
  vok::DataFileLock lock(path, vok::DataFileLock::Missing::kNoLock);
  bool missing = lock.fd() < 0 && lock.error() == 0;
  StackHistory& h = history();
  if (h.path == path) {
    VokStack fresh = VokStackNew(VokStackMaxsize(stack));
    loadFrom(fresh, path, true);
    if (stackContent(fresh) != h.content) mergeInto(stack, fresh);
    VokStackRelease(fresh, 1);
  }
  return writeStackFile(stack, path, missing, lock.fd());
}

}  // namespace

// Records a directory in the slot after the newest one, wrapping at maxsize.
// No directory records nothing: a slot without one would break the file.
int stackRecordDir(VokStack stack, const char* directory) {
  if (!stack || !directory) return 0;
  recordInto(stack, directory);
  history().recorded.push_back(directory);
  return 0;
}

// Fills the stack from its file; a missing or unparsable file leaves it empty.
int stackLoad(VokStack stack, const char* path) {
  if (!stack) return 0;
  loadFrom(stack, path, false);
  StackHistory& h = history();
  h.path = path != nullptr ? path : "";
  h.content = stackContent(stack);
  h.recorded.clear();
  return 0;
}

// Rewrites the stack file from the record, holding the file's lock from the
// look at what is there to the new content in place. When another run
// changed the file since this one read it, this run's changes go onto that
// content. The new content replaces the file only once all of it is written,
// so a failed write (a full disk) leaves the stack of the earlier runs.
int stackSave(VokStack stack, const char* path) {
  if (!stack || !path || VokStackMaxsize(stack) <= 0) return 0;
  makeParentDirs(path);
  // A missing file has no lock to take: it is made only while it is still
  // missing, and one another run made meanwhile is saved over as above.
  Written written = saveLocked(stack, path);
  for (int again = 0; written == Written::kFileAppeared && again < 10; ++again)
    written = saveLocked(stack, path);
  StackHistory& h = history();
  if (written == Written::kDone && h.path == path) {
    h.content = stackContent(stack);
    h.recorded.clear();
  }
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
