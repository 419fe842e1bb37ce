#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz) with clang's libFuzzer under the
# address and undefined-behaviour sanitizers and runs each for a bounded
# time from its seed corpus. New inputs and anything a target breaks on go to
# a temporary folder; what broke a target is kept in BUILD_DIR/fuzz-found.
# A machine without clang and libFuzzer skips the run with a line saying so.
#   tools/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET] [PARALLEL_TARGETS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
parallel=${3:-4}

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "Fuzz targets skipped: clang++ is not installed (tools/install-deps.sh --test installs it)."
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DVOK_FUZZ=ON \
  >/dev/null
list="$build/fuzz-targets.txt"
if [ ! -s "$list" ]; then
  echo "Fuzz targets skipped: clang++ cannot link -fsanitize=fuzzer (libclang-rt-dev missing?)."
  exit 0
fi
cmake --build "$build" -j"$(nproc)" --target fuzz-targets

# Scratch space on a memory file system where there is one: the readers'
# files are written for every input, and the stack and list writers sync.
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
scratch=$(mktemp -d "$base/vok-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
found="$build/fuzz-found"
rm -rf "$found"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Runs one target; its log goes to scratch/NAME.log, its status to NAME.rc.
run_target() {
  local name=$1 program=$2 seeds=$3
  local work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/tmp"
  local rc=0
  (cd "$work" && TMPDIR="$work/tmp" "$program" "$work/corpus" "$seeds" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=4096 -close_fd_mask=3 -artifact_prefix="$work/found-" \
    >"$scratch/$name.log" 2>&1) || rc=$?
  echo "$rc" >"$scratch/$name.rc"
}

names=()
while read -r name program seeds; do
  names+=("$name")
  run_target "$name" "$program" "$seeds" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done <"$list"
wait || true

failed=0
for name in "${names[@]}"; do
  rc=$(cat "$scratch/$name.rc" 2>/dev/null || echo 1)
  runs=$(grep -Eo 'Done [0-9]+ runs' "$scratch/$name.log" | grep -Eo '[0-9]+' || echo "?")
  if [ "$rc" = 0 ]; then
    printf '%-28s ok, %s inputs in %s s\n' "$name" "$runs" "$seconds"
  else
    failed=1
    printf '%-28s FAILED (status %s)\n' "$name" "$rc"
    tail -n 60 "$scratch/$name.log"
    mkdir -p "$found"
    cp "$scratch/$name"/found-* "$found/" 2>/dev/null || true
  fi
done
if [ "$failed" != 0 ]; then
  echo "Fuzzing found faults; the inputs are in $found."
  exit 1
fi
