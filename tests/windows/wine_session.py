"""Shared pieces of the Wine tests: the session made by wine_env.sh, the
programs of the Windows build, and ways to run and watch them.

As a script: `wine_session.py setup DIR` starts the session (and installs the
WebView2 runtime test double when its installer exists); `teardown DIR` ends it.
"""

import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_ENV_SH = os.path.join(HERE, "wine_env.sh")
RUNTIME_DOUBLE_INSTALLER = os.path.join(HERE, "webview2", "install.sh")

sys.path.insert(0, HERE)
# The shared names, offered here too so that a test imports from one place.
from wine_constants import *  # noqa: E402,F401,F403


def fail(message):
    raise SystemExit("wine test: " + message)


def require_tool(name):
    if shutil.which(name) is None:
        fail(f"'{name}' is missing; scripts/setup.sh installs it")


def windows_build_dir():
    path = os.environ.get("MIRVO_WINDOWS_BUILD_DIR") or os.path.join(HERE, "..", "..", "build", "windows")
    return os.path.abspath(path)


def windows_program(name):
    path = os.path.join(windows_build_dir(), name)
    if not os.path.isfile(path):
        fail(f"{path} does not exist: build the Windows preset first "
             f"(cmake --preset windows && cmake --build --preset windows)")
    return path


def session_env():
    directory = os.environ.get("MIRVO_WINE_ENV")
    if not directory:
        fail("MIRVO_WINE_ENV is not set: run the Wine tests through ctest (fixture wine_env)")
    env_file = os.path.join(directory, "env.sh")
    if not os.path.isfile(env_file):
        fail(f"{env_file} is missing: the fixture wine_env did not start the session")
    env = dict(os.environ)
    with open(env_file) as f:
        for line in f:
            line = line.strip()
            if line.startswith("export "):
                key, _, value = line[len("export "):].partition("=")
                env[key] = value.strip("'")
    return env


class Session:
    """One test's view of the shared Wine session."""

    def __init__(self):
        require_tool("wine")
        self.env = session_env()
        self.exe = windows_program("mirvo.exe")
        self.probe_exe = windows_program("mirvo_probe.exe")
        self.prefix = self.env["WINEPREFIX"]
        self.launched = []

    # -- programs -------------------------------------------------------------

    def run(self, args, env=None, timeout=60):
        return subprocess.run(["wine"] + args, env=env or self.env, capture_output=True, timeout=timeout)

    def launch(self, *args, env=None):
        """Starts mirvo.exe in the background; stderr is kept for the test."""
        process = subprocess.Popen(["wine", self.exe, *args], env=env or self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.launched.append(process)
        return process

    # Longer than the probe's own longest wait (a 10 s WM_COPYDATA timeout).
    PROBE_TIMEOUT = 15

    def probe(self, *args):
        try:
            result = self.run([self.probe_exe, *[str(a) for a in args]], timeout=self.PROBE_TIMEOUT)
        except subprocess.TimeoutExpired:
            # A wine start-up that stalls now and then while another process
            # starts; callers poll, so "no answer" only delays them.
            return ""
        return result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").rstrip("\n")

    def window(self, window_class, title=None):
        """The probe's description of a top-level window, or None."""
        line = self.probe("window", window_class, *([title] if title is not None else []))
        if not line.startswith("found "):
            return None
        parts = line.split(" ", 12)
        return {
            "visible": parts[2] == "1", "iconic": parts[3] == "1",
            "x": int(parts[4]), "y": int(parts[5]), "width": int(parts[6]), "height": int(parts[7]),
            "client_width": int(parts[8]), "client_height": int(parts[9]),
            "style": int(parts[10], 16), "ex_style": int(parts[11], 16),
            "title": parts[12] if len(parts) > 12 else "",
        }

    def popup_menu(self):
        """The open popup menu of mirvo.exe: its screen rectangle and (text, checked, enabled) per item, or None."""
        lines = self.probe("menu", TRAY_CLASS).split("\n")
        if not lines[0].startswith("found "):
            return None
        x, y, width, height = (int(v) for v in lines[0].split()[1:5])
        items = [line.split("\t") for line in lines[1:]]
        return {"x": x, "y": y, "width": width, "height": height,
                "items": [(text, checked == "1", enabled == "1") for text, checked, enabled in items]}

    def post(self, window_class, message, wparam=0, lparam=0):
        return self.probe("post", window_class, hex(message), wparam, lparam)

    def send(self, window_class, message, wparam=0, lparam=0):
        """Returns once the window has handled the message: "sent", "timeout" or "missing"."""
        return self.probe("send", window_class, hex(message), wparam, lparam)

    def wait_for(self, condition, timeout=20.0, what="condition"):
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.1)

    def start_first_copy(self, *args, env=None):
        """Launches mirvo.exe and waits until its tray icon exists (set-up done)."""
        process = self.launch(*args, env=env)
        self.wait_for(lambda: process.poll() is not None or self.window(TRAY_CLASS), 30, "the first copy's tray")
        if process.poll() is not None:
            _, err = process.communicate()
            raise AssertionError(f"mirvo.exe ended with {process.returncode}: {err.decode('utf-8', 'replace')}")
        return process

    def finish(self, process, timeout=20):
        out, err = process.communicate(timeout=timeout)
        return process.returncode, err.decode("utf-8", "replace")

    def kill_all(self):
        for process in self.launched:
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
                process.wait()
        self.launched.clear()
        # The next launch must see no copy: wait for the mutex to go with its
        # holder. The budget leaves room for a stalled probe and another try.
        self.wait_for(lambda: self.probe("mutex", MUTEX) == "missing", 2 * self.PROBE_TIMEOUT + 10,
                      "the mutex to be released")

    # -- the registry --------------------------------------------------------

    def reg_query(self, key, name):
        """The (type, data) of a registry value, or None."""
        result = self.run(["reg", "query", key, "/v", name], timeout=30)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) >= 2 and fields[0] == name and fields[1].startswith("REG_"):
                return fields[1], fields[2] if len(fields) == 3 else ""
        return None

    def reg_delete(self, key, name):
        self.run(["reg", "delete", key, "/v", name, "/f"], timeout=30)

    def local_app_data(self):
        user = os.environ.get("USER") or "root"
        return os.path.join(self.prefix, "drive_c", "users", user, "AppData", "Local")


class WineTestCase(unittest.TestCase):
    """Each test starts with no copy running and ends its own copies."""

    def setUp(self):
        self.session = Session()
        self.session.kill_all()
        self.addCleanup(self.session.kill_all)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "setup":
        require_tool("wine")
        require_tool("Xvfb")
        subprocess.run(["bash", WINE_ENV_SH, "start", sys.argv[2]], check=True)
        if os.path.isfile(RUNTIME_DOUBLE_INSTALLER):
            subprocess.run(["bash", RUNTIME_DOUBLE_INSTALLER, sys.argv[2]], check=True)
        return
    if len(sys.argv) == 3 and sys.argv[1] == "teardown":
        subprocess.run(["bash", WINE_ENV_SH, "stop", sys.argv[2]], check=True)
        return
    fail("usage: wine_session.py setup|teardown DIR")


if __name__ == "__main__":
    main()
