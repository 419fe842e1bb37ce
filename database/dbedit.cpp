// Edits of the directory database: appending the current directory (and its
// parents) or a named directory to a list file, making a directory and
// recording it, and removing a directory, alone or with everything in it
// after a y/n question, together with its lines in the tree file.
//
// The recursive erase enters every sub-directory by name. Before it deletes
// anything in a level it checks that it really stands in parent/name (a name
// the file-system layer would read as a path, or a directory swapped for a
// link between the search and the change, would take it elsewhere), and it
// goes back to each parent by the parent's full path. The erase is the same
// in every edition but for the reading of one directory, which the 32-bit
// DOS editions do with the DOS search in their platform layer.
#include "database/dbedit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "database/drives.h"
#include "database/filelock.h"
#include "database/listfile.h"
#include "database/scan.h"
#include "platform/filesys.h"
#include "platform/platform.h"

namespace {

// The write message for a failed append (an errno value or a code of
// appendToDataFile).
void reportWriteFailure(const char* path, int err) {
  std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, vok::appendFailureText(err));
}

// Reads the answer to the y/n question: its first character, '\n' for an
// empty line, EOF at the end of input. The rest of the line is dropped.
int readAnswer() {
  int c = std::getchar();
  int first = c;
  while (c != '\n' && c != EOF) c = std::getchar();
  return first;
}

// Asks before a recursive removal; true only for an answer beginning y or
// Y. n, N and the end of input say no; anything else asks again.
bool confirmRecursiveRemoval(const char* directory) {
  for (;;) {
    std::printf(_("Vok: Recursively remove %s  Are you sure? y/n :"), directory);
    std::fflush(stdout);
    int answer = readAnswer();
    if (answer == 'y' || answer == 'Y') return true;
    if (answer == 'n' || answer == 'N' || answer == EOF) return false;
  }
}

// appendCwdToFile with the file opened by one name and told by another. The
// lines (the directory, and with parents each parent up to the top one) go
// into the file in one locked append, and each is told once it is there.
void appendCwdTo(const char* openPath, const char* shownPath, int* homeFlag, int parents) {
  char path[DD_MAXPATH];
  if (currentDirNoDrive(path, DD_MAXPATH, homeFlag) == nullptr) return;
  std::vector<std::string> added{path};
  while (parents) {
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) break;
    *slash = '\0';
    if (std::strchr(path, '/') == nullptr) break;
    added.push_back(path);
  }
  std::string content;
  for (const std::string& line : added) content += line + "\n";
  int err = vok::appendToDataFile(openPath, content);
  if (err != 0) {
    reportWriteFailure(shownPath, err);
    return;
  }
  for (const std::string& line : added)
    consolePrintf(_("Vok: %s added to file %s\n"), line.c_str(), shownPath);
}

// path as it names a file from dir: unchanged when it does not depend on
// the current directory, else dir + "/" + path.
std::string pathFrom(const char* dir, const char* path) {
  bool letter = (path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z');
  if (isSlash(path[0]) || (letter && path[1] == ':' && isSlash(path[2]))) return path;
  size_t length = std::strlen(dir);
  bool endsInSlash = length > 0 && isSlash(dir[length - 1]);
  return std::string(dir) + (endsInSlash ? "" : "/") + path;
}

}  // namespace

// Appends the current directory, and on request its parents, to a list file.
void appendCwdToFile(const char* filePath, int* homeFlag, int parents) {
  if (filePath == nullptr) return;
  appendCwdTo(filePath, filePath, homeFlag, parents);
}

// Appends the full stored form of directory to a list file.
void appendDirToFile(const char* directory, const char* filePath, int* homeFlag) {
  if (directory == nullptr || filePath == nullptr) return;
  char savedDir[DD_MAXPATH];
  if (currentDirReported(savedDir, DD_MAXPATH) == nullptr) return;
  // A file named relative to where we started stays that file after the change.
  std::string openPath = pathFrom(savedDir, filePath);
  if (changeDirReported(directory, 0) != 0) {
    changeDirReported(savedDir, 0);
    return;
  }
  appendCwdTo(openPath.c_str(), filePath, homeFlag, 0);
  changeDirReported(savedDir, 0);
}

// Makes a directory and records it in the tree file.
int createDirAndRecord(char* directory, const char* treeFilePath, int* homeFlag) {
  if (directory == nullptr) return 1;
  vok_fixpath(directory, DD_MAXPATH);
  int driveFlag = 0;
  char driveText[3] = "";
  enterDriveOf(directory, &driveFlag, driveText, homeFlag);
  // In the 32-bit DOS editions this form makes the directory with mode 0777.
  if (makeDirReported(directory, 0) != 0) return 1;
  appendDirToFile(directory, treeFilePath, homeFlag);
  return 0;
}

// Removes a directory once it is known to be one.
void removeDirChecked(char* directory, const char* treeFilePath, int recursive, int* homeFlag) {
  if (directory == nullptr) return;
  vok_fixpath(directory, DD_MAXPATH);
  int driveFlag = 0;
  char driveText[3] = "";
  enterDriveOf(directory, &driveFlag, driveText, homeFlag);
  if (isDirectory(directory, 0) != 0) {
    consolePrintf(_("Vok: %s is not a directory.\n"), directory);
    return;
  }
  // The removal goes by the directory's own path as read back after entering
  // it: for a link that would be the directory it points to, which the user
  // did not name.
  if (isSymbolicLink(directory)) {
    consolePrintf(_("Vok: %s is a symbolic link, not a directory: not removed.\n"), directory);
    return;
  }
  removeDirAndRecord(directory, treeFilePath, recursive, homeFlag);
}

// Removes a directory (with all it holds when recursive, after asking) and
// drops it and its subtree from the tree file once it is gone.
void removeDirAndRecord(char* directory, const char* treeFilePath, int recursive, int* homeFlag) {
  if (directory == nullptr) return;
  char savedDir[DD_MAXPATH];
  if (currentDirReported(savedDir, DD_MAXPATH) == nullptr) return;
  // From here on the directory goes by its full stored form, as its lines do.
  if (changeDirReported(directory, 0) == 0) {
    char full[DD_MAXPATH];
    if (currentDirReported(full, DD_MAXPATH) != nullptr) {
      vok_fixpath(full, DD_MAXPATH);
      cutDriveUnlessHome(full, homeFlag);
      std::memcpy(directory, full, std::strlen(full) + 1);
    }
    changeDirReported(savedDir, 0);
  }
  if (!recursive) {
    if (removeDirReported(directory, 0) != 0) return;
    consolePrintf(_("Vok: Removed directory %s\n"), directory);
    if (treeFilePath != nullptr) dropPathFromListFile(treeFilePath, directory);
    return;
  }
  if (!confirmRecursiveRemoval(directory)) return;
  changeDirReported(savedDir, 0);
  eraseDirContents(directory);
  changeDirReported(savedDir, 0);
  removeDirReported(directory, 0);
  // A directory that is still there keeps its lines, as after a failed
  // plain removal; the messages above told what could not be removed.
  if (isDirectory(directory, 1) != 0 && treeFilePath != nullptr)
    dropPathFromListFile(treeFilePath, directory);
}

namespace {

// Shared by all levels of an erase (a level's frame stays small however
// deep the tree goes); each is used before the level descends.
char eraseTaken[DD_MAXPATH];
char eraseLayerName[DD_MAXPATH];
bool eraseLost = false;  // a level could not get back to its parent: stop

// How a sub-directory's erase ended, which decides whether it is removed.
enum class Erased { kDone, kNotEntered, kLeftAlone };

void reportFileNotRemoved(const char* name, int err) {
  std::fprintf(stderr, _("Vok: error: Unable to remove file %s: %s\n"), name, std::strerror(err));
}

// The current directory as read back; false after the platform's report.
bool readCurrentDir(std::string* out) {
  char buffer[DD_MAXPATH];
  if (currentDirReported(buffer, DD_MAXPATH) == nullptr) return false;
  out->assign(buffer);
  return true;
}

// Back to a directory by its full path; when that fails the erase stops.
void returnTo(const std::string& dir) {
  if (changeDirReported(dir.c_str(), 0) != 0) eraseLost = true;
}

// Deletes one file of the current directory, named as the search gave it;
// a failure is reported with the error number and the erase goes on.
void removeFileHere(const char* name) {
  char layerName[DD_MAXPATH];
  if (!vok::layerNameOf(name, layerName)) {
    reportFileNotRemoved(name, EINVAL);
    return;
  }
  errno = 0;
  if (removeFileHereNamed(layerName) != 0) reportFileNotRemoved(name, errno != 0 ? errno : EIO);
}

Erased eraseSubdirectory(const std::string& here, const std::string& name);

// Deletes every file of the current directory (here) and every
// sub-directory with all it holds. The search ends before anything is
// entered; sub-directories go in search order.
void eraseEntriesHere(const std::string& here) {
  nameQueue subdirs;
  queueSubdirectoriesPassFiles(&subdirs, removeFileHere);
  while (!eraseLost && nameQueueTake(&subdirs, eraseTaken)) {
    std::string name = eraseTaken;
    if (!vok::layerNameOf(name.c_str(), eraseLayerName)) {
      reportFileNotRemoved(name.c_str(), EINVAL);
      continue;
    }
    if (eraseSubdirectory(here, name) == Erased::kLeftAlone || eraseLost) continue;
    vok::layerNameOf(name.c_str(), eraseLayerName);
    removeDirReported(eraseLayerName, 0);
  }
}

// Erases what the sub-directory name of here holds and comes back to here.
Erased eraseSubdirectory(const std::string& here, const std::string& name) {
  vok::layerNameOf(name.c_str(), eraseLayerName);
  if (changeDirReported(eraseLayerName, 0) != 0) return Erased::kNotEntered;
  std::string inside;
  if (!readCurrentDir(&inside)) {
    returnTo(here);
    return Erased::kLeftAlone;
  }
  if (!vok::isChildPath(inside.c_str(), here.c_str(), here.size(), name.c_str())) {
    consolePrintf(_("Vok: error: %s is not the directory it was when it was listed; it is left alone.\n"),
                  name.c_str());
    returnTo(here);
    return Erased::kLeftAlone;
  }
  eraseEntriesHere(inside);
  if (!eraseLost) returnTo(here);
  return Erased::kDone;
}

}  // namespace

// Deletes everything inside directory, leaving the current directory in its
// parent when it could be entered.
int eraseDirContents(const char* directory) {
  if (directory == nullptr) return 0;
  int result = changeDirReported(directory, 0);
  if (result != 0) return result;
  std::string here;
  if (!readCurrentDir(&here)) {
    changeDirReported("..", 0);
    return 1;
  }
  eraseEntriesHere(here);
  if (eraseLost) {
    eraseLost = false;
    return 1;
  }
  return changeDirReported("..", 0);
}
