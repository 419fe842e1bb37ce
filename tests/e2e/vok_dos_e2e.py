#!/usr/bin/env python3
"""End-to-end tests of the plain DOS edition and the 16-bit DOS edition.

    vok_dos_e2e.py --vok PATH/TO/DRIVER [--sixteen-bit] [unittest arguments]

These editions change drive and directory themselves, in their own process,
and write no go-script. On DOS the change outlives the program; here it ends
with the process, so every run goes through the test driver (tests/dos/
dos_driver.cpp), which calls the edition's entry point and, when the process
ends, reports the directory and the drive it was left in. Each test checks
the output, the exit status, the files written and where the run ended; no
file named vok.go, vokgo.bat or vokgo.ps1 may ever appear.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vok_e2e import NOT_FOUND, World, take_program  # noqa: E402  (shared with the other editions)

DRIVER = None  # set from --vok
SIXTEEN_BIT = False  # set by --sixteen-bit
SCRIPT_NAMES = ("vok.go", "vokgo.bat", "vokgo.ps1")
TOO_LONG = "Vok: error: Value of environment variable %s is too long.\n"


class Run:
    def __init__(self, rc, out, err, cwd, drive):
        self.rc, self.out, self.err, self.cwd, self.drive = rc, out, err, cwd, drive

    def __repr__(self):
        return "rc=%r\nstdout=%r\nstderr=%r\nended in %r on %r" % (self.rc, self.out, self.err, self.cwd,
                                                                   self.drive)


class DosWorld(World):
    """The temporary world, each run made through the driver."""

    def __init__(self):
        super().__init__()
        self.reports = tempfile.mkdtemp(prefix="vok-dos-report-")

    def close(self):
        shutil.rmtree(self.reports, ignore_errors=True)
        super().close()

    def run(self, *args, env=None, unset=(), cwd=None, stdin=b"", timeout=60):
        report = os.path.join(self.reports, "where")
        if os.path.exists(report):
            os.remove(report)
        p = subprocess.run([DRIVER, report] + [os.fsencode(a) for a in args], input=stdin,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env(env, unset),
                           cwd=cwd or self.root, timeout=timeout)
        with open(report, "rb") as f:
            cwd_line, drive_line = f.read().decode("utf-8", "surrogateescape").split("\n")[:2]
        return Run(p.returncode, p.stdout.decode("utf-8", "surrogateescape"),
                   p.stderr.decode("utf-8", "surrogateescape"), cwd_line, drive_line)


class DosTestCase(unittest.TestCase):
    """A fresh world per test, with the standard tree and tree file:

        tree/alpha/proj  tree/beta/proj  tree/gamma/unique1  tree/gamma
    """

    maxDiff = None

    def setUp(self):
        self.w = DosWorld()
        self.addCleanup(self.w.close)
        self.alpha, self.beta, self.unique, self.gamma = self.w.mkdirs(
            "alpha/proj", "beta/proj", "gamma/unique1", "gamma")
        self.w.write_lines("treedata.vok", [self.gamma, self.unique, self.alpha, self.beta])
        self.addCleanup(self.assertNoGoScript)

    def assertNoGoScript(self):
        for d, _, names in os.walk(self.w.root):
            for name in names:
                self.assertNotIn(name, SCRIPT_NAMES, "a go-script appeared in %s" % d)
        for d in ("/", tempfile.gettempdir()):
            for name in SCRIPT_NAMES:
                self.assertFalse(os.path.exists(os.path.join(d, name)), (d, name))

    def assertEntered(self, r, path, out=None, stack=None):
        """The go end: the run ended in path, with the arrow line (or out)."""
        self.assertEqual((r.rc, r.err), (0, ""), r)
        self.assertEqual(r.out, "-> %s\n" % path if out is None else out, r)
        self.assertEqual((r.cwd, r.drive), (path, "C:"), r)
        if stack is not None:
            self.assertEqual(self.w.read("stack.vok"), stack.encode())

    def assertStayed(self, r, where=None, out=""):
        """A plain end: status 0, the run ended where it started."""
        self.assertEqual((r.rc, r.out), (0, out), r)
        self.assertEqual(r.cwd, where or self.w.root, r)


class Roads(DosTestCase):
    """Every road that ends on a directory enters it in the process."""

    def test_one_match(self):
        r = self.w.run("unique1")
        self.assertEntered(r, self.unique, stack="0 0\n%s\n" % self.unique)

    def test_several_matches_with_a_typed_number(self):
        r = self.w.run("-o", "proj", stdin=b"2\n")
        self.assertEqual(r.rc, 0, r)
        self.assertIn("1  %s\n2  %s\n" % (self.alpha, self.beta), r.out)
        self.assertTrue(r.out.endswith("-> %s\n" % self.beta), r)
        self.assertEqual(r.cwd, self.beta, r)

    def test_direct_change_and_a_pattern_that_names_a_directory(self):
        (delta,) = self.w.mkdirs("delta")
        for args, shown in ((["-c", self.gamma], self.gamma), (["tree/delta"], "tree/delta")):
            with self.subTest(args=args):
                r = self.w.run(*args)
                target = self.gamma if args[0] == "-c" else delta
                self.assertEntered(r, target, out="-> %s\n" % shown)

    def test_no_pattern_goes_home(self):
        self.assertEntered(self.w.run(), self.w.home)

    def test_the_stack_road_enters_the_target(self):
        self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
        for args, target, head in ((["-"], self.alpha, "1 0"), (["+2"], self.beta, "1 1")):
            with self.subTest(args=args):
                self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
                r = self.w.run(*args)
                self.assertEntered(r, target, stack="%s\n%s\n%s\n" % (head, self.alpha, self.beta))

    def test_the_stack_chooser_enters_the_entry_picked(self):
        self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
        r = self.w.run("-o", "=", stdin=b"1\n")
        self.assertEqual((r.rc, r.cwd), (0, self.alpha), r)
        self.assertTrue(r.out.endswith("-> %s\n" % self.alpha), r)
        self.assertEqual(self.w.read("stack.vok"), ("1 0\n%s\n%s\n" % (self.alpha, self.beta)).encode())
        # no choice: the run stays
        r = self.w.run("-o", "=", stdin=b"\n", cwd=self.gamma)
        self.assertEqual((r.rc, r.cwd), (0, self.gamma), r)

    def test_a_stack_target_that_is_gone_is_reported_and_the_stack_saved(self):
        gone = os.path.join(self.w.tree, "vanished")
        self.w.write("stack.vok", "0 0\n%s\n" % gone)
        r = self.w.run("-")
        self.assertEqual((r.rc, r.out), (0, "-> %s\n" % gone), r)
        self.assertTrue(r.err.startswith("Vok: error: Unable to change to directory %s: " % gone), r)
        self.assertEqual(r.cwd, self.w.root, r)
        self.assertEqual(self.w.read("stack.vok"), ("0 0\n%s\n" % gone).encode())

    def test_just_go_enters_the_match_after_the_current_directory_and_prints_nothing(self):
        for start, expected in ((self.alpha, self.beta), (self.beta, self.alpha), (self.w.tree, self.alpha)):
            with self.subTest(start=start):
                r = self.w.run("-j", "proj", cwd=start)
                self.assertEntered(r, expected, out="")

    def test_quiet_enters_without_the_arrow(self):
        self.assertEntered(self.w.run("-q", "unique1"), self.unique, out="")

    def test_ends_that_go_nowhere_stay(self):
        for args, out in ((["nomatchxyz"], NOT_FOUND % "nomatchxyz"),
                          (["-od", "proj"], "%s\n%s\n" % (self.alpha, self.beta)),
                          (["-o", "proj"], None)):
            with self.subTest(args=args):
                r = self.w.run(*args, cwd=self.gamma)
                self.assertEqual(r.rc, 0, r)
                if out is not None:
                    self.assertEqual(r.out, out, r)
                self.assertEqual(r.cwd, self.gamma, r)

    def test_the_cannot_change_end_drops_the_path_unless_k(self):
        gone = os.path.join(self.w.tree, "gone")
        lines = [self.gamma, gone, gone + "/child", self.unique]
        for keep in (False, True):
            with self.subTest(keep=keep):
                self.w.write_lines("treedata.vok", lines)
                r = self.w.run(*(["-k"] if keep else []), "gone", cwd=self.alpha)
                self.assertEqual(r.rc, 0, r)
                self.assertEqual(r.out, "Vok: Cannot change to %s\n" % gone, r)
                self.assertEqual(r.err, "Vok: error: Unable to change to directory %s: "
                                 "No such file or directory\n" % gone, r)
                self.assertEqual(r.cwd, self.alpha, r)
                kept = lines if keep else [self.gamma, self.unique]
                self.assertEqual(self.w.read("treedata.vok"), "".join(l + "\n" for l in kept).encode())
                self.assertIsNone(self.w.read("stack.vok"))


class OptionsOfTheEdition(DosTestCase):
    """-G, -GN and -d of an edition without a go-script, and runs that print
    a text and change nothing."""

    def test_G_takes_no_value_its_word_is_the_pattern(self):
        (target,) = self.w.mkdirs("tmp")
        for args in (["-G", "c:" + target], ["-G", "c:" + target, "-GN"], ["nomatchxyz", "-G", "c:" + target]):
            with self.subTest(args=args):
                r = self.w.run(*args)
                self.assertEntered(r, target, out="-> c:%s\n" % target)

    def test_GN_does_nothing(self):
        self.assertEntered(self.w.run("-GN", "unique1"), self.unique)

    def test_d_without_a_home_moves_the_stack_file(self):
        # Without a home the stack file is c:/stack.vok, the host's root; -d e
        # makes it e:/stack.vok, on a drive this host does not have: the
        # stack is empty and cannot be saved, and "-" goes home (the root).
        # Fault guarded: e:/stack.vok named a folder "e:" in the directory the
        # run is in; such a folder with a stack file stays untouched.
        work = self.w.path("work")
        os.makedirs(os.path.join(work, "e:"))
        self.w.write("stack.vok", "0 0\n%s\n" % work, os.path.join(work, "e:"))
        root_stack_existed = os.path.exists("/stack.vok")
        r = self.w.run("-d", "e", "-", unset=("HOME", "VOKHOME"), cwd=work)
        self.assertEqual((r.rc, r.out, r.cwd), (0, "-> /\n", "/"), r)
        self.assertEqual(r.err, "Vok: error: Unable to write file e:/stack.vok: No such file or directory\n", r)
        self.assertEqual(os.listdir(work), ["e:"])
        self.assertEqual(os.listdir(os.path.join(work, "e:")), ["stack.vok"])
        self.assertEqual(self.w.read("stack.vok", os.path.join(work, "e:")), ("0 0\n%s\n" % work).encode())
        self.assertEqual(os.path.exists("/stack.vok"), root_stack_existed)
        # C: is the host's root: the stack file there is read and saved
        home_stack = self.w.path("vokhome", "stack.vok")
        self.w.write("stack.vok", "0 0\n%s\n" % work)
        r = self.w.run("-d", "C", "-", env={"VOKSTACKFILE": "e:" + home_stack}, cwd=self.w.root)
        self.assertEntered(r, work, stack="0 0\n%s\n" % work)

    def test_texts_leave_the_directory_and_write_nothing(self):
        before = self.w.snapshot()
        for args in (["-V"], ["-h"], ["--version"], ["-L"]):
            with self.subTest(args=args):
                r = self.w.run(*args, cwd=self.gamma)
                self.assertStayed(r, self.gamma, out=r.out)
                self.assertEqual(r.err, "", r)
                self.assertEqual(self.w.snapshot(), before)

    def test_the_version_text_names_the_edition(self):
        r = self.w.run("-V")
        lines = r.out.split("\n")
        self.assertEqual(lines[1:3], ["Chdir for Dos and Unix.", ""])
        if SIXTEEN_BIT:
            self.assertTrue(lines[3].startswith("Interface: "), lines)
        else:
            self.assertEqual(lines[3], "DOS 32 bit version.")
            self.assertTrue(lines[4].startswith("Interface: "), lines)
        self.assertNotIn("bash", r.out)


class Limits(DosTestCase):
    """Values at the edges of the path buffers (DD_MAXPATH 80 in the 16-bit
    edition, 1028 in the other)."""

    def setUp(self):
        super().setUp()
        self.MAXPATH = 80 if SIXTEEN_BIT else 1028

    def dir_of_length(self, n, name="d"):
        """A new directory below the world root whose absolute path has n
        characters, made of names of at most 200 (the host takes each)."""
        path = self.w.path(name)
        while len(path) < n:
            left = n - len(path) - 1  # after the next "/"
            step = min(200, left)
            if left - step == 1:
                step -= 1  # a last level of one character would leave no room for its "/"
            path += "/" + "x" * step
        os.makedirs(path)
        self.assertEqual(len(path), n)
        return path

    def test_home_and_vokhome_at_their_limit(self):
        limit = self.MAXPATH - 20
        for var in ("HOME", "VOKHOME"):
            for n, ok in ((limit, True), (limit + 1, False)):
                with self.subTest(var=var, n=n):
                    d = self.dir_of_length(n, var.lower())
                    before = self.w.snapshot()
                    r = self.w.run("-od", "proj", env={var: d})
                    if ok:
                        self.assertEqual(r.rc, 0, r)
                    else:
                        message = TOO_LONG % ("HOME" if var == "HOME" else "HOME or VOKHOME")
                        self.assertEqual((r.rc, r.out, r.err), (1, "", message), r)
                        self.assertEqual(os.listdir(d), [])
                        self.assertEqual(self.w.snapshot(), before)

    def test_a_vokhome_of_the_limit_gives_a_long_tree_file_path(self):
        d = self.dir_of_length(self.MAXPATH - 20, "vh")
        shutil.copy(self.w.path("vokhome", "treedata.vok"), d)
        r = self.w.run("unique1", env={"VOKHOME": d})
        self.assertEntered(r, self.unique)
        self.assertEqual(len(d + "/treedata.vok"), self.MAXPATH - 7)
        self.assertEqual(self.w.read("stack.vok", d), ("0 0\n%s\n" % self.unique).encode())

    def test_vokusershome_at_its_limit(self):
        for n, rc in ((self.MAXPATH - 1, 0), (self.MAXPATH, 1)):
            with self.subTest(n=n):
                d = self.dir_of_length(n, "users")
                r = self.w.run("-od", "proj", env={"VOKUSERSHOME": d})
                self.assertEqual(r.rc, rc, r)
                if rc:
                    self.assertEqual(r.err, TOO_LONG % "VOKUSERSHOME")

    def test_u_at_its_limit(self):
        # base + "/" + USER + "/treedata.vok": 79 characters with a USER of 25
        # (1027 in the other edition) is read; one more ends the run
        base = self.dir_of_length(self.MAXPATH - 40, "u")
        for user_length, rc in ((25, 0), (26, 1)):
            with self.subTest(user=user_length):
                user = "n" * user_length
                first = "%s/%s/treedata.vok" % (base, user)
                self.assertEqual(len(first), self.MAXPATH - 1 + (user_length - 25))
                os.makedirs(os.path.dirname(first))
                with open(first, "w") as f:
                    f.write(self.unique + "\n")
                r = self.w.run("-u", user, "-od", "unique1", env={"VOKUSERSHOME": base})
                if rc:
                    self.assertEqual((r.rc, r.out, r.err), (1, "", TOO_LONG % "VOKUSERSHOME"), r)
                else:
                    self.assertEqual((r.rc, r.out, r.err), (0, self.unique + "\n", ""), r)

    def test_an_environment_item_at_its_limit(self):
        kept = self.dir_of_length(self.MAXPATH - 3, "s1")
        skipped = self.dir_of_length(self.MAXPATH - 2, "s2")
        r = self.w.run("-s", env={"VOKSCAN": "%s;%s;%s" % (skipped, kept, self.gamma)})
        self.assertEqual((r.rc, r.err), (0, ""), r)
        stored = self.w.read("treedata.vok").decode().split("\n")
        self.assertIn(kept, stored)
        self.assertIn(self.unique, stored)
        self.assertNotIn(skipped, stored)

    def test_tree_file_lines_at_the_line_limit(self):
        limit = self.MAXPATH - 1
        too_long = "Vok: error: line too long in vok_getline() ( > %d). Fix: increase DD_MAXPATH.\n" % limit
        for n, err, dumped in ((limit - 1, "", 1), (limit, too_long, 1), (limit + 21, too_long, 2)):
            with self.subTest(n=n):
                line = "/" + "q" * (n - 1)
                self.w.write_lines("treedata.vok", [line])
                r = self.w.run("-od", "q*")
                self.assertEqual((r.rc, r.err), (0, err), r)
                shown = [l for l in r.out.split("\n") if l]
                self.assertEqual(len(shown), dumped, r)
                self.assertEqual(shown[0], line[:limit])
                if dumped == 2:
                    self.assertEqual(shown[1], "q" * 21)

    def test_option_values_that_do_not_fit_are_refused(self):
        # a value is never cut into a shorter path that could name another directory
        value = self.dir_of_length(self.MAXPATH, "o")
        for option in ("-x", "-n", "-S", "-A", "-E", "-m", "-M", "-r", "-rmtree"):
            with self.subTest(option=option):
                before = self.w.snapshot()
                r = self.w.run(option, value)
                self.assertEqual((r.rc, r.out, r.err), (1, "", "Vok: error: Value of option %s is too long.\n"
                                                        % option), r)
                self.assertEqual(self.w.snapshot(), before)
                self.assertTrue(os.path.isdir(value))

    def test_plus_S_refuses_a_path_that_rtdata_does_not_fit_after(self):
        # A cut PATH would name another directory (here the parent of the
        # PATH of 69), whose own rtdata.vok the scan would replace.
        limit = self.MAXPATH - 12

        def relative_tree_files():
            return sorted(os.path.join(d, "rtdata.vok") for d, _, names in os.walk(self.w.root)
                          if "rtdata.vok" in names)

        for n, ok in ((limit, True), (limit + 1, False), (75, not SIXTEEN_BIT)):
            with self.subTest(n=n):
                d = self.dir_of_length(n, "rel%d" % n)
                before = relative_tree_files()
                r = self.w.run("+S", d)
                if ok:
                    self.assertEqual((r.rc, r.err), (0, ""), r)
                    self.assertEqual(relative_tree_files(), sorted(before + [d + "/rtdata.vok"]))
                else:
                    self.assertEqual((r.rc, r.out, r.err),
                                     (1, "", "Vok: error: Value of option +S is too long.\n"), r)
                    self.assertEqual(relative_tree_files(), before)


class SixteenBit(DosTestCase):
    """The 16-bit edition's ints and arrays at their edges."""

    def setUp(self):
        if not SIXTEEN_BIT:
            self.skipTest("the 16-bit edition's limits")
        super().setUp()

    def test_numbers_beyond_its_ints_are_refused(self):
        self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
        for args, option in ((["-z", "40000", "unique1"], "-z"), (["-40000"], "-40000"),
                             (["+32768"], "+32768")):
            with self.subTest(args=args):
                r = self.w.run(*args)
                self.assertEqual((r.rc, r.out), (1, ""), r)
                self.assertEqual(r.err, "Vok: error: Number of option %s is out of range (-32768 to 32767).\n" % option, r)
                self.assertEqual(r.cwd, self.w.root)
        # 32767 still is a number: a step round a ring of two
        r = self.w.run("+32767")
        self.assertEntered(r, self.alpha)

    def test_stack_file_numbers_beyond_its_ints_take_slot_0(self):
        # 65537 would wrap to 1 in 16 bits and name the second slot
        for head in ("65537 65537", "40000 40000", "-65535 -65535"):
            with self.subTest(head=head):
                self.w.write("stack.vok", "%s\n%s\n%s\n" % (head, self.alpha, self.beta))
                r = self.w.run("-0")
                self.assertEntered(r, self.alpha, stack="0 0\n%s\n%s\n" % (self.alpha, self.beta))

    def test_a_list_of_16383_entries_is_held_and_one_more_ends_the_run(self):
        root = self.w.path("many")
        for n, rc in ((16383, 0), (16384, 1)):
            with self.subTest(n=n):
                lines = ["/m/%05d/proj" % i for i in range(n)]
                self.w.write_lines("treedata.vok", lines)
                r = self.w.run("-od", "proj", cwd=self.gamma)
                self.assertEqual(r.rc, rc, r)
                if rc == 0:
                    self.assertEqual(r.out.count("\n"), n)
                else:
                    self.assertIn("no space left for allocation\nVok: Insufficient memory\n", r.err)
                self.assertEqual(r.cwd, self.gamma)
        self.assertFalse(os.path.exists(root))


def main():
    global DRIVER, SIXTEEN_BIT
    argv = list(sys.argv)
    if "--sixteen-bit" in argv:
        argv.remove("--sixteen-bit")
        SIXTEEN_BIT = True
    DRIVER = take_program(argv, "vok_dos_e2e.py")
    unittest.main(argv=argv)


if __name__ == "__main__":
    main()
