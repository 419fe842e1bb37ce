// The shell function of shell/vok.bash in bash and zsh, with a stub standing
// in for the program: it moves the shell when the program succeeded and wrote
// its script, never sources a stale or failed run's script, passes the
// arguments through unchanged and returns the program's status, takes its
// words unexpanded where the shell allows it, and treats an empty VOKHOME or
// HOME as unset. Also the rc file that opens a bash with the function.
#include <gtest/gtest.h>

#include <string>

#include "shells.h"

namespace {

using namespace bashtest;

// Keeps its arguments (NUL after each) in $STUB_ARGS, writes $STUB_SCRIPT as
// the go-script when that is set (in $VOKHOME, else $HOME, an empty one
// counting as unset, as the program does), and ends with $STUB_STATUS.
const char* const kStub =
    "#!/bin/bash\n"
    "printf '%s\\0' \"$@\" > \"$STUB_ARGS\"\n"
    "d=${VOKHOME:-$HOME}\n"
    "if [ -n \"${STUB_SCRIPT+set}\" ] && [ -n \"$d\" ]; then printf '%s\\n' \"$STUB_SCRIPT\" > "
    "\"$d/vok.go\"; fi\n"
    "exit \"${STUB_STATUS:-0}\"\n";

class VokFunction : public TempDir {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    for (const char* d : {"bin", "start", "dest dir", "stale"}) fs::create_directory(path(d));
    installStub(path("bin/vok-dos32-bash"));
  }

  void installStub(const std::string& file) {
    put(file, kStub);
    fs::permissions(file, fs::perms::owner_all);
  }

  // Runs "vok WORDS" in the shell from the start directory; the output ends
  // with the function's status and the directory the shell is in.
  ShellResult vok(const Shell& shell, const std::string& words, const std::string& env,
                  const std::string& pathFront) {
    std::string body = ". " + shellQuoted(std::string(VOK_SOURCE_DIR) + "/shell/vok.bash") + "; cd " +
                       shellQuoted(path("start")) + "; vok " + words + "; echo \"rc=$?\"; pwd -P";
    std::string front = pathFront.empty() ? path("bin") : pathFront;
    return run(std::string(shell.command) + " -c " + shellQuoted(body),
               "STUB_ARGS=" + shellQuoted(path("args")) + " " + env, front);
  }

  std::string staleScript() const { return path("home/vok.go"); }
};

TEST_F(VokFunction, SourcesOnlyTheScriptOfASuccessfulRun) {
  struct Case {
    const char* what;
    const char* stale;    // a script left by an earlier run, or none
    const char* written;  // what the program writes: "dest", "missing", or none
    int status;           // the program's
    const char* endsIn;   // "dest dir" or "start"
    int rc;               // the function's
  } cases[] = {
      {"success", nullptr, "dest", 0, "dest dir", 0},
      {"success over an old script", "stale", "dest", 0, "dest dir", 0},
      {"failure leaves the old script unsourced", "stale", nullptr, 1, "start", 1},
      {"a failed run's script is not sourced", nullptr, "dest", 3, "start", 3},
      {"no script written (-GN)", "stale", nullptr, 0, "start", 0},
      {"the script's own cd fails", nullptr, "missing", 0, "start", 1},
  };
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shell.name) + ": " + c.what);
      fs::remove(staleScript());
      if (c.stale != nullptr) put(staleScript(), "cd " + shellQuoted(path("stale")) + "\n");
      std::string env = "STUB_STATUS=" + std::to_string(c.status);
      if (c.written != nullptr) {
        std::string target = std::string(c.written) == "dest" ? path("dest dir") : path("missing");
        env += " STUB_SCRIPT=" + shellQuoted("cd " + shellQuoted(target));
      }
      ShellResult r = vok(shell, "x", env, "");
      EXPECT_EQ("rc=" + std::to_string(c.rc) + "\n" + path(c.endsIn) + "\n", r.out) << r.err;
      if (c.written == nullptr) {
        EXPECT_FALSE(fs::exists(staleScript()));
      }
    }
  }
}

TEST_F(VokFunction, PassesArgumentsUnchanged) {
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    SCOPED_TRACE(shell.name);
    ShellResult r = vok(shell, "'a b' '' '*' -x $'l\\nf' '$HOME' \"it's\" '  '", "", "");
    EXPECT_EQ("rc=0\n" + path("start") + "\n", r.out) << r.err;
    std::string expected;
    for (const char* arg : {"a b", "", "*", "-x", "l\nf", "$HOME", "it's", "  "})
      expected += arg + std::string(1, '\0');
    EXPECT_EQ(expected, contents(path("args")));
  }
}

TEST_F(VokFunction, ProgramAndScriptPlaceFromTheEnvironment) {
  std::string program = path("my progs/vok stub");
  fs::create_directory(path("my progs"));
  installStub(program);
  fs::create_directory(path("vokhome"));
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    SCOPED_TRACE(shell.name);
    // not on PATH: found through VOK_PROGRAM; the script is read from VOKHOME
    put(staleScript(), "cd " + shellQuoted(path("stale")) + "\n");
    ShellResult r = vok(shell, "x",
                        "VOK_PROGRAM=" + shellQuoted(program) + " VOKHOME=" + shellQuoted(path("vokhome")) +
                            " STUB_SCRIPT=" + shellQuoted("cd " + shellQuoted(path("dest dir"))),
                        "/nonexistent");
    EXPECT_EQ("rc=0\n" + path("dest dir") + "\n", r.out) << r.err;
    EXPECT_TRUE(fs::exists(path("vokhome/vok.go")));
  }
}

TEST_F(VokFunction, EmptyVokhomeOrHomeCountsAsUnset) {
  struct Case {
    const char* what;
    const char* env;
    const char* endsIn;  // "dest dir" or "start"
  } cases[] = {
      // the script is looked for in $HOME, where the program writes it
      {"empty VOKHOME", "VOKHOME=", "dest dir"},
      // no program-file directory: the program runs, nothing is sourced, and
      // no "/vok.go" is removed or read
      {"empty VOKHOME and HOME", "VOKHOME= HOME=", "start"},
      {"empty HOME, no VOKHOME", "HOME=", "start"},
  };
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shell.name) + ": " + c.what);
      fs::remove(staleScript());
      fs::remove(path("args"));
      ShellResult r =
          vok(shell, "x",
              std::string(c.env) + " STUB_SCRIPT=" + shellQuoted("cd " + shellQuoted(path("dest dir"))), "");
      EXPECT_EQ("rc=0\n" + path(c.endsIn) + "\n", r.out) << r.err;
      EXPECT_TRUE(fs::exists(path("args"))) << "the program ran";
    }
  }
}

TEST_F(VokFunction, WildcardsReachTheProgramUnexpanded) {
  // Files in the current directory that the words would match: without the
  // alias, bash hands the program "Dx Dy" for D* (and zsh stops at N* with
  // "no matches found"). The shell's own setting comes back afterwards.
  put(path("start/Dx"), "");
  put(path("start/Dy"), "");
  struct Case {
    const char* what;
    const char* before;  // commands run before vok
    const char* after;   // what `echo D*` shows after it
  } cases[] = {
      {"expansion on", "", "Dx Dy"},
      {"expansion off already", "set -o noglob", "D*"},
      // bash restores the option only in the pipeline's subshell; the next
      // vok brings it back in the shell
      {"after a vok in a pipeline", "vok x | cat", "Dx Dy"},
  };
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    // as in an interactive shell, where aliases are expanded
    std::string command = shell.command;
    if (programOf(shell) == "bash") command += " -O expand_aliases";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shell.name) + ": " + c.what);
      // a script file: both shells take an alias from the next line on
      put(path("script"), ". " + shellQuoted(std::string(VOK_SOURCE_DIR) + "/shell/vok.bash") + "\ncd " +
                              shellQuoted(path("start")) + "\n" + c.before +
                              "\nvok D* N* ?x\necho \"rc=$?\"\necho D*\n");
      ShellResult r = run(command + " " + shellQuoted(path("script")),
                          "STUB_ARGS=" + shellQuoted(path("args")), path("bin"));
      EXPECT_EQ("rc=0\n" + std::string(c.after) + "\n", r.out) << r.err;
      EXPECT_EQ(std::string("D*\0N*\0?x\0", 9), contents(path("args")));
    }
  }
}

TEST_F(VokFunction, ScriptThatCannotBeRemovedIsNeverSourced) {
  // an rm that fails stands for a directory the user cannot write to
  fs::create_directory(path("failing"));
  put(path("failing/rm"), "#!/bin/sh\nexit 1\n");
  fs::permissions(path("failing/rm"), fs::perms::owner_all);
  for (const Shell& shell : shells()) {
    if (!installed(shell)) continue;
    SCOPED_TRACE(shell.name);
    put(staleScript(), "cd " + shellQuoted(path("stale")) + "\n");
    fs::remove(path("args"));
    ShellResult r = vok(shell, "x", "", path("failing") + ":" + path("bin"));
    EXPECT_EQ("rc=1\n" + path("start") + "\n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("vok: cannot remove the old " + staleScript())) << r.err;
    EXPECT_FALSE(fs::exists(path("args"))) << "the program did not run";
  }
}

TEST_F(VokFunction, RcFileOpensABashWithTheFunction) {
  put(path("home/.bashrc"), "VOK_MARK=users-rc\n");
  std::string built = path("build/editions/programs/vok-dos32-bash");
  fs::create_directories(path("build/editions/programs"));
  installStub(built);
  std::string commands =
      "echo \"$VOK_MARK $VOK_PROGRAM\"; type -a -t vok; cd " + shellQuoted(path("start")) + "; vok x; pwd -P";
  ShellResult r =
      run("bash --rcfile " + shellQuoted(std::string(VOK_SOURCE_DIR) + "/shell/vokrc.bash") + " -i -c " +
              shellQuoted(commands),
          "VOK_BUILD_DIR=" + shellQuoted(path("build")) + " STUB_ARGS=" + shellQuoted(path("args")) +
              " STUB_SCRIPT=" + shellQuoted("cd " + shellQuoted(path("dest dir"))),
          "/nonexistent");
  // vok is the alias that keeps wildcards from the shell, over the function
  EXPECT_EQ("users-rc " + built + "\nalias\nfunction\n" + path("dest dir") + "\n", r.out) << r.err;
}

}  // namespace
