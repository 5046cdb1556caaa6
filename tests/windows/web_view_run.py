"""mirvo.exe on the WebView2 runtime test double: one run with its own call
log, playback script and fake xdg-open (see webview2/README.md)."""

import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "webview2"))
from double_log import read_log  # noqa: E402
from wine_constants import MUTEX  # noqa: E402

KEY_IN_BRIDGE_SCRIPT = re.compile(rb"var key = '([0-9a-f]{32})';")


def to_windows(path):
    return "Z:" + path.replace("/", "\\")


class Run:
    """One mirvo.exe on the double, with its own log, script and fake xdg-open
    and xdg-email (Wine hands mailto: addresses to the latter); both record
    the address they get."""

    def __init__(self, session, script=None, args=(), extra_env=None, wait_for_tray=True):
        self.session = session
        self.work = tempfile.mkdtemp(prefix="mirvo-web-view-")
        self.log_path = os.path.join(self.work, "log.txt")
        self.opened_path = os.path.join(self.work, "opened.txt")
        bin_dir = os.path.join(self.work, "bin")
        os.mkdir(bin_dir)
        for name in ("xdg-open", "xdg-email"):
            opener = os.path.join(bin_dir, name)
            with open(opener, "w") as f:
                f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened_path}'\n")
            os.chmod(opener, 0o755)
        self.env = dict(session.env)
        self.env["PATH"] = f"{bin_dir}:{self.env['PATH']}"
        self.env["MIRVO_WEBVIEW2_DOUBLE_LOG"] = to_windows(self.log_path)
        # The double notes whether the single-instance mutex still exists when the browser exits.
        self.env["MIRVO_WEBVIEW2_DOUBLE_WATCH_MUTEX"] = MUTEX
        if script is not None:
            script_path = os.path.join(self.work, "script.txt")
            with open(script_path, "w") as f:
                f.write(script)
            self.env["MIRVO_WEBVIEW2_DOUBLE_SCRIPT"] = to_windows(script_path)
        self.env.update(extra_env or {})
        self.process = (session.start_first_copy(*args, env=self.env) if wait_for_tray
                        else session.launch(*args, env=self.env))

    def log(self):
        return read_log(self.log_path) if os.path.exists(self.log_path) else []

    def events(self, name):
        return [record for event, record in self.log() if event == name]

    def opened(self):
        if not os.path.exists(self.opened_path):
            return []
        with open(self.opened_path) as f:
            return f.read().splitlines()

    def bridge_key(self):
        def key_in_scripts():
            for script in self.events("add_script"):
                found = KEY_IN_BRIDGE_SCRIPT.search(script["text"])
                if found:
                    return found.group(1).decode()
        return self.session.wait_for(key_in_scripts, what="the bridge script")

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)
