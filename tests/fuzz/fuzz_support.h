// What the fuzz targets share: a private temporary directory for every file a
// target reads or writes (removed when the process ends), the input taken
// apart into lines, and standard input from /dev/null so that no prompt of
// the program waits for a key. A target checks what must hold with
// fuzzCheck, which stops the run the way a sanitizer does, so libFuzzer keeps
// the input that broke it.
#pragma once
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "containers/containers.h"

namespace vok::fuzz {

// Stops the run with a message when a property of the program fails. The
// message goes where the sanitizers report, which stays open when the run
// closes the program's own standard error (-close_fd_mask).
inline void fuzzCheck(bool holds, const char* what) {
  if (holds) return;
  const std::string summary = std::string("vok fuzz check failed: ") + what;
  __sanitizer_report_error_summary(summary.c_str());
  std::abort();
}

// The process's own temporary directory below TMPDIR, made at the first
// call and removed with everything in it when the process ends normally.
inline const std::string& scratchDir() {
  static const std::string dir = [] {
    std::string stem = (std::filesystem::temp_directory_path() / "vok-fuzz-XXXXXX").string();
    if (mkdtemp(stem.data()) == nullptr) {
      std::perror("vok fuzz: mkdtemp");
      std::abort();
    }
    return stem;
  }();
  static const bool removalNoted = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return true;
  }();
  (void)removalNoted;
  return dir;
}

// The path of name in the scratch directory.
inline std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

// Replaces the scratch file name with exactly these bytes; its path.
inline std::string writeScratchFile(const std::string& name, std::string_view bytes) {
  const std::string path = scratchPath(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  fuzzCheck(f != nullptr, "the scratch file can be made");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  fuzzCheck(std::fclose(f) == 0, "the scratch file can be written");
  return path;
}

// Takes the bytes up to the next line feed (dropped) off the front of the
// input: all of it when there is none.
inline std::string takeLine(std::string_view& input) {
  const size_t end = input.find('\n');
  std::string line(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

// Takes one byte off the front of the input, 0 when it is empty.
inline unsigned char takeByte(std::string_view& input) {
  if (input.empty()) return 0;
  const unsigned char c = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  return c;
}

// The text up to its first NUL (the program's texts end there).
inline std::string cString(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

// Standard input from /dev/null: a prompt reads the end of the input at once.
inline void standardInputFromNull() {
  const int fd = open("/dev/null", O_RDONLY);
  if (fd >= 0 && fd != STDIN_FILENO) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
}

// The input as a string view.
inline std::string_view inputOf(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Every byte of text behind a backslash: the pattern that matches text
// literally.
inline std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) out.append(1, '\\').append(1, c);
  return out;
}

// The entries of a list, which this frees.
inline std::vector<std::string> entriesOf(nameset list) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < namesetCount(list); ++i) {
    const char* entry = namesetAt(i, list);
    out.push_back(entry != nullptr ? entry : "<null>");
  }
  namesetRelease(list, 1);
  return out;
}

}  // namespace vok::fuzz
