#!/usr/bin/env python3
"""End-to-end tests of the bash edition.

    vok_bash_e2e.py --vok PATH/TO/vok-dos32-bash [unittest arguments]

Every test runs the built program in a fresh temporary directory that holds
the home directory, the program-file directory (VOKHOME) and a small real
directory tree, with an environment made from nothing but the variables the
test sets. It checks standard output, standard error, the exit status and
the files the run writes, above all the go-script "vok.go", which is then
sourced in a real bash (and zsh, when installed) started in another
directory, to see that the shell lands exactly in the directory the program
chose, whatever bytes its name holds.
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vok_e2e  # noqa: E402
from vok_e2e import Result, VokTestCase, World, take_program  # noqa: E402  (shared with the other edition)

VOK = None  # set from --vok
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

NULL_SCRIPT = b"\n"
NOT_FOUND = (b"Vok: No directory found matching %s\n"
             b"Vok: Perhaps you need to rescan the disk or path is banned.\n")

# The shells the script is sourced in: no rc files, nothing but the script.
SHELLS = [(name, argv) for name, argv in (("bash", ["bash", "--norc", "--noprofile"]),
                                          ("zsh", ["zsh", "-f"]))
          if shutil.which(argv[0])]

# Directory names with every character a shell acts on, and bytes that are
# no UTF-8. Each gets the suffix "_tNN", and the pattern "*_tNN" finds it.
NAMES = [
    b"a b", b"  lead and trail  ", b'say "hi"', b"it's", b"'", b"$HOME", b"$(touch pwned)", b"${x:-y}",
    b"`touch pwned`", b"(paren)", b"{a,b}", b"{}", b"*", b"?", b"[ab]", b"*?[]", b"~", b"~root", b"a~b",
    b"#hash", b"!bang", b"!!", b"a;b", b"a&b", b"a|b", b"<in", b">out", b"a\tb", b"-rf", b"--", b"-",
    b"+x", b"=eq", b"%pct", b"a$b\"c'd`e", b"\xff\xfe", b"caf\xe9", b"caf\xc3\xa9", b"\xe4\xb8\xad",
    b"\x01ctrl\x7f", b"\x1b[2J",
]
# Names that a line-based tree file cannot hold; they are gone to with -c.
LINE_END_NAMES = [b"a\nb", b"\n", b"cr\rname", b"end\n"]


class BashWorld(World):
    """The temporary world, run with the bash edition; bytes in and out."""

    def run(self, *args, env=None, unset=(), cwd=None, stdin=b"", timeout=60):
        p = subprocess.run([VOK] + [os.fsencode(a) for a in args], input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=self.env(env, unset), cwd=cwd or self.root,
                           timeout=timeout)
        return Result(p.returncode, p.stdout, p.stderr)

    def source(self, argv, script=None, cwd="/"):
        """Sources the script in the shell started in cwd; the directory the
        shell is in afterwards (pwd -P), and what the shell printed."""
        script = script or os.path.join(self.vokhome, "vok.go")
        p = subprocess.run(argv + ["-c", '. "$1" && pwd -P', "sh", script], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=cwd, timeout=60,
                           env={"PATH": "/usr/bin:/bin", "HOME": self.home, "LC_ALL": "C.UTF-8"})
        return p.returncode, p.stdout, p.stderr


def b(path):
    return os.fsencode(path)


class BashTestCase(VokTestCase):
    """The world and tree of the other edition's tests, run with this one."""

    world_class = BashWorld

    def script(self, directory=None):
        return self.w.read("vok.go", directory)

    def assertLandsIn(self, path, script=None):
        """Every shell that sources the script ends in path."""
        for name, argv in SHELLS:
            with self.subTest(shell=name):
                rc, out, err = self.w.source(argv, script)
                self.assertEqual((rc, out, err), (0, b(path) + b"\n", b""), self.script())

    def assertGoneTo(self, r, path, shown=None):
        """The go end: arrow line, script, stack, and the shell follows."""
        self.assertEqual((r.rc, r.out, r.err), (0, b"-> %s\n" % b(shown or path), b""), r)
        self.assertEqual(self.w.read("stack.vok"), b"0 0\n%s\n" % b(path))
        self.assertLandsIn(path)

    def assertPlainEnd(self, r, out=b"", script=NULL_SCRIPT):
        self.assertEqual((r.rc, r.out), (0, out), r)
        self.assertEqual(self.script(), script)


class ShellMoves(BashTestCase):
    """The program chooses a directory, the shell that sources vok.go lands
    in it: for names made of everything a shell acts on."""

    def make_names(self, names):
        made = []
        for i, name in enumerate(names):
            path = b(self.w.tree) + b"/" + name + b"_t%02d" % i
            os.makedirs(path)
            made.append((b"*_t%02d" % i, path))
        return made

    def test_scanned_names_are_found_and_the_shell_follows(self):
        made = self.make_names(NAMES)
        r = self.w.run("-S", self.w.tree)
        self.assertEqual((r.rc, r.err), (0, b""), r)
        self.assertEqual(self.script(), NULL_SCRIPT)
        stored = self.w.read("treedata.vok").split(b"\n")
        for pattern, path in made:
            with self.subTest(name=path[len(b(self.w.tree)) + 1:]):
                self.assertIn(path, stored)
                r = self.w.run(pattern)
                self.assertEqual((r.rc, r.out, r.err), (0, b"-> %s\n" % path, b""), r)
                self.assertTrue(self.script().startswith(b"cd /"), self.script())
                self.assertIn(path, self.w.read("stack.vok").split(b"\n"))
                self.assertLandsIn(path)
        self.assertFalse(os.path.exists(self.w.path("pwned")))
        self.assertFalse(os.path.exists("/pwned"))

    def test_every_name_is_gone_to_directly(self):
        # -c takes the word as bytes, line ends included, and needs no tree file
        for pattern, path in self.make_names(NAMES + LINE_END_NAMES):
            with self.subTest(name=path[len(b(self.w.tree)) + 1:]):
                before = self.w.read("stack.vok")
                r = self.w.run("-c", path)
                self.assertEqual((r.rc, r.out, r.err), (0, b"-> %s\n" % path, b""), r)
                self.assertLandsIn(path)
                if b"\n" in path or b"\r" in path:
                    # the stack file holds a directory a line
                    self.assertEqual(self.w.read("stack.vok"), before)
                else:
                    self.assertIn(path, self.w.read("stack.vok").split(b"\n"))

    def test_the_exact_script_lines(self):
        cases = [(b"plain", b"plain"), (b"a b", b"a\\ b"), (b"$(x)", b"\\$\\(x\\)"), (b"a&b;c", b"a\\&b\\;c"),
                 (b"it's", b"it\\'s"), (b"caf\xc3\xa9", b"caf\xc3\xa9")]
        for name, escaped in cases:
            with self.subTest(name=name):
                path = b(self.w.tree) + b"/" + name
                os.makedirs(path)
                r = self.w.run("-q", "-c", path)
                self.assertEqual((r.rc, r.out), (0, b""), r)
                self.assertEqual(self.script(), b"cd %s/%s\n" % (b(self.w.tree), escaped))

    def test_the_home_scan_of_s_and_the_byte_patterns(self):
        # -s scans the home directory; patterns are matched as the bytes typed
        latin1, invalid = b(self.w.home) + b"/caf\xe9", b(self.w.home) + b"/x/\xff\xfe"
        os.makedirs(latin1)
        os.makedirs(invalid)
        r = self.w.run("-s")
        self.assertEqual((r.rc, r.err), (0, b""), r)
        for pattern, path in ((b"caf\xe9", latin1), (b"\xff\xfe", invalid)):
            with self.subTest(pattern=pattern):
                r = self.w.run(pattern, cwd=self.gamma)
                self.assertEqual(r.out, b"-> %s\n" % path, r)
                self.assertLandsIn(path)

    def test_the_shell_function_runs_the_program_and_moves_the_shell(self):
        spaced = self.make_names([b"a b $x"])[0][1]
        vok_bash = os.path.join(SOURCE_DIR, "shell", "vok.bash")
        env = {"PATH": "/usr/bin:/bin", "HOME": self.w.home, "VOKHOME": self.w.vokhome, "LC_ALL": "C.UTF-8",
               "VOK_PROGRAM": VOK}
        for name, argv in SHELLS:
            for args, lands in ((["unique1"], b(self.unique)), (["-c", spaced], spaced),
                                (["nomatchxyz"], b"/"), (["-GN", "unique1"], b"/")):
                with self.subTest(shell=name, args=args):
                    p = subprocess.run(argv + ["-c", '. "$1"; shift; cd /; vok "$@"; echo "rc=$?"; pwd -P',
                                               "sh", vok_bash] + [os.fsencode(a) for a in args],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
                    self.assertTrue(p.stdout.endswith(b"rc=0\n" + lands + b"\n"), (p.stdout, p.stderr))


class Roads(BashTestCase):
    """The roads of a run, ended by the bash script."""

    def test_one_match_is_entered_recorded_and_scripted(self):
        before = self.w.read("treedata.vok")
        r = self.w.run("unique1")
        self.assertGoneTo(r, self.unique)
        self.assertEqual(self.script(), b"cd %s\n" % b(self.unique))
        self.assertEqual(self.w.read("treedata.vok"), before)

    def test_several_matches_with_a_typed_number(self):
        r = self.w.run("-o", "proj", stdin=b"2\n")
        self.assertEqual(r.rc, 0, r)
        self.assertIn(b"1  %s\n2  %s\n" % (b(self.alpha), b(self.beta)), r.out)
        self.assertTrue(r.out.endswith(b"-> %s\n" % b(self.beta)), r)
        self.assertLandsIn(self.beta)

    def test_just_go_prints_the_escaped_target(self):
        (spaced,) = self.w.mkdirs("work dir/proj")
        self.w.write_lines("treedata.vok", [self.alpha, spaced])
        r = self.w.run("-j", "proj", cwd=self.alpha)
        escaped = b(spaced).replace(b" ", b"\\ ")
        self.assertEqual((r.rc, r.out, r.err), (0, escaped + b"\n", b""), r)
        self.assertEqual(self.script(), b"cd %s\n" % escaped)
        self.assertLandsIn(spaced)

    def test_the_stack_road_hands_the_target_over_without_entering_it(self):
        gone = os.path.join(self.w.tree, "vanished dir")
        escaped = b(gone).replace(b" ", b"\\ ")
        for args, out in ((["-"], b"-> %s\n" % b(gone)), (["-j", "-"], escaped + b"\n")):
            with self.subTest(args=args):
                self.w.write("stack.vok", "1 1\n%s\n%s\n" % (gone, self.beta))
                r = self.w.run(*args)
                self.assertEqual((r.rc, r.out, r.err), (0, out, b""), r)
                self.assertEqual(self.script(), b"cd %s\n" % b(gone).replace(b" ", b"\\ "))
                self.assertEqual(self.w.read("stack.vok"), b"1 0\n%s\n%s\n" % (b(gone), b(self.beta)))
        os.makedirs(gone)
        self.assertLandsIn(gone)

    def test_no_match_and_no_choice(self):
        r = self.w.run("nomatchxyz")
        self.assertPlainEnd(r, NOT_FOUND % b"nomatchxyz")
        for typed in (b"", b"\n", b"3\n", b"x\n"):
            with self.subTest(typed=typed):
                r = self.w.run("-o", "proj", stdin=typed)
                self.assertEqual(r.rc, 0, r)
                self.assertNotIn(b"->", r.out)
                self.assertEqual(self.script(), NULL_SCRIPT)
        self.assertIsNone(self.w.read("stack.vok"))
        self.assertLandsIn("/")

    def test_cannot_change_drops_the_path_and_the_file_keeps_no_mark(self):
        gone = os.path.join(self.w.tree, "gone")
        lines = "%s\n%s\n%s/child\n" % (self.gamma, gone, gone)
        self.w.write("treedata.vok", b"\xef\xbb\xbf" + lines.encode())
        r = self.w.run("gone")
        self.assertEqual(r.rc, 0, r)
        self.assertEqual(r.out, b"Vok: Cannot change to %s\n" % b(gone))
        self.assertIn(b"Unable to change to directory %s" % b(gone), r.err)
        self.assertEqual(self.script(), NULL_SCRIPT)
        self.assertEqual(self.w.read("treedata.vok"), b"%s\n" % b(self.gamma))

    def test_a_missing_tree_file_is_scanned_without_a_mark(self):
        os.remove(self.w.path("vokhome", "treedata.vok"))
        deep = os.path.join(self.w.home, "docs", "deepname")
        os.makedirs(deep)
        r = self.w.run("deepname")
        self.assertTrue(r.out.endswith(b"-> %s\n" % b(deep)), r)
        self.assertEqual(self.w.read("treedata.vok"),
                         b"%s\n%s\n%s\n" % (b(self.w.home), b(os.path.dirname(deep)), b(deep)))
        self.assertLandsIn(deep)

    def test_a_root_with_two_slashes_is_a_directory(self):
        r = self.w.run("-S", "//vok-no-such-server")
        self.assertEqual(r.rc, 0, r)
        self.assertIn(b"is not a directory", r.out)
        self.assertNotIn(b"shared", r.out)
        self.assertEqual(self.script(), NULL_SCRIPT)

    def test_texts_end_plainly(self):
        cases = [(["-V"], b"This version is for DJGPP DOS bash.\n"),
                 (["--version"], b"DOS 32 bit version.\n"),
                 (["-h"], b"  -d DRIVE       set DRIVE for stack & go files (DOS)\n"),
                 (["-L"], b"GNU General Public License"), (["-Q"], b"Usage: vok [options] [directory]\n")]
        for args, part in cases:
            with self.subTest(args=args):
                self.w.write("vok.go", "old\n")
                r = self.w.run(*args)
                self.assertEqual((r.rc, r.err), (0, b""), r)
                self.assertIn(part, r.out)
                self.assertEqual(self.script(), NULL_SCRIPT)
        r = self.w.run("-V")
        self.assertIn(b"Current locale uses CP65001 encoding.\n", r.out)
        self.assertNotIn(b"LOCALEDIR", r.out)


class ScriptFile(BashTestCase):
    """Where vok.go goes, its interpreter line, and the runs that leave it."""

    def test_the_interpreter_line_comes_from_BASH(self):
        cases = [({}, b"cd %s\n" % b(self.unique)),
                 ({"BASH": "/bin/bash"}, b"#!/bin/bash\ncd %s\n" % b(self.unique)),
                 ({"BASH": "c:/bin/bash.exe"}, b"#!c:/bin/bash.exe\ncd %s\n" % b(self.unique))]
        for env, script in cases:
            with self.subTest(env=env):
                r = self.w.run("unique1", env=env)
                self.assertEqual(r.rc, 0, r)
                self.assertEqual(self.script(), script)
                self.assertLandsIn(self.unique)
                r = self.w.run("nomatchxyz", env=env)
                self.assertEqual(self.script(), NULL_SCRIPT)

    def test_GN_touches_no_script_on_any_road(self):
        self.w.write("stack.vok", "0 0\n%s\n" % self.alpha)
        gone = os.path.join(self.w.tree, "gone")
        self.w.write_lines("extra.vok", [gone])
        roads = [["unique1"], ["-"], ["-c", self.gamma], ["nomatchxyz"], ["-V"], ["-h"], ["gone"], ["-a"]]
        for args in roads:
            with self.subTest(args=args):
                self.w.write("vok.go", "old\n")
                r = self.w.run("-GN", *args, cwd=self.gamma)
                self.assertEqual(r.rc, 0, r)
                self.assertEqual(self.script(), b"old\n")

    def test_G_puts_the_script_into_another_directory(self):
        for given in ("scripts", "scripts/", "new/deeper"):
            with self.subTest(given=given):
                directory = self.w.path(given.rstrip("/"))
                r = self.w.run("-G", self.w.path(given), "unique1")
                self.assertEqual((r.rc, r.out), (0, b"-> %s\n" % b(self.unique)), r)
                self.assertEqual(self.script(directory), b"cd %s\n" % b(self.unique))
                self.assertIsNone(self.script())
                self.assertLandsIn(self.unique, os.path.join(directory, "vok.go"))
        self.assertIn(b"Vok: creating directory %s" % b(self.w.path("new")), r.err)

    def test_a_script_that_cannot_be_written(self):
        os.makedirs(self.w.path("vokhome", "vok.go"))
        r = self.w.run("nomatchxyz")
        self.assertEqual(r.rc, 0, r)
        self.assertIn(b"Vok: error: Unable to write file %s/vok.go" % b(self.w.vokhome), r.err)
        r = self.w.run("unique1")
        self.assertEqual((r.rc, r.out), (0, b"-> %s\n" % b(self.unique)), r)
        self.assertIn(b"Unable to write file", r.err)
        self.assertEqual(self.w.read("stack.vok"), b"0 0\n%s\n" % b(self.unique))

    def test_the_error_end_leaves_the_old_script(self):
        too_long = "/" + "h" * 1008
        cases = [{"HOME": too_long}, {"VOKHOME": too_long}, {"VOKUSERSHOME": "/" + "u" * 1027}]
        for env in cases:
            with self.subTest(env={k: len(v) for k, v in env.items()}):
                self.w.write("vok.go", "old\n")
                before = self.w.snapshot()
                r = self.w.run("unique1", env=env)
                self.assertEqual((r.rc, r.out), (1, b""), r)
                self.assertTrue(r.err.startswith(b"Vok: error: Value of environment variable"), r)
                self.assertEqual(self.w.snapshot(), before)

    def test_the_locale_directory_is_not_read(self):
        r = self.w.run("unique1", env={"VOKLOCALEDIR": "/" + "l" * 2000})
        self.assertGoneTo(r, self.unique)


class DriveFlag(BashTestCase):
    """The nothing-to-do script names the drive selected in the run, except
    at the ends of the option walk. On this host the one drive is c:."""

    def setUp(self):
        super().setUp()
        (self.rel,) = self.w.mkdirs("rel/sub")
        self.w.write_lines("rtdata.vok", ["sub"], os.path.dirname(self.rel))
        self.drive = ["+n", "c:" + os.path.dirname(self.rel)]  # selects drive c:

    def test_the_drive_flag_value_of_each_end(self):
        stack = "1 1\n%s\n%s\n" % (self.alpha, self.beta)
        tree = self.w.read("treedata.vok")
        gone = os.path.join(self.w.tree, "gone")
        self.w.write_lines("extra.vok", [gone])
        rows = [
            # args, standard input, the script with drive c: selected before
            (["-h"], b"", NULL_SCRIPT), (["--help"], b"", NULL_SCRIPT), (["-Q"], b"", NULL_SCRIPT),
            (["-V"], b"", NULL_SCRIPT), (["--version"], b"", NULL_SCRIPT), (["-L"], b"", NULL_SCRIPT),
            (["-l", "myalias"], b"", NULL_SCRIPT), (["-l", "two words"], b"", NULL_SCRIPT),
            (["-o", "="], b"", NULL_SCRIPT), (["-o", "="], b"9\n", NULL_SCRIPT),
            (["nomatchxyz"], b"", b"cd .\n"), (["-od", "nomatchxyz"], b"", b"cd .\n"),
            (["-o", "proj"], b"", b"cd .\n"), (["-o", "proj"], b"7\n", b"cd .\n"),
            (["-od", "proj"], b"", b"cd .\n"), (["-od", "unique1"], b"", b"cd .\n"),
            (["-c", "-od", self.gamma], b"", b"cd .\n"),
            (["-gd", "proj"], b"", b"cd .\n"), (["-g"], b"", b"cd .\n"),
            (["-a"], b"", b"cd .\n"), (["-b"], b"", b"cd .\n"),
            (["-x", "/none", "-S", self.alpha], b"", b"cd .\n"),
            (["gone"], b"", b"cd .\n"),
        ]
        for args, typed, script in rows:
            for selected in (False, True):
                with self.subTest(args=args, typed=typed, drive_selected=selected):
                    for name in ("ban.vok", "alias.vok"):
                        if self.w.read(name) is not None:
                            os.remove(self.w.path("vokhome", name))
                    self.w.write("treedata.vok", tree)
                    self.w.write("stack.vok", stack)
                    self.w.write("vok.go", "old\n")
                    words = (self.drive if selected else []) + args
                    r = self.w.run(*words, stdin=typed, cwd=self.gamma)
                    self.assertEqual(r.rc, 0, r)
                    self.assertEqual(self.script(), script if selected else NULL_SCRIPT, r)

    def test_a_drive_in_the_pattern_or_the_match(self):
        self.w.write_lines("treedata.vok", ["c:" + self.unique, "c:" + os.path.join(self.w.tree, "gone")])
        cases = [(["c:nomatchxyz"], b"cd .\n"), (["unique1"], b"cd . ; cd %s\n" % b(self.unique)),
                 (["gone"], b"cd .\n"), (["-c", "c:" + self.gamma], b"cd . ; cd %s\n" % b(self.gamma)),
                 (["-l", "myalias", "c:x"], NULL_SCRIPT)]
        for args, script in cases:
            with self.subTest(args=args):
                r = self.w.run(*args, cwd=self.gamma)
                self.assertEqual(r.rc, 0, r)
                self.assertEqual(self.script(), script, r)


class DriveOption(BashTestCase):
    """-d DRIVE moves the stack file and the go-script to DRIVE until the
    stack is read. Drive c: is the only drive here: on drive e: the run can
    neither read nor write them. Fault guarded: "e:/stack.vok" went to the
    host as it stood and named a folder "e:" in the current directory; each
    test here puts such a folder, with files, where the run starts, and it
    must stay untouched."""

    def guard_host_root(self):
        """Without a home the files lie at the root of drive c:, the host's
        root; a run that fails to move them must not leave them there."""
        def check(root_file):
            if os.path.exists(root_file):
                os.remove(root_file)
                self.fail("%s was written" % root_file)

        for name in ("vok.go", "stack.vok"):
            root_file = os.path.join("/", name)
            if not os.path.exists(root_file):
                self.addCleanup(check, root_file)

    def decoy(self, work, *paths):
        """A folder "e:" in work holding a stack file and a script at each
        path (host paths, as they would lie on drive e:); what it holds."""
        stack = "1 1\n%s\n%s\n" % (self.alpha, self.beta)
        for path in paths:
            here = os.path.join(work, "e:" + path)
            os.makedirs(here, exist_ok=True)
            self.w.write("stack.vok", stack, here)
            self.w.write("vok.go", "cd /decoy\n", here)
        return self.files_in(work)

    def files_in(self, work):
        made = {}
        for d, _, names in os.walk(work):
            for n in names:
                with open(os.path.join(d, n), "rb") as f:
                    made[os.path.join(d, n)] = f.read()
        return made

    def test_d_without_a_home_moves_both_files_to_a_missing_drive(self):
        self.guard_host_root()
        work = self.w.path("work")
        os.makedirs(work)
        mine = self.w.write_lines("mine.vok", [self.unique], self.w.root)
        before = self.decoy(work, "")
        unset = ("HOME", "VOKHOME")
        r = self.w.run("-d", "e", "-f", mine, "nomatchxyz", unset=unset, cwd=work)
        self.assertEqual((r.rc, r.out), (0, NOT_FOUND % b"nomatchxyz"), r)
        self.assertEqual(r.err, b"Vok: error: Unable to write file e:/vok.go: No such file or directory\n", r)
        # the stack on e: is not there: "-" goes home (the root, without one)
        r = self.w.run("-d", "e", "-f", mine, "-", unset=unset, cwd=work)
        self.assertEqual((r.rc, r.out), (0, b"-> /\n"), r)
        self.assertEqual(r.err, b"Vok: error: Unable to write file e:/stack.vok: No such file or directory\n"
                         b"Vok: error: Unable to write file e:/vok.go: No such file or directory\n", r)
        self.assertEqual(self.files_in(work), before)
        # a later -G sets the whole path again
        r = self.w.run("-d", "e", "-G", self.w.path("g"), "-f", mine, "unique1", unset=unset, cwd=work)
        self.assertEqual(self.w.read("vok.go", self.w.path("g")), b"cd %s\n" % b(self.unique))
        self.assertLandsIn(self.unique, self.w.path("g", "vok.go"))
        self.assertEqual(self.files_in(work), before)

    def test_d_moves_only_paths_that_begin_with_a_drive(self):
        # With a home the program-file paths have no drive, and -d leaves
        # them where they are; a path with a drive moves to drive e:, which
        # does not exist here (None).
        work = self.w.path("work")
        home_stack, home_script = self.w.path("vokhome", "stack.vok"), self.w.path("vokhome", "vok.go")
        scripts = self.w.path("scripts")
        on_c = {"VOKSTACKFILE": "c:" + home_stack}
        stack = "1 1\n%s\n%s\n" % (self.alpha, self.beta)

        rows = [
            # args, environment, where (on the host) the stack file is read and saved and the script goes
            (["-d", "e", "-"], {}, home_stack, home_script),
            (["-d", "e", "-"], {"VOKSTACKFILE": home_stack}, home_stack, home_script),
            (["-d", "e", "-"], on_c, None, home_script),
            (["-G", "c:" + scripts, "-d", "e", "-"], {}, home_stack, None),
            (["-G", "c:" + scripts, "-d", "e", "-"], on_c, None, None),
            # C: is the drive whose root is the host's
            (["-G", "c:" + scripts, "-d", "C", "-"], on_c, home_stack, scripts + "/vok.go"),
            (["-G", "c:" + scripts, "-", "-d", "e"], on_c, home_stack, scripts + "/vok.go"),
            (["-G", "c:" + scripts, "-d", "/", "-"], on_c, home_stack, scripts + "/vok.go"),
        ]
        for args, env, stack_file, script in rows:
            with self.subTest(args=args, env=env):
                shutil.rmtree(work, ignore_errors=True)
                shutil.rmtree(scripts, ignore_errors=True)
                if os.path.exists(home_script):
                    os.remove(home_script)
                self.w.write("stack.vok", stack)
                os.makedirs(work)
                before = self.decoy(work, os.path.dirname(home_stack), scripts)
                r = self.w.run(*args, env=env, cwd=work)
                # without the stack, "-" goes home
                target = self.alpha if stack_file else self.w.home
                self.assertEqual((r.rc, r.out), (0, b"-> %s\n" % b(target)), r)
                failures = []  # the directories on the way are tried, and fail as well
                if stack_file is None:
                    failures.append(b"Vok: error: Unable to write file e:%s: No such file or directory" % b(home_stack))
                    self.assertEqual(self.w.read("stack.vok"), stack.encode())
                else:
                    self.assertEqual(self.w.read("stack.vok"), b"1 0\n%s\n%s\n" % (b(self.alpha), b(self.beta)))
                if script is None:
                    failures.append(b"Vok: error: Unable to write file e:%s/vok.go: No such file or directory" %
                                    b(scripts))
                else:
                    self.assertEqual(self.w.read("vok.go", os.path.dirname(script)), b"cd %s\n" % b(target))
                self.assertEqual([line for line in r.err.splitlines() if b"Unable to write" in line], failures, r)
                # nothing is made or changed where the run started
                self.assertEqual(self.files_in(work), before)

    def test_d_after_a_stack_operation_changes_nothing(self):
        self.w.write("stack.vok", "1 1\n%s\n%s\n" % (self.alpha, self.beta))
        r = self.w.run("-", "-d", "e", cwd=self.w.root)
        self.assertEqual((r.rc, r.out), (0, b"-> %s\n" % b(self.alpha)), r)
        self.assertEqual(self.script(), b"cd %s\n" % b(self.alpha))
        self.assertEqual(self.w.read("stack.vok"), b"1 0\n%s\n%s\n" % (b(self.alpha), b(self.beta)))
        self.assertEqual(sorted(os.listdir(self.w.root)), ["home", "tree", "vokhome"])


class TreeRoads(BashTestCase, vok_e2e.TreeRoads):
    """The tree dump and the browser's plain end, in bytes."""

    script_name = "vok.go"
    null_script = NULL_SCRIPT

    def enc(self, s):
        return os.fsencode(s)

    def program(self):
        return VOK


class TerminalMessages(BashTestCase, vok_e2e.TerminalMessages):
    """The one terminal rule in the byte edition (a UTF-8 locale)."""

    def program(self):
        return VOK


def main():
    global VOK
    argv = list(sys.argv)
    VOK = take_program(argv, "vok_bash_e2e.py")
    unittest.main(argv=argv)


if __name__ == "__main__":
    main()
