"""End-to-end tests of the window's boundary on Linux: a top-level navigation
that the rule refuses is decided before its request leaves, and no address
outside the service's own (the local origin, another site's blob:) becomes the
window's document. Run like e2e_test.py: boundary_test.py [TestCase ...].
"""
import os, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import OTHER, PORT, SERVICE, wait_until

OTHER_HOST = f"127.0.0.1:{PORT}"

# A frame of the other host that covers the page; one real click moves the
# top-level document to a blob: of the frame's own origin, whose page would
# report itself if it ever loaded.
BLOB_FRAME = f"""<!doctype html><html><body style="margin:0">
<a id="go" href="#" style="display:block;width:100vw;height:100vh">move the window</a>
<script>
const page = '<script>fetch("{OTHER}/report", {{method: "POST", body: JSON.stringify(' +
  '{{kind: "blob page", href: location.href}})}})<' + '/script>';
const target = URL.createObjectURL(new Blob([page], {{type: 'text/html'}}));
// keepalive: the top-level navigation that follows must not cancel the report.
const report = (kind, data) => fetch('/report', {{method: 'POST', keepalive: true,
  body: JSON.stringify(Object.assign({{kind: kind, href: location.href, top: window === top}}, data))}});
document.getElementById('go').onclick = (event) => {{
  event.preventDefault();
  report('moving top', {{target: target}});
  top.location.href = target;
}};
report('blob frame', {{target: target}});
</script></body></html>"""


class TopLevelBoundaryTest(SessionCase):
    def still_here(self, tag):
        report = self.js(f"report('alive', {{tag: '{tag}'}})", "alive", tag=tag)
        self.assertEqual(report["href"], SERVICE + "/#chat")

    def window(self):
        return wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")

    def click(self, window):
        self.session.x("xdotool", "mousemove", "--window", str(window), "300", "300", "click", "1")

    def run_once(self, tag, code):
        """Runs `code` in the page exactly once. A refused navigation can leave
        a stale poll behind that swallows a script, so the script is sent until
        the page confirms it; the page remembers what it ran."""
        self.js(f"""(() => {{ const ran = window.__ran || (window.__ran = {{}});
            if (ran[{tag!r}]) return report('ran', {{tag: {tag!r}}});
            ran[{tag!r}] = true;
            report('ran', {{tag: {tag!r}}}).then(() => {{ {code} }}); }})();""", "ran", tag=tag)

    def other_host_paths(self):
        return [r["path"] for r in self.standin.requests if r["host"] == OTHER_HOST]

    def test_refused_sites_receive_no_request_and_frames_still_load(self):
        self.start()
        window = self.window()
        link = (f"const a = document.createElement('a'); a.href = '{OTHER}/clicked?token=1'; a.textContent = 'out';"
                "a.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;display:block';"
                "a.onclick = () => { a.remove(); }; document.body.appendChild(a); report('link ready');")

        def form(method, path):
            return (f"const f = document.createElement('form'); f.method = '{method}'; f.action = '{OTHER}{path}';"
                    "const i = document.createElement('input'); i.name = 'code'; i.value = 'once'; f.appendChild(i);"
                    "document.body.appendChild(f); f.submit();")

        cases = [
            ("script location change", f"location.href = '{OTHER}/assigned?token=2';", OTHER + "/assigned?token=2"),
            # The engine still names the refused address as the page's after the
            # refusal; going there again must be caught as well.
            ("the same address again", f"location.href = '{OTHER}/assigned?token=2';", OTHER + "/assigned?token=2"),
            ("GET form", form("get", "/form-get"), OTHER + "/form-get?code=once"),
            ("POST form", form("post", "/form-post"), OTHER + "/form-post"),
            ("redirect from the service", "location.href = '/redirect-away';", OTHER + "/landing"),
        ]
        for name, code, address in cases:
            with self.subTest(name):
                opened = len(self.session.opened())
                self.run_once(name, code)
                wait_until(lambda: self.session.opened()[opened:] == [address], 10, f"{address} opened")
                self.still_here(name)
        with self.subTest("link click"):
            self.js(link, "link ready")
            self.click(window)
            self.session.wait_opened(OTHER + "/clicked?token=1")
            self.still_here("link click")

        # A frame of the other host still loads in the page.
        self.run_once("frame", f"const f = document.createElement('iframe'); f.src = '{OTHER}/frame-other';"
                               "document.body.appendChild(f);")
        frame = self.standin.wait_report("load", href=OTHER + "/frame-other")
        self.assertFalse(frame["top"])
        self.assertEqual(sorted(set(self.other_host_paths())), ["/driver.js", "/frame-other"])
        # Each refused address reached the browser once.
        self.assertEqual(self.session.opened(), [address for _, _, address in cases] + [OTHER + "/clicked?token=1"])

    def test_local_origin_never_becomes_the_window_document(self):
        self.start()
        # The service may still frame its local page; that frame stays a frame.
        self.run_once("framed by the service", "const f = document.createElement('iframe');"
                      "f.onload = () => { report('local frame'); };"
                      "f.src = 'mirvo://localhost/framed'; document.body.appendChild(f);")
        self.standin.wait_report("local frame")
        self.run_once("script location change", "location.href = 'mirvo://localhost/';")
        self.still_here("script location change")
        # The refused load has ended: the page still runs scripts after it.
        self.run_once("after the refusal", "report('after the refusal');")
        self.still_here("after the refusal")
        self.assertEqual(self.session.opened(), [])

    def test_frame_of_another_host_cannot_move_the_window_to_its_blob(self):
        self.standin.routes["/blob-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], BLOB_FRAME)
        self.start()
        window = self.window()
        self.standin.run_js(f"const f = document.createElement('iframe'); f.src = '{OTHER}/blob-frame';"
                            "f.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0';"
                            "document.body.appendChild(f);")
        target = self.standin.wait_report("blob frame")["target"]
        self.assertTrue(target.startswith(f"blob:{OTHER}/"), target)
        self.click(window)
        self.standin.wait_report("moving top", target=target)
        self.still_here("after the blob")
        self.assertFalse([r for r in self.standin.reports if r.get("kind") == "blob page"])
        self.assertEqual(self.session.opened(), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
