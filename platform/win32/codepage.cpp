// The code page of byte texts on the Windows editions: the system's ANSI code
// page (not the console's), which picks the byte matcher's fold table and is
// shown by the version text.
#include "platform/platform.h"
#include "platform/win32/shim/nls.h"

// The ANSI code page as a 16-bit number.
uint16_t query_con_codepage() { return static_cast<uint16_t>(GetACP()); }
