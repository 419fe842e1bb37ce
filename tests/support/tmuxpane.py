"""The tmux side of the screen tests: a tmux server on a private socket (no
user configuration) running one command in a detached session of a fixed
size, keys sent to its pane, the pane captured, and polling until the pane
or a file reaches the state a test waits for (no fixed delays).

A script imports it after putting this folder on its path:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
"""
import os
import subprocess
import time

TIMEOUT = 15.0  # seconds for the pane to reach a state
POLL = 0.02


class Failure(AssertionError):
    """A check that failed, or a state the pane never reached."""


def lit(text):
    """Keys typed as they stand."""
    return ["-l", text]


def key(*names):
    """tmux key names (Enter, Escape, C-e, BSpace, F1, ...)."""
    return list(names)


class Step:
    """One step of a screen case: keys sent, then a screen or a marker awaited."""

    def __init__(self, send, screen=None, marker=None):
        self.send = send  # send-keys arguments, or None for no key
        self.screen = screen  # expected screen file name
        self.marker = marker  # text the pane must show


class Tmux:
    """One tmux server on a private socket; target: the session its commands
    address (None: the only one)."""

    def __init__(self, socket, target=None):
        self.socket = socket
        self.target = target

    def call(self, *args, check=True):
        """Runs one tmux command line on this server; its result, output as text."""
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args], check=check,
                              capture_output=True, encoding="utf-8", errors="replace", timeout=30)

    def _at(self):
        return ["-t", self.target] if self.target else []

    def start(self, size, command, cwd=None, env=None, options=()):
        """Starts the server with one detached session of size (columns, rows)
        running command, under `env -i` with env when env is given; options:
        (name, value) pairs of global options set before the command starts."""
        args = []
        if options:
            args = ["start-server", ";"]
            for name, value in options:
                args += ["set-option", "-g", name, value, ";"]
        args += ["new-session", "-d"]
        if self.target:
            args += ["-s", self.target]
        args += ["-x", str(size[0]), "-y", str(size[1])]
        if cwd is not None:
            args += ["-c", cwd]
        if env is not None:
            command = ["env", "-i"] + ["%s=%s" % kv for kv in sorted(env.items())] + list(command)
        self.call(*args, *command)

    def send(self, *keys):
        """send-keys arguments: tmux key names, or "-l" and a text typed as it stands."""
        self.call("send-keys", *self._at(), *keys)

    def capture(self, *options):
        """The pane's text; options are capture-pane's own (-e escapes, -J
        joined lines, -S - the scrolled-off lines too)."""
        return self.call("capture-pane", "-p", *self._at(), *options).stdout

    def show(self, name):
        """A format of the pane, such as "#{pane_pid}" or "#{pane_dead}"."""
        return self.call("display-message", "-p", *self._at(), name).stdout.strip()

    def kill(self):
        """Ends the server and what runs in it (no error if it has gone)."""
        self.call("kill-server", check=False)


def normalise(screen):
    """A captured screen without trailing blanks and blank last lines."""
    lines = [line.rstrip() for line in screen.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines) + "\n"


def wait_until(predicate, what, last, timeout=TIMEOUT, poll=POLL):
    """Polls predicate until it gives something other than None and returns
    that; after timeout seconds fails with what and last() (the pane)."""
    deadline = time.monotonic() + timeout
    while True:
        # the check after the deadline counts too: a capture slowed by load
        # that ends past it still shows the screen it waited for
        past = time.monotonic() >= deadline
        value = predicate()
        if value is not None:
            return value
        if past:
            break
        time.sleep(poll)
    raise Failure("timed out waiting for {}; pane was:\n{}".format(what, last()))


def read_line(path):
    """The stripped content of a file once it holds a whole line, else None."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        return None
    return text.strip() if text.endswith("\n") else None


def wait_for_exit(pid, timeout=20.0, poll=0.05):
    """Waits until the process has gone: bash writes its history file into
    the temporary home as it exits, after the tmux server has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(poll)
