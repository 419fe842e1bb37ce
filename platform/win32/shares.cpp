// The share listing of the Windows editions. This host has no network
// provider to ask, so a server lists no shares: the search is announced and
// the count line reports what the list holds, as for a server that cannot be
// reached.
#include "platform/shares.h"

#include <cstdio>

#include "containers/i18n.h"
#include "platform/platform.h"

// Looks for the shares of server and reports how many the list holds.
void scanServerShares(char* server, nameset list) {
  if (server == nullptr || list == nullptr) return;
  if (isServerPath(server)) {
    server[0] = '\\';
    server[1] = '\\';
    std::printf(_("Vok: Searching for shared directories on server %s\n"), server);
  }
  std::printf(_("Vok: Found %lu shared directories on server %s\n"),
              static_cast<unsigned long>(namesetCount(list)), server);
}
