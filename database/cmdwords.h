// The words of the command line. In the Unicode editions every word is read
// twice: as the bytes the process got (argv) and as the UTF-16 word of the
// command line, whose UTF-8 form is used wherever the word names a directory
// to scan, make or remove, or is the pattern. The byte-text editions have no
// wide command line: their words are the bytes the process got, everywhere.
#pragma once
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/startup.h"
#include "platform/platform.h"
#if defined(VOK_UNICODE)
#include "platform/win32/shim/commandline.h"
#include "platform/win32/shim/files.h"
#include "platform/win32/shim/nls.h"
#endif

namespace vok::startup {

#if defined(VOK_UNICODE)
// The UTF-16 words of the command line. When the layer's words are not as
// many as the byte words, the two cannot be paired word by word, so every
// word's UTF-16 form is made from its byte form through the ANSI code page
// instead, as the system makes the byte words from the UTF-16 ones.
class CommandWords {
 public:
  CommandWords(int argc, char** argv) {
    int count = 0;
    vector_ = CommandLineToArgvW(GetCommandLineW(), &count);
    if (vector_ != nullptr && count == argc) {
      count_ = count;
      return;
    }
    release();
    for (int i = 0; i < argc; ++i) own_.push_back(wideOfBytes(argv[i]));
    count_ = argc;
  }
  ~CommandWords() { release(); }
  CommandWords(const CommandWords&) = delete;
  CommandWords& operator=(const CommandWords&) = delete;

  int count() const { return count_; }
  // The UTF-8 form of word i into a path buffer; false when it does not fit.
  bool nameForm(int i, char* out) const { return pathToUtf8(out, word(i), DD_MAXPATH) >= 0; }

 private:
  const char16_t* word(int i) const { return vector_ != nullptr ? vector_[i] : own_[i].c_str(); }

  void release() {
    if (vector_ != nullptr) LocalFree(vector_);
    vector_ = nullptr;
  }
  static std::u16string wideOfBytes(const char* bytes) {
    std::u16string out;
    int units = bytes ? MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0) : 0;
    if (units <= 0) return out;
    out.resize(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_ACP, 0, bytes, -1, &out[0], units) <= 0) out.clear();
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
    return out;
  }

  LPWSTR* vector_ = nullptr;
  std::vector<std::u16string> own_;
  int count_ = 0;
};
#else
// The byte-text editions take the words as the process got them.
class CommandWords {
 public:
  CommandWords(int argc, char** argv) : argv_(argv), count_(argc) {}

  int count() const { return count_; }
  // Word i into a path buffer; false when it does not fit.
  bool nameForm(int i, char* out) const { return copyPath(out, argv_[i]); }

 private:
  char** argv_;
  int count_;
};
#endif

}  // namespace vok::startup
