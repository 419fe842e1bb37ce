#!/usr/bin/env python3
"""The command-prompt edition's go-script run by a real cmd.exe (wine's).

    vok_wine_cmd.py --vok PATH/TO/vok-win32 --wine-prefix DIR

For every name of the table below, a directory of that name is made and the
built program is run as a user runs it (`vok -c DIR`, with the script put
into a folder of its own by -G), once in a UTF-8 locale (a script without
"chcp" lines) and once in the C locale (the script switches the code page
around its change of directory). One wine session then runs a driver batch
file that calls every script from a start directory, as the wrapper vok.bat
does, and writes the directory cmd.exe is in after each. The test checks
that cmd.exe lands exactly in each directory and runs nothing else: a name
that broke out of its quotes would run the batch file "vokran" (it lies in
the start directory and on PATH) or expand the variable "vokname", which
holds a call of it.

The names hold only ASCII: wine's cmd.exe reads a batch file in its own code
page whatever "chcp" says, so a name outside ASCII would be read wrongly by
the interpreter, not by the script, and cannot be checked this way. Nor do
they hold the characters a Windows name cannot hold (" * : < > ? \\ |),
which wine shows under other names. The paths carry no drive: drive C: is
the host root for the program, but wine's C: is its own folder, so the
scripts run from drive Z:, wine's name for the host root.

Exit status: 0 passed, 1 a failure, 77 wine is not installed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# Directory names with the characters cmd.exe acts on, inside and outside
# double quotes: & ^ ( ) % ! ; , = and blanks, percent forms of variables,
# arguments and modifiers, and other punctuation.
NAMES = [
    "a b", "two  spaces", "a&b", "&vokran", "a & vokran", "a&&vokran", "a^b", "^", "^&vokran",
    "(paren)", "a)b", ")&vokran", "50%", "%%", "%1", "%0", "%~dp0", "%vokname%", "a%vokname%b",
    "%vokname", "100%% done", "!vokname!", "!bang", "a;b", "a,b", "a=b", "'single'", "`back`", "@at",
    "~tilde", "[set]", "{brace}", "+plus", "#hash", "$dollar", "-dash", "a.b.c",
]
# The locales the program writes the script in: UTF-8 (no chcp lines) and
# ASCII (chcp 65001 before the change, back to the old page after it).
LOCALES = ["C.UTF-8", "C"]


class Failure(Exception):
    pass


def windows_path(path):
    """The host path as wine's cmd.exe shows it: drive Z: is the host root."""
    return "Z:" + path.replace("/", "\\")


def run_program(vok, root, directory, script_dir, locale):
    """Runs `vok -c directory` with the script written into script_dir."""
    env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(root, "home"), "VOKHOME": os.path.join(root, "vokhome"),
           "LC_ALL": locale}
    p = subprocess.run([vok, "-G", script_dir, "-c", directory], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       env=env, cwd=root, timeout=60)
    if p.returncode != 0 or p.stdout != ("-> %s\n" % directory).encode():
        raise Failure("vok -c %r: status %d, output %r, errors %r" % (directory, p.returncode, p.stdout, p.stderr))
    if not os.path.isfile(os.path.join(script_dir, "vokgo.bat")):
        raise Failure("vok -c %r wrote no vokgo.bat" % directory)


def batch(lines):
    return "".join(line + "\r\n" for line in lines)


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vok", required=True)
    parser.add_argument("--wine-prefix", required=True)
    args = parser.parse_args()
    wine = shutil.which("wine")
    if wine is None:
        print("wine is not installed: the go-script was not run in cmd.exe, skipped "
              "(tools/install-deps.sh --test installs wine)")
        return 77
    vok = os.path.abspath(args.vok)
    prefix = os.path.abspath(args.wine_prefix)

    # a plain name for the root: the driver's own paths need no quoting
    root = os.path.realpath(tempfile.mkdtemp(prefix="vokwine"))
    wine_env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(root, "home"), "WINEPREFIX": prefix,
                "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=d", "LANG": "C.UTF-8"}
    try:
        for d in ("home", "vokhome", "start", "dirs", "scripts"):
            os.makedirs(os.path.join(root, d))
        start, ran, out = (os.path.join(root, n) for n in ("start", "ran.txt", "out.txt"))
        write(os.path.join(start, "vokran.bat"), batch(["@echo ran>> %s" % windows_path(ran)]))

        expected, driver = [], ["@echo off", "set \"PATH=%s;%%PATH%%\"" % windows_path(start),
                                "set \"vokname=x&vokran\""]
        for i, name in enumerate(NAMES):
            directory = os.path.join(root, "dirs", name)
            os.makedirs(directory)
            for locale in LOCALES:
                script_dir = os.path.join(root, "scripts", "%02d-%s" % (i, locale))
                run_program(vok, root, directory, script_dir, locale)
                driver += ["cd /d %s" % windows_path(start),
                           "call %s" % windows_path(os.path.join(script_dir, "vokgo.bat")),
                           "cd >> %s" % windows_path(out)]
                expected.append((name, locale, windows_path(directory)))
        # the last chcp's status is no concern here (wine knows fewer code
        # pages than Windows); a status other than 0 means wine failed
        write(os.path.join(root, "driver.bat"), batch(driver + ["exit /b 0"]))

        # one session for the whole table
        with open(os.path.join(root, "wine.out"), "wb") as so, open(os.path.join(root, "wine.err"), "wb") as se:
            p = subprocess.run([wine, "cmd", "/c", windows_path(os.path.join(root, "driver.bat"))],
                               stdin=subprocess.DEVNULL, stdout=so, stderr=se, env=wine_env, cwd=root,
                               timeout=240)
        with open(os.path.join(root, "wine.err"), "rb") as f:
            errors = [l for l in f.read().decode("ascii", "replace").splitlines()
                      if l.strip() and not l.startswith("wine:")]
        landed = []
        if os.path.exists(out):
            with open(out, "rb") as f:
                landed = f.read().decode("ascii", "replace").splitlines()

        failures = []
        if p.returncode != 0:
            failures.append("wine cmd ended with status %d" % p.returncode)
        if errors:
            failures.append("cmd.exe complained:\n  " + "\n  ".join(errors))
        if os.path.exists(ran):
            failures.append("a script ran vokran")
        for k, (name, locale, want) in enumerate(expected):
            got = landed[k] if k < len(landed) else "(nothing)"
            if got != want:
                failures.append("%r in %s: cmd.exe is in %r, not %r" % (name, locale, got, want))
        if len(landed) != len(expected):
            failures.append("%d directories written for %d scripts" % (len(landed), len(expected)))
        if failures:
            raise Failure("\n".join(failures))
        print("cmd.exe landed in all %d directories (%d names, %d locales)" %
              (len(expected), len(NAMES), len(LOCALES)))
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    finally:
        # the session's server would outlive the test otherwise
        subprocess.run(["wineserver", "-k"], env=wine_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
