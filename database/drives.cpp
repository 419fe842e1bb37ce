// Drive prefixes: which drive a path names, selecting it, and the stored form
// of paths (the prefix kept only when the data files live in a home
// directory that serves every drive).
#include "database/drives.h"

#include <cctype>
#include <cstring>

#include "database/wildcard.h"
#include "platform/filesys.h"
#include "platform/platform.h"

namespace {

constexpr int kDriveCount = 26;

// Index of the drive letter as the C library's locale sees its case.
int driveIndexOfLetter(unsigned char letter) { return std::islower(letter) ? letter - 'a' : letter - 'A'; }

// True when the text begins with a letter and a colon.
bool hasDrivePrefix(const char* path) {
  if (std::strlen(path) < 2) return false;
  char prefix[3] = {path[0], path[1], '\0'};
  return wildcardMatch(prefix, "[a-z]:", 1) == 1;
}

}  // namespace

// Moves the text from the first '/' on to the start of path (home flag 0).
void cutDriveUnlessHome(char* path, int* homeFlag) {
  if (path == nullptr || (homeFlag != nullptr && *homeFlag != 0)) return;
  char* slash = std::strchr(path, '/');
  if (slash == nullptr || slash == path) return;
  std::memmove(path, slash, std::strlen(slash) + 1);
}

// Selects the drive of path's prefix, records it and cuts the prefix unless home.
int enterDriveOf(char* path, int* driveFlag, char* driveText, int* homeFlag) {
  int current = currentDriveIndex();
  if (path == nullptr || !hasDrivePrefix(path)) return current;

  int wanted = driveIndexOfLetter(static_cast<unsigned char>(path[0]));
  // A letter outside A..Z (a locale's own letter) names no drive at all.
  if (wanted < 0 || wanted >= kDriveCount) return -1;
  selectDriveIndex(wanted);
  current = currentDriveIndex();
  if (current != wanted || current < 0) return -1;

  if (driveFlag != nullptr) *driveFlag = 1;
  if (driveText != nullptr) {
    driveText[0] = path[0];
    driveText[1] = path[1];
    driveText[2] = '\0';
  }
  if (homeFlag != nullptr && *homeFlag != 0) return wanted;

  if (path[2] == '\0') {
    path[0] = '/';
    path[1] = '\0';
  } else {
    std::memmove(path, path + 2, std::strlen(path + 2) + 1);
  }
  return wanted;
}

// Reads the current directory into buffer in the stored form.
char* currentDirNoDrive(char* buffer, int size, int* homeFlag) {
  if (buffer == nullptr || size <= 0) return nullptr;
  if (currentDirReported(buffer, size) == nullptr) return nullptr;
  vok_fixpath(buffer, static_cast<unsigned>(size));
  cutDriveUnlessHome(buffer, homeFlag);
  return buffer;
}

namespace vok {

// A letter and a colon, nothing else.
bool isDriveText(const char* driveText) {
  if (driveText == nullptr) return false;
  unsigned char letter = static_cast<unsigned char>(driveText[0]);
  bool asciiLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  return asciiLetter && driveText[1] == ':' && driveText[2] == '\0';
}

}  // namespace vok
