// The console calls of the Win32 layer: standard handles, the console mode
// test and the UTF-16 console write. A standard handle is a console when its
// stream is a terminal; console output goes through the C library's stream,
// so it keeps its order with the program's other stdio output.
#pragma once
#include "platform/win32/shim/windows.h"

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

// Console modes GetConsoleMode reports.
constexpr DWORD ENABLE_PROCESSED_INPUT = 0x0001;
constexpr DWORD ENABLE_LINE_INPUT = 0x0002;
constexpr DWORD ENABLE_ECHO_INPUT = 0x0004;
constexpr DWORD ENABLE_PROCESSED_OUTPUT = 0x0001;
constexpr DWORD ENABLE_WRAP_AT_EOL_OUTPUT = 0x0002;

// INVALID_HANDLE_VALUE (ERROR_INVALID_HANDLE) for an unknown nStdHandle.
HANDLE GetStdHandle(DWORD nStdHandle);
// TRUE with the mode when the handle is a console; else FALSE, ERROR_INVALID_HANDLE.
BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode);
// Writes nNumberOfCharsToWrite UTF-16 units in the console's code page; fails
// with ERROR_INVALID_HANDLE when the handle is not a console output.
BOOL WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                   DWORD* lpNumberOfCharsWritten, void* lpReserved);
