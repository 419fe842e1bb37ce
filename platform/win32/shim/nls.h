// Code pages and the conversions between them and UTF-16, as the Win32 layer
// offers them: MultiByteToWideChar, WideCharToMultiByte, GetACP and
// GetConsoleOutputCP. The code pages of the host come from the locale's
// codeset; conversions other than UTF-8 go through iconv.
#pragma once
#include "platform/win32/shim/windows.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// cbMultiByte / cchWideChar -1: the input runs to its NUL, which is converted
// too and counted. An output size of 0 asks for the size needed.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);

// The ANSI code page and the console's output code page: both the locale's,
// until SetConsoleOutputCP gives the console another one.
UINT GetACP();
UINT GetConsoleOutputCP();
// Makes codePage the console's output code page for the rest of the process:
// non-zero, or FALSE (ERROR_INVALID_PARAMETER) for a code page the layer does
// not know.
BOOL SetConsoleOutputCP(UINT wCodePageID);

// Layer helpers (not Win32): the code page that stands for a codeset name as
// nl_langinfo(CODESET) gives it (unknown names give 20127, US-ASCII), and the
// iconv name of a code page (NULL when the layer does not know it).
UINT codePageOfCodeset(const char* codeset);
const char* iconvNameOfCodePage(UINT codePage);
