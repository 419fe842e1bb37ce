// The process's command line as the Win32 layer gives it: GetCommandLineW
// (the whole line in UTF-16, each word quoted the way the Windows C run time
// reads it back) and CommandLineToArgvW (the line split into words by the
// Windows rules), and _putenv for the process environment.
//
// Host model: the words are the process's real arguments, read from
// /proc/self/cmdline exactly as the process got them. A word's bytes are taken
// as UTF-8; a byte that is not part of valid UTF-8 stands as the lone unit
// U+DC80 + (byte - 0x80), as in the file services, so every word survives
// CommandLineToArgvW(GetCommandLineW()) unchanged. Only the program name is
// read by the program-name rule (no backslash escapes): a program name that
// begins with a double quote, or holds one along with white space, cannot
// come back whole.
#pragma once
#include "platform/win32/shim/windows.h"

// The command line of the process: a text owned by the layer, valid until the
// next call to setCommandLineWords.
LPWSTR GetCommandLineW();

// Splits a command line into words: a vector of *pNumArgs words followed by a
// NULL, in one block to be freed with LocalFree (files.h). An empty line gives
// one word, the path of the running program. NULL with
// ERROR_INVALID_PARAMETER for a NULL argument, ERROR_NOT_ENOUGH_MEMORY when
// the block cannot be had.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// Puts "NAME=VALUE" into the environment (an empty VALUE removes NAME): 0, or
// -1 with errno EINVAL for a text without '=' or with an empty name.
int _putenv(const char* envstring);

// Layer helper (not Win32): from now on GetCommandLineW stands for these
// count words instead of the process's own; NULL goes back to the process's
// words. Lets a test run the program's start-up on a command line of its own.
void setCommandLineWords(int count, const char* const* words);
