#!/bin/sh
# Whole-run benchmarks of vok-win32 against peers, measured in one run:
#
#   1. vok-win32 -GN -q NAME, one match in a tree file of 10 000 real
#      directories, against `zoxide query NAME` over a database of the same
#      10 000 directories (goal: at most 1.5 times zoxide's wall time);
#   2. vok-win32 -GN -od NAME over the 1 000 000-line corpus tree file,
#      against `grep -c -i NAME FILE | cat` (goal: at most 2.0 times).
#
#   bench/run_bench.sh [BUILD_DIR]
#
# Builds vok-win32 in BUILD_DIR (default build-bench, a release build),
# makes the corpus in a temporary directory, times with hyperfine and prints
# the median wall times and their ratios. Needs hyperfine, zoxide, python3.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
CORPUS=$ROOT/../shared/bench/make-corpus.py
RUNS=${RUNS:-30}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target vok-win32 -j8 >/dev/null
VOK=$BUILD/editions/programs/vok-win32

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vok-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

# median wall time in seconds of hyperfine's JSON export
median() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"; }

# ---- 1. one match over 10 000 directories, against zoxide ----------------
NAME=vokbenchtarget
mkdir -p "$WORK/home" "$WORK/vokhome" "$WORK/zo"
python3 "$CORPUS" tree "$WORK/tree" --dirs 9999 --files-per-dir 0 >/dev/null
mkdir "$WORK/tree/$NAME"
find "$WORK/tree" -mindepth 1 -type d >"$WORK/vokhome/treedata.vok"
LINES=$(wc -l <"$WORK/vokhome/treedata.vok")

# a maximum age above the ranks' sum keeps zoxide from ageing entries out
export _ZO_DATA_DIR="$WORK/zo" _ZO_MAXAGE=10000000
xargs -d '\n' -n 1 zoxide add <"$WORK/vokhome/treedata.vok"
ZOX=$(zoxide query -l | wc -l)
[ "$(zoxide query "$NAME")" = "$WORK/tree/$NAME" ] || { echo "zoxide finds no $NAME" >&2; exit 1; }

VOKRUN="env -i LC_ALL=C.UTF-8 HOME=$WORK/home VOKHOME=$WORK/vokhome $VOK -GN -q $NAME"
ZORUN="env -i _ZO_DATA_DIR=$WORK/zo _ZO_MAXAGE=10000000 zoxide query $NAME"
[ "$(cd "$WORK/home" && $VOKRUN)" = "" ] || { echo "vok-win32 prints something" >&2; exit 1; }
(cd "$WORK/home" && hyperfine -N --warmup 5 --runs "$RUNS" --export-json "$WORK/jump.json" \
  "$VOKRUN" "$ZORUN" >/dev/null)
python3 - "$WORK/jump.json" "$LINES" "$ZOX" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
v, z = r[0]["median"], r[1]["median"]
print("one match, %s tree lines / %s zoxide entries: vok-win32 %.2f ms, zoxide %.2f ms, "
      "ratio %.2f (goal <= 1.5)" % (sys.argv[2], sys.argv[3], v * 1e3, z * 1e3, v / z))
EOF

# ---- 2. -od over 1 000 000 lines, against grep -c -i ------------------------
mkdir -p "$WORK/big"
python3 "$CORPUS" treefile "$WORK/big/treedata.vok" --lines 1000000
BIG=$WORK/big/treedata.vok
cat "$BIG" >/dev/null
for NAME in invoices Straße src; do
  COUNT=$(grep -c -i "$NAME" "$BIG" || true)
  hyperfine --warmup 3 --runs "$RUNS" --export-json "$WORK/od.json" \
    "env -i LC_ALL=C.UTF-8 HOME=$WORK/home VOKHOME=$WORK/big $VOK -GN -od $NAME >/dev/null" \
    "env -i LC_ALL=C.UTF-8 grep -c -i $NAME $BIG | cat >/dev/null" >/dev/null
  python3 - "$WORK/od.json" "$NAME" "$COUNT" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
v, g = r[0]["median"], r[1]["median"]
print("-od %s (%s lines hold it), 1 000 000 lines: vok-win32 %.1f ms, grep %.1f ms, ratio %.2f (goal <= 2.0)"
      % (sys.argv[2], sys.argv[3], v * 1e3, g * 1e3, v / g))
EOF
done
