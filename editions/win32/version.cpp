// The version text of the command-prompt edition.
#include "config/i18n.h"
#include "database/usage.h"
#include "editions/win32/version_text.h"

// Prints the version text, naming the command prompt.
void showVersion(const char* localeDir) {
  showWindowsVersion(localeDir, _("This version is for Windows Command Prompt (cmd.exe).\n"));
}
