// The process as the Win32 layer shows it: the words of its command line
// (GetCommandLineW, CommandLineToArgvW, LocalFree), the ANSI conversion of
// byte words (MultiByteToWideChar) and its environment (_putenv).
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commandline.h"
#include "platform/platform.h"
#include "platform/win32/shim/commandline.h"
#include "platform/win32/shim/files.h"
#include "platform/win32/shim/nls.h"

// The words of CommandLineToArgvW(GetCommandLineW()), copied; the block is freed.
bool commandLineWords(std::vector<std::u16string>& words) {
  int count = 0;
  LPWSTR* vector = CommandLineToArgvW(GetCommandLineW(), &count);
  if (vector == nullptr) return false;
  words.assign(vector, vector + count);
  LocalFree(vector);
  return true;
}

// MultiByteToWideChar(CP_ACP) in two calls: the size, then the units.
std::u16string ansiToUtf16(const char* bytes) {
  std::u16string out;
  int units = bytes ? MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0) : 0;
  if (units <= 0) return out;
  out.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_ACP, 0, bytes, -1, &out[0], units) <= 0) out.clear();
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// _putenv("NAME=VALUE") when NAME is not set.
void setEnvironmentDefault(const char* name, const char* value) {
  if (std::getenv(name) == nullptr) _putenv((std::string(name) + "=" + value).c_str());
}
