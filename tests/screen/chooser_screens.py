#!/usr/bin/env python3
"""Screen tests of the match chooser and the stack chooser.

Each case runs the chooser driver inside tmux on a private server, with a
fixed terminal type, locale and screen size, sends keys, waits until the pane
shows the expected screen (files in expected/, reviewed by hand) or a marker,
and checks the choice the driver reports. With --update the screens are
written instead of compared (review them before committing).

Exit status: 0 all passed, 1 a failure, 77 tmux is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tmuxpane import Step, Tmux, key, lit, normalise, read_line, wait_until  # noqa: E402


class Case:
    def __init__(self, name, entries, steps, result, args=(), size=(80, 24), history=False, term="screen",
                 edition="unicode", redirect=False):
        self.name = name
        self.redirect = redirect  # standard output goes to a file, which must get no screen
        self.term = term
        self.entries = entries  # texts (written as UTF-8) or bytes (written as they stand)
        self.steps = steps
        self.result = result
        self.args = list(args)
        self.size = size
        self.history = history  # compare the pane with its scrolled-off lines
        self.edition = edition  # "unicode" or "bytes": which driver runs


def paths(n, fmt="/work/project{:02d}"):
    return [fmt.format(i) for i in range(1, n + 1)]


def typed(name, count, keys, result, size=(80, 24), numbers=True):
    """A list of count entries on a screen of the given size; keys are typed
    one after the other once the page is shown. A key given as a pair waits
    for its marker after it; the others are sent straight away (the driver
    takes them in order). result: what the driver reports."""
    steps = [Step(None, marker="Page ")]
    for k in keys:
        send, marker = k if isinstance(k, tuple) else (k, None)
        steps.append(Step(send, marker=marker))
    want = {"result": str(result)}
    if 1 <= result <= count:
        want["entry"] = "/work/project{:02d}".format(result)
    return Case(name, paths(count), steps, want, args=["-N"] if numbers else [], size=size)


def digit(d, shown):
    """The digit d typed; the prompt then shows the digits typed so far."""
    return (lit(d), "abort): " + shown)


LONG = "/data/" + "".join("{:02d}-abcdefgh/".format(i) for i in range(1, 13)) + "end"
WIDE = "/\u65e5\u672c\u8a9e/\u30c7\u30a3\u30ec\u30af\u30c8\u30ea/e\u0301t\u00e9"
HOSTILE = "/tmp/evil\x1b[2J\x1b]0;pwned\x07\u009bname"
# Names in a code page (bytes that are no UTF-8): one column each, the
# horizontal offset counting bytes.
CODE_PAGE = [b"/caf\xe9/" + b"".join(b"%02d-\x82\x9b\xff/" % i for i in range(1, 15)) + b"end",
             b"/Zeta", b"/alpha\x07"]

CASES = [
    # Standard output redirected ("vok proj > out"): the screen is drawn on
    # the terminal; it gave the screen up and wrote the numbered list and its
    # prompt into the file, waiting for a number the user could not see.
    Case("redirected_output", paths(3), args=["-N"], redirect=True, steps=[
        Step(None, marker="Page "),
        Step(lit("2")),
    ], result={"result": "2", "entry": "/work/project02"}),
    # 30 entries on 40 lines: pages of 22 aligned on the end of the list.
    # Every page key, and each of them at the end where it does nothing: the
    # key after it must land on the page it would from there.
    Case("pages", paths(30), size=(80, 40), steps=[
        Step(None, "pages_last.txt"),
        Step(key("x")),
        Step(key("w"), "pages_first.txt"),
        Step(key("Up")),
        Step(key("z"), "pages_last.txt"),
        Step(key("Up"), "pages_first.txt"),
        Step(key("w")),
        Step(key("PPage")),
        Step(key("Down"), "pages_last.txt"),
        Step(key("NPage")),
        Step(key("PPage"), "pages_first.txt"),
        Step(key("NPage"), "pages_last.txt"),
        Step(key("w"), "pages_first.txt"),
        # 'k' on the short first page of 8 entries points into the other page
        Step(lit("k")),
    ], result={"result": "11", "entry": "/work/project11"}),
    # Use numbers on 24 lines: a page of 21 entries, 10 to 30.
    Case("digits_wait", paths(30), args=["-N"], steps=[
        Step(None, "digits_page.txt"),
        Step(lit("1"), "digits_typed.txt"),
        Step(lit("2")),
    ], result={"result": "21", "entry": "/work/project21"}),
    # The digit rule: a first digit waits while a two-digit label starting
    # with it is on the page; the typed number counts from the page's first.
    # A page of 21 (first 9):
    typed("digits_at_once", 30, [lit("3")], 12),
    typed("digits_backspace", 30, [digit("1", "1"), key("BSpace"), digit("2", "2"), lit("0")], 29),
    typed("digits_ctrl_h", 30, [digit("1", "1"), key("C-h"), lit("3")], 12),
    typed("digits_then_letter", 30, [digit("1", "1"), lit("a")], 10),  # the typed number wins
    typed("digits_then_enter", 30, [digit("1", "1"), key("Enter")], 10),
    typed("digits_then_esc", 30, [digit("1", "1"), key("Escape")], -1),
    # A page of 50 (first 10).
    typed("digits50_7", 60, [lit("7")], 17, size=(80, 53)),
    typed("digits50_4_2", 60, [digit("4", "4"), lit("2")], 52, size=(80, 53)),
    typed("digits50_0_5", 60, [digit("0", "0"), lit("5")], 15, size=(80, 53)),
    typed("digits50_5_bs_2_3", 60, [digit("5", "5"), key("BSpace"), digit("2", "2"), lit("3")], 33,
          size=(80, 53)),
    # Pages of 10 and 20 rows, at the edges of the rule.
    typed("digits10_1_0", 10, [digit("1", "1"), lit("0")], 10),
    typed("digits10_2", 10, [lit("2")], 2),
    typed("digits20_2_0", 20, [digit("2", "2"), lit("0")], 20),
    typed("digits20_3", 20, [lit("3")], 3),
    # At most 9 rows: every digit ends at once, also one past the list.
    typed("digits5_7", 5, [lit("7")], 7),
    # Without use numbers the digits work the same: a page of 22 (first 8).
    typed("letters_digit_waits", 30, [digit("2", "2"), lit("0")], 28, size=(80, 40), numbers=False),
    typed("letters_digit_at_once", 30, [lit("3")], 11, size=(80, 40), numbers=False),
    # A letter beyond the rows of the scroll window (7 here) ends nothing,
    # nor does a key of no meaning; 'g' ends with a position past the list.
    typed("letter_beyond_rows", 5, [lit("h"), lit("y"), lit("g")], 7, size=(80, 10), numbers=False),
    Case("enter_alone", paths(3), steps=[
        Step(None, "short_list.txt"),
        Step(key("Enter")),
    ], result={"result": "-1"}),
    Case("ctrl_c", paths(3), steps=[
        Step(None, marker="Page 1/1"),
        Step(key("C-c")),
    ], result={"result": "-1"}),
    # An entry wider than the screen, wide and combining characters, and a
    # name with terminal control sequences, which must show as '?'.
    Case("scroll", [LONG, WIDE, HOSTILE], args=["--wild"], steps=[
        Step(None, "scroll_start.txt"),
        Step(lit(">"), "scroll_10.txt"),
        Step(lit("."), "scroll_11.txt"),
        Step(key("C-e"), "scroll_end.txt"),
        Step(key("C-a"), "scroll_start.txt"),
        Step(lit("a")),
    ], result={"result": "1", "entry": LONG}),
    # The other key of each pair, and the bounds: never left of the start,
    # never right of the widest entry (153 columns here).
    Case("scroll_keys", [LONG, WIDE, HOSTILE], args=["--wild"], steps=[
        Step(None, "scroll_start.txt"),
        Step(lit(",")),
        Step(lit("<")),
        Step(key("Right"), "scroll_1.txt"),
        Step(key("Left"), "scroll_start.txt"),
        Step(lit("]"), "scroll_10.txt"),
        Step(lit("["), "scroll_start.txt"),
        Step(key("End"), "scroll_end.txt"),
        Step(key("Home"), "scroll_start.txt"),
        Step(key("End")),
        Step(lit(">>>>>>")),
        Step(lit(".")),
        Step(lit(","), "scroll_widest.txt"),
        Step(key("Escape")),
    ], result={"result": "-1"}),
    # A name too long to convert is drawn byte by byte, one column each, up to
    # the last column but one; a byte that is no character of its own is '?'.
    Case("byte_form", [b"/caf\xe9-\x07" + b"x" * 1100, "/ok"], args=["--wild"], steps=[
        Step(None, "byte_form.txt"),
        Step(lit("b")),
    ], result={"result": "2", "entry": "/ok"}),
    Case("help", paths(5), steps=[
        Step(None, marker="Page 1/1"),
        Step(lit("?"), "help.txt"),
        Step(lit(" "), "help_back.txt"),
        Step(key("F1"), "help.txt"),
        Step(key("q"), "help_back.txt"),
        Step(lit("e")),
    ], result={"result": "5", "entry": "/work/project05"}),
    # Three lines are too few: the message, then the numbered list.
    Case("small_screen", ["/b/two", "/a/one", HOSTILE], size=(80, 3), history=True, steps=[
        Step(None, "small_screen.txt", marker="abort):"),
        Step(lit("2")),
        Step(key("Enter")),
    ], result={"result": "2", "entry": "/b/two"}),
    # A terminal type curses does not know: the numbered list instead.
    Case("unknown_terminal", ["/b/two", "/a/one"], term="vok-no-such-terminal", history=True, steps=[
        Step(None, "unknown_terminal.txt", marker="abort):"),
        Step(lit("1")),
        Step(key("Enter")),
    ], result={"result": "1", "entry": "/a/one"}),
    Case("dumb_terminal", ["/b/two", "/a/one"], term="dumb", history=True, steps=[
        Step(None, marker="cannot show the full screen"),
        Step(lit("2")),
        Step(key("Enter")),
    ], result={"result": "2", "entry": "/b/two"}),
    # On 15 lines the help does not fit and says so.
    Case("help_small", paths(5), size=(80, 15), steps=[
        Step(None, marker="Page 1/1"),
        Step(lit("?"), marker="Screenheight must be > 20 for help."),
        Step(lit(" "), marker="e /work/project05"),
        Step(key("Escape")),
    ], result={"result": "-1"}),
    # A full ring of 10 with the newest in slot 3: slots 4 to 9, then 0 to 3.
    Case("stack", ["/s{}".format(i) for i in range(10)], args=["--stack", "10", "3", "5"], steps=[
        Step(None, "stack.txt"),
        Step(lit("a")),
    ], result={"result": "4", "current": "4"}),
    Case("stack_outside", ["/s{}".format(i) for i in range(4)], args=["--stack", "10", "3", "1"], steps=[
        Step(None, marker="Page 1/1"),
        Step(lit("h")),
    ], result={"result": "-1", "current": "1"}),
    # The current mark only where it fits left of the last column; digits.
    # With -N the entries start at column 3: 73 columns and the mark fit.
    Case("stack_long_current", ["/s0", LONG, "/" + "m" * 72], args=["-N", "--stack", "3", "2", "2"], steps=[
        Step(None, "stack_long.txt"),
        Step(lit("3")),
    ], result={"result": "2", "current": "2"}),

    # The byte-text edition: byte order, a byte a column, the same texts.
    Case("bytes_scroll", CODE_PAGE, edition="bytes", size=(60, 10), steps=[
        Step(None, "bytes_start.txt"),
        Step(lit("."), "bytes_1.txt"),
        Step(key("C-e"), "bytes_end.txt"),
        Step(lit("b")),
    ], result={"result": "2", "entry": "/alpha\x07"}),
    # Under a UTF-8 locale the bytes of a UTF-8 name show as its letters (they
    # showed as one '?' each); a byte that ends no character is still '?'.
    Case("bytes_utf8", [b"/caf\xc3\xa9/cr\xc3\xa8me", b"/\xe4\xb8\xad/x", b"/bad\xc3"], edition="bytes",
         size=(60, 10), steps=[
        Step(None, "bytes_utf8.txt"),
        Step(lit("a")),
    ], result={"result": "1", "entry": "/bad\udcc3"}),
    Case("bytes_help", paths(5), edition="bytes", steps=[
        Step(None, marker="Page 1/1"),
        Step(lit("?"), "help.txt"),
        Step(lit(" "), "help_back.txt"),
        Step(lit("e")),
    ], result={"result": "5", "entry": "/work/project05"}),
    # 55 bytes from column 2 on 60 columns: no room for the current mark.
    Case("bytes_stack", [b"/s0", b"/caf\xe9", b"/" + b"m" * 54], edition="bytes", size=(60, 10),
         args=["--stack", "3", "0", "2"], steps=[
        Step(None, "bytes_stack.txt"),
        Step(lit("c")),
    ], result={"result": "0", "current": "0"}),
]


class Chooser(Tmux):
    """The server whose session "chooser" runs the driver."""

    def __init__(self, socket):
        super().__init__(socket, "chooser")

    def capture(self, history):
        return normalise(super().capture(*(["-S", "-"] if history else [])))


def stable_capture(tmux, history, marker):
    """The pane once it shows the marker and two captures agree."""
    previous = [None]

    def settled():
        screen = tmux.capture(history)
        if marker and marker not in screen:
            previous[0] = None
            return None
        if screen == previous[0]:
            return screen
        previous[0] = screen
        return None

    return wait_until(settled, "a settled screen with {!r}".format(marker), lambda: tmux.capture(history))


def run_case(case, drivers, expected_dir, update, workdir):
    driver = drivers[case.edition]
    entries = os.path.join(workdir, case.name + ".entries")
    result = os.path.join(workdir, case.name + ".result")
    with open(entries, "wb") as f:
        for e in case.entries:
            f.write((e if isinstance(e, bytes) else e.encode("utf-8")) + b"\n")
    tmux = Chooser(os.path.join(workdir, "tmux-" + case.name))
    status_file = os.path.join(workdir, case.name + ".status")
    # The shell records the driver's exit status once it has ended.
    out_file = os.path.join(workdir, case.name + ".out")
    run = '"$@" > "$OUT"' if case.redirect else '"$@"'
    env = {"PATH": "/usr/bin:/bin", "TERM": case.term, "LC_ALL": "C.UTF-8", "ESCDELAY": "50",
           "STATUS": status_file, "OUT": out_file}
    command = ["sh", "-c", run + '; echo $? > "$STATUS"', "sh", driver, *case.args, entries, result]
    tmux.start(case.size, command, env=env,
               options=[("status", "off"), ("remain-on-exit", "on"), ("history-limit", "1000")])
    try:
        for step in case.steps:
            if step.send:
                tmux.send(*step.send)
            if step.screen:
                path = os.path.join(expected_dir, step.screen)
                if update:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(stable_capture(tmux, case.history, step.marker or "Page"))
                    continue
                with open(path, encoding="utf-8") as f:
                    want = f.read()
                try:
                    wait_until(lambda: want if tmux.capture(case.history) == want else None,
                               "screen " + step.screen, lambda: tmux.capture(case.history))
                except AssertionError:
                    got = tmux.capture(case.history)
                    raise AssertionError("screen {} differs.\n--- expected\n{}--- got\n{}".format(
                        step.screen, want, got))
            elif step.marker:
                wait_until(lambda: True if step.marker in tmux.capture(case.history) else None,
                           repr(step.marker), lambda: tmux.capture(case.history))
        wait_until(lambda: True if os.path.exists(result) else None, "the driver's result",
                   lambda: tmux.capture(case.history))
        status = wait_until(lambda: read_line(status_file), "the driver to end", lambda: tmux.capture(case.history))
        if status != "0":
            raise AssertionError("driver ended with status {}; pane:\n{}".format(status, tmux.capture(True)))
        with open(result, encoding="utf-8", errors="surrogateescape") as f:
            got = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        for k, v in case.result.items():
            if got.get(k) != v:
                raise AssertionError("{}: expected {}, got {} ({})".format(k, v, got.get(k), got))
        if case.redirect:
            with open(out_file, "rb") as f:
                out = f.read()
            if b"\x1b" in out or b"Page" in out or b"abort" in out:
                raise AssertionError("the screen went into the redirected output: {!r}".format(out[:200]))
    finally:
        tmux.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True, help="the Unicode edition's driver")
    parser.add_argument("--driver-bytes", required=True, help="the byte-text edition's driver")
    parser.add_argument("--expected", required=True)
    parser.add_argument("--update", action="store_true", help="write the expected screens")
    parser.add_argument("cases", nargs="*", help="names of the cases to run (all by default)")
    options = parser.parse_args()
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    chosen = [c for c in CASES if not options.cases or c.name in options.cases]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vok-screen-") as workdir:
        for case in chosen:
            try:
                drivers = {"unicode": os.path.abspath(options.driver),
                           "bytes": os.path.abspath(options.driver_bytes)}
                run_case(case, drivers, options.expected, options.update, workdir)
                print("ok", case.name)
            except AssertionError as e:
                failed += 1
                print("FAIL", case.name + ":", e)
    print("{} passed, {} failed".format(len(chosen) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
