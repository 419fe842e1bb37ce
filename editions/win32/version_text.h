// The version text both Windows editions print, with the edition's own line.
#pragma once

// Prints the version text with editionLine (a translated line) as its third
// line; localeDir is where the catalogue is looked for.
void showWindowsVersion(const char* localeDir, const char* editionLine);
