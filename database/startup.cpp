// Start-up of a run and the walk over the command line: the environment
// first (environment.cpp), then one pass over the words (cmdwords.h) from
// left to right in which every option acts the moment it is met. The walk
// ends the run early (texts, an alias, an aborted stack choice, a value that
// does not fit) or leaves the state to the request flow.
#include "database/startup.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "database/cmdwords.h"
#include "database/dbedit.h"
#include "database/drives.h"
#include "database/filelock.h"
#include "database/listfile.h"
#include "database/parentdirs.h"
#include "database/run.h"
#include "database/scan.h"
#include "database/scanroots.h"
#include "database/stack.h"
#include "database/treefile.h"
#include "database/usage.h"
#include "platform/filesys.h"
#include "platform/platform.h"
#include "platform/terminal.h"

using namespace vok::startup;

namespace {

constexpr size_t kRelativeBaseMax = vok::edition::relativeBaseMax;  // +S: room for "/rtdata.vok"
constexpr size_t kAliasMax = 255;                                   // the alias file's word limit
constexpr size_t kPatternMax = DD_MAXPATH - 3;  // matching adds the path pattern's two stars
constexpr const char* kRelativeTreefileName = "/rtdata.vok";
constexpr const char* kGoScriptName = vok::edition::goScriptName;

// The error end for an option value that does not fit its buffer.
int valueTooLong(const char* option) {
  std::fprintf(stderr, _("Vok: error: Value of option %s is too long.\n"), option);
  return 1;
}

// The error end for an empty option value: the path fix-up would make it
// "/", and a scan, a removal or a go-script of the whole disk is never meant.
int valueEmpty(const char* option) {
  std::fprintf(stderr, _("Vok: error: Value of option %s is empty.\n"), option);
  return 1;
}

// atoi without its overflow: a number beyond int is taken as the nearest int.
int numberOf(const char* s) {
  long n = std::strtol(s, nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

// The number of option word (its digits at s) in *n. The 16-bit edition's
// ints end at 32767: a number beyond them ends the run with a message, for
// in 16 bits it would wrap into another number (40000 into -25536).
bool editionNumberOf(const char* word, const char* s, int* n) {
  *n = numberOf(s);
  if (!vok::edition::sixteenBit || (*n >= vok::edition::intMin && *n <= vok::edition::intMax)) return true;
  std::fprintf(stderr, _("Vok: error: Number of option %s is out of range (%ld to %ld).\n"), word,
               vok::edition::intMin, vok::edition::intMax);
  return false;
}

// ---- The walk ---------------------------------------------------------------

// Where the walk stands: the run, the words, the word at hand.
struct Walk {
  VokRun& run;
  char** bytes;
  const CommandWords& words;
  int index;

  // Byte form of the word at hand and of the word before it.
  const char* word() const { return bytes[index]; }
  const char* previous() const { return bytes[index - 1]; }
  // The word at hand as a name (the UTF-8 form in the Unicode editions) into
  // a path buffer; false when it does not fit.
  bool name(char* out) const { return words.nameForm(index, out); }
};

// The plain end of a run that the walk ends. Its nothing-to-do script never
// names a drive, even when a -n PATH selected one.
int walkEnd(VokRun& run) { return plainEnd(run, 0); }

// ---- Stack operations ----

enum class StackMove { back, forward, choose };

// Reads the stack file the first time the stack is needed.
void loadStackOnce(VokRun& run) {
  if (run.stackRead) return;
  stackLoad(run.stack, run.stackFile);
  run.stackRead = 1;
}

// -, -N, +, +N and =: moves on the stack; a directory it yields is saved at
// once and becomes the target of the run.
int stackOperation(Walk& w, StackMove move, int n) {
  VokRun& run = w.run;
  loadStackOnce(run);
  text target = nullptr;
  if (move == StackMove::back) {
    target = stackGoBack(run.stack, n);
  } else if (move == StackMove::forward) {
    target = stackGoForward(run.stack, n);
  } else {
    int slot = stackChoose(run.stack, run.useNumbers, run.stdoutMode);
    if (slot < 0) return walkEnd(run);
    target = VokStackAt(static_cast<unsigned>(slot), run.stack);
  }
  run.stackTarget = target;
  // The flow goes to the stack only with a target to go to.
  run.goToStack = target != nullptr ? 1 : 0;
  if (target != nullptr) stackSave(run.stack, run.stackFile);
  return kRunContinues;
}

// -NUMBER and +NUMBER: that many steps back or forward on the stack.
int stackSteps(Walk& w, StackMove move, const char* word) {
  int n = 0;
  if (!editionNumberOf(word, word + 1, &n)) return 1;
  return stackOperation(w, move, n);
}

// ---- Options that begin with '-' ----

// -V and --version: the version text ends the run.
int versionEnd(Walk& w, const char*) {
  showVersion(w.run.localeDir);
  return walkEnd(w.run);
}

// -L: the licence text ends the run.
int licenceEnd(Walk& w, const char*) {
  showLicense();
  return walkEnd(w.run);
}

// -h, -t, --help and every option the program does not know.
int usageEnd(Walk& w, const char*) {
  showUsage();
  return walkEnd(w.run);
}

// "--version", "--verbose" and every other word that begins with "--".
int longOption(Walk& w, const char* word) {
  if (std::strcmp(word, "--version") == 0) return versionEnd(w, word);
  if (std::strcmp(word, "--verbose") == 0) {
    w.run.verbose = 1;
    return kRunContinues;
  }
  return usageEnd(w, word);
}

// -a, -aa, -e, -ee, -b, -B: the current directory (-aa and -ee: and its
// parents) added to the default tree file, the extra tree file or the ban file.
int addCurrentDir(Walk& w, const char* word) {
  VokRun& run = w.run;
  const char letter = word[1];
  if (letter == 'a') {
    appendCwdToFile(run.defaultTreefile, &run.homeFlag, word[2] == 'a');
  } else if (letter == 'e') {
    appendCwdToFile(run.extraTreefile, &run.homeFlag, word[2] == 'e');
  } else {
    appendCwdToFile(run.banFile, &run.homeFlag, 0);
  }
  run.actionDone = 1;
  return kRunContinues;
}

// -s: the scan roots into a new default tree file.
int scanOption(Walk& w, const char*) {
  scanRunRoots(w.run, RootScan::option);
  w.run.actionDone = 1;
  return kRunContinues;
}

// -g, -ga, -gc, -gd, -K, -T: bits of the tree browser's settings.
int graphicsOption(Walk& w, const char* word) {
  int& flags = w.run.graphicsFlags;
  if (word[1] == 'K') {
    flags |= kGraphicsColor;
  } else if (word[1] == 'T') {
    flags |= kGraphicsAscii;
  } else {
    flags |= kGraphics;
    if (word[2] == 'd') flags |= kGraphicsDump;
    if (word[2] == 'a') flags |= kGraphicsAlt;
    if (word[2] == 'c') flags |= kGraphicsCenter;
  }
  return kRunContinues;
}

// -GN turns the go-script off; after -G the next word is the script directory.
int goScriptOption(Walk& w, const char* word) {
  if (word[2] == 'N') w.run.goScriptOn = 0;
  return kRunContinues;
}

// -o: the numbered chooser; -od: the matches printed.
int stdoutOption(Walk& w, const char* word) {
  if (word[2] == 'd') {
    w.run.stdoutMode = kStdoutChooser | kStdoutDump;
  } else {
    w.run.stdoutMode |= kStdoutChooser;
  }
  return kRunContinues;
}

// -d, -f, -l, -n, -u, -x, -z: their value word does the work.
int valueFollows(Walk&, const char*) { return kRunContinues; }

// Options that set one setting to 1.
struct SetRule {
  const char* letters;
  int VokRun::*setting;
};

const SetRule kSetRules[] = {
    {"v", &VokRun::verbose},
    {"cC", &VokRun::directCd},
    {"i", &VokRun::ignoreCase},
    {"I", &VokRun::ignoreDiacritics},
    {"j", &VokRun::justGo},
    {"k", &VokRun::keepPaths},
    {"N", &VokRun::useNumbers},
    {"q", &VokRun::quiet},
    {"w", &VokRun::wildOnly},
    // the work of these is done by the value word that follows
    {"AEMSmr", &VokRun::actionDone},
};

// The other options that begin with '-', by their letter; an option looks
// no further than the character after its letter (-abc acts as -a).
struct DashRule {
  const char* letters;
  int (*act)(Walk& w, const char* word);
};

const DashRule kDashRules[] = {
    {"-", longOption},       {"V", versionEnd},   {"L", licenceEnd},
    {"aebB", addCurrentDir}, {"s", scanOption},   {"gKT", graphicsOption},
    {"G", goScriptOption},   {"o", stdoutOption}, {"dflnuxz", valueFollows},
};

// An option that begins with '-': a stack move back, or one of the table.
int dashOption(Walk& w, const char* word) {
  const char letter = word[1];
  if (letter == '\0') return stackOperation(w, StackMove::back, 1);
  if (letter >= '0' && letter <= '9') return stackSteps(w, StackMove::back, word);
  for (const SetRule& rule : kSetRules) {
    if (std::strchr(rule.letters, letter) == nullptr) continue;
    w.run.*rule.setting = 1;
    return kRunContinues;
  }
  for (const DashRule& rule : kDashRules)
    if (std::strchr(rule.letters, letter) != nullptr) return rule.act(w, word);
  return usageEnd(w, word);
}

// ---- Options that begin with '+' ----

int plusOption(Walk& w, const char* word) {
  VokRun& run = w.run;
  switch (word[1]) {
    case '\0': return stackOperation(w, StackMove::forward, 1);
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return stackSteps(w, StackMove::forward, word);
    case 'i': run.ignoreCase = 0; break;
    case 'I': run.ignoreDiacritics = 0; break;
    case 'S': run.actionDone = 1; break;
    default: break;  // +f, +n, +u: their value follows
  }
  return kRunContinues;
}

// ---- Value words ----

// -l ALIAS: one line "alias directory" for the current directory.
int aliasCurrentDir(Walk& w, char*) {
  VokRun& run = w.run;
  const char* alias = w.word();
  // The alias file reads the alias up to the first white space and no
  // further than 255 bytes; any other word would be stored as a line that
  // reads back wrong.
  size_t length = std::strlen(alias);
  bool oneWord = length > 0 && length <= kAliasMax && std::strpbrk(alias, " \t\n\v\f\r") == nullptr;
  if (!oneWord) {
    std::fprintf(stderr, "%s", _("Vok: error: An alias must be one word of at most 255 characters.\n"));
    return walkEnd(run);
  }
  char dir[DD_MAXPATH];
  if (currentDirReported(dir, DD_MAXPATH) == nullptr) return walkEnd(run);
  if (std::strpbrk(dir, "\n\r") != nullptr) {
    std::fprintf(stderr, _("Vok: error: Directory %s holds a line end and cannot be aliased.\n"), dir);
    return walkEnd(run);
  }
  vok_fixpath(dir, DD_MAXPATH);
  cutDriveUnlessHome(dir, &run.homeFlag);
  // Told only once the line is in the file.
  // The alias file has no mark: its reader would take one for part of the first alias.
  int err = vok::appendToDataFile(run.aliasFile, std::string(alias) + " " + dir + "\n",
                                  vok::Utf16Rewrite::kWithoutMark);
  if (err != 0) {
    std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), run.aliasFile,
                 vok::appendFailureText(err));
    return walkEnd(run);
  }
  std::printf(_("Vok: %s added to aliasfile %s\n"), dir, run.aliasFile);
  return walkEnd(run);
}

// -f FILE, +f FILE: the file as typed joins the extra tree files.
int extraTreefile(Walk& w, char*) {
  addToNamesetArray(textNew(w.word()), w.run.extraTreefiles);
  if (std::strcmp(w.previous(), "-f") == 0) w.run.useDefaultTreefile = 0;
  return kRunContinues;
}

// -x PATH excludes PATH from scans; -xf FILE excludes the paths of FILE.
int exclude(Walk& w, char* path) {
  vok_fixpath(path, DD_MAXPATH);
  if (w.previous()[2] == 'f') {
    loadListFile(path, w.run.excluded, 0);
  } else {
    addToNamesetArray(textNew(path), w.run.excluded);
  }
  return kRunContinues;
}

// -n PATH, +n PATH: a relative tree file, PATH itself or PATH/rtdata.vok when
// PATH is a directory.
int relativeTreefile(Walk& w, char* path) {
  VokRun& run = w.run;
  if (std::strcmp(w.previous(), "-n") == 0) run.useDefaultTreefile = 0;
  vok_fixpath(path, DD_MAXPATH);
  enterDriveOf(path, &run.driveFlag, run.driveText, &run.homeFlag);
  if (isDirectory(path, 1) == 0) {
    if (!joinPath(path, path, kRelativeTreefileName)) return valueTooLong(w.previous());
    vok_fixpath(path, DD_MAXPATH);
  }
  addToNamesetArray(textNew(path), run.relativeTreefiles);
  return kRunContinues;
}

// True when a file can be opened for reading.
bool readable(const std::string& path) { return vok::openableForReading(path.c_str()); }

// -u USER, +u USER: the user's tree file joins the extra tree files.
int userTreefile(Walk& w, char*) {
  VokRun& run = w.run;
  if (std::strcmp(w.previous(), "-u") == 0) run.useDefaultTreefile = 0;
  const char* user = w.word();
  const std::string base = std::strcmp(user, "root") == 0 ? "/" : run.usersHome;
  const std::string first = base + "/" + user + "/treedata.vok";
  if (first.size() > kPathMax)
    return errorEnd(_("Vok: error: Value of environment variable VOKUSERSHOME is too long.\n"));
  if (readable(first)) {
    addToNamesetArray(textNew(first.c_str()), run.extraTreefiles);
    return kRunContinues;
  }
  const std::string second = base + "/" + user + "/.vok" + "/treedata.vok";
  if (second.size() > kPathMax)
    return errorEnd(_("Vok: error: Value of environment variable VOKUSERSHOME is too long.\n"));
  if (readable(second)) {
    addToNamesetArray(textNew(second.c_str()), run.extraTreefiles);
  } else {
    std::fprintf(stderr, _("Vok: error: Unable to read file %s or %s\n"), first.c_str(), second.c_str());
  }
  return kRunContinues;
}

// True for an ASCII letter (not the locale's letters: a drive is A to Z).
bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Puts drive in place of the drive letter of path, when path begins with
// one ("c:/stack.vok" becomes "e:/stack.vok"). A path without a drive
// ("/home/u/stack.vok") is left alone: its first character belongs to a
// directory, and replacing it would make the path relative to wherever the
// run started ("ehome/u/stack.vok").
void replaceDriveOf(char* path, char drive) {
  if (isDriveLetter(path[0]) && path[1] == ':') path[0] = drive;
}

// -d DRIVE: the drive of the stack file (in the bash edition also of the
// go-script), while the stack file has not been read.
int stackDrive(Walk& w, char*) {
  VokRun& run = w.run;
  const char drive = w.word()[0];
  // Only a letter leaves a drive in the path: an empty word would put its
  // NUL there, "-d /" would make "/:/stack.vok".
  if (run.stackRead || !isDriveLetter(drive)) return kRunContinues;
  replaceDriveOf(run.stackFile, drive);
  if (vok::edition::driveOptionMovesGoScript) replaceDriveOf(run.goScript, drive);
  return kRunContinues;
}

// -z NUMBER: the size of the stack, while it has not been read.
int stackSize(Walk& w, char*) {
  int size = 0;
  if (!editionNumberOf(w.previous(), w.word(), &size)) return 1;
  if (!w.run.stackRead && size >= 0) VokStackSetMaxsize(size, w.run.stack);
  return kRunContinues;
}

// Scans the tree below root into treefile; a server name scans its shares in
// the editions that know servers. append is the append flag, or the append
// base of a share scan.
int scanInto(Walk& w, char* root, char* treefile, int append) {
  VokRun& run = w.run;
  if (scansShares(root)) {
    buildTreeFileFromShares(root, treefile, append, &run.homeFlag, run.excluded);
  } else {
    buildTreeFile(root, treefile, 0, append, &run.homeFlag, run.excluded);
  }
  return kRunContinues;
}

// -S PATH: a new default tree file from PATH.
int scanNew(Walk& w, char* root) { return scanInto(w, root, w.run.defaultTreefile, 0); }
// -A PATH: PATH added to the default tree file.
int scanAdd(Walk& w, char* root) { return scanInto(w, root, w.run.defaultTreefile, 1); }
// -E PATH: PATH added to the extra tree file.
int scanAddExtra(Walk& w, char* root) { return scanInto(w, root, w.run.extraTreefile, 1); }

// +S PATH: a relative tree file in PATH, which is the default tree file for
// the rest of the run.
int scanRelative(Walk& w, char* root) {
  VokRun& run = w.run;
  // A PATH cut to make room for "/rtdata.vok" would name another directory,
  // whose own relative tree file the scan would replace: it must fit whole.
  if (std::strlen(root) > kRelativeBaseMax) return valueTooLong(w.previous());
  joinPath(run.defaultTreefile, root, kRelativeTreefileName);
  buildTreeFile(root, run.defaultTreefile, 1, 0, &run.homeFlag, run.excluded);
  noteRelativeTreeFile(run.defaultTreefile);
  return kRunContinues;
}

// -m DIR: made and recorded in the default tree file.
int makeDir(Walk& w, char* dir) {
  createDirAndRecord(dir, w.run.defaultTreefile, &w.run.homeFlag);
  return kRunContinues;
}

// -M DIR: made and recorded in the extra tree file.
int makeDirExtra(Walk& w, char* dir) {
  createDirAndRecord(dir, w.run.extraTreefile, &w.run.homeFlag);
  return kRunContinues;
}

// -r DIR: removed when empty, and dropped from the default tree file.
int removeDir(Walk& w, char* dir) {
  removeDirChecked(dir, w.run.defaultTreefile, 0, &w.run.homeFlag);
  return kRunContinues;
}

// -rmtree DIR: removed with everything in it, after asking.
int removeTree(Walk& w, char* dir) {
  removeDirChecked(dir, w.run.defaultTreefile, 1, &w.run.homeFlag);
  return kRunContinues;
}

// -G PATH: the go-script is PATH/vokgo.bat (the edition's script name).
int goScriptDir(Walk& w, char* path) {
  vok_fixpath(path, DD_MAXPATH);
  // Anchored where the run starts: the run changes into its target first.
  if (!anchorAtStart(path, kPathMax) || !joinPath(path, path, kGoScriptName))
    return valueTooLong(w.previous());
  std::strcpy(w.run.goScript, path);
  return kRunContinues;
}

// Any other value word is the pattern; the last one wins.
int setPattern(Walk& w) {
  char pattern[DD_MAXPATH];
  if (!w.name(pattern)) return errorEnd(_("Vok: error: Pattern is too long.\n"));
  // An empty word empties the pattern; the fix-up would make it the root.
  if (pattern[0] != '\0') vok_fixpath(pattern, DD_MAXPATH);
  // Longer than matching can take (its path pattern adds two stars): one
  // refusal for every pattern too long, where one of 1026 or 1027 bytes was
  // told "pattern too long" and not found, one of 1028 ended the run.
  if (std::strlen(pattern) > kPatternMax) return errorEnd(_("Vok: error: Pattern is too long.\n"));
  std::strcpy(w.run.pattern, pattern);
  return kRunContinues;
}

// The form in which a value word reaches its handler.
enum class Value {
  word,   // the word as the process got it, unchecked: the handler reads w.word()
  bytes,  // the word's bytes in a path buffer
  name,   // the word's name form (UTF-8 in the Unicode editions) in a path buffer
};

// Which option word claims the value word after it, tried in this order. A
// value of the bytes or the name form is refused when it is empty (the path
// fix-up would make it "/": a scan, a removal or a go-script of the whole
// disk is never meant) and when it does not fit a path buffer.
struct ValueRule {
  const char* option;
  bool prefix;  // the option word only begins with it
  Value form;
  int (*act)(Walk& w, char* value);  // value: the path buffer, unless form is word
  bool goScriptOnly = false;         // an edition without a go-script passes the word on
};

constexpr ValueRule kValueRules[] = {
    {"-l", false, Value::word, aliasCurrentDir},
    {"-f", false, Value::word, extraTreefile},
    {"+f", false, Value::word, extraTreefile},
    {"-x", true, Value::bytes, exclude},
    {"-n", false, Value::bytes, relativeTreefile},
    {"+n", false, Value::bytes, relativeTreefile},
    {"-u", false, Value::word, userTreefile},
    {"+u", false, Value::word, userTreefile},
    {"-d", false, Value::word, stackDrive},
    {"-S", false, Value::name, scanNew},
    {"+S", false, Value::name, scanRelative},
    {"-z", false, Value::word, stackSize},
    {"-A", false, Value::name, scanAdd},
    {"-E", false, Value::name, scanAddExtra},
    {"-m", false, Value::name, makeDir},
    {"-M", false, Value::bytes, makeDirExtra},
    {"-r", false, Value::name, removeDir},
    {"-rmtree", false, Value::bytes, removeTree},
    {"-G", false, Value::bytes, goScriptDir, true},
};

// Hands the value word to the rule's handler in the rule's form.
int actOnValue(Walk& w, const ValueRule& rule) {
  if (rule.form == Value::word) return rule.act(w, nullptr);
  if (w.word()[0] == '\0') return valueEmpty(w.previous());
  char value[DD_MAXPATH];
  bool fits = rule.form == Value::name ? w.name(value) : copyPath(value, w.word());
  if (!fits) return valueTooLong(w.previous());
  return rule.act(w, value);
}

// A word that is not an option: the value of the option before it, or the pattern.
int valueWord(Walk& w) {
  // The first word follows the program name, which claims nothing.
  if (w.index > 1) {
    const char* p = w.previous();
    for (const ValueRule& rule : kValueRules) {
      bool claims = rule.prefix ? std::strncmp(p, rule.option, std::strlen(rule.option)) == 0
                                : std::strcmp(p, rule.option) == 0;
      if (claims && (vok::edition::goScript || !rule.goScriptOnly)) return actOnValue(w, rule);
    }
  }
  return setPattern(w);
}

// One word of the command line, by its first character.
int walkWord(Walk& w) {
  const char* word = w.word();
  switch (word[0]) {
    case '-': return dashOption(w, word);
    case '+': return plusOption(w, word);
    case '=': return stackOperation(w, StackMove::choose, 0);
    default: return valueWord(w);
  }
}

}  // namespace

// Start-up and the option walk: kRunContinues with the state filled in for
// the request flow, or the exit status of the end the run took.
int startRun(VokRun& run, int argc, char** argv) {
  run = VokRun{};
  if (argv == nullptr) argc = 0;
  setUpCatalogue(run);
  setCursesColours();
  int status = readHomes(run);
  if (status != kRunContinues) return status;
  makeParentDirs(run.defaultTreefile);
  makeLists(run);
  loadEnvironmentLists(run);
  status = readUsersHome(run);
  if (status != kRunContinues) return status;

  const CommandWords words(argc, argv);
  Walk w{run, argv, words, 1};
  for (; w.index < words.count(); ++w.index) {
    status = walkWord(w);
    if (status != kRunContinues) return status;
  }
  if (run.verbose) listEnvironment(run);
  loadStackOnce(run);
  return kRunContinues;
}

// The whole program: start-up, the walk and the request flow.
int vokMain(int argc, char** argv) {
  // The run lives as long as the process: the scan roots and the filter list
  // are never released, and the error end releases nothing.
  static VokRun run;
  // Standard output tested once, and buffered when it is a file or a pipe.
  vok::terminal::OutputSession output;
  int status = startRun(run, argc, argv);
  if (status == kRunContinues) status = requestFlow(run);
  return status;
}
