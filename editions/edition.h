// Build-time facts of the edition being compiled. The build passes exactly one
// VOK_EDITION_* definition; everything that differs between editions as a value
// is decided here, so the rest of the code tests constants, not platforms.
#pragma once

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
#else
constexpr bool sixteenBit = false;
#endif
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
