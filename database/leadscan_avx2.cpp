// The 32-lane loop of the tree-file skip; this unit is compiled for AVX2.
#include "database/leadlanes.h"

#if defined(__AVX2__)
namespace vok::leadscan::lanes {
size_t scan32(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  const bool folded = l.firstFolded != 0;
  if (l.highApart)
    return folded ? scanWith<Lanes32, true, true>(b, i, end, l, found)
                  : scanWith<Lanes32, true, false>(b, i, end, l, found);
  return folded ? scanWith<Lanes32, false, true>(b, i, end, l, found)
                : scanWith<Lanes32, false, false>(b, i, end, l, found);
}
}  // namespace vok::leadscan::lanes
#endif
