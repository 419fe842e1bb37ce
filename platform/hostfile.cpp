// The host's file operations the common code needs beyond the C library's
// streams: an existence test, a write-permission test, the guarded open of a
// file in a directory other users may write to, and the steps of the data
// files' locks and safe replacement (platform/hostfile.h). Both platform
// layers run on this host, so both take these as they are.
#include "platform/hostfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// The system's answer for the program path: no such file.
int pathIsMissing(const char* path) {
  struct stat st;
  return stat(hostPathOf(path), &st) != 0 && errno == ENOENT ? 1 : 0;
}

// The path as given exists and its owner's permissions refuse writing to it.
int existsReadOnly(const char* path) {
  const char* host = hostPathOf(path);
  return access(host, F_OK) == 0 && access(host, W_OK) != 0 ? 1 : 0;
}

// A link planted at the name is not followed; the file must be a regular
// file of our own with one name, and is emptied only once it passed.
FILE* openOwnFileEmptied(const char* path) {
  int fd = open(hostPathOf(path), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
  if (!ours || ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) close(fd);
  return stream;
}

// ---- The data-safety steps of the database (see platform/hostfile.h) ----

namespace {

// The status fields the database looks at.
void fillStatus(const struct stat& st, HostFileStatus* status) {
  status->regular = S_ISREG(st.st_mode);
  status->directory = S_ISDIR(st.st_mode);
  status->device = st.st_dev;
  status->inode = st.st_ino;
  status->size = st.st_size;
  status->mode = st.st_mode & 07777;
  status->owner = st.st_uid;
  status->group = st.st_gid;
}

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path walk

// The directory part of a path with its trailing '/', or "" for a bare name.
std::string directoryPrefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows a chain of links by hand, for a chain whose last link dangles
// (realpath cannot resolve it): the result is the name the chain ends at.
int followDanglingChain(const std::string& start, std::string* out) {
  std::string cur = start;
  for (int hops = 0; hops < kMaxLinkHops; ++hops) {
    struct stat st;
    if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = cur;
      return 0;
    }
    char link[PATH_MAX];
    ssize_t n = readlink(cur.c_str(), link, sizeof link - 1);
    if (n < 0) return errno;
    link[n] = '\0';
    cur = link[0] == '/' ? std::string(link) : directoryPrefix(cur) + link;
  }
  return ELOOP;
}

// The mode a newly created file gets: 0666 less the process's umask.
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

struct StreamCookie {
  int fd;
  void (*noteError)(void*, int);
  void* owner;
};

// The stream's write function: a failure is noted with its errno and makes
// the stream's error flag set (a short count).
ssize_t cookieWrite(void* cookie, const char* buffer, size_t n) {
  auto* c = static_cast<StreamCookie*>(cookie);
  if (hostWriteAll(c->fd, buffer, n)) return static_cast<ssize_t>(n);
  c->noteError(c->owner, errno);
  return 0;
}

// The descriptor outlives the stream (it is synced after fclose).
int cookieClose(void* cookie) {
  delete static_cast<StreamCookie*>(cookie);
  return 0;
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

int hostFileStatus(const char* hostPath, HostFileStatus* status) {
  struct stat st;
  if (stat(hostPath, &st) != 0) return errno;
  fillStatus(st, status);
  return 0;
}

int hostOpenFileStatus(int fd, HostFileStatus* status) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  fillStatus(st, status);
  return 0;
}

// As an open for writing would decide it: by the effective ids.
int hostWriteRefusal(const char* hostPath) {
  return faccessat(AT_FDCWD, hostPath, W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int hostOpenForLock(const char* hostPath, bool create) {
  int flags = O_CLOEXEC | O_APPEND | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd = open(hostPath, O_RDWR | flags, 0666);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  int first = errno;  // why the file could not be made, when it is missing
  fd = open(hostPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == EACCES) fd = open(hostPath, O_WRONLY | flags, 0666);
  if (fd < 0 && errno == ENOENT && create) errno = first;
  return fd;
}

// The file system's lock (flock) is advisory, which is all that is needed
// among runs of the program.
bool hostWaitForLock(int fd) {
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool hostOpenedReadOnly(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY; }

bool hostWriteAll(int fd, const char* buffer, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, buffer, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (done == 0) {
      errno = EIO;
      return false;
    }
    buffer += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

long long hostReadAt(int fd, void* buffer, size_t n, long long at) {
  for (;;) {
    ssize_t got = pread(fd, buffer, n, static_cast<off_t>(at));
    if (got >= 0 || errno != EINTR) return got;
  }
}

int hostTruncate(int fd, long long size) { return ftruncate(fd, static_cast<off_t>(size)); }

// Writes out the stream's buffer and cuts its file to size bytes.
int hostTruncateStream(FILE* stream, long long size) {
  return fflush(stream) == 0 ? hostTruncate(fileno(stream), size) : -1;
}

int hostClose(int fd) { return close(fd); }

int hostFinalTarget(const char* hostPath, std::string* target) {
  *target = hostPath;
  struct stat st;
  if (lstat(hostPath, &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  char* resolved = realpath(hostPath, nullptr);
  if (resolved != nullptr) {
    *target = resolved;
    free(resolved);
    return 0;
  }
  int err = errno;
  return err != ENOENT ? err : followDanglingChain(hostPath, target);
}

int hostCreateExclusive(const char* hostPath) {
  return open(hostPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int hostTakeOwnerAndMode(int fd, const HostFileStatus* like) {
  if (like != nullptr && (like->owner != geteuid() || like->group != getegid())) {
    if (fchown(fd, like->owner, like->group) != 0) {
      // only root may give a file away: otherwise the new file stays ours
    }
  }
  return fchmod(fd, like != nullptr ? static_cast<mode_t>(like->mode) : newFileMode());
}

FILE* hostCheckedStream(int fd, void (*noteError)(void* owner, int err), void* owner) {
  auto* cookie = new StreamCookie{fd, noteError, owner};
  FILE* stream = fopencookie(cookie, "w", cookie_io_functions_t{nullptr, cookieWrite, nullptr, cookieClose});
  if (stream == nullptr) {
    int err = errno;
    delete cookie;
    errno = err;
  }
  return stream;
}

int hostSyncFile(int fd) { return fsync(fd); }

int hostSyncStream(FILE* stream) { return fsync(fileno(stream)); }

void hostSyncDirectory(const std::string& dir) {
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

int hostRename(const char* from, const char* to) { return rename(from, to); }

int hostLink(const char* from, const char* to) { return link(from, to); }

int hostRemove(const char* hostPath) { return unlink(hostPath); }

void hostForEachName(const std::string& dir, void (*found)(const char* name, void* data), void* data) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) found(e->d_name, data);
  closedir(d);
}

std::string hostMachineName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

long hostProcessId() { return static_cast<long>(getpid()); }

bool hostProcessGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void hostWatchStopSignals(void (*handler)(int)) {
  for (int sig : kStopSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(sig, handler);
  }
}

void hostStopBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
