#!/usr/bin/env python3
"""Tree browser benchmark: the time from start to the browser's first drawn
screen, as a user sees it (vok -g typed in a shell inside tmux, the pane
polled until the status rows show), over the whole database of a corpus
tree file, against the same shell printing the same text (the cost of tmux
and the shell, measured in the same run); then the keys, answered and
redrawn, through bench/browser_bench_driver.

    bench/browser_bench.py [--build DIR] [--lines N ...] [--runs R]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
HINT = "/ = search forward"


class Pane:
    def __init__(self, socket, env, cwd):
        self.socket = socket
        self.tmux("new-session", "-d", "-x", "80", "-y", "24", "-c", cwd, "env", "-i",
                  *["%s=%s" % kv for kv in sorted(env.items())], "sh")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args], check=True,
                              capture_output=True, text=True).stdout

    def clear(self, marker):
        """A clear pane: the marker is gone."""
        self.tmux("send-keys", "-l", "clear")
        self.tmux("send-keys", "Enter")
        while marker in self.tmux("capture-pane", "-p"):
            time.sleep(0.005)
        time.sleep(0.05)

    def timed(self, command, marker):
        """Seconds from sending command to the pane showing marker."""
        self.clear(marker)
        self.tmux("send-keys", "-l", command)
        start = time.monotonic()
        self.tmux("send-keys", "Enter")
        while marker not in self.tmux("capture-pane", "-p"):
            if time.monotonic() - start > 30:
                raise RuntimeError("no %r after %s" % (marker, command))
            time.sleep(0.001)
        return time.monotonic() - start

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build-bench"))
    parser.add_argument("--lines", type=int, nargs="*", default=[10000, 100000])
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    subprocess.run(["cmake", "-S", SOURCE, "-B", args.build, "-DVOK_BENCH=ON", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, capture_output=True)
    subprocess.run(["cmake", "--build", args.build, "--target", "vok-win32", "vok-dos32-bash",
                    "browser_bench_driver", "-j6"], check=True, capture_output=True)
    work = tempfile.mkdtemp(prefix="vok-browser-bench-")
    try:
        for lines in args.lines:
            vokhome = os.path.join(work, "vokhome%d" % lines)
            os.makedirs(vokhome)
            treefile = os.path.join(vokhome, "treedata.vok")
            subprocess.run([sys.executable, os.path.join(os.path.dirname(SOURCE), "shared", "bench", "make-corpus.py"),
                            "treefile", treefile, "--lines", str(lines)], check=True, capture_output=True)
            env = {"PATH": "/usr/bin:/bin", "TERM": "screen", "LC_ALL": "C.UTF-8", "HOME": work,
                   "VOKHOME": vokhome, "PS1": "$ "}
            pane = Pane(os.path.join(work, "tmux%d" % lines), env, work)
            try:
                results = {"shell printf": [], "vok-win32 -g": [], "vok-dos32-bash -g": []}
                for _ in range(args.runs):
                    results["shell printf"].append(pane.timed("printf '%s\\n'" % HINT, HINT))
                    for name, program in (("vok-win32 -g", "editions/win32/vok-win32"),
                                          ("vok-dos32-bash -g", "editions/dos32-bash/vok-dos32-bash")):
                        results[name].append(pane.timed(os.path.join(args.build, program) + " -g", HINT))
                        pane.tmux("send-keys", "q")
                base = statistics.median(results["shell printf"])
                print("%d lines, median of %d runs, start to the first screen" % (lines, args.runs))
                for name, times in results.items():
                    m = statistics.median(times)
                    print("  %-18s %6.3f s  (%.1f x the shell's printf)" % (name, m, m / base))
            finally:
                pane.close()
            subprocess.run([os.path.join(args.build, "bench", "browser_bench_driver"), treefile],
                           env={**os.environ, "TERM": "screen", "LC_ALL": "C.UTF-8"}, check=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
