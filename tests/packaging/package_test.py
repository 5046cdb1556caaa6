"""The Debian package as a user meets it: built by the build's `package`
target, checked by lintian, installed into this machine with apt-get, started
from /usr/bin/mirvo under Xvfb, then removed without a trace under /usr.

The installation is real (this machine's /usr), so the test runs as root (or
with password-less sudo) and removes the package again however it ends. It
refuses to run when a mirvo package is installed already.
"""

import configparser
import json
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux"))
import harness  # noqa: E402

BUILD_DIR = os.environ["MIRVO_BUILD_DIR"]
VERSION = os.environ["MIRVO_VERSION"]
IDENTIFIER = "ru.tovrel.mirvo"
PACKAGE = "mirvo"
DESKTOP_FILE = f"/usr/share/applications/{IDENTIFIER}.desktop"
METAINFO_FILE = f"/usr/share/metainfo/{IDENTIFIER}.metainfo.xml"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
EXPECTED_FILES = {
    "/usr/bin/mirvo", DESKTOP_FILE, METAINFO_FILE, "/usr/share/man/man1/mirvo.1.gz",
    "/usr/share/doc/mirvo/copyright", "/usr/share/doc/mirvo/changelog.Debian.gz",
    *(f"/usr/share/icons/hicolor/{s}x{s}/apps/{IDENTIFIER}.png" for s in ICON_SIZES),
}
# Libraries whose packages must come out of dpkg-shlibdeps, by the Debian
# release the package is built on: each release has its own names (Debian 13
# renamed the libraries whose interface changed with a 64-bit time_t, and
# ships another ICU), so a package of one release does not install on another.
EXPECTED_DEPENDS = {
    "12": ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libglib2.0-0", "libstdc++6", "libicu72"),
    "13": ("libc6", "libgtk-3-0t64", "libwebkit2gtk-4.1-0", "libglib2.0-0t64", "libstdc++6", "libicu76"),
}


def debian_release():
    """This machine's Debian major release ("12"), which the package is built for."""
    fields = {}
    with open("/etc/os-release") as f:
        for line in f:
            name, _, value = line.strip().partition("=")
            fields[name] = value.strip('"')
    if fields.get("ID") != "debian" or fields.get("VERSION_ID") not in EXPECTED_DEPENDS:
        raise AssertionError(f"the package tests know Debian {' and '.join(EXPECTED_DEPENDS)}, "
                             f"not {fields.get('PRETTY_NAME', 'this system')}")
    return fields["VERSION_ID"]


def as_root(args):
    return args if os.geteuid() == 0 else ["sudo", "-n", *args]


def run(args, check=True, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


def apt_get(*args):
    # Waits for another apt or dpkg of this machine instead of failing on its lock.
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(as_root(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", *args]), env=env)


def installed():
    result = run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], check=False)
    return result.returncode == 0 and "install ok installed" in result.stdout


def package_paths(deb):
    """Every path the package holds, as installed ("/usr/..."), directories included."""
    paths = {}
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        fields = line.split(None, 5)
        path = fields[5].split(" -> ")[0].lstrip(".").rstrip("/")
        if path:
            paths[path] = fields[0][0]  # 'd' for directories, '-' for files
    return paths


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("dpkg-deb", "lintian", "desktop-file-validate", "appstreamcli", "apt-get"):
            if not shutil.which(tool):
                raise AssertionError(f"{tool} is missing: run scripts/setup.sh")
        cls.release = debian_release()
        # The Debian revision names the release, in the version and so in the file name.
        cls.version = f"{VERSION}-1+deb{cls.release}"
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.deb = os.path.join(BUILD_DIR, f"{PACKAGE}_{cls.version}_{arch}.deb")
        # The package of the current sources, made the documented way.
        run(["cmake", "--build", BUILD_DIR, "--target", "package"])
        if not os.path.isfile(cls.deb):
            raise AssertionError(f"the package target did not write {cls.deb}")

    def test_control_data_and_contents(self):
        fields = {name: run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()
                  for name in ("Package", "Version", "Maintainer", "Depends", "Recommends", "Section", "Description")}
        self.assertEqual((fields["Package"], fields["Version"]), (PACKAGE, self.version))
        self.assertIn("Tovrel", fields["Maintainer"])
        depends = {d.strip().split()[0] for d in fields["Depends"].replace("|", ",").split(",")}
        for library in EXPECTED_DEPENDS[self.release]:
            self.assertIn(library, depends, fields["Depends"])
        # Recommended, so that an install with --no-install-recommends still works:
        # what MediaRecorder needs for voice and video messages, emoji, spelling.
        recommends = {r.strip().split()[0] for r in fields["Recommends"].replace("|", ",").split(",") if r.strip()}
        self.assertLessEqual({"gstreamer1.0-plugins-bad", "gstreamer1.0-libav", "fonts-noto-color-emoji", "hunspell-ru",
                              "hunspell-en-us"}, recommends, fields["Recommends"])
        files = {path for path, kind in package_paths(self.deb).items() if kind != "d"}
        # Exactly these, unless a further install() rule of the program adds a library of its own.
        self.assertEqual({f for f in files if "/lib/" not in f}, EXPECTED_FILES)

    def test_lintian_reports_no_errors_or_warnings(self):
        # A private library needs no ldconfig call in postinst and postrm, for
        # one: lintian warns about that (maintscript-calls-ldconfig).
        result = run(["lintian", "--tag-display-limit", "0", self.deb], check=False)
        print(result.stdout, file=sys.stderr)
        found = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual(found, [], result.stdout + result.stderr)

    def test_install_run_and_remove(self):
        if installed():
            self.fail(f"a {PACKAGE} package is installed on this machine already; the test leaves it alone")
        if os.geteuid() != 0 and run(["sudo", "-n", "true"], check=False).returncode != 0:
            self.fail("installing the package needs root or password-less sudo")
        paths = package_paths(self.deb)
        existed_before = {path for path in paths if os.path.lexists(path)}

        self.addCleanup(lambda: installed() and apt_get("remove", "--purge", PACKAGE))
        apt_get("install", "--no-install-recommends", os.path.abspath(self.deb))
        self.assertTrue(installed())
        self.check_installed_files()

        home_files = self.run_installed_program()

        apt_get("remove", "--purge", PACKAGE)
        self.assertFalse(installed())
        left = sorted(path for path in paths if path not in existed_before and os.path.lexists(path))
        self.assertEqual(left, [], "left under /usr after removal")
        # The user's own files are the user's: removal does not touch them.
        for path in home_files:
            self.assertTrue(os.path.exists(path), path)

    def check_installed_files(self):
        for path in EXPECTED_FILES:
            self.assertTrue(os.path.isfile(path), path)
        self.assertTrue(os.access("/usr/bin/mirvo", os.X_OK))
        result = run(["desktop-file-validate", DESKTOP_FILE], check=False)
        print("desktop-file-validate:", result.returncode, result.stdout + result.stderr, file=sys.stderr)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        result = run(["appstreamcli", "validate", "--no-net", METAINFO_FILE], check=False)
        print("appstreamcli validate:", result.returncode, result.stdout + result.stderr, file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # Not even a note, such as AppStream 1.0's on the old <developer_name> or
        # 0.16's on a tag it does not know yet.
        notes = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
        self.assertEqual(notes, [], result.stdout)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(DESKTOP_FILE, encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Categories"], "Network;InstantMessaging;Chat;")
        self.assertEqual(desktop["Icon"], IDENTIFIER)
        for key in ("Name", "Name[ru]", "Comment", "Comment[ru]"):
            self.assertTrue(desktop.get(key), key)
        self.wm_class = desktop["StartupWMClass"]

    def run_installed_program(self):
        """Starts /usr/bin/mirvo in a private desktop session, sees its window,
        switches start at log-on on and quits through the tray; returns the
        files it left in the user's home."""
        session = harness.Session()
        self.addCleanup(session.close)
        program = session.launch()
        window = harness.wait_until(lambda: session.find_window(visible_only=True), 30, "the window")
        # The launcher's StartupWMClass names the window's class, so docks match the two.
        wm_class = session.x("xprop", "-id", str(window), "WM_CLASS")
        self.assertIn(f'"{self.wm_class}"', wm_class.split("=", 1)[1].split(",")[-1])

        service = session.tray_service()
        shown = json.loads(session.tray("show", service))

        def item(label):
            # The menu layout: [id, {properties}, [children]] at every level.
            def walk(node):
                if isinstance(node, dict):
                    node = list(node.values())
                elif len(node) == 3 and isinstance(node[1], dict) and node[1].get("label") == label:
                    return node[0]
                return next((found for found in map(walk, filter(lambda n: isinstance(n, (list, dict)), node))
                             if found is not None), None)
            found = walk(shown)
            self.assertIsNotNone(found, f"tray item {label}: {shown}")
            return found

        entry = os.path.join(session.dirs["XDG_CONFIG_HOME"], "autostart", f"{IDENTIFIER}.desktop")
        session.tray("click", service, str(item("Запускать при входе в систему")))
        harness.wait_until(lambda: os.path.exists(entry), 10, "the autostart entry")
        with open(entry) as f:
            self.assertIn('Exec="/usr/bin/mirvo" --minimized', f.read())
        session.tray("click", service, str(item("Выход")))
        self.assertEqual(program.wait(15), 0)
        return [entry]


if __name__ == "__main__":
    unittest.main()
