#!/usr/bin/env python3
"""What `cmake --install` puts in place, used as a new Linux user would.

    vok_install.py --cmake CMAKE --build-dir BUILD --source-dir SOURCE Group

Install: installs the configured build below a temporary prefix whose name
holds a space and an apostrophe, checks the layout (bin holds the bash
edition alone; the other editions lie with their wrappers below
libexec/vok), then sources the installed share/vok/vok.bash in bash and zsh
with a PATH that does not hold the prefix, and checks that `vok NAME` moves
the shell: the one line in the rc file is all a user adds.

ConfigureWithoutTests: a configure with BUILD_TESTING=OFF succeeds where
GoogleTest cannot be found, and one with the tests fails there, so the check
can tell.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None  # the build and source folders, from the command line


def run(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, **kw)


def files_below(root):
    """Every file below root, as paths relative to it, sorted."""
    found = []
    for top, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(top, n), root) for n in names]
    return sorted(found)


class Install(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="vok-install-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.prefix = os.path.join(self.root, "my pre'fix")
        p = run([ARGS.cmake, "--install", ARGS.build_dir, "--prefix", self.prefix])
        self.assertEqual(0, p.returncode, p.stderr.decode())

    def test_layout(self):
        installed = files_below(self.prefix)
        self.assertEqual(["bin/vok-dos32-bash"], [f for f in installed if f.startswith("bin/")])
        self.assertIn("share/vok/vok.bash", installed)
        # the command prompt's wrapper runs the program that lies beside it
        self.assertIn("libexec/vok/cmd/vok-win32", installed)
        self.assertIn("libexec/vok/cmd/vok.bat", installed)
        # and so does the PowerShell function
        self.assertIn("libexec/vok/powershell/vok-win32-ps", installed)
        self.assertIn("libexec/vok/powershell/vok.ps1", installed)

    def test_one_line_in_the_rc_file_is_enough(self):
        home = os.path.join(self.root, "home")
        target = os.path.join(home, "projects", "somename")
        os.makedirs(target)
        function = os.path.join(self.prefix, "share", "vok", "vok.bash")
        for shell in (["bash", "--norc", "--noprofile"], ["zsh", "-f"]):
            if shutil.which(shell[0]) is None:
                continue
            with self.subTest(shell=shell[0]):
                # what a user's rc file holds, and a first jump in a new shell
                p = run(shell + ["-c", '. "$1"\ncd /\nvok somename >/dev/null\necho "rc=$?"; pwd -P', "sh",
                                 function],
                        env={"PATH": "/usr/bin:/bin", "HOME": home, "LC_ALL": "C.UTF-8"})
                self.assertEqual("rc=0\n%s\n" % target, p.stdout.decode(), p.stderr.decode())
                self.assertTrue(os.path.isfile(os.path.join(home, "treedata.vok")))


class ConfigureWithoutTests(unittest.TestCase):
    def configure(self, testing):
        build = tempfile.mkdtemp(prefix="vok-configure-")
        self.addCleanup(shutil.rmtree, build, True)
        # as on a machine without GoogleTest
        return run([ARGS.cmake, "-S", ARGS.source_dir, "-B", build, "-DBUILD_TESTING=" + testing,
                    "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"])

    def test_googletest_is_needed_only_for_the_tests(self):
        p = self.configure("OFF")
        self.assertEqual(0, p.returncode, p.stderr.decode())
        self.assertNotEqual(0, self.configure("ON").returncode)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
