#!/usr/bin/env python3
"""Screen tests of the tree browser (vok -g and its variants).

Each case makes a small real directory tree in a temporary directory, writes
its paths into the tree file of a temporary program-file directory, and runs
an edition inside tmux on a private server (fixed terminal type, locale and
size) from a directory of the tree. It sends keys, waits until the pane shows
the expected screen (files in expected/tree/, reviewed by hand) or a marker,
and checks the go-script the run wrote. The temporary directory's random
name is shown as "vt@@@@@@@@" so that the screens stay the same.

With --update the screens are written instead of compared (review them
before committing).

Exit status: 0 all passed, 1 a failure, 77 tmux is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmuxpane import Step, Tmux, key, lit, normalise, read_line, wait_for_exit, wait_until  # noqa: E402

PROMPT = "vok-test$ "


class Case:
    """dirs: directories below the root (str or bytes); cwd: the one the run
    starts in (None: the root's parent, outside the tree); end: "chosen"
    with the directory the script must enter, or "nothing"."""

    def __init__(self, name, dirs, steps, end, cwd=None, args=("-g",), size=(80, 24), edition="unicode",
                 escapes=False, stored=None, drive="", term="screen", history=False):
        self.name = name
        self.dirs = dirs
        self.steps = steps
        self.end = end
        self.cwd = cwd
        self.args = list(args)
        self.size = size
        self.edition = edition
        self.escapes = escapes  # capture with the colour and attribute escapes
        self.stored = stored  # extra stored paths that need not exist
        self.drive = drive  # put in front of every stored path
        self.term = term
        self.history = history  # capture the lines scrolled off the pane too


def siblings(n):
    return ["a%02d" % i for i in range(1, n + 1)]


LONG = ["wide-tree-root-directory/" + "/".join("level%02d-abcdefgh" % i for i in range(1, k + 1)) for k in range(1, 7)]
SEARCH_TREE = ["alpha", "delta", "docs", "dotfiles", "extra/dome", "extra/other"]
FOLD_TREE = ["p/a/x", "p/a/y", "p/b/z", "p/c", "q/r/s", "q/t"]
ACCENTED = ["caf\u00e9/cr\u00e8me", "\u0102\u0107x", "\u0102b", "plain", "ctrl\x1b[2Jname"]

CASES = [
    # The cursor on the node of the directory the run starts in: on the
    # middle row of the scroll window (21 rows: row 10), or on its own line
    # when the tree above it is shorter.
    Case("middle_row", siblings(40), cwd="a30", end=("nothing",), steps=[
        Step(None, "middle_row.txt", marker="a30"),
        Step(lit("q")),
    ]),
    Case("near_top", siblings(40), cwd="a03", end=("nothing",), steps=[
        Step(None, "near_top.txt", marker="a03"),
        Step(key("Escape")),
    ]),
    # Centred mode ('t', -gc) keeps the cursor's line on the middle row;
    # without it the line follows the cursor down to the last row but one.
    Case("centred", siblings(40), cwd="a20", end=("nothing",), steps=[
        Step(None, "centred_start.txt", marker="a20"),
        Step(lit("j"), "uncentred_j.txt"),
        Step(lit("t"), "centred_t.txt"),
        Step(lit("j"), "centred_j.txt"),
        Step(lit("t")),
        Step(lit("j"), "uncentred_jj.txt"),
        Step(lit("q")),
    ]),
    # '/' d o, BS three times back to NAVIGATE MODE, then 'n' does nothing;
    # Esc keeps the text, and 'n' then goes on to the next match.
    Case("search", SEARCH_TREE, cwd="", end=("chosen", "extra/dome"), steps=[
        Step(None, marker="/ = search forward"),
        Step(lit("/"), marker="SEARCH: /"),
        Step(lit("d"), marker="SEARCH: /d"),
        Step(None, "search_d.txt"),
        Step(lit("o"), "search_do.txt"),
        Step(key("BSpace"), "search_do_bs.txt"),
        Step(key("BSpace"), marker="SEARCH: /\n"),
        Step(key("BSpace"), marker="/ = search forward"),
        Step(lit("n"), "search_n_nothing.txt"),
        Step(lit("/d"), marker="@/dotfiles\n"),
        Step(key("Escape"), marker="/ = search forward"),
        Step(lit("n"), marker="@/extra/dome\n"),
        Step(key("Enter")),
    ]),
    # A typed letter whose number is that of a function key (U+0102 is
    # KEY_DOWN, U+0107 KEY_BACKSPACE) is searched for: it neither moves the
    # cursor down nor shortens the search text.
    Case("typed_like_function_keys", ACCENTED, cwd="", end=("nothing",), steps=[
        Step(None, marker="/ = search forward"),
        Step(lit("/\u0102"), marker="@/\u0102b\n"),
        Step(lit("\u0107"), "search_typed_letters.txt"),
        Step(key("Escape"), marker="/ = search forward"),
        Step(key("Escape")),
    ]),
    # 'T' switches to ASCII line characters and back.
    Case("ascii_lines", FOLD_TREE, cwd="p/a", end=("nothing",), steps=[
        Step(None, "lines_drawn.txt", marker="@/p/a\n"),
        Step(lit("T"), "lines_ascii.txt"),
        Step(lit("T"), "lines_drawn.txt"),
        Step(lit("q")),
    ]),
    # Fold and zoom keys on p/a: fold it, unfold it, fold the level, fold the
    # children, unfold around, fold around, unfold all; zoom in and out.
    Case("fold_zoom", FOLD_TREE, cwd="p/a", end=("nothing",), steps=[
        Step(None, marker="@/p/a\n"),
        Step(lit("-"), "fold_minus.txt"),
        Step(lit("l"), "fold_right_unfolds.txt"),
        Step(lit("h")),
        Step(lit("c"), "fold_level.txt"),
        Step(lit("r"), "lines_drawn.txt"),
        Step(lit("h"), marker="@/p\n"),
        Step(lit("C"), "fold_children.txt"),
        Step(key("C-r"), marker="\u2514\u2500 y"),
        Step(lit("w"), "fold_around.txt"),
        Step(lit("y"), "fold_unfold_around.txt"),
        Step(lit("z"), "zoom_in.txt"),
        Step(lit("lj"), marker="@/p/b\n"),
        Step(lit("Z"), "zoom_out.txt"),
        Step(lit("q")),
    ]),
    # -g with a pattern: the tree of its matches only; Enter goes to one.
    Case("pattern_matches", SEARCH_TREE, args=["-g", "do"], end=("chosen", "dotfiles"), steps=[
        Step(None, "pattern_matches.txt", marker="/ = search forward"),
        Step(lit("e"), marker="@/docs\n"),
        Step(key("Down"), marker="@/dotfiles\n"),
        Step(key("Enter")),
    ]),
    # Enter with a zoom active: the full path from the tree's root. The home
    # flag is set (VOKHOME), and the stored paths have no drive: the tree's
    # leading '/' stays (dropping it made a relative path that was not entered).
    Case("zoom_enter", FOLD_TREE, cwd="q", end=("chosen", "p/b/z"), steps=[
        Step(None, marker="@/q\n"),
        Step(lit("k"), marker="@/p\n"),
        Step(key("Tab"), marker="@/p\n"),
        Step(lit("ljl"), "zoom_enter.txt"),
        Step(key("Enter")),
    ]),
    # Stored paths with a drive and the home flag set: the tree's '/' before
    # the drive is dropped, "/c:/tmp/..." is gone to as "c:/tmp/...".
    Case("drive_enter", FOLD_TREE, drive="c:", end=("chosen", "p/a/x"), steps=[
        Step(None, marker="/ = search forward"),
        Step(lit("e"), marker="/c:/tmp/vt@@@@@@@@/p/a/x\n"),
        Step(key("Enter"), marker="-> c:/tmp/vt@@@@@@@@/p/a/x\n"),
    ]),
    # A path wider than the screen: the view scrolls right with the cursor
    # and back once a node's end fits again.
    Case("scroll", LONG, cwd="wide-tree-root-directory", end=("nothing",), steps=[
        Step(None, marker="@/wide-tree-root-directory\n"),
        Step(lit("e"), "scroll_end.txt"),
        Step(lit("h"), "scroll_left_1.txt"),
        Step(lit("hh"), "scroll_left_3.txt"),
        Step(lit("h"), "scroll_left_4.txt"),
        Step(lit("h"), "scroll_start.txt"),
        Step(lit("q")),
    ]),
    # The help pages need a scroll window of 22 rows; on 22 the first page
    # has no "Press any key.", on 21 one line says the screen is too small.
    Case("help_22", FOLD_TREE, cwd="p", size=(80, 25), end=("nothing",), steps=[
        Step(None, marker="@/p\n"),
        Step(lit(":"), "help_page1_22.txt"),
        Step(lit(" "), "help_page2.txt"),
        Step(lit(" "), "help_page3.txt"),
        Step(lit(" "), marker="@/p\n"),
        Step(key("F1"), "help_page1_22.txt"),
        Step(lit("   ")),
        Step(None, marker="/ = search forward"),
        Step(lit("q")),
    ]),
    Case("help_21", FOLD_TREE, cwd="p", end=("nothing",), steps=[
        Step(None, marker="@/p\n"),
        Step(lit(":"), "help_small.txt"),
        Step(lit(" "), marker="/ = search forward"),
        Step(key("C-c")),
    ]),
    # Three lines leave no row for the tree: a message and the plain end.
    Case("small_screen", FOLD_TREE, cwd="p", size=(80, 3), history=True, end=("nothing",), steps=[
        Step(None, marker="Vok: error creating scroll window."),
    ]),
    # -K: white on blue, bold, for the tree and white on red for the status rows.
    Case("colours", FOLD_TREE, cwd="p/a", args=["-g", "-K"], escapes=True, end=("nothing",), steps=[
        Step(None, "colours.txt", marker="@/p/a"),
        Step(lit("q")),
    ]),
    # -K on a terminal without colours: a bold tree and a plain status window.
    Case("colours_mono", FOLD_TREE, cwd="p/a", args=["-g", "-K"], term="vt100", escapes=True,
         end=("nothing",), steps=[
        Step(None, "colours_mono.txt", marker="@/p/a"),
        Step(lit("q")),
    ]),
    # -T from the command line, and -gc: centred from the start.
    Case("options_T_gc", siblings(40), cwd="a20", args=["-gc", "-T"], end=("nothing",), steps=[
        Step(None, marker="a20"),
        Step(lit("j"), "options_T_gc.txt"),
        Step(key("C-x")),
    ]),
    # The byte-text edition: the code page's bytes as the characters they
    # stand for (UTF-8 here), one column a byte in the layout; '<' and '>'
    # around the cursor; "Search: ".
    Case("bytes", ACCENTED, cwd="caf\u00e9", edition="bytes", end=("nothing",), steps=[
        Step(None, "bytes_start.txt", marker="caf\u00e9\n"),
        Step(lit("/cr\u00e8"), "bytes_search.txt"),  # a typed letter is its UTF-8 bytes
        Step(key("Escape"), marker="/ = search forward"),
        Step(lit("T"), "bytes_ascii.txt"),
        Step(lit("q")),
    ]),
    Case("bytes_enter", FOLD_TREE, cwd="q", edition="bytes", end=("chosen", "p/b/z"), steps=[
        Step(None, marker="@/q\n"),
        Step(lit("kzljl"), marker="@/p/b/z\n"),
        Step(key("Enter")),
    ]),
]


class World:
    """The directories of a case below a root whose name has a fixed length."""

    def __init__(self, workdir, case):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="vt", dir="/tmp"))
        self.mask = os.path.basename(self.root)
        self.home = os.path.join(workdir, case.name + "-home")
        self.vokhome = os.path.join(workdir, case.name + "-vokhome")
        os.makedirs(self.home)
        os.makedirs(self.vokhome)
        stored = []
        for d in case.dirs:
            p = self.path(d)
            os.makedirs(p, exist_ok=True)
            stored.append(case.drive + p)
        with open(os.path.join(self.vokhome, "treedata.vok"), "wb") as f:
            for p in stored + list(case.stored or ()):
                f.write(os.fsencode(p) + b"\n")

    def path(self, rel):
        return os.path.join(self.root, rel) if rel else self.root

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def masked(self, screen):
        return screen.replace(self.mask, "vt@@@@@@@@")


class Run:
    """One case: the program in a pane, its screens, its script."""

    def __init__(self, case, programs, expected_dir, update, workdir):
        self.case = case
        self.program = programs[case.edition]
        self.expected_dir = expected_dir
        self.update = update
        self.world = World(workdir, case)
        self.status_file = os.path.join(workdir, case.name + ".status")
        self.tmux = Tmux(os.path.join(workdir, "tmux-" + case.name), "tree")

    def screen(self):
        options = (["-e"] if self.case.escapes else []) + (["-S", "-"] if self.case.history else [])
        return normalise(self.world.masked(self.tmux.capture(*options)))

    def start(self):
        case, w = self.case, self.world
        cwd = w.path(case.cwd) if case.cwd is not None else os.path.dirname(w.root)
        env = {"PATH": "/usr/bin:/bin", "TERM": case.term, "LC_ALL": "C.UTF-8", "ESCDELAY": "50",
               "HOME": w.home, "VOKHOME": w.vokhome, "STATUS": self.status_file}
        command = ["sh", "-c", '"$@"; echo $? > "$STATUS"', "sh", self.program, *case.args]
        self.tmux.start(case.size, command, cwd=cwd, env=env,
                        options=[("status", "off"), ("remain-on-exit", "on")])

    def check_screen(self, step):
        path = os.path.join(self.expected_dir, step.screen)
        if self.update:
            previous = [None]

            def settled():
                s = self.screen()
                if step.marker and step.marker not in s:
                    return None
                if s == previous[0]:
                    return s
                previous[0] = s
                time.sleep(0.2)
                return None

            with open(path, "w", encoding="utf-8") as f:
                f.write(wait_until(settled, "a settled screen", self.screen))
            return
        with open(path, encoding="utf-8") as f:
            want = f.read()
        try:
            wait_until(lambda: True if self.screen() == want else None, "screen " + step.screen, self.screen)
        except AssertionError:
            raise AssertionError("screen {} differs.\n--- expected\n{}--- got\n{}".format(
                step.screen, want, self.screen()))

    def check_end(self):
        status = wait_until(lambda: read_line(self.status_file), "the program to end", self.screen)
        if status != "0":
            raise AssertionError("the program ended with status {}; pane:\n{}".format(status, self.screen()))
        if self.case.edition == "bytes":
            script_path = os.path.join(self.world.vokhome, "vok.go")
        else:
            script_path = os.path.join(self.world.vokhome, "vokgo.bat")
        with open(script_path, "rb") as f:
            script = f.read()
        if self.case.end[0] == "chosen":
            target = self.world.path(self.case.end[1])
            if os.fsencode(target) not in script.replace(b"\\", b"/"):
                raise AssertionError("the script does not enter {}: {!r}".format(target, script))
        elif script != nothing_to_do(self.program, self.case.edition, self.world):
            raise AssertionError("not the nothing-to-do script: {!r}".format(script))

    def run(self):
        self.start()
        try:
            for step in self.case.steps:
                if step.send:
                    self.tmux.send(*step.send)
                if step.screen:
                    self.check_screen(step)
                elif step.marker:
                    wait_until(lambda: True if step.marker in self.screen() else None, repr(step.marker),
                               self.screen)
            self.check_end()
        finally:
            self.tmux.kill()
            self.world.close()


def nothing_to_do(program, edition, world):
    """The script of the plain end, as a run that finds nothing writes it."""
    vokhome = tempfile.mkdtemp(prefix="vok-plain-")
    try:
        subprocess.run([program, "vok-no-such-directory-anywhere"], env={
            "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "HOME": world.home, "VOKHOME": vokhome},
            cwd="/", capture_output=True, check=True, timeout=60)
        with open(os.path.join(vokhome, "vok.go" if edition == "bytes" else "vokgo.bat"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(vokhome, ignore_errors=True)


def bash_moves(program, source_dir, workdir):
    """In an interactive bash opened with shell/vokrc.bash, `vok -g`, a zoom,
    a move and Enter leave the shell in the whole path of the chosen node."""
    case = Case("bash", FOLD_TREE, [], ("chosen", "p/b/z"))
    w = World(workdir, case)
    tmux = Tmux(os.path.join(workdir, "tmux-bash"), "bash")
    shell_pid = None
    try:
        with open(os.path.join(w.home, ".bashrc"), "w") as f:
            f.write("PS1='%s'\n" % PROMPT)
        env = {"HOME": w.home, "VOKHOME": w.vokhome, "PATH": "/usr/bin:/bin", "TERM": "screen",
               "LC_ALL": "C.UTF-8", "ESCDELAY": "50", "VOK_PROGRAM": program}
        rcfile = os.path.join(os.path.abspath(source_dir), "shell", "vokrc.bash")
        tmux.start((100, 30), ["bash", "--rcfile", rcfile, "-i"], cwd=w.path("q"), env=env)
        shell_pid = int(tmux.show("#{pane_pid}"))
        screen = lambda: w.masked(tmux.capture())
        wait_until(lambda: True if PROMPT.strip() in screen() else None, "the prompt", screen)
        tmux.send("-l", "vok -g")
        tmux.send("Enter")
        wait_until(lambda: True if "@/q\n" in screen() else None, "the browser on q", screen)
        tmux.send("-l", "kzljl")
        wait_until(lambda: True if "@/p/b/z\n" in screen() else None, "the cursor on z", screen)
        tmux.send("Enter")
        target = w.masked(w.path("p/b/z"))
        wait_until(lambda: True if "-> " + target in screen() else None, "the arrow line", screen)
        tmux.send("-l", "pwd")
        tmux.send("Enter")
        wait_until(lambda: True if "\n" + target + "\n" in screen() else None, "pwd in " + target, screen)
    finally:
        tmux.kill()
        if shell_pid is not None:
            wait_for_exit(shell_pid)
        w.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vok", required=True, help="the command-prompt edition")
    parser.add_argument("--vok-bytes", required=True, help="the bash edition")
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--update", action="store_true", help="write the expected screens")
    parser.add_argument("cases", nargs="*", help="names of the cases to run (all by default)")
    options = parser.parse_args()
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    programs = {"unicode": os.path.abspath(options.vok), "bytes": os.path.abspath(options.vok_bytes)}
    chosen = [c for c in CASES if not options.cases or c.name in options.cases]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vok-tree-screen-") as workdir:
        for case in chosen:
            try:
                Run(case, programs, options.expected, options.update, workdir).run()
                print("ok", case.name)
            except AssertionError as e:
                failed += 1
                print("FAIL", case.name + ":", e)
        if not options.cases or "bash" in options.cases:
            try:
                bash_moves(programs["bytes"], options.source_dir, workdir)
                print("ok bash")
            except AssertionError as e:
                failed += 1
                print("FAIL bash:", e)
    total = len(chosen) + (1 if not options.cases or "bash" in options.cases else 0)
    print("{} passed, {} failed".format(total - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
