#!/usr/bin/env python3
"""Look-up benchmark of the programs: `vok -GN -od NAME | cat` of each
edition over the 1 000 000-line corpus tree file (the default tree file of
the benchmark's home) against `grep -c -i WORD FILE | cat` (grep's output
through a pipe: with /dev/null as output GNU grep stops at the first match),
in one session; and the largest resident set of each look-up over that file,
over a tenth of it, and with few and many matches.

  bench/lookup_run_bench.py [--build DIR] [--corpus-dir DIR] [--lines N] [--rounds R] [--runs N] [--baseline DIR]

Goals: few matches at most 0.5 times grep; many matches and a wildcard at
most 0.8; a rare non-ASCII name at most 1.5; -I at most 10 % above the same
look-up without it.
"""
import os
import shutil
import sys
import tempfile

from benchlib import program_arguments, programs_of, corpus_treefile, max_rss_kb, medians, q, user_environment

# (what, vok's words, grep's word, goal as a ratio to grep)
CASES = [
    ("few matches", ["photos12"], "photos12", 0.5),
    ("many matches", ["src"], "src", 0.8),
    ("wildcard", ["lib*"], "lib", 0.8),
    ("rare non-ASCII", ["Straße"], "Straße", 1.5),
]


def main():
    ap = program_arguments(5)
    ap.add_argument("--lines", type=int, default=1_000_000)
    a = ap.parse_args()

    programs = programs_of(a)
    big = corpus_treefile(a.corpus_dir, a.lines)
    small = corpus_treefile(a.corpus_dir, max(1, a.lines // 10))
    with tempfile.TemporaryDirectory(prefix="vok-lookup-bench-") as home, \
            tempfile.TemporaryDirectory(prefix="vok-lookup-small-") as smallHome:
        shutil.copyfile(big, os.path.join(home, "treedata.vok"))
        shutil.copyfile(small, os.path.join(smallHome, "treedata.vok"))
        env = user_environment(home)
        smallEnv = user_environment(smallHome)
        treefile = os.path.join(home, "treedata.vok")
        print("tree file: %d lines, %d bytes" % (a.lines, os.path.getsize(treefile)))
        for what, words, word, goal in CASES:
            commands = {"grep": q("grep", "-c", "-i", word, treefile) + " | cat"}
            for edition, program in programs.items():
                commands[edition] = q(program, "-GN", "-od", *words) + " | cat"
                commands[edition + " -I"] = q(program, "-GN", "-I", "-od", *words) + " | cat"
            times = medians(commands, a.rounds, a.runs, env, home)
            print("%s: %s, grep -c -i %s %.1f ms" % (what, " ".join(words), word, times["grep"] * 1e3))
            for edition in programs:
                plain, folded = times[edition], times[edition + " -I"]
                count = int(os.popen("cd %s && HOME=%s %s | wc -l" % (q(home), q(home), commands[edition])).read())
                print("  vok-%s %.1f ms (%d matches): ratio %.2f to grep (goal <= %.1f); with -I %.1f ms, "
                      "%+.0f %% (goal <= +10 %%)" % (edition, plain * 1e3, count, plain / times["grep"], goal,
                                                    folded * 1e3, (folded / plain - 1) * 100))
        print("memory (largest resident set):")
        for edition, program in programs.items():
            rss = {}
            for name, words in (("none", ["qqqqxx"]), ("few", ["photos12"]), ("many", ["lib*"])):
                command = q(program, "-GN", "-od", *words) + " >/dev/null"
                rss[name] = (max_rss_kb(command, env, home), max_rss_kb(command, smallEnv, smallHome))
            print("  vok-%s: no match %d KB (%d KB over a tenth of the file), few %d KB (%d), lib* %d KB (%d)"
                  % (edition, rss["none"][0], rss["none"][1], rss["few"][0], rss["few"][1], rss["many"][0],
                     rss["many"][1]))


if __name__ == "__main__":
    sys.exit(main())
