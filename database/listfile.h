// Tree files and list files: one path per line, LF line ends (CRs dropped on
// reading), an optional byte-order mark that decides the encoding, at most
// DD_MAXPATH - 1 characters a line. The guarded open every file goes through,
// the line readers, the loaders and the writer.
#pragma once
#include <cstdio>

#include "containers/containers.h"

// Encoding codes reported by openWithCheckBom and loadListFile.
enum { kEncodingBytes = 0, kEncodingUtf16Le = 1, kEncodingUtf16Be = 2, kEncodingUtf8 = 3 };

FILE* openWithCheck(const char* path, const char* mode, int quiet);
FILE* openWithCheckBom(const char* path, const char* mode, int quiet, int* code);
namespace vok {
// True when path opens for reading through openWithCheck (quiet: no message).
bool openableForReading(const char* path);
}  // namespace vok
int vok_getline(char* buffer, int size, FILE* stream);
int getlineUtf16Le(char16_t* buffer, int size, FILE* stream);
int getlineUtf16Be(char16_t* buffer, int size, FILE* stream);
void loadListPlain(FILE* stream, nameset list);
void loadListUtf8(FILE* stream, nameset list);
void loadListUtf16Le(FILE* stream, nameset list);
void loadListUtf16Be(FILE* stream, nameset list);
int loadListFile(const char* path, nameset list, int quiet);
int saveListFile(const char* path, nameset list);
void cutTrailingSlash(char* line, int length, int minimum);
void dropPathFromList(const char* path, nameset list);
void dropPathFromListFile(const char* file, const char* directory);
// Marks a tree file as relative for the rest of the run: a removal from it
// drops the tail of a path below its directory, and nothing for any other.
void noteRelativeTreeFile(const char* path);
