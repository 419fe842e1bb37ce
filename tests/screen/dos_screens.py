#!/usr/bin/env python3
"""The chooser and the tree browser of the 16-bit DOS edition on a screen.

    dos_screens.py --driver PATH/TO/dos_driver_dos16 [--browser]

The edition runs through its test driver (tests/dos/dos_driver.cpp) inside
tmux on a private server, with a fixed terminal type, locale and screen
size, in a temporary home whose paths come up to the edition's 80-byte path
limit (78 characters, the longest tree-file line it reads whole). The test
sends keys as a user would, waits until the pane shows what it expects (no
fixed delays), and then reads from the driver's report where the run left
the current directory: the entry chosen on the screen, entered in the
program itself.

Exit status: 0 passed, 1 a failure, 77 tmux is missing.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmuxpane import Failure, Tmux, wait_until  # noqa: E402

PATH_LIMIT = 78  # characters of the longest tree-file line an 80-byte buffer reads whole


class Pane(Tmux):
    """One tmux server on a private socket, running one command."""

    def __init__(self, socket, command, env, cwd, size=(80, 24)):
        super().__init__(socket)
        self.start(size, command, cwd=cwd, env=env, options=[("remain-on-exit", "on")])

    def lines(self):
        return self.capture().split("\n")

    def wait_for(self, what, test):
        """Polls the pane until test(lines) is true; the lines."""

        def ready():
            lines = self.lines()
            return lines if test(lines) else None

        return wait_until(ready, what, lambda: "\n".join(self.lines()))

    def wait_for_text(self, text):
        return self.wait_for(repr(text), lambda lines: any(text in l for l in lines))

    def wait_until_ended(self):
        self.wait_for("the end of the run", lambda _: self.show("#{pane_dead}") == "1")


class World:
    def __init__(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="vok-dos16-"))
        self.home = os.path.join(self.root, "h")
        self.vokhome = os.path.join(self.root, "v")
        for d in (self.home, self.vokhome):
            os.makedirs(d)
        # directories whose paths are the longest a tree-file line holds here
        base = os.path.join(self.root, "t")
        self.long = []
        for letter in "pqr":
            name = letter * (PATH_LIMIT - len(base) - len("/proj/"))
            path = os.path.join(base, "proj", name)
            assert len(path) == PATH_LIMIT, path
            os.makedirs(path)
            self.long.append(path)
        with open(os.path.join(self.vokhome, "treedata.vok"), "w") as f:
            f.write("".join(p + "\n" for p in [base, base + "/proj"] + self.long))
        self.report = os.path.join(self.root, "report")

    def env(self):
        return {"HOME": self.home, "VOKHOME": self.vokhome, "PATH": "/usr/bin:/bin", "TERM": "screen",
                "LC_ALL": "C"}

    def ended_in(self):
        with open(self.report) as f:
            return f.read().split("\n")[0]

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run_case(driver, name, args, steps, expected):
    """Runs the edition with args in a new pane, sends the steps (a marker
    to wait for, then the keys), and checks where the run ended."""
    world = World()
    pane = Pane(os.path.join(world.root, "tmux.sock"), [driver, world.report] + args(world), world.env(),
                world.root)
    try:
        for marker, keys in steps(world):
            pane.wait_for_text(marker)
            pane.send(*keys)
        pane.wait_until_ended()
        got, want = world.ended_in(), expected(world)
        if got != want:
            raise Failure("%s: the run ended in %s, not %s\n%s" % (name, got, want, "\n".join(pane.lines())))
    finally:
        pane.kill()
        world.close()


def chooser_cases():
    # each entry of 78 characters on the list; the letter picks one
    yield ("chooser picks the second of three", lambda w: ["proj/*"],
           lambda w: [("c " + w.long[2][:70], ["-l", "b"])], lambda w: w.long[1])
    # Escape leaves the chooser: the run stays where it started
    yield ("chooser left with Escape", lambda w: ["proj/*"],
           lambda w: [("a " + w.long[0][:70], ["Escape"])], lambda w: w.root)


def browser_cases():
    # the browser shows the tree of the matches; a search moves the cursor to
    # the first name holding the text, Enter takes the node under it
    yield ("browser search and Enter", lambda w: ["-g", "proj/*"],
           lambda w: [("proj", ["/"]), ("Search: /", ["-l", "qq"]), (w.long[1][:70], ["Enter"])],
           lambda w: w.long[1])
    # a page down goes to the first node of the last line (through gotoLine)
    yield ("browser page down", lambda w: ["-g", "proj/*"],
           lambda w: [("proj", ["NPage"]), (w.long[2][:70], ["Enter"])], lambda w: w.long[2])
    # Escape leaves the browser without a choice: the run stays
    yield ("browser left with Escape", lambda w: ["-g", "proj/*"],
           lambda w: [("proj", ["Escape"])], lambda w: w.root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--browser", action="store_true", help="the tree browser's cases too")
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return 77
    driver = os.path.abspath(args.driver)
    cases = list(chooser_cases()) + (list(browser_cases()) if args.browser else [])
    failed = 0
    for name, argv, steps, expected in cases:
        try:
            run_case(driver, name, argv, steps, expected)
            print("ok   %s" % name)
        except Failure as e:
            failed += 1
            print("FAIL %s\n%s" % (name, e))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
