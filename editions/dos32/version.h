// The version text of the two DOS editions that change directory themselves:
// the plain DOS edition (32 bits) and the 16-bit edition, which has no line
// naming its platform. Neither has a message catalogue, so the text takes no
// locale directory; the one-argument form that the common option walk calls
// (database/usage.h) prints the same text.
#pragma once

// Prints the version text on standard output.
void showVersion();
