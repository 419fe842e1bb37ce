"""Shared parts of the benchmark scripts: a release build of the programs,
the corpus, and timing a program against its peer in one session.

Every command is timed by hyperfine in rounds: each round measures each
command a few times, one command after the other, so a loaded machine slows
all of them alike; the figure of a command is the median of all its runs,
and a ratio compares two figures from the same rounds. The programs run as a
user runs them: the caller's environment, with HOME pointing at a home of
the benchmark's own (where the default tree file lives), and no VOK*
variable.
"""
import argparse
import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(ROOT, "..", "shared", "bench", "make-corpus.py")
EDITIONS = {"win32": "editions/win32/vok-win32", "bash": "editions/dos32-bash/vok-dos32-bash"}


def build(build_dir):
    """Builds the programs as they are installed (a release build); their paths by edition."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    targets = [os.path.basename(p) for p in EDITIONS.values()]
    subprocess.run(["cmake", "--build", build_dir, "-j6", "--target"] + targets, check=True,
                   stdout=subprocess.DEVNULL)
    return {e: os.path.join(build_dir, p) for e, p in EDITIONS.items()}


def program_arguments(runs):
    """The options of the benchmarks that time the programs: the build, the
    corpus, the rounds and runs, and a folder of earlier programs to time in
    the same rounds (--baseline)."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    ap.add_argument("--corpus-dir", default="/tmp/vok-bench-corpus")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--runs", type=int, default=runs)
    ap.add_argument("--baseline", help="directory of earlier programs timed in the same rounds")
    return ap


def programs_of(a):
    """The programs the options name by edition: the build's, and the baseline's beside them."""
    programs = build(a.build)
    if a.baseline:
        for edition, path in list(programs.items()):
            programs[edition + " (baseline)"] = os.path.join(a.baseline, os.path.basename(path))
    return programs


def user_environment(home):
    """The caller's environment with the benchmark's home and none of the program's variables."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("VOK")}
    env["HOME"] = home
    return env


def corpus_tree(directory, dirs, files_per_dir):
    """The corpus tree of dirs directories (made once, then kept), its path as the system names it."""
    path = os.path.join(directory, "tree-%d-%d" % (dirs, files_per_dir))
    if not os.path.isdir(path):
        os.makedirs(directory, exist_ok=True)
        print("making the %d-directory corpus in %s ..." % (dirs, path), file=sys.stderr)
        subprocess.run([sys.executable, CORPUS, "tree", path + ".part", "--dirs", str(dirs), "--files-per-dir",
                        str(files_per_dir)], check=True, stdout=subprocess.DEVNULL)
        os.rename(path + ".part", path)
    return os.path.realpath(path)


def corpus_treefile(directory, lines):
    """The corpus tree file of the given lines (made once, then kept)."""
    path = os.path.join(directory, "treefile-%d.vok" % lines)
    if not os.path.exists(path):
        os.makedirs(directory, exist_ok=True)
        subprocess.run([sys.executable, CORPUS, "treefile", path + ".part", "--lines", str(lines)], check=True,
                       stdout=subprocess.DEVNULL)
        os.rename(path + ".part", path)
    return path


def medians(commands, rounds, runs, env, cwd, shell=True, warmup=2):
    """Median wall time (seconds) of each command (name -> command line) over
    rounds of hyperfine runs taken in turn."""
    times = {name: [] for name in commands}
    with tempfile.TemporaryDirectory(prefix="vok-bench-") as tmp:
        out = os.path.join(tmp, "round.json")
        for r in range(rounds):
            args = ["hyperfine", "--runs", str(runs), "--warmup", str(warmup if r == 0 else 0), "--export-json",
                    out, "--style", "none"]
            if not shell:
                args.append("-N")
            names = list(commands)
            subprocess.run(args + [commands[n] for n in names], check=True, env=env, cwd=cwd,
                           stdout=subprocess.DEVNULL)
            for name, result in zip(names, json.load(open(out))["results"]):
                times[name].extend(result["times"])
    return {name: statistics.median(ts) for name, ts in times.items()}


def max_rss_kb(command, env, cwd):
    """The largest resident set size (KB) of a shell command, from GNU time."""
    err = subprocess.run(["/usr/bin/time", "-v", "sh", "-c", command], check=True, env=env, cwd=cwd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", err).group(1))


def q(*words):
    """A shell command line of the words."""
    return " ".join(shlex.quote(w) for w in words)
