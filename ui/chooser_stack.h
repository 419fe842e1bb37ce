// The order in which both choosers show the directory stack.
#pragma once
#include "containers/containers.h"

namespace vok::chooser {

// A stack the choosers can show: not NULL, not empty, not fuller than its maxsize.
bool stackIsShowable(VokStack stack);

// The slot shown first: after the newest one in a full ring, else slot 0.
int stackStart(VokStack stack);

}  // namespace vok::chooser
