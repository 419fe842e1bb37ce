// The host's file calls under the data-safety rules of the database: the
// whole-file lock, the checked write, the new file made beside a target and
// put in its place, the sync that makes it durable, and the stop signals
// that must not leave a new file or a cut append behind. The rules
// themselves (what is locked when, what is taken back) are the database's;
// these functions only name the host's steps, so the common code reads the
// same for every edition. Paths are host paths (hostPathOf already applied);
// a file is held by its descriptor. A failing call leaves errno set.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// What the host says of a file (links followed).
struct HostFileStatus {
  bool regular = false;
  bool directory = false;
  unsigned long long device = 0, inode = 0;  // the file's identity
  long long size = 0;
  unsigned mode = 0;  // permission bits
  unsigned owner = 0, group = 0;
};

// 0 with *status filled, else the errno of the failure.
int hostFileStatus(const char* hostPath, HostFileStatus* status);
int hostOpenFileStatus(int fd, HostFileStatus* status);
// 0 when this process may write the existing file, else the errno of the refusal.
int hostWriteRefusal(const char* hostPath);

// ---- Locks and appends ----
// Opens the file for its lock: read and append where allowed, else read
// only, else write only; never waits in the open itself (a pipe planted at
// the name); makes a missing file with create. The descriptor, or -1.
int hostOpenForLock(const char* hostPath, bool create);
// Waits for the whole-file lock on fd; false when the file system keeps none.
bool hostWaitForLock(int fd);
// True when fd was opened for reading only.
bool hostOpenedReadOnly(int fd);
// Writes all of n bytes, retrying short writes and interruptions.
bool hostWriteAll(int fd, const char* buffer, size_t n);
// Reads up to n bytes at offset at; the count, or -1 (interruptions retried).
long long hostReadAt(int fd, void* buffer, size_t n, long long at);
// Cuts or extends the open file to size bytes; 0 or -1. Safe in a signal handler.
int hostTruncate(int fd, long long size);
// Writes out the stream's buffer, then cuts its file to size bytes; 0 or -1.
int hostTruncateStream(FILE* stream, long long size);
// Closes the descriptor; 0 or -1.
int hostClose(int fd);

// ---- New files and their replacement of a target ----
// The name a chain of links at hostPath ends at (the path itself when it is
// no link), also when the chain's last link dangles; 0, or the errno.
int hostFinalTarget(const char* hostPath, std::string* target);
// Makes the file exclusively (mode 0600); the descriptor, or -1.
int hostCreateExclusive(const char* hostPath);
// Gives the new file on fd the owner (where allowed) and permission bits of
// like, or with like NULL the mode a new file gets (0666 less the umask); 0 or -1.
int hostTakeOwnerAndMode(int fd, const HostFileStatus* like);
// A text-mode stream over fd whose write function writes all of a buffer;
// a failure calls noteError(owner, errno) and sets the stream's error flag.
// Closing the stream leaves fd open. NULL on failure.
FILE* hostCheckedStream(int fd, void (*noteError)(void* owner, int err), void* owner);
// Makes the data written to fd, or to a stream's file, durable; 0 or -1.
int hostSyncFile(int fd);
int hostSyncStream(FILE* stream);
// Makes the renames in dir (ending in '/', or "" for the current one)
// durable; a directory that cannot be synced changes nothing.
void hostSyncDirectory(const std::string& dir);
// Renames from over to; 0 or -1.
int hostRename(const char* from, const char* to);
// Gives the file from the second name to, failing (EEXIST) when a file has
// it; 0 or -1.
int hostLink(const char* from, const char* to);
// Removes the name; 0 or -1. Safe in a signal handler.
int hostRemove(const char* hostPath);
// Hands each name in dir (ending in '/', or "" for the current one) to found;
// a directory that cannot be read gives none.
void hostForEachName(const std::string& dir, void (*found)(const char* name, void* data), void* data);

// ---- This run ----
// This machine's name, or "" when it has none.
std::string hostMachineName();
// This process's number.
long hostProcessId();
// True when no process numbered pid exists on this machine.
bool hostProcessGone(long pid);
// Sets handler for the signals that stop the program (interrupt, terminate,
// hang-up) where they are at their default; an ignored one stays ignored.
void hostWatchStopSignals(void (*handler)(int));
// From a stop handler: ends the program by the signal it caught.
void hostStopBySignal(int signal);
// The longest path a pending name may have.
constexpr size_t kHostPathMax = 4096;
