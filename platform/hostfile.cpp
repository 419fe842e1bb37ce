// The host's file operations the common code needs beyond the C library's
// streams: an existence test, a write-permission test, and the guarded open
// of a file in a directory other users may write to. Both platform layers
// run on this host, so both take these as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

// The system's answer for the program path: no such file.
int pathIsMissing(const char* path) {
  struct stat st;
  return stat(hostPathOf(path), &st) != 0 && errno == ENOENT ? 1 : 0;
}

// The path as given exists and its owner's permissions refuse writing to it.
int existsReadOnly(const char* path) { return access(path, F_OK) == 0 && access(path, W_OK) != 0 ? 1 : 0; }

// A link planted at the name is not followed; the file must be a regular
// file of our own with one name, and is emptied only once it passed.
FILE* openOwnFileEmptied(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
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
