// The Win32 calls that the Windows editions' own algorithms name outside the
// platform layer: the go-scripts read the ANSI code page (GetACP) and the
// console's output code page (GetConsoleOutputCP) for their chcp lines. On
// Windows these are the system's; on this host our layer stands in.
#pragma once
#include "platform/win32/shim/nls.h"
