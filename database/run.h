// The state of one run of the program: the settings the command line sets,
// the program-file paths, the lists and the directory stack that main owns
// from start-up to the end of the run. Start-up and the option walk fill it
// (startup.cpp); the request flow takes it over (request.cpp).
#pragma once
#include "config/edition.h"
#include "containers/containers.h"

// Bits of graphicsFlags.
enum : int {
  kGraphics = 1,         // -g: the tree browser
  kGraphicsDump = 2,     // -gd: dump the tree
  kGraphicsAlt = 4,      // -ga: alternative navigation
  kGraphicsColor = 8,    // -K
  kGraphicsCenter = 16,  // -gc
  kGraphicsAscii = 32,   // -T
};

// Bits of stdoutMode.
enum : int {
  kStdoutChooser = 1,  // -o: the numbered chooser instead of curses
  kStdoutDump = 2,     // -od (sets 3): print the matches instead of going
};

struct VokRun {
  // Settings of the option walk.
  int ignoreCase = 1;
  int ignoreDiacritics = 0;
  int keepPaths = 0;
  int graphicsFlags = 0;
  int justGo = 0;
  int wildOnly = 0;
  int directCd = 0;
  int quiet = 0;
  int stdoutMode = 0;
  int useNumbers = 0;
  int useDefaultTreefile = 1;
  int goScriptOn = 1;
  int actionDone = 0;
  int verbose = 0;
  int stackRead = 0;
  int goToStack = 0;
  text stackTarget = nullptr;  // owned by the stack

  // Home flag, drive flag and drive text.
  int homeFlag = 0;
  int driveFlag = 0;
  char driveText[8] = "";

  // Directories and program-file paths.
  char homeDir[DD_MAXPATH] = "/";
  char localeDir[DD_MAXPATH] = "";
  char usersHome[DD_MAXPATH] = "";
  char defaultTreefile[DD_MAXPATH] = "";
  char extraTreefile[DD_MAXPATH] = "";
  char goScript[DD_MAXPATH] = "";
  char banFile[DD_MAXPATH] = "";
  char aliasFile[DD_MAXPATH] = "";
  char stackFile[DD_MAXPATH] = "";

  char pattern[DD_MAXPATH] = "";

  // The lists, in the order they are made.
  nameset perfect = nullptr;
  nameset wild = nullptr;
  nameset extraTreefiles = nullptr;
  nameset banned = nullptr;
  nameset scanRoots = nullptr;
  nameset relativeTreefiles = nullptr;
  nameset excluded = nullptr;
  nameset filters = nullptr;
  VokStack stack = nullptr;
};

// What start-up and the walk end in: go on with the request flow, or the run
// is over with this exit status.
constexpr int kRunContinues = -1;

// Start-up and the option walk; kRunContinues or the exit status of an end.
int startRun(VokRun& run, int argc, char** argv);
// The request flow after the walk; the exit status.
int requestFlow(VokRun& run);
// The plain end: the nothing-to-do go-script, the lists freed, status 0.
int plainEnd(VokRun& run);
// The plain end whose nothing-to-do script gets driveFlagValue in place of
// the run's drive flag (the bash script then names no drive when it is 0).
int plainEnd(VokRun& run, int driveFlagValue);
// Frees the lists and the stack that live for the whole run.
int releaseAllLists(nameset perfect, nameset wild, nameset extraTreefiles, nameset banned,
                    nameset relativeTreefiles, VokStack stack, nameset excluded);
// The whole program: start-up, walk, request flow.
int vokMain(int argc, char** argv);
