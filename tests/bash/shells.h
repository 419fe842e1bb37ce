// Running a real bash or zsh from the tests: a fresh temporary directory, a
// controlled environment (no rc files, no BASH_ENV, a home of the test's
// own), and the shell's output, error output and status.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testing.h"

namespace bashtest {

namespace fs = std::filesystem;

// One way of starting a shell: its command line and a name for messages.
struct Shell {
  const char* name;
  const char* command;  // the script file and its arguments follow
};

// Both shells, with and without the glob extensions that give more
// characters a meaning (zsh: '#', '~' and '^' anywhere in a word), and in
// the C locale, where bytes from 0x80 on are no characters at all.
inline const std::vector<Shell>& shells() {
  static const std::vector<Shell> all = {
      {"bash", "bash --norc --noprofile"},
      {"bash extglob", "bash --norc --noprofile -O extglob"},
      {"bash, C locale", "LC_ALL=C bash --norc --noprofile"},
      {"zsh", "zsh -f"},
      {"zsh extendedglob", "zsh -f -o extendedglob -o kshglob"},
      {"zsh, C locale", "LC_ALL=C zsh -f"},
  };
  return all;
}

// The program of the command: its first word that is no assignment.
inline std::string programOf(const Shell& shell) {
  std::string words = shell.command;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type end = words.find(' ', start);
    std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (word.find('=') == std::string::npos || end == std::string::npos) return word;
    start = end + 1;
  }
}

inline bool installed(const Shell& shell) {
  return std::system(("command -v " + programOf(shell) + " >/dev/null 2>&1").c_str()) == 0;
}

// The text in single quotes for a command line.
inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Whole files, as the shell tests read and write them.
inline std::string contents(const std::string& file) { return vok::testing::readFile(file); }
inline void put(const std::string& file, const std::string& bytes) { vok::testing::writeFile(file, bytes); }

// What a shell run left.
struct ShellResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh temporary directory with a home inside, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // named by its real path, as the shells' pwd -P gives it
    dir_ = fs::canonical(temp_.path()).string();
    fs::create_directory(path("home"));
  }

  std::string path(const std::string& tail) const { return dir_ + "/" + tail; }

  // Runs words (already quoted for a command line) under env -i with the
  // test's home and PATH in front of the system's, plus extra assignments.
  ShellResult run(const std::string& words, const std::string& extraEnv = "",
                  const std::string& pathFront = "") const {
    std::string out = path(".out"), err = path(".err");
    std::string searchPath = pathFront.empty() ? "/usr/bin:/bin" : pathFront + ":/usr/bin:/bin";
    std::string command = "env -i PATH=" + shellQuoted(searchPath) + " HOME=" + shellQuoted(path("home")) +
                          " LANG=C.UTF-8 " + extraEnv + " " + words + " >" + shellQuoted(out) + " 2>" +
                          shellQuoted(err) + " </dev/null";
    ShellResult r;
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = contents(out);
    r.err = contents(err);
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  vok::testing::TempDir temp_{"vokbash"};
  std::string dir_;
};

}  // namespace bashtest
