// Build-time facts of the edition being compiled. The build passes exactly one
// VOK_EDITION_* definition; everything that differs between editions as a value
// is decided here, so the rest of the code tests constants, not platforms.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(VOK_EDITION_DOS16)
#define DD_MAXPATH 80
#else
#define DD_MAXPATH 1028
#endif

#if defined(VOK_EDITION_DOS16) || defined(VOK_EDITION_DOS32) || defined(VOK_EDITION_DOS32_BASH)
#define VOK_BYTE_TEXT 1  // texts are bytes of the console code page, no catalogue
#else
#define VOK_UNICODE 1  // UTF-8 inside, UTF-16 at the platform layer, NFKC matching
#endif

namespace vok::edition {
#if defined(VOK_BYTE_TEXT)
constexpr bool byteText = true;
#else
constexpr bool byteText = false;
#endif
#if defined(VOK_EDITION_DOS16)
constexpr bool sixteenBit = true;  // 16-bit counts: at most 16383 texts per array
// The edition's own widths: the counts of the containers and the int fields
// of the stack record, the tree node and the int list, and the numbers of
// the stack file and of -z, -NUMBER and +NUMBER.
using Count = uint16_t;
using Int = int16_t;
#else
constexpr bool sixteenBit = false;
using Count = unsigned;
using Int = int;
#endif
// The largest value an Int holds (32767 in the 16-bit edition).
constexpr long intMax = sixteenBit ? INT16_MAX : INT32_MAX;
constexpr long intMin = sixteenBit ? INT16_MIN : INT32_MIN;

// Limits that follow from DD_MAXPATH (characters, the NUL not counted).
constexpr size_t pathMax = DD_MAXPATH - 1;  // any path buffer: 79 or 1027
// HOME, and VOKHOME or HOME as the program-file directory: room for the
// names of the program files after it (60 or 1008).
constexpr size_t homeMax = DD_MAXPATH - 20;
// VOKUSERSHOME and the -u/+u tree-file paths (79 or 1027).
constexpr size_t usersHomeMax = DD_MAXPATH - 1;
// +S PATH: the PATH that "/rtdata.vok" still fits after (68 or 1016).
constexpr size_t relativeBaseMax = DD_MAXPATH - 12;
// One item of VOKSCAN, VOKEXCLUDE, VOKBAN or VOKFILTER (77 or 1025).
constexpr size_t environmentItemMax = DD_MAXPATH - 3;
// Bytes of the tree browser's buffers: a rendered tree line, a node path,
// the zoom prefix (160, 81, 80 in the 16-bit edition).
constexpr size_t treeLineBytes = 2 * DD_MAXPATH;
constexpr size_t nodePathBytes = DD_MAXPATH + 1;
constexpr size_t zoomPrefixBytes = DD_MAXPATH;
// The browser's search text (its direction byte and 255 typed ones) and the
// pattern the node search makes of it (258 bytes in the 16-bit edition, 270
// in the others).
constexpr size_t searchTextBytes = 256;
constexpr size_t searchPatternBytes = sixteenBit ? 258 : 270;
// The go-script's name in the program-file directory (also after -G PATH).
#if defined(VOK_EDITION_DOS32_BASH)
constexpr const char* goScriptName = "/vok.go";
#else
constexpr const char* goScriptName = "/vokgo.bat";
#endif
// A scan root of two slashes and a name is a server whose shares are
// scanned; the DOS editions know no servers and scan it as a directory.
constexpr bool serverRoots = !byteText;
// -d DRIVE moves the go-script to that drive as well as the stack file.
#if defined(VOK_EDITION_DOS32_BASH)
constexpr bool driveOptionMovesGoScript = true;
#else
constexpr bool driveOptionMovesGoScript = false;
#endif
}  // namespace vok::edition
