#!/usr/bin/env python3
"""Whole-run benchmark: `vok -GN -q NAME` of each edition, one match among
the 10 000 real directories of the benchmark's default tree file, against
`zoxide query NAME` over a database of the same directories; and `vok -V`
against /bin/true. Each program runs without a shell, in one session.

  bench/jump_bench.py [--build DIR] [--corpus-dir DIR] [--rounds R] [--runs N] [--baseline DIR]

--baseline DIR times the programs of another build (DIR holding vok-win32
and vok-dos32-bash, say copies made before a change) in the same rounds, so
that a change is measured against what it replaces under the same load.

Goals: the jump at most 0.5 times zoxide; -V at most 2 times /bin/true.
"""
import os
import subprocess
import sys
import tempfile

from benchlib import program_arguments, programs_of, corpus_tree, medians, q, user_environment

NAME = "vokbenchtarget"


def main():
    ap = program_arguments(20)
    a = ap.parse_args()

    programs = programs_of(a)
    tree = corpus_tree(a.corpus_dir, 9999, 0)
    target = os.path.join(tree, NAME)
    os.makedirs(target, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="vok-jump-bench-") as home:
        env = user_environment(home)
        # a maximum age above the ranks' sum keeps zoxide from ageing entries out
        env.update({"_ZO_DATA_DIR": os.path.join(home, "zoxide"), "_ZO_MAXAGE": "10000000"})
        os.makedirs(env["_ZO_DATA_DIR"])
        lines = subprocess.run(["find", tree, "-mindepth", "1", "-type", "d"], check=True, capture_output=True,
                               text=True).stdout
        with open(os.path.join(home, "treedata.vok"), "w") as f:
            f.write(lines)
        count = lines.count("\n")
        subprocess.run("xargs -d '\\n' -n 1 zoxide add", shell=True, input=lines, text=True, check=True, env=env)
        zoxide = subprocess.run(["zoxide", "query", NAME], capture_output=True, text=True, env=env).stdout.strip()
        if zoxide != target:
            sys.exit("zoxide finds %r, not %s" % (zoxide, target))
        commands = {"zoxide": q("zoxide", "query", NAME), "true": "/bin/true"}
        for edition, program in programs.items():
            commands[edition] = q(program, "-GN", "-q", NAME)
            commands[edition + " -V"] = q(program, "-V")
            done = subprocess.run(["sh", "-c", commands[edition]], capture_output=True, text=True, env=env, cwd=home)
            if done.returncode != 0 or done.stdout or done.stderr:
                sys.exit("vok-%s -GN -q %s did not jump quietly: %r" % (edition, NAME, done))
        times = medians(commands, a.rounds, a.runs, env, home, shell=False, warmup=5)
        print("one match among %d directories: zoxide query %.2f ms, /bin/true %.2f ms"
              % (count, times["zoxide"] * 1e3, times["true"] * 1e3))
        for edition in programs:
            print("  vok-%s -GN -q: %.2f ms, ratio %.2f to zoxide (goal <= 0.5); -V %.2f ms, ratio %.2f to "
                  "/bin/true (goal <= 2)" % (edition, times[edition] * 1e3, times[edition] / times["zoxide"],
                                            times[edition + " -V"] * 1e3, times[edition + " -V"] / times["true"]))


if __name__ == "__main__":
    sys.exit(main())
