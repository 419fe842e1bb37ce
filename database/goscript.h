// The go-script of the command prompt, "vokgo.bat": the batch file that the
// wrapper runs after the program to move the calling cmd.exe, the quoting of
// its target, and the script that does nothing.
#pragma once
#include <string>

// Replaces target (in a DD_MAXPATH buffer) by its quoted form: '/' becomes a
// backslash, '%' is doubled, double quotes around it. Returns 0; returns -1
// after a message, leaving target empty, for a target that the command
// prompt would act on even inside quotes (a double quote or a control
// character such as a line end) or whose quoted form does not fit.
int quoteForGoScript(char* target);

// Writes the script that enters the quoted target when goScriptOn is non-zero.
// An empty target (one quoteForGoScript refused) gets the nothing-to-do
// script instead; so does a target that is not a well-formed quoted form.
void writeGoScript(const char* scriptPath, int* driveFlag, const char* driveText, const char* quotedTarget,
                   int goScriptOn);

// Writes the nothing-to-do script (one empty line) when goScriptOn is
// non-zero; ends the process with status 0 when the file cannot be opened.
void writeNullGoScript(const char* scriptPath, int goScriptOn);

// The lines of the script that enters quotedTarget, for the given ANSI and
// console output code pages.
std::string goScriptLines(int driveFlag, const char* driveText, const char* quotedTarget,
                          unsigned ansiCodePage, unsigned outputCodePage);
