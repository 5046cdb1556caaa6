"""The Linux executable and its GTK shell module: a launch decides whether it
is the first copy before it loads the module, and a first copy without a
usable module stops with a message instead of crashing.

No display is needed: nothing here gets as far as opening one. The test build
is copied into a private folder, away from the module beside it in the build
tree, and the running copy is played by this test holding the lock and the
socket the way the program does.
Run: /usr/bin/python3 shell_module_test.py with the MIRVO_E2E_* variables that
CMake sets (see CMakeLists.txt).
"""
import fcntl, os, shutil, socket, struct, subprocess, sys, tempfile, threading, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import BINARY

IDENTIFIER = "ru.tovrel.mirvo"
MODULE = "libmirvo-gtk-shell.so"
# Libraries of the toolkit and the engine that only the module may bring; ICU
# among them, which the module lends the executable's URL parser.
TOOLKIT = ("libgtk", "libgdk", "libwebkit", "libjavascriptcore", "libsoup", "libcairo", "libpango", "libatk",
           "libicu")


class ShellModuleTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="mirvo-module-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        self.private_lib = os.path.join(self.root, "lib", "mirvo")
        os.makedirs(self.bin)
        os.makedirs(self.private_lib)
        self.program = shutil.copy(BINARY, self.bin)
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.root,
                    "XDG_RUNTIME_DIR": self.runtime, "XDG_DATA_HOME": os.path.join(self.root, "data"),
                    "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
                    # Named but never opened: the launch stops before it needs the display.
                    "DISPLAY": ":999"}

    def run_program(self):
        return subprocess.run([self.program], env=self.env, cwd=self.root, capture_output=True, text=True,
                              timeout=60)

    def test_the_executable_links_nothing_of_the_toolkit(self):
        dynamic = subprocess.run(["readelf", "-d", BINARY], capture_output=True, text=True, check=True).stdout
        needed = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
        self.assertTrue(needed)
        self.assertEqual([name for name in needed if name.startswith(TOOLKIT)], [], needed)

    def test_a_second_launch_hands_over_without_the_module(self):
        folder = os.path.join(self.runtime, IDENTIFIER)
        os.makedirs(folder, mode=0o700)
        lock = open(os.path.join(folder, "lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(listener.close)
        listener.bind(os.path.join(folder, "socket"))
        listener.listen(1)
        listener.settimeout(60)
        received = []

        def serve():
            connection, _ = listener.accept()
            with connection:
                received.append(b"".join(iter(lambda: connection.recv(4096), b"")))
        reader = threading.Thread(target=serve)
        reader.start()

        result = self.run_program()
        reader.join(60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(received), 1)
        frame = received[0]
        _, length = struct.unpack_from("<QI", frame)
        self.assertIn(self.root.encode(), frame[12:12 + length])

    def test_a_first_launch_without_a_usable_module_stops_with_a_message(self):
        # A real library, but not the module.
        guard = os.path.join(os.path.dirname(BINARY), "web-extensions", "libmirvo-navigation-guard.so")
        cases = (
            # (where the file goes, what it holds, what the message says)
            (None, None, f"{MODULE} is missing"),
            (self.bin, b"not a library", MODULE),
            (self.private_lib, b"\x7fELF truncated", MODULE),
            (self.bin, guard, "has no mirvo_gtk_shell_create_platform"),
        )
        for folder, content, message in cases:
            with self.subTest(folder=folder, message=message):
                for place in (self.bin, self.private_lib):
                    if os.path.exists(os.path.join(place, MODULE)):
                        os.remove(os.path.join(place, MODULE))
                if isinstance(content, bytes):
                    with open(os.path.join(folder, MODULE), "wb") as f:
                        f.write(content)
                elif content:
                    shutil.copy(content, os.path.join(folder, MODULE))
                result = self.run_program()
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("Mirvo could not start", result.stderr)
                self.assertIn(message, result.stderr)
                # The lock and the socket went with it: the next launch is a first copy again.
                self.assertEqual(os.listdir(os.path.join(self.runtime, IDENTIFIER)), ["lock"])


if __name__ == "__main__":
    unittest.main()
