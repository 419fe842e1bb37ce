// The disk scan: the depth-first walk that writes a tree file, its set-up
// (new file through a safe replacement or one locked append, relative offset, the
// guarded TEMP/TMP/TMPDIR fallback), the scan of a server's shares, and the
// name queue the walks keep their sub-directories in.
//
// The walk enters each sub-directory by its name and climbs back with "..".
// A name the file-system layer would read as a path (a drive prefix, a
// backslash) or a directory swapped for a link between the search and the
// change would take it somewhere else, so every level checks that it really
// stands in parent/name before it writes or reads anything, and otherwise
// goes back to its parent by the parent's full path.
//
// The walk itself is the same in every edition; only the reading of one
// directory differs, and the platform does it (queueSubdirectoriesHere of
// platform/filesys.h). The tree file set-up is the same in every edition,
// but for the mark: the byte-text editions begin a new tree file with its
// first line.
#include "database/scan.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/i18n.h"
#include "database/drives.h"
#include "database/filelock.h"
#include "database/listfile.h"
#include "database/replacefile.h"
#include "database/treefile.h"
#include "platform/filesys.h"
#include "platform/platform.h"
#if defined(VOK_UNICODE)
#include "platform/shares.h"
#endif

namespace {

constexpr char kFallbackName[] = "/treedata.vok";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Tries TEMP, TMP and TMPDIR in turn; treeFilePath names the file that
// opened, or keeps its old text when none did (so nothing refused is read
// later as the tree file). A value too long for the buffer is passed over.
FILE* openTempTreeFile(char* treeFilePath) {
  std::string original = treeFilePath;
  for (const char* variable : {"TEMP", "TMP", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (std::strlen(value) + sizeof kFallbackName > DD_MAXPATH) continue;  // would not fit the buffer
    size_t length = std::strlen(value);
    std::memcpy(treeFilePath, value, length);
    std::memcpy(treeFilePath + length, kFallbackName, sizeof kFallbackName);
    // A directory other users may write to: nothing planted there is taken.
    if (FILE* stream = openOwnFileEmptied(treeFilePath)) return stream;
  }
  std::memcpy(treeFilePath, original.c_str(), original.size() + 1);
  return nullptr;
}

// True when path names a file without reference to the current directory.
bool isAbsolutePath(const char* path) {
  if (isSlash(path[0])) return true;
  bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  return letter && path[1] == ':' && isSlash(path[2]);
}

void reportWriteFailure(const char* path, int err) {
  std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, std::strerror(err));
}

// The tree file being written: a replacement of the whole file, or a plain
// stream (appending, the in-place rewrite, the fallback).
class TreeFileWriter {
 public:
  TreeFileWriter() = default;
  TreeFileWriter(const TreeFileWriter&) = delete;
  TreeFileWriter& operator=(const TreeFileWriter&) = delete;
  ~TreeFileWriter() {
    if (plain_ != nullptr) std::fclose(plain_);
    std::free(gathered_);
  }

  // Opens the tree file as the scan asks; false after the open's report.
  bool open(const char* path, int append, const char* savedDir) {
    shownPath_ = path;
    // Named in full: the walk moves the current directory before the end.
    std::string full = isAbsolutePath(path) ? std::string(path) : std::string(savedDir) + "/" + path;
    if (append) {
      // The lines gather in memory and go into the file in one locked
      // append at the end, all or none of them; the open tells now whether
      // the file takes them.
      FILE* probe = openWithCheck(path, "a", 0);
      if (probe == nullptr) return false;
      std::fclose(probe);
      appendPath_ = full;
      plain_ = open_memstream(&gathered_, &gatheredSize_);
      return plain_ != nullptr;
    }
    // A file its owner made read-only stays unwritten, as an open would
    // refuse it; replacing it would not ask for write access to it.
    if (existsReadOnly(path) != 0) {
      reportWriteFailure(path, errno);
      return false;
    }
    replacing_.reset(new vok::ReplacingFile(full.c_str()));
    if (replacing_->ok()) return true;
    replacing_.reset();
    // No new file can be made beside it (a directory we may not write to):
    // the file itself may still be writable, rewritten in place.
    plain_ = openWithCheck(path, "w", 0);
    return plain_ != nullptr;
  }

  // Writes to the fallback file at path instead.
  void adopt(FILE* stream, const char* path) {
    plain_ = stream;
    shownPath_ = path;
  }
  FILE* stream() const { return replacing_ ? replacing_->stream() : plain_; }

  // Ends the file; a replacement takes the old file's place only when every
  // byte was written, else the old file stays and the failure is told.
  void finish() {
    if (replacing_) {
      if (!replacing_->commit()) reportWriteFailure(shownPath_.c_str(), replacing_->error());
      replacing_.reset();
      return;
    }
    if (plain_ == nullptr) return;
    if (!appendPath_.empty()) return finishAppend();
    bool failed = std::ferror(plain_) != 0;
    int err = errno;
    if (std::fclose(plain_) != 0 && !failed) {
      failed = true;
      err = errno;
    }
    plain_ = nullptr;
    if (failed) reportWriteFailure(shownPath_.c_str(), err != 0 ? err : EIO);
  }

 private:
  // Appends the gathered lines to the tree file.
  void finishAppend() {
    bool gathered = std::fclose(plain_) == 0;
    plain_ = nullptr;
    int err =
        gathered ? vok::appendToDataFile(appendPath_.c_str(), std::string(gathered_, gatheredSize_)) : ENOMEM;
    if (err != 0)
      std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), shownPath_.c_str(),
                   vok::appendFailureText(err));
  }

  std::unique_ptr<vok::ReplacingFile> replacing_;
  FILE* plain_ = nullptr;
  std::string shownPath_;
  std::string appendPath_;  // set while the lines gather for an append
  char* gathered_ = nullptr;
  size_t gatheredSize_ = 0;
};

// The offset that turns root's lines into lines relative to root.
unsigned relativeOffset(const char* root, const char* savedDir, int* homeFlag) {
  unsigned offset = 0;
  if (changeDirReported(root, 0) == 0) {
    char here[DD_MAXPATH];
    if (currentDirReported(here, DD_MAXPATH) != nullptr) {
      vok_fixpath(here, DD_MAXPATH);
      cutDriveUnlessHome(here, homeFlag);
      size_t length = std::strlen(here);
      if (length > 0 && here[length - 1] == '/') --length;
      offset = static_cast<unsigned>(length) + 1;
    }
  }
  changeDirReported(savedDir, 0);
  return offset;
}

}  // namespace

namespace vok {

// The text to hand to the file-system layer for an entry found in the
// current directory: the name itself, or "./name" when the name would be
// read as a drive prefix. false when the layer cannot name it (a separator
// in it, or too long).
bool layerNameOf(const char* name, char* out) {
  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) return false;
  bool letter = (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z');
  size_t prefix = letter && name[1] == ':' ? 2 : 0;
  size_t length = std::strlen(name);
  if (prefix + length >= DD_MAXPATH) return false;
  std::memcpy(out, "./", prefix);
  std::memcpy(out + prefix, name, length + 1);
  return true;
}

// True when here (a current directory as read back) is the directory name
// inside parent, joined by one separator of either kind.
bool isChildPath(const char* here, const char* parent, size_t parentLength, const char* name) {
  if (std::strncmp(here, parent, parentLength) != 0) return false;
  const char* rest = here + parentLength;
  bool parentEndsInSlash = parentLength > 0 && isSlash(parent[parentLength - 1]);
  if (!parentEndsInSlash) {
    if (!isSlash(*rest)) return false;
    ++rest;
  }
  return std::strcmp(rest, name) == 0;
}

}  // namespace vok

// Scans the tree below root into the tree file and puts the current
// directory back.
void buildTreeFile(char* root, char* treeFilePath, int relative, int append, int* homeFlag,
                   nameset excludeList) {
  if (root == nullptr || treeFilePath == nullptr) return;
  unsigned offset = 0;
  vok_fixpath(root, DD_MAXPATH);
  vok_fixpath(treeFilePath, DD_MAXPATH);
  char savedDir[DD_MAXPATH];
  // Without it the walk could not put the current directory back.
  if (currentDirReported(savedDir, DD_MAXPATH) == nullptr) return;
  if (isDirectory(root, 0) != 0) {
    consolePrintf(_("Vok: %s is not a directory.\n"), root);
    return;
  }
  consolePrintf(_("Vok: Please wait. Scanning disk. Building treedata-file %s from %s\n"), treeFilePath,
                root);
  int driveFlag = 0;
  char driveText[3] = "";
  enterDriveOf(root, &driveFlag, driveText, homeFlag);
  if (relative) offset = relativeOffset(root, savedDir, homeFlag);

  TreeFileWriter writer;
  if (!writer.open(treeFilePath, append, savedDir)) {
    FILE* fallback = openTempTreeFile(treeFilePath);
    if (fallback == nullptr) {
      std::fprintf(
          stderr, "%s",
          _("Vok: error: Write access to tree-file denied.\nVok: Set TEMP environment variable if this "
            "is a read-only disk.\n"));
      return;
    }
    writer.adopt(fallback, treeFilePath);
  }
  if (!append && !vok::edition::byteText) std::fputs(kUtf8Mark, writer.stream());
  finddirs(root, &offset, writer.stream(), homeFlag, excludeList, 0);
  changeDirReported(savedDir, 0);
  writer.finish();
}

#if defined(VOK_UNICODE)
// Scans every share of a server, one after the other, into the tree file.
void buildTreeFileFromShares(char* server, char* treeFilePath, int appendBase, int* homeFlag,
                             nameset excludeList) {
  nameset shares = namesetNew();
  scanServerShares(server, shares);
  for (unsigned i = 0; i < namesetCount(shares); ++i) {
    text share = namesetAt(i, shares);
    if (share == nullptr) continue;
    char root[DD_MAXPATH];
    size_t length = std::strlen(share);
    if (length >= sizeof root) continue;  // no path of the program is that long
    std::memcpy(root, share, length + 1);
    buildTreeFile(root, treeFilePath, 0, appendBase + static_cast<int>(i), homeFlag, excludeList);
  }
  namesetRelease(shares, 1);
}
#else
// The DOS editions know no servers: a root of two slashes and a name is a
// directory like any other.
void buildTreeFileFromShares(char* server, char* treeFilePath, int appendBase, int* homeFlag,
                             nameset excludeList) {
  buildTreeFile(server, treeFilePath, 0, appendBase, homeFlag, excludeList);
}
#endif

namespace {

// State of the one walk that runs at a time; all levels share it.
char walkPath[DD_MAXPATH];   // the current directory of the level being written
char walkName[DD_MAXPATH];   // the sub-directory a level is about to enter
char walkEnter[DD_MAXPATH];  // that name as handed to the file-system layer
std::string walkHere;        // the current directory, as read back, of the deepest level
int walkDepth = 0;
bool walkLost = false;  // a level could not get back to its parent: stop the walk

// Counts the levels of a walk; the outermost level's end clears a lost walk.
struct WalkLevel {
  WalkLevel() { ++walkDepth; }
  ~WalkLevel() {
    if (--walkDepth == 0) walkLost = false;
  }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;
};

// Goes back to the parent by its full path after a level that cannot climb
// with ".."; when even that fails the rest of the walk is given up.
void returnToParent(size_t parentLength) {
  walkHere.resize(parentLength);
  if (changeDirReported(walkHere.c_str(), 1) != 0) walkLost = true;
}

// Climbs from a level that stood where it should back to its parent.
void leaveLevel(bool isChild, size_t parentLength, int quiet) {
  if (changeDirReported("..", quiet) != 0 && isChild) returnToParent(parentLength);
}

// Writes one tree-file line: the path without its first offset bytes.
void writeTreeLine(const char* path, unsigned offset, FILE* treeFile) {
  size_t length = std::strlen(path);
  if (length > offset) std::fwrite(path + offset, 1, length - offset, treeFile);
  std::putc('\n', treeFile);
}

// Writes the lines of directory and of everything below it that is not
// excluded; depth first, each directory before its sub-directories.
void walkTree(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet) {
  if (directory == nullptr || treeFile == nullptr || walkLost) return;
  bool isChild = walkDepth > 0;
  WalkLevel level;
  size_t parentLength = walkHere.size();
  const char* enterAs = directory;
  if (isChild) {
    if (!vok::layerNameOf(directory, walkEnter)) return;
    enterAs = walkEnter;
  }
  if (changeDirReported(enterAs, quiet) != 0) return;
  if (currentDirReported(walkPath, DD_MAXPATH) == nullptr) {
    std::printf(
        _("Vok: error: finddirs(): can't determine path in directory %s\nVok: path probably too long.\n"),
        directory);
    // Where a sub-directory's ".." leads is not known before its place is.
    if (isChild)
      returnToParent(parentLength);
    else
      changeDirReported("..", quiet);
    return;
  }
  if (isChild && !vok::isChildPath(walkPath, walkHere.c_str(), parentLength, directory)) {
    returnToParent(parentLength);
    return;
  }
  walkHere.assign(walkPath);
  size_t hereLength = walkHere.size();

  vok_fixpath(walkPath, DD_MAXPATH);
  cutDriveUnlessHome(walkPath, homeFlag);
  // A tree file holds one path per line and drops carriage returns: a path
  // holding a line end or a carriage return would be stored as other paths,
  // so such a directory is passed over with everything below it.
  const bool storable = std::strpbrk(walkPath, "\r\n") == nullptr;
  if (storable && firstBanHitOrNone(walkPath, excludeList) == -1) {
    writeTreeLine(walkPath, offset != nullptr ? *offset : 0, treeFile);
    nameQueue subdirs;
    queueSubdirectoriesHere(&subdirs);
    // A name longer than a path buffer (possible where DD_MAXPATH is 80) has
    // no path the walk could enter or store: said, never passed over silently.
    if (subdirs.tooLong != 0)
      std::printf(
          _("Vok: error: finddirs(): can't determine path in directory %s\nVok: path probably too long.\n"),
          walkHere.c_str());
    while (!walkLost && nameQueueTake(&subdirs, walkName)) {
      walkTree(walkName, offset, treeFile, homeFlag, excludeList, 1);
      walkHere.resize(hereLength);
    }
  }
  if (!walkLost) leaveLevel(isChild, parentLength, quiet);
}

}  // namespace

// Writes the lines of directory and of everything below it that is not
// excluded, reading each directory through the platform.
void finddirs(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet) {
  walkTree(directory, offset, treeFile, homeFlag, excludeList, quiet);
}
