// The go end of the plain DOS edition and of the 16-bit edition. On DOS the
// current drive and directory belong to the whole machine, so these editions
// hand nothing to the shell: no go-script is written on any end, and the go
// end enters the target in the program itself, where the change outlives
// the program. The drive was selected before (enterDriveOf) and stays so.
#include "database/goend.h"
#include "database/run.h"
#include "platform/filesys.h"

// No script takes the target, so it stays as it is.
void goEndQuote(char* /*target*/) {}

// There is no go-script.
void goEndWriteScript(VokRun& /*run*/, const char* /*quotedTarget*/) {}

// There is no nothing-to-do script either: a run that goes nowhere leaves
// the drive and directory as they are.
void goEndWriteNothing(const VokRun& /*run*/, int /*driveFlagValue*/) {}

// Enters target (on the stack road the first change, at the go end the
// second one, into the directory read back). A failure has been reported by
// the change itself and the run ends as it would have: -j prints nothing,
// for there is no script for a caller to read.
void goEndHandOver(VokRun& /*run*/, char* target) { changeDirReported(target, 0); }
