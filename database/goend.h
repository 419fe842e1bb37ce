// The go end: how a run hands its target to the calling shell. Every edition
// implements these in its own way (the command prompt's script in
// database/goscript.cpp, the bash script in editions/dos32-bash/), with the
// same signatures; the build links the edition's own, so the request flow and
// the stack road read the same in every edition.
#pragma once

struct VokRun;

// Puts target (a DD_MAXPATH buffer) into the form the go-script's line takes.
// A target that cannot be handed over is reported and left empty.
void goEndQuote(char* target);

// Writes the go-script that enters quotedTarget (as goEndQuote left it; an
// empty one gets the nothing-to-do script) as the run's -G settings say.
void goEndWriteScript(VokRun& run, const char* quotedTarget);

// Writes the nothing-to-do script; driveFlagValue stands for the run's drive
// flag (a script that can name a drive names none when it is 0).
void goEndWriteNothing(const VokRun& run, int driveFlagValue);

// What the go end does with target (a DD_MAXPATH buffer, which it may
// rewrite): with a go-script, quotes it, prints the quoted form for -j and
// writes the script that enters it.
void goEndHandOver(VokRun& run, char* target);
