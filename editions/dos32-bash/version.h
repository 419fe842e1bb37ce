// The bash edition's version text. The edition has no message catalogue, so
// its text takes no locale directory; the one-argument form that the common
// option walk calls (database/usage.h) prints the same text.
#pragma once

// Prints the version text on standard output.
void showVersion();
