// The PowerShell go-script. PowerShell runs "vokgo.ps1" in the caller's own
// scope, so its Set-Location line must name exactly the target and can never
// do anything else. The target is a verbatim (single-quoted) string, in which
// PowerShell expands nothing: '$', backticks, double quotes, ';', '&', '|',
// '#', braces, parentheses and line ends stand for themselves, and only the
// single-quote characters (the apostrophe and the typographic U+2018 to
// U+201B, which PowerShell also takes for it) end the string; each of those
// is written twice, which stands for one. It is the value of -LiteralPath, so
// '*', '?', '[' and ']' are no wildcards, and a leading '-' is no parameter
// name inside quotes. Nothing is ever cut: a target that does not fit is
// refused, since a cut form would name another directory.
#include "editions/powershell/goscript.h"

#include <cstring>

#include "config/edition.h"
#include "config/i18n.h"
#include "database/goend.h"
#include "database/parentdirs.h"
#include "database/run.h"
#include "platform/win32/winapi.h"

namespace {

constexpr std::size_t kMaxConverted = 1024;  // bytes between the two apostrophes
constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// The bytes of a single-quote character at p (1 or 3), else 0.
std::size_t singleQuoteAt(const char* p) {
  if (*p == '\'') return 1;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  // U+2018..U+201B are E2 80 98..9B in UTF-8
  if (u[0] == 0xE2 && u[1] == 0x80 && u[2] >= 0x98 && u[2] <= 0x9B) return 3;
  return 0;
}

// The text between the apostrophes: backslashes, single quotes doubled.
std::string convertedTarget(const char* target) {
  std::string out;
  for (const char* p = target; *p != '\0';) {
    if (std::size_t n = singleQuoteAt(p)) {
      out.append(p, n).append(p, n);
      p += n;
    } else {
      out += *p == '/' ? '\\' : *p;
      ++p;
    }
  }
  return out;
}

// True for a text quoteForGoScript can have made: apostrophes at both ends,
// every single-quote character between them doubled.
bool isWellFormedQuoted(const char* quoted) {
  std::size_t n = std::strlen(quoted);
  if (n < 2 || quoted[0] != '\'' || quoted[n - 1] != '\'') return false;
  const char* end = quoted + n - 1;
  for (const char* p = quoted + 1; p < end;) {
    std::size_t q = singleQuoteAt(p);
    if (q == 0) {
      ++p;
      continue;
    }
    if (p + 2 * q > end || std::memcmp(p, p + q, q) != 0) return false;
    p += 2 * q;
  }
  return true;
}

// A chcp line whose output goes nowhere ($null is no file).
std::string chcpLine(unsigned codePage) { return "chcp " + std::to_string(codePage) + " > $null\n"; }

}  // namespace

// Turns target into the verbatim string the Set-Location line takes.
int quoteForGoScript(char* target) {
  if (target == nullptr) return -1;
  std::string converted = convertedTarget(target);
  if (converted.size() > kMaxConverted)
    return vok::refuseGoScriptTarget(
        target, _("Vok: error: Cannot go to %s: the path is too long for the go-script.\n"));
  std::string quoted = "'" + converted + "'";
  std::memcpy(target, quoted.c_str(), quoted.size() + 1);
  return 0;
}

// The script: the mark, and the change of location in the ANSI code page
// when the console's differs.
std::string powerShellScript(const char* quotedTarget, unsigned ansiCodePage, unsigned outputCodePage) {
  std::string setLocation = std::string("Set-Location -LiteralPath ") + quotedTarget + "\n";
  if (ansiCodePage == outputCodePage) return kUtf8Mark + setLocation;
  return kUtf8Mark + chcpLine(ansiCodePage) + setLocation + chcpLine(outputCodePage);
}

// Writes "vokgo.ps1" for the quoted target (or the nothing-to-do script).
void writeGoScript(const char* scriptPath, int*, const char*, const char* quotedTarget, int goScriptOn) {
  unsigned ansiCodePage = GetACP();
  unsigned outputCodePage = GetConsoleOutputCP();
  if (!vok::goScriptTakesTarget(scriptPath, goScriptOn, quotedTarget, isWellFormedQuoted)) return;
  vok::writeScriptFile(scriptPath, powerShellScript(quotedTarget, ansiCodePage, outputCodePage));
}

// Writes the script that leaves the calling PowerShell where it is.
void writeNullGoScript(const char* scriptPath, int goScriptOn) {
  vok::writeNullBlankGoScript(scriptPath, goScriptOn);
}

// The go end of the PowerShell edition (database/goend.h).
void goEndQuote(char* target) { quoteForGoScript(target); }

// "vokgo.ps1" for the quoted target.
void goEndWriteScript(VokRun& run, const char* quotedTarget) {
  writeGoScript(run.goScript, &run.driveFlag, run.driveText, quotedTarget, run.goScriptOn);
}

// The nothing-to-do script, which names no drive.
void goEndWriteNothing(const VokRun& run, int /*driveFlagValue*/) {
  writeNullGoScript(run.goScript, run.goScriptOn);
}
