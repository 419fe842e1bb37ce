// The version text of the Windows editions: the version line, the edition
// (each edition gives its own line) and platform, the curses library linked, the catalogue and code
// page in use, two lines that show whether the console can draw non-ASCII
// and wide characters, and where the program is published.
#define NCURSES_NOMACROS  // only the library's name is needed here
#include "editions/win32/version_text.h"

#include <curses.h>

#include <cstdio>

#include "config/i18n.h"
#include "database/usage.h"
#include "platform/platform.h"
#include "vok_download.h"

// Prints the version text; localeDir is where the catalogue is looked for.
void showWindowsVersion(const char* localeDir, const char* editionLine) {
  std::printf(_("vok %s (%s) - Tarnavel\n"), kVokVersion, kVokDate);
  std::printf("%s", _("Chdir for Dos and Unix.\n\n"));
  std::printf("%s", editionLine);
  std::printf("%s", _("Win32 version.\n"));
  std::printf("%s", _("Interface: "));
  // The library actually linked, as it names itself ("ncurses 6.4.20221231").
  std::printf("%s\n", curses_version());
  std::printf("ASCII_TREE=0\n");
  std::printf("%s", _("Native language support included.\n"));
  std::printf(_("LOCALEDIR=%s\n"), localeDir ? localeDir : "");
  std::printf(_("Current locale uses CP%u encoding.\n"),
              static_cast<unsigned>(query_con_codepage() & 0xFFFFu));
  std::printf("%s", _("With Unicode support.\n"));
  std::printf("%s", _("  Euro symbol: "));
  consolePrintf("%s\n", "\xE2\x82\xAC");
  std::printf("%s", _("  Chinese characters: "));
  consolePrintf("%s\n", "\xE4\xB8\xAD\xE6\x96\x87");
  std::printf("%s", _("With Unicode normalization.\n"));
  std::printf("\n");
  std::printf("%s", _("Download the latest executables and sources from:\n"));
  // The address is a build setting, looked up so that a catalogue may give a
  // local mirror.
  const char* address = VOK_DOWNLOAD_URL "\n";
  std::printf("%s", _(address));
}
