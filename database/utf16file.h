// A UTF-16 data file turned into UTF-8 whole, line for line, for the writers
// that must add to it: the program writes no UTF-16, and a UTF-8 line added
// to a UTF-16 file would read back as garbage. A file is converted only when
// every line comes through unchanged; otherwise it is not converted at all.
#pragma once
#include <cstddef>
#include <string>

namespace vok {

// Converts the n bytes of a UTF-16 text that stood behind its mark (big- or
// little-endian) into UTF-8 lines, each ended by a line feed, in out: the
// lines the UTF-16 readers read, their carriage returns dropped, empty lines
// kept, no line added after a final line feed. False, with the 1-based
// number of the first line that cannot be converted in badLine, when a line
// holds a surrogate that is not part of a pair, when its UTF-8 form is
// longer than a line may be (it would read back cut), or when the text ends
// in half a unit.
bool utf16LinesToUtf8(const char* bytes, size_t n, bool bigEndian, std::string* out, long* badLine);

}  // namespace vok
