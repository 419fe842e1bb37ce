// Locks on the program's data files (tree, extra, ban, alias and stack
// files), so that two runs at once (two shells in two terminals) take turns
// over a file instead of losing each other's changes: a read-modify-write
// holds the lock from before its read until its new content is in place, an
// append for the one write of its lines. The lock is the host's whole-file
// lock on the file itself; a rewrite renames a new file into place, so a run
// that waited on the old file sees that the name now leads elsewhere and
// takes the lock again on the file the name leads to.
#pragma once
#include <string>

namespace vok {

class DataFileLock {
 public:
  enum class Missing { kNoLock, kCreate };
  // Waits for the lock on the file at the program path. A missing file is
  // made (empty) with kCreate, else left missing and not locked. A file
  // system without locks gives no lock and no error: the cycle goes on.
  DataFileLock(const char* programPath, Missing missing);
  ~DataFileLock();
  DataFileLock(const DataFileLock&) = delete;
  DataFileLock& operator=(const DataFileLock&) = delete;

  // The locked file's descriptor (open for reading and, where allowed,
  // writing in append mode), or -1.
  int fd() const { return fd_; }
  // errno of a failed open, 0 when the file was locked or is missing.
  int error() const { return error_; }

 private:
  void takeLock(const char* hostPath, Missing missing);

  int fd_ = -1;
  int error_ = 0;
  bool held_ = false;  // false for a nested lock: an outer one of this run holds the file
  unsigned long long device_ = 0, inode_ = 0;
};

// How an append rewrites a UTF-16 file as UTF-8 before it adds to it: with
// the UTF-8 mark (tree and list files, whose readers follow it), or without
// (the alias file, whose reader takes its first bytes for the first alias).
enum class Utf16Rewrite { kWithMark, kWithoutMark };

// Appends whole lines (content ends in a line end) to the data file under
// its lock, making the file when missing. A file whose last line has no
// line end gets one first, so the new lines never join a cut one. The lines
// go in one write; a write that fails or is cut short is taken back, so the
// file holds all of them or none. Returns 0, the errno of the failure, or
// one of the codes below.
//
// The lines are UTF-8 (or bytes), and the program writes no UTF-16, so a file
// that is UTF-16 (mark FF FE or FE FF) is never added to as it stands: the
// Unicode editions rewrite it whole as UTF-8 together with the new lines,
// under the same lock, through a new file renamed into place, when every line
// converts unchanged; otherwise, and always in the byte editions, which
// cannot read it, the file is left as it is and nothing is added.
int appendToDataFile(const char* programPath, const std::string& content,
                     Utf16Rewrite rewrite = Utf16Rewrite::kWithMark);

// appendToDataFile left a UTF-16 file as it was: this edition does not read
// UTF-16, or a line of the file cannot be converted.
constexpr int kAppendUtf16NotRead = -1;
constexpr int kAppendUtf16NotConverted = -2;
// What follows "Unable to write file %s: " for a result of appendToDataFile:
// the system's text for an errno value, else the reason the file was left.
const char* appendFailureText(int result);

// Notes an append in progress (file, size before it) for the signal handler
// that ends a stopped run; see replacefile.cpp.
void notePendingAppend(int fd, long long sizeBefore);
void forgetPendingAppend();

}  // namespace vok
