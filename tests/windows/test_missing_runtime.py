"""No WebView2 runtime: the task dialog, its link, and the fatal end after it."""

import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import (HERE, MAIN_WINDOW_CLASS, RUNTIME_KEY, RUNTIME_DOUBLE_INSTALLER, TRAY_CLASS, WM_CLOSE,  # noqa: E402
                          WineTestCase, require_tool)

DOWNLOAD_PAGE = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
EXPECTED_TEXT = ("Could not find the WebView2 Runtime.\n\n"
                 f'Make sure it is installed or download it from <a href="{DOWNLOAD_PAGE}">{DOWNLOAD_PAGE}</a>\n\n'
                 "You may have it installed on another user account, but it is not available for this one.\n")
WIDTH, HEIGHT = 1600, 1000  # the Xvfb screen of wine_env.sh


class MissingRuntimeTest(WineTestCase):
    def setUp(self):
        super().setUp()
        require_tool("import")
        require_tool("xdotool")
        s = self.session
        s.run(["reg", "delete", RUNTIME_KEY, "/v", "EBWebView", "/f", "/reg:32"])
        if os.path.isfile(RUNTIME_DOUBLE_INSTALLER):
            self.addCleanup(subprocess.run, ["bash", RUNTIME_DOUBLE_INSTALLER, s.env["MIRVO_WINE_ENV"]],
                            env=s.env, capture_output=True)
        # A fake xdg-open first on PATH records what Wine's shell hands to the desktop.
        self.bin = tempfile.mkdtemp(prefix="mirvo-xdg-")
        self.opened = os.path.join(self.bin, "opened.txt")
        script = os.path.join(self.bin, "xdg-open")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{self.opened}'\n")
        os.chmod(script, stat.S_IRWXU)

    def link_pixel(self, dialog):
        """A pixel of the blue link text inside the dialog on the screen, or None."""
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.session.env,
                              capture_output=True).stdout
        for y in range(max(dialog["y"], 0), min(dialog["y"] + dialog["height"], HEIGHT)):
            row = shot[y * WIDTH * 3:(y + 1) * WIDTH * 3]
            for x in range(max(dialog["x"], 0), min(dialog["x"] + dialog["width"], WIDTH)):
                r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
                if b > 180 and r < 90 and 60 < g < 200:
                    return x, y
        return None

    def test_dialog_link_and_fatal_end(self):
        s = self.session
        env = dict(s.env, PATH=self.bin + os.pathsep + s.env["PATH"])
        process = s.launch(env=env)
        s.wait_for(lambda: s.window("#32770", "Error"), 30, "the task dialog")

        lines = s.probe("children", "Error").split("\n")
        texts = dict(line.split("\t", 1) for line in lines if "\t" in line)
        self.assertEqual(texts.get("Button"), "OK")
        # The probe prints one line per child; the link control's text runs over several lines.
        link_control = "\n".join(lines[[i for i, l in enumerate(lines) if l.startswith("SysLink\t")][0]:])
        self.assertTrue(link_control.startswith("SysLink\t" + EXPECTED_TEXT), link_control)

        # The dialog may still move or grow after it first appears: look where it is now.
        def link_on_screen():
            current = s.window("#32770", "Error")
            return current and self.link_pixel(current)
        try:
            pixel = s.wait_for(link_on_screen, 10, "the link to be drawn")
        except AssertionError as error:
            shot = os.path.join(tempfile.gettempdir(), "mirvo-missing-runtime.png")
            subprocess.run(["import", "-window", "root", shot], env=s.env)
            raise AssertionError(f"{error}; dialog {s.window('#32770', 'Error')}, screen saved to {shot}") from None
        subprocess.run(["xdotool", "mousemove", str(pixel[0]), str(pixel[1] + 1), "click", "1"], env=s.env, check=True)
        s.wait_for(lambda: os.path.exists(self.opened), 15, "the link to reach xdg-open")
        with open(self.opened) as f:
            self.assertEqual(f.read().split("\n")[0], DOWNLOAD_PAGE)
        time.sleep(0.5)
        self.assertIsNone(process.poll(), "the dialog stays after the link")
        self.assertIsNotNone(s.window("#32770", "Error"))

        s.post("#32770", WM_CLOSE)  # closable like Escape or the close box
        code, err = s.finish(process)
        self.assertEqual(code, 9)  # fail-fast 0xC0000409, low 8 bits
        self.assertIn("Failed to setup app: error encountered during setup hook: ", err)
        self.assertIsNone(s.window(TRAY_CLASS))
        self.assertIsNone(s.window(MAIN_WINDOW_CLASS))


if __name__ == "__main__":
    unittest.main()
