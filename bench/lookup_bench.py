#!/usr/bin/env python3
"""Look-up benchmark: matchTreeFile over a large tree file against grep.

  bench/lookup_bench.py [--build DIR] [--lines N] [--runs R] [--reference] [--baseline DRIVER]

Builds the driver bench/lookup_main (configured with -DVOK_BENCH=ON), makes the
deterministic tree file with ../shared/bench/make-corpus.py when it is missing,
reads it once to warm the cache, and then, for each pattern, times R runs of
the driver and R runs of `grep -c -i NAME FILE | cat` in turn (grep's output
goes through a pipe: with /dev/null as output GNU grep stops at the first
match). Both commands run through sh the same way. Prints the median wall
times, their ratio, and the maximum resident set size of each (from
/usr/bin/time -v), also over a tree file a tenth the size, to show that the
driver's memory does not grow with the file. --reference adds the direct
form of the look-up for comparison; --baseline adds another build of the
driver (one made before a change, say), timed in the same runs.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(ROOT, "..", "shared", "bench", "make-corpus.py")
# (pattern given to vok, word given to grep): ASCII names, and one whose
# lines are not all ASCII.
PATTERNS = [("lib*", "lib"), ("src", "src"), ("Straße", "Straße")]


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DVOK_BENCH=ON", "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "lookup_main", "-j8"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench", "lookup_main")


def tree_file(directory, lines):
    path = os.path.join(directory, "tree-%d.vok" % lines)
    if not os.path.exists(path):
        os.makedirs(directory, exist_ok=True)
        subprocess.run([sys.executable, CORPUS, "treefile", path, "--lines", str(lines)], check=True)
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass
    return path


def shell(words):
    return " ".join("'%s'" % w.replace("'", "'\\''") for w in words) + " | cat"


def wall(command):
    start = time.perf_counter()
    out = subprocess.run(["sh", "-c", command], check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, out.strip()


def max_rss_kb(command):
    err = subprocess.run(["/usr/bin/time", "-v", "sh", "-c", command], check=True, capture_output=True,
                         text=True).stderr
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))


def measure(commands, runs):
    """Median wall time of each command, the runs of all commands interleaved."""
    times = {name: [] for name in commands}
    outputs = {}
    for _ in range(runs):
        for name, command in commands.items():
            t, out = wall(command)
            times[name].append(t)
            outputs[name] = out
    return {name: statistics.median(ts) for name, ts in times.items()}, outputs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--lines", type=int, default=1_000_000)
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--corpus-dir", default="/tmp/vok-lookup-bench")
    ap.add_argument("--reference", action="store_true")
    ap.add_argument("--baseline", help="another lookup_main to time alongside")
    a = ap.parse_args()

    driver = build(a.build)
    big = tree_file(a.corpus_dir, a.lines)
    small = tree_file(a.corpus_dir, max(1, a.lines // 10))
    print("tree file: %s (%d lines, %d bytes)" % (big, a.lines, os.path.getsize(big)))
    for pattern, word in PATTERNS:
        commands = {
            "vok": shell([driver, pattern, big]),
            "grep": shell(["grep", "-c", "-i", word, big]),
        }
        if a.reference:
            commands["direct"] = shell([driver, "--reference", pattern, big])
        if a.baseline:
            commands["baseline"] = shell([a.baseline, pattern, big])
        for command in commands.values():  # one warm-up run each
            wall(command)
        medians, outputs = measure(commands, a.runs)
        rss_big = max_rss_kb(commands["vok"])
        rss_small = max_rss_kb(shell([driver, pattern, small]))
        rss_grep = max_rss_kb(commands["grep"])
        print("pattern %-6s vok %.1f ms (%s), grep -c -i %s %.1f ms (%s lines): ratio %.2f"
              % (pattern, medians["vok"] * 1e3, outputs["vok"], word, medians["grep"] * 1e3, outputs["grep"],
                 medians["vok"] / medians["grep"]))
        if a.baseline:
            print("              baseline %.1f ms (%s): ratio %.2f to grep"
                  % (medians["baseline"] * 1e3, outputs["baseline"], medians["baseline"] / medians["grep"]))
        if a.reference:
            print("              direct form %.1f ms (%s): %.1f times the fast form"
                  % (medians["direct"] * 1e3, outputs["direct"], medians["direct"] / medians["vok"]))
        print("              max RSS: vok %d KB (%d KB on a tenth of the file), grep %d KB"
              % (rss_big, rss_small, rss_grep))
    # Without matches the memory must be the same for both file sizes.
    print("pattern with no match: max RSS vok %d KB, %d KB on a tenth of the file"
          % (max_rss_kb(shell([driver, "qqqq", big])), max_rss_kb(shell([driver, "qqqq", small]))))


if __name__ == "__main__":
    sys.exit(main())
