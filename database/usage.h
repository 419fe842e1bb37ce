// The texts that describe the program to its user: the usage text (the
// option vocabulary), the licence text of -L and the version text of -V. The
// usage and licence texts are the same in every edition; each edition has its
// own version text (editions/*/version.cpp).
#pragma once

// The version and the date the texts show.
constexpr const char* kVokVersion = "5.2.0";
constexpr const char* kVokDate = "2011-11-12";

// Prints the title and the option list on standard output.
void showUsage();
// Prints the version line and the licence statement on standard output.
void showLicense();
// Prints the version text of the edition; localeDir is where the message
// catalogue is looked for (editions without a catalogue ignore it).
void showVersion(const char* localeDir);
