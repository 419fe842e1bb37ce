// The command line as the Unicode editions' platform gives it: the UTF-16
// words of the process's command line, and the conversion the system uses
// to make the byte words from them. The byte-text editions take their words
// from argv and have no such layer.
#pragma once
#include <string>
#include <vector>

// The UTF-16 words of the process's command line as the platform splits it,
// the program name first; false (words untouched) when it cannot be split.
bool commandLineWords(std::vector<std::u16string>& words);

// bytes read in the ANSI code page, as UTF-16; empty when they do not
// convert (or bytes is NULL).
std::u16string ansiToUtf16(const char* bytes);
