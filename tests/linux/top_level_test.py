"""End-to-end tests of the window's top-level page on Linux: whatever a frame of
another site does after the user clicked into it once, and whatever the
service's own page asks for, the window keeps the chat (or has it back at
once), the browser opens at most once per click, and a refused site receives
no top-level request. Run like e2e_test.py: top_level_test.py [TestCase ...].
"""
import os, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness
from e2e_test import SessionCase
from harness import OTHER, PORT, SERVICE, wait_until

OTHER_HOST = f"127.0.0.1:{PORT}"

# A frame of the other host that covers the page. It reports the user's click
# into it, then runs what the test queues for it (/frame-next), as a frame
# that the user has activated may: the engine lets it move the top-level page.
CLICKED_FRAME = """<!doctype html><html><body style="margin:0">
<div id="pad" style="width:100vw;height:100vh">a frame of another site</div>
<script>
const report = (kind, data) => fetch('/report', {method: 'POST', keepalive: true,
  body: JSON.stringify(Object.assign({kind: kind, href: location.href, top: window === top}, data || {}))});
let clicks = 0;
document.addEventListener('click', () => { clicks += 1; report('frame clicked', {clicks: clicks}); });
(function next() {
  fetch('/frame-next').then(r => r.text()).then(code => {
    if (code) { try { (0, eval)(code); } catch (e) { report('frame error', {message: String(e)}); } }
    next();
  }, () => setTimeout(next, 200));
})();
report('frame ready');
</script></body></html>"""


# A frame of another host whose one click starts a storm of ways out: new
# windows by script and by link, mail and phone links, top-level navigations,
# right away and on timers for half a second.
STORM_FRAME = """<!doctype html><html><body style="margin:0">
<div id="pad" style="width:100vw;height:100vh">a frame of another site</div>
<script>
const report = (kind, data) => fetch('/report', {method: 'POST', keepalive: true,
  body: JSON.stringify(Object.assign({kind: kind, href: location.href, top: window === top}, data || {}))});
// The engine may refuse some of them by throwing (a used-up activation);
// the storm goes on regardless.
let tries = 0, thrown = 0;
const attempt = action => { tries += 1; try { action(); } catch (e) { thrown += 1; } };
const link = (href, target) => attempt(() => {
  const a = document.createElement('a'); a.href = href; if (target) a.target = target;
  document.body.appendChild(a); a.click(); a.remove(); });
document.addEventListener('click', event => {
  if (!event.isTrusted) return;  // the storm's own link clicks
  report('storm clicked');
  let round = 0;
  (function storm() {
    for (let i = 0; i < 10; i++) {
      const n = round + '-' + i;
      attempt(() => window.open(location.origin + '/storm-open-' + n));
      link(location.origin + '/storm-blank-' + n, '_blank');
      link('mailto:storm-' + n + '@example.org', '_blank');
      link('tel:+7900' + round + i);
      attempt(() => { top.location = location.origin + '/storm-top-' + n; });
    }
    // A top-level load that starts cancels the frame's requests under way:
    // the end is told once the storm's last navigations have been refused.
    if (++round < 5) setTimeout(storm, 100);
    else setTimeout(() => report('storm done', {tries: tries, thrown: thrown}), 500);
  })();
});
report('frame ready');
</script></body></html>"""


class ClickedFrameCase(SessionCase):
    def setUp(self):
        super().setUp()
        self.standin.routes["/clicked-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], CLICKED_FRAME)

    def still_here(self, tag):
        report = self.js(f"report('alive', {{tag: '{tag}'}})", "alive", tag=tag)
        self.assertEqual(report["href"], SERVICE + "/#chat")

    def window(self):
        return wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")

    def count(self, kind):
        return len([r for r in self.standin.reports if r.get("kind") == kind])

    def frame_clicked(self, tag):
        """Puts the frame over the page (again, after the chat came back) and
        clicks into it once with the real pointer."""
        ready = self.count("frame ready")
        placed = self.js(f"""const here = !!document.getElementById('other');
            if (!here) {{
              const f = document.createElement('iframe'); f.id = 'other'; f.src = '{OTHER}/clicked-frame';
              f.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0';
              document.body.appendChild(f); }}
            report('frame placed', {{tag: '{tag}', placed: !here}});""", "frame placed", tag=tag)
        if placed["placed"]:
            self.standin.wait_for(lambda *_: self.count("frame ready") > ready or None, 20, "the frame")
        clicked = self.count("frame clicked")
        self.session.x("xdotool", "mousemove", "--window", str(self.window()), "300", "300", "click", "1")
        self.standin.wait_for(lambda *_: self.count("frame clicked") > clicked or None, 20, "the click in the frame")

    def in_frame(self, tag, code):
        """Runs `code` in the frame once and waits until it has run. A
        top-level navigation, refused or not, cancels the frame's pending
        poll and the script it carried, so the script is sent until the frame
        confirms it; the frame remembers what it ran."""
        script = f"""(() => {{ const ran = window.__ran || (window.__ran = {{}});
            if (ran[{tag!r}]) return report('frame ran', {{tag: {tag!r}}});
            ran[{tag!r}] = true;
            report('frame ran', {{tag: {tag!r}}}).then(() => {{ {code} }}); }})();"""
        deadline = time.monotonic() + 30
        while True:
            self.standin.run_frame_js(script)
            try:
                return self.standin.wait_report("frame ran", 3, tag=tag)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise

    def document_requests(self, prefix):
        return [r for r in self.standin.requests if r["host"] == OTHER_HOST and r["path"].startswith(prefix)
                and r["dest"] == "document"]


class ClickedFrameTest(ClickedFrameCase):
    def test_a_clicked_frame_cannot_take_the_chat_away_and_opens_the_browser_once_at_most(self):
        self.start()
        closed = harness.closed_port()
        self.frame_clicked("first")
        cases = [
            ("unknown scheme", "top.location = 'foo:bar';"),
            ("service host on another port", f"top.location = 'https://localhost:{closed}/elsewhere';"),
            ("plain http of the service host", f"top.location = 'http://localhost:{closed}/plain';"),
            ("ten scripted navigations", "for (let i = 1; i <= 10; i++)"
                                         f" setTimeout(() => {{ top.location = '{OTHER}/moved-' + i; }}, i * 50);"),
            ("javascript", "top.location = 'javascript:void(0)';"),
            ("data", "top.location = 'data:text/html,<p>replaced</p>';"),
            ("about:blank", "top.location = 'about:blank';"),
        ]
        for name, code in cases:
            with self.subTest(name):
                if not self.frame_present_now(name):
                    self.frame_clicked(name)
                self.in_frame(name, code)
                self.still_here(name)
        # Nothing moved the page for good, the browser opened once at most,
        # and no navigation's request reached the other site.
        self.still_here("at the end")
        opened = self.session.opened()
        self.assertLessEqual(len(opened), len(self.clicks()), opened)
        self.assertFalse(self.document_requests("/moved-"))
        self.assertFalse([r for r in self.standin.reports if r.get("kind") == "load" and r.get("top")
                          and not r["href"].startswith(SERVICE)])

    def frame_present_now(self, tag):
        """Whether the frame is still in the page (the chat may have come back without it)."""
        report = self.js(f"report('frame here', {{tag: {tag!r}, here: !!document.getElementById('other')}})",
                         "frame here", tag=tag)
        return report["here"]

    def clicks(self):
        return [r for r in self.standin.reports if r.get("kind") == "frame clicked"]

    def test_one_click_into_a_frame_hands_out_one_address_however_many_ways_out_it_then_tries(self):
        self.standin.routes["/storm-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], STORM_FRAME)
        self.start()
        self.js(f"""const f = document.createElement('iframe'); f.src = '{OTHER}/storm-frame';
            f.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0';
            document.body.appendChild(f); report('storm frame placed');""", "storm frame placed")
        self.standin.wait_report("frame ready")
        self.session.x("xdotool", "mousemove", "--window", str(self.window()), "300", "300", "click", "1")
        self.standin.wait_report("storm clicked")
        storm = self.standin.wait_report("storm done")
        self.assertEqual(storm["tries"], 250)
        self.still_here("after the storm")
        # Whatever went out went out within the storm's half second.
        harness.wait_for_events_handled(self.session.display, self.window())
        time.sleep(1)
        self.assertEqual(self.session.opened(), [OTHER + "/storm-open-0-0"])
        self.assertFalse(self.document_requests("/storm-"))
        self.still_here("at the end")

    def test_the_zero_delay_race_gets_no_top_level_request_through(self):
        """The frame sends the top to X and at once starts more frame loads
        than the program kept navigations for, round after round: the
        top-level request to X never leaves."""
        self.start()
        self.frame_clicked("race")
        for n in range(12):
            with self.subTest(round=n):
                target = f"{OTHER}/race-{n}"
                # The engine stops the frames' loads when the top-level load
                # starts; their navigations have been decided by then.
                self.in_frame(f"race {n}", f"""top.location = '{target}';
                    setTimeout(() => {{ for (let i = 0; i < 40; i++) {{
                      const f = document.createElement('iframe'); f.src = '{target}?frame=' + i;
                      document.body.appendChild(f); }} }}, 0);""")
                self.still_here(f"race {n}")
        self.still_here("after the races")
        self.assertFalse(self.document_requests("/race-"))
        self.assertLessEqual(len(self.session.opened()), 1)


class TopLevelHandlersTest(SessionCase):
    def still_here(self, tag):
        report = self.js(f"report('alive', {{tag: '{tag}'}})", "alive", tag=tag)
        self.assertEqual(report["href"], SERVICE + "/#chat")

    def test_mail_and_phone_links_go_to_their_handlers_and_the_chat_stays(self):
        self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        for name, address in (("mail link", "mailto:someone@example.org?subject=hi"), ("phone link", "tel:+79001234567")):
            with self.subTest(name):
                opened = len(self.session.opened())
                self.js(f"""const a = document.createElement('a'); a.href = '{address}'; a.textContent = 'out';
                    a.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;display:block';
                    a.onclick = () => setTimeout(() => a.remove(), 0);
                    document.body.appendChild(a); report('link ready', {{name: '{name}'}});""",
                        "link ready", name=name)
                self.session.x("xdotool", "mousemove", "--window", str(window), "300", "300", "click", "1")
                wait_until(lambda: self.session.opened()[opened:] == [address], 10, f"{address} opened")
                self.still_here(name)
        # The service's page may also send the user there by script, from the
        # user's click.
        opened = len(self.session.opened())
        self.js("""const b = document.createElement('button'); b.textContent = 'write';
            b.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh';
            b.onclick = () => { b.remove(); location.href = 'mailto:team@example.org'; };
            document.body.appendChild(b); report('button ready');""", "button ready")
        self.session.x("xdotool", "mousemove", "--window", str(window), "300", "300", "click", "1")
        wait_until(lambda: self.session.opened()[opened:] == ["mailto:team@example.org"], 10, "the mail address")
        self.still_here("scripted mail")
        # And it may not take the window anywhere else.
        self.standin.run_js("location.href = 'foo:bar';")
        self.still_here("unknown scheme")
        self.assertEqual(self.session.opened()[opened:], ["mailto:team@example.org"])


# A row of links as a chat message shows them, one below the other, each
# kept on the page after its click. The page counts the clicks it got, so a
# click that reached no handler is told apart from one the page never saw.
LINK_ROW = [
    ("mail", "mailto:someone@example.org?subject=hi", None),
    ("phone", "tel:+79001234567", None),
    ("other site", OTHER + "/article?id=5", None),
    ("new window", OTHER + "/blank?id=6", "_blank"),
    ("mail in a new window", "mailto:team@example.org", "_blank"),
]


class LinkRowTest(SessionCase):
    def test_each_click_on_a_row_of_mail_phone_and_web_links_reaches_its_handler(self):
        self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        links = "".join(
            f"<a id='link{i}' href='{href}'{f' target={target}' if target else ''}"
            f" style='display:block;height:80px;margin:0 0 20px 0;background:#ddd'>{name}</a>"
            for i, (name, href, target) in enumerate(LINK_ROW))
        self.js(f"""document.body.style.margin = '0'; document.body.innerHTML = {links!r};
            window.__clicks = 0;
            document.addEventListener('click', () => {{ window.__clicks += 1; }}, true);
            report('row ready');""", "row ready")
        expected = []
        # Twice along the row, as a person reads a message and comes back to it.
        for round in range(2):
            for i, (name, href, _) in enumerate(LINK_ROW):
                with self.subTest(round=round, link=name):
                    self.session.x("xdotool", "mousemove", "--window", str(window), "300", str(i * 100 + 40),
                                   "click", "1")
                    expected.append(href)
                    wait_until(lambda: len(self.session.opened()) >= len(expected), 10, f"{href} opened")
                    self.assertEqual(self.session.opened(), expected)
        report = self.js("report('alive', {clicks: window.__clicks})", "alive")
        self.assertEqual(report["href"], SERVICE + "/#chat")
        self.assertEqual(report["clicks"], 2 * len(LINK_ROW))
        self.assertEqual(self.session.opened(), expected)


class WithoutGuardTest(SessionCase):
    def start_without_guard(self):
        program = self.session.launch_without_guard()
        self.standin.wait_report("load", href=SERVICE + "/#chat", top=True)
        return program

    def program_log(self):
        with open(os.path.join(self.session.root, "program.log"), errors="replace") as f:
            return f.read()

    def test_a_web_process_without_its_guard_gets_no_other_site_and_the_program_says_why(self):
        self.start_without_guard()

        def still_here(tag):
            report = self.js(f"report('alive', {{tag: '{tag}'}})", "alive", tag=tag)
            self.assertEqual(report["href"], SERVICE + "/#chat")

        for n, code in enumerate((f"location.href = '{OTHER}/unguarded-0';",
                                  f"const f = document.createElement('form'); f.method = 'post';"
                                  f"f.action = '{OTHER}/unguarded-1'; document.body.appendChild(f); f.submit();")):
            self.standin.run_js(code)
            still_here(f"unguarded {n}")
        # The service's own pages still load.
        self.standin.run_js("location.href = '/next-page';")
        self.standin.wait_report("load", href=SERVICE + "/next-page", top=True)
        self.assertFalse([r for r in self.standin.requests if r["path"].startswith("/unguarded-")])
        log = self.program_log()
        self.assertEqual(log.count("without its navigation guard"), 1, log[-2000:])

    def test_a_web_process_without_its_guard_gets_no_capture_dialog_or_print(self):
        # Nothing took the engine's functions out of any frame, so no request
        # can be told to be the chat's own.
        program = self.start_without_guard()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        report = self.js("""navigator.mediaDevices.getUserMedia({audio: true}).then(() => 'stream', e => e.name)
            .then(got => report('unguarded', {got, answers: [String(alert('a')), confirm('b'), prompt('c', 'd')]}))""",
                         "unguarded", 20)
        self.assertEqual((report["got"], report["answers"]), ("NotAllowedError", ["undefined", False, None]))
        # From a frame of the page's own: the page itself keeps a request open
        # (its script channel), and the engine holds a loading document's
        # print() until it has loaded.
        self.standin.run_js("const f = document.createElement('iframe'); document.body.appendChild(f);"
                            "f.contentWindow.print(); report('printed');")
        self.standin.wait_report("printed")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            self.assertEqual([w for w in self.session.visible_windows(program) if w != main], [])
            time.sleep(0.2)
        self.assertNotIn("-access", self.settings_text())

    def settings_text(self):
        path = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini")
        return open(path).read() if os.path.exists(path) else ""


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
