// The two steps of the Windows editions' share listing below
// scanServerShares (platform/shares.h), for the tests that start a walk at a
// resource of their own.
#pragma once
#include "containers/containers.h"
#include "platform/win32/shim/network.h"

// Containers nested deeper than this below the server are not walked.
constexpr int kMaxShareDepth = 16;

// Appends every disk share below resource to list as //server/share, in the
// provider's order, walking into every container (depth counts the levels
// above this one).
void enumNetShares(NETRESOURCEA* resource, nameset list, int depth = 0);
// Prints the provider's last extended error, when it has one.
void printNetError();
