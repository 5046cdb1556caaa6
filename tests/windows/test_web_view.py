"""mirvo.exe on the WebView2 runtime test double: what the program hands the
runtime (options, settings, scripts), how it decides navigations, answers the
page bridge and serves its local origin, all read from the double's call log.

The double plays page events from a script; its second half is written once
the log shows the page bridge's key, as a page would learn it from the bridge
script.
"""

import json
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "webview2"))
from double_log import misuse, registrations_left  # noqa: E402
from wine_constants import ARGUMENTS as ARGUMENT_TEXT, MARKER as MARKER_TEXT, SERVICE  # noqa: E402
from web_view_run import Run, to_windows  # noqa: E402
from wine_session import (COMMAND_QUIT, IDENTIFIER, MAIN_WINDOW_CLASS, MUTEX, TRAY_CALLBACK, TRAY_CLASS,  # noqa: E402
                          WM_CLOSE, WM_COMMAND, WM_LBUTTONUP, Session)

SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
MARKER = MARKER_TEXT.encode()
ARGUMENTS = ARGUMENT_TEXT.encode()

FOREIGN_BLOB = "blob:https://other.example/0d4f7b2e-5c1a-4e8b-9a57-3f0c2d9e1b64"

# After the service page: a foreign site's blob: document and the local
# origin never become the window's document; a new window never opens.
FIRST_HALF = f"""\
navigate https://other.example/page?x=1
navigate https://mirvo.tovrel.ru/chat/settings?tab=2
redirect https://elsewhere.example/landing
navigate_from_script https://mirvo.tovrel.ru/chat/settings?tab=2
redirect https://elsewhere.example/unasked
navigate {FOREIGN_BLOB}
navigate http://mirvo.localhost/
new_window https://other.example/new-window
new_window_from_script javascript:opener.document.title=1
resource http://mirvo.localhost/
resource http://mirvo.localhost/chat/settings
continue_from {{second_half}}
"""

SETTINGS_PAGE = "https://mirvo.tovrel.ru/chat/settings?tab=2"

# Requests from the service page; then, with the right key, from documents
# that are not the service page (the runtime's Source of the message); then
# one from a page on no host at all.
SECOND_HALF = """\
message {{"key":"{key}","id":1,"cmd":"plugin:autostart|is_enabled","args":{{}}}}
message {{"key":"{key}","id":2,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/x"}}}}
message {{"key":"{key}","id":3,"cmd":"plugin:opener|open_url","args":{{"url":"file:///C:/x"}}}}
message {{"key":"{key}","id":7,"cmd":"show_window","args":{{}}}}
message {{"id":4,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/no-key"}}}}
message {{"key":"{wrong_key}","id":5,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/bad-key"}}}}
message_from https://other.example/chat {{"key":"{key}","id":10,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/other-host"}}}}
message_from http://mirvo.tovrel.ru/chat {{"key":"{key}","id":11,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/plain-http"}}}}
message_from https://mirvo.tovrel.ru.other.example/ {{"key":"{key}","id":12,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/suffix"}}}}
message_from blob:https://mirvo.tovrel.ru/5e3a9c1d-6b7f-4f20-8d1e-2a4c6b8e0f13 {{"key":"{key}","id":13,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/blob"}}}}
message_from data:text/html,chat {{"key":"{key}","id":14,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/data"}}}}
message_from http://mirvo.localhost/ {{"key":"{key}","id":15,"cmd":"show_window","args":{{}}}}
navigate about:blank
message_from about:blank {{"key":"{key}","id":6,"cmd":"plugin:opener|open_url","args":{{"url":"https://example.org/blank"}}}}
"""

# (id, Source of the message, reply; None: no reply at all)
REFUSED_OPENER = {"ok": False, "error": "Command plugin:opener|open_url not allowed by ACL"}
BRIDGE_CASES = [
    (1, SETTINGS_PAGE, {"ok": False, "error": "Command plugin:autostart|is_enabled not allowed by ACL"}),
    (2, SETTINGS_PAGE, {"ok": True, "value": None}),
    (3, SETTINGS_PAGE, REFUSED_OPENER),  # not a web address
    # A command that nothing handles: the program's words, as on Linux.
    (7, SETTINGS_PAGE, {"ok": False, "error": "Command show_window not allowed by ACL"}),
    (4, SETTINGS_PAGE, None),  # no key
    (5, SETTINGS_PAGE, None),  # a wrong key
    (10, "https://other.example/chat", REFUSED_OPENER),
    (11, "http://mirvo.tovrel.ru/chat", REFUSED_OPENER),
    (12, "https://mirvo.tovrel.ru.other.example/", REFUSED_OPENER),
    (13, "blob:https://mirvo.tovrel.ru/5e3a9c1d-6b7f-4f20-8d1e-2a4c6b8e0f13", REFUSED_OPENER),
    (14, "data:text/html,chat", REFUSED_OPENER),
    (15, "http://mirvo.localhost/", {"ok": False, "error": "Command show_window not found"}),
    (6, "about:blank", REFUSED_OPENER),
]


def link_click_script():
    """The script text as the program's source holds it."""
    with open(os.path.join(SOURCE, "src", "app", "opener_command.cpp"), encoding="utf-8") as f:
        source = f.read()
    return source.split('R"js(', 1)[1].split(')js"', 1)[0].encode("utf-8")


class WebViewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = s = Session()
        s.kill_all()
        cls.data_folder = os.path.join(s.local_app_data(), IDENTIFIER)
        shutil.rmtree(cls.data_folder, ignore_errors=True)

        cls.work = tempfile.mkdtemp(prefix="mirvo-web-view-script-")
        second_half = os.path.join(cls.work, "second-half.txt")
        cls.first = run = Run(s, FIRST_HALF.format(second_half=to_windows(second_half)))
        cls.key = run.bridge_key()
        with open(second_half + ".part", "w") as f:
            f.write(SECOND_HALF.format(key=cls.key, wrong_key="0" * 32))
        os.rename(second_half + ".part", second_half)
        s.wait_for(lambda: "continued" in [e for e, _ in run.log()] and run.events("script_end"), 30,
                   "the double to play the whole script")
        # Each URL goes to its own xdg-open process; give a stray one time to show up.
        s.wait_for(lambda: len(run.opened()) >= 5, 20, "the browser to be asked five times")
        time.sleep(1)
        cls.log = run.log()
        cls.opened = run.opened()

        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        cls.exit_code, cls.stderr = s.finish(run.process)
        cls.exit_log = run.log()
        cls.mutex_after_exit = s.probe("mutex", MUTEX)

        # A second run, for a second key.
        second = Run(s)
        cls.second_key = second.bridge_key()
        s.kill_all()
        second.remove()

    @classmethod
    def tearDownClass(cls):
        cls.session.kill_all()
        cls.first.remove()
        shutil.rmtree(cls.work, ignore_errors=True)

    def events(self, name):
        return [record for event, record in self.log if event == name]

    def index(self, name):
        return [event for event, _ in self.log].index(name)

    def test_run_played_the_script_and_quit_cleanly(self):
        self.assertEqual(self.exit_code, 0, self.stderr)
        self.assertEqual(self.events("script_error"), [])
        self.assertEqual(self.events("script_missing"), [])
        # The whole run, exit included.
        self.assertEqual(misuse(self.exit_log), [])
        self.assertEqual(registrations_left(self.exit_log), [])

    def test_exit_releases_the_mutex_only_after_the_browser_is_gone(self):
        names = [event for event, _ in self.exit_log]
        closed = names.index("controller_close")
        exits = [record for event, record in self.exit_log[closed + 1:] if event == "browser_process_exited"]
        self.assertEqual(exits, [{"generation": b"1", "handled": b"1", "mutex_present": b"1"}])
        self.assertEqual(self.mutex_after_exit, "missing")

    def test_environment_options_and_data_folder(self):
        environments = self.events("create_environment")
        self.assertEqual(len(environments), 1)
        environment = environments[0]
        self.assertEqual(environment["browser_arguments"], ARGUMENTS)
        self.assertEqual(environment["target_version"], b"145.0.3800.47")
        # Wine's default user interface language is English (United States).
        self.assertEqual(environment["language"], b"en-US")
        user = os.environ.get("USER") or "root"
        self.assertEqual(environment["user_data_folder"],
                         f"C:\\users\\{user}\\AppData\\Local\\{IDENTIFIER}".encode())
        self.assertTrue(os.path.isdir(self.data_folder))
        self.assertTrue(environment["runtime_dll"].lower().startswith(b"c:\\mirvo-webview2-double\\"))

    def test_controller_and_every_setting_before_the_first_navigation(self):
        controller = self.events("create_controller")[0]
        self.assertEqual(controller["in_private"], b"0")
        self.assertIsNone(controller["profile_name"])
        self.assertEqual(controller["parent_class"], f"{IDENTIFIER}-window".encode())
        settings = {}
        for record in self.events("setting"):
            settings.update(record)
        self.assertEqual(settings, {
            "status_bar": b"0", "developer_tools": b"0", "default_context_menus": b"1", "zoom_control": b"0",
            "pinch_zoom": b"0", "swipe_navigation": b"0", "scripts": b"1", "general_autofill": b"1",
            "non_client_region_support": b"1", "web_messages": b"1"})
        self.assertEqual(self.events("controller_allow_external_drop"), [{"value": b"0"}])
        self.assertEqual(self.events("controller_visible")[0], {"value": b"1"})
        # Wine has no dark app mode setting: the page is told "light".
        self.assertEqual(self.events("preferred_color_scheme")[0], {"value": b"1"})
        names = [event for event, _ in self.log]
        first_navigation = names.index("navigate")
        for name in ("setting", "controller_allow_external_drop", "controller_visible", "preferred_color_scheme"):
            with self.subTest(name=name):
                self.assertLess(max(i for i, n in enumerate(names) if n == name), first_navigation)

    def test_scripts_in_order_before_the_first_navigation(self):
        scripts = [record["text"] for record in self.events("add_script")]
        self.assertEqual(len(scripts), 5)
        self.assertEqual(scripts[0], MARKER)
        self.assertEqual(len(scripts[0]), 84)
        self.assertIn(b"setAppBadge", scripts[1])
        self.assertEqual(scripts[2], link_click_script())
        self.assertIn(b"__MIRVO_BRIDGE__", scripts[3])
        self.assertIn(b"mirvoDownloadLink", scripts[4])
        self.assertRegex(self.key, r"^[0-9a-f]{32}$")
        self.assertRegex(self.second_key, r"^[0-9a-f]{32}$")
        self.assertNotEqual(self.key, self.second_key)
        names = [event for event, _ in self.log]
        self.assertLess(max(i for i, n in enumerate(names) if n == "add_script"), names.index("navigate"))

    def test_navigations_inside_and_outside_the_service(self):
        self.assertEqual([r["uri"] for r in self.events("navigate")], [SERVICE.encode()])
        decisions = [(r["uri"].decode(), r["redirected"], r["cancel"]) for r in self.events("navigation_starting")]
        self.assertEqual(decisions, [
            (SERVICE, b"0", b"0"),
            ("https://other.example/page?x=1", b"0", b"1"),
            (SETTINGS_PAGE, b"0", b"0"),
            # The user's click on the settings link still answers for its
            # server redirect: the browser gets the landing page.
            ("https://elsewhere.example/landing", b"1", b"1"),
            # A script's navigation had no input of the user: its redirect
            # away is refused and handed to no one.
            (SETTINGS_PAGE, b"0", b"0"),
            ("https://elsewhere.example/unasked", b"1", b"1"),
            # Handed to no one: no browser can open another site's blob.
            (FOREIGN_BLOB, b"0", b"1"),
            # The local origin is the program's own page inside the window
            # only; the browser gets the address like any other host's.
            ("http://mirvo.localhost/", b"0", b"1"),
            # Never the window's document, and no program's either.
            ("about:blank", b"0", b"1"),
        ])
        self.assertCountEqual(self.opened, ["https://other.example/page?x=1", "https://elsewhere.example/landing",
                                            "http://mirvo.localhost/", "https://other.example/new-window",
                                            "https://example.org/x"])

    def test_new_windows_never_open_and_web_addresses_go_to_the_browser(self):
        requests = [(r["uri"].decode(), r["handled"], r["popup"]) for r in self.events("new_window_requested")]
        self.assertEqual(requests, [("https://other.example/new-window", b"1", b"0"),
                                    ("javascript:opener.document.title=1", b"1", b"0")])

    def test_bridge_answers_keyed_requests_by_the_grant_table(self):
        messages = [(json.loads(r["text"])["id"], r["source"].decode()) for r in self.events("web_message")]
        self.assertEqual(messages, [(id, source) for id, source, _ in BRIDGE_CASES])
        replies = [json.loads(r["text"]) for r in self.events("post_message")]
        self.assertEqual(replies, [{"id": id, **reply} for id, _, reply in BRIDGE_CASES if reply is not None])
        # Only the service page's own request opened anything.
        self.assertEqual([url for url in self.opened if url.startswith("https://example.org/")],
                         ["https://example.org/x"])

    def test_local_origin_serves_the_fallback_page(self):
        with open(os.path.join(SOURCE, "dist", "index.html"), "rb") as f:
            page = f.read()
        self.assertEqual(len(page), 451)
        answered = {r["uri"].decode(): r for r in self.events("resource")}
        for path in ("/", "/chat/settings"):
            with self.subTest(path=path):
                record = answered["http://mirvo.localhost" + path]
                self.assertEqual((record["answered"], record["status"]), (b"1", b"200"))
                self.assertEqual(record["headers"], b"Content-Type: text/html")
                self.assertEqual(record["body"], page)


class BoundaryTest(unittest.TestCase):
    """Other programs and downloads, as mirvo.exe decides them for the service's exact origin."""

    SCRIPT = """\
external_launch https://mirvo.tovrel.ru mailto:someone@example.org
external_launch https://mirvo.tovrel.ru:8443 mailto:port@example.org
external_launch https://other.example tel:+15551234567
navigate foo:bar
message {"mirvoNavigation":"https://mirvo.tovrel.ru/files/report.pdf"}
download https://mirvo.tovrel.ru/files/report.pdf
download https://mirvo.tovrel.ru/files/unreported.exe
download https://mirvo.tovrel.ru:8443/files/report.exe
frame_download https://other.example/drive-by.exe
"""

    # Wine's winebrowser hands mailto: to the first of its mailers that
    # exists; its default list starts with /usr/bin/open, which xdg-utils
    # installs. Only the recording xdg-email is wanted.
    MAILERS = r"HKCU\Software\Wine\WineBrowser"

    def test_only_the_service_starts_other_programs_and_downloads(self):
        s = Session()
        s.kill_all()
        s.run(["reg", "add", self.MAILERS, "/v", "Mailers", "/d", "xdg-email", "/f"], timeout=30)
        self.addCleanup(s.reg_delete, self.MAILERS, "Mailers")
        run = Run(s, self.SCRIPT)
        try:
            s.wait_for(lambda: run.events("script_end"), 30, "the double to play the script")
            s.wait_for(lambda: run.opened(), 20, "the mail handler to be asked")
            launches = run.events("external_launch")
            # The runtime's own dialog never shows. (While the navigation rule
            # leaves foo:bar to the web view, its navigation asks for a
            # program as well, and is refused here.)
            self.assertEqual([r["uri"].decode() for r in launches[:3]],
                             ["mailto:someone@example.org", "mailto:port@example.org", "tel:+15551234567"])
            self.assertEqual({(r["cancel"], r["dialog"]) for r in launches}, {(b"1", b"0")})
            downloads = [(r["uri"].decode(), r["cancel"]) for r in run.events("download_starting")]
            # The service's page reported starting the first itself; nobody the second.
            self.assertEqual(downloads, [("https://mirvo.tovrel.ru/files/report.pdf", b"0"),
                                         ("https://mirvo.tovrel.ru/files/unreported.exe", b"1"),
                                         ("https://mirvo.tovrel.ru:8443/files/report.exe", b"1"),
                                         ("https://other.example/drive-by.exe", b"1")])
            s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
            exit_code, stderr = s.finish(run.process)
            self.assertEqual(exit_code, 0, stderr)
            self.assertEqual(run.opened(), ["mailto:someone@example.org"])
            self.assertEqual(misuse(run.log()), [])
            self.assertEqual(registrations_left(run.log()), [])
        finally:
            s.kill_all()
            run.remove()


class HiddenWindowTest(unittest.TestCase):
    """Hidden in the tray, the page keeps running at the runtime's low memory target."""

    def test_memory_target_follows_the_window(self):
        for args in ((), ("--minimized",)):
            with self.subTest(args=args):
                s = Session()
                s.kill_all()
                run = Run(s, args=args)
                try:
                    levels = lambda: [record["level"] for record in run.events("memory_target")]  # noqa: E731
                    s.wait_for(lambda: run.events("navigate"), what="the first navigation")
                    if not args:
                        self.assertEqual(levels(), [], "a shown window keeps the runtime's default")
                        s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
                    s.wait_for(lambda: levels() == [b"low"], what="the low memory target")
                    s.post(TRAY_CLASS, TRAY_CALLBACK, 1, WM_LBUTTONUP)
                    s.wait_for(lambda: len(levels()) == 2, what="the normal memory target")
                    self.assertEqual(levels(), [b"low", b"normal"])
                    # The page is hidden, never suspended or closed.
                    self.assertEqual(run.events("controller_visible")[-1], {"value": b"1"})
                    self.assertEqual(run.events("controller_close"), [])
                finally:
                    s.kill_all()
                    run.remove()


class AcceleratorKeyTest(unittest.TestCase):
    """The program's keys as the runtime offers them to the host (its
    AcceleratorKeyPressed, before the page): quit and close are the
    program's; the runtime's own find, reload and print are left to it."""

    def test_ctrl_w_closes_to_the_tray_ctrl_q_quits_and_the_runtimes_keys_stay_its_own(self):
        s = Session()
        s.kill_all()
        self.addCleanup(s.kill_all)
        work = tempfile.mkdtemp(prefix="mirvo-keys-script-")
        self.addCleanup(shutil.rmtree, work, True)
        rest = os.path.join(work, "rest.txt")
        # (virtual key and modifiers, whether the program takes the key)
        left = [("0x46 ctrl", "70", "ctrl", "0"),       # Ctrl+F: the runtime's find
                ("0x72", "114", "", "0"),                # F3
                ("0x52 ctrl", "82", "ctrl", "0"),       # Ctrl+R: the runtime's reload
                ("0x74", "116", "", "0"),                # F5
                ("0x50 ctrl", "80", "ctrl", "0"),       # Ctrl+P: the runtime's print
                ("0x51 ctrl shift", "81", "ctrlshift", "0"),  # not Ctrl+Q
                ("0x57 ctrl", "87", "ctrl", "1")]        # Ctrl+W: the program closes to the tray
        script = "".join(f"key {keys}\n" for keys, *_ in left) + f"continue_from {to_windows(rest)}\n"
        run = Run(s, script)
        self.addCleanup(run.remove)
        s.wait_for(lambda: len(run.events("accelerator_key")) == len(left), 30, "the keys to be offered")
        self.assertEqual([(e["key"].decode(), e["modifiers"].decode(), e["handled"].decode())
                          for e in run.events("accelerator_key")],
                         [(key, modifiers, handled) for _, key, modifiers, handled in left])
        s.wait_for(lambda: not s.window(MAIN_WINDOW_CLASS)["visible"], 20, "Ctrl+W to hide the window")
        with open(rest + ".part", "w") as f:
            f.write("key 0x51 ctrl\n")
        os.rename(rest + ".part", rest)
        code, _ = s.finish(run.process)
        self.assertEqual(code, 0)
        self.assertEqual(run.events("accelerator_key")[-1]["handled"], b"1")
        self.assertEqual(misuse(run.log()), [])
        self.assertEqual(registrations_left(run.log()), [])


if __name__ == "__main__":
    unittest.main()
