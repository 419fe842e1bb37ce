// The version text of the bash edition: the version line, the platform and
// the shell it is for, the curses library linked, the missing catalogue and
// Unicode support, the code page in use, and where the program is published.
#include "editions/dos32-bash/version.h"

#include <curses.h>

#include <cstdio>

#include "config/i18n.h"
#include "database/usage.h"
#include "platform/platform.h"
#include "vok_download.h"

// Prints the version text.
void showVersion() {
  std::printf(_("vok %s (%s) - Tarnavel\n"), kVokVersion, kVokDate);
  std::printf("%s", _("Chdir for Dos and Unix.\n"));
  std::printf("\n");
  std::printf("%s", _("DOS 32 bit version.\n"));
  std::printf("%s", _("This version is for DJGPP DOS bash.\n"));
  std::printf("%s", _("Interface: "));
  // The library actually linked, as it names itself ("ncurses 6.4.20221231").
  std::printf("%s\n", curses_version());
  std::printf("ASCII_TREE=0\n");
  std::printf("%s", _("No native language support included.\n"));
  std::printf(_("Current locale uses CP%u encoding.\n"),
              static_cast<unsigned>(query_con_codepage() & 0xFFFFu));
  std::printf("%s", _("Without Unicode support.\n"));
  std::printf("%s", _("Without Unicode normalization.\n"));
  std::printf("\n");
  std::printf("%s", _("Download the latest executables and sources from:\n"));
  std::printf("%s\n", VOK_DOWNLOAD_URL);
}

// The form the common option walk calls; there is no catalogue to show.
void showVersion(const char* /*localeDir*/) { showVersion(); }
