// The bash go-script "vok.go". The shell function sources it in the user's
// own bash or zsh, so its cd line must name exactly the target and can never
// do anything else, whatever bytes the directory name holds. The escaped form
// keeps the name readable where it can: plain characters stand as they are,
// every other printable character the shell acts on gets a backslash, and
// bytes a backslash cannot carry (line ends, tabs and other control bytes)
// are written as $'\xNN' segments, which both shells turn back into the byte.
// Nothing is ever cut: a target whose escaped form does not fit is refused,
// since a cut form would name another directory, one whose name is a prefix.
#include "editions/dos32-bash/goscript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/edition.h"
#include "config/i18n.h"
#include "containers/guards.h"
#include "database/drives.h"
#include "database/goend.h"
#include "database/parentdirs.h"
#include "database/run.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

// Characters neither shell acts on anywhere in a word. '-' and '+' only
// matter first (cd takes them as an option or a stack entry), which the
// escaping handles apart.
bool isPlain(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("/._-+,:@%", c) != nullptr;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool isHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// How one byte of the name is written.
enum class Spelling { plain, backslash, hex };

// p points into the name. Bytes from 0x80 on stand as they are (both shells
// take them literally, valid UTF-8 or not), except the last of a run that an
// ASCII byte follows: in a double-byte code page (932, 936, 949, 950) the
// shell reads a high byte and the next byte as one character, and that next
// byte could be the backslash of an escape. As $'\xNN' the high byte is
// followed by '$', which no such code page takes as a second byte.
Spelling spellingOf(const unsigned char* p) {
  unsigned char c = p[0];
  if (isControl(c)) return Spelling::hex;
  if (c >= 0x80) return (p[1] != '\0' && p[1] < 0x80) ? Spelling::hex : Spelling::plain;
  return isPlain(c) ? Spelling::plain : Spelling::backslash;
}

// The escaped form of the whole name; neighbouring hex bytes share one
// $'...' segment.
std::string escapedForm(const char* name) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  if (name[0] == '-' || name[0] == '+') out = "./";
  bool inSegment = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    Spelling spelling = spellingOf(p);
    if (spelling == Spelling::hex) {
      if (!inSegment) out += "$'";
      inSegment = true;
      out += "\\x";
      out += digits[*p >> 4];
      out += digits[*p & 0xF];
      continue;
    }
    if (inSegment) out += '\'';
    inSegment = false;
    if (spelling == Spelling::backslash) out += '\\';
    out += static_cast<char>(*p);
  }
  if (inSegment) out += '\'';
  return out;
}

// Skips one $'\xNN...' segment at p; NULL when p holds no well-formed one.
// NUL bytes would end the shell's text early, naming a shorter path.
const unsigned char* skipHexSegment(const unsigned char* p) {
  p += 2;
  const unsigned char* first = p;
  while (p[0] == '\\' && p[1] == 'x' && isHexDigit(p[2]) && isHexDigit(p[3])) {
    if (p[2] == '0' && p[3] == '0') return nullptr;
    p += 4;
  }
  if (p == first || *p != '\'') return nullptr;
  return p + 1;
}

// True for a text quoteForBash can have made: the shell reads it as one word
// and expands nothing in it.
bool isEscapedForm(const char* text) {
  if (text[0] == '\0' || text[0] == '-' || text[0] == '+') return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    if (*p >= 0x80 || isPlain(*p)) {
      ++p;
    } else if (*p == '\\') {
      // a backslash before a line end would join the next line
      if (p[1] < 0x20 || p[1] >= 0x7F) return false;
      p += 2;
    } else if (p[0] == '$' && p[1] == '\'') {
      p = skipHexSegment(p);
      if (p == nullptr) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool holdsControlByte(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (isControl(static_cast<unsigned char>(*p))) return true;
  return false;
}

// The interpreter line. A BASH value holding a line end would put a command
// of its own into the script; the line is a comment to the shell that
// sources the script, so such a value is left out.
std::string interpreterLine() {
  const char* shell = std::getenv("BASH");
  if (shell == nullptr || holdsControlByte(shell)) return "";
  return std::string("#!") + shell + "\n";
}

// The drive as the calling shell names it. Drive C: is the root of this
// host's one file system, where a shell has no drives: "cd c:" would fail
// there, and the drive's name stands for the current directory ("."). Any
// other drive does not exist here (""): "cd e:" would enter a folder "e:"
// in the shell's directory, so no line selects it.
std::string driveForShell(const char* driveText) {
  return vok::isDriveText(driveText) ? hostPathOf(driveText) : "";
}

// The lines of the script that enters the escaped path.
std::string goScriptText(int driveFlag, const char* driveText, const char* escapedPath) {
  std::string text = interpreterLine();
  std::string drive = driveForShell(driveText);
  if (driveFlag != 0 && !drive.empty()) text += "cd " + drive + " ; ";
  text += std::string("cd ") + escapedPath + "\n";
  return text;
}

// The nothing-to-do script: back to the selected drive, or an empty line.
std::string nullScriptText(int driveFlagValue, const char* driveText) {
  std::string drive = driveForShell(driveText);
  if (driveFlagValue == 1 && !drive.empty()) return "cd " + drive + "\n";
  return "\n";
}

// Writes the nothing-to-do script; false when it could not be opened.
bool writeNothingToDo(const char* scriptPath, int driveFlagValue, const char* driveText) {
  return vok::writeScriptFile(scriptPath, nullScriptText(driveFlagValue, driveText)) !=
         vok::ScriptWrite::kNotOpened;
}

}  // namespace

// Turns path into the form the script's cd line takes.
int quoteForBash(char* path) {
  if (path == nullptr) return -1;
  if (path[0] == '\0') return 0;
  std::string escaped = escapedForm(path);
  if (escaped.size() + 1 > DD_MAXPATH)
    return vok::refuseGoScriptTarget(
        path, _("Vok: error: Cannot go to %s: the path is too long for the go-script.\n"));
  std::memcpy(path, escaped.c_str(), escaped.size() + 1);
  return 0;
}

// Writes "vok.go" for the escaped path (or the nothing-to-do script).
void writeGoScript(const char* scriptPath, int* driveFlag, const char* driveText, const char* escapedPath,
                   int goScriptOn) {
  if (goScriptOn == 0 || scriptPath == nullptr) return;
  int flag = driveFlag != nullptr ? *driveFlag : 0;

  if (escapedPath == nullptr || !isEscapedForm(escapedPath)) {
    // An empty path was refused by quoteForBash, which said why; "cd" alone
    // would take the shell to its home directory.
    if (escapedPath != nullptr && escapedPath[0] != '\0')
      std::fprintf(stderr, _("Vok: error: Cannot go to %s: not an escaped go-script target.\n"),
                   vok::TextGuard(withVisibleControls(escapedPath)).get());
    writeNothingToDo(scriptPath, flag, driveText);
    return;
  }

  vok::writeScriptFile(scriptPath, goScriptText(flag, driveText, escapedPath));
}

// Writes the script that leaves the calling shell where it is (on the drive
// selected in this run when driveFlagValue is 1).
void writeNullGoScript(const char* scriptPath, int driveFlagValue, const char* driveText, int goScriptOn) {
  if (goScriptOn == 0 || scriptPath == nullptr) return;
  // Nothing is left to do in this run; its end is the same as the plain end.
  if (!writeNothingToDo(scriptPath, driveFlagValue, driveText)) std::exit(0);
}

// ---- The go end of this edition ----

// Escapes target for the script's cd line.
void goEndQuote(char* target) { quoteForBash(target); }

// "vok.go" for the escaped target.
void goEndWriteScript(VokRun& run, const char* quotedTarget) {
  writeGoScript(run.goScript, &run.driveFlag, run.driveText, quotedTarget, run.goScriptOn);
}

// The nothing-to-do script; with driveFlagValue 1 it enters the drive the
// run selected, so the calling shell ends on it.
void goEndWriteNothing(const VokRun& run, int driveFlagValue) {
  writeNullGoScript(run.goScript, driveFlagValue, run.driveText, run.goScriptOn);
}
