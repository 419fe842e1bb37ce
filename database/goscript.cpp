// The command prompt's go-script. cmd.exe reads a batch file line by line and
// acts on some characters even inside double quotes: '%' expands variables
// (written as "%%" it stands for itself), a double quote ends the quoted
// text, and a line feed, a carriage return or Ctrl-Z ends the command line.
// Targets holding the latter are refused rather than written, so the script
// can never do more than change directory. '!' and '^' are written as they
// stand: they act only under delayed expansion, which a batch file runs
// without unless the user turned it on, and even then they are expanded after
// the line has been split into commands, so they cannot start one.
#include "database/goscript.h"

#include <cstring>

#include "config/edition.h"
#include "config/i18n.h"
#include "database/drives.h"
#include "database/goend.h"
#include "database/parentdirs.h"
#include "database/run.h"
#include "platform/win32/winapi.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// Bytes cmd.exe acts on inside a quoted argument that no spelling can hide:
// the double quote and the control characters (line feed, carriage return and
// Ctrl-Z end a line; no Windows name holds any of them).
bool isUnquotable(unsigned char c) { return c == '"' || c < 0x20; }

// The converted text between the quotes: backslashes, '%' doubled.
std::string convertedTarget(const char* target) {
  std::string out;
  for (const char* p = target; *p != '\0'; ++p) {
    if (*p == '%')
      out += "%%";
    else if (*p == '/')
      out += '\\';
    else
      out += *p;
  }
  return out;
}

// True for a text quoteForGoScript can have made: quotes at both ends only,
// no byte cmd.exe would act on, every '%' doubled.
bool isWellFormedQuoted(const char* quoted) {
  std::size_t n = std::strlen(quoted);
  if (n < 2 || quoted[0] != '"' || quoted[n - 1] != '"') return false;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    unsigned char c = static_cast<unsigned char>(quoted[i]);
    if (isUnquotable(c)) return false;
    if (c == '%') {
      if (quoted[i + 1] != '%') return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

// Turns target into the quoted form the batch file's cd line takes.
int quoteForGoScript(char* target) {
  if (target == nullptr) return -1;
  for (const char* p = target; *p != '\0'; ++p) {
    if (isUnquotable(static_cast<unsigned char>(*p)))
      return vok::refuseGoScriptTarget(
          target, _("Vok: error: Cannot go to %s: its name holds a character the command prompt would act "
                    "on.\n"));
  }
  std::string quoted = "\"" + convertedTarget(target) + "\"";
  // Cutting the form would name another directory, one whose name is a prefix.
  if (quoted.size() + 1 > DD_MAXPATH)
    return vok::refuseGoScriptTarget(
        target, _("Vok: error: Cannot go to %s: the path is too long for the go-script.\n"));
  std::memcpy(target, quoted.c_str(), quoted.size() + 1);
  return 0;
}

// Composes the batch lines; the code-page switch keeps the UTF-8 target intact.
std::string goScriptLines(int driveFlag, const char* driveText, const char* quotedTarget,
                          unsigned ansiCodePage, unsigned outputCodePage) {
  std::string lines = "@echo off\n";
  if (driveFlag == 1 && vok::isDriveText(driveText)) lines += std::string(driveText) + "\n";
  if (ansiCodePage != kUtf8CodePage) lines += "chcp 65001 > nul\n";
  // cd cannot enter a server path; pushd maps it to a drive first.
  bool serverPath = std::strncmp(quotedTarget, "\"\\\\", 3) == 0;
  lines += std::string(serverPath ? "pushd " : "cd ") + quotedTarget + "\n";
  if (ansiCodePage != kUtf8CodePage) lines += "chcp " + std::to_string(outputCodePage) + " > nul\n";
  return lines;
}

// Writes "vokgo.bat" for the quoted target (or the nothing-to-do script).
void writeGoScript(const char* scriptPath, int* driveFlag, const char* driveText, const char* quotedTarget,
                   int goScriptOn) {
  unsigned ansiCodePage = GetACP();
  unsigned outputCodePage = GetConsoleOutputCP();
  if (!vok::goScriptTakesTarget(scriptPath, goScriptOn, quotedTarget, isWellFormedQuoted)) return;

  int flag = driveFlag != nullptr ? *driveFlag : 0;
  vok::writeScriptFile(scriptPath,
                       goScriptLines(flag, driveText, quotedTarget, ansiCodePage, outputCodePage));
}

// Writes the script that leaves the calling prompt where it is.
void writeNullGoScript(const char* scriptPath, int goScriptOn) {
  vok::writeNullBlankGoScript(scriptPath, goScriptOn);
}

// ---- The go end of this edition ----

// Quotes target for the batch file's cd line.
void goEndQuote(char* target) { quoteForGoScript(target); }

// "vokgo.bat" for the quoted target.
void goEndWriteScript(VokRun& run, const char* quotedTarget) {
  writeGoScript(run.goScript, &run.driveFlag, run.driveText, quotedTarget, run.goScriptOn);
}

// The nothing-to-do script; the command prompt's names no drive.
void goEndWriteNothing(const VokRun& run, int /*driveFlagValue*/) {
  writeNullGoScript(run.goScript, run.goScriptOn);
}
