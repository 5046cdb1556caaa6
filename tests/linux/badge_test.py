"""End-to-end tests of the unread count: the service's page sets it through the
Badging API or its title, and the tray item, its tooltip and the launcher
count follow; frames and pages of another host change nothing. Same sessions
as e2e_test.py.
Run: /usr/bin/python3 badge_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import json, os, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import OTHER, SERVICE, wait_until

PLAIN = "Mirvo"
LAUNCHER = "application://ru.tovrel.mirvo.desktop"


class BadgeTest(SessionCase):
    def tray_state(self, service):
        shown = json.loads(self.session.tray("show", service))
        return shown["properties"]["ToolTip"][2], shown["corners"]

    def wait_tooltip(self, service, text):
        wait_until(lambda: self.tray_state(service)[0] == text, 15, f"the tooltip {text!r}")
        return self.tray_state(service)[1]

    def launcher(self):
        return [json.loads(l.split(" ", 1)[1]) for l in self.session.watcher_lines if l.startswith("launcher ")]

    def test_the_page_sets_and_clears_the_count(self):
        self.start()
        service = self.session.tray_service()
        _, plain_corners = self.tray_state(service)
        report = self.js("""navigator.setAppBadge(3).then(v => report('set', {value: String(v),
            own: Object.getOwnPropertyNames(navigator).filter(n => n.endsWith('AppBadge')).sort()}),
            e => report('set', {error: String(e)}))""", "set")
        self.assertEqual(report.get("value"), "undefined", report)
        self.assertEqual(report["own"], ["clearAppBadge", "setAppBadge"])
        corners = self.wait_tooltip(service, "Mirvo: 3 непрочитанных сообщения")
        self.assertNotEqual(corners, plain_corners)  # the icon wears the badge
        wait_until(lambda: self.launcher(), 10, "a launcher update")
        self.assertEqual(self.launcher()[-1], {"uri": LAUNCHER, "count": 3, "count-visible": True, "urgent": False})
        shot = os.environ.get("MIRVO_BADGE_PNG")
        if shot:
            self.session.tray("png", service, shot)

        # Values the Badging API refuses leave the count as it is.
        report = self.js("""Promise.allSettled([navigator.setAppBadge(-1), navigator.setAppBadge(NaN),
            navigator.setAppBadge(Infinity)]).then(r => report('refused', {results: r.map(x => x.status + ' ' +
            (x.reason && x.reason.name))}))""", "refused")
        self.assertEqual(report["results"], ["rejected TypeError"] * 3)

        self.js("navigator.setAppBadge(0).then(() => report('cleared'))", "cleared")
        corners = self.wait_tooltip(service, PLAIN)
        self.assertEqual(corners, plain_corners)
        wait_until(lambda: self.launcher()[-1]["count-visible"] is False, 10, "the launcher count hidden")
        self.assertEqual(len(self.launcher()), 2)

    def test_a_title_count_shows_until_the_page_uses_the_api(self):
        self.start()
        service = self.session.tray_service()
        for title, tooltip in [("(21) Чат", "Mirvo: 21 непрочитанное сообщение"), ("(99+) Чат", "Mirvo: 99+ непрочитанных сообщений"),
                               ("Чат", PLAIN), ("(4) Чат", "Mirvo: 4 непрочитанных сообщения")]:
            with self.subTest(title):
                self.js(f"document.title = {json.dumps(title)}; report('titled', {{title: document.title}})",
                        "titled", title=title)
                self.wait_tooltip(service, tooltip)
        self.js("navigator.clearAppBadge().then(() => report('cleared'))", "cleared")
        self.wait_tooltip(service, PLAIN)
        # From now on the page's word counts, not its title.
        self.js("document.title = '(8) Чат'; navigator.setAppBadge(1).then(() => report('one'))", "one")
        self.wait_tooltip(service, "Mirvo: 1 непрочитанное сообщение")

    def test_frames_and_other_hosts_cannot_set_it(self):
        self.standin.routes["/badge-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], FRAME)
        self.start()
        service = self.session.tray_service()
        self.standin.run_js(f"""
            for (const src of ['{SERVICE}/badge-frame', '{OTHER}/badge-frame?top']) {{
              const frame = document.createElement('iframe'); frame.src = src; document.body.appendChild(frame);
            }}""")
        for href in (SERVICE + "/badge-frame", OTHER + "/badge-frame?top"):
            tried = self.standin.wait_report("badge-frame", href=href)
            self.assertEqual(tried["api"], "undefined", tried)
            self.assertEqual(tried["bridge"], "undefined", tried)
        # Round trip through the page after the frames' attempts: nothing reached the tray.
        self.js("report('alive')", "alive")
        self.assertEqual(self.tray_state(service)[0], PLAIN)
        self.assertEqual(self.launcher(), [])
        other = self.standin.wait_report("badge-frame", href=OTHER + "/badge-frame?top")
        self.assertIn("top out of reach", other["tried"])


# A frame that tries what it can: its own navigator, the bridge's request
# event, and (with ?top, in a frame of another host) the top document's API.
# A frame of the service's own host may script its top document as any
# same-origin frame can; it is the service's own code.
FRAME = """<!doctype html><meta charset="utf-8"><title>(7) frame</title><script>
(async () => {
  const tried = [];
  if (navigator.setAppBadge) tried.push(await navigator.setAppBadge(5).then(() => 'own set', () => 'own refused'));
  if (location.search === '?top')
    try { await top.navigator.setAppBadge(6); tried.push('top set'); } catch (e) { tried.push('top out of reach'); }
  const forged = JSON.stringify({id: 1, cmd: 'plugin:badge|set', args: {count: 9}});
  document.dispatchEvent(new CustomEvent('mirvo-bridge-request', {detail: forged}));
  fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'badge-frame', href: location.href,
    api: typeof navigator.setAppBadge, bridge: typeof window.__MIRVO_BRIDGE__, tried})});
})();
</script>"""


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
