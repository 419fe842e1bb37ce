// Start-up before the option walk: the message catalogue, the environment,
// the paths of the program files, and the lists and the stack that live for
// the whole run.
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/i18n.h"
#include "database/listfile.h"
#include "database/run.h"
#include "database/startup.h"
#include "database/treefile.h"
#include "platform/filesys.h"
#include "platform/platform.h"

namespace vok::startup {

// The error end: the message on standard error, nothing written or freed.
int errorEnd(const char* message) {
  std::fprintf(stderr, "%s", message);
  return 1;
}

// dir + name ("/name") in a path buffer, without doubling the separator when
// dir ends in one (dir "/" gives "/name", not the server name "//name"); false
// when it does not fit.
bool joinPath(char* buffer, const char* dir, const char* name) {
  size_t n = std::strlen(dir);
  if (n > 0 && dir[n - 1] == '/' && name[0] == '/') ++name;
  if (n + std::strlen(name) > kPathMax) return false;
  std::memmove(buffer, dir, n);
  std::strcpy(buffer + n, name);
  return true;
}

// Makes a relative path absolute from where the run starts: the run changes
// into the directory it goes to before it writes the stack and the go-script
// (a relative name would put them there, out of the calling shell's sight),
// and a scan walks through directories before anything is read. False when
// the result would be longer than limit characters.
bool anchorAtStart(char* path, size_t limit) {
  const bool hasDrive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (path[0] == '/' || path[0] == '\\' || (hasDrive && (path[2] == '/' || path[2] == '\\'))) return true;
  char here[DD_MAXPATH];
  if (currentDirReported(here, DD_MAXPATH) == nullptr) return true;  // reported; left as it is
  std::string joined = std::string(here) + "/" + (hasDrive ? path + 2 : path);
  if (joined.size() > limit) return false;
  std::strcpy(path, joined.c_str());
  vok_fixpath(path, DD_MAXPATH);
  return true;
}

// The value of an environment variable; NULL when it is unset or empty (an
// empty VOKHOME or HOME named the root: data files and the go-script at "/",
// a scan of the whole disk).
const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace vok::startup

using namespace vok::startup;

namespace {

constexpr size_t kHomeMax = vok::edition::homeMax;  // leaves room for the program-file names
constexpr const char* kGoScriptName = vok::edition::goScriptName;

// The program-file paths below directory base; goBase stands in for the go
// script and the stack file when there is no program-file directory. base
// has at most kHomeMax characters, so every path fits.
void setProgramPaths(VokRun& run, const char* base, const char* goBase) {
  joinPath(run.defaultTreefile, base, "/treedata.vok");
  joinPath(run.extraTreefile, base, "/extra.vok");
  joinPath(run.goScript, goBase, kGoScriptName);
  joinPath(run.banFile, base, "/ban.vok");
  joinPath(run.aliasFile, base, "/alias.vok");
  joinPath(run.stackFile, goBase, "/stack.vok");
}

}  // namespace

namespace vok::startup {

#if defined(VOK_UNICODE)
// The install prefix's catalogues, as a program path on drive C: (the host's
// root), like every other path of the program.
constexpr const char* kDefaultLocaleDir = "c:" VOK_DEFAULT_LOCALEDIR;

// The user's locale, in the categories the program uses: LC_CTYPE (the code
// pages, letter case, the console's conversions), LC_COLLATE (the chooser's
// sort) and LC_MESSAGES (the catalogue). The others would only cost their
// files at every start. As setlocale(LC_ALL, "") does, all or none: when one
// of them cannot be had, the three stay "C".
void setUserLocale() {
  const int categories[] = {LC_CTYPE, LC_COLLATE, LC_MESSAGES};
  for (int category : categories) {
    if (std::setlocale(category, "") != nullptr) continue;
    for (int reset : categories) std::setlocale(reset, "C");
    return;
  }
}

// The locale, the locale directory and the text domain.
void setUpCatalogue(VokRun& run) {
  setUserLocale();
  const char* value = environmentValue("VOKLOCALEDIR");
  bool tooLong = value != nullptr && !copyPath(run.localeDir, value);
  if (value != nullptr && !tooLong) {
    vok_fixpath(run.localeDir, DD_MAXPATH);
    // A catalogue supplies the formats of every message: it is never looked
    // up relative to whatever directory the run is in when it is first read.
    if (!anchorAtStart(run.localeDir, kPathMax)) std::strcpy(run.localeDir, kDefaultLocaleDir);
  } else {
    std::strcpy(run.localeDir, kDefaultLocaleDir);
  }
  // The library takes a host path: "c:/usr/..." would be a relative folder.
  bindtextdomain("vok", hostPathOf(run.localeDir));
  textdomain("vok");
  // Reported once the domain is bound, so that the report is translated too.
  if (tooLong)
    std::fprintf(stderr, "%s", _("Vok: error: Value of environment variable VOKLOCALEDIR is too long.\n"));
}
#else
// The byte-text editions print every message as it stands: no locale is set,
// no catalogue is looked for, VOKLOCALEDIR is not read.
void setUpCatalogue(VokRun&) {}
#endif

// PDC_ORIGINAL_COLORS=1 for the curses library, unless the user set it.
void setCursesColours() { setEnvironmentDefault("PDC_ORIGINAL_COLORS", "1"); }

// The home directory, the program-file directory and paths.
int readHomes(VokRun& run) {
  const char* home = environmentValue("HOME");
  if (home != nullptr) {
    if (std::strlen(home) > kHomeMax)
      return errorEnd(_("Vok: error: Value of environment variable HOME is too long.\n"));
    std::strcpy(run.homeDir, home);
  }
  const char* vokHome = environmentValue("VOKHOME");
  const char* dir = vokHome != nullptr ? vokHome : home;
  if (dir != nullptr) {
    if (std::strlen(dir) > kHomeMax)
      return errorEnd(_("Vok: error: Value of environment variable HOME or VOKHOME is too long.\n"));
    char programDir[DD_MAXPATH];
    std::strcpy(programDir, dir);
    vok_fixpath(programDir, DD_MAXPATH);
    if (!anchorAtStart(programDir, kHomeMax))
      return errorEnd(_("Vok: error: Value of environment variable HOME or VOKHOME is too long.\n"));
    run.homeFlag = 1;
    setProgramPaths(run, programDir, programDir);
  } else if (vok::edition::homeRequired) {
    return errorEnd(_("Vok: error: Environment variable HOME or VOKHOME is not set.\n"));
  } else {
    setProgramPaths(run, "", "c:");
  }
  const char* stackFile = std::getenv("VOKSTACKFILE");
  if (stackFile != nullptr &&
      (!copyPath(run.stackFile, stackFile) || !anchorAtStart(run.stackFile, kPathMax)))
    return errorEnd(_("Vok: error: Value of environment variable VOKSTACKFILE is too long.\n"));
  return kRunContinues;
}

// The lists, in the order they are listed in VokRun, and the stack.
void makeLists(VokRun& run) {
  run.pattern[0] = '\0';
  for (nameset* list : {&run.perfect, &run.wild, &run.extraTreefiles, &run.banned, &run.scanRoots,
                        &run.relativeTreefiles, &run.excluded, &run.filters})
    *list = namesetNew();
  run.stack = VokStackNew(10);
}

// The ban file and the environment lists.
void loadEnvironmentLists(VokRun& run) {
  loadListFile(run.banFile, run.banned, 1);
  splitPathList(run.scanRoots, std::getenv("VOKSCAN"));
  splitPathList(run.excluded, std::getenv("VOKEXCLUDE"));
  splitPathList(run.banned, std::getenv("VOKBAN"));
  splitFilterList(run.filters, std::getenv("VOKFILTER"));
}

// The base of the users' tree files.
int readUsersHome(VokRun& run) {
  const char* value = std::getenv("VOKUSERSHOME");
  if (value == nullptr) {
    std::strcpy(run.usersHome, "//users");
    return kRunContinues;
  }
  if (!copyPath(run.usersHome, value))
    return errorEnd(_("Vok: error: Value of environment variable VOKUSERSHOME is too long.\n"));
  vok_fixpath(run.usersHome, DD_MAXPATH);
  return kRunContinues;
}

// Prints the environment lists for -v.
void listEnvironment(const VokRun& run) {
  struct Listing {
    nameset list;
    const char* format;
  } listings[] = {
      {run.scanRoots, _("Vok: VOKSCAN directory {%s}\n")},
      {run.banned, _("Vok: banning {%s}\n")},
      {run.excluded, _("Vok: excluding {%s}\n")},
      {run.filters, _("Vok: filtering {%s}\n")},
  };
  for (const Listing& l : listings) {
    for (unsigned i = 0; i < namesetCount(l.list); ++i) {
      const char* entry = namesetAt(i, l.list);
      if (entry != nullptr) std::printf(l.format, entry);
    }
  }
}

}  // namespace vok::startup
