#!/usr/bin/env python3
"""Checks that the source folders keep their layers, from the #include lines.

containers/ is the bottom: it includes only itself and config/. platform/
includes nothing of the database (database/) or the screens (ui/). The common
code (database/, ui/) includes no edition's folder (editions/) and no stand-in
(a shim/ folder): an edition's differences reach it through config/edition.h
and the interfaces the build links, the stand-ins through the platform layer.
Nor does the common code include the host's file headers (<fcntl.h>,
<dirent.h>, <sys/stat.h>, <sys/file.h>; <unistd.h> in database/): its locks,
new files, syncs and directory reads go through platform/hostfile.h and
platform/filesys.h, so they read the same in every edition. (The screens keep
<unistd.h> for the terminal tests of curses_screen.cpp.)

Prints every include that breaks a rule and exits 1; exits 0 when none does.
With --expect, exits 0 exactly when the files that break a rule are the
files named (the check's own test over a tree that breaks each rule once).
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')

HOST_FILE_HEADERS = ("fcntl.h", "dirent.h", "sys/stat.h", "sys/file.h")

# (folder, test of the included path, what the rule forbids)
RULES = [
    ("containers", lambda inc: not inc.startswith(("containers/", "config/")), "anything above the containers"),
    ("platform", lambda inc: inc.startswith(("database/", "ui/")), "the database or the screens"),
    ("database", lambda inc: inc.startswith("editions/") or "/shim/" in inc, "an edition's folder or a stand-in"),
    ("ui", lambda inc: inc.startswith("editions/") or "/shim/" in inc, "an edition's folder or a stand-in"),
]

# (folder, the host headers it must not include)
SYSTEM_RULES = [
    ("database", HOST_FILE_HEADERS + ("unistd.h",)),
    ("ui", HOST_FILE_HEADERS),
]

SOURCE_SUFFIXES = {".h", ".cpp"}


def sources(root, folder):
    """Yields (path, line number, line) for every line of the folder's sources."""
    for path in sorted((root / folder).rglob("*")):
        if path.suffix in SOURCE_SUFFIXES:
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                yield path, number, line


def broken_includes(root):
    """Yields (file, line number, included path, rule text) for every break."""
    for folder, forbidden, what in RULES:
        for path, number, line in sources(root, folder):
            match = INCLUDE.match(line)
            if match and forbidden(match.group(1)):
                yield path.relative_to(root), number, match.group(1), f"{folder}/ includes {what}"
    for folder, headers in SYSTEM_RULES:
        for path, number, line in sources(root, folder):
            match = SYSTEM_INCLUDE.match(line)
            if match and match.group(1) in headers:
                rule = f"{folder}/ calls the host's files past platform/hostfile.h"
                yield path.relative_to(root), number, f"<{match.group(1)}>", rule


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    parser.add_argument("--expect", nargs="+", metavar="FILE", help="the files that must be reported, no others")
    args = parser.parse_args()
    found = list(broken_includes(args.source_dir))
    for path, number, included, rule in found:
        shown = included if included.startswith("<") else f'"{included}"'
        print(f"{path}:{number}: includes {shown}: {rule}")
    if args.expect is not None:
        return 0 if sorted(str(f[0]) for f in found) == sorted(args.expect) else 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
