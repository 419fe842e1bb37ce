// The version text of the plain DOS edition and of the 16-bit edition: the
// version line, the platform line of the 32-bit edition, the curses library
// linked, the missing catalogue and Unicode support, the code page in use,
// and where the program is published.
#include "editions/dos32/version.h"

#include <curses.h>

#include <cstdio>

#include "config/edition.h"
#include "database/usage.h"
#include "platform/platform.h"
#include "vok_download.h"

// Prints the version text with the C library's printf.
void showVersion() {
  std::printf("vok %s (%s) - Tarnavel\n", kVokVersion, kVokDate);
  std::printf("Chdir for Dos and Unix.\n");
  std::printf("\n");
  // the 16-bit edition names no platform
  if (!vok::edition::sixteenBit) std::printf("DOS 32 bit version.\n");
  std::printf("Interface: ");
  // The library actually linked, as it names itself ("ncurses 6.4.20221231").
  std::printf("%s\n", curses_version());
  std::printf("ASCII_TREE=0\n");
  std::printf("No native language support included.\n");
  std::printf("Current locale uses CP%u encoding.\n", static_cast<unsigned>(query_con_codepage()));
  std::printf("Without Unicode support.\n");
  std::printf("Without Unicode normalization.\n");
  std::printf("\n");
  std::printf("Download the latest executables and sources from:\n");
  std::printf("%s\n", VOK_DOWNLOAD_URL);
}

// The form the common option walk calls; there is no catalogue to show.
void showVersion(const char* /*localeDir*/) { showVersion(); }
