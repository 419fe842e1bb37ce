#!/bin/sh
# Tree dump benchmark: `vok-win32 -GN -gd` and `vok-dos32-bash -GN -gd` over
# a database of N corpus paths (the tree file in a fresh VOKHOME) against
# `tree --fromfile` on the same file, output piped in all three, several runs
# of each taken in turn in one session. Prints the median wall times, their
# ratios and the peak memory of each, then (bench/tree_bench_driver) the time
# of each stage and the cost of the cursor steps, zoom and fold on that tree.
#
#   bench/tree_bench.sh [--build DIR] [--lines N] [--runs R]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build="$source_dir/build-bench"
lines=100000
runs=5

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--lines N] [--runs R]" >&2; exit 2 ;;
  esac
done
command -v tree >/dev/null || { echo "tree is not installed (tools/install-deps.sh)" >&2; exit 2; }

cmake -S "$source_dir" -B "$build" -DVOK_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tree_bench_driver vok-win32 vok-dos32-bash -j6 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/vok-tree-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
file="$work/treedata.vok"
run_vok() { echo "HOME='$work' VOKHOME='$work' '$build/editions/$1/vok-$1' -GN -gd"; }
python3 "$source_dir/../shared/bench/make-corpus.py" treefile "$file" --lines "$lines"

# One timed run: wall seconds and peak kilobytes, output piped.
run_once() {
  /usr/bin/time -f "%e %M" -o "$work/time" sh -c "$* | cat >/dev/null" 2>/dev/null
  cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/win32" ; : >"$work/dos" ; : >"$work/tree"
i=0
while [ $i -lt "$runs" ]; do
  run_once "$(run_vok win32)" >>"$work/win32"
  run_once "$(run_vok dos32-bash)" >>"$work/dos"
  run_once "tree --fromfile '$file'" >>"$work/tree"
  i=$((i + 1))
done
for f in win32 dos tree; do
  eval "${f}_time=$(cut -d' ' -f1 "$work/$f" | median)"
  eval "${f}_mem=$(cut -d' ' -f2 "$work/$f" | median)"
done
echo "lines $lines, $runs runs each, medians"
echo "vok-win32 -gd        ${win32_time} s  ${win32_mem} KB"
echo "vok-dos32-bash -gd   ${dos_time} s  ${dos_mem} KB"
echo "tree --fromfile      ${tree_time} s  ${tree_mem} KB"
awk -v a="$win32_time" -v b="$dos_time" -v t="$tree_time" \
  'BEGIN { printf "ratio vok-win32/tree %.2f, vok-dos32-bash/tree %.2f\n", a / t, b / t }'
echo "stages and steps (win32):"
"$build/bench/tree_bench_driver" "$file" --steps 2>&1 >/dev/null
