// Helpers of the DOS platform tests: a temporary directory that is removed
// with all it holds even when a test took permissions away, the current
// directory put back, what an operation printed on standard output and
// standard error, and a way to run an operation where permissions are
// enforced even when the tests run as root.
#pragma once
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "support/testing.h"

namespace dostest {

// What an operation printed.
struct Output {
  std::string out;
  std::string err;
};

using vok::testing::readFile;
using vok::testing::writeFile;

// Runs fn with standard output and standard error sent to files.
inline Output capture(const std::function<void()>& fn) {
  std::fflush(stdout);
  std::fflush(stderr);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  int savedOut = dup(STDOUT_FILENO);
  int savedErr = dup(STDERR_FILENO);
  dup2(fileno(out), STDOUT_FILENO);
  dup2(fileno(err), STDERR_FILENO);
  fn();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  close(savedOut);
  close(savedErr);
  Output o;
  for (auto [stream, text] : {std::pair{out, &o.out}, std::pair{err, &o.err}}) {
    std::rewind(stream);
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text->append(chunk, n);
    std::fclose(stream);
  }
  return o;
}

// The process's current directory.
inline std::string cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? buf : "";
}

// Puts the current directory back when the test ends.
class CwdGuard {
 public:
  CwdGuard() : saved_(cwd()) {}
  ~CwdGuard() {
    if (chdir(saved_.c_str()) != 0) std::perror("chdir");
  }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

 private:
  std::string saved_;
};

// A fresh directory under /tmp, named by its real path, removed at the end
// with all it holds (its directories made searchable again first, so that a
// test may take the permissions away).
class TempDir {
 public:
  TempDir() : path(realPathOf(dir_.path())) {}
  ~TempDir() {
    nftw(
        path.c_str(),
        [](const char* p, const struct stat* st, int, FTW*) {
          if (S_ISDIR(st->st_mode)) chmod(p, 0700);
          return 0;
        },
        16, FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& rel) const { return path + "/" + rel; }

 private:
  static std::string realPathOf(const std::string& p) {
    char real[PATH_MAX];
    return realpath(p.c_str(), real) != nullptr ? real : p;
  }
  vok::testing::TempDir dir_{"vokdos"};  // declared first: removes the directory last

 public:
  std::string path;
};

constexpr uid_t kNobody = 65534;

// Runs fn where permission bits are enforced and returns what it printed:
// in this process, or, when the tests run as root, in a child process that
// has given dir (and all below it) to an ordinary user and become that user.
// Nothing when that cannot be arranged. fn can hand results back only
// through files under dir.
inline std::optional<Output> runUnprivileged(const std::string& dir, const std::function<void()>& fn) {
  if (geteuid() != 0) return capture(fn);
  int handed = nftw(
      dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return lchown(p, kNobody, kNobody); },
      16, FTW_PHYS);
  if (handed != 0) return std::nullopt;
  std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(78);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  Output o{readFile(outPath), readFile(errPath)};
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return o;
}

}  // namespace dostest
