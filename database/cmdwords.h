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
#include "platform/commandline.h"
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
    if (!commandLineWords(words_) || words_.size() != static_cast<size_t>(argc)) {
      words_.clear();
      for (int i = 0; i < argc; ++i) words_.push_back(ansiToUtf16(argv[i]));
    }
  }

  int count() const { return static_cast<int>(words_.size()); }
  // The UTF-8 form of word i into a path buffer; false when it does not fit.
  bool nameForm(int i, char* out) const { return pathToUtf8(out, words_[i].c_str(), DD_MAXPATH) >= 0; }

 private:
  std::vector<std::u16string> words_;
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
