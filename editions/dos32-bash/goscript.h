// The bash edition's go-script "vok.go": the script that the shell function
// sources after the program to move the calling bash (or zsh), the escaping of
// its target, and the script that does nothing. The drive helpers and
// makeParentDirs are the common ones (database/drives.h,
// database/parentdirs.h).
#pragma once

// Replaces path (a DD_MAXPATH buffer) by the form the shell reads back as
// exactly these bytes: a backslash before every character the shell acts on,
// $'\xNN' for control bytes, "./" before a leading '-' or '+'. Returns 0; an
// empty path stays empty. Returns -1 after a message, leaving path empty,
// when the escaped form does not fit the buffer.
int quoteForBash(char* path);

// Writes the script that enters the escaped path when goScriptOn is non-zero:
// "#!$BASH" first when BASH is set, then "cd DRIVE ; " when *driveFlag is
// set, then "cd PATH". A path quoteForBash refused (empty) or did not make
// gets the nothing-to-do script instead. A script that cannot be written is
// reported and the run goes on.
void writeGoScript(const char* scriptPath, int* driveFlag, const char* driveText, const char* escapedPath,
                   int goScriptOn);

// Writes the nothing-to-do script when goScriptOn is non-zero: "cd DRIVE"
// when driveFlagValue is 1, else an empty line. Ends the process with status
// 0 when the file cannot be opened.
void writeNullGoScript(const char* scriptPath, int driveFlagValue, const char* driveText, int goScriptOn);
