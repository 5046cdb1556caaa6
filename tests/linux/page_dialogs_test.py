"""End-to-end tests of a page's alert, confirm, prompt, "leave this page?" and
print() in the real Linux program: the service's own appear as the program's
dialogs titled "Mirvo" and are answered with real keys; a web process that no
guard watches gets the answers of dismissed dialogs and shows nothing; one
print dialog at a time. Run like e2e_test.py: page_dialogs_test.py [TestCase ...].
"""
import os, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness
from e2e_test import SessionCase
from harness import SERVICE, wait_until


# A page of the service that prints by itself. The engine holds a page's
# print() back while any of its requests is under way (the test driver's poll
# always is), so this page has no driver: it prints once when loaded, and
# three times more when the window loses the keyboard to a print dialog that
# the user opened, each time with no request of its own under way.
PRINT_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>print</title></head>
<body><p>print page</p><script>
const report = (kind, data) => fetch('/report', {method: 'POST',
  body: JSON.stringify(Object.assign({kind: kind, href: location.href, top: window === top}, data || {}))});
const quiet = () => new Promise(done => setTimeout(done, 200));
async function printOnce(tag) { await quiet(); print(); await report('printed', {tag: tag}); }
let armed = false;
addEventListener('load', async () => { await printOnce('first'); await quiet(); armed = true; report('armed'); });
addEventListener('blur', async () => {
  if (!armed) return;
  armed = false;
  for (let i = 0; i < 3; i++) await printOnce('during');
  await quiet();
  report('print calls done');
});
</script></body></html>"""
PRINT_PAGE_ROUTE = (200, [("Content-Type", "text/html; charset=utf-8")], PRINT_PAGE)


class DialogCase(SessionCase):
    def window(self):
        return wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")

    def others(self, program, main):
        """The program's mapped windows besides the main one."""
        return [w for w in self.session.visible_windows(program) if w != main]

    def title(self, window):
        """The window's title as a window manager reads it, in both properties."""
        names = {}
        for prop in ("WM_NAME", "_NET_WM_NAME"):
            line = self.session.x("xprop", "-id", str(window), prop)
            names[prop] = line.split(" = ", 1)[1].strip().strip('"') if " = " in line else None
        return names

    def press(self, *keys):
        self.session.x("xdotool", "key", "--delay", "60", *keys)

    def ask(self, tag, call):
        """Runs `call` in the service's page once; the page reports what it returned."""
        self.standin.run_js(f"setTimeout(() => {{ const value = {call};"
                            f" report('answered', {{tag: {tag!r}, value: value === undefined ? 'undefined' : value}});"
                            f" }}, 0); report('asking', {{tag: {tag!r}}});")
        self.standin.wait_report("asking", tag=tag)


class ServiceDialogsTest(DialogCase):
    def test_the_services_dialogs_are_mirvos_and_the_page_gets_what_the_user_answered(self):
        program, _ = self.start()
        main = self.window()
        cases = [
            # name, the page's call, the keys, what the page gets
            ("alert", "alert('Сообщение отправлено')", ["Return"], "undefined"),
            ("confirm accepted", "confirm('Удалить сообщение?')", ["Return"], True),
            ("confirm dismissed", "confirm('Удалить сообщение?')", ["Escape"], False),
            ("prompt typed", "prompt('Название комнаты', 'общая')", ["ctrl+a", "type:room 7", "Return"], "room 7"),
            ("prompt default", "prompt('Название комнаты', 'общая')", ["Return"], "общая"),
            ("prompt dismissed", "prompt('Название комнаты', 'общая')", ["Escape"], None),
        ]
        for name, call, keys, expected in cases:
            with self.subTest(name):
                self.ask(name, call)
                dialogs = wait_until(lambda: self.others(program, main), 10, f"the {name} dialog")
                self.assertEqual(len(dialogs), 1)
                self.assertEqual(self.title(dialogs[0]), {"WM_NAME": "Mirvo", "_NET_WM_NAME": "Mirvo"})
                for key in keys:
                    if key.startswith("type:"):
                        self.session.x("xdotool", "type", "--delay", "60", key[5:])
                    else:
                        self.press(key)
                answered = self.standin.wait_report("answered", tag=name)
                self.assertEqual(answered["value"], expected)
                wait_until(lambda: not self.others(program, main), 10, "the dialog to close")
        self.assertEqual(self.js("report('alive')", "alive")["href"], SERVICE + "/#chat")

    def test_leaving_a_page_that_asks_first_shows_mirvos_question(self):
        program, _ = self.start()
        main = self.window()
        self.js("addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'x'; });"
                "report('asks before leaving')", "asks before leaving")
        # The engine asks only for a page that the user has touched.
        self.session.x("xdotool", "mousemove", "--window", str(main), "600", "600", "click", "1")
        loads = len([r for r in self.standin.reports if r["kind"] == "load"])
        self.press("ctrl+r")
        dialogs = wait_until(lambda: self.others(program, main), 10, "the question")
        self.assertEqual(len(dialogs), 1)
        self.assertEqual(self.title(dialogs[0]), {"WM_NAME": "Mirvo", "_NET_WM_NAME": "Mirvo"})
        # Staying is the answer of a dismissed question.
        self.press("Escape")
        wait_until(lambda: not self.others(program, main), 10, "the question to close")
        self.assertEqual(self.js("report('alive')", "alive")["href"], SERVICE + "/#chat")
        self.assertEqual(len([r for r in self.standin.reports if r["kind"] == "load"]), loads)

    def test_the_services_print_opens_one_print_dialog_at_a_time(self):
        program, _ = self.start()
        main = self.window()
        self.standin.routes["/print-page"] = PRINT_PAGE_ROUTE
        self.standin.run_js("location.href = '/print-page';")
        # The page's print() opens the dialog and waits for it.
        dialogs = wait_until(lambda: self.others(program, main), 20, "the print dialog")
        self.assertEqual(len(dialogs), 1)
        self.press("Escape")
        self.standin.wait_report("printed", tag="first")
        wait_until(lambda: not self.others(program, main), 10, "the print dialog to close")

        # The user's Ctrl+P leaves the page running: its print() calls meanwhile
        # open no second dialog, and neither does Ctrl+P pressed again.
        self.standin.wait_report("armed")
        self.session.x("xdotool", "mousemove", "--window", str(main), "600", "600", "click", "1")
        self.press("ctrl+p")
        dialogs = wait_until(lambda: self.others(program, main), 20, "the print dialog of Ctrl+P")
        self.assertEqual(len(dialogs), 1)
        self.standin.wait_report("print calls done")
        self.press("ctrl+p")
        harness.wait_for_events_handled(self.session.display, main)
        self.assertEqual(self.others(program, main), dialogs)
        self.press("Escape")
        wait_until(lambda: not self.others(program, main), 10, "the print dialog to close")
        self.assertEqual([r["tag"] for r in self.standin.reports if r["kind"] == "printed"],
                         ["first", "during", "during", "during"])


class UnguardedDialogsTest(DialogCase):
    def test_a_web_process_without_its_guard_shows_no_dialog_and_gets_dismissed_answers(self):
        # Its web process runs without the guard: nothing keeps other sites'
        # frames from asking in the page's name.
        program = self.session.launch_without_guard()
        self.standin.wait_report("load", href=SERVICE + "/#chat", top=True)
        main = self.window()
        for name, call, expected in (("alert", "alert('x')", "undefined"), ("confirm", "confirm('x')", False),
                                     ("prompt", "prompt('x', 'default')", None)):
            with self.subTest(name):
                self.ask(name, call)
                self.assertEqual(self.standin.wait_report("answered", tag=name)["value"], expected)
                harness.wait_for_events_handled(self.session.display, main)
                self.assertEqual(self.others(program, main), [])
        with self.subTest("leave this page?"):
            self.js("addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'x'; });"
                    "report('asks before leaving')", "asks before leaving")
            self.session.x("xdotool", "mousemove", "--window", str(main), "600", "600", "click", "1")
            self.standin.run_js("location.href = '/left';")
            self.standin.wait_report("load", href=SERVICE + "/left", top=True)
            self.assertEqual(self.others(program, main), [])
        with self.subTest("print"):
            self.standin.routes["/print-page"] = PRINT_PAGE_ROUTE
            # Sent until the print page is there: the page before it left a
            # poll behind, which may take the first sending.
            for _ in range(10):
                self.standin.run_js("location.href = '/print-page';")
                try:
                    self.standin.wait_report("armed", 3)
                    break
                except AssertionError:
                    pass
            self.standin.wait_report("armed", 1)
            harness.wait_for_events_handled(self.session.display, main)
            self.assertEqual(self.others(program, main), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
