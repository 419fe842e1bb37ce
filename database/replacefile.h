// Safe replacement of a data file: the new content goes into a fresh file
// beside the target and is renamed over it only once every byte is known to be
// on disk, so a full disk or a crash never leaves a half-written database.
// A symbolic link to the target stays a link: the file it points to is
// replaced. The replaced file keeps its permission bits; a file that may not
// be written (read-only to us) is not replaced at all.
#pragma once
#include <cstdio>
#include <string>

namespace vok {

class ReplacingFile {
 public:
  // Opens the new file; ok() tells whether that worked, error() why not.
  explicit ReplacingFile(const char* target);
  ~ReplacingFile();  // removes the new file unless commit() succeeded
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool ok() const { return stream_ != nullptr; }
  // The text-mode stream to write the content through (NULL when !ok()).
  FILE* stream() const { return stream_; }
  // Flushes, syncs and renames over the target. Returns false, with error()
  // set and the target untouched, when any write or step failed. With
  // onlyIfMissing the new file takes the name only while no file has it
  // (else error() is EEXIST).
  bool commit(bool onlyIfMissing = false);
  // Drops the new file; the target stays as it was.
  void discard();
  // errno of the first failure, 0 when none.
  int error() const { return error_; }
  // The file that commit() replaces (the end of a link chain).
  const std::string& target() const { return target_; }

  // Called by the stream's write function; records the first failure.
  void noteWriteError(int err);

 private:
  bool resolveTarget(const char* path);
  bool createBeside();
  bool linkIntoPlace();
  void fail(int err);

  std::string target_;
  std::string temp_;  // empty while no new file exists
  int fd_ = -1;
  FILE* stream_ = nullptr;
  int error_ = 0;
  int writeError_ = 0;
};

}  // namespace vok

// C-like entry for writers that only keep a FILE*: replaceFileOpen gives a
// stream (NULL with errno set), replaceFileCommit ends it and returns 1 on
// success, 0 with errno set (the target untouched); replaceFileAbandon drops it.
FILE* replaceFileOpen(const char* target);
int replaceFileCommit(FILE* stream);
void replaceFileAbandon(FILE* stream);
