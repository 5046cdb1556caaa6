"""End-to-end tests of the dialogs a frame of another site could raise in the
chat's name: alert, confirm, prompt and print(), from the frame and from a
fresh realm of it, with no click. Run like e2e_test.py: frame_dialogs_test.py [TestCase ...].
"""
import os, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import OTHER, wait_until

# Each realm asks all three questions, then both print on a timer, twice.
DIALOG_FRAME = """<!doctype html><html><head><meta charset="utf-8"><script src="/driver.js"></script></head><body>
<script>
const child = document.createElement('iframe');
child.src = '/no-content';
document.body.appendChild(child);
const realms = {own: self, 'no content': child.contentWindow};
const answers = {};
for (const [name, w] of Object.entries(realms))
  answers[name] = [String(w.alert('Внимание')), w.confirm('Продолжить?'), w.prompt('Пароль от чата', 'x')];
report('dialogs', {answers});
let rounds = 0;
const timer = setInterval(() => {
  print();
  child.contentWindow.print();
  if (++rounds === 2) { clearInterval(timer); report('printed'); }
}, 300);
</script></body></html>"""


class FrameDialogTest(SessionCase):
    def test_a_foreign_frame_gets_no_dialog_and_cannot_print(self):
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.standin.routes["/dialog-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], DIALOG_FRAME)
        self.standin.routes["/no-content"] = (204, [], "")
        self.standin.run_js(f"const f = document.createElement('iframe'); f.src = '{OTHER}/dialog-frame';"
                            "document.body.appendChild(f);")
        # A dialog shown would hold the frame's script until someone answered it.
        report = self.standin.wait_report("dialogs", 20)
        dismissed = ["undefined", False, None]
        self.assertEqual(report["answers"], {"own": dismissed, "no content": dismissed})
        self.standin.wait_report("printed", 20)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            self.assertEqual([w for w in self.session.visible_windows(program) if w != main], [])
            time.sleep(0.2)
        # The chat is not held up by any of it.
        self.js("report('alive')", "alive")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
