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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "containers/i18n.h"
#include "database/listfile.h"
#include "database/parentdirs.h"
#include "editions/edition.h"
#include "platform/win32/shim/nls.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// Bytes cmd.exe acts on inside a quoted argument that no spelling can hide:
// the double quote and the control characters (line feed, carriage return and
// Ctrl-Z end a line; no Windows name holds any of them).
bool isUnquotable(unsigned char c) { return c == '"' || c < 0x20; }

// The name with control characters shown as '?', safe to print on a terminal.
std::string printable(const char* name) {
  std::string out(name);
  for (char& c : out) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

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

// A drive line names a letter and a colon, nothing else.
bool isDriveText(const char* driveText) {
  if (driveText == nullptr) return false;
  unsigned char letter = static_cast<unsigned char>(driveText[0]);
  bool asciiLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  return asciiLetter && driveText[1] == ':' && driveText[2] == '\0';
}

// Writes text as the whole file. A file that could not be written fully is
// emptied, so that a cut line never runs; false after a message.
bool writeScriptFile(const char* path, const std::string& text, FILE* file) {
  bool written = std::fputs(text.c_str(), file) != EOF;
  int err = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written) return true;
  std::fprintf(stderr, _("Vok: error: Unable to write file %s: %s\n"), path, std::strerror(err));
  if (FILE* again = openWithCheck(path, "w", 1)) std::fclose(again);
  return false;
}

// Writes the nothing-to-do script; false when it could not be opened.
bool writeNothingToDo(const char* scriptPath) {
  makeParentDirs(scriptPath);
  FILE* file = openWithCheck(scriptPath, "w", 0);
  if (file == nullptr) return false;
  writeScriptFile(scriptPath, "\n", file);
  return true;
}

}  // namespace

// Turns target into the quoted form the batch file's cd line takes.
int quoteForGoScript(char* target) {
  if (target == nullptr) return -1;
  for (const char* p = target; *p != '\0'; ++p) {
    if (isUnquotable(static_cast<unsigned char>(*p))) {
      std::fprintf(stderr,
                   _("Vok: error: Cannot go to %s: its name holds a character the command prompt would "
                     "act on.\n"),
                   printable(target).c_str());
      target[0] = '\0';
      return -1;
    }
  }
  std::string quoted = "\"" + convertedTarget(target) + "\"";
  // Cutting the form would name another directory, one whose name is a prefix.
  if (quoted.size() + 1 > DD_MAXPATH) {
    std::fprintf(stderr, _("Vok: error: Cannot go to %s: the path is too long for the go-script.\n"),
                 printable(target).c_str());
    target[0] = '\0';
    return -1;
  }
  std::memcpy(target, quoted.c_str(), quoted.size() + 1);
  return 0;
}

// Composes the batch lines; the code-page switch keeps the UTF-8 target intact.
std::string goScriptLines(int driveFlag, const char* driveText, const char* quotedTarget,
                          unsigned ansiCodePage, unsigned outputCodePage) {
  std::string lines = "@echo off\n";
  if (driveFlag == 1 && isDriveText(driveText)) lines += std::string(driveText) + "\n";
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
  if (goScriptOn == 0 || scriptPath == nullptr) return;

  if (quotedTarget == nullptr || !isWellFormedQuoted(quotedTarget)) {
    // An empty target was refused by quoteForGoScript, which said why.
    if (quotedTarget != nullptr && quotedTarget[0] != '\0')
      std::fprintf(stderr, _("Vok: error: Cannot go to %s: not a quoted go-script target.\n"),
                   printable(quotedTarget).c_str());
    writeNothingToDo(scriptPath);
    return;
  }

  makeParentDirs(scriptPath);
  FILE* file = openWithCheck(scriptPath, "w", 0);
  if (file == nullptr) return;
  int flag = driveFlag != nullptr ? *driveFlag : 0;
  writeScriptFile(scriptPath, goScriptLines(flag, driveText, quotedTarget, ansiCodePage, outputCodePage),
                  file);
}

// Writes the script that leaves the calling prompt where it is.
void writeNullGoScript(const char* scriptPath, int goScriptOn) {
  if (goScriptOn == 0 || scriptPath == nullptr) return;
  // Nothing is left to do in this run; its end is the same as the plain end.
  if (!writeNothingToDo(scriptPath)) std::exit(0);
}
