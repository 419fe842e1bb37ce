// Fuzz target of start-up and the option walk: any words after "vok" (in
// the Unicode editions also through the Win32 layer's command line), in a
// sandbox made anew for every input: HOME and VOKHOME, the users' home, the
// scan root and the directory the run starts in all lie in the scratch
// directory (and so does TEMP, where a scan that cannot write its tree file
// writes it), and standard input is /dev/null, so a question or the chooser
// reads the end of the input. The walk ends with a status or hands the run
// on, and never writes outside the sandbox: words that could name a path
// elsewhere (holding '/', '\' or ':') and -G (whose script, when it cannot
// be opened, ends the process as it must) are left out.
//
// Input: the words, one a line (at most 12).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/run.h"
#include "tests/fuzz/fuzz_support.h"
#if defined(VOK_UNICODE)
#include "platform/win32/shim/commandline.h"
#endif

namespace {

using vok::fuzz::fuzzCheck;
namespace fs = std::filesystem;

constexpr size_t kMostWords = 12;

// The directory the process started in.
const fs::path& startDir() {
  static const fs::path dir = fs::current_path();
  return dir;
}

// The sandbox of one input, emptied and made again; the run starts in work/a/b.
void freshSandbox() {
  const fs::path root = vok::fuzz::scratchDir();
  std::error_code ignored;
  fs::current_path(root, ignored);
  for (const char* d : {"home", "users", "work", "temp"}) fs::remove_all(root / d, ignored);
  fs::create_directories(root / "home");
  fs::create_directories(root / "temp");
  fs::create_directories(root / "users" / "bob");
  fs::create_directories(root / "work" / "a" / "b" / "proj");
  fs::current_path(root / "work" / "a" / "b");
}

// Whether a word is one the sandbox keeps inside.
bool staysInside(const std::string& word) {
  return word.find_first_of("/\\:") == std::string::npos && word != "-G";
}

// Frees what the walk left: its lists, unless an end freed them, and the
// scan roots and filters, which live for the whole run.
void release(VokRun& run) {
  releaseAllLists(run.perfect, run.wild, run.extraTreefiles, run.banned, run.relativeTreefiles, run.stack,
                  run.excluded);
  namesetRelease(run.scanRoots, 1);
  namesetRelease(run.filters, 1);
  run = VokRun{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = vok::fuzz::inputOf(data, size);
  std::vector<std::string> words = {"vok"};
  while (!input.empty() && words.size() <= kMostWords) {
    std::string word = vok::fuzz::cString(vok::fuzz::takeLine(input));
    if (!staysInside(word)) return 0;
    words.push_back(std::move(word));
  }
  freshSandbox();
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
#if defined(VOK_UNICODE)
  std::vector<const char*> layer(argv.begin(), argv.end() - 1);
  setCommandLineWords(argc, layer.data());
#endif
  static VokRun run;
  const int status = startRun(run, argc, argv.data());
  fuzzCheck(status == kRunContinues || status == 0 || status == 1, "the walk continues or ends with 0 or 1");
  if (status == kRunContinues) {
    fuzzCheck(run.perfect != nullptr && run.wild != nullptr && run.stack != nullptr,
              "a walk that goes on hands over its lists");
  }
  release(run);
  // Back where the fuzzer started, which writes its corpus and findings by
  // paths that may be relative to it.
  fs::current_path(startDir());
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vok::fuzz::standardInputFromNull();
  startDir();
  const std::string root = vok::fuzz::scratchDir();
  for (const char* name : {"VOKSTACKFILE", "VOKEXCLUDE", "VOKBAN", "VOKFILTER", "VOKLOCALEDIR", "BASH"})
    unsetenv(name);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("VOKHOME", (root + "/home").c_str(), 1);
  setenv("VOKUSERSHOME", (root + "/users").c_str(), 1);
  setenv("VOKSCAN", (root + "/work").c_str(), 1);
  // A scan that cannot write its tree file writes it to the folder of TEMP,
  // TMP or TMPDIR instead: TEMP, the first, lies in the sandbox.
  setenv("TEMP", (root + "/temp").c_str(), 1);
  setenv("TMP", (root + "/temp").c_str(), 1);
  setenv("TERM", "dumb", 1);
  return 0;
}
