#!/usr/bin/python3
"""Wine tests of the WebView2 host, its loader and the vtable declarations.

The host runs inside webview2_probe.exe against the runtime test double
(EmbeddedBrowserWebView.dll, installed by install.sh); the double logs every
call the host makes and plays the events of a script file.

    webview2_test.py abi|host|loader
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from double_log import misuse, read_log, registrations_left  # noqa: E402
from wine_constants import ARGUMENTS, MARKER, SERVICE, STABLE_CHANNEL as STABLE  # noqa: E402

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[2]
BUILD = Path(os.environ.get("MIRVO_WINDOWS_BUILD_DIR", SOURCE / "build" / "windows"))
PROGRAMS = BUILD / "tests" / "windows" / "webview2"
# Under ctest the fixture wine_env provides the session; run alone, the script
# starts its own and ends it on exit.
ENV_DIR = Path(os.environ.get("MIRVO_WINE_ENV", SOURCE / "build" / "wine-env-webview2"))
OWN_SESSION = "MIRVO_WINE_ENV" not in os.environ

BETA = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"


def wine_environment():
    env_file = ENV_DIR / "env.sh"
    if OWN_SESSION:
        wine_env = str(HERE.parent / "wine_env.sh")
        subprocess.run(["bash", wine_env, "start", str(ENV_DIR)], check=True)
        atexit.register(subprocess.run, ["bash", wine_env, "stop", str(ENV_DIR)])
    env = dict(os.environ)
    for line in env_file.read_text().splitlines():
        if line.startswith("export "):
            key, _, value = line[len("export "):].partition("=")
            env[key] = value.strip("'")
    return env


def require(path):
    if not path.exists():
        raise SystemExit(f"missing {path}: build the Windows tree (MIRVO_WINDOWS_BUILD_DIR={BUILD})")


def to_windows(path):
    return "Z:" + str(path).replace("/", "\\")


LOADER_ROOT = "C:\\mirvo-webview2-loader"


def install_loader_runtimes(env):
    """Copies of the double as further runtimes: a newer one, one too old, a fixed-version folder."""
    dll = PROGRAMS / "EmbeddedBrowserWebView.dll"
    for name in ["146.0.1.0", "80.0.1.0", "fixed"]:
        target = Path(env["WINEPREFIX"]) / "drive_c" / "mirvo-webview2-loader" / name / "EBWebView" / "x64"
        target.mkdir(parents=True, exist_ok=True)
        shutil.copy(dll, target / "EmbeddedBrowserWebView.dll")


class Session:
    env = None

    @classmethod
    def get(cls):
        if cls.env is None:
            cls.env = wine_environment()
            require(PROGRAMS / "EmbeddedBrowserWebView.dll")
            subprocess.run(["bash", str(HERE / "install.sh"), str(ENV_DIR), str(BUILD)], check=True,
                           stdout=subprocess.DEVNULL, env=cls.env)
        return cls.env


def wine(args, env, timeout=60):
    return subprocess.run(["wine", *args], env=env, capture_output=True, timeout=timeout)


def reg(env, *args):
    return subprocess.run(["wine", "reg", *args], env=env, capture_output=True)


class AbiSlots(unittest.TestCase):
    def test_every_used_method_sits_in_its_slot(self):
        exe = PROGRAMS / "webview2_abi_slots_test.exe"
        require(exe)
        result = wine([str(exe)], Session.get())
        self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))


DATA_FOLDER = "C:\\users\\test\\AppData\\Local\\ru.tovrel.mirvo"


class HostScriptRun:
    """One probe run of the host on the double through SCRIPT, with a fake xdg-open.

    With `probe_dir`, the probe runs from that folder (a copy, next to its own
    WebView2Loader.dll); `extra` adds environment variables."""

    def __init__(self, script, probe_dir=None, extra=None):
        env = dict(Session.get())
        env.update(extra or {})
        require(PROGRAMS / "webview2_probe.exe")
        self.work = Path(tempfile.mkdtemp(prefix="mirvo-webview2-"))
        bin_dir = self.work / "bin"
        bin_dir.mkdir()
        opened = self.work / "opened.txt"
        (bin_dir / "xdg-open").write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened}'\n")
        (bin_dir / "xdg-open").chmod(0o755)
        (self.work / "script.txt").write_text(script)
        env["PATH"] = f"{bin_dir}:{env['PATH']}"
        env["MIRVO_WEBVIEW2_DOUBLE_LOG"] = to_windows(self.work / "log.txt")
        env["MIRVO_WEBVIEW2_DOUBLE_SCRIPT"] = to_windows(self.work / "script.txt")
        probe = Path(probe_dir or PROGRAMS) / "webview2_probe.exe"
        self.result = wine([str(probe), "host", SERVICE, DATA_FOLDER], env)
        self.stdout = self.result.stdout.decode(errors="replace").replace("\r\n", "\n").splitlines()
        self.log = read_log(self.work / "log.txt") if (self.work / "log.txt").exists() else []
        self.opened = opened.read_text().splitlines() if opened.exists() else []

    def events(self, name):
        return [record for event, record in self.log if event == name]

    def handed_to_opener(self):
        """The addresses the host gave the program's URL opener, in order."""
        return [line.partition("\t")[2] for line in self.stdout if line.startswith("open_url\t")]

    def closed_in_ms(self):
        line = next(line for line in self.stdout if line.startswith("closed_in_ms="))
        return int(line.partition("=")[2])

    def remove(self):
        shutil.rmtree(self.work, ignore_errors=True)


class ScriptedHostCase(unittest.TestCase):
    """One host run per class, through the lines `script_lines()` gives."""

    @classmethod
    def script_lines(cls):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.run_ = HostScriptRun("\n".join(cls.script_lines()) + "\n")
        cls.handed_on = cls.run_.handed_to_opener()

    @classmethod
    def tearDownClass(cls):
        cls.run_.remove()

    def assert_ran_cleanly(self):
        self.assertEqual(self.run_.result.returncode, 0, self.run_.result.stderr.decode(errors="replace"))
        self.assertEqual(misuse(self.run_.log), [])


class HostRun(unittest.TestCase):
    """One probe run through a scripted session; each test checks one part of the log."""

    SCRIPT = "\n".join([
        "navigate https://other.example/page?x=1",
        "navigate http://mirvo.tovrel.ru:8080/plain",
        "navigate https://chat.mirvo.tovrel.ru/sub",
        'page_colours ["rgba(0, 0, 0, 0)","rgb(16, 32, 48)","#ffffff"]',
        "navigate https://mirvo.tovrel.ru/settings?tab=2#top",
        "redirect https://elsewhere.example/landing",
        'message {"key":"0123456789abcdef0123456789abcdef","id":7,"cmd":"plugin:autostart|is_enabled","args":{}}',
        'message {"key":"wrong","id":8,"cmd":"plugin:autostart|is_enabled","args":{}}',
        'message {"id":9,"cmd":"plugin:autostart|is_enabled","args":{}}',
        "resource http://mirvo.localhost/",
        "resource http://mirvo.localhost/index.html",
        "resource http://mirvo.localhost/index",
        "resource http://mirvo.localhost/chat/settings",
        "resource http://mirvo.localhost/missing.png",
        "resource https://mirvo.tovrel.ru/not-local",
        "render_exit",
        "browser_exit",
        "navigate https://other.example/after-restart",
        "quit",
    ]) + "\n"

    @classmethod
    def setUpClass(cls):
        cls.host_run = HostScriptRun(cls.SCRIPT)
        cls.result, cls.log, cls.opened = cls.host_run.result, cls.host_run.log, cls.host_run.opened
        cls.data_folder = DATA_FOLDER

    @classmethod
    def tearDownClass(cls):
        cls.host_run.remove()

    def events(self, name):
        return [record for event, record in self.log if event == name]

    def test_probe_ran_to_the_scripted_quit(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout + self.result.stderr)
        self.assertIn(("quit", {}), self.log)
        self.assertEqual(self.events("script_error"), [])
        self.assertEqual(misuse(self.log), [])
        # Both web views (before and after the browser's exit) gave back every handler.
        self.assertEqual(registrations_left(self.log), [])

    def test_environment_gets_the_exact_options(self):
        first = self.events("create_environment")[0]
        self.assertEqual(first["browser_arguments"], ARGUMENTS.encode())
        self.assertEqual(len(first["browser_arguments"]), 105)
        self.assertEqual(first["target_version"], b"145.0.3800.47")
        self.assertEqual(first["user_data_folder"], self.data_folder.encode())
        self.assertEqual(first["single_sign_on"], b"0")
        self.assertEqual(first["runtime_type"], b"0")
        self.assertEqual(first["check_running_instance"], b"1")
        # Wine's default user interface language is English (United States).
        self.assertEqual(first["language"], b"en-US")

    def test_controller_options_and_settings(self):
        controller = self.events("create_controller")[0]
        self.assertEqual(controller["in_private"], b"0")
        self.assertIsNone(controller["profile_name"])  # never set: the default profile
        self.assertEqual(controller["parent_is_window"], b"1")
        settings = {}
        for record in self.events("setting")[:10]:
            settings.update(record)
        self.assertEqual(settings, {
            "status_bar": b"0", "developer_tools": b"0", "default_context_menus": b"1", "zoom_control": b"0",
            "pinch_zoom": b"0", "swipe_navigation": b"0", "scripts": b"1", "general_autofill": b"1",
            "non_client_region_support": b"1", "web_messages": b"1"})
        self.assertIn({"value": b"0"}, self.events("controller_allow_external_drop"))
        self.assertIn({"value": b"1"}, self.events("controller_visible"))
        self.assertIn({"reason": b"0"}, self.events("controller_focus"))
        # Light at creation, dark after set_dark_theme(true).
        self.assertEqual([r["value"] for r in self.events("preferred_color_scheme")][:2], [b"1", b"2"])

    def test_the_chats_colour_is_the_background_before_the_first_navigation_and_each_load_reads_it(self):
        order = [event for event, _ in self.log if event in ("controller_background", "navigate")]
        self.assertEqual(order[0], "controller_background")
        # The remembered colour at creation, the page's colour once it reported one.
        self.assertEqual(self.events("controller_background")[:2], [{"argb": b"ff102030"}, {"argb": b"ff302010"}])
        self.assertTrue(any(record["text"].startswith(b"(() => {") for record in self.events("execute_script")))
        lines = [line for line in self.host_run.stdout if line.startswith("page_colours\t")]
        self.assertIn("page_colours\thttps://mirvo.tovrel.ru/settings?tab=2#top\trgba(0, 0, 0, 0)|rgb(16, 32, 48)|#ffffff",
                      lines)

    def test_scripts_are_added_byte_for_byte_before_the_first_navigation(self):
        names = [event for event, _ in self.log]
        scripts = self.events("add_script")
        self.assertEqual(scripts[0]["text"], MARKER.encode())
        self.assertEqual(scripts[0]["bytes"], b"84")
        self.assertEqual(scripts[1]["text"], "// second script: every byte counts\n\t'é ✓ \\';\r\n".encode())
        self.assertLess(max(i for i, n in enumerate(names) if n == "add_script" and i < names.index("navigate")),
                        names.index("navigate"))
        self.assertEqual(self.events("navigate")[0]["uri"], SERVICE.encode())

    def test_navigation_decisions_and_opened_urls(self):
        decisions = [(r["uri"].decode(), r["redirected"], r["cancel"]) for r in self.events("navigation_starting")]
        self.assertEqual(decisions[:6], [
            (SERVICE, b"0", b"0"),
            ("https://other.example/page?x=1", b"0", b"1"),
            # The service's host over plain http on another port is another origin.
            ("http://mirvo.tovrel.ru:8080/plain", b"0", b"1"),
            ("https://chat.mirvo.tovrel.ru/sub", b"0", b"1"),
            ("https://mirvo.tovrel.ru/settings?tab=2#top", b"0", b"0"),
            # The server's redirect of the user's click on a service link.
            ("https://elsewhere.example/landing", b"1", b"1"),
        ])
        # Each URL goes to its own xdg-open process, so they may finish in any order.
        self.assertCountEqual(self.opened, ["https://other.example/page?x=1", "http://mirvo.tovrel.ru:8080/plain",
                                            "https://chat.mirvo.tovrel.ru/sub", "https://elsewhere.example/landing",
                                            "https://other.example/after-restart"])

    def test_bridge_replies_only_to_keyed_requests(self):
        replies = [r["text"].decode() for r in self.events("post_message")]
        self.assertEqual(len(replies), 1)
        self.assertIn('"id":7', replies[0])
        self.assertIn('"ok":false', replies[0])
        self.assertIn('"error":"Command plugin:autostart|is_enabled not allowed by ACL"', replies[0])

    def test_local_origin_serves_the_page_for_every_path(self):
        page = (SOURCE / "dist" / "index.html").read_bytes()
        answered = {r["uri"].decode(): r for r in self.events("resource")}
        for path in ["/", "/index.html", "/index", "/chat/settings", "/missing.png"]:
            with self.subTest(path=path):
                record = answered["http://mirvo.localhost" + path]
                self.assertEqual(record["answered"], b"1")
                self.assertEqual(record["status"], b"200")
                self.assertEqual(record["headers"], b"Content-Type: text/html")
                self.assertEqual(record["body"], page)
        self.assertEqual(answered["https://mirvo.tovrel.ru/not-local"]["answered"], b"0")
        self.assertIn({"uri": b"http://mirvo.localhost/*", "context": b"0"}, self.events("add_filter"))

    def test_renderer_failure_goes_to_the_program_and_browser_exit_recreates(self):
        names = [event for event, _ in self.log]
        # The host reloads nothing itself: the program decides, from the page event.
        self.assertEqual(self.events("reload"), [])
        self.assertIn("page_event\tcontent_gone\thttps://mirvo.tovrel.ru/settings?tab=2#top\t0\t-", self.host_run.stdout)
        environments = self.events("create_environment")
        self.assertEqual(len(environments), 2)
        self.assertEqual(environments[1]["user_data_folder"], self.data_folder.encode())
        self.assertEqual(environments[1]["browser_arguments"], ARGUMENTS.encode())
        # The new controller, too, keeps dropped files from the page.
        self.assertEqual(self.events("controller_allow_external_drop"), [{"value": b"0"}] * 2)
        second = [r for r in self.events("add_script") if r["generation"] == b"2"]
        self.assertEqual(second[0]["text"], MARKER.encode())
        self.assertEqual([r["uri"] for r in self.events("navigate")], [SERVICE.encode(), SERVICE.encode()])
        failure = names.index("process_failed")
        # The restart waits for the environment's exit event, not the web view's failure.
        exited = names.index("browser_process_exited")
        self.assertLess(failure, exited)
        self.assertLess(exited, names.index("controller_close"))
        self.assertEqual(self.events("browser_process_exited")[0], {"generation": b"1", "handled": b"1"})

    def test_closing_waits_for_the_browser_to_exit(self):
        names = [event for event, _ in self.log]
        closed = len(names) - 1 - names[::-1].index("controller_close")
        after = [(event, record) for event, record in self.log[closed + 1:]
                 if event in ("browser_process_exited", "remove_handler")]
        # The exit of the last browser is still heard, and only then does the host let go.
        self.assertEqual(after, [
            ("browser_process_exited", {"generation": b"2", "handled": b"1"}),
            ("remove_handler", {"event": b"BrowserProcessExited", "generation": b"2"}),
        ])
        # Short of the 2 s the host waits at most: it let go on hearing the exit.
        self.assertLess(self.host_run.closed_in_ms(), 1900)


class HostLoadEnds(ScriptedHostCase):
    """How each end of a top-level navigation reaches the program as a page event."""

    # (fault armed for the navigation, its address, the page event printed or
    # None). The first row is the host's own first navigation: a fault at the
    # head of the script applies to it.
    CASES = [
        ("fail_navigations 1 13", None, ("load_failed", SERVICE, "0", "network")),  # name not resolved
        (None, "https://mirvo.tovrel.ru/start", ("loaded", None, "200", "-")),
        ("fail_navigations 1 12", "https://mirvo.tovrel.ru/#chat/42", ("load_failed", None, "0", "network")),
        ("fail_navigations 1 7", "https://mirvo.tovrel.ru/t", ("load_failed", None, "0", "network")),  # time-out
        ("fail_navigations 1 10", "https://mirvo.tovrel.ru/r", ("load_failed", None, "0", "network")),  # reset
        ("fail_navigations 1 2", "https://mirvo.tovrel.ru/c", ("load_failed", None, "0", "certificate")),  # expired
        ("fail_navigations 1 5", "https://mirvo.tovrel.ru/i", ("load_failed", None, "0", "certificate")),
        ("fail_navigations 1 14", "https://mirvo.tovrel.ru/x", ("load_failed", None, "0", "cancelled")),
        ("fail_navigations 1 15", "https://mirvo.tovrel.ru/d", ("load_failed", None, "0", "other")),  # redirect failed
        ("answer_navigations 1 503", "https://mirvo.tovrel.ru/busy", ("loaded", None, "503", "-")),
        ("answer_navigations 1 404", "https://mirvo.tovrel.ru/gone", ("loaded", None, "404", "-")),
        # Refused by the navigation rule: the window keeps its document, nothing to report.
        (None, "https://other.example/", None),
        (None, "https://mirvo.tovrel.ru/ok#end", ("loaded", None, "200", "-")),
    ]

    @classmethod
    def script_lines(cls):
        script = []
        for fault, address, _ in cls.CASES:
            script += [fault] if fault else []
            script += [f"navigate {address}"] if address else []
        return script + ["render_unresponsive", "render_exit", "quit"]

    def test_each_end_of_a_navigation_is_one_page_event(self):
        self.assert_ran_cleanly()
        self.assertEqual(self.run_.events("script_error"), [])
        self.assertEqual(registrations_left(self.run_.log), [])
        expected = []
        for _, address, event in self.CASES:
            if event:
                kind, reported, status, failure = event
                expected.append("\t".join(["page_event", kind, reported or address, status, failure]))
        last = "https://mirvo.tovrel.ru/ok#end"
        expected += [f"page_event\tunresponsive\t{last}\t0\t-", f"page_event\tcontent_gone\t{last}\t0\t-"]
        self.assertEqual([line for line in self.run_.stdout if line.startswith("page_event\t")], expected)
        # Nothing is tried again or reloaded by the host itself.
        self.assertEqual(len(self.run_.events("navigate")), 1)
        self.assertEqual(self.run_.events("reload"), [])


class HostWindowBoundary(ScriptedHostCase):
    """What never shows in the window: web addresses the URL parser cannot read, and new windows."""

    # (target as the runtime reports it, whether it goes to the opener) for
    # navigations the parser refuses. Each is cancelled; a web address is
    # handed on unchanged.
    UNREADABLE_NAVIGATIONS = [
        # "%" stays in the host after percent-decoding: a forbidden code point for every URL parser.
        ("https://a%zz.attacker.example/login?next=%2F#top", True),
        ("http://a%00b.attacker.example/", True),
        # Chromium maps this A-label; whether our IDNA does or not, the window never shows it.
        ("https://xn--ls8h.attacker.example/", True),
        ("foo://[::1/", False),
    ]

    # (playback command, address, whether it goes to the opener). Every
    # request is handled: the runtime opens no window of its own, and the
    # browser opens only on the user's gesture.
    NEW_WINDOWS = [
        ("new_window", "https://other.example/article?id=3#c", True),  # a middle click
        ("new_window", "https://mirvo.tovrel.ru/chat/2", True),  # even the service's own
        ("new_window_from_script", "http://plain.example/", False),  # window.open without a gesture
        ("new_window_from_script", "mailto:someone@example.org", False),
        ("new_window", "https://a%zz.attacker.example/", True),
        ("new_window", "mailto:someone@example.org?subject=hi", True),
        ("new_window", "tel:+15551234567", True),
        ("new_window_from_script", "about:blank", False),
        ("new_window_from_script", "javascript:opener.document.title=1", False),
        ("new_window", "file:///C:/windows/win.ini", False),
        ("new_window", "data:text/html,<b>x</b>", False),
        ("new_window", "blob:https://other.example/8d0c4c55-0f5b-4d2e-a3c2-6f3f4e1c9b10", False),
        ("new_window", "ms-settings:privacy", False),
    ]

    @classmethod
    def script_lines(cls):
        script = [f"navigate {target}" for target, _ in cls.UNREADABLE_NAVIGATIONS]
        script += [f"{command} {address}" for command, address, _ in cls.NEW_WINDOWS]
        return script + ["quit"]

    def test_run_played_the_script(self):
        self.assert_ran_cleanly()
        self.assertEqual(self.run_.events("script_error"), [])
        self.assertIn("NewWindowRequested", [r["event"].decode() for r in self.run_.events("add_handler")])

    def test_unreadable_addresses_are_cancelled_and_web_ones_handed_on_as_reported(self):
        decisions = {r["uri"].decode(): r["cancel"] for r in self.run_.events("navigation_starting")}
        for target, _ in self.UNREADABLE_NAVIGATIONS:
            with self.subTest(target=target):
                self.assertEqual(decisions[target], b"1")
        # Nothing reached the runtime's "open this application?" dialog either.
        self.assertEqual(self.run_.events("external_launch"), [])
        expected = [target for target, handed_on in self.UNREADABLE_NAVIGATIONS if handed_on]
        self.assertEqual(self.handed_on[:len(expected)], expected)

    def test_new_window_requests_never_open_a_window(self):
        requests = self.run_.events("new_window_requested")
        self.assertEqual([r["uri"].decode() for r in requests], [address for _, address, _ in self.NEW_WINDOWS])
        for (command, address, _), request in zip(self.NEW_WINDOWS, requests):
            with self.subTest(address=address):
                self.assertEqual(request["user"], b"1" if command == "new_window" else b"0")
                self.assertEqual((request["handled"], request["new_window"], request["popup"]), (b"1", b"0", b"0"))
        navigations = len([t for t, handed_on in self.UNREADABLE_NAVIGATIONS if handed_on])
        self.assertEqual(self.handed_on[navigations:],
                         [address for _, address, handed_on in self.NEW_WINDOWS if handed_on])


class HostPageBoundary(ScriptedHostCase):
    """Other programs and downloads: only the service's own documents, or the user, start them."""

    SERVICE_BLOB = "blob:https://mirvo.tovrel.ru/5e3a9c1d-6b7f-4f20-8d1e-2a4c6b8e0f13"

    # (playback command, origin of the asking document, address, whether the
    # program's URL opener gets it). Every launch is cancelled for the
    # runtime, so its own "open this application?" dialog never shows.
    LAUNCHES = [
        ("external_launch", "https://mirvo.tovrel.ru", "mailto:someone@example.org?subject=hi", True),
        # The service's own page needs no gesture: the runtime never raises the
        # event for a frame of another origin without one.
        ("external_launch_from_script", "https://mirvo.tovrel.ru", "tel:+15551234567", True),
        # Origins and schemes compare as the URL parser writes them, and the
        # opener gets the address as the parser writes it.
        ("external_launch", "https://mirvo.tovrel.ru:443", "MAILTO:Caps@example.org", True),
        ("external_launch", "https://mirvo.tovrel.ru", "ms-settings:privacy", False),
        ("external_launch", "https://mirvo.tovrel.ru", "zoommtg://zoom.us/join?confno=1", False),
        ("external_launch", "https://mirvo.tovrel.ru:8443", "mailto:port@example.org", False),
        ("external_launch", "http://mirvo.tovrel.ru", "mailto:plain@example.org", False),
        ("external_launch", "https://other.example", "mailto:other@example.org", False),
        ("external_launch", "https://mirvo.tovrel.ru.other.example", "tel:+15550000000", False),
        ("external_launch", "null", "mailto:opaque@example.org", False),
    ]

    # (playback command, address, whether the file is saved). The runtime's
    # event names no starter: only the service page's own report, a blob: of
    # its origin or the user's menu makes a download the service's.
    DOWNLOADS = [
        # The service's page reports the navigations and download links it
        # starts itself; each report is good for one download.
        ("message", '{"mirvoNavigation":"https://mirvo.tovrel.ru/files/report.pdf"}', None),
        ("download", "https://mirvo.tovrel.ru/files/report.pdf", True),
        ("download", "https://mirvo.tovrel.ru/files/report.pdf", False),
        ("download", SERVICE_BLOB, True),
        # A frame's <a download> of the service's address: no one vouches for it.
        ("download", "https://mirvo.tovrel.ru/files/upload.exe", False),
        ("download", "https://mirvo.tovrel.ru:8443/files/report.exe", False),
        ("download", "http://mirvo.tovrel.ru/files/report.exe", False),
        ("download", "blob:https://other.example/0d4f7b2e-5c1a-4e8b-9a57-3f0c2d9e1b64", False),
        ("download", "https://cdn.example/attachment.zip", False),
        ("download", "data:application/octet-stream,MZ", False),
        # A frame whose navigation turns into a download, of any origin, in
        # either order of the download and the navigation's end; the
        # service's report of the same address does not make it the service's.
        ("frame_download", "https://other.example/drive-by.exe", False),
        ("frame_download", "https://mirvo.tovrel.ru/files/upload.exe", False),
        ("message", '{"mirvoNavigation":"https://mirvo.tovrel.ru/files/late.exe"}', None),
        ("frame_download_after_completion", "https://mirvo.tovrel.ru/files/late.exe", False),
        # A frame that showed the file is remembered past its navigation's end.
        ("frame_navigate", "https://mirvo.tovrel.ru/files/preview.pdf", None),
        ("download", "https://mirvo.tovrel.ru/files/preview.pdf", False),
        # A clicked frame sends the top to the service's attachment: the
        # navigation may go on, its file is not saved.
        ("navigate", "https://mirvo.tovrel.ru/files/attachment.exe", None),
        ("download", "https://mirvo.tovrel.ru/files/attachment.exe", False),
        # A download link that the service's page clicked, once per click; another
        # document's report counts for nothing.
        ("message", '{"mirvoDownloadLink":"data:text/calendar,BEGIN:VCALENDAR"}', None),
        ("download", "data:text/calendar,BEGIN:VCALENDAR", True),
        ("download", "data:text/calendar,BEGIN:VCALENDAR", False),
        ("message_from", 'https://other.example/ {"mirvoDownloadLink":"https://cdn.example/x.zip"}', None),
        ("download", "https://cdn.example/x.zip", False),
        ("message_from", 'https://mirvo.tovrel.ru:8443/ {"mirvoNavigation":"https://cdn.example/y.zip"}', None),
        ("download", "https://cdn.example/y.zip", False),
    ]

    @classmethod
    def script_lines(cls):
        script = [f"{command} {origin} {address}" for command, origin, address, _ in cls.LAUNCHES]
        script += [f"{command} {address}" if address else command for command, address, _ in cls.DOWNLOADS]
        return script + ["quit"]

    def test_run_played_the_script(self):
        self.assert_ran_cleanly()
        self.assertEqual(self.run_.events("script_error"), [])
        self.assertEqual(registrations_left(self.run_.log), [])

    def test_launches_are_cancelled_and_only_the_service_mail_and_phone_reach_the_opener(self):
        launches = self.run_.events("external_launch")
        self.assertEqual([r["uri"].decode() for r in launches], [address for _, _, address, _ in self.LAUNCHES])
        for launch in launches:
            with self.subTest(uri=launch["uri"]):
                self.assertEqual((launch["handled"], launch["cancel"], launch["dialog"]), (b"1", b"1", b"0"))
        # The opener gets the address as the program's parser writes it: the scheme in lower case.
        lower_scheme = lambda address: address.split(":", 1)[0].lower() + ":" + address.split(":", 1)[1]
        self.assertEqual(self.handed_on, [lower_scheme(address) for _, _, address, opened in self.LAUNCHES if opened])

    def test_downloads_of_the_service_and_the_user_are_saved_others_cancelled(self):
        downloads = self.run_.events("download_starting")
        expected = [(address, saved) for _, address, saved in self.DOWNLOADS if saved is not None]
        self.assertEqual([r["uri"].decode() for r in downloads], [address for address, _ in expected])
        for (address, saved), record in zip(expected, downloads):
            with self.subTest(address=address):
                self.assertEqual(record["handled"], b"1")
                self.assertEqual(record["cancel"], b"0" if saved else b"1")
        refused = [line for line in self.run_.result.stderr.decode(errors="replace").splitlines()
                   if "download of" in line]
        self.assertEqual(len(refused), len([saved for _, saved in expected if not saved]))

    def test_frame_navigations_are_left_to_the_frames(self):
        frames = self.run_.events("frame_navigation_starting")
        self.assertEqual(len(frames), 4)
        self.assertTrue(all(r["handled"] == b"1" and r["cancel"] == b"0" for r in frames))
        # The frames' downloads were judged as they started, and both orders
        # were played.
        self.assertIn("FrameNavigationStarting", [r["event"].decode() for r in self.run_.events("add_handler")])


def download_answers(run):
    """(address, saved) of each download of `run`, in order."""
    return [(r["uri"].decode(), r["cancel"] == b"0") for r in run.events("download_starting")]


class HostContextMenu(ScriptedHostCase):
    """The context menu's choice saves one download of what the menu was over, for a few seconds."""

    @staticmethod
    def menu(target):
        return [f'message {{"mirvoContextMenu":"{target}"}}', "context_menu"]

    # (script lines, address of the download that follows, whether it is saved)
    CASES = [
        ("chosen", menu.__func__("https://cdn.example/a.png"), "https://cdn.example/a.png", True),
        ("used up", [], "https://cdn.example/a.png", False),
        ("other target", menu.__func__("https://cdn.example/b.png"), "https://cdn.example/other.png", False),
        ("target after another", [], "https://cdn.example/b.png", True),
        ("refused download uses nothing", menu.__func__("https://cdn.example/c.png") +
         ["frame_download https://cdn.example/c.png"], "https://cdn.example/c.png", True),
        ("closed without a choice", menu.__func__("https://cdn.example/d.png") +
         ['message {"mirvoContextMenuClosed":true}'], "https://cdn.example/d.png", False),
        ("a menu over text or a frame", menu.__func__(""), "https://cdn.example/e.png", False),
        ("the runtime's menu alone", ["context_menu"], "https://cdn.example/e.png", False),
        ("a target reported by another document",
         ['message_from https://other.example/ {"mirvoContextMenu":"https://cdn.example/f.png"}', "context_menu"],
         "https://cdn.example/f.png", False),
        ("expired", menu.__func__("https://cdn.example/g.png") + ["wait 4500"], "https://cdn.example/g.png", False),
    ]

    @classmethod
    def script_lines(cls):
        script = []
        for _, lines, address, _ in cls.CASES:
            script += lines + [f"download {address}"]
        return script + ["quit"]

    def test_each_menu_allows_one_download_of_its_target(self):
        self.assert_ran_cleanly()
        self.assertEqual(self.run_.events("script_error"), [])
        answers = [answer for answer in download_answers(self.run_)
                   if answer[0] != "https://cdn.example/c.png" or answer[1]]
        self.assertEqual(len(answers), len(self.CASES))
        for (name, _, address, saved), answer in zip(self.CASES, answers):
            with self.subTest(name):
                self.assertEqual(answer, (address, saved))
        # The frame's own download of the menu's target was refused, and left the allowance.
        frame_download = [a for a in download_answers(self.run_) if a == ("https://cdn.example/c.png", False)]
        self.assertEqual(len(frame_download), 1)


class HostGestures(ScriptedHostCase):
    """One real input of the user is one gesture, whatever the runtime marks user-initiated after it."""

    @classmethod
    def script_lines(cls):
        return [
            # One click into a frame, then scripts on its activation.
            "input",
            "navigate_on_activation https://one.example/1",
            "navigate_on_activation https://one.example/2",
            "new_window_on_activation https://one.example/3",
            "new_window_on_activation https://one.example/4",
            # A second input: one more address.
            "input",
            "new_window_on_activation https://two.example/5",
            "navigate_on_activation https://two.example/6",
            "input",
            "navigate_on_activation https://three.example/7",
            "new_window_on_activation https://three.example/8",
            "quit",
        ]

    def test_each_input_hands_out_one_address(self):
        self.assert_ran_cleanly()
        ticks = [r["tick"] for r in self.run_.events("input")]
        self.assertEqual(len(set(ticks)), 3, "each played input moves the session's last input on")
        self.assertEqual(self.handed_on, ["https://one.example/1", "https://two.example/5", "https://three.example/7"])
        # None of them replaced the chat.
        self.assertTrue(all(r["cancel"] == b"1" for r in self.run_.events("navigation_starting")
                            if "example/" in r["uri"].decode()))


class HostTopLevelOtherSchemes(ScriptedHostCase):
    """Top-level navigations to addresses that are not the web: the chat stays."""

    @classmethod
    def script_lines(cls):
        return ["navigate mailto:someone@example.org", "navigate foo:bar", "navigate about:blank", "quit"]

    def test_no_dialog_and_mail_reaches_the_opener_once(self):
        self.assert_ran_cleanly()
        self.assertEqual([r for r in self.run_.events("external_launch") if r["dialog"] == b"1"], [])
        self.assertEqual(self.handed_on, ["mailto:someone@example.org"])

    def test_other_targets_are_cancelled_before_they_start(self):
        decisions = {r["uri"].decode(): r["cancel"] for r in self.run_.events("navigation_starting")}
        self.assertEqual(decisions["about:blank"], b"1")
        self.assertEqual(decisions["foo:bar"], b"1")
        self.assertEqual(decisions["mailto:someone@example.org"], b"1")


class HostRestart(unittest.TestCase):
    """Recovering from a browser exit: during start-up, and when new environments fail."""

    CASES = [
        # (name, script, environments created, generation that ends up navigated, stderr lines)
        ("exit_during_start", "exit_while_adding_scripts\nbrowser_exit\nquit\n", 3, b"3", []),
        ("two_failures_then_success", "fail_environments 2\nbrowser_exit\nquit\n", 4, b"4",
         ["trying again", "trying again"]),
        ("three_failures_give_up", "fail_environments 3 then_quit\nbrowser_exit\n", 4, b"1",
         ["trying again", "trying again", "giving up"]),
        # A browser that dies after every restart: three restarts within the
        # minute, then the fourth exit is left alone.
        ("restarts_limited_per_minute", "browser_exit\nbrowser_exit\nbrowser_exit\nquit_after 1500\nbrowser_exit\n",
         4, b"4", ["giving up"]),
    ]

    def test_restart_cases(self):
        for name, script, environments, last_generation, complaints in self.CASES:
            with self.subTest(name):
                run = HostScriptRun(script)
                self.addCleanup(run.remove)
                stderr = run.result.stderr.decode(errors="replace")
                self.assertEqual(run.result.returncode, 0, stderr)
                self.assertIn(("quit", {}), run.log)
                self.assertEqual(run.events("script_error"), [])
                self.assertEqual(misuse(run.log), [])
                self.assertEqual(registrations_left(run.log), [])
                self.assertEqual(len(run.events("create_environment")), environments)
                self.assertEqual(run.events("navigate")[-1]["generation"], last_generation)
                lines = [line for line in stderr.splitlines() if line.startswith("Mirvo: restarting")]
                self.assertEqual([next(c for c in ("trying again", "giving up") if c in line) for line in lines],
                                 complaints)
                # Every web view that was set up got all of its scripts before its navigation.
                for generation in {r["generation"] for r in run.events("navigate")}:
                    scripts = [r for r in run.events("add_script") if r["generation"] == generation]
                    self.assertEqual(len(scripts), 4, generation)


class HostClosing(unittest.TestCase):
    """Closing waits for the browser's exit, but only so long."""

    CASES = [
        # (name, script, exit heard after the close, closing time bounds in ms).
        # The host waits 2 s at most; a close that heard the exit ends short of that.
        ("browser_exits", "quit\n", True, (0, 1899)),
        ("browser_stays", "keep_browser_after_close\nquit\n", False, (1900, 3500)),
    ]

    def test_closing_cases(self):
        for name, script, exit_heard, (shortest, longest) in self.CASES:
            with self.subTest(name):
                run = HostScriptRun(script)
                self.addCleanup(run.remove)
                self.assertEqual(run.result.returncode, 0, run.result.stderr.decode(errors="replace"))
                self.assertEqual(misuse(run.log), [])
                names = [event for event, _ in run.log]
                closed = names.index("controller_close")
                self.assertEqual("browser_process_exited" in names[closed:], exit_heard)
                self.assertEqual(names[-1], "remove_handler")
                self.assertGreaterEqual(run.closed_in_ms(), shortest)
                self.assertLessEqual(run.closed_in_ms(), longest)


class LoaderDll(unittest.TestCase):
    """A WebView2Loader.dll beside the program (here the double's own) is what the host uses."""

    def probe_with_loader(self, loader):
        """A copy of the probe in its own folder, with LOADER (a file, or bytes) as its WebView2Loader.dll."""
        folder = Path(tempfile.mkdtemp(prefix="mirvo-webview2-loader-"))
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(PROGRAMS / "webview2_probe.exe", folder)
        if isinstance(loader, bytes):
            (folder / "WebView2Loader.dll").write_bytes(loader)
        else:
            require(loader)
            shutil.copy(loader, folder / "WebView2Loader.dll")
        return folder

    def test_loader_exports_are_used_with_the_exact_arguments(self):
        folder = self.probe_with_loader(PROGRAMS / "loader" / "WebView2Loader.dll")
        env = dict(Session.get())
        env["MIRVO_WEBVIEW2_DOUBLE_LOG"] = to_windows(folder / "version-log.txt")
        result = wine([str(folder / "webview2_probe.exe"), "version"], env)
        self.assertEqual(result.stdout.decode().strip().splitlines()[-1], "available=1\tversion=145.0.3900.1")
        self.assertIn(("loader_available_version", {"browser_folder": None}), read_log(folder / "version-log.txt"))

        run = HostScriptRun("quit\n", probe_dir=folder)
        self.addCleanup(run.remove)
        self.assertEqual(run.result.returncode, 0, run.result.stderr.decode(errors="replace"))
        self.assertEqual(misuse(run.log), [])
        names = [event for event, _ in run.log]
        self.assertLess(names.index("loader_create_environment"), names.index("create_environment"))
        self.assertEqual(run.events("loader_create_environment"), [
            {"browser_folder": None, "user_data_folder": DATA_FOLDER.encode(), "options": b"1", "handler": b"1"}])
        environment = run.events("create_environment")
        self.assertEqual(len(environment), 1)
        self.assertEqual(environment[0]["runtime_dll"], to_windows(folder / "WebView2Loader.dll").encode())
        self.assertEqual(environment[0]["browser_arguments"], ARGUMENTS.encode())
        self.assertEqual(environment[0]["target_version"], b"145.0.3800.47")
        self.assertEqual(environment[0]["language"], b"en-US")
        self.assertEqual(environment[0]["single_sign_on"], b"0")
        self.assertEqual(run.events("navigate")[0]["uri"], SERVICE.encode())

    def test_unusable_loader_is_a_clear_error(self):
        cases = [
            # (name, loader, extra environment, failure code, line on standard error)
            ("missing_export", PROGRAMS / "loader-without-create" / "WebView2Loader.dll", {}, "0x8007007F",
             "WebView2Loader.dll beside the program cannot be used: it has no export "
             "CreateCoreWebView2EnvironmentWithOptions"),
            ("not_a_library", b"MZ but nothing else", {}, None,
             "WebView2Loader.dll beside the program cannot be used: loading it failed"),
            ("creation_refused", PROGRAMS / "loader" / "WebView2Loader.dll",
             {"MIRVO_WEBVIEW2_LOADER_REFUSE": "0x80070005"}, "0x80070005", None),
        ]
        for name, loader, extra, code, complaint in cases:
            with self.subTest(name):
                run = HostScriptRun("quit\n", probe_dir=self.probe_with_loader(loader), extra=extra)
                self.addCleanup(run.remove)
                stderr = run.result.stderr.decode(errors="replace")
                self.assertEqual(run.result.returncode, 1, stderr)
                failure = [line for line in run.stdout if line.startswith("failed\t")]
                self.assertEqual(len(failure), 1, run.stdout)
                self.assertIn("WebView2: creating the environment failed (", failure[0])
                if code:
                    self.assertIn(f"({code})", failure[0])
                if complaint:
                    self.assertIn("Mirvo: " + complaint, stderr)
                # The project's own loader never stepped in.
                self.assertEqual(run.events("create_environment"), [])
                self.assertEqual(misuse(run.log), [])


class Loader(unittest.TestCase):
    """Runtime discovery: channels, minimum version, overrides from environment and policies."""

    root = LOADER_ROOT

    @classmethod
    def setUpClass(cls):
        cls.env = Session.get()
        install_loader_runtimes(cls.env)

    def tearDown(self):
        for root in ["HKLM", "HKCU"]:
            reg(self.env, "delete", f"{root}\\Software\\Microsoft\\EdgeUpdate\\ClientState\\{BETA}", "/f", "/reg:32")
            reg(self.env, "delete", f"HKLM\\Software\\Microsoft\\EdgeUpdate\\ClientState\\{STABLE}", "/f", "/reg:32")
            reg(self.env, "delete", f"{root}\\Software\\Policies\\Microsoft\\Edge\\WebView2", "/f")

    def register(self, root, guid, folder):
        result = reg(self.env, "add", f"{root}\\Software\\Microsoft\\EdgeUpdate\\ClientState\\{guid}",
                     "/v", "EBWebView", "/t", "REG_SZ", "/d", folder, "/f", "/reg:32")
        self.assertEqual(result.returncode, 0, result.stderr)

    def version(self, extra=None, debug=None):
        env = dict(self.env)
        env.update(extra or {})
        if debug:
            env["WINEDEBUG"] = debug
        result = wine([str(PROGRAMS / "webview2_probe.exe"), "version"], env)
        return result.stdout.decode().strip().splitlines()[-1], result.stderr.decode(errors="replace")

    def test_channel_order_and_overrides(self):
        self.register("HKCU", BETA, f"{self.root}\\146.0.1.0")
        cases = [
            ({}, "145.0.3800.47"),
            ({"WEBVIEW2_CHANNEL_SEARCH_KIND": "1"}, "146.0.1.0 beta"),
            ({"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE": "1"}, "146.0.1.0 beta"),
            ({"WEBVIEW2_CHANNEL_SEARCH_KIND": "0", "WEBVIEW2_RELEASE_CHANNEL_PREFERENCE": "1"}, "145.0.3800.47"),
            ({"WEBVIEW2_RELEASE_CHANNELS": "1,3"}, "146.0.1.0 beta"),
            ({"WEBVIEW2_RELEASE_CHANNELS": "2"}, ""),
        ]
        for extra, expected in cases:
            with self.subTest(**extra):
                line, _ = self.version(extra)
                self.assertEqual(line, f"available={1 if expected else 0}\tversion={expected}")

    def test_policy_restricts_channels_machine_before_user(self):
        self.register("HKCU", BETA, f"{self.root}\\146.0.1.0")
        key = "Software\\Policies\\Microsoft\\Edge\\WebView2\\ReleaseChannels"
        reg(self.env, "add", f"HKCU\\{key}", "/v", "webview2_probe.exe", "/t", "REG_SZ", "/d", "1", "/f")
        self.assertEqual(self.version()[0], "available=1\tversion=146.0.1.0 beta")
        reg(self.env, "add", f"HKLM\\{key}", "/v", "*", "/t", "REG_SZ", "/d", "0", "/f")
        self.assertEqual(self.version()[0], "available=1\tversion=145.0.3800.47")
        # The environment wins over both.
        self.assertEqual(self.version({"WEBVIEW2_RELEASE_CHANNELS": "1"})[0], "available=1\tversion=146.0.1.0 beta")

    def test_old_runtime_is_skipped_with_a_debugger_line(self):
        self.register("HKLM", STABLE, f"{self.root}\\80.0.1.0")
        # Wine 8 reports debugger output on the warning channel of "seh", as
        # OutputDebugStringA (the wide form is converted before it).
        line, trace = self.version(debug="warn+seh")
        self.assertEqual(line, "available=1\tversion=145.0.3800.47")
        self.assertIn('OutputDebugStringA "WebView2: skipped an incompatible version 80.0.1.0', trace)

    def test_browser_folder_override_is_a_fixed_runtime(self):
        line, _ = self.version({"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": f"{self.root}\\fixed"})
        self.assertTrue(line.startswith("available=1"), line)
        line, _ = self.version({"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": f"{self.root}\\absent"})
        self.assertEqual(line, "available=0\tversion=")


class LoaderOverridesHost(unittest.TestCase):
    """Overrides that reach the runtime entry point (seen in the double's log)."""

    @classmethod
    def setUpClass(cls):
        install_loader_runtimes(Session.get())

    def run_host(self, extra):
        env = dict(Session.get())
        work = Path(tempfile.mkdtemp(prefix="mirvo-webview2-"))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "script.txt").write_text("quit\n")
        env.update(extra)
        env["MIRVO_WEBVIEW2_DOUBLE_LOG"] = to_windows(work / "log.txt")
        env["MIRVO_WEBVIEW2_DOUBLE_SCRIPT"] = to_windows(work / "script.txt")
        wine([str(PROGRAMS / "webview2_probe.exe"), "host", SERVICE, "C:\\data"], env)
        log = read_log(work / "log.txt")
        self.assertEqual(misuse(log), [])
        return [r for e, r in log if e == "create_environment"][0]

    def test_user_data_folder_and_fixed_folder_from_the_environment(self):
        record = self.run_host({"WEBVIEW2_USER_DATA_FOLDER": "C:\\elsewhere"})
        self.assertEqual(record["user_data_folder"], b"C:\\elsewhere")
        self.assertEqual(record["runtime_type"], b"0")
        fixed = LOADER_ROOT + "\\fixed"
        record = self.run_host({"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": fixed})
        self.assertEqual(record["runtime_type"], b"1")
        self.assertEqual(record["runtime_dll"], (fixed + "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll").encode())
        self.assertEqual(record["user_data_folder"], b"C:\\data")


if __name__ == "__main__":
    groups = {"abi": [AbiSlots], "host": [HostRun, HostLoadEnds, HostWindowBoundary, HostPageBoundary, HostContextMenu,
                      HostGestures, HostTopLevelOtherSchemes, HostRestart, HostClosing], "loader": [Loader, LoaderOverridesHost, LoaderDll]}
    which = sys.argv[1] if len(sys.argv) > 1 else ""
    if which not in groups:
        raise SystemExit("usage: webview2_test.py abi|host|loader")
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case) for case in groups[which])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
