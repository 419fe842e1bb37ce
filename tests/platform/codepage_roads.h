// The roads of the console code-page query, the same in every DOS edition
// whichever way the edition reaches DOS: what the two services answer, the
// code page the query gives, and the interrupts it issues in order.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dos32/shim/int86.h"

namespace codepagetest {

struct Road {
  const char* what;
  dosshim::CodePageAnswers answers;
  uint16_t expected;
  std::vector<int> vectors;
};

inline const Road kRoads[] = {
    {"IOCTL answers", {true, 850, false, 0}, 850, {0x21}},
    {"IOCTL answers a page without a fold table", {true, 1234, false, 0}, 1234, {0x21}},
    {"IOCTL answers 0, taken as it is", {true, 0, false, 0}, 0, {0x21}},
    {"IOCTL comes first", {true, 852, true, 850}, 852, {0x21}},
    {"driver answers 850", {false, 0, true, 850}, 850, {0x21, 0x2F}},
    {"driver answers 0xFFFD", {false, 0, true, 0xFFFD}, 0xFFFD, {0x21, 0x2F}},
    {"driver answers 0xFFFF", {false, 0, true, 0xFFFF}, 437, {0x21, 0x2F}},
    {"driver clears carry, BX unchanged", {false, 0, true, 0xFFFE}, 437, {0x21, 0x2F}},
    {"no driver", {false, 0, false, 0}, 437, {0x21, 0x2F}},
};

// The vectors of the interrupts received since they were last forgotten.
inline std::vector<int> vectorsReceived() {
  std::vector<int> vectors;
  for (const auto& i : dosshim::receivedInterrupts()) vectors.push_back(i.vector);
  return vectors;
}

}  // namespace codepagetest
