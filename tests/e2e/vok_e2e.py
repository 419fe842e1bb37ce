#!/usr/bin/env python3
"""End-to-end tests of the Windows editions: the command-prompt edition, and
with --edition ps the PowerShell edition, which behaves the same but for its
go-script "vokgo.ps1" and its refusal to run without a home directory.

    vok_e2e.py --vok PATH/TO/vok-win32 [--edition ps] [unittest arguments]

Every test runs the built program in a fresh temporary directory that holds
the home directory, the program-file directory (VOKHOME) and a small real
directory tree, with an environment made from nothing but the variables the
test sets (LC_ALL=C.UTF-8 among them). It checks standard output, standard
error, the exit status and every file the run may write: the tree, extra,
ban and alias files, the stack file and the go-script ("vokgo.bat" or
"vokgo.ps1").
"""
import json
import os
import pty
import resource
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

VOK = None  # set from --vok
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = None  # --fixture PATH: the edition's program over a fixture machine (fixture_driver.cpp)
PS_GRAMMAR = os.path.join(SOURCE_DIR, ".deps", "node")  # the prefix the PowerShell grammar is installed in
EDITION = "cmd"  # "ps" with --edition ps
SCRIPT = "vokgo.bat"  # the go-script's name, "vokgo.ps1" in the PowerShell edition

BOM = b"\xef\xbb\xbf"
NULL_SCRIPT = b"\n"
NOT_FOUND = ("Vok: No directory found matching %s\n"
             "Vok: Perhaps you need to rescan the disk or path is banned.\n")


SINGLE_QUOTES = ("'", "\u2018", "\u2019", "\u201a", "\u201b")


def script_for(path):
    """The go-script that enters path (no drive line, UTF-8 code page)."""
    if EDITION == "ps":
        return BOM + ("Set-Location -LiteralPath %s\n" % quoted(path)).encode("utf-8", "surrogateescape")
    verb = "pushd" if quoted(path).startswith('"\\\\') else "cd"
    return ("@echo off\n%s %s\n" % (verb, quoted(path))).encode("utf-8", "surrogateescape")


def quoted(path):
    """The target as the go-script and -j write it."""
    if EDITION == "ps":
        between = path.replace("/", "\\")
        for q in SINGLE_QUOTES:
            between = between.replace(q, q + q)
        return "'" + between + "'"
    return '"' + path.replace("%", "%%").replace("/", "\\") + '"'


class Result:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err

    def __repr__(self):
        return "rc=%r\nstdout=%r\nstderr=%r" % (self.rc, self.out, self.err)


class World:
    """A temporary home, program-file directory and directory tree."""

    def __init__(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="vok-e2e-"))
        self.home = self.path("home")
        self.vokhome = self.path("vokhome")
        self.tree = self.path("tree")
        for d in (self.home, self.vokhome, self.tree):
            os.makedirs(d)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def mkdirs(self, *rels):
        """Makes directories below the tree; their absolute paths."""
        made = []
        for rel in rels:
            p = os.path.join(self.tree, rel)
            os.makedirs(p, exist_ok=True)
            made.append(p)
        return made

    def write(self, name, content, directory=None):
        p = os.path.join(directory or self.vokhome, name)
        with open(p, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
        return p

    def write_lines(self, name, lines, directory=None):
        return self.write(name, "".join(l + "\n" for l in lines), directory)

    def read(self, name, directory=None):
        p = os.path.join(directory or self.vokhome, name)
        if not os.path.exists(p):
            return None
        with open(p, "rb") as f:
            return f.read()

    def snapshot(self):
        """Every file below the program-file directory, with its bytes."""
        files = {}
        for d, _, names in os.walk(self.vokhome):
            for n in names:
                p = os.path.join(d, n)
                with open(p, "rb") as f:
                    files[os.path.relpath(p, self.vokhome)] = f.read()
        return files

    def env(self, extra=None, unset=()):
        env = {"LC_ALL": "C.UTF-8", "HOME": self.home, "VOKHOME": self.vokhome, "PATH": "/usr/bin:/bin"}
        env.update(extra or {})
        for name in unset:
            env.pop(name, None)
        return env

    def run(self, *args, env=None, unset=(), cwd=None, stdin=b"", timeout=60):
        p = subprocess.run([VOK] + list(args), input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=self.env(env, unset), cwd=cwd or self.root, timeout=timeout)
        return Result(p.returncode, p.stdout.decode("utf-8", "surrogateescape"),
                      p.stderr.decode("utf-8", "surrogateescape"))

    def run_on_terminal(self, *args, cwd=None, timeout=60, program=None, stderr_too=False, stdin=None,
                        env=None):
        """Runs with standard output (and with stderr_too standard error) on a
        pseudo-terminal; its text as the terminal received it (line ends as LF)."""
        master, slave = pty.openpty()
        env = self.env(dict({"TERM": "dumb"}, **(env or {})))
        p = subprocess.Popen([program or VOK] + [os.fsencode(a) for a in args],
                             stdin=subprocess.DEVNULL if stdin is None else stdin, stdout=slave,
                             stderr=slave if stderr_too else subprocess.PIPE, env=env, cwd=cwd or self.root)
        os.close(slave)
        chunks = []
        while True:
            ready, _, _ = select.select([master], [], [], timeout)
            if not ready:
                p.kill()
                raise AssertionError("no output from the terminal run")
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            chunks.append(data)
        os.close(master)
        err = b""
        if not stderr_too:
            err = p.stderr.read()
            p.stderr.close()
        p.wait(timeout)
        out = b"".join(chunks).replace(b"\r\n", b"\n")
        return Result(p.returncode, out, err)


class VokTestCase(unittest.TestCase):
    """A fresh world per test, with the standard tree and tree file:

        tree/alpha/proj  tree/beta/proj  tree/gamma/unique1  tree/gamma
    """

    maxDiff = None
    world_class = World

    def setUp(self):
        self.w = self.world_class()
        self.addCleanup(self.w.close)
        self.alpha, self.beta, self.unique, self.gamma = self.w.mkdirs(
            "alpha/proj", "beta/proj", "gamma/unique1", "gamma")
        self.w.write_lines("treedata.vok", [self.gamma, self.unique, self.alpha, self.beta])

    def assertGoneTo(self, r, path, shown=None, stack=None):
        """The go end: arrow line, script and stack for path."""
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(r.out, "-> %s\n" % (shown or path), r)
        self.assertEqual(r.err, "", r)
        self.assertEqual(self.w.read(SCRIPT), script_for(path))
        if stack is not None:
            self.assertEqual(self.w.read("stack.vok"), stack.encode())

    def assertPlainEnd(self, r, out=""):
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(r.out, out, r)
        self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)


class RequestRoads(VokTestCase):
    """The roads from the walk to the end of a run."""

    def test_one_match_is_entered_recorded_and_scripted(self):
        r = self.w.run("unique1")
        self.assertGoneTo(r, self.unique, stack="0 0\n%s\n" % self.unique)
        self.assertEqual(self.w.read("treedata.vok"),
                         ("%s\n%s\n%s\n%s\n" % (self.gamma, self.unique, self.alpha, self.beta)).encode())

    def test_quiet_prints_no_arrow_but_writes_the_script(self):
        r = self.w.run("-q", "unique1")
        self.assertEqual((r.rc, r.out, r.err), (0, "", ""))
        self.assertEqual(self.w.read(SCRIPT), script_for(self.unique))

    def test_several_matches_with_a_typed_number(self):
        r = self.w.run("-o", "proj", stdin=b"2\n")
        self.assertEqual(r.rc, 0, r)
        self.assertIn("1  %s\n2  %s\n" % (self.alpha, self.beta), r.out)
        self.assertTrue(r.out.endswith("-> %s\n" % self.beta), r)
        self.assertEqual(self.w.read(SCRIPT), script_for(self.beta))
        self.assertEqual(self.w.read("stack.vok"), ("0 0\n%s\n" % self.beta).encode())

    def test_several_matches_without_a_valid_choice_end_plainly(self):
        for typed in (b"3\n", b"0\n", b"\n", b"abc\n", b"", b"-1\n", b"99999999999999999999\n"):
            with self.subTest(typed=typed):
                self.w.write(SCRIPT, "old")
                r = self.w.run("-o", "proj", stdin=typed)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("->", r.out)
                self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)
                self.assertIsNone(self.w.read("stack.vok"))

    def test_dump_prints_the_matches(self):
        cases = [("proj", "%s\n%s\n" % (self.alpha, self.beta)),
                 ("unique1", "%s\n" % self.unique),
                 ("nosuchname", "")]
        for pattern, out in cases:
            with self.subTest(pattern=pattern):
                r = self.w.run("-od", pattern)
                self.assertPlainEnd(r, out)
                self.assertEqual(r.err, "")
                self.assertIsNone(self.w.read("stack.vok"))

    def test_just_go_takes_the_match_after_the_current_directory(self):
        cases = [(self.alpha, self.beta), (self.beta, self.alpha), (self.w.tree, self.alpha)]
        for cwd, expected in cases:
            with self.subTest(cwd=cwd):
                r = self.w.run("-j", "proj", cwd=cwd)
                self.assertEqual((r.rc, r.err), (0, ""), r)
                self.assertEqual(r.out, quoted(expected) + "\n")
                self.assertEqual(self.w.read(SCRIPT), script_for(expected))

    def test_just_go_with_one_match_prints_the_quoted_target(self):
        r = self.w.run("-j", "unique1")
        self.assertEqual(r.out, quoted(self.unique) + "\n")

    def test_direct_change_goes_to_an_existing_directory_without_matching(self):
        os.remove(self.w.path("vokhome", "treedata.vok"))
        r = self.w.run("-c", self.gamma)
        self.assertGoneTo(r, self.gamma, stack="0 0\n%s\n" % self.gamma)
        # nothing was matched, so the missing tree file was not scanned
        self.assertIsNone(self.w.read("treedata.vok"))

    def test_direct_change_to_a_relative_directory_enters_it_as_read_back(self):
        r = self.w.run("-c", "gamma", cwd=self.w.tree)
        self.assertGoneTo(r, self.gamma, shown="gamma", stack="0 0\n%s\n" % self.gamma)

    def test_direct_change_with_dump_prints_the_pattern(self):
        r = self.w.run("-c", "-od", self.gamma)
        self.assertPlainEnd(r, "%s\n" % self.gamma)

    def test_direct_change_to_no_directory_searches(self):
        r = self.w.run("-c", "unique1")
        self.assertGoneTo(r, self.unique)
        r = self.w.run("-c", "nothing-here")
        self.assertPlainEnd(r, NOT_FOUND % "nothing-here")

    def test_no_match(self):
        r = self.w.run("nomatchxyz")
        self.assertPlainEnd(r, NOT_FOUND % "nomatchxyz")
        self.assertEqual(r.err, "")
        self.assertIsNone(self.w.read("stack.vok"))

    def test_a_pattern_naming_an_unlisted_directory_is_gone_to(self):
        (delta,) = self.w.mkdirs("delta")
        r = self.w.run("tree/delta")
        self.assertGoneTo(r, delta, shown="tree/delta", stack="0 0\n%s\n" % delta)

    def test_the_arrow_shows_the_match_as_chosen_and_the_stack_what_was_entered(self):
        link = os.path.join(self.w.tree, "shortcut")
        os.symlink(self.gamma, link)
        self.w.write_lines("treedata.vok", [link])
        r = self.w.run("shortcut")
        self.assertGoneTo(r, self.gamma, shown=link, stack="0 0\n%s\n" % self.gamma)

    def test_no_pattern_goes_home(self):
        r = self.w.run()
        self.assertGoneTo(r, self.w.home, stack="0 0\n%s\n" % self.w.home)

    def test_an_option_that_did_work_and_no_pattern_goes_nowhere(self):
        r = self.w.run("-b", cwd=self.gamma)
        self.assertEqual(r.rc, 0, r)
        self.assertNotIn("->", r.out)
        self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)
        self.assertIn(self.gamma.encode(), self.w.read("ban.vok"))

    def test_an_option_that_did_work_and_a_pattern_still_searches(self):
        r = self.w.run("-b", "unique1", cwd=self.gamma)
        self.assertTrue(r.out.endswith("-> %s\n" % self.unique), r)
        self.assertEqual(self.w.read(SCRIPT), script_for(self.unique))


class StackRoads(VokTestCase):
    """A stack target wins over the pattern and is handed to the script."""

    def setUp(self):
        super().setUp()
        self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))

    def test_stack_operations(self):
        cases = [(["-"], self.alpha, "1 0"), (["-1"], self.alpha, "1 0"), (["+"], self.alpha, "1 0"),
                 (["-0"], self.beta, "1 1"), (["-", "unique1"], self.alpha, "1 0"),
                 (["-2"], self.beta, "1 1")]
        for args, target, head in cases:
            with self.subTest(args=args):
                self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
                r = self.w.run(*args)
                self.assertGoneTo(r, target, stack="%s\n%s\n%s\n" % (head, self.alpha, self.beta))

    def test_stack_target_with_just_go_prints_the_quoted_target(self):
        r = self.w.run("-j", "-")
        self.assertEqual((r.rc, r.out, r.err), (0, quoted(self.alpha) + "\n", ""))
        self.assertEqual(self.w.read(SCRIPT), script_for(self.alpha))

    def test_stack_chooser_on_standard_output(self):
        r = self.w.run("-o", "=", stdin=b"1\n")
        self.assertEqual(r.rc, 0, r)
        self.assertTrue(r.out.endswith("-> %s\n" % self.alpha), r)
        self.assertEqual(self.w.read(SCRIPT), script_for(self.alpha))
        self.assertEqual(self.w.read("stack.vok"), ("1 0\n%s\n%s\n" % (self.alpha, self.beta)).encode())

    def test_stack_chooser_without_a_choice_ends_plainly(self):
        for typed in (b"", b"\n", b"7\n"):
            with self.subTest(typed=typed):
                r = self.w.run("-o", "=", stdin=typed)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("->", r.out)
                self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)

    def test_stack_target_is_not_entered_by_the_program(self):
        # the stack road hands the target over as it stands, even a vanished one
        gone = os.path.join(self.w.tree, "vanished")
        self.w.write("stack.vok", "0 0\n%s\n" % gone)
        r = self.w.run("-")
        self.assertGoneTo(r, gone, stack="0 0\n%s\n" % gone)


class CannotChange(VokTestCase):
    """A match that cannot be entered leaves the default tree file unless -k."""

    def setUp(self):
        super().setUp()
        self.gone = os.path.join(self.w.tree, "gone")
        self.lines = [self.gamma, self.gone, self.gone + "/child", self.unique]
        self.w.write_lines("treedata.vok", self.lines)

    def check_cannot_change(self, r, target):
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(r.out, "Vok: error: Unable to change to directory %s: Vok: Cannot change to %s\n"
                         % (target, target))
        self.assertNotEqual(r.err, "")
        self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)
        self.assertIsNone(self.w.read("stack.vok"))

    def test_the_path_and_its_subtree_are_dropped(self):
        r = self.w.run("gone")
        self.check_cannot_change(r, self.gone)
        self.assertEqual(self.w.read("treedata.vok"), BOM + ("%s\n%s\n" % (self.gamma, self.unique)).encode())

    def test_keep_paths_leaves_the_tree_file_alone(self):
        before = self.w.read("treedata.vok")
        r = self.w.run("-k", "gone")
        self.check_cannot_change(r, self.gone)
        self.assertEqual(self.w.read("treedata.vok"), before)

    def test_a_match_from_the_extra_tree_file_is_dropped_from_the_default_one(self):
        other = os.path.join(self.w.tree, "elsewhere")
        self.w.write_lines("extra.vok", [other])
        self.w.write_lines("treedata.vok", [self.gamma, other + "/below"])
        r = self.w.run("elsewhere")
        self.check_cannot_change(r, other)
        self.assertEqual(self.w.read("treedata.vok"), BOM + ("%s\n" % self.gamma).encode())
        self.assertEqual(self.w.read("extra.vok"), ("%s\n" % other).encode())

    def test_a_name_that_reads_as_a_wildcard_drops_itself_only(self):
        # "[ab]" taken as a removal pattern named tree/a and tree/b
        a, b = self.w.mkdirs("a", "b")
        odd = os.path.join(self.w.tree, "[ab]")
        self.w.write_lines("treedata.vok", [a, odd, odd + "/in", b])
        r = self.w.run("?ab?")
        self.check_cannot_change(r, odd)
        self.assertEqual(self.w.read("treedata.vok"), BOM + ("%s\n%s\n" % (a, b)).encode())

    def test_a_relative_tree_file_keeps_lines_tried_from_elsewhere(self):
        # +S made PATH/rtdata.vok the default tree file; its line "proj",
        # tried from the start directory, could not be entered and was dropped
        delta = os.path.join(self.w.tree, "delta")
        os.makedirs(os.path.join(delta, "proj"))
        r = self.w.run("+S", delta, "proj")
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(self.w.read("rtdata.vok", delta), BOM + b"\nproj\n")


class ScanFirst(VokTestCase):
    """A missing default tree file is scanned before matching."""

    def setUp(self):
        super().setUp()
        os.remove(self.w.path("vokhome", "treedata.vok"))
        self.docs, self.deep = [os.path.join(self.w.home, d) for d in ("docs", "docs/deepname")]
        os.makedirs(self.deep)

    def tree_lines(self):
        data = self.w.read("treedata.vok")
        self.assertIsNotNone(data)
        self.assertTrue(data.startswith(BOM), data[:10])
        return data[len(BOM):].decode().splitlines()

    def test_the_home_directory_is_scanned_for_a_pattern(self):
        r = self.w.run("deepname")
        self.assertEqual(r.rc, 0, r)
        self.assertTrue(r.out.endswith("-> %s\n" % self.deep), r)
        self.assertEqual(self.w.read(SCRIPT), script_for(self.deep))
        lines = self.tree_lines()
        self.assertIn(self.docs, lines)
        self.assertIn(self.deep, lines)

    def test_the_home_directory_is_scanned_without_a_pattern(self):
        r = self.w.run()
        self.assertTrue(r.out.endswith("-> %s\n" % self.w.home), r)
        self.assertIn(self.deep, self.tree_lines())

    def test_every_scan_root_is_scanned(self):
        r = self.w.run("unique1", env={"VOKSCAN": "%s;%s" % (self.alpha, self.gamma)})
        self.assertTrue(r.out.endswith("-> %s\n" % self.unique), r)
        lines = self.tree_lines()
        self.assertIn(self.alpha, lines)
        self.assertIn(self.unique, lines)
        self.assertNotIn(self.deep, lines)

    def test_no_scan_without_the_default_tree_file(self):
        extra = self.w.write_lines("mine.vok", [self.unique], self.w.root)
        r = self.w.run("-f", extra, "unique1")
        self.assertGoneTo(r, self.unique)
        self.assertIsNone(self.w.read("treedata.vok"))


class ScriptEnds(VokTestCase):
    """Ends that write the nothing-to-do script, and -GN, which writes none."""

    NOTHING_TO_DO = [["--help"], ["-h"], ["-t"], ["-H"], ["--version"], ["-V"], ["-L"], ["-l", "myalias"],
                     ["nomatchxyz"], ["-od", "proj"], ["-o", "proj"], ["-a"], ["-e"], ["-b"]]

    def test_nothing_to_do_script(self):
        for args in self.NOTHING_TO_DO:
            with self.subTest(args=args):
                self.w.write(SCRIPT, "old\n")
                r = self.w.run(*args, cwd=self.gamma)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("->", r.out)
                self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)

    def test_the_version_text_names_the_locale_directory(self):
        too_long = "/" + "l" * 1027
        rows = [({}, "c:/usr/local/share/locale", ""),
                ({"VOKLOCALEDIR": "c:\\share\\\\loc\\"}, "c:/share/loc", ""),
                ({"VOKLOCALEDIR": too_long}, "c:/usr/local/share/locale",
                 "Vok: error: Value of environment variable VOKLOCALEDIR is too long.\n")]
        for env, shown, err in rows:
            for flag in ("-V", "--version"):
                with self.subTest(env={k: v[:20] for k, v in env.items()}, flag=flag):
                    r = self.w.run(flag, env=env)
                    self.assertPlainEnd(r, r.out)
                    self.assertEqual(r.err, err)
                    self.assertTrue(r.out.startswith("vok 5.2.0 (2011-11-12) - Tarnavel\n"), r)
                    self.assertIn("\nLOCALEDIR=%s\n" % shown, r.out)

    def test_no_script_at_all_with_GN(self):
        self.w.write("stack.vok", "0 0\n%s\n" % self.alpha)
        going = [["unique1"], ["-"], ["-c", self.gamma], []]
        for args in self.NOTHING_TO_DO + going:
            with self.subTest(args=args):
                self.w.write(SCRIPT, "old\n")
                r = self.w.run("-GN", *args, cwd=self.gamma)
                self.assertEqual(r.rc, 0, r)
                self.assertEqual(self.w.read(SCRIPT), b"old\n")

    def test_GN_takes_the_next_word_as_the_pattern(self):
        r = self.w.run("-GN", "unique1")
        self.assertEqual((r.rc, r.out), (0, "-> %s\n" % self.unique), r)
        self.assertIsNone(self.w.read(SCRIPT))

    def test_G_puts_the_script_into_another_directory(self):
        elsewhere = self.w.path("scripts")
        r = self.w.run("-G", elsewhere, "unique1")
        self.assertEqual(r.out, "-> %s\n" % self.unique, r)
        self.assertEqual(self.w.read(SCRIPT, elsewhere), script_for(self.unique))
        self.assertIsNone(self.w.read(SCRIPT))

    def test_an_unwritable_script_ends_the_run_quietly(self):
        os.makedirs(self.w.path("vokhome", SCRIPT))
        r = self.w.run("nomatchxyz")
        self.assertEqual(r.rc, 0, r)
        self.assertIn(SCRIPT, r.err)


class OptionWalk(VokTestCase):
    """The command line walked left to right: each row a command line and what
    it must do. Rows that choose matches print them with -od; rows that do
    work check the files."""

    def setUp(self):
        super().setUp()
        w = self.w
        self.gammaray, self.cafe, self.delta, self.deltasub, self.rel = w.mkdirs(
            "gammaray", "caf\u00e9", "delta/proj", "delta/proj/sub", "rel/sub/proj")
        w.write_lines("treedata.vok",
                      [self.gamma, self.unique, self.gammaray, self.alpha, self.beta, self.cafe])
        self.mine = w.write_lines("mine.vok", [self.delta], w.root)
        w.write_lines("rtdata.vok", ["", "sub", "sub/proj"], os.path.join(w.tree, "rel"))
        self.users = w.path("users")
        os.makedirs(os.path.join(self.users, "bob"))
        os.makedirs(os.path.join(self.users, "eve", ".vok"))
        w.write_lines("treedata.vok", [self.delta], os.path.join(self.users, "bob"))
        w.write_lines("treedata.vok", [self.rel], os.path.join(self.users, "eve", ".vok"))

    def lines(self, name):
        data = self.w.read(name)
        if data is None:
            return None
        if data.startswith(BOM):
            data = data[len(BOM):]
        return data.decode("utf-8", "surrogateescape").splitlines()

    def test_matching_options(self):
        t, users = self.w.tree, {"VOKUSERSHOME": self.users}
        rel_proj = os.path.join(t, "rel", "sub/proj")
        rows = [
            (["UNIQUE1"], {}, [self.unique]),
            (["+i", "UNIQUE1"], {}, []),
            (["+i", "-i", "UNIQUE1"], {}, [self.unique]),
            (["cafe"], {}, []),
            (["-I", "cafe"], {}, [self.cafe]),
            (["-I", "+I", "cafe"], {}, []),
            (["gamma"], {}, [self.gamma]),
            (["-w", "gamma"], {}, [self.gamma, self.gammaray]),
            (["unique1", "nomatch"], {}, []),
            (["nomatch", "unique1"], {}, [self.unique]),
            (["unique1", ""], {}, [self.w.home]),
            (["-x", "unique1", "proj"], {}, [self.alpha, self.beta]),
            (["+x", "unique1"], {}, [self.unique]),
            (["+f", "unique1"], {}, [self.w.home]),  # +f takes the word as its file
            (["-f", self.mine, "proj"], {}, [self.delta]),
            (["+f", self.mine, "proj"], {}, [self.alpha, self.beta, self.delta]),
            (["-n", os.path.join(t, "rel"), "proj"], {}, [rel_proj]),
            (["-n", os.path.join(t, "rel", "rtdata.vok"), "proj"], {}, [rel_proj]),
            (["+n", os.path.join(t, "rel"), "proj"], {}, [self.alpha, self.beta, rel_proj]),
            (["-u", "bob", "proj"], users, [self.delta]),
            (["-u", "eve", "proj"], users, [self.rel]),
            (["+u", "bob", "proj"], users, [self.alpha, self.beta, self.delta]),
            (["proj"], {"VOKBAN": self.alpha}, [self.beta]),
            (["proj"], {"VOKBAN": ";%s/*;" % t}, []),
            (["proj"], {"VOKFILTER": "beta"}, [self.beta]),
        ]
        for args, env, expected in rows:
            with self.subTest(args=args, env=env):
                r = self.w.run("-od", *args, env=env, cwd=self.w.root)
                self.assertEqual((r.rc, r.out), (0, "".join(p + "\n" for p in expected)), r)

    def test_a_user_without_a_tree_file(self):
        r = self.w.run("-od", "-u", "nobody", "proj", env={"VOKUSERSHOME": self.users})
        base = os.path.join(self.users, "nobody")
        self.assertEqual(r.err, "Vok: error: Unable to read file %s/treedata.vok or %s/.vok/treedata.vok\n"
                         % (base, base))
        self.assertPlainEnd(r)

    def test_verbose_lists_the_environment_lists(self):
        env = {"VOKSCAN": "/s1", "VOKBAN": "/b1;/b2", "VOKEXCLUDE": "/x1", "VOKFILTER": "f1"}
        expected = ("Vok: VOKSCAN directory {/s1}\nVok: banning {/b1}\nVok: banning {/b2}\n"
                    "Vok: excluding {/x1}\nVok: filtering {*f1*}\n")
        for flag in ("-v", "--verbose"):
            with self.subTest(flag=flag):
                r = self.w.run(flag, "-od", "nomatch", env=env)
                self.assertEqual((r.rc, r.out), (0, expected), r)
        r = self.w.run("-v", "-od", "nomatch")
        self.assertEqual(r.out, "")

    def test_options_that_write_files(self):
        w, t = self.w, self.w.tree
        fresh = os.path.join(t, "fresh")
        removable = os.path.join(t, "removable")
        os.makedirs(removable)
        w.write_lines("treedata.vok", [self.gamma, removable, self.beta])
        rows = [
            # args, cwd, {file: lines it must hold}, {file: lines it must not hold}
            (["-a"], self.deltasub, {"treedata.vok": [self.deltasub]}, {"treedata.vok": [self.delta]}),
            (["-aa"], self.deltasub, {"treedata.vok": [self.deltasub, self.delta]}, {}),
            (["-e"], self.deltasub, {"extra.vok": [self.deltasub]}, {"extra.vok": [self.delta]}),
            (["-ee"], self.deltasub, {"extra.vok": [self.deltasub, self.delta]}, {}),
            (["-b"], self.deltasub, {"ban.vok": [self.deltasub]}, {"ban.vok": [self.delta]}),
            (["-B"], self.deltasub, {"ban.vok": [self.deltasub]}, {}),
            (["-abc"], self.deltasub, {"treedata.vok": [self.deltasub]}, {"treedata.vok": [self.delta]}),
            (["-bb"], self.deltasub, {"ban.vok": [self.deltasub]}, {"ban.vok": [self.delta]}),
            (["-s"], w.root, {"treedata.vok": [w.home]}, {"treedata.vok": [self.beta]}),
            (["-S", os.path.join(t, "alpha")], w.root, {"treedata.vok": [self.alpha]},
             {"treedata.vok": [self.beta]}),
            (["-A", os.path.join(t, "delta")], w.root, {"treedata.vok": [self.beta, self.deltasub]}, {}),
            (["-E", os.path.join(t, "delta")], w.root, {"extra.vok": [self.deltasub]}, {}),
            (["-m", fresh], w.root, {"treedata.vok": [fresh, self.beta]}, {}),
            (["-M", fresh], w.root, {"extra.vok": [fresh]}, {}),
            (["-r", removable], w.root, {"treedata.vok": [self.gamma, self.beta]},
             {"treedata.vok": [removable]}),
            (["+S", os.path.join(t, "delta")], w.root, {os.path.join(t, "delta", "rtdata.vok"): ["proj/sub"]},
             {}),
            (["+S", os.path.join(t, "delta"), "-a"], self.deltasub,
             {os.path.join(t, "delta", "rtdata.vok"): [self.deltasub]}, {"treedata.vok": [self.deltasub]}),
        ]
        snapshot = {n: w.read(n) for n in ("treedata.vok",)}
        for args, cwd, has, lacks in rows:
            with self.subTest(args=args):
                for name in ("extra.vok", "ban.vok", os.path.join(t, "delta", "rtdata.vok")):
                    if w.read(name) is not None:
                        os.remove(os.path.join(w.vokhome, name))
                w.write("treedata.vok", snapshot["treedata.vok"])
                if not os.path.isdir(removable):
                    os.makedirs(removable)
                if os.path.isdir(fresh):
                    os.rmdir(fresh)
                r = w.run(*args, cwd=cwd)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("->", r.out)
                self.assertEqual(w.read(SCRIPT), NULL_SCRIPT)
                for name, lines in has.items():
                    self.assertTrue(set(lines) <= set(self.lines(name) or []), (name, self.lines(name)))
                for name, lines in lacks.items():
                    self.assertFalse(set(lines) & set(self.lines(name) or []), (name, self.lines(name)))

    def test_make_and_remove_directories(self):
        fresh = os.path.join(self.w.tree, "fresh")
        r = self.w.run("-m", fresh)
        self.assertTrue(os.path.isdir(fresh), r)
        r = self.w.run("-r", fresh)
        self.assertFalse(os.path.exists(fresh), r)
        self.assertNotIn(fresh, self.lines("treedata.vok"))

    def test_alias(self):
        r = self.w.run("-l", "myalias", cwd=self.deltasub)
        self.assertPlainEnd(r, "Vok: %s added to aliasfile %s/alias.vok\n" % (self.deltasub, self.w.vokhome))
        self.assertEqual(self.w.read("alias.vok"), ("myalias %s\n" % self.deltasub).encode())
        r = self.w.run("myalias")
        self.assertGoneTo(r, self.deltasub)

    def test_alias_ends_the_walk(self):
        before = self.w.read("treedata.vok")
        r = self.w.run("-l", "myalias", "unique1", "-a", cwd=self.gamma)
        self.assertPlainEnd(r, "Vok: %s added to aliasfile %s/alias.vok\n" % (self.gamma, self.w.vokhome))
        self.assertEqual(self.w.read("treedata.vok"), before)

    def test_stack_size(self):
        for size in ("0", "abc"):
            with self.subTest(size=size):
                r = self.w.run("-z", size, "unique1")
                self.assertGoneTo(r, self.unique)
                self.assertIsNone(self.w.read("stack.vok"))

    def test_stack_drive(self):
        # -d puts its letter in place of the drive of the stack file's path,
        # until the stack is read; a path without a drive stays as it is.
        # Drive c: is the only drive here, so e: holds no stack file. Fault
        # guarded: e:/... named a folder "e:" in the directory the run started
        # in; the one put there, with a stack file, stays as it is.
        stack = "1 1\n%s\n%s\n" % (self.alpha, self.beta)
        on_c = {"VOKSTACKFILE": "c:" + self.w.path("vokhome", "stack.vok")}
        rows = [
            # args, environment, where the run goes (None: home, the stack unread)
            (["-d", "e", "-"], on_c, None),
            (["-d", "C", "-"], on_c, self.alpha),
            (["-", "-d", "e"], on_c, self.alpha),
            (["-d", "e", "-"], {}, self.alpha),
            (["-d", "e", "-"], {"VOKSTACKFILE": self.w.path("vokhome", "stack.vok")}, self.alpha),
            (["-d", "/", "-"], on_c, self.alpha),
        ]
        work = self.w.path("work")
        decoy = os.path.join(work, "e:" + self.w.path("vokhome"))
        os.makedirs(decoy)
        self.w.write("stack.vok", "0 0\n%s\n" % work, decoy)
        for args, env, target in rows:
            with self.subTest(args=args, env=env):
                self.w.write("stack.vok", stack)
                r = self.w.run(*args, env=env, cwd=work)
                if target is None:
                    # home, and the stack cannot be saved on a drive that is not there
                    self.assertEqual(r.rc, 0, r)
                    self.assertTrue(r.out.startswith("-> %s\n" % self.w.home), r)
                    self.assertIn("Unable to write file e:%s" % self.w.path("vokhome", "stack.vok"), r.err)
                    self.assertEqual(self.w.read(SCRIPT), script_for(self.w.home))
                    self.assertEqual(self.w.read("stack.vok"), stack.encode())
                else:
                    self.assertGoneTo(r, target, stack="1 0\n%s\n%s\n" % (self.alpha, self.beta))
                # nothing is made or changed where the run started
                made = [os.path.join(d, n) for d, _, names in os.walk(work) for n in names]
                self.assertEqual(made, [os.path.join(decoy, "stack.vok")])
                self.assertEqual(self.w.read("stack.vok", decoy), ("0 0\n%s\n" % work).encode())

    def test_one_match_with_the_tree_dump_is_gone_to(self):
        r = self.w.run("-gd", "unique1")
        self.assertGoneTo(r, self.unique)


class TreeRoads(VokTestCase):
    """-g and -gd: the tree of the whole database or of a pattern's matches,
    dumped (compared byte for byte) or browsed, which needs a terminal."""

    null_script = NULL_SCRIPT

    @property
    def script_name(self):
        return SCRIPT

    def enc(self, s):
        """The edition's form of an expected text (this one's is str)."""
        return s

    def program(self):
        return VOK

    def setUp(self):
        super().setUp()
        self.cafe, = self.w.mkdirs("caf\u00e9")
        self.control = os.path.join(self.w.tree, "e\x1b[2Jx")  # stored only
        self.w.write_lines("extra.vok", [self.cafe, self.control])
        # the tree's root line: every component of the tree's path
        parts = [p for p in self.w.tree.split("/") if p]
        self.head = " / --- " + " --- ".join(parts) + " "
        self.pad = " " * (len(self.head) + 1)  # the branches stand below the tee

    def assertDump(self, r, lines):
        self.assertEqual((r.rc, r.out, r.err), (0, self.enc("".join(lines)), self.enc("")), r)
        self.assertEqual(self.w.read(self.script_name), self.null_script)

    def test_dump_of_the_whole_database(self):
        """The default and the extra tree file, sorted, one line per leaf;
        to a pipe a name keeps its bytes."""
        r = self.w.run("-gd")
        self.assertDump(r, [self.head + "-+- alpha --- proj \n",
                            self.pad + "|- beta --- proj \n",
                            self.pad + "|- caf\u00e9 \n",
                            self.pad + "|- e\x1b[2Jx \n",
                            self.pad + "`- gamma --- unique1 \n"])

    def test_dump_of_a_patterns_matches(self):
        r = self.w.run("-gd", "proj")
        self.assertDump(r, [self.head + "-+- alpha --- proj \n", self.pad + "`- beta --- proj \n"])

    def test_dump_on_a_terminal_shows_control_characters(self):
        r = self.w.run_on_terminal("-gd", "-f", self.w.path("vokhome", "extra.vok"), program=self.program())
        self.assertEqual(r.rc, 0, r)
        want = self.head + "-+- caf\u00e9 \n" + self.pad + "`- e?[2Jx \n"
        self.assertEqual(r.out, want.encode("utf-8"), r)

    def test_browsing_without_a_terminal_ends_plainly(self):
        for args in (["-g", "proj"], ["-g"], ["-gc", "-K", "-T"]):
            with self.subTest(args=args):
                r = self.w.run(*args)
                self.assertEqual((r.rc, r.out), (0, self.enc("")), r)
                self.assertEqual(r.err, self.enc("Vok: error: the full screen needs a terminal on standard input "
                                                 "and output.\n"), r)
                self.assertEqual(self.w.read(self.script_name), self.null_script)


class EnvironmentLimits(VokTestCase):
    """Environment values at and beyond their buffers."""

    def deep_dir(self, length):
        """An existing directory whose path is exactly length characters."""
        path = self.w.path("d")
        while len(path) + 101 < length:
            path = os.path.join(path, "x" * 100)
        path = os.path.join(path, "y" * (length - len(path) - 1))
        os.makedirs(path)
        self.assertEqual(len(path), length)
        return path

    def check_error_end(self, env, message, unset=()):
        self.w.write(SCRIPT, "old\n")
        self.w.write("stack.vok", "0 0\n%s\n" % self.alpha)
        before = self.w.snapshot()
        r = self.w.run("unique1", env=env, unset=unset)
        self.assertEqual((r.rc, r.out, r.err), (1, "", message))
        self.assertEqual(self.w.snapshot(), before)

    def test_too_long_values_end_the_run_and_write_nothing(self):
        long1009, long1028 = "/" + "h" * 1008, "/" + "u" * 1027
        cases = [({"HOME": long1009}, (), "HOME is too long"),
                 ({"VOKHOME": long1009}, (), "HOME or VOKHOME is too long"),
                 ({"HOME": long1009}, ("VOKHOME",), "HOME is too long"),
                 ({"VOKUSERSHOME": long1028}, (), "VOKUSERSHOME is too long")]
        for env, unset, what in cases:
            with self.subTest(env={k: len(v) for k, v in env.items()}, unset=unset):
                self.check_error_end(env, "Vok: error: Value of environment variable %s.\n" % what, unset)

    def test_values_at_their_limit_are_taken(self):
        home = self.deep_dir(1008)
        r = self.w.run(env={"HOME": home})
        self.assertGoneTo(r, home)
        vokhome = self.deep_dir(1008 - 1) + "z"
        os.makedirs(vokhome)
        r = self.w.run("-od", "unique1", env={"VOKHOME": vokhome})
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(self.w.read(SCRIPT, vokhome), NULL_SCRIPT)
        r = self.w.run("-od", "unique1", env={"VOKUSERSHOME": "/" + "u" * 1026})
        self.assertEqual((r.rc, r.out), (0, self.unique + "\n"), r)

    def test_a_too_long_user_tree_file_path_ends_the_run(self):
        users = "/" + "u" * 1000
        r = self.w.run("-u", "someone" * 4, "unique1", env={"VOKUSERSHOME": users})
        self.assertEqual((r.rc, r.err), (1, "Vok: error: Value of environment variable VOKUSERSHOME is too "
                                            "long.\n"), r)

    def test_a_too_long_locale_directory_is_reported_and_the_run_goes_on(self):
        r = self.w.run("unique1", env={"VOKLOCALEDIR": "/" + "l" * 1027})
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(r.err, "Vok: error: Value of environment variable VOKLOCALEDIR is too long.\n")
        self.assertEqual(r.out, "-> %s\n" % self.unique)

    def test_over_long_values_without_an_error_end_do_not_break_the_run(self):
        cases = [{"VOKSTACKFILE": "/" + "s" * 1027}, {"VOKSTACKFILE": "/" + "s" * 5000},
                 {"VOKSCAN": "/" + "s" * 2000}, {"VOKBAN": "/" + "b" * 2000 + ";" + self.alpha},
                 {"VOKEXCLUDE": ";" * 3000}, {"VOKFILTER": "x" * 4000}]
        for env in cases:
            with self.subTest(env={k: len(v) for k, v in env.items()}):
                r = self.w.run("-od", "proj", env=env)
                self.assertIn(r.rc, (0, 1), r)
                self.assertNotIn("AddressSanitizer", r.err)
        r = self.w.run("-od", "proj", env={"VOKBAN": "/" + "b" * 2000 + ";" + self.alpha})
        self.assertEqual(r.out, self.beta + "\n")

    def test_over_long_words_on_the_command_line(self):
        long_word = "/" + "w" * 3000
        cases = [[long_word], ["-x", long_word, "unique1"], ["-n", long_word, "unique1"],
                 ["-G", long_word, "unique1"], ["-M", long_word], ["-rmtree", long_word],
                 ["-f", long_word, "unique1"], ["-l", "w" * 3000]]
        for args in cases:
            with self.subTest(args=[a[:12] for a in args]):
                r = self.w.run(*args, cwd=self.gamma)
                self.assertIn(r.rc, (0, 1), r)
                self.assertNotIn("AddressSanitizer", r.err)
                self.assertNotIn("runtime error", r.err)


class BadFiles(VokTestCase):
    """Damaged data files: a clear message or the normal behaviour, no crash."""

    def test_a_garbage_stack_file(self):
        for garbage in (b"garbage\n", b"\x00\xff\xfe\x00", b"", b"5\n", b"1 1\n" + b"x" * 5000 + b"\n"):
            with self.subTest(garbage=garbage[:12]):
                self.w.write("stack.vok", garbage)
                r = self.w.run("-")
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("AddressSanitizer", r.err)
                self.assertIn(self.w.read(SCRIPT), (NULL_SCRIPT, script_for(self.w.home)))

    def test_a_stack_file_with_numbers_out_of_range(self):
        self.w.write("stack.vok", "50 -7\n%s\n%s\n" % (self.alpha, self.beta))
        r = self.w.run("-")
        self.assertGoneTo(r, self.beta)

    def test_an_unparsable_stack_file_is_reported(self):
        self.w.write("stack.vok", "garbage\n")
        r = self.w.run("-")
        self.assertIn("Vok: Error parsing stack\n", r.err)

    def test_a_damaged_alias_file(self):
        self.w.write("alias.vok", "%s /far/away\nlonely\n\n   \nok %s\n%s\nend" % (
            "a" * 300, self.gamma, "b" * 3000))
        r = self.w.run("ok")
        self.assertGoneTo(r, self.gamma)
        for pattern in ("lonely", "a" * 300, "end", "b" * 40):
            with self.subTest(pattern=pattern[:12]):
                r = self.w.run(pattern)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn("AddressSanitizer", r.err)

    def test_a_tree_file_with_an_over_long_line(self):
        self.w.write("treedata.vok", "/" + "t" * 3000 + "\n" + self.unique + "\n")
        r = self.w.run("unique1")
        self.assertEqual(r.rc, 0, r)
        self.assertTrue(r.out.endswith("-> %s\n" % self.unique), r)

    def test_end_of_input_at_the_curses_chooser_without_a_terminal(self):
        r = self.w.run("proj", stdin=b"")
        self.assertEqual(r.rc, 0, r)
        self.assertNotIn("->", r.out)
        self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)

    def test_end_of_input_at_the_removal_question(self):
        (victim,) = self.w.mkdirs("victim/inside")
        r = self.w.run("-rmtree", os.path.dirname(victim), stdin=b"")
        self.assertEqual(r.rc, 0, r)
        self.assertTrue(os.path.isdir(victim))


class DataFileSafety(VokTestCase):
    """Runs at once, cut or failed writes and killed runs lose no data."""

    def lines(self, name):
        data = self.w.read(name) or b""
        return (data[len(BOM):] if data.startswith(BOM) else data).decode().splitlines()

    def start(self, *args, cwd=None):
        return subprocess.Popen([VOK] + list(args), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=self.w.env(), cwd=cwd or self.w.root)

    def finish(self, runs):
        for p in runs:
            err = p.communicate(timeout=120)[1]
            self.assertEqual((p.returncode, err), (0, b""))

    def test_runs_at_once_on_one_tree_file_lose_no_change(self):
        # without a lock each run rewrote or appended to what it read before
        # the others wrote: lines were lost, merged and removals undone
        added = self.w.mkdirs(*["add%02d" % i for i in range(12)])
        removed = self.w.mkdirs(*["rm%02d" % i for i in range(12)])
        kept = ["/kept/%03d" % i for i in range(300)]
        self.w.write_lines("treedata.vok", kept + removed)
        runs = []
        for a, r in zip(added, removed):
            runs.append(self.start("-a", cwd=a))
            runs.append(self.start("-r", r))
        self.finish(runs)
        self.assertEqual(sorted(self.lines("treedata.vok")), sorted(kept + added))

    def test_aliases_and_stack_records_at_once_are_all_kept(self):
        dirs = self.w.mkdirs(*["d%d" % i for i in range(8)])
        runs = [self.start("-l", "alias%d" % i, cwd=d) for i, d in enumerate(dirs)]
        self.finish(runs)
        self.assertEqual(sorted(self.lines("alias.vok")),
                         sorted("alias%d %s" % (i, d) for i, d in enumerate(dirs)))
        # each run reads the stack at its start and writes it at its end
        self.w.write_lines("treedata.vok", dirs)
        runs = [self.start(os.path.basename(d)) for d in dirs]
        self.finish(runs)
        self.assertEqual(sorted(self.lines("stack.vok")[1:]), sorted(dirs))

    def test_an_append_to_a_cut_last_line_begins_a_line_of_its_own(self):
        self.w.write("treedata.vok", "%s\n/cut/last" % self.gamma)
        r = self.w.run("-a", cwd=self.alpha)
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(self.lines("treedata.vok"), [self.gamma, "/cut/last", self.alpha])

    def run_limited(self, limit, *args, cwd=None):
        """A run whose files may grow to limit bytes, as on a full disk."""
        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        p = subprocess.run([VOK] + list(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=self.w.env(), cwd=cwd or self.w.root,
                           preexec_fn=limited, timeout=60)
        return Result(p.returncode, p.stdout.decode(), p.stderr.decode())

    def test_a_failed_append_adds_nothing_and_says_why(self):
        # the lines were cut where the disk filled up, "added" was printed
        # before the failure and -l never looked at the write at all
        fresh = os.path.join(self.w.tree, "fresh")
        self.w.write("alias.vok", "old %s\n" % self.gamma)
        rows = [(["-aa"], self.alpha, "treedata.vok", self.alpha),
                (["-l", "longalias"], self.alpha, "alias.vok", self.alpha),
                (["-m", fresh], None, "treedata.vok", fresh)]
        for args, cwd, name, path in rows:
            with self.subTest(args=args):
                before = self.w.read(name)
                r = self.run_limited(len(before) + 8, *args, cwd=cwd)
                self.assertEqual(self.w.read(name), before)
                self.assertNotIn("added", r.out)
                self.assertIn("Vok: error: Unable to write file %s/%s: File too large\n"
                              % (self.w.vokhome, name), r.err)

    def test_removing_a_directory_named_like_a_pattern_keeps_its_siblings(self):
        star, keep1, keep2 = self.w.mkdirs("t/*", "t/keep1", "t/keep2/deep")
        self.w.write_lines("treedata.vok", [star, keep1, os.path.dirname(keep2), keep2])
        r = self.w.run("-rmtree", star, stdin=b"y\n")
        self.assertEqual(r.rc, 0, r)
        self.assertFalse(os.path.exists(star))
        self.assertEqual(self.lines("treedata.vok"), [keep1, os.path.dirname(keep2), keep2])

    def test_a_tree_file_that_cannot_be_read_is_not_scanned_over(self):
        # only a missing tree file is built anew; one the user may not read
        # was replaced by the automatic scan of the home directory
        if os.geteuid() != 0:
            self.skipTest("needs root to run as another user")
        nobody = 65534
        os.chmod(self.w.root, 0o755)
        for d in (self.w.vokhome, self.w.home):
            os.chown(d, nobody, nobody)
        tree = os.path.join(self.w.vokhome, "treedata.vok")
        os.chown(tree, nobody, nobody)
        os.chmod(tree, 0o200)
        before = self.w.read("treedata.vok")

        def as_nobody():
            os.setgid(nobody)
            os.setuid(nobody)
        p = subprocess.run([VOK, "unique1"], stdin=subprocess.DEVNULL, capture_output=True, env=self.w.env(),
                           cwd=self.w.home, preexec_fn=as_nobody, timeout=60)
        self.assertIn(b"Vok: error: Unable to read file %s: Permission denied\n" % tree.encode(), p.stderr)
        self.assertNotIn(b"Scanning", p.stdout)
        self.assertEqual(self.w.read("treedata.vok"), before)

    def test_a_later_run_clears_what_a_killed_run_left_but_never_a_live_file(self):
        host = socket.gethostname().replace("-", "").replace("/", "")[:64] or "host"
        dead = subprocess.Popen(["true"])
        dead.wait()
        left = self.w.write(".vok-new-%s-%d-abc123" % (host, dead.pid), "left by a killed run")
        live = self.w.write(".vok-new-%s-%d-abc123" % (host, os.getpid()), "being written")
        other = self.w.write(".vok-new-otherhost-%d-abc123" % dead.pid, "another machine's")
        r = self.w.run("-l", "x")
        r = self.w.run("unique1")
        self.assertGoneTo(r, self.unique)
        self.assertFalse(os.path.exists(left))
        self.assertTrue(os.path.exists(live))
        self.assertTrue(os.path.exists(other))

    def test_a_stopped_append_leaves_whole_lines(self):
        # -A stopped by a signal left a cut last line nearly every time, and
        # the next -a joined its path onto it
        (big,) = self.w.mkdirs("big")
        for i in range(3000):
            os.makedirs(os.path.join(big, "n%04d" % i, "deeper"))
        scanned = {self.w.tree, big} | {os.path.join(big, "n%04d" % i) for i in range(3000)} | {
            os.path.join(big, "n%04d" % i, "deeper") for i in range(3000)}
        before = self.lines("treedata.vok")
        for sig, delay in ((signal.SIGINT, 0.02), (signal.SIGTERM, 0.05), (signal.SIGKILL, 0.08)):
            with self.subTest(signal=sig):
                p = self.start("-A", big)
                time.sleep(delay)
                p.send_signal(sig)
                p.communicate()
                data = self.w.read("treedata.vok")
                self.assertTrue(data.endswith(b"\n"), data[-80:])
                lines = self.lines("treedata.vok")
                self.assertEqual(lines[:len(before)], before)
                self.assertTrue(set(lines[len(before):]) <= scanned)
                before = lines

    def test_a_killed_rewrite_leaves_its_file_named_for_its_process(self):
        (big,) = self.w.mkdirs("big")
        for i in range(3000):
            os.makedirs(os.path.join(big, "n%04d" % i, "deeper"))
        p = self.start("-S", big)
        names = []
        for _ in range(400):
            names = [n for n in os.listdir(self.w.vokhome) if n.startswith(".vok-new-")]
            if names or p.poll() is not None:
                break
            time.sleep(0.01)
        p.kill()
        p.communicate()
        for n in names:
            self.assertIn("-%d-" % p.pid, n)


class OddNames(VokTestCase):
    """Directory names that look like drive paths or are not UTF-8."""

    def test_names_like_drive_paths_and_stray_bytes_keep_their_subtrees_on_every_road(self):
        # the scan looked at "C:x" as x on drive C: and left it out with its
        # subtree; a name with a stray byte came back as U+FFFD and was lost
        root = os.fsencode(self.w.tree)
        names = [b"C:x", b"c:z", b"bad\xffname", b"lat\xe9"]
        for n in names:
            os.makedirs(os.path.join(root, n, b"sub"))
        r = self.w.run("-S", self.w.tree)
        self.assertEqual(r.rc, 0, r)
        stored = self.w.read("treedata.vok")[len(BOM):].splitlines()
        for n in names:
            self.assertIn(os.path.join(root, n), stored)
            self.assertIn(os.path.join(root, n, b"sub"), stored)
        inside = os.path.join(root, b"bad\xffname", b"sub")
        self.w.write("treedata.vok", b"")
        r = self.w.run("-a", cwd=inside)
        self.assertEqual(self.w.read("treedata.vok"), inside + b"\n")
        r = self.w.run("-c", os.fsdecode(inside))
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(self.w.read(SCRIPT), script_for(os.fsdecode(inside)))
        self.assertEqual(self.w.read("stack.vok"), b"0 0\n" + inside + b"\n")


class TerminalOutput(VokTestCase):
    """Paths shown on a terminal cannot drive it; files and pipes get the bytes."""

    ESC_NAME = "esc\x1b]0;owned\x07\x1b[2J"
    C1_NAME = "c1\u009b31m"

    def test_control_characters_show_as_question_marks_on_a_terminal(self):
        (c1,) = self.w.mkdirs(self.C1_NAME)
        self.w.write_lines("treedata.vok", [c1])
        r = self.w.run_on_terminal("c1*")
        self.assertEqual(r.rc, 0, r)
        shown = os.path.join(self.w.tree, "c1?31m")
        self.assertEqual(r.out, ("-> %s\n" % shown).encode())
        # the script enters the directory itself
        self.assertEqual(self.w.read(SCRIPT), script_for(c1))

    def test_the_not_found_line_on_a_terminal(self):
        r = self.w.run_on_terminal(self.ESC_NAME)
        self.assertEqual(r.out, (NOT_FOUND % "esc?]0;owned??[2J").encode())

    def test_a_name_the_script_cannot_hold_is_refused(self):
        (esc,) = self.w.mkdirs(self.ESC_NAME)
        self.w.write_lines("treedata.vok", [esc])
        r = self.w.run_on_terminal("esc*")
        self.assertTrue(r.out.startswith(b"-> " + self.w.tree.encode() + b"/esc?]0;owned??[2J\n"), r)
        self.assertNotIn(b"\x1b", r.out)
        self.assertNotIn(b"\x1b", r.err)
        if EDITION == "ps":
            # a verbatim string holds every character as it is
            self.assertEqual(r.err, b"")
            self.assertEqual(self.w.read(SCRIPT), script_for(esc))
        else:
            self.assertIn(b"Cannot go to", r.err)
            self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)

    def test_the_cannot_change_line_on_a_terminal(self):
        gone = os.path.join(self.w.tree, "gone\x1b[2J")
        self.w.write_lines("treedata.vok", [gone])
        r = self.w.run_on_terminal("gone*")
        self.assertTrue(r.out.endswith(("Vok: Cannot change to %s/gone?[2J\n" % self.w.tree).encode()), r)

    def test_a_pipe_gets_every_line_whole(self):
        # the console's cut at 1027 bytes took the line end of a 1027-byte
        # path, which then ran into the next entry
        longest = "/" + "a" * 1026
        self.w.write_lines("treedata.vok", [longest, "/bb"])
        r = self.w.run("-od", "*")
        self.assertEqual(r.out, longest + "\n/bb\n")

    def test_a_pipe_gets_the_bytes(self):
        (c1,) = self.w.mkdirs(self.C1_NAME)
        self.w.write_lines("treedata.vok", [c1])
        r = self.w.run("-od", "c1*")
        self.assertEqual(r.out, c1 + "\n")
        r = self.w.run("-j", "c1*")
        self.assertEqual(r.out, quoted(c1) + "\n")
        r = self.w.run(self.ESC_NAME)
        self.assertEqual(r.out, NOT_FOUND % self.ESC_NAME)


class Shares(VokTestCase):
    """Scans of a server over a fixture network (the program built over a
    fixture mount table): server srv with shares a, locked (which the user may
    not read), b and, as a desktop user mount, c."""

    def setUp(self):
        super().setUp()
        self.mounts = self.w.path("mounts")
        for d in ("a/d1/d2", "a/proj", "locked", "b/e1", "user/smb-share:server=srv,share=c/cdir"):
            os.makedirs(os.path.join(self.mounts, d))
        lines = ["%d 1 0:%d / %s rw - %s %s rw\n" % (i + 20, i + 20, os.path.join(self.mounts, point), kind, source)
                 for i, (point, kind, source) in enumerate([("a", "cifs", "//srv/a"), ("locked", "cifs", "//srv/locked"),
                                                            ("b", "smb3", "//srv/b"), ("b/e1", "ext4", "/dev/sdb1")])]
        self.w.write("mountinfo", "".join(lines), directory=self.w.root)
        self.net = {"VOK_TEST_MOUNTINFO": self.w.path("mountinfo"),
                    "VOK_TEST_USERMOUNTS": os.path.join(self.mounts, "user")}
        os.chmod(os.path.join(self.mounts, "locked"), 0)
        self.addCleanup(os.chmod, os.path.join(self.mounts, "locked"), 0o755)

    def run_as_user(self, *args, env=None):
        """Runs the program with an ordinary user's rights, so that the locked
        share is locked for it too (a privileged run takes those of nobody)."""
        if os.geteuid() != 0:
            return self.w.run(*args, env=env)
        for d, dirs, files in os.walk(self.w.root):
            for n in [d] + [os.path.join(d, f) for f in files]:
                if not n.endswith("locked"):
                    os.chmod(n, 0o777 if os.path.isdir(n) else 0o666)
        p = subprocess.run([VOK] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=self.w.env(env), cwd=self.w.root, timeout=60,
                           preexec_fn=lambda: (os.setgroups([]), os.setgid(65534), os.setuid(65534)))
        return Result(p.returncode, p.stdout.decode(), p.stderr.decode())

    def share_lines(self):
        return ("Vok: Searching for shared directories on server \\\\srv\n"
                "Vok: \\\\srv\\a\nVok: \\\\srv\\locked\nVok: access denied.\nVok: \\\\srv\\b\nVok: \\\\srv\\c\n"
                "Vok: Found 4 shared directories on server \\\\srv\n")

    def test_a_server_scan_lists_every_share_and_scans_each_into_the_tree_file(self):
        r = self.run_as_user("-S", "//srv", env=self.net)
        self.assertEqual(r.rc, 0, r)
        self.assertTrue(r.out.startswith(self.share_lines()), r)
        tree = self.w.path("vokhome", "treedata.vok")
        for share in ("a", "b", "c"):
            self.assertIn("Building treedata-file %s from //srv/%s\n" % (tree, share), r.out)
        self.assertIn("Vok: //srv/locked is not a directory.\n", r.out)
        self.assertIn("Unable to change to directory //srv/locked", r.out)
        # a local file system mounted inside a share is not part of it
        self.assertEqual(self.w.read("treedata.vok"),
                         BOM + b"//srv/a\n//srv/a/d1\n//srv/a/d1/d2\n//srv/a/proj\n"
                               b"//srv/b\n//srv/c\n//srv/c/cdir\n")

    def test_a_server_in_VOKSCAN_is_scanned_by_s(self):
        r = self.run_as_user("-s", env=dict(self.net, VOKSCAN="\\\\SRV"))
        self.assertTrue(r.out.startswith(self.share_lines().replace("\\\\srv\n", "\\\\SRV\n")), r)
        self.assertIn(b"//srv/c/cdir\n", self.w.read("treedata.vok"))

    def test_a_server_without_mounted_shares_lists_none_and_keeps_the_tree_file(self):
        before = self.w.read("treedata.vok")
        r = self.w.run("-S", "//nosuch", env=self.net)
        self.assertEqual((r.rc, r.err), (0, ""), r)
        self.assertEqual(r.out, "Vok: Searching for shared directories on server \\\\nosuch\n"
                                "Vok: Found 0 shared directories on server \\\\nosuch\n")
        self.assertEqual(self.w.read("treedata.vok"), before)

    def test_a_jump_into_a_share_enters_it_as_a_server_path(self):
        self.w.write_lines("treedata.vok", ["//srv/a/d1/d2", "//srv/b/e1", "//srv/gone/x"])
        r = self.w.run("d2", env=self.net)
        self.assertGoneTo(r, "//srv/a/d1/d2", stack="0 0\n//srv/a/d1/d2\n")
        r = self.w.run("-c", "//SRV/c/cdir", env=self.net)
        self.assertGoneTo(r, "//srv/c/cdir", shown="//SRV/c/cdir")
        # without the fixture network no share is mounted (an empty table of
        # the test's own, not the machine's, which may have anything)
        self.w.write("no-mounts", "", directory=self.w.root)
        os.makedirs(self.w.path("no-user-mounts"))
        r = self.w.run("-c", "//srv/a/d1", env={"VOK_TEST_MOUNTINFO": self.w.path("no-mounts"),
                                                "VOK_TEST_USERMOUNTS": self.w.path("no-user-mounts")})
        self.assertEqual(r.rc, 0, r)
        self.assertNotIn("->", r.out)


class TerminalMessages(VokTestCase):
    """Every message that reaches a terminal, on standard output or standard
    error, goes through the one terminal rule: a name from a tree file, an
    option or the current directory cannot drive the terminal."""

    ESC = "\x1b]0;owned\x07\x1b[2J"

    def program(self):
        return VOK

    def enc(self, s):
        return s

    def assertNoControls(self, r):
        self.assertNotIn(b"\x1b", r.out, r)
        self.assertNotIn(b"\x07", r.out, r)
        self.assertNotIn(b"\x9b", r.out, r)
        self.assertNotIn(b"\xc2\x9b", r.out, r)

    def test_messages_with_hostile_names_on_a_terminal(self):
        # these reached the terminal raw: the alias message, the read
        # messages of -f, -xf, -n and -u, the removal and scan messages
        (inside,) = self.w.mkdirs("alias" + self.ESC)
        missing = os.path.join(self.w.tree, "gone" + self.ESC)
        bob = os.path.join(self.w.root, "users", "bob")
        os.makedirs(bob)
        with open(os.path.join(bob, "treedata.vok"), "wb") as f:
            f.write(os.fsencode(missing) + b"\n")
        rows = [
            (["-l", "x"], inside),
            (["-f", missing, "unique1"], None),
            (["-xf", missing, "-s"], None),
            (["-n", missing, "unique1"], None),
            (["-u", missing], None),
            (["-r", missing], None),
            (["-rmtree", missing], None),
            (["-A", missing], None),
            (["-S", missing], None),
            (["-m", os.path.join(missing, "deeper")], None),
            (["-u", "bob", "gone*"], None),
            (["-c", missing], None),
            ([missing], None),
        ]
        for args, cwd in rows:
            with self.subTest(args=args[0]):
                r = self.w.run_on_terminal(*args, cwd=cwd, program=self.program(), stderr_too=True,
                                           env={"VOKUSERSHOME": os.path.join(self.w.root, "users")})
                self.assertNoControls(r)
                self.assertIn(b"?]0;owned??[2J", r.out, r)

    def test_a_lone_control_byte_in_names_and_lists_on_a_terminal(self):
        # 0x9b alone is a one-byte control sequence introducer: the arrow
        # line, the numbered list and the stack list let it through
        raw = os.fsencode(self.w.tree) + b"/c1\x9bname"
        os.makedirs(raw)
        other = os.fsencode(self.w.tree) + b"/c1\x9bother"
        os.makedirs(other)
        self.w.write("treedata.vok", raw + b"\n" + other + b"\n")
        r = self.w.run_on_terminal("c1*name", program=self.program(), stderr_too=True)
        self.assertNoControls(r)
        r = self.w.run_on_terminal("-o", "c1*", program=self.program(), stderr_too=True,
                                   stdin=subprocess.DEVNULL)
        self.assertNoControls(r)
        self.w.write("stack.vok", b"1 1\n" + raw + b"\n" + other + b"\n")
        r = self.w.run_on_terminal("-o", "=", program=self.program(), stderr_too=True)
        self.assertNoControls(r)
        self.assertIn(b"c1?name", r.out, r)
        # a file or a pipe keeps the bytes
        r = self.w.run("-od", "c1*name")
        self.assertIn(raw, r.out if isinstance(r.out, bytes) else os.fsencode(r.out))


class PowerShellEdition(VokTestCase):
    """What the PowerShell edition does differently: no run without a home
    directory, its version line, its script for every name PowerShell would
    act on outside a verbatim string, and targets too long for the script."""

    HOSTILE = ["it's", "it''s", "a\u2018b", "\u2019; calc", "\u201a\u201b", "x'; Remove-Item -Recurse / ; '",
               "$env:TEMP", "$(calc)", "`n`$", "[ab]", "*", "?", "a;b", "a&b", "a|b", "#x", "{a}", "(b)",
               "a\nb", "a\r\nSet-Location c:", "-x", "-LiteralPath", "caf\u00e9 \u4e2d\u6587", '"q"',
               "\u201cdq\u201d", "sp ace"]

    def test_no_home_directory_ends_the_run_before_anything_else(self):
        self.w.write(SCRIPT, "old\n")
        before = self.w.snapshot()
        for args in ([], ["unique1"], ["-h"], ["-V"], ["-s"], ["-G", self.w.path("s"), "x"]):
            with self.subTest(args=args):
                r = self.w.run(*args, unset=("HOME", "VOKHOME"), cwd=self.w.tree)
                self.assertEqual((r.rc, r.out, r.err),
                                 (1, "", "Vok: error: Environment variable HOME or VOKHOME is not set.\n"))
                self.assertEqual(self.w.snapshot(), before)
                self.assertEqual(sorted(os.listdir(self.w.tree)), ["alpha", "beta", "gamma"])

    def test_home_alone_holds_the_data_files(self):
        r = self.w.run("-S", "c:" + self.alpha, unset=("VOKHOME",))
        self.assertEqual(r.rc, 0, r)
        self.assertIn("from c:%s\n" % self.alpha, r.out)
        # the lines are the directories as the walk read them back
        self.assertEqual(self.w.read("treedata.vok", self.w.home), BOM + ("%s\n" % self.alpha).encode())
        r = self.w.run("proj", unset=("VOKHOME",))
        self.assertEqual(r.out, "-> %s\n" % self.alpha, r)
        self.assertEqual(self.w.read(SCRIPT, self.w.home), script_for(self.alpha))
        self.assertIsNone(self.w.read(SCRIPT))

    def test_the_version_text_names_powershell(self):
        r = self.w.run("-V")
        self.assertEqual(r.out.splitlines()[3], "This version is for Windows PowerShell.")

    def test_G_with_a_drive_names_the_script_on_that_drive(self):
        r = self.w.run("-G", "D:/scripts", "unique1")
        self.assertEqual(r.rc, 0, r)
        self.assertIn("d:/scripts/vokgo.ps1", r.err)

    def test_a_target_too_long_for_the_script_is_refused_whole(self):
        # the converted target holds 1025 bytes: 1024 of it would name the parent
        base = self.w.path(*["p" * 99] * 9)
        parent = os.path.join(base, "q" * (1012 - len(base) - 1))
        long_dir = os.path.join(parent, "''''''")
        os.makedirs(long_dir)
        self.assertEqual(len(quoted(long_dir)), 1025 + 2)
        self.w.write(SCRIPT, "old\n")
        r = self.w.run("-c", long_dir)
        self.assertEqual(r.rc, 0, r)
        self.assertIn("the path is too long for the go-script", r.err)
        self.assertEqual(self.w.read(SCRIPT), NULL_SCRIPT)

    def test_hostile_names_reach_exactly_their_directory(self):
        written = []
        for i, name in enumerate(self.HOSTILE):
            with self.subTest(name=name):
                (d,) = self.w.mkdirs("h%d/%s" % (i, name))
                r = self.w.run("-c", d)
                self.assertEqual((r.rc, r.err), (0, ""), r)
                script = self.w.read(SCRIPT)
                self.assertEqual(script, script_for(d))
                copy = self.w.write("script%d.ps1" % i, script, directory=self.w.root)
                written.append({"file": copy, "target": d.replace("/", "\\")})
        self.check_with_the_grammar(written)

    def test_a_console_in_another_code_page_is_switched_for_the_change_and_back(self):
        if not FIXTURE:
            self.skipTest("needs the fixture program (--fixture) to set the console's code page")
        (d,) = self.w.mkdirs("it's [x]")
        p = subprocess.run([FIXTURE, "-c", d], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=self.w.env({"VOK_TEST_CONSOLE_CP": "850"}), cwd=self.w.root, timeout=60)
        self.assertEqual((p.returncode, p.stderr), (0, b""), p)
        script = self.w.read(SCRIPT)
        self.assertEqual(script, BOM + ("chcp 65001 > $null\nSet-Location -LiteralPath %s\nchcp 850 > $null\n"
                                        % quoted(d)).encode())
        copy = self.w.write("cp.ps1", script, directory=self.w.root)
        self.check_with_the_grammar([{"file": copy, "target": d.replace("/", "\\")}])

    def test_the_grammar_check_tells_scripts_that_do_more(self):
        bad = ["Set-Location -LiteralPath 'c:\\it's'\n",
               "Set-Location -LiteralPath 'c:\\a\u2019b'\n",
               "Set-Location -LiteralPath 'c:\\a'; calc\n",
               "Set-Location -Path 'c:\\a'\n",
               "Set-Location -LiteralPath 'c:\\a','c:\\b'\n",
               "chcp 1252 > out.txt\nSet-Location -LiteralPath 'c:\\a'\nchcp 850 > $null\n"]
        targets = ["c:\\it's", "c:\\a\u2019b", "c:\\a", "c:\\a", "c:\\a", "c:\\a"]
        cases = [{"file": self.w.write("bad%d.ps1" % i, text, directory=self.w.root), "target": t}
                 for i, (text, t) in enumerate(zip(bad, targets))]
        out = self.check_with_the_grammar(cases, expect_pass=False)
        self.assertEqual(out.count("FAIL "), len(bad), out)

    def check_with_the_grammar(self, cases, expect_pass=True):
        """Reads each script with the PowerShell grammar (tests/powershell/
        ps_tokens.cjs); skipped when node or the grammar is not installed."""
        if shutil.which("node") is None:
            self.skipTest("node is not installed: the scripts were not read by a PowerShell grammar")
        listing = self.w.write("cases.json", json.dumps(cases), directory=self.w.root)
        # the grammar compiled by the baseline compiler only: seconds faster, the same parse
        p = subprocess.run(["node", "--liftoff-only", os.path.join(SOURCE_DIR, "tests", "powershell", "ps_tokens.cjs"), PS_GRAMMAR,
                            listing], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        out = p.stdout.decode("utf-8", "replace")
        if p.returncode == 77:
            self.skipTest(out.strip())
        self.assertEqual(p.returncode, 0 if expect_pass else 1, out)
        return out


def take_program(argv, script, fallback=None):
    """Takes "--vok PATH" out of argv: the program's absolute path (else
    fallback); ends the script when there is no program to run."""
    program = fallback
    if "--vok" in argv:
        i = argv.index("--vok")
        program = os.path.abspath(argv[i + 1])
        del argv[i:i + 2]
    if not program or not os.access(program, os.X_OK):
        sys.exit("%s: give the program with --vok PATH" % script)
    return program


def main():
    global VOK, EDITION, SCRIPT, FIXTURE
    argv = list(sys.argv)
    VOK = take_program(argv, "vok_e2e.py", os.environ.get("VOK_WIN32"))
    if "--edition" in argv:
        i = argv.index("--edition")
        EDITION = argv[i + 1]
        del argv[i:i + 2]
        SCRIPT = {"cmd": "vokgo.bat", "ps": "vokgo.ps1"}[EDITION]
    if "--fixture" in argv:
        i = argv.index("--fixture")
        FIXTURE = os.path.abspath(argv[i + 1])
        del argv[i:i + 2]
    unittest.main(argv=argv)


if __name__ == "__main__":
    main()
