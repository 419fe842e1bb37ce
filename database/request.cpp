// The second half of a run: once the command line has been walked and the
// stack file read, decide where the run goes (the stack target, the pattern
// itself, or a match from the tree files and aliases), change there, record
// the directory on the stack, hand it to the shell through the go-script and
// end the run in one of its ends (plain, go, cannot-change).
#include "database/request.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/i18n.h"
#include "containers/text.h"
#include "database/drives.h"
#include "database/goend.h"
#include "database/listfile.h"
#include "database/run.h"
#include "database/scan.h"
#include "database/scanroots.h"
#include "database/stack.h"
#include "database/treefile.h"
#include "platform/filesys.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "ui/chooser.h"
#include "ui/treebrowser.h"
#include "ui/treemodel.h"

namespace {

// Every path of the flow fits a DD_MAXPATH buffer; one that would not is
// refused whole, leaving the empty text.
using vok::copyPath;

// Prints format, whose one conversion is %s, with path shown safely.
void printPath(const char* format, const char* path) {
  text shown = terminalSafe(path);
  consolePrintf(format, shown);
  std::free(shown);
}

// The "-> %s" line, left out by -q and by -j (which prints the target itself).
void showArrow(const VokRun& run, const char* target) {
  if (run.quiet == 0 && run.justGo == 0) printPath("-> %s\n", target);
}

// Frees the run's lists through releaseAllLists, once.
void releaseRunLists(VokRun& run) {
  releaseAllLists(run.perfect, run.wild, run.extraTreefiles, run.banned, run.relativeTreefiles, run.stack,
                  run.excluded);
  run.perfect = run.wild = run.extraTreefiles = run.banned = run.relativeTreefiles = run.excluded = nullptr;
  run.stack = nullptr;
  run.stackTarget = nullptr;  // it lived in the stack
}

// The go end: the edition hands target over, the lists freed.
int goEnd(VokRun& run, char* target) {
  goEndHandOver(run, target);
  releaseRunLists(run);
  return 0;
}

// The cannot-change end: the nothing-to-do script, and the path that could
// not be entered leaves the default tree file unless -k.
int cannotChangeEnd(VokRun& run, const char* target, const char* landing) {
  printPath(_("Vok: Cannot change to %s\n"), target);
  goEndWriteNothing(run, run.driveFlag);
  if (run.keepPaths == 0) dropPathFromListFile(run.defaultTreefile, landing);
  releaseRunLists(run);
  return 0;
}

// The tree built for browsing lives until the process ends.
dirnode browsedTree = nullptr;

// The tree browser's road over list: a new text with the chosen path, or
// NULL after a dump or when the user left without choosing. Building the
// tree cuts the list's texts apart, so the list serves only for its release
// afterwards.
text browseTreeOf(VokRun& run, nameset list) {
  browsedTree = newTreeRoot();
  buildTree(list, browsedTree);
  layoutTree(browsedTree);
  if ((run.graphicsFlags & kGraphicsDump) != 0) {
    dumpTree(browsedTree);
    return nullptr;
  }
  const char* chosen =
      browseTree(browsedTree, &run.homeFlag, run.ignoreCase, run.graphicsFlags, run.ignoreDiacritics);
  return chosen != nullptr ? textNew(chosen) : nullptr;
}

// A run without a pattern goes home, unless it browses.
void addHomeUnlessBrowsing(VokRun& run) {
  if (run.pattern[0] == '\0' && (run.graphicsFlags & kGraphics) == 0)
    addToNamesetArray(textNew(run.homeDir), run.perfect);
}

// The stack target, handed to the script without changing there.
int goToStackTarget(VokRun& run) {
  char target[DD_MAXPATH];
  copyPath(target, run.stackTarget);
  showArrow(run, target);
  enterDriveOf(target, &run.driveFlag, run.driveText, &run.homeFlag);
  goEndHandOver(run, target);
  stackSave(run.stack, run.stackFile);
  releaseRunLists(run);
  return 0;
}

// After the change, the directory read back is what the script
// enters and the stack records; the arrow shows the path as chosen.
int finishEntered(VokRun& run, char* target, char* landing, bool matched) {
  if (currentDirReported(landing, DD_MAXPATH) == nullptr) return goEnd(run, target);
  if (matched) showArrow(run, target);
  vok_fixpath(landing, DD_MAXPATH);
  if (std::strchr(landing, '/') != nullptr) {
    copyPath(target, landing);
    // The stack file holds a directory a line: a name with a line end would
    // come back as two entries, so such a directory is gone to unrecorded.
    if (std::strpbrk(landing, "\n\r") == nullptr) {
      stackRecordDir(run.stack, landing);
      stackSave(run.stack, run.stackFile);
    }
  }
  return goEnd(run, target);
}

// True for -c with a pattern that names an existing directory.
bool goesStraightToPattern(const VokRun& run) {
  return run.directCd != 0 && run.pattern[0] != '\0' && isDirectory(run.pattern, 1) == 0;
}

// -c to an existing directory, without matching.
int goStraightToPattern(VokRun& run) {
  if ((run.stdoutMode & kStdoutDump) != 0) {
    printPath("%s\n", run.pattern);
    return plainEnd(run);
  }
  char target[DD_MAXPATH];
  char landing[DD_MAXPATH];
  copyPath(target, run.pattern);
  showArrow(run, target);
  enterDriveOf(target, &run.driveFlag, run.driveText, &run.homeFlag);
  // A failed change has been reported; the run goes on from where it is.
  changeDirReported(run.pattern, 0);
  return finishEntered(run, target, landing, false);
}

// A missing default tree file is scanned first, from the scan roots
// or else from the home directory.
void scanIfTreefileMissing(VokRun& run) {
  if (run.useDefaultTreefile == 0) return;
  // Only a file that is not there is built anew: one that cannot be read
  // (no permission) is left alone, and the matching tells why.
  if (pathIsMissing(run.defaultTreefile) == 0) return;
  scanRunRoots(run, RootScan::automatic);
}

// Matches the pattern against one tree file.
void matchOne(VokRun& run, const char* treefile, int relative) {
  matchTreeFile(run.pattern, treefile, run.ignoreCase, run.perfect, run.wild, run.banned, run.filters,
                relative, run.wildOnly, run.ignoreDiacritics);
}

// Every tree file and the alias file; the filters are done with after.
void matchPattern(VokRun& run) {
  if (run.useDefaultTreefile != 0) matchOne(run, run.defaultTreefile, 0);
  if (vok::openableForReading(run.extraTreefile)) matchOne(run, run.extraTreefile, 0);
  for (unsigned i = 0; i < namesetCount(run.extraTreefiles); ++i)
    matchOne(run, namesetAt(i, run.extraTreefiles), 0);
  for (unsigned i = 0; i < namesetCount(run.relativeTreefiles); ++i)
    matchOne(run, namesetAt(i, run.relativeTreefiles), 1);
  matchAliasFile(run.pattern, run.aliasFile, run.perfect, run.wild, run.wildOnly);
  namesetRelease(run.filters, 1);
  run.filters = nullptr;
}

// Every path of every tree file, as stored, for browsing.
nameset loadWholeDatabase(VokRun& run) {
  nameset all = namesetNew();
  if (run.useDefaultTreefile != 0) loadListFile(run.defaultTreefile, all, 0);
  loadListFile(run.extraTreefile, all, 1);
  for (unsigned i = 0; i < namesetCount(run.extraTreefiles); ++i)
    loadListFile(namesetAt(i, run.extraTreefiles), all, 0);
  for (unsigned i = 0; i < namesetCount(run.relativeTreefiles); ++i)
    loadListFile(namesetAt(i, run.relativeTreefiles), all, 0);
  return all;
}

// The browser over the whole database; false when nothing was chosen.
bool browseWholeDatabase(VokRun& run) {
  nameset all = loadWholeDatabase(run);
  text chosen = browseTreeOf(run, all);
  namesetRelease(all, 1);
  if (chosen == nullptr) return false;
  addToNamesetArray(chosen, run.perfect);
  return true;
}

// The perfect list, else the wild list, else the pattern itself when
// it names a directory (not with -c); NULL when nothing is left.
nameset listToChooseFrom(VokRun& run, int* perfect) {
  for (;;) {
    if (namesetCount(run.perfect) != 0) {
      *perfect = 1;
      return run.perfect;
    }
    if (namesetCount(run.wild) != 0) {
      *perfect = 0;
      return run.wild;
    }
    if (run.directCd != 0 || isDirectory(run.pattern, 1) != 0) return nullptr;
    addToNamesetArray(textNew(run.pattern), run.perfect);
  }
}

// The target among the list's entries; false when none was chosen.
bool chooseTarget(VokRun& run, nameset list, int perfect, char* target) {
  unsigned size = namesetCount(list);
  if (size == 1) {
    copyPath(target, namesetAt(0, list));
    return true;
  }
  if ((run.graphicsFlags & kGraphics) != 0) {
    text chosen = browseTreeOf(run, list);
    if (chosen == nullptr) return false;
    copyPath(target, chosen);
    std::free(chosen);
    return true;
  }
  int n = run.justGo != 0 ? nextMatchAfterCwd(list, &run.homeFlag)
                          : chooseMatch(list, perfect, run.useNumbers, run.stdoutMode);
  if (n < 1 || static_cast<unsigned>(n) > size) return false;
  text entry = namesetAt(static_cast<unsigned>(n - 1), list);
  if (entry == nullptr) return false;
  copyPath(target, entry);
  return true;
}

// Chooses among the matches and goes there.
int goToMatch(VokRun& run) {
  int perfect = 0;
  nameset list = listToChooseFrom(run, &perfect);
  if (list == nullptr) {
    if ((run.stdoutMode & kStdoutDump) == 0)
      printPath(_("Vok: No directory found matching %s\nVok: Perhaps you need to rescan the disk or path is "
                  "banned.\n"),
                run.pattern);
    return plainEnd(run);
  }
  char target[DD_MAXPATH];
  if (!chooseTarget(run, list, perfect, target)) return plainEnd(run);
  if ((run.stdoutMode & kStdoutDump) != 0) {
    printPath("%s\n", target);
    return plainEnd(run);
  }
  char landing[DD_MAXPATH];
  copyPath(landing, target);
  enterDriveOf(landing, &run.driveFlag, run.driveText, &run.homeFlag);
  if (changeDirReported(target, 0) != 0) return cannotChangeEnd(run, target, landing);
  return finishEntered(run, target, landing, true);
}

}  // namespace

// The request flow, from the stack target down to the matches.
int requestFlow(VokRun& run) {
  addHomeUnlessBrowsing(run);
  if (run.goToStack != 0) return goToStackTarget(run);
  if (goesStraightToPattern(run)) return goStraightToPattern(run);
  enterDriveOf(run.pattern, &run.driveFlag, run.driveText, &run.homeFlag);
  scanIfTreefileMissing(run);
  if (run.pattern[0] != '\0') {
    matchPattern(run);
  } else {
    if (run.actionDone != 0) return plainEnd(run);
    if ((run.graphicsFlags & kGraphics) != 0 && !browseWholeDatabase(run)) return plainEnd(run);
  }
  return goToMatch(run);
}

// The end of a run that goes nowhere.
int plainEnd(VokRun& run) { return plainEnd(run, run.driveFlag); }

// The end of a run that goes nowhere, its script given driveFlagValue.
int plainEnd(VokRun& run, int driveFlagValue) {
  goEndWriteNothing(run, driveFlagValue);
  releaseRunLists(run);
  return 0;
}

// Frees the lists and the stack that live for the whole run, with their texts.
int releaseAllLists(nameset perfect, nameset wild, nameset extraTreefiles, nameset banned,
                    nameset relativeTreefiles, VokStack stack, nameset excluded) {
  namesetRelease(perfect, 1);
  namesetRelease(wild, 1);
  namesetRelease(extraTreefiles, 1);
  namesetRelease(banned, 1);
  namesetRelease(relativeTreefiles, 1);
  VokStackRelease(stack, 1);
  namesetRelease(excluded, 1);
  return 0;
}

// The just-go choice: the match after the current directory, round the list.
int nextMatchAfterCwd(nameset list, int* homeFlag) {
  if (list == nullptr) return 0;
  sortNameset(list);
  char here[DD_MAXPATH];
  if (currentDirNoDrive(here, DD_MAXPATH, homeFlag) == nullptr) return 1;
  int at = textIndexIn(here, list);
  if (at == -1 || static_cast<unsigned>(at) + 1 >= namesetCount(list)) return 1;
  return at + 2;
}
