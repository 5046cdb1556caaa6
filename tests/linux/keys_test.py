"""End-to-end tests of the window's standard keys in the real program: real
key presses (xdotool) into the real engine. Same sessions as e2e_test.py.
Run: /usr/bin/python3 keys_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import json, os, subprocess, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import LAST_BOUND, SERVICE, wait_until

# Three matches of "apple", and a record of the keys the page saw.
WORDS = """document.body.innerHTML = '<p id=a>apple one</p><p id=b>pear</p><p id=c>apple two</p><p id=d>apple three</p>';
window.__keys = []; addEventListener('keydown', e => __keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key));
report('armed');"""
SELECTION = """report('selection', {tag: %r, text: String(getSelection()), node: getSelection().anchorNode &&
  (getSelection().anchorNode.parentElement || getSelection().anchorNode).id, focused: document.hasFocus(),
  keys: window.__keys})"""


class KeysTest(SessionCase):
    def window(self):
        return wait_until(lambda: self.session.find_window(visible_only=True), LAST_BOUND, "the window")

    def press(self, *keys):
        self.session.x("xdotool", "key", "--delay", "60", *keys)

    def click_page(self, window):
        self.session.x("xdotool", "mousemove", "--window", str(window), "600", "600", "click", "1")

    def selection(self, tag):
        self.polls = getattr(self, "polls", 0) + 1
        tag = f"{tag} {self.polls}"
        return self.js(SELECTION % tag, "selection", tag=tag)

    def shot(self, window, name):
        path = os.path.join(self.session.root, name + ".png")
        subprocess.run(["import", "-window", str(window), path], env=self.session.env, check=True)
        return path

    def bar_region_differs(self, first, second):
        """Whether the window's top-right corner, where the find bar floats, differs between two shots."""
        result = subprocess.run(["compare", "-metric", "AE", "-extract", "520x60+680+0", first, second, "null:"],
                                capture_output=True, text=True)
        return float(result.stderr.split()[0] or 0) > 0

    def loads(self):
        return len([r for r in self.standin.reports if r["kind"] == "load" and r["top"]])

    def test_find_bar_finds_steps_and_closes_with_escape(self):
        self.start()
        window = self.window()
        self.js(WORDS, "armed")
        self.click_page(window)
        before = self.shot(window, "before")
        self.press("ctrl+f")
        self.session.x("xdotool", "type", "--delay", "60", "apple")
        first = wait_until(lambda: (lambda s: s if s["text"] == "apple" else None)(self.selection("first")),
                           LAST_BOUND, "the first match selected")
        self.assertEqual(first["node"], "a")
        self.assertFalse(first["focused"])  # the bar's field has the keyboard
        self.assertEqual(first["keys"], ["ctrl+Control", "ctrl+f"])  # the page saw Ctrl+F, not the typing
        opened = self.shot(window, "open")
        self.assertTrue(self.bar_region_differs(before, opened), "the find bar is not on screen")
        # The count follows the text: "apple t" has two matches, not three.
        self.session.x("xdotool", "type", "--delay", "60", " t")
        wait_until(lambda: (lambda s: s if s["text"] == "apple t" else None)(self.selection("narrowed")),
                   LAST_BOUND, "the narrowed match")
        self.assertTrue(self.bar_region_differs(opened, self.shot(window, "narrowed")), "the count did not change")
        self.press("BackSpace", "BackSpace")
        current = wait_until(lambda: (lambda s: s if s["text"] == "apple" else None)(self.selection("back to apple")),
                             10, "the text back to apple")["node"]
        # F3 and Return step forward through a, c, d and round; Shift+F3 back.
        ring = ["a", "c", "d"]
        for keys, step in ((["F3"], 1), (["Return"], 1), (["F3"], 1), (["shift+F3"], -1)):
            expected = ring[(ring.index(current) + step) % 3]
            self.press(*keys)
            current = wait_until(lambda: (lambda s: s["node"] if s["node"] == expected else None)(
                self.selection(keys[0])), LAST_BOUND, f"{keys[0]} to reach {expected}")
        self.press("Escape")
        closed = wait_until(lambda: (lambda s: s if s["focused"] else None)(self.selection("closed")),
                            LAST_BOUND, "the page focused again")
        self.assertEqual(closed["keys"], ["ctrl+Control", "ctrl+f"])
        self.assertFalse(self.bar_region_differs(before, self.shot(window, "closed")), "the find bar stayed")

    def test_typing_right_after_ctrl_f_waits_for_the_pages_answer(self):
        # A page slow to answer whether it keeps Ctrl+F: the letters typed
        # meanwhile reach the find bar if the page leaves the key, the page if
        # it keeps it; never half and half.
        slow_page = """window.__keys = []; onkeydown = e => {
          __keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key);
          if (e.ctrlKey && e.key === 'f') { const end = performance.now() + 800; while (performance.now() < end);
                                            if (%s) e.preventDefault(); } };
          document.body.innerHTML = '<p id=a>apple one</p>'; report('armed');"""
        self.start()
        window = self.window()
        for keeps, keys, found in ((True, ["ctrl+Control", "ctrl+f", "a", "p", "p", "l", "e"], ""),
                                   (False, ["ctrl+Control", "ctrl+f"], "apple")):
            with self.subTest(keeps=keeps):
                self.js(slow_page % ("true" if keeps else "false"), "armed")
                self.click_page(window)
                self.session.x("xdotool", "key", "ctrl+f", "type", "--delay", "30", "apple")
                seen = wait_until(lambda: (lambda s: s if len(s["keys"]) >= len(keys) and s["text"] == found
                                           else None)(self.selection("typed")), LAST_BOUND, "the typing to land")
                self.assertEqual(seen["keys"], keys)
                self.assertEqual(seen["focused"], keeps)

    def accessible_tree(self, program):
        """The program's controls as a screen reader finds them (the page's
        content left out); None while the accessibility bus is not up yet,
        when the client library gives up at once."""
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "accessible_tree.py")
        result = subprocess.run(["/usr/bin/python3", helper, str(program.process.pid)], env=self.session.env,
                                capture_output=True, text=True, timeout=LAST_BOUND)
        return json.loads(result.stdout) if result.returncode == 0 else None

    @staticmethod
    def find_bar_controls(tree):
        if tree is None:
            return None
        return {(n["role"], n["name"], n["description"]) for n in tree if n["role"] in ("push button", "text", "entry")}

    def test_a_screen_reader_finds_the_find_bar_in_russian_and_only_while_it_is_open(self):
        # The accessibility bridge is off in the other tests' sessions.
        for name in ("NO_AT_BRIDGE", "GTK_A11Y"):
            self.session.env.pop(name, None)
        program, _ = self.start()
        window = self.window()
        tree = wait_until(lambda: self.accessible_tree(program), LAST_BOUND, "the program on the accessibility bus")
        self.assertEqual(self.find_bar_controls(tree), set())
        self.click_page(window)
        self.press("ctrl+f")
        expected = {
            ("text", "Текст для поиска на странице", "Найти на странице (Ctrl+F)"),
            ("push button", "Предыдущее совпадение", "Предыдущее совпадение (Shift+F3)"),
            ("push button", "Следующее совпадение", "Следующее совпадение (F3)"),
            ("push button", "Закрыть поиск", "Закрыть поиск (Esc)"),
        }
        wait_until(lambda: self.find_bar_controls(self.accessible_tree(program)) == expected, LAST_BOUND,
                   "the open find bar's controls")
        self.press("Escape")
        wait_until(lambda: self.find_bar_controls(self.accessible_tree(program)) == set(), LAST_BOUND,
                   "the closed find bar gone from the tree")

    def test_reload_keys_reload_the_page_unless_it_keeps_them(self):
        self.start()
        window = self.window()
        self.click_page(window)
        for number, key in enumerate(("ctrl+r", "F5"), start=2):
            self.press(key)
            wait_until(lambda: self.loads() == number, 15, f"the reload by {key}")
        # A page that handles Ctrl+R itself keeps it: no reload.
        self.js("addEventListener('keydown', e => { if (e.ctrlKey && e.key === 'r') { e.preventDefault();"
                " report('kept', {key: e.key}); } }); report('armed');", "armed")
        self.click_page(window)
        self.press("ctrl+r")
        self.standin.wait_report("kept")
        self.assertEqual(self.js("report('alive')", "alive")["href"], SERVICE + "/#chat")
        self.assertEqual(self.loads(), 3)

    def test_ctrl_p_opens_the_print_dialog(self):
        self.start()
        window = self.window()
        self.click_page(window)
        before = set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".", check=False).split())
        self.press("ctrl+p")
        dialog = wait_until(lambda: set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".",
                                                       check=False).split()) - before, 20, "the print dialog")
        self.assertEqual(len(dialog), 1)
        self.press("Escape")
        wait_until(lambda: not set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".",
                                                  check=False).split()) - before, 20, "the dialog to close")
        self.assertEqual(self.js("report('alive')", "alive")["href"], SERVICE + "/#chat")

    def test_ctrl_w_closes_to_the_tray_and_ctrl_q_quits(self):
        program, _ = self.start()
        window = self.window()
        self.session.tray_service()
        self.click_page(window)
        self.press("ctrl+w")
        wait_until(lambda: self.session.find_window(visible_only=True) is None, 10, "the window to hide")
        self.assertIsNone(program.process.poll())
        self.session.tray("activate", self.session.tray_service())
        window = self.window()
        self.click_page(window)
        self.press("ctrl+q")
        self.assertEqual(program.wait(LAST_BOUND), 0)
        # As the tray's quit item does, where the window stood is kept.
        settings = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini")
        with open(settings) as f:
            self.assertIn("MainWindow", f.read())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
