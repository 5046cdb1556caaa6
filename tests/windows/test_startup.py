"""Start-up under Wine: the main window, the data folder, a fatal failure."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import IDENTIFIER, MAIN_WINDOW_CLASS, MUTEX, WineTestCase  # noqa: E402


class StartupTest(WineTestCase):
    def data_folder(self):
        return os.path.join(self.session.local_app_data(), IDENTIFIER)

    def test_main_window_and_data_folder(self):
        s = self.session
        # A placement that an earlier test left behind would move the window.
        s.reg_delete(r"HKCU\Software\Tovrel\Mirvo", "MainWindow")
        folder = self.data_folder()
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        s.start_first_copy()
        self.assertTrue(os.path.isdir(folder))
        # The tray comes with the set-up step; the window shows once its web view exists.
        window = s.wait_for(lambda: (s.window(MAIN_WINDOW_CLASS) or {}).get("visible") and s.window(MAIN_WINDOW_CLASS),
                            30, "the window to show")
        self.assertEqual(window["title"], "Mirvo")
        self.assertEqual((window["client_width"], window["client_height"]), (1200, 800))
        # Centred on the 1600 x 1000 Xvfb screen (there is no taskbar under Xvfb).
        self.assertLessEqual(abs(window["x"] * 2 + window["width"] - 1600), 1)
        self.assertLessEqual(abs(window["y"] * 2 + window["height"] - 1000), 1)

    def test_minimized_start_creates_the_window_hidden(self):
        s = self.session
        s.start_first_copy("--minimized")
        self.assertFalse(s.window(MAIN_WINDOW_CLASS)["visible"])

    def test_data_folder_that_cannot_be_created_is_fatal(self):
        s = self.session
        folder = self.data_folder()
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        with open(folder, "w") as f:  # a file where the folder belongs
            f.write("not a folder")
        self.addCleanup(os.remove, folder)
        code, err = s.finish(s.launch())
        self.assertEqual(code, 9)
        self.assertEqual(err.strip().splitlines()[-1].split(": ")[:2],
                         ["Failed to setup app", "error encountered during setup hook"])
        self.assertIn("(os error 183)", err)
        self.assertEqual(s.probe("mutex", MUTEX), "missing")


if __name__ == "__main__":
    unittest.main()
