"""The tray icon, its menu and start-with-system on Wine's registry."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import (COMMAND_AUTOSTART, COMMAND_OPEN, COMMAND_QUIT, MAIN_WINDOW_CLASS, MUTEX,  # noqa: E402
                          NIM_SETVERSION, NIN_KEYSELECT, NIN_SELECT, NOTIFYICON_VERSION_4, POPUP_MENU_CLASS,
                          TRAY_CALLBACK, TRAY_CLASS, VK_DOWN, VK_ESCAPE, VK_RETURN, WM_CLOSE, WM_COMMAND,
                          WM_CONTEXTMENU, WM_KEYDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONUP,
                          WM_RBUTTONDOWN, WM_RBUTTONUP, WineTestCase, require_tool)
# Its TrayWatch; imported as a module so that its tests stay out of this file's run.
import test_attention  # noqa: E402

MENU_TEXTS = ["Открыть Mirvo", "Запускать вместе с Windows", "Выход"]

# Wine runs elevated, so the entry lands in the machine-wide Run key.
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
USER_RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


class TrayTest(WineTestCase):
    def setUp(self):
        super().setUp()
        s = self.session
        for key in (RUN_KEY, USER_RUN_KEY):
            s.reg_delete(key, "Mirvo")
        self.process = s.start_first_copy("--minimized")

    def visible(self):
        return self.session.window(MAIN_WINDOW_CLASS)["visible"]

    def tray(self, mouse_message):
        self.session.post(TRAY_CLASS, TRAY_CALLBACK, 1, mouse_message)

    def tray_shown(self):
        """Whether Wine's notification area shows an icon (it hides itself when empty)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Wine System Tray"],
                               env=self.session.env, capture_output=True)
        return found.stdout.split()[0].decode() if found.returncode == 0 else None

    def open_menu(self):
        self.tray(WM_RBUTTONUP)
        return self.session.wait_for(self.session.popup_menu, what="the tray menu")

    def checked_marks(self, menu):
        return [checked for _, checked, _ in menu["items"]]

    def key(self, code):
        self.session.post(POPUP_MENU_CLASS, WM_KEYDOWN, code)

    def click_item(self, menu, position):
        """A real left click in the middle of the item at `position` (0-based)."""
        x = menu["x"] + menu["width"] // 2
        y = menu["y"] + menu["height"] * (2 * position + 1) // (2 * len(menu["items"]))
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=self.session.env, check=True)

    def test_clicks_that_show_the_window_and_those_that_do_not(self):
        s = self.session
        for message, shows in ((WM_LBUTTONDOWN, False), (WM_RBUTTONDOWN, False), (WM_MBUTTONUP, False),
                               (WM_LBUTTONDBLCLK, False), (WM_LBUTTONUP, True)):
            with self.subTest(message=hex(message)):
                s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
                s.wait_for(lambda: not self.visible(), what="the window to hide")
                # Sent: when it returns the program has handled the click.
                self.assertEqual(s.send(TRAY_CLASS, TRAY_CALLBACK, 1, message), "sent")
                self.assertEqual(self.visible(), shows)
        s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
        s.wait_for(lambda: not self.visible(), what="the window to hide")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_OPEN)
        s.wait_for(self.visible, what="'open' to show the window")

    def at_version_4(self, message, x=0, y=0, post=False):
        """A callback as the notification area sends it at version 4: the
        message and the icon's id in lParam, the icon's anchor in wParam."""
        args = (TRAY_CLASS, TRAY_CALLBACK, (y << 16) | x, (1 << 16) | message)
        return self.session.post(*args) if post else self.session.send(*args)

    def hide(self):
        self.session.post(MAIN_WINDOW_CLASS, WM_CLOSE)
        self.session.wait_for(lambda: not self.visible(), what="the window to hide")

    def test_the_keyboard_selects_the_icon_and_opens_its_menu(self):
        s = self.session
        # Enter or Space on the icon, alone, is the left click: the window shows.
        for message in (NIN_KEYSELECT, NIN_SELECT):
            with self.subTest(message=hex(message)):
                self.hide()
                self.assertEqual(self.at_version_4(message), "sent")
                self.assertTrue(self.visible())
        # After a left click, the selection that follows it is its echo, not a second click.
        self.assertEqual(self.at_version_4(WM_LBUTTONUP), "sent")
        self.hide()
        self.assertEqual(self.at_version_4(NIN_SELECT), "sent")
        self.assertFalse(self.visible())

        # The menu key opens the menu at the icon's anchor, not at the cursor.
        subprocess.run(["xdotool", "mousemove", "20", "20"], env=s.env, check=True)
        self.at_version_4(WM_CONTEXTMENU, 300, 200, post=True)
        menu = s.wait_for(s.popup_menu, what="the tray menu from the keyboard")
        self.assertEqual((menu["x"], menu["y"]), (300, 200))
        self.assertEqual(menu["items"], [(text, False, True) for text in MENU_TEXTS])
        self.key(VK_ESCAPE)
        s.wait_for(lambda: s.popup_menu() is None, what="Escape to close the menu")
        # A right click's own context-menu message does not open the menu again.
        self.at_version_4(WM_RBUTTONUP, post=True)
        s.wait_for(s.popup_menu, what="the tray menu from the mouse")
        self.key(VK_ESCAPE)
        s.wait_for(lambda: s.popup_menu() is None, what="Escape to close the menu")
        self.assertEqual(self.at_version_4(WM_CONTEXTMENU, 300, 200), "sent")
        self.assertIsNone(s.popup_menu())

    def test_the_icon_asks_for_version_4_after_every_add(self):
        s = self.session
        require_tool("xdotool")
        s.wait_for(self.tray_shown, what="the icon in Wine's notification area")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        self.assertEqual(s.finish(self.process)[0], 0)
        watch = test_attention.TrayWatch(s)
        self.addCleanup(watch.stop)
        self.process = s.start_first_copy("--minimized")

        def versions():
            calls = watch.calls()
            return [(message, fields["version"]) for message, fields in calls if message in (0, NIM_SETVERSION)]

        s.wait_for(lambda: len(versions()) == 2, what="the icon added and its version set")
        # As after an Explorer restart: the new notification area is asked again.
        self.assertEqual(s.probe("tray_delete", TRAY_CLASS, 1), "deleted")
        s.probe("broadcast", "TaskbarCreated")
        s.wait_for(lambda: len(versions()) == 4, what="the icon added again and its version set")
        self.assertEqual([message for message, _ in versions()], [0, NIM_SETVERSION, 0, NIM_SETVERSION])
        self.assertEqual([version for message, version in versions() if message == NIM_SETVERSION],
                         [NOTIFYICON_VERSION_4] * 2)

    def test_autostart_toggles_the_run_entry(self):
        s = self.session
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_AUTOSTART)
        entry = s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo"), what="the Run entry")
        self.assertEqual(entry[0], "REG_SZ")
        # The executable's Windows path, then the flag.
        exe = "z:" + s.exe.replace("/", "\\").lower()
        self.assertEqual(entry[1].replace('"', "").lower(), exe + " --minimized")
        self.assertIsNone(s.reg_query(USER_RUN_KEY, "Mirvo"))

        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_AUTOSTART)
        s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo") is None, what="the Run entry to go")

    def test_right_click_menu_items_and_choices(self):
        s = self.session
        require_tool("xdotool")
        icon_area = s.wait_for(self.tray_shown, what="the icon in Wine's notification area")
        # A real right click on the icon opens the menu at the cursor and leaves the window hidden.
        subprocess.run(["xdotool", "mousemove", "--window", icon_area, "10", "10", "click", "3"], env=s.env, check=True)
        menu = s.wait_for(s.popup_menu, what="the tray menu")
        cursor = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=s.env, capture_output=True, text=True)
        position = dict(line.split("=") for line in cursor.stdout.split())
        self.assertEqual((menu["x"], menu["y"]), (int(position["X"]), int(position["Y"])))
        self.assertEqual(menu["items"], [(text, False, True) for text in MENU_TEXTS])
        self.assertFalse(self.visible())

        # Keyboard: the second item switches start-with-system on and the mark follows.
        for code in (VK_DOWN, VK_DOWN, VK_RETURN):
            self.key(code)
        s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo"), what="the Run entry")
        self.assertEqual(self.checked_marks(self.open_menu()), [False, True, False])
        self.key(VK_ESCAPE)
        s.wait_for(lambda: s.popup_menu() is None, what="Escape to close the menu")

        # Changed behind the program's back, the mark is stale; choosing the item
        # acts on the real state (off, so it switches on) and the mark shows it.
        s.reg_delete(RUN_KEY, "Mirvo")
        menu = self.open_menu()
        self.assertEqual(self.checked_marks(menu), [False, True, False])
        self.click_item(menu, 1)
        s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo"), what="the Run entry again")
        self.assertEqual(self.checked_marks(self.open_menu()), [False, True, False])

        # A real click on the same item switches it off.
        self.click_item(s.popup_menu(), 1)
        s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo") is None, what="the Run entry to go")
        self.assertEqual(self.checked_marks(self.open_menu()), [False, False, False])

        self.click_item(s.popup_menu(), 0)
        s.wait_for(self.visible, what="'Открыть Mirvo' to show the window")
        self.click_item(self.open_menu(), 2)
        code, _ = s.finish(self.process)
        self.assertEqual(code, 0)

    def test_icon_is_put_back_when_the_notification_area_restarts(self):
        s = self.session
        require_tool("xdotool")
        s.wait_for(self.tray_shown, what="the icon in Wine's notification area")
        # As after an Explorer restart: the notification area lost the icon, then announces itself.
        self.assertEqual(s.probe("tray_delete", TRAY_CLASS, 1), "deleted")
        s.wait_for(lambda: not self.tray_shown(), what="the icon to go")
        s.probe("broadcast", "TaskbarCreated")
        s.wait_for(self.tray_shown, what="the icon to come back")
        # An announcement while the icon is still there changes nothing, and
        # quitting afterwards still takes the icon away.
        self.assertEqual(s.probe("broadcast", "TaskbarCreated"), "sent")
        self.assertTrue(self.tray_shown())
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        code, _ = s.finish(self.process)
        self.assertEqual(code, 0)
        s.wait_for(lambda: not self.tray_shown(), what="the icon to leave the notification area")

    def test_quit_exits_0_and_removes_the_icon(self):
        s = self.session
        require_tool("xdotool")
        s.wait_for(self.tray_shown, what="the icon in Wine's notification area")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        code, _ = s.finish(self.process)
        self.assertEqual(code, 0)
        self.assertEqual(s.probe("mutex", MUTEX), "missing")
        s.wait_for(lambda: not self.tray_shown(), what="the icon to leave the notification area")

if __name__ == "__main__":
    unittest.main()
