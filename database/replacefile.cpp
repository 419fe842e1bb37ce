// Safe replacement of a data file. The new content is written to a file of
// its own in the target's directory (created exclusively, mode 0600, then given
// the final mode) through a stream whose write function records the system's
// error, so a full disk is reported with its real cause. commit() checks every
// step (the stream's error flag, fflush, fclose, fsync, close) and only then
// renames the new file over the target; any failure removes the new file.
// The host's steps are in platform/hostfile.h.
#include "database/replacefile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "database/filelock.h"
#include "platform/hostfile.h"
#include "platform/platform.h"

namespace vok {
namespace {

// New files not yet in place, removed when the program is stopped by a
// signal (Ctrl-C during a scan) so that none is left beside the target; and
// the append in progress, taken back to its old size by the same handler.
constexpr int kPendingSlots = 4;
char pendingNames[kPendingSlots][kHostPathMax];
volatile sig_atomic_t pendingUsed[kPendingSlots];
volatile sig_atomic_t appendFd = -1;
long long appendSize = 0;

// Removes the pending new files and takes back a cut append, then lets the
// signal end the program.
void removePendingAndStop(int signal) {
  for (int i = 0; i < kPendingSlots; ++i)
    if (pendingUsed[i]) hostRemove(pendingNames[i]);
  if (appendFd >= 0 && hostTruncate(appendFd, appendSize) != 0) {
    // nothing more can be done in a handler: the next append mends the end
  }
  hostStopBySignal(signal);
}

// Sets the handler for the signals that stop the program, where the program
// left them at their default (an ignored signal stays ignored). It is set
// before any file it must remove can exist.
void watchStopSignals() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  hostWatchStopSignals(removePendingAndStop);
}

// Notes a name as pending before the file is made, so that no signal finds
// it made but unnoted; the slot, or -1 when none is free.
int notePending(const std::string& name) {
  watchStopSignals();
  if (name.size() >= kHostPathMax) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i]) continue;
    std::memcpy(pendingNames[i], name.c_str(), name.size() + 1);
    pendingUsed[i] = 1;
    return i;
  }
  return -1;
}

// The new file is in place or gone: nothing to remove any more.
void forgetPending(const std::string& name) {
  for (int i = 0; i < kPendingSlots; ++i)
    if (pendingUsed[i] && name == pendingNames[i]) pendingUsed[i] = 0;
}

// New files are named ".vok-new-HOST-PID-XXXXXX": the name says which run on
// which machine made it, so that a later run can tell a file left by a run
// that was killed (SIGKILL leaves no chance to remove it) from one that a
// live run is still writing.
const char kNewPrefix[] = ".vok-new-";

// This machine's name as it goes into a file name ('-' and '/' left out).
std::string hostTag() {
  const std::string name = hostMachineName();
  std::string tag;
  for (const char* c = name.c_str(); *c != '\0' && tag.size() < 64; ++c)
    if (*c != '-' && *c != '/') tag += *c;
  return tag.empty() ? "host" : tag;
}

// The prefix of the new files this process makes: ".vok-new-HOST-PID-".
std::string ownPrefix() { return kNewPrefix + hostTag() + "-" + std::to_string(hostProcessId()) + "-"; }

// The run that made a new file named name (without its directory) is known
// to be gone: made on this machine by a process that no longer exists.
bool leftByDeadRun(const char* name, const std::string& host) {
  size_t prefix = sizeof kNewPrefix - 1;
  if (std::strncmp(name, kNewPrefix, prefix) != 0) return false;
  const char* rest = name + prefix;
  if (std::strncmp(rest, host.c_str(), host.size()) != 0 || rest[host.size()] != '-') return false;
  const char* digits = rest + host.size() + 1;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || pid <= 0 || std::strlen(end + 1) != 6) return false;
  return hostProcessGone(pid);
}

// Removes from dir (with its trailing '/', or "" for the current one) the
// new files that killed runs of this machine left there; a live run's file
// is never touched.
void removeLeftovers(const std::string& dir) {
  struct Look {
    const std::string& dir;
    const std::string host;
  } look{dir, hostTag()};
  hostForEachName(
      dir,
      [](const char* name, void* data) {
        auto* l = static_cast<Look*>(data);
        if (leftByDeadRun(name, l->host)) hostRemove((l->dir + name).c_str());
      },
      &look);
}

// Makes a new file dir + ".vok-new-HOST-PID-XXXXXX" exclusively (mode 0600),
// noted as pending before it exists; the descriptor, or -1 with errno set.
int makeNewFile(const std::string& dir, std::string* name) {
  static unsigned counter = 0;
  const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned seed = static_cast<unsigned>(std::rand()) ^ (++counter * 2654435761u) ^
                    static_cast<unsigned>(hostProcessId());
    std::string candidate = dir + ownPrefix();
    for (int i = 0; i < 6; ++i, seed /= 36) candidate += kLetters[seed % 36];
    notePending(candidate);
    int fd = hostCreateExclusive(candidate.c_str());
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    int err = errno;
    forgetPending(candidate);
    errno = err;
    if (err != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The directory part of a path with its trailing '/', or "" for a bare name.
std::string directoryPrefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The stream's note of a write failure.
void noteStreamError(void* owner, int err) { static_cast<ReplacingFile*>(owner)->noteWriteError(err); }

}  // namespace

// Notes an append in progress for the signal handler.
void notePendingAppend(int fd, long long sizeBefore) {
  watchStopSignals();
  appendSize = sizeBefore;
  appendFd = fd;
}

// The append is over.
void forgetPendingAppend() { appendFd = -1; }

// Resolves the target and opens the new file beside it.
ReplacingFile::ReplacingFile(const char* target) {
  if (target == nullptr || *target == '\0') {
    error_ = target == nullptr ? EINVAL : ENOENT;
    return;
  }
  if (resolveTarget(target)) createBeside();
}

// Without a commit the target stays as it was.
ReplacingFile::~ReplacingFile() { discard(); }

// Decides which file is replaced: the path itself, or the end of its links.
bool ReplacingFile::resolveTarget(const char* programPath) {
  // "" names nothing (a missing drive, a share not mounted): its directory
  // part is not the current directory, so nothing is made or tidied there.
  const char* hostPath = hostPathOf(programPath);
  if (*hostPath == '\0') {
    fail(ENOENT);
    return false;
  }
  if (int err = hostFinalTarget(hostPath, &target_)) {
    fail(err);
    return false;
  }
  return true;
}

// Creates the new file beside the target and opens the stream on it.
bool ReplacingFile::createBeside() {
  HostFileStatus st;
  bool exists = hostFileStatus(target_.c_str(), &st) == 0;
  if (exists && !st.regular) {
    // never put a regular file in place of a directory or a device
    fail(st.directory ? EISDIR : EINVAL);
    return false;
  }
  // A rename needs only the directory's permission: a file its owner made
  // read-only is refused here, as an open for writing would refuse it.
  if (int err = exists ? hostWriteRefusal(target_.c_str()) : 0) {
    fail(err);
    return false;
  }
  removeLeftovers(directoryPrefix(target_));
  fd_ = makeNewFile(directoryPrefix(target_), &temp_);
  if (fd_ < 0) {
    fail(errno);
    return false;
  }
  if (hostTakeOwnerAndMode(fd_, exists ? &st : nullptr) != 0) {
    fail(errno);
    return false;
  }
  stream_ = hostCheckedStream(fd_, noteStreamError, this);
  if (stream_ == nullptr) {
    fail(errno);
    return false;
  }
  return true;
}

// Keeps the first write failure: later ones are its consequences.
void ReplacingFile::noteWriteError(int err) {
  if (writeError_ == 0) writeError_ = err != 0 ? err : EIO;
}

// Makes the new content durable, then puts it in the target's place.
bool ReplacingFile::commit(bool onlyIfMissing) {
  if (stream_ == nullptr) {
    if (error_ == 0) error_ = EINVAL;  // committed twice
    return false;
  }
  errno = 0;
  bool flushed = fflush(stream_) == 0 && !ferror(stream_);
  int err = writeError_ != 0 ? writeError_ : (errno != 0 ? errno : EIO);
  FILE* stream = stream_;
  stream_ = nullptr;
  if (fclose(stream) != 0 && flushed) {
    flushed = false;
    err = writeError_ != 0 ? writeError_ : (errno != 0 ? errno : EIO);
  }
  if (!flushed) {
    fail(err);
    return false;
  }
  int fd = fd_;
  fd_ = -1;
  if (hostSyncFile(fd) != 0) {
    err = errno;
    hostClose(fd);
    fail(err);
    return false;
  }
  if (hostClose(fd) != 0) {
    fail(errno);
    return false;
  }
  // Appenders wait on the old file while it is renamed over, then find the
  // name leading to the new one (a lock of this run's own is nested).
  DataFileLock lock(target_.c_str(), DataFileLock::Missing::kNoLock);
  if (onlyIfMissing) return linkIntoPlace();
  if (hostRename(temp_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    return false;
  }
  forgetPending(temp_);
  temp_.clear();
  hostSyncDirectory(directoryPrefix(target_));
  return true;
}

// Gives the written new file the target's name unless a file has it.
bool ReplacingFile::linkIntoPlace() {
  if (hostLink(temp_.c_str(), target_.c_str()) != 0) {
    // A file system without hard links: the name is taken by a rename.
    int err = errno;
    if (err == EEXIST || hostRename(temp_.c_str(), target_.c_str()) != 0) {
      fail(err == EEXIST ? err : errno);
      return false;
    }
    forgetPending(temp_);
    temp_.clear();
    hostSyncDirectory(directoryPrefix(target_));
    return true;
  }
  hostRemove(temp_.c_str());
  forgetPending(temp_);
  temp_.clear();
  hostSyncDirectory(directoryPrefix(target_));
  return true;
}

// Closes and removes the new file, whatever state it is in.
void ReplacingFile::discard() {
  if (stream_ != nullptr) fclose(stream_);
  stream_ = nullptr;
  if (fd_ >= 0) hostClose(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    hostRemove(temp_.c_str());
    forgetPending(temp_);
  }
  temp_.clear();
}

// Records the first error and drops the new file.
void ReplacingFile::fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
  discard();
}

}  // namespace vok

namespace {

// The open replacements of the C-like entry, found by their stream.
std::vector<std::unique_ptr<vok::ReplacingFile>>& openReplacements() {
  static std::vector<std::unique_ptr<vok::ReplacingFile>> files;
  return files;
}

// Takes the replacement that owns stream out of the table (NULL when none).
std::unique_ptr<vok::ReplacingFile> takeReplacement(FILE* stream) {
  auto& files = openReplacements();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if ((*it)->stream() == stream) {
      auto file = std::move(*it);
      files.erase(it);
      return file;
    }
  }
  return nullptr;
}

}  // namespace

// Starts a replacement; the stream stands for it until commit or abandon.
FILE* replaceFileOpen(const char* target) {
  auto file = std::make_unique<vok::ReplacingFile>(target);
  if (!file->ok()) {
    errno = file->error();
    return nullptr;
  }
  FILE* stream = file->stream();
  openReplacements().push_back(std::move(file));
  return stream;
}

// Commits the replacement that stream belongs to.
int replaceFileCommit(FILE* stream) {
  auto file = takeReplacement(stream);
  if (file == nullptr) {
    errno = EINVAL;
    return 0;
  }
  if (file->commit()) return 1;
  errno = file->error();
  return 0;
}

// Drops the replacement that stream belongs to; the target is untouched.
void replaceFileAbandon(FILE* stream) { takeReplacement(stream); }
