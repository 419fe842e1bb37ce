// Cost of one matchUnicode call on typical tree-file lines: the ASCII shortcut
// against the general road (UTF-16, NFKC, wide core), and a non-ASCII line.
// Run with the locale of the environment, as the program sets it. The counter
// allocs/call counts the heap allocations made per call (not under sanitizers).
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "database/wildcard.h"

#if !defined(__SANITIZE_ADDRESS__)
// Counts every malloc of the process, the libraries' included.
namespace {
std::size_t allocations = 0;
}
extern "C" void* __libc_malloc(std::size_t) noexcept;
extern "C" void* malloc(std::size_t n) noexcept {
  ++allocations;
  return __libc_malloc(n);
}
#define VOK_COUNT_ALLOCATIONS 1
#endif

namespace {

const char kAsciiLine[] = "c:/home/user/src/project/lib/include";
const char kWideLine[] = "c:/home/usér/src/projèt/lib/include";

using Matcher = int (*)(const char*, const char*, int, int);

// One matcher, one line, one pattern, with ignore case on as by default.
void run(benchmark::State& state, Matcher match, const char* line, const char* pattern,
         int ignoreDiacritics) {
#if defined(VOK_COUNT_ALLOCATIONS)
  const std::size_t before = allocations;
#endif
  int hits = 0;
  for (auto _ : state) {
    hits += match(line, pattern, 1, ignoreDiacritics);
    benchmark::DoNotOptimize(hits);
  }
#if defined(VOK_COUNT_ALLOCATIONS)
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
#endif
  state.counters["hit"] = hits > 0 ? 1 : 0;
}

void registerAll() {
  const struct {
    const char* name;
    Matcher match;
  } roads[] = {{"matchUnicode", matchUnicode}, {"general", matchUnicodeGeneral}};
  const struct {
    const char* name;
    const char* line;
  } lines[] = {{"ascii", kAsciiLine}, {"nonascii", kWideLine}};
  const char* patterns[] = {"lib*", "*/src*"};
  for (const auto& road : roads) {
    for (const auto& line : lines) {
      for (const char* pattern : patterns) {
        for (int diacritics = 0; diacritics <= 1; ++diacritics) {
          const std::string name =
              std::string(road.name) + "/" + line.name + "/" + pattern + (diacritics ? "/-I" : "");
          benchmark::RegisterBenchmark(name.c_str(), run, road.match, line.line, pattern, diacritics);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
