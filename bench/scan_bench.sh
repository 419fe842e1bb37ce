#!/bin/sh
# Disk scan benchmark: buildTreeFile over a corpus tree (100 000 directories,
# three files in each) against `find ROOT -type d > file` on the same tree,
# warm cache, several runs of each taken in turn in one session. Prints the
# median wall times and their ratio, and checks that the scan wrote exactly
# find's lines in find's order (after the byte-order mark).
#
#   bench/scan_bench.sh [--build DIR] [--corpus DIR] [--dirs N] [--runs R]
#
# The corpus is made with ../shared/bench/make-corpus.py when DIR does not
# exist yet (that takes a while); the driver is built in the build directory
# (configured with -DVOK_BENCH=ON).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build="$source_dir/build-bench"
corpus=/tmp/vok-scan-corpus
dirs=100000
runs=7

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --dirs) dirs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--corpus DIR] [--dirs N] [--runs R]" >&2; exit 2 ;;
  esac
done

cmake -S "$source_dir" -B "$build" -DVOK_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target scan_bench_driver -j8 >/dev/null
driver="$build/bench/scan_bench_driver"

if [ ! -d "$corpus" ]; then
  echo "making the corpus in $corpus ..."
  python3 "$source_dir/../shared/bench/make-corpus.py" tree "$corpus" --dirs "$dirs" --files-per-dir 3 >/dev/null
fi
# The scan writes the directories as the system names them (links resolved).
corpus=$(cd "$corpus" && pwd -P)

work=$(mktemp -d /tmp/vok-scan-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Wall time of one command in seconds.
wall() {
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.4f\n", $2 - $1 }'
}

run_scan() { "$driver" "$corpus" "$work/treedata.vok" >/dev/null; }
run_find() { find "$corpus" -type d >"$work/find.txt"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the cache, and check that both list the same directories in the same order.
run_find
run_scan
if ! tail -c +4 "$work/treedata.vok" | cmp -s - "$work/find.txt"; then
  echo "the scan's lines differ from find's:" >&2
  tail -c +4 "$work/treedata.vok" | diff - "$work/find.txt" | head -20 >&2
  exit 1
fi
echo "corpus: $corpus ($(wc -l <"$work/find.txt") directories); lines identical to find's"

: >"$work/scan.times"
: >"$work/find.times"
i=0
while [ "$i" -lt "$runs" ]; do
  wall run_scan >>"$work/scan.times"
  wall run_find >>"$work/find.times"
  i=$((i + 1))
done

scan_median=$(median <"$work/scan.times")
find_median=$(median <"$work/find.times")
echo "scan runs (s): $(tr '\n' ' ' <"$work/scan.times")"
echo "find runs (s): $(tr '\n' ' ' <"$work/find.times")"
echo "median: scan $scan_median s, find $find_median s, ratio $(echo "$scan_median $find_median" | awk '{ printf "%.2f", $1 / $2 }') (goal: at most 1.50)"
