// Small helpers the test programs share: whole files read and written, a
// temporary directory that removes itself, an environment variable and a
// locale set for one scope, what a call printed, and calls made while files
// cannot grow.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vok::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(content);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Replaces the file with exactly these bytes.
inline void writeFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// A fresh directory under /tmp, removed with everything in it at the end of
// the scope (after the test has left it, so the removal never fails on it).
class TempDir {
 public:
  explicit TempDir(const char* stem = "vok-test") {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable (NULL: unsets it) for one scope and puts the
// old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// Sets LC_ALL for one scope and puts the earlier locale back.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

// What a call printed on standard output and standard error.
struct Printed {
  std::string out;
  std::string err;
};

// Runs call with standard output and standard error captured.
template <typename F>
Printed capturePrinted(F&& call) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  call();
  Printed printed;
  printed.out = ::testing::internal::GetCapturedStdout();
  printed.err = ::testing::internal::GetCapturedStderr();
  return printed;
}

// What a function that rewrites a text in place gave: its result, the text
// it left in the buffer and what it printed on standard error.
struct Rewritten {
  int result;
  std::string text;
  std::string err;
};

// Runs rewrite (int(char*)) on text in a zeroed buffer of size bytes.
template <typename F>
Rewritten rewrittenInBuffer(F&& rewrite, const std::string& text, std::size_t size) {
  std::vector<char> buffer(size, '\0');
  text.copy(buffer.data(), size - 1);
  Rewritten r{};
  ::testing::internal::CaptureStderr();
  r.result = rewrite(buffer.data());
  r.err = ::testing::internal::GetCapturedStderr();
  r.text = buffer.data();
  return r;
}

// What call printed while no file could grow past limit bytes (a write past
// it fails with EFBIG). Standard output and standard error go through pipes,
// which the limit does not touch; what call prints must fit in them (some
// tens of KiB).
inline Printed printedUnderFileSizeLimit(rlim_t limit, const std::function<void()>& call) {
  int out[2], err[2];
  if (pipe(out) != 0) return {"", "(no pipe)"};
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return {"", "(no pipe)"};
  }
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = limit;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  std::fflush(stdout);
  std::fflush(stderr);
  int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
  dup2(out[1], STDOUT_FILENO);
  dup2(err[1], STDERR_FILENO);
  setrlimit(RLIMIT_FSIZE, &lowered);
  call();
  std::fflush(stdout);
  std::fflush(stderr);
  setrlimit(RLIMIT_FSIZE, &saved);
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  close(out[1]);
  close(err[1]);
  std::signal(SIGXFSZ, oldHandler);
  Printed printed;
  for (auto [fd, text] : {std::pair{out[0], &printed.out}, std::pair{err[0], &printed.err}}) {
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text->append(chunk, static_cast<size_t>(n));
    close(fd);
  }
  return printed;
}

}  // namespace vok::testing
