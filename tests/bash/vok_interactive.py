#!/usr/bin/env python3
"""The shell function moves an interactive bash.

    vok_interactive.py --vok PATH/TO/vok-dos32-bash --source-dir REPO

An interactive bash opened with shell/vokrc.bash runs inside tmux on a
private server, in a temporary home that holds a small tree and no tree file
yet. The test types commands as a user would and waits until the pane shows
what it expects (no fixed delays): `vok NAME*` scans the home directory, goes
to the one match (the wildcard reaches the program even though a file of the
current directory matches it, and file-name expansion is on again afterwards),
and `pwd` then shows that directory; with several matches the curses chooser
opens, a letter picks one, and the shell is there. The shell has ended before
its temporary home is removed, so its history file cannot land there after.

Exit status: 0 passed, 1 a failure, 77 tmux is missing.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmuxpane import Failure, Tmux, wait_for_exit, wait_until  # noqa: E402

TIMEOUT = 20.0  # seconds for the pane to reach a state
POLL = 0.05
PROMPT = "vok-test$ "


class Pane(Tmux):
    """One tmux server on a private socket with one pane."""

    def __init__(self, socket, command, env, cwd):
        super().__init__(socket)
        self.start((100, 30), command, cwd=cwd, env=env)
        self.pid = int(self.show("#{pane_pid}"))

    def close(self):
        """Ends the server and waits until the shell in the pane has gone:
        bash writes its history file as it exits, after the server is gone."""
        self.kill()
        wait_for_exit(self.pid, TIMEOUT, POLL)

    def lines(self):
        return self.capture("-J", "-S", "-200").split("\n")

    def type(self, text):
        self.send("-l", text)

    def key(self, name):
        self.send(name)

    def wait_for(self, what, test):
        """Polls the pane until test(lines) is true; the lines."""

        def ready():
            lines = self.lines()
            return lines if test(lines) else None

        return wait_until(ready, what, lambda: "\n".join(self.lines()), TIMEOUT, POLL)

    def wait_for_line(self, line, after=0):
        """Waits for a line of the pane, below the first `after` lines that
        hold it already."""
        return self.wait_for(repr(line), lambda lines: lines.count(line) > after)

    def run(self, command):
        """Types a command and Enter, once the shell is at its prompt."""
        self.wait_for("the prompt", lambda lines: lines_without_blanks(lines)[-1:] == [PROMPT.rstrip()])
        self.type(command)
        self.key("Enter")


def lines_without_blanks(lines):
    return [l.rstrip() for l in lines if l.strip()]


def check_moves(pane, command, arrow, directory, keys=()):
    """Runs `vok ...`, answers the chooser with keys, and checks with pwd that
    the shell is now in directory."""
    pane.run(command)
    for marker, key in keys:
        pane.wait_for(repr(marker), lambda lines: any(marker in l for l in lines))
        pane.type(key)
    pane.wait_for_line("-> " + arrow)
    seen = pane.lines().count(directory)
    pane.run("pwd")
    pane.wait_for_line(directory, after=seen)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vok", required=True)
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return 77

    root = os.path.realpath(tempfile.mkdtemp(prefix="vok-interactive-"))
    pane = None
    try:
        home, vokhome = os.path.join(root, "home"), os.path.join(root, "vokhome")
        somename = os.path.join(home, "projects", "alpha", "somename")
        dup_a, dup_b = os.path.join(home, "projects", "beta", "dup"), os.path.join(home, "work", "dup")
        for d in (somename, dup_a, dup_b, vokhome):
            os.makedirs(d)
        # the shell starts in root, where somen* names this file
        open(os.path.join(root, "somenote"), "w").close()
        # the system's bashrc sets a prompt of its own; the user's comes after it
        with open(os.path.join(home, ".bashrc"), "w") as f:
            f.write("PS1='%s'\n" % PROMPT)
        env = {"HOME": home, "VOKHOME": vokhome, "PATH": "/usr/bin:/bin", "TERM": "screen",
               "LC_ALL": "C.UTF-8", "VOK_PROGRAM": os.path.abspath(args.vok)}
        rcfile = os.path.join(args.source_dir, "shell", "vokrc.bash")
        pane = Pane(os.path.join(root, "tmux.sock"), ["bash", "--rcfile", rcfile, "-i"], env, root)

        pane.run("type -t vok")
        pane.wait_for_line("alias")
        # the first run finds no tree file and scans the home directory
        check_moves(pane, "vok somen*", somename, somename)
        pane.run("shopt -qo noglob && echo expansion-off || echo expansion-on")
        pane.wait_for_line("expansion-on")
        if not os.path.isfile(os.path.join(vokhome, "treedata.vok")):
            raise Failure("the home directory was not scanned into treedata.vok")
        # two matches: the chooser lists them sorted, 'b' is the second
        check_moves(pane, "vok dup", dup_b, dup_b, keys=[("Page 1/1", "b")])
        # the stack takes the shell back to the first directory
        check_moves(pane, "vok -", somename, somename)
        print("interactive bash: all passed")
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        if pane is not None:
            pane.close()
        shutil.rmtree(root, ignore_errors=True)
        if os.path.exists(root):
            print("FAIL: %s is left behind" % root)
            return 1


if __name__ == "__main__":
    sys.exit(main())
