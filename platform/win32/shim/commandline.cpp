// The command line and environment calls of the Win32 layer over the host:
// the process's words come from /proc/self/cmdline, are quoted into one line
// the way the Windows C run time writes and reads command lines, and are
// split again by the same rules.
#include "platform/win32/shim/commandline.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/win32/shim/unicode.h"

namespace {

// The words GetCommandLineW stands for and the line made from them.
struct CommandLineState {
  bool built = false;
  bool overridden = false;
  std::vector<std::string> words;
  std::u16string line;
};

CommandLineState& state() {
  static CommandLineState s;
  return s;
}

// A host word in UTF-16, stray bytes escaped.
std::u16string wideOfHost(const std::string& host) {
  return win32shim::wideOfHostBytes(host.data(), host.size());
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool holdsBlank(const std::u16string& w) {
  for (char16_t c : w)
    if (isBlank(c)) return true;
  return false;
}

// The program name as the program-name rule reads it back: quoted only when
// it is empty or holds white space.
void appendProgramName(std::u16string& line, const std::u16string& name) {
  if (!name.empty() && !holdsBlank(name)) {
    line += name;
    return;
  }
  line += u'"';
  line += name;
  line += u'"';
}

// An argument quoted so that the argument rules give it back: inside quotes,
// backslashes before a double quote (or before the closing quote) are
// doubled and the quote itself escaped.
void appendArgument(std::u16string& line, const std::u16string& word) {
  if (!word.empty() && !holdsBlank(word) && word.find(u'"') == std::u16string::npos) {
    line += word;  // backslashes stand for themselves when no quote follows
    return;
  }
  line += u'"';
  size_t backslashes = 0;
  for (char16_t c : word) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      line.append(backslashes * 2 + 1, u'\\');
    } else {
      line.append(backslashes, u'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

// The process's own words, NUL-separated in /proc/self/cmdline.
std::vector<std::string> processWords() {
  std::vector<std::string> words;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (f == nullptr) return words;
  std::string all;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
  std::fclose(f);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    words.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Makes the line from the words.
void buildLine(CommandLineState& s) {
  s.line.clear();
  for (size_t i = 0; i < s.words.size(); ++i) {
    std::u16string wide = wideOfHost(s.words[i]);
    if (i == 0) {
      appendProgramName(s.line, wide);
    } else {
      s.line += u' ';
      appendArgument(s.line, wide);
    }
  }
  s.built = true;
}

// Reads the program name at p: up to the next double quote when it begins
// with one, else up to white space; backslashes are plain characters.
const char16_t* readProgramName(const char16_t* p, std::u16string& word) {
  if (*p == u'"') {
    for (++p; *p && *p != u'"'; ++p) word += *p;
    return *p ? p + 1 : p;
  }
  for (; *p && !isBlank(*p); ++p) word += *p;
  return p;
}

// Reads one argument at p (not white space) by the argument rules.
const char16_t* readArgument(const char16_t* p, std::u16string& word) {
  bool quoted = false;
  while (*p) {
    size_t backslashes = 0;
    while (*p == u'\\') ++backslashes, ++p;
    if (*p == u'"') {
      word.append(backslashes / 2, u'\\');
      if (backslashes % 2 == 1) {
        word += u'"';
        ++p;
      } else if (quoted && p[1] == u'"') {
        word += u'"';  // "" inside quotes: one quote, still quoted
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    word.append(backslashes, u'\\');
    if (*p == 0 || (!quoted && isBlank(*p))) break;
    word += *p++;
  }
  return p;
}

// The words of a command line.
std::vector<std::u16string> splitLine(const char16_t* p) {
  std::vector<std::u16string> words;
  words.emplace_back();
  p = readProgramName(p, words.back());
  for (;;) {
    while (isBlank(*p)) ++p;
    if (*p == 0) break;
    words.emplace_back();
    p = readArgument(p, words.back());
  }
  return words;
}

// The path of the running program, for an empty command line.
std::u16string programPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n < 0) return std::u16string();
  return wideOfHost(std::string(path, static_cast<size_t>(n)));
}

// One block: the vector, its NULL, then the words one after the other.
LPWSTR* packWords(const std::vector<std::u16string>& words) {
  size_t units = 0;
  for (const std::u16string& w : words) units += w.size() + 1;
  size_t head = (words.size() + 1) * sizeof(LPWSTR);
  void* block = std::malloc(head + units * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  LPWSTR* vector = static_cast<LPWSTR*>(block);
  WCHAR* next = reinterpret_cast<WCHAR*>(static_cast<char*>(block) + head);
  for (size_t i = 0; i < words.size(); ++i) {
    vector[i] = next;
    std::memcpy(next, words[i].data(), words[i].size() * sizeof(WCHAR));
    next[words[i].size()] = 0;
    next += words[i].size() + 1;
  }
  vector[words.size()] = nullptr;
  return vector;
}

}  // namespace

LPWSTR GetCommandLineW() {
  CommandLineState& s = state();
  if (!s.built) {
    if (!s.overridden) s.words = processWords();
    buildLine(s);
  }
  return &s.line[0];
}

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (lpCmdLine == nullptr || pNumArgs == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    std::vector<std::u16string> words;
    if (*lpCmdLine == 0) {
      words.push_back(programPath());
    } else {
      words = splitLine(lpCmdLine);
    }
    LPWSTR* vector = packWords(words);
    if (vector == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    *pNumArgs = static_cast<int>(words.size());
    return vector;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

int _putenv(const char* envstring) {
  const char* equals = envstring ? std::strchr(envstring, '=') : nullptr;
  if (equals == nullptr || equals == envstring) {
    errno = EINVAL;
    return -1;
  }
  std::string name(envstring, static_cast<size_t>(equals - envstring));
  int result = equals[1] == '\0' ? unsetenv(name.c_str()) : setenv(name.c_str(), equals + 1, 1);
  return result == 0 ? 0 : -1;
}

void setCommandLineWords(int count, const char* const* words) {
  CommandLineState& s = state();
  s.words.clear();
  s.overridden = words != nullptr;
  for (int i = 0; s.overridden && i < count; ++i) s.words.emplace_back(words[i] ? words[i] : "");
  s.built = false;
}
