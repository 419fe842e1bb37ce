// Keeping texts from driving the terminal. A directory name can hold control
// characters (ESC starts the terminal's command sequences), and other users'
// tree files are not the user's own: what goes to a terminal shows them as
// '?'. Output to a file or a pipe keeps its bytes, for the programs that read
// it.
#pragma once
#include "containers/containers.h"

// True while standard output is a terminal rather than a file or a pipe.
// Asked of the system at each call, but once for the whole of an output
// session.
int stdoutIsTerminal();

namespace vok::terminal {
// The output of one run, for as long as the object lives (sessions nest; the
// outermost counts). Standard output is tested once. When it is a file or a
// pipe, what the run prints there collects in its buffer instead of being
// written message by message, and standard error becomes a stream that
// writes standard output's buffer out before each of its own writes, so the
// two still reach a shared file in the order they were printed. At the end
// standard output is flushed and standard error is itself again.
class OutputSession {
 public:
  OutputSession();
  ~OutputSession();
  OutputSession(const OutputSession&) = delete;
  OutputSession& operator=(const OutputSession&) = delete;
};

// True inside a session whose standard output is a file or a pipe: a message
// need not be flushed on its own.
bool stdoutBuffered();
}  // namespace vok::terminal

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
