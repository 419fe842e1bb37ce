// The platform interface the common code calls: path normal form, text
// conversion and console output, display width, and the file-system services.
// The win32 editions implement it in platform/win32 (over our small Win32
// layer), the DOS editions in platform/dos32.
#pragma once
#include <cstdint>
#include <cstdio>

#include "config/edition.h"

// Path fix-up and path kinds.
void vok_fixpath(char* path, unsigned size);
int isSlash(int c);
int isServerPath(const char* s);
int isSharePath(const char* s);

// Text encoding and console output. UTF-16 is held in 16-bit char16_t units.
// Both conversions return the units/bytes written without the NUL, or -1.
int utf8ToUtf16(char16_t* out, const char* in, int units);
int utf16ToUtf8(char* out, const char16_t* in, int bytes);
// The same for names and paths that cross the file-system layer: a byte that
// is no part of well-formed UTF-8 stands as the lone unit 0xDC00 + byte in
// UTF-16 and back, so a name that is not UTF-8 keeps its bytes on every road
// (scan, -a, -c, the go-script). Other unpaired surrogates become U+FFFD.
int pathToUtf16(char16_t* out, const char* in, int units);
int pathToUtf8(char* out, const char16_t* in, int bytes);
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Display width: the per-character width the chooser and browser call, the
// width of a UTF-16 text, and the columns a text takes on the console.
int vok_wcwidth(int u);
int vok_wcswidth(const char16_t* s, int n);
int displayWidth(const char* t);

// The code page used for byte texts (it picks the byte matcher's fold table).
uint16_t query_con_codepage();

// The host's name for a program path: on this host drive C: is the root "/",
// so a "c:" or "C:" prefix is dropped ("c:/x" is "/x", "c:x" is "x"); a path
// on any other drive is "", which names nothing (no such drive here); a
// server path is hostPathOfServerPath's. A caller that takes a directory
// from the answer must treat "" as naming nothing, not as "here".
const char* hostPathOf(const char* path);
// The host's name for a server path (two leading separators of either kind):
// the folder of the mounted share that holds it, or "" (which names nothing)
// when no mount does; valid until the next call. NULL when path is no server
// path, or on a platform that knows no servers.
const char* hostPathOfServerPath(const char* path);

// 1 when the program path names a symbolic link itself (not followed).
int isSymbolicLink(const char* path);

// 1 when the system says nothing is at the program path (not when it cannot
// tell, such as for lack of permission).
int pathIsMissing(const char* path);
// 1 when the program path exists and its permissions refuse writing to it.
int existsReadOnly(const char* path);
// Opens path for writing where other users may create files: a link at the
// name is not followed, and anything but a regular file of this user's with
// one name is refused (NULL); the file is emptied once it passed.
FILE* openOwnFileEmptied(const char* path);

// Sets the environment variable name to value for this process and the
// libraries it calls, unless it is set already.
void setEnvironmentDefault(const char* name, const char* value);
