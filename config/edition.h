// Build-time facts of the edition being compiled. Each edition's vok_edition
// line (editions/NAME/CMakeLists.txt) passes them as definitions; this header
// turns them into constants, so the common code tests values, never an
// edition's name:
//   VOK_BYTE_TEXT=1                     texts are bytes of the console code page
//   VOK_SIXTEEN_BIT=1                   DD_MAXPATH 80, 16-bit counts
//   VOK_GO_SCRIPT_NAME="/name"          the go-script in the program-file directory
//   VOK_DRIVE_OPTION_MOVES_GO_SCRIPT=1  -d DRIVE moves the go-script too
//   VOK_HOME_REQUIRED=1                 no run without VOKHOME or HOME
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(VOK_SIXTEEN_BIT)
#define DD_MAXPATH 80
#else
#define DD_MAXPATH 1028
#endif

#if !defined(VOK_BYTE_TEXT)
#define VOK_UNICODE 1  // UTF-8 inside, UTF-16 at the platform layer, NFKC matching
#endif

#if !defined(VOK_GO_SCRIPT_NAME)
#define VOK_GO_SCRIPT_NAME ""  // an edition without a go-script
#endif

namespace vok::edition {
#if defined(VOK_BYTE_TEXT)
constexpr bool byteText = true;  // no catalogue, no byte-order marks written
#else
constexpr bool byteText = false;
#endif
#if defined(VOK_SIXTEEN_BIT)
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
// HOME, and VOKHOME or HOME as the program-file directory: room for the
// names of the program files after it (60 or 1008).
constexpr size_t homeMax = DD_MAXPATH - 20;
// +S PATH: the PATH that "/rtdata.vok" still fits after (68 or 1016).
constexpr size_t relativeBaseMax = DD_MAXPATH - 12;
// One item of VOKSCAN, VOKEXCLUDE, VOKBAN or VOKFILTER (77 or 1025).
constexpr size_t environmentItemMax = DD_MAXPATH - 3;
// Bytes of the tree browser's buffers: a rendered tree line and the zoom
// prefix (160 and 80 in the 16-bit edition).
constexpr size_t treeLineBytes = 2 * DD_MAXPATH;
constexpr size_t zoomPrefixBytes = DD_MAXPATH;
// The browser's search text: its direction byte and 255 typed ones.
constexpr size_t searchTextBytes = 256;
// The go-script's name in the program-file directory (also after -G PATH).
constexpr const char* goScriptName = VOK_GO_SCRIPT_NAME;
// An edition without a go-script changes directory in its own process; -G
// and -GN do nothing there, and the word after -G is a word like any other.
constexpr bool goScript = goScriptName[0] != '\0';
// A scan root of two slashes and a name is a server whose shares are
// scanned; the DOS editions know no servers and scan it as a directory.
constexpr bool serverRoots = !byteText;
// The program does not run without a program-file directory from VOKHOME or
// HOME (so the home flag is always 1).
#if defined(VOK_HOME_REQUIRED)
constexpr bool homeRequired = true;
#else
constexpr bool homeRequired = false;
#endif
// -d DRIVE moves the go-script to that drive as well as the stack file.
#if defined(VOK_DRIVE_OPTION_MOVES_GO_SCRIPT)
constexpr bool driveOptionMovesGoScript = true;
#else
constexpr bool driveOptionMovesGoScript = false;
#endif
}  // namespace vok::edition
