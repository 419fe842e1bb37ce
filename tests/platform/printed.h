// What a piece of code prints, for the tests of the Windows platform layer,
// besides vok::testing::capturePrinted (standard output on a file, as in a
// redirected program): standard output on a raw pseudo-terminal (a console),
// or on one file together with standard error, so that the order of the two
// shows. Assertions belong after the call: what fn prints while standard
// output is taken, a failure message included, is captured.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "support/testing.h"

namespace platformtest {

// What was printed on standard output and standard error.
using vok::testing::Printed;

// Points a file descriptor (standard output or standard error) at another
// open file for the life of the object.
class Redirect {
 public:
  Redirect(int which, int to) : which_(which), saved_(dup(which)) {
    std::fflush(which == STDOUT_FILENO ? stdout : stderr);
    dup2(to, which_);
  }
  ~Redirect() {
    std::fflush(which_ == STDOUT_FILENO ? stdout : stderr);
    dup2(saved_, which_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int which_;
  int saved_;
};

// fn run with standard output and standard error on one file: both in the
// order they reached it.
inline std::string printedInterleaved(const std::function<void()>& fn) {
  vok::testing::TempDir dir("vok-printed");
  const std::string path = dir / "both";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0) << path;
  if (fd < 0) return "";
  {
    Redirect out(STDOUT_FILENO, fd);
    Redirect err(STDERR_FILENO, fd);
    fn();
  }
  close(fd);
  return vok::testing::readFile(path);
}

// What goes to the terminal besides standard output.
enum class AlsoOnTerminal { nothing, standardError };

// fn run with standard output on a raw pseudo-terminal (no CR added to line
// ends); standard error is taken apart, or goes to the same terminal (a user's
// console: the order of the two shows). Nothing when no terminal can be had.
// What fn prints must fit in the terminal's buffers (some tens of KiB).
inline std::optional<Printed> printedToTerminal(const std::function<void()>& fn,
                                                AlsoOnTerminal also = AlsoOnTerminal::nothing) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  int slave = -1;
  if (grantpt(master) == 0 && unlockpt(master) == 0) slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return std::nullopt;
  }
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  // A marker written after fn's output tells where it ends.
  static const std::string marker = "\x01<end>\x01";
  Printed printed;
  const bool errToTerminal = also == AlsoOnTerminal::standardError;
  if (!errToTerminal) ::testing::internal::CaptureStderr();
  {
    std::optional<Redirect> err;
    if (errToTerminal) err.emplace(STDERR_FILENO, slave);
    Redirect out(STDOUT_FILENO, slave);
    fn();
    std::fflush(stdout);
    if (write(STDOUT_FILENO, marker.data(), marker.size()) < 0) printed.out = "(marker not written)";
  }
  if (!errToTerminal) printed.err = ::testing::internal::GetCapturedStderr();
  std::string got;
  char chunk[4096];
  pollfd p{master, POLLIN, 0};
  while (got.find(marker) == std::string::npos && poll(&p, 1, 5000) > 0) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  close(slave);
  close(master);
  size_t at = got.find(marker);
  printed.out += at == std::string::npos ? got + "(marker missing)" : got.substr(0, at);
  return printed;
}

}  // namespace platformtest
