// Test driver of the chooser screen tests: builds a match list or a directory
// stack from a file of entries, runs the chooser on the terminal it is
// started in and writes what was chosen to a result file.
//
//   chooser_driver [-N] [--wild] [--stdout MODE] [--stack MAXSIZE LASTADDED CURRENT]
//                  ENTRIES RESULT
//
// ENTRIES holds one entry per line (bytes as they stand). A list goes through
// chooseMatch, a stack through stackChoose. RESULT gets "result=N", for a list
// "entry=TEXT" of the chosen entry, for a stack "current=N"; it is written
// whole under a temporary name and then renamed, so a reader never sees half.
// The byte-text edition's driver sets no locale, as that edition's program.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "config/edition.h"
#include "containers/containers.h"
#include "database/stack.h"
#include "ui/chooser.h"

namespace {

struct Options {
  int useNumbers = 0;
  int perfect = 1;
  int stdoutMode = 0;
  bool stack = false;
  int maxsize = 0;
  int lastadded = -1;
  int current = -1;
  std::string entries;
  std::string result;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: chooser_driver [-N] [--wild] [--stdout MODE] [--stack MAXSIZE LASTADDED CURRENT] "
               "ENTRIES RESULT\n");
  std::exit(2);
}

// Reads the options and the two file names.
Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-N") {
      o.useNumbers = 1;
    } else if (a == "--wild") {
      o.perfect = 0;
    } else if (a == "--stdout" && i + 1 < argc) {
      o.stdoutMode = std::atoi(argv[++i]);
    } else if (a == "--stack" && i + 3 < argc) {
      o.stack = true;
      o.maxsize = std::atoi(argv[++i]);
      o.lastadded = std::atoi(argv[++i]);
      o.current = std::atoi(argv[++i]);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) usage();
  o.entries = files[0];
  o.result = files[1];
  return o;
}

// The lines of the entries file.
std::vector<std::string> readEntries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "chooser_driver: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes the result file whole.
void writeResult(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << content;
  }
  std::rename(temporary.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (!vok::edition::byteText) std::setlocale(LC_ALL, "");
  const Options o = parse(argc, argv);
  const std::vector<std::string> entries = readEntries(o.entries);
  std::string report;
  if (o.stack) {
    VokStack stack = VokStackNew(o.maxsize);
    for (const std::string& e : entries) addToVokStackDir(textNew(e.c_str()), stack);
    VokStackSetLastadded(o.lastadded, stack);
    VokStackSetCurrent(o.current, stack);
    const int chosen = stackChoose(stack, o.useNumbers, o.stdoutMode);
    report =
        "result=" + std::to_string(chosen) + "\ncurrent=" + std::to_string(VokStackCurrent(stack)) + "\n";
    VokStackRelease(stack, 1);
  } else {
    nameset list = namesetNew();
    for (const std::string& e : entries) addToNamesetArray(textNew(e.c_str()), list);
    const int chosen = chooseMatch(list, o.perfect, o.useNumbers, o.stdoutMode);
    report = "result=" + std::to_string(chosen) + "\n";
    if (chosen >= 1 && static_cast<unsigned>(chosen) <= namesetCount(list))
      report += std::string("entry=") + namesetAt(static_cast<unsigned>(chosen - 1), list) + "\n";
    namesetRelease(list, 1);
  }
  std::printf("%s", report.c_str());
  std::fflush(stdout);
  writeResult(o.result, report);
  return 0;
}
