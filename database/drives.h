// Drive prefixes of paths: selecting the drive a path names, cutting the
// prefix from paths when the data files live on each drive's own root (home
// flag 0), and reading the current directory in the stored form.
#pragma once

// Cuts path to begin at its first '/' when *homeFlag is 0; NULL path is ignored.
void cutDriveUnlessHome(char* path, int* homeFlag);

// Selects the drive that path's "x:" prefix names and records it in
// *driveFlag and driveText (three bytes); cuts the prefix unless *homeFlag is
// 1. Returns the current drive index (0 for A), or -1 when the named drive
// cannot be selected (nothing is changed then).
int enterDriveOf(char* path, int* driveFlag, char* driveText, int* homeFlag);

// The current directory in normal form, its drive cut unless *homeFlag is 1;
// NULL after the platform's message when it cannot be read.
char* currentDirNoDrive(char* buffer, int size, int* homeFlag);

namespace vok {
// True for a drive text as enterDriveOf records it: an ASCII letter and a
// colon, nothing else (the only drive text a go-script names).
bool isDriveText(const char* driveText);
}  // namespace vok
