"""End-to-end tests of the page bridge's boundary in the real engine: a page
that replaces built-ins hunting for the bridge key, and a frame of another
host that replays whatever key it was handed. Same sessions as e2e_test.py.
Run: /usr/bin/python3 bridge_boundary_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import json, os, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import OTHER, SERVICE

OPEN_URL = "plugin:opener|open_url"

# Page code that replaces every built-in the bridge could call on its way to
# the host, and notes each value those replacements are handed (receivers,
# arguments, results, function sources, own properties two levels deep).
# window.__hunt.finish() puts the built-ins back and returns what was seen.
HUNT = r"""
(() => {
  const seen = [], apply = Reflect.apply, ownKeys = Reflect.ownKeys, describe = Reflect.getOwnPropertyDescriptor;
  const sourceOf = Function.prototype.toString, realString = String;
  function note(value, depth) {
    try {
      if (typeof value === 'string') { seen[seen.length] = value; return; }
      if (typeof value === 'function') seen[seen.length] = apply(sourceOf, value, []);
      if ((typeof value !== 'object' && typeof value !== 'function') || value === null || depth > 2) return;
      for (const name of ownKeys(value)) {
        if (typeof name === 'string') seen[seen.length] = name;
        const field = describe(value, name);
        if (field && 'value' in field) note(field.value, depth + 1);
      }
    } catch (e) {}
  }
  const noteAll = (...values) => { for (const v of values) note(v, 0); };
  const restore = [];
  function replace(owner, name, make) {
    const original = describe(owner, name);
    restore[restore.length] = () => Object.defineProperty(owner, name, original);
    Object.defineProperty(owner, name, {configurable: true, writable: true, value: make(original && original.value)});
  }
  const spy = original => function (...args) {
    noteAll(this, args);
    const result = new.target ? Reflect.construct(original, args) : apply(original, this, args);
    noteAll(result);
    return result;
  };
  restore[restore.length] = () => delete Object.prototype.toJSON;
  Object.defineProperty(Object.prototype, 'toJSON', {configurable: true, writable: true,
    value: function () { noteAll(this); return this; }});
  for (const [owner, names] of [
      [JSON, ['stringify', 'parse']], [Array.prototype, ['push', 'join', 'concat']],
      [Function.prototype, ['call', 'apply', 'bind']], [Map.prototype, ['set', 'get']],
      [String.prototype, ['concat', 'replace']], [Object, ['defineProperty', 'freeze', 'create', 'assign']],
      [EventTarget.prototype, ['dispatchEvent', 'addEventListener']], [Promise.prototype, ['then']],
      [window, ['String', 'Promise', 'CustomEvent']]])
    for (const name of names) replace(owner, name, spy);
  for (const kind of ['mirvo-bridge-request', 'mirvo-bridge-reply'])
    document.addEventListener(kind, event => noteAll(event.detail), true);
  const handlers = window.webkit && window.webkit.messageHandlers;
  window.__hunt = {
    handler: typeof (handlers && handlers.mirvo),
    finish() {
      for (const undo of restore.reverse()) undo();
      const keys = seen.map(realString).filter(s => /[0-9a-f]{32}/.test(s));
      return {keys: keys.map(s => s.match(/[0-9a-f]{32}/)[0]), sawRequest: seen.some(s => s.includes('open_url')),
              handler: this.handler};
    }
  };
})();
"""

# A page of another host: whatever key it is handed, it tries every way a
# frame has towards the host, forging the document fields as well.
REPLAY_FRAME = """<!doctype html><meta charset="utf-8"><script>
addEventListener('message', async event => {
  const key = String(event.data), tried = [];
  const forged = JSON.stringify({key, id: 1, cmd: '%(cmd)s', args: {url: 'https://example.org/replayed'},
                                 document: {url: '%(service)s/#chat', top: true}});
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.mirvo;
  if (handler) tried.push(await handler.postMessage(forged).then(v => 'handler answered ' + v, e => 'handler refused'));
  if (window.__MIRVO_BRIDGE__)
    tried.push(await window.__MIRVO_BRIDGE__.invoke('%(cmd)s', {url: 'https://example.org/replayed'})
      .then(() => 'bridge answered', () => 'bridge refused'));
  document.dispatchEvent(new CustomEvent('mirvo-bridge-request', {detail: forged}));
  try { top.document.dispatchEvent(new CustomEvent('mirvo-bridge-request', {detail: forged})); tried.push('top reached'); }
  catch (e) { tried.push('top out of reach'); }
  fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'replayed', href: location.href, key,
    handler: typeof handler, bridge: typeof window.__MIRVO_BRIDGE__, tried})});
});
</script>""" % {"cmd": OPEN_URL, "service": SERVICE}


class BridgeKeyTest(SessionCase):
    def hunt_while_invoking(self, url, tag):
        """Runs the hunt around one granted bridge call and reports both. Sent
        once: a second run would ask the desktop to open the address again."""
        self.standin.run_js(HUNT + f"""
            window.__MIRVO_BRIDGE__.invoke('{OPEN_URL}', {{url: '{url}'}}).then(
              v => ({{value: v === undefined ? 'undefined' : v}}), e => ({{error: String(e)}})).then(outcome => {{
                const found = window.__hunt.finish();
                report('hunt', Object.assign({{tag: '{tag}', outcome}}, found));
              }});""")
        return self.standin.wait_report("hunt", timeout=30, tag=tag)

    def test_a_page_that_replaces_built_ins_never_sees_the_key_and_keeps_its_bridge(self):
        self.start()
        found = self.hunt_while_invoking("https://example.org/hunted", "hunt")
        self.assertEqual(found["keys"], [])
        # The replacements did stand in the path of the call (they saw the
        # request go by), and the call still went through to the host.
        self.assertTrue(found["sawRequest"])
        self.assertEqual(found["outcome"], {"value": None})
        self.session.wait_opened("https://example.org/hunted")
        # The page's world has no handler to post to by itself.
        self.assertEqual(found["handler"], "undefined")

    def test_a_frame_of_another_host_replaying_a_key_opens_nothing(self):
        self.standin.routes["/replay-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], REPLAY_FRAME)
        self.start()
        found = self.hunt_while_invoking("https://example.org/granted", "steal")
        self.session.wait_opened("https://example.org/granted")
        # Whatever the page got hold of (nothing, once the key is sealed),
        # plus a key of the right shape, goes to the frame.
        keys = json.dumps(found["keys"] + ["0" * 32])
        self.standin.run_js(f"""
            const frame = document.createElement('iframe'); frame.src = '{OTHER}/replay-frame';
            frame.onload = () => {{ for (const key of {keys}) frame.contentWindow.postMessage(key, '*'); }};
            document.body.appendChild(frame);""")
        replays = [self.standin.wait_report("replayed", key=key) for key in json.loads(keys)]
        # The page is alive after the frame's attempts, which were all reported
        # before this round trip; nothing of the frame's reached the desktop.
        self.js("report('alive')", "alive")
        self.assertEqual(self.session.opened(), ["https://example.org/granted"])
        # Not even a channel: the frame's world has no handler and no bridge.
        for replay in replays:
            self.assertEqual((replay["handler"], replay["bridge"]), ("undefined", "undefined"), replay)
            self.assertIn("top out of reach", replay["tried"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
