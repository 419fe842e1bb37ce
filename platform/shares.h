// Listing the shared directories of a server, so that a scan of the server
// can scan each of them.
#pragma once
#include "containers/containers.h"

// Appends the disk shares of server (//name, either separator) to list as
// //name/share and prints the progress and count lines; after a search the
// first two characters of server are backslashes. Nothing at all when server
// or list is NULL.
void scanServerShares(char* server, nameset list);
