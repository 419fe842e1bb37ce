// The go end of the editions that hand the target to a go-script: the
// quoting and the script are the edition's own, the order is the same in all.
#include <cstdlib>

#include "database/goend.h"
#include "database/run.h"
#include "platform/platform.h"
#include "platform/terminal.h"

// Quotes target for the script; with -j prints the quoted form for the
// caller's program. A refused target (the quoting said why) prints nothing.
void goEndHandOver(VokRun& run, char* target) {
  goEndQuote(target);
  if (run.justGo != 0 && target[0] != '\0') {
    text shown = terminalSafe(target);
    consolePrintf("%s\n", shown);
    std::free(shown);
  }
  goEndWriteScript(run, target);
}
