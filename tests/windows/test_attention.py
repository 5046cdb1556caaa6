"""mirvo.exe on the WebView2 runtime test double, for what draws the user's
attention: the unread count (the page's badge requests and "(N) …" titles) in
the tray tooltip, the notification permission, and the page's notifications
as balloons of the tray icon that bring the hidden window back.

What reaches the notification area is read from Shell_NotifyIconW's data as
the desktop process receives it (`probe tray_watch`); what the host answers
the page is read from the double's log.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "webview2"))
from double_log import misuse, registrations_left  # noqa: E402
from test_web_view import Run, to_windows  # noqa: E402
from wine_session import COMMAND_QUIT, MAIN_WINDOW_CLASS, TRAY_CALLBACK, TRAY_CLASS, WM_COMMAND, Session  # noqa: E402

NIM_ADD, NIM_MODIFY = 0, 1
NIF_TIP, NIF_INFO = 0x4, 0x10
NIIF_USER, NIIF_NOSOUND, NIIF_LARGE_ICON = 0x4, 0x10, 0x20
NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK = 0x404, 0x405
PERMISSION_MICROPHONE, PERMISSION_CAMERA, PERMISSION_GEOLOCATION, PERMISSION_NOTIFICATIONS = 1, 2, 3, 4
PERMISSION_CLIPBOARD_READ = 5

SERVICE_ORIGIN = "https://mirvo.tovrel.ru"


# Wine's ITaskbarList3 only notes each SetOverlayIcon call (as a "fixme"
# with the window, the icon and the description) and shows nothing; that
# note, on mirvo.exe's standard error, is where the call can be seen.
OVERLAY_CALL = re.compile(r'taskbar_list_SetOverlayIcon .*hIcon ([0-9A-F]+), pszDescription L"(.*)" stub!')


def overlay_calls(stderr):
    """(whether an icon was set, description) per SetOverlayIcon call."""
    calls = []
    for match in OVERLAY_CALL.finditer(stderr):
        description = re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)), match.group(2))
        calls.append((int(match.group(1), 16) != 0, description))
    return calls


def text_at(data, offset, chars):
    return data[offset:offset + 2 * chars].decode("utf-16-le").split("\0", 1)[0]


class TrayWatch:
    """Every Shell_NotifyIconW call of the session, as the notification area got it."""

    def __init__(self, session):
        self.session = session
        self.process = subprocess.Popen(["wine", session.probe_exe, "tray_watch"], env=session.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode().strip()
        if line != "watching":
            self.stop()
            raise AssertionError(f"probe tray_watch: {line!r}")

    def calls(self):
        """(message, fields) per call; the fields of Wine's notification-area data."""
        calls = []
        for line in self.session.probe("tray_log").split("\n"):
            if " " not in line:
                continue
            message, hex_data = line.split(" ", 1)
            data = bytes.fromhex(hex_data)
            calls.append((int(message), {
                "id": int.from_bytes(data[4:8], "little"),
                "flags": int.from_bytes(data[8:12], "little"),
                "tip": text_at(data, 16, 128),
                "info": text_at(data, 280, 256),
                "version": int.from_bytes(data[792:796], "little"),
                "info_title": text_at(data, 796, 64),
                "info_flags": int.from_bytes(data[924:928], "little"),
            }))
        return calls

    def tooltips(self, since=0):
        return [fields["tip"] for message, fields in self.calls()[since:]
                if message in (NIM_ADD, NIM_MODIFY) and fields["flags"] & NIF_TIP]

    def balloons(self, since=0):
        return [(fields["info_title"], fields["info"], fields["info_flags"]) for message, fields in self.calls()[since:]
                if message == NIM_MODIFY and fields["flags"] & NIF_INFO]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


class AttentionRun(Run):
    """A run whose script goes on in parts, each written once the test has acted."""

    def __init__(self, session, parts, args=()):
        self.parts = parts
        self.part_paths = []
        directory = tempfile.mkdtemp(prefix="mirvo-attention-")
        self.parts_dir = directory
        script = parts[0]
        for index in range(1, len(parts)):
            path = os.path.join(directory, f"part-{index}.txt")
            self.part_paths.append(path)
        script = "".join(f"{line}\n" for line in script)
        if self.part_paths:
            script += f"continue_from {to_windows(self.part_paths[0])}\n"
        super().__init__(session, script, args)

    def go_on(self, index, lines=None):
        """Writes part `index` (from 1), or `lines` in its place; it ends by
        waiting for the next part, if any."""
        text = "".join(f"{line}\n" for line in (self.parts[index] if lines is None else lines))
        if index < len(self.part_paths):
            text += f"continue_from {to_windows(self.part_paths[index])}\n"
        path = self.part_paths[index - 1]
        with open(path + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.rename(path + ".part", path)

    def remove(self):
        super().remove()
        shutil.rmtree(self.parts_dir, ignore_errors=True)


def badge_message(key, id, count):
    return "message " + json.dumps({"key": key, "id": id, "cmd": "plugin:badge|set", "args": {"count": count}})


class AttentionTest(unittest.TestCase):
    def setUp(self):
        self.session = s = Session()
        s.kill_all()
        self.watch = TrayWatch(s)
        self.addCleanup(self.watch.stop)
        self.addCleanup(s.kill_all)

    def start(self, parts, args=()):
        run = AttentionRun(self.session, parts, args)
        self.addCleanup(run.remove)
        return run

    def quit(self, run):
        self.session.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        exit_code, stderr = self.session.finish(run.process)
        self.assertEqual(exit_code, 0, stderr)
        log = run.log()
        self.assertEqual([e for e, _ in log if e == "script_error"], [])
        self.assertEqual(misuse(log), [])
        self.assertEqual(registrations_left(log), [])
        return log, stderr

    def test_unread_count_reaches_the_tooltip_and_the_taskbar(self):
        s = self.session
        s.env["WINEDEBUG"] = "-all,fixme+explorerframe"
        mark = len(self.watch.calls())
        run = self.start([
            # A page that never used the Badging API: its title counts.
            ["title (2) Чат", "title Чат", "title (21) Чат", "title Чат (3)", "title (99+) Чат"],
            [],
            [],
        ])
        key = run.bridge_key()
        s.wait_for(lambda: len(run.events("title_changed")) == 5, 30, "the titles")
        run.go_on(1, [
            badge_message(key, 1, 5),
            badge_message(key, 2, 0),
            # From now on the page is taken at its word: titles no longer count.
            "title (7) Чат",
            badge_message(key, 3, 1),
            "message_from https://other.example/chat " + json.dumps(
                {"key": key, "id": 4, "cmd": "plugin:badge|set", "args": {"count": 9}}),
        ])
        s.wait_for(lambda: len(run.events("post_message")) == 4, 30, "the badge replies")
        # The taskbar made the window's button anew (Explorer restarted).
        self.assertEqual(s.probe("broadcast", "TaskbarButtonCreated"), "sent")
        run.go_on(2, [badge_message(key, 5, 0)])
        s.wait_for(lambda: len(run.events("post_message")) == 5, 30, "the last badge reply")
        self.assertEqual([json.loads(r["text"]) for r in run.events("post_message")], [
            {"id": 1, "ok": True, "value": None},
            {"id": 2, "ok": True, "value": None},
            {"id": 3, "ok": True, "value": None},
            {"id": 4, "ok": False, "error": "Command plugin:badge|set not allowed by ACL"},
            {"id": 5, "ok": True, "value": None},
        ])
        shown = [
            "Mirvo: 2 непрочитанных сообщения",
            "Mirvo",
            "Mirvo: 21 непрочитанное сообщение",
            "Mirvo",  # "(3)" at the end is no count
            "Mirvo: 99+ непрочитанных сообщений",
            "Mirvo: 5 непрочитанных сообщений",
            "Mirvo",
            "Mirvo: 1 непрочитанное сообщение",
            "Mirvo",
        ]
        s.wait_for(lambda: len(self.watch.tooltips(mark)) == 1 + len(shown), 20, "the last tooltip")
        self.assertEqual(self.watch.tooltips(mark), ["Mirvo"] + shown)  # "Mirvo" as the icon is added
        _, stderr = self.quit(run)
        overlays = [(True, text) if text != "Mirvo" else (False, "") for text in shown]
        # Put on again for the new button, before the last change.
        overlays.insert(8, (True, "Mirvo: 1 непрочитанное сообщение"))
        self.assertEqual(overlay_calls(stderr), overlays)

    def test_service_notifications_become_balloons_that_bring_the_window_back(self):
        s = self.session
        mark = len(self.watch.calls())
        run = self.start([
            [
                f"permission {PERMISSION_NOTIFICATIONS} {SERVICE_ORIGIN}/chat",
                f"permission {PERMISSION_NOTIFICATIONS} https://other.example/page",
                f"permission {PERMISSION_NOTIFICATIONS} http://mirvo.tovrel.ru/chat",
                f"permission {PERMISSION_CAMERA} {SERVICE_ORIGIN}/chat",
                f"notification {SERVICE_ORIGIN} Анна|Привет!",
            ],
            [
                f"notification {SERVICE_ORIGIN} Борис|first",
                # Replaces Борис's on screen; Борис's ends as closed.
                f"notification {SERVICE_ORIGIN} Вера|second",
                "close_notification",
                # Asked for without sound: the balloon plays none.
                f"silent_notification {SERVICE_ORIGIN} Глеб|third",
            ],
            # Never allowed, so never shown; nor left to the runtime's own UI.
            ["notification https://other.example Spoof|text"],
        ], args=("--minimized",))
        reports = lambda: [(r["id"], r["report"]) for r in run.events("notification_report")]  # noqa: E731
        s.wait_for(lambda: reports() == [(b"1", b"shown")], 30, "the first notification")
        self.assertEqual([(r["uri"], r["kind"], r["state"]) for r in run.events("permission_requested")], [
            (b"https://mirvo.tovrel.ru/chat", b"4", b"allow"),
            (b"https://other.example/page", b"4", b"deny"),
            (b"http://mirvo.tovrel.ru/chat", b"4", b"deny"),
            (b"https://mirvo.tovrel.ru/chat", b"2", b"default"),
        ])
        s.wait_for(lambda: self.watch.balloons(mark), 20, "the balloon")
        self.assertEqual(self.watch.balloons(mark), [("Анна", "Привет!", NIIF_USER | NIIF_LARGE_ICON)])
        self.assertFalse(s.window(MAIN_WINDOW_CLASS)["visible"])

        s.post(TRAY_CLASS, TRAY_CALLBACK, 1, NIN_BALLOONUSERCLICK)
        s.wait_for(lambda: len(reports()) == 2, 20, "the click report")
        self.assertTrue(s.window(MAIN_WINDOW_CLASS)["visible"])

        run.go_on(1)
        s.wait_for(lambda: (b"4", b"shown") in reports(), 30, "the fourth notification")
        self.assertEqual(run.events("notification_close_requested"), [{"id": b"3", "handled": b"1"}])
        s.post(TRAY_CLASS, TRAY_CALLBACK, 1, NIN_BALLOONTIMEOUT)
        s.wait_for(lambda: (b"4", b"closed") in reports(), 20, "the time-out report")
        # A stray click after the balloon left the screen reports nothing.
        s.send(TRAY_CLASS, TRAY_CALLBACK, 1, NIN_BALLOONUSERCLICK)

        run.go_on(2)
        s.wait_for(lambda: run.events("script_end"), 30, "the end of the script")
        self.assertEqual(reports(), [
            (b"1", b"shown"), (b"1", b"clicked"),
            (b"2", b"shown"), (b"2", b"closed"),
            (b"3", b"shown"),  # the page closed it itself
            (b"4", b"shown"), (b"4", b"closed"),
        ])
        self.assertEqual([(r["id"], r["handled"], r["default_ui"]) for r in run.events("notification_received")], [
            (b"1", b"1", b"0"), (b"2", b"1", b"0"), (b"3", b"1", b"0"), (b"4", b"1", b"0"), (b"5", b"1", b"0")])
        self.assertEqual([(title, text, flags & NIIF_NOSOUND) for title, text, flags in self.watch.balloons(mark)], [
            ("Анна", "Привет!", 0), ("Борис", "first", 0), ("Вера", "second", 0),
            ("", "", 0),  # taken off the screen when the page closed it
            ("Глеб", "third", NIIF_NOSOUND),
        ])
        self.quit(run)

    def test_only_the_service_origin_reaches_the_runtimes_capture_prompt(self):
        # The runtime names the asking document, a frame's too; "deny" answers
        # at once with no prompt, "default" leaves the prompt and the memory
        # of the answer to the runtime.
        asked = [
            (PERMISSION_CAMERA, f"{SERVICE_ORIGIN}/chat", b"default"),
            (PERMISSION_MICROPHONE, f"{SERVICE_ORIGIN}/chat", b"default"),
            (PERMISSION_MICROPHONE, "https://calls.example/embed", b"deny"),  # a frame, allow="microphone"
            (PERMISSION_CAMERA, "https://calls.example/embed", b"deny"),
            (PERMISSION_CAMERA, "https://mirvo.tovrel.ru.calls.example/", b"deny"),
            (PERMISSION_CAMERA, "https://www.mirvo.tovrel.ru/", b"deny"),
            (PERMISSION_MICROPHONE, "https://mirvo.tovrel.ru:8443/chat", b"deny"),
            (PERMISSION_MICROPHONE, "http://mirvo.tovrel.ru/chat", b"deny"),
            (PERMISSION_CAMERA, "blob:https://calls.example/5d2c", b"deny"),
            (PERMISSION_GEOLOCATION, f"{SERVICE_ORIGIN}/chat", b"default"),
            (PERMISSION_GEOLOCATION, "https://calls.example/embed", b"deny"),
            (PERMISSION_CLIPBOARD_READ, "https://calls.example/embed", b"deny"),
        ]
        run = self.start([[f"permission {kind} {uri}" for kind, uri, _ in asked]])
        self.session.wait_for(lambda: run.events("script_end"), 30, "the end of the script")
        self.assertEqual([(r["kind"], r["uri"], r["state"]) for r in run.events("permission_requested")],
                         [(str(kind).encode(), uri.encode(), state) for kind, uri, state in asked])
        self.quit(run)

    def test_a_runtime_without_notification_events_keeps_its_own_ui(self):
        s = self.session
        s.env["MIRVO_WEBVIEW2_DOUBLE_OLD_RUNTIME"] = "1"
        mark = len(self.watch.calls())
        run = self.start([[
            f"permission {PERMISSION_NOTIFICATIONS} {SERVICE_ORIGIN}/chat",
            f"notification {SERVICE_ORIGIN} Анна|Привет!",
        ]])
        s.wait_for(lambda: run.events("script_end"), 30, "the end of the script")
        self.assertEqual([r["state"] for r in run.events("permission_requested")], [b"allow"])
        self.assertEqual([(r["handled"], r["default_ui"]) for r in run.events("notification_received")],
                         [(b"0", b"1")])
        log, _ = self.quit(run)
        self.assertNotIn("NotificationReceived", [r["event"].decode() for e, r in log if e == "add_handler"])
        self.assertEqual(run.events("notification_report"), [])
        self.assertEqual(self.watch.balloons(mark), [])


if __name__ == "__main__":
    unittest.main()
