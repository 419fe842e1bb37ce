// The 32-lane loop of the tree-file skip; this unit is compiled for AVX2.
#include "database/leadlanes.h"

#if defined(__AVX2__)
namespace vok::leadscan::lanes {
size_t scan32(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  return scanLanes<Lanes32>(b, i, end, l, found);
}
}  // namespace vok::leadscan::lanes
#endif
