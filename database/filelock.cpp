// Whole-file locks on the data files, and the append that writes whole lines
// under one. See filelock.h for the rule; the host's steps are in
// platform/hostfile.h.
#include "database/filelock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "config/i18n.h"
#include "database/replacefile.h"
#include "database/utf16file.h"
#include "platform/hostfile.h"
#include "platform/platform.h"

namespace vok {
namespace {

// The files this process holds locked, by device and inode: a second lock
// on one of them (a replacement inside a read-modify-write) is nested,
// since a second open file would wait for the first for ever.
std::vector<std::pair<unsigned long long, unsigned long long>>& heldFiles() {
  static std::vector<std::pair<unsigned long long, unsigned long long>> held;
  return held;
}

bool isHeld(unsigned long long device, unsigned long long inode) {
  auto& held = heldFiles();
  return std::find(held.begin(), held.end(), std::make_pair(device, inode)) != held.end();
}

// True when the name still leads to the file open on fd.
bool nameLeadsTo(const char* hostPath, const HostFileStatus& open) {
  HostFileStatus now;
  return hostFileStatus(hostPath, &now) == 0 && now.device == open.device && now.inode == open.inode;
}

// True when the file's last byte is no line end (an empty file has none).
bool endsInCutLine(int fd, long long size) {
  if (size <= 0) return false;
  char last = '\n';
  return hostReadAt(fd, &last, 1, size - 1) == 1 && last != '\n';
}

// The byte order of a file that begins with a UTF-16 mark: 1 little-endian,
// 2 big-endian, 0 when it has none.
int utf16MarkOf(int fd) {
  unsigned char mark[2];
  if (hostReadAt(fd, mark, 2, 0) != 2) return 0;
  if (mark[0] == 0xFF && mark[1] == 0xFE) return 1;
  if (mark[0] == 0xFE && mark[1] == 0xFF) return 2;
  return 0;
}

// Reads the whole file from its first byte into out; false with errno set.
bool readWhole(int fd, std::string* out) {
  out->clear();
  char buffer[65536];
  for (long long at = 0;;) {
    long long got = hostReadAt(fd, buffer, sizeof buffer, at);
    if (got < 0) return false;
    if (got == 0) return true;
    out->append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

// The line of the last UTF-16 file that could not be converted.
long unconvertedLine = 0;

// The append to a UTF-16 file, whose lock the caller holds: the file's lines
// in UTF-8 and then the new ones become its new content, all in one safe
// replacement, or the file stays as it is.
int appendRewritingUtf16(const char* programPath, int fd, bool bigEndian, const std::string& content,
                         Utf16Rewrite rewrite) {
  if (edition::byteText) return kAppendUtf16NotRead;
  std::string bytes;
  if (!readWhole(fd, &bytes)) return errno != 0 ? errno : EIO;
  std::string lines;
  if (!utf16LinesToUtf8(bytes.data() + 2, bytes.size() - 2, bigEndian, &lines, &unconvertedLine))
    return kAppendUtf16NotConverted;
  if (rewrite == Utf16Rewrite::kWithMark) lines.insert(0, "\xEF\xBB\xBF");
  lines += content;
  ReplacingFile file(programPath);
  if (!file.ok()) return file.error();
  if (std::fwrite(lines.data(), 1, lines.size(), file.stream()) != lines.size()) {
    // the stream's error flag is set: commit reports the failure
  }
  return file.commit() ? 0 : file.error();
}

}  // namespace

// Opens, locks and checks that the name still leads to the locked file.
DataFileLock::DataFileLock(const char* programPath, Missing missing) {
  if (programPath == nullptr || *programPath == '\0') return;
  takeLock(hostPathOf(programPath), missing);
}

// The lock goes with the descriptor.
DataFileLock::~DataFileLock() {
  if (fd_ < 0) return;
  if (held_) {
    auto& held = heldFiles();
    auto at = std::find(held.begin(), held.end(), std::make_pair(device_, inode_));
    if (at != held.end()) held.erase(at);
  }
  hostClose(fd_);
}

// The lock loop: a run that waited while another renamed a new file into
// place holds the old one, and starts again on the new one.
void DataFileLock::takeLock(const char* hostPath, Missing missing) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int fd = hostOpenForLock(hostPath, missing == Missing::kCreate);
    if (fd < 0) {
      if (errno != ENOENT) error_ = errno;
      return;
    }
    HostFileStatus st;
    if (int err = hostOpenFileStatus(fd, &st)) {
      error_ = err;
      hostClose(fd);
      return;
    }
    fd_ = fd;
    device_ = st.device;
    inode_ = st.inode;
    if (!st.regular) return;              // only a regular file is a data file to lock
    if (isHeld(device_, inode_)) return;  // nested: the outer lock holds it
    if (!hostWaitForLock(fd)) return;     // no locks here: go on unlocked
    if (nameLeadsTo(hostPath, st)) {
      held_ = true;
      heldFiles().emplace_back(device_, inode_);
      return;
    }
    hostClose(fd);
    fd_ = -1;
  }
}

// The append of whole lines; see filelock.h.
int appendToDataFile(const char* programPath, const std::string& content, Utf16Rewrite rewrite) {
  DataFileLock lock(programPath, DataFileLock::Missing::kCreate);
  int fd = lock.fd();
  if (fd < 0) return lock.error() != 0 ? lock.error() : ENOENT;
  if (hostOpenedReadOnly(fd)) return EACCES;
  HostFileStatus st;
  if (int err = hostOpenFileStatus(fd, &st)) return err;
  if (int order = utf16MarkOf(fd)) return appendRewritingUtf16(programPath, fd, order == 2, content, rewrite);
  std::string lines = endsInCutLine(fd, st.size) ? "\n" + content : content;
  notePendingAppend(fd, st.size);
  bool written = hostWriteAll(fd, lines.data(), lines.size());
  int err = errno;
  if (!written && hostTruncate(fd, st.size) != 0) {
    // the lines stay cut: the next append starts with a line end
  }
  forgetPendingAppend();
  return written ? 0 : (err != 0 ? err : EIO);
}

// The reason text of an append's result.
const char* appendFailureText(int result) {
  static char reason[256];
  if (result == kAppendUtf16NotRead)
    return _("it is UTF-16, which this edition does not read; left as it is, nothing added.");
  if (result == kAppendUtf16NotConverted) {
    std::snprintf(
        reason, sizeof reason,
        _("it is UTF-16 and its line %ld cannot be converted to UTF-8; left as it is, nothing added."),
        unconvertedLine);
    return reason;
  }
  return std::strerror(result);
}

}  // namespace vok
