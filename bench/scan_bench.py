#!/usr/bin/env python3
"""Scan benchmark: `vok -GN -S ROOT` of each edition against
`find ROOT -type d > FILE` over the corpus trees of 10 000 and 100 000
directories (three files in each), warm cache, in one session.

  bench/scan_bench.py [--build DIR] [--corpus-dir DIR] [--dirs N,N] [--rounds R] [--runs N] [--baseline DIR]

Prints the median wall times, each edition's ratio to find at each size,
and how the ratio changes from the smallest size to the largest (a scan
that stays linear keeps it). Before timing it checks that each scan wrote
the lines find writes (after the byte-order mark of the Windows editions;
the DOS walk takes a directory's entries in another order). Goal: at most 0.8 times find, the same at both sizes.
--baseline DIR times the programs of another build (DIR holding vok-win32
and vok-dos32-bash, say copies made before a change) in the same rounds.
"""
import os
import subprocess
import sys
import tempfile

from benchlib import program_arguments, programs_of, corpus_tree, medians, q, user_environment


def run(command, env, cwd):
    subprocess.run(["sh", "-c", command], check=True, env=env, cwd=cwd)


def main():
    ap = program_arguments(3)
    ap.add_argument("--dirs", default="10000,100000")
    a = ap.parse_args()

    programs = programs_of(a)
    ratios = {}
    with tempfile.TemporaryDirectory(prefix="vok-scan-bench-") as home:
        env = user_environment(home)
        found = os.path.join(home, "find.txt")
        for dirs in [int(d) for d in a.dirs.split(",")]:
            root = corpus_tree(a.corpus_dir, dirs, 3)
            commands = {e: q(p, "-GN", "-S", root) for e, p in programs.items()}
            commands["find"] = q("find", root, "-type", "d") + " > " + q(found)
            # Each scan writes the tree file in the home: the lines must be find's.
            run(commands["find"], env, home)
            expected = open(found, "rb").read()
            for edition in programs:
                run(commands[edition] + " >/dev/null", env, home)
                got = open(os.path.join(home, "treedata.vok"), "rb").read()
                if got.startswith(b"\xef\xbb\xbf"):
                    got = got[3:]
                # The DOS walk lists a directory's entries in its own order.
                if sorted(got.split(b"\n")) != sorted(expected.split(b"\n")):
                    sys.exit("the %s scan of %s does not write find's lines" % (edition, root))
            times = medians(commands, a.rounds, a.runs, env, home)
            lines = expected.count(b"\n")
            print("%d directories (%d lines, the directories find lists): find %.1f ms" % (dirs, lines, times["find"] * 1e3))
            for edition in programs:
                ratio = times[edition] / times["find"]
                ratios.setdefault(edition, []).append(ratio)
                print("  vok-%s -GN -S: %.1f ms, ratio %.2f to find (goal <= 0.8)"
                      % (edition, times[edition] * 1e3, ratio))
    for edition, r in ratios.items():
        if len(r) > 1:
            print("vok-%s: ratio at the largest size / at the smallest: %.2f (linear: about 1)" % (edition, r[-1] / r[0]))


if __name__ == "__main__":
    sys.exit(main())
