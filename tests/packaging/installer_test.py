"""The Windows installer under Wine, in a fresh prefix of its own: a silent
per-user install, the installed program on the WebView2 runtime double, an
update over the running copy, and silent uninstalls with and without the
user's data.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
import wine_session  # noqa: E402
from wine_session import IDENTIFIER, MAIN_WINDOW_CLASS, TRAY_CLASS, MUTEX, WM_COMMAND, COMMAND_AUTOSTART  # noqa: E402

VERSION = os.environ["MIRVO_VERSION"]
ENV_DIR = os.environ["MIRVO_INSTALLER_WINE_ENV"]
UNINSTALL_KEY = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{IDENTIFIER}"
# The program writes its Run value per machine where it may (Wine runs it
# elevated), else per user; the uninstaller removes it from either.
RUN_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run",
            r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run")


def build_installer():
    build_dir = wine_session.windows_build_dir()
    if not os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
        wine_session.fail(f"{build_dir} is not a configured Windows build (cmake --preset windows)")
    subprocess.run(["cmake", "--build", build_dir, "--target", "installer"], check=True)
    return wine_session.windows_program(f"mirvo-{VERSION}-setup.exe")


class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.installer = build_installer()
        shutil.rmtree(ENV_DIR, ignore_errors=True)
        subprocess.run(["bash", wine_session.WINE_ENV_SH, "start", ENV_DIR], check=True)
        cls.addClassCleanup(lambda: subprocess.run(["bash", wine_session.WINE_ENV_SH, "stop", ENV_DIR]))
        subprocess.run(["bash", wine_session.RUNTIME_DOUBLE_INSTALLER, ENV_DIR], check=True)
        os.environ["MIRVO_WINE_ENV"] = ENV_DIR
        cls.session = wine_session.Session()
        local = cls.session.local_app_data()
        cls.install_dir = os.path.join(local, "Programs", "Mirvo")
        cls.program = os.path.join(cls.install_dir, "mirvo.exe")
        cls.data_dir = os.path.join(local, IDENTIFIER)
        roaming = os.path.join(os.path.dirname(local), "Roaming")
        cls.start_menu_shortcut = os.path.join(roaming, "Microsoft", "Windows", "Start Menu", "Programs", "Mirvo.lnk")
        cls.desktop_shortcut = os.path.join(os.path.dirname(os.path.dirname(local)), "Desktop", "Mirvo.lnk")

    def run_wine(self, *args, timeout=120, debug="-all"):
        env = dict(self.session.env, WINEDEBUG=debug)
        # A file, not a pipe: a program that the installer starts inherits the
        # output and would hold a pipe open after the installer ends.
        with tempfile.TemporaryFile() as log:
            result = subprocess.run(["wine", *args], env=env, stdout=log, stderr=log, timeout=timeout)
            log.seek(0)
            self.last_log = log.read().decode("utf-8", "replace")
        return result.returncode

    def launch_installed(self, *args):
        process = subprocess.Popen(["wine", self.program, *args], env=self.session.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process

    def run_value(self):
        return next(filter(None, (self.session.reg_query(key, "Mirvo") for key in RUN_KEYS)), None)

    def uninstall(self, *options):
        # The uninstaller runs from a copy in %TEMP% and returns at once.
        self.assertEqual(self.run_wine(os.path.join(self.install_dir, "uninstall.exe"), "/S", *options), 0)
        self.session.wait_for(lambda: not os.path.exists(self.install_dir), 60, "the install folder to go")
        self.session.wait_for(lambda: self.session.reg_query(UNINSTALL_KEY, "DisplayName") is None, 30,
                              "the Uninstall key to go")

    def test_install_update_over_running_copy_and_uninstall(self):
        session = self.session
        # 1. A silent install, no administrator rights asked.
        self.assertEqual(self.run_wine(self.installer, "/S", debug="-all,fixme+shell"), 0)
        with open(self.program, "rb") as installed, open(session.exe, "rb") as built:
            self.assertEqual(installed.read(), built.read())
        self.assertTrue(os.path.isfile(os.path.join(self.install_dir, "uninstall.exe")))
        self.assertFalse(os.path.exists(self.desktop_shortcut), "the desktop shortcut is opt-in")
        with open(self.start_menu_shortcut, "rb") as f:
            shortcut = f.read()
        self.assertIn("mirvo.exe".encode("utf-16-le"), shortcut.lower())
        # The AppUserModelID that the program gives its own process. Wine
        # accepts it without storing it (its shortcut property store is a
        # stub, which says so): there the call itself is what can be seen.
        if IDENTIFIER.encode("utf-16-le") not in shortcut:
            self.assertIn("propertystore_SetValue", self.last_log, "the shortcut got no AppUserModelID")
            self.assertIn("propertystore_Commit", self.last_log)

        windows_dir = r"C:\users\%s\AppData\Local\Programs\Mirvo" % os.path.basename(
            os.path.dirname(os.path.dirname(session.local_app_data())))
        expected = {
            "DisplayName": ("REG_SZ", "Mirvo"), "DisplayVersion": ("REG_SZ", VERSION),
            "Publisher": ("REG_SZ", "Tovrel"), "InstallLocation": ("REG_SZ", windows_dir),
            "DisplayIcon": ("REG_SZ", f'"{windows_dir}\\mirvo.exe",0'),
            "UninstallString": ("REG_SZ", f'"{windows_dir}\\uninstall.exe"'),
            "QuietUninstallString": ("REG_SZ", f'"{windows_dir}\\uninstall.exe" /S'),
        }
        for name, value in expected.items():
            self.assertEqual(session.reg_query(UNINSTALL_KEY, name), value, name)
        kind, size = session.reg_query(UNINSTALL_KEY, "EstimatedSize")
        self.assertEqual(kind, "REG_DWORD")
        # In KiB, about the size of the installed files.
        self.assertAlmostEqual(int(size, 16), os.path.getsize(self.program) // 1024, delta=200)

        # 2. The installed program runs; it switches start with system on.
        first = self.launch_installed()
        session.wait_for(lambda: (session.window(MAIN_WINDOW_CLASS) or {}).get("visible"), 60, "the main window")
        session.post(TRAY_CLASS, WM_COMMAND, COMMAND_AUTOSTART)
        run_value = session.wait_for(lambda: self.run_value(), 20, "the Run value")
        self.assertIn(windows_dir + "\\mirvo.exe", run_value[1])
        os.makedirs(self.data_dir, exist_ok=True)
        signed_in = os.path.join(self.data_dir, "signed-in")
        with open(signed_in, "w") as f:
            f.write("cookie")

        # 3. An update over the running copy: it is asked to exit and does, the
        # data stays, and the new copy starts again in the notification area.
        self.assertEqual(self.run_wine(self.installer, "/S"), 0)
        self.assertEqual(first.wait(30), 0)
        self.assertTrue(os.path.isfile(signed_in))
        session.wait_for(lambda: session.window(TRAY_CLASS), 60, "the updated copy to start again")
        self.assertFalse((session.window(MAIN_WINDOW_CLASS) or {}).get("visible"), "restarted minimized")

        # 4. Silent uninstall: the running copy exits; files, shortcut, key and
        # Run value go; the browsing data stays.
        self.uninstall()
        session.wait_for(lambda: session.probe("mutex", MUTEX) == "missing", 40, "the restarted copy to exit")
        self.assertFalse(os.path.exists(self.start_menu_shortcut))
        self.assertIsNone(self.run_value())
        self.assertTrue(os.path.isfile(signed_in))

        # 5. "Also delete my data", as a silent uninstall asks for it.
        self.assertEqual(self.run_wine(self.installer, "/S"), 0)
        self.uninstall("/DELETEDATA")
        self.assertFalse(os.path.exists(self.data_dir))


if __name__ == "__main__":
    unittest.main()
