// Fuzz target of the bash go-script: any target escaped for "vok.go" and the
// script written for it (through a scratch file). The escaped form, read as
// the shell reads a word (a backslash takes the next character as it stands,
// $'\xNN...' gives bytes, every other character must be one the shell does
// nothing with), gives back exactly the target's bytes ("./" before a leading
// '-' or '+'); it is refused only when it does not fit a path buffer. The
// script is one line that enters the escaped form and nothing else.
//
// Input: the target.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/edition.h"
#include "editions/dos32-bash/goscript.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using vok::fuzz::fuzzCheck;

bool isPlainForShell(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80) return true;
  return std::strchr("/._-+,:@%", c) != nullptr;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes the shell reads from the word; false when the word holds
// anything the shell would act on.
bool shellWord(const std::string& word, std::string& out) {
  for (size_t i = 0; i < word.size();) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c == '\\') {
      if (i + 1 >= word.size() || word[i + 1] == '\n') return false;
      out += word[i + 1];
      i += 2;
    } else if (word.compare(i, 2, "$'") == 0) {
      i += 2;
      while (word.compare(i, 2, "\\x") == 0 && i + 3 < word.size()) {
        const int hi = hexValue(word[i + 2]);
        const int lo = hexValue(word[i + 3]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 4;
      }
      if (i >= word.size() || word[i] != '\'') return false;
      ++i;
    } else if (isPlainForShell(c)) {
      out += static_cast<char>(c);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string target = vok::fuzz::cString(vok::fuzz::inputOf(data, size));
  if (target.size() > DD_MAXPATH - 1) return 0;  // a target always comes in a path buffer

  char buffer[DD_MAXPATH];
  std::memcpy(buffer, target.c_str(), target.size() + 1);
  const int result = quoteForBash(buffer);
  const std::string escaped = buffer;
  if (result != 0) {
    fuzzCheck(escaped.empty(), "a refused target is left empty");
  } else if (!target.empty()) {
    fuzzCheck(escaped[0] != '-' && escaped[0] != '+', "cd never takes the word as an option");
    std::string read;
    fuzzCheck(shellWord(escaped, read), "the shell acts on nothing in the escaped form");
    const bool dotted = target[0] == '-' || target[0] == '+';
    fuzzCheck(read == (dotted ? "./" : "") + target, "the shell reads back exactly the target");
  } else {
    fuzzCheck(escaped.empty(), "an empty target stays empty");
  }

  const std::string script = vok::fuzz::scratchPath("vok.go");
  int driveFlag = 0;
  writeGoScript(script.c_str(), &driveFlag, "", buffer, 1);
  std::string content;
  if (FILE* f = std::fopen(script.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) content.append(chunk, n);
    std::fclose(f);
  }
  if (escaped.empty()) {
    fuzzCheck(content == "\n", "a refused or empty target gets the nothing-to-do script");
  } else {
    fuzzCheck(content == "cd " + escaped + "\n", "the script is the one cd line");
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  // The interpreter line is left out, so the script is the cd line alone.
  unsetenv("BASH");
  return 0;
}
