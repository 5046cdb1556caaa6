"""End-to-end tests of the Linux program on Wayland: the same private session
as e2e_test.py, with the program talking to a headless weston instead of the
X server. A headless compositor has no input devices, so what the window does
is read from the page (document.visibilityState follows the window being
mapped), the tray over the private bus and the settings file.
Run: /usr/bin/python3 wayland_test.py with the MIRVO_E2E_* variables that
CMake sets (see CMakeLists.txt).
"""
import json, os, shutil, subprocess, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import SERVICE, Session, wait_until
import e2e_test

SOCKET = "mirvo-e2e-wayland"


class WaylandSession(Session):
    def __init__(self):
        if not shutil.which("weston"):
            raise AssertionError("weston is missing: run scripts/setup.sh")
        super().__init__()
        runtime = self.dirs["XDG_RUNTIME_DIR"]
        self.weston_log = os.path.join(self.root, "weston.log")
        with open(self.weston_log, "wb") as log:
            self.spawn(["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0",
                        "--width=1600", "--height=1000"],
                       env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime},
                       stdout=log, stderr=log)
        socket_path = os.path.join(runtime, SOCKET)
        try:
            wait_until(lambda: os.path.exists(socket_path), 20, "the compositor's socket")
        except AssertionError:
            raise AssertionError("weston did not start: " + open(self.weston_log, errors="replace").read()[-2000:])
        self.env.pop("DISPLAY")
        self.env.update(GDK_BACKEND="wayland", WAYLAND_DISPLAY=SOCKET)


class WaylandTest(e2e_test.SessionCase):
    def setUp(self):
        self.session = WaylandSession()
        self.standin = self.session.standin

    def visibility(self):
        return self.js("report('visibility', {state: document.visibilityState})", "visibility")["state"]

    def wait_visibility(self, state):
        def reached():
            self.standin.reports.clear()
            return self.visibility() == state
        wait_until(reached, 20, f"the page to be {state}")

    def tray_service(self, program):
        tag = f"-{program.process.pid}-"
        return wait_until(lambda: next((l.split()[1] for l in self.session.watcher_lines
                                        if l.startswith("registered ") and tag in l), None), 15, "the tray item")

    def saved_window(self):
        path = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini")
        with open(path) as f:
            return next(line.strip().partition("=")[2] for line in f if line.startswith("MainWindow="))

    def test_window_tray_and_second_launch_on_wayland(self):
        # Shown at start: the page is visible on the compositor.
        program, _ = self.start()
        self.wait_visibility("visible")
        service = self.tray_service(program)

        # Quitting keeps the size but no position: the compositor places windows.
        quit_id = e2e_test.TrayTest.menu_id(json.loads(self.session.tray("show", service)), "Выход")
        self.session.tray("click", service, str(quit_id))
        self.assertEqual(program.wait(10), 0)
        saved = self.saved_window()
        self.assertIn("width=1200 height=800", saved)
        self.assertNotIn("x=", saved)

        # Started in the tray, the tray's primary click shows the window.
        self.standin.reports.clear()
        program, _ = self.start("--minimized")
        self.assertEqual(self.visibility(), "hidden")
        self.session.tray("activate", self.tray_service(program))
        self.wait_visibility("visible")

        # A second launch, given a token by its launcher, hands it over and exits.
        self.session.env["XDG_ACTIVATION_TOKEN"] = "e2e-activation-token"
        second = self.session.launch()
        self.assertEqual(second.wait(10), 0)
        self.wait_visibility("visible")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
