// The scans a run makes of its scan roots (VOKSCAN), or of the home directory
// when there are none: the one asked for with -s and the automatic scan of a
// missing default tree file. They walk the roots alike but for the two
// differences scanRunRoots names.
#pragma once

struct VokRun;

// Who asks for the scan of the roots.
enum class RootScan {
  option,     // -s
  automatic,  // the default tree file is missing
};

// True when root names a server whose shares are scanned, not a directory
// (only in the editions that know servers).
bool scansShares(const char* root);

// Scans every root in list order into the default tree file, the first
// starting it anew and the others appending; without roots, the home
// directory.
void scanRunRoots(VokRun& run, RootScan why);
