// The scans of a run's scan roots: -s and the automatic scan, side by side.
#include "database/scanroots.h"

#include <cstring>

#include "containers/text.h"
#include "database/run.h"
#include "database/scan.h"
#include "platform/platform.h"

// A server root in the editions that scan servers' shares.
bool scansShares(const char* root) { return vok::edition::serverRoots && isServerPath(root) != 0; }

// The two scans differ in two things only: -s scans a server root's shares
// and passes each root's index as the append flag (any non-zero value
// appends), while the automatic scan walks every root as a directory, server
// names included, with the append flag 0 for the first root and 1 after it.
void scanRunRoots(VokRun& run, RootScan why) {
  const bool option = why == RootScan::option;
  char root[DD_MAXPATH];
  const unsigned n = namesetCount(run.scanRoots);
  if (n == 0) {
    std::strcpy(root, run.homeDir);
    buildTreeFile(root, run.defaultTreefile, 0, 0, &run.homeFlag, run.excluded);
    return;
  }
  for (unsigned i = 0; i < n; ++i) {
    const char* item = namesetAt(i, run.scanRoots);
    // The roots are items the environment list kept, which always fit.
    if (item == nullptr || !vok::copyPath(root, item)) continue;
    const int index = static_cast<int>(i);
    if (option && scansShares(root)) {
      buildTreeFileFromShares(root, run.defaultTreefile, index, &run.homeFlag, run.excluded);
    } else {
      buildTreeFile(root, run.defaultTreefile, 0, option ? index : (i == 0 ? 0 : 1), &run.homeFlag,
                    run.excluded);
    }
  }
}
