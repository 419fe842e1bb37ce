// Keeping texts from driving the terminal. A directory name can hold control
// characters (ESC starts the terminal's command sequences), and other users'
// tree files are not the user's own: what goes to a terminal shows them as
// '?'. Output to a file or a pipe keeps its bytes, for the programs that read
// it.
#pragma once
#include "containers/containers.h"

// True while standard output is a terminal rather than a file or a pipe.
int stdoutIsTerminal();

// Replaces in place every control character of s by '?': C0 controls (but the
// line feed when keepLineEnds is 1), DEL, and the C1 controls U+0080 to U+009F
// written in UTF-8 (C2 80 to C2 9F), which become one '?' each.
void showControlsInPlace(char* s, int keepLineEnds);

// A new text (free it): t with every control character shown as '?', line
// feeds included. NULL gives the empty text.
text withVisibleControls(const char* t);

// A new text (free it) for printing t on standard output: withVisibleControls
// of t while standard output is a terminal, an unchanged copy otherwise.
text terminalSafe(const char* t);
