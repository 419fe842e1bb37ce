// The PowerShell edition's go-script "vokgo.ps1": the script that the
// PowerShell function dot-sources after the program to move the calling
// PowerShell, and the quoting of its target as a verbatim string. The
// nothing-to-do script is the common one (one empty line).
#pragma once
#include <string>

// Replaces target (in a DD_MAXPATH buffer) by its PowerShell verbatim-string
// form: an apostrophe, the target with '/' as a backslash and every
// single-quote character (the apostrophe and U+2018 to U+201B) doubled, an
// apostrophe. Returns 0; returns -1 after a message, leaving target empty,
// when the converted text would be longer than 1024 bytes.
int quoteForGoScript(char* target);

// Writes "vokgo.ps1" for the quoted target when goScriptOn is non-zero: the
// UTF-8 byte-order mark and the Set-Location line, between two chcp lines
// when the ANSI and the console output code pages differ. The drive flag and
// text are not used: Set-Location takes the drive with the path. An empty
// target (one quoteForGoScript refused) or one it cannot have made gets the
// nothing-to-do script instead.
void writeGoScript(const char* scriptPath, int* driveFlag, const char* driveText, const char* quotedTarget,
                   int goScriptOn);

// Writes the nothing-to-do script (one empty line, no byte-order mark) when
// goScriptOn is non-zero; ends the process with status 0 when the file cannot
// be opened.
void writeNullGoScript(const char* scriptPath, int goScriptOn);

// The text of "vokgo.ps1" (byte-order mark included) for the quoted target,
// the ANSI and the console output code pages.
std::string powerShellScript(const char* quotedTarget, unsigned ansiCodePage, unsigned outputCodePage);
