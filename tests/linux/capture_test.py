"""End-to-end tests of the camera and the microphone: the service's page asks,
the program's own dialog asks the user once (answered here with real input),
the answer is kept across a restart, and a voice message is recorded with the
engine's stand-in microphone (switched on in the test build only). A frame of
another host, even one the service lets use the camera, is refused with no
dialog. Same sessions as e2e_test.py.
Run: /usr/bin/python3 capture_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import configparser, json, os, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase, TrayTest
from harness import OTHER, wait_until

QUERY = """Promise.all(['microphone', 'camera', 'notifications'].map(name =>
    navigator.permissions.query({name}).then(s => s.state, e => 'error ' + e.name)))
  .then(([microphone, camera, notifications]) => report('%s', {microphone, camera, notifications,
    notification_permission: Notification.permission}))"""

# Two seconds of the microphone through MediaRecorder, as a chat records a
# voice message; the page reports the recording's size.
RECORD = """navigator.mediaDevices.getUserMedia({audio: true}).then(stream => {
  const recorder = new MediaRecorder(stream), parts = [];
  recorder.ondataavailable = e => parts.push(e.data);
  recorder.onstop = () => {
    stream.getTracks().forEach(t => t.stop());
    report('%s', {size: new Blob(parts).size, type: recorder.mimeType});
  };
  recorder.start();
  setTimeout(() => recorder.stop(), 2000);
}, e => report('%s', {error: e.name + ': ' + e.message}))"""

# A frame of another host that the chat lets use the camera and the
# microphone. It tries its own functions, then those of a fresh frame of its own.
FOREIGN_FRAME = """<!doctype html><html><head><meta charset="utf-8"><script src="/driver.js"></script></head><body>
<script>
(async () => {
  const attempt = devices => {
    if (!devices || typeof devices.getUserMedia !== 'function') return Promise.resolve('no getUserMedia');
    return devices.getUserMedia({audio: true, video: true}).then(() => 'stream', e => e.name);
  };
  const states = await Promise.all(['microphone', 'camera', 'notifications'].map(name =>
    navigator.permissions.query({name}).then(s => s.state, e => 'error ' + e.name)));
  const own = await attempt(navigator.mediaDevices);
  const child = document.createElement('iframe');
  document.body.appendChild(child);
  const fresh = await attempt(child.contentWindow.navigator.mediaDevices);
  const labels = navigator.mediaDevices && navigator.mediaDevices.enumerateDevices ? 'enumerable' : 'hidden';
  const speech = typeof (self.SpeechRecognition || self.webkitSpeechRecognition);
  const notifications = [Notification.permission, await Notification.requestPermission()];
  report('foreign', {states, own, fresh, labels, speech, notifications});
})();
</script></body></html>"""


# A frame of another host, let use the camera and the microphone, makes
# realms the engine runs no page script in before they exist: the initial
# empty document of a child frame whose address answers 204, of one whose
# address never answers, of an <object>, and a worker. Each realm tries the
# capture functions, the permission state by every path, and a microphone
# request; the frame reports what each got.
FRESH_REALMS = """<!doctype html><html><head><meta charset="utf-8"><script src="/driver.js"></script></head><body>
<script>
(async () => {
  const allow = 'camera; microphone; display-capture';
  const child = (tag, address) => {
    const element = document.createElement(tag);
    if (tag === 'object') { element.type = 'text/html'; element.data = address; }
    else { element.allow = allow; element.src = address; }
    document.body.appendChild(element);
    return element;
  };
  const windowOf = async element => {
    for (let i = 0; i < 50 && !element.contentWindow; ++i) await new Promise(r => setTimeout(r, 100));
    return element.contentWindow;
  };
  const probe = async w => {
    if (!w) return 'no window';
    const devices = w.navigator.mediaDevices, seen = {};
    for (const name of ['getUserMedia', 'getDisplayMedia', 'enumerateDevices'])
      seen[name] = devices && typeof devices[name] === 'function';
    seen.legacy = typeof w.navigator.webkitGetUserMedia;
    seen.speech = typeof (w.SpeechRecognition || w.webkitSpeechRecognition);
    seen.notification = [w.Notification.permission, await w.Notification.requestPermission()];
    seen.request = seen.getUserMedia
        ? await devices.getUserMedia({audio: true}).then(s => { s.getTracks().forEach(t => t.stop()); return 'stream'; },
                                                        e => e.name)
        : 'none';
    const status = await w.navigator.permissions.query({name: 'microphone'});
    const getter = Object.getOwnPropertyDescriptor(w.PermissionStatus.prototype, 'state').get;
    seen.states = [status.state, getter.call(status)];
    return seen;
  };
  const realms = {};
  for (const [name, tag, address] of [['no content', 'iframe', '/no-content'], ['never', 'iframe', '/never-answers'],
                                      ['object', 'object', '/never-answers'], ['own', null, null]]) {
    try { realms[name] = await probe(tag ? await windowOf(child(tag, address)) : self); }
    catch (e) { realms[name] = 'error ' + e; }
  }
  const worker = new Worker(URL.createObjectURL(new Blob([`
    Promise.all(['microphone', 'camera', 'notifications'].map(name =>
      navigator.permissions.query({name}).then(s => s.state, e => 'error ' + e.name))).then(postMessage);`])));
  const workerStates = await new Promise(resolve => {
    worker.onmessage = e => resolve(e.data);
    worker.onerror = e => resolve('error ' + e.message);
  });
  report('fresh', {realms, worker: workerStates});
})();
</script></body></html>"""

# What every realm of the frame gets, whatever the chat's own answers are.
NOTHING = {"getUserMedia": False, "getDisplayMedia": False, "enumerateDevices": False, "legacy": "undefined",
           "speech": "undefined", "notification": ["denied", "denied"], "request": "none",
           "states": ["denied", "denied"]}


class CaptureTest(SessionCase):
    def settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.read(os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini"))
        return dict(parser["Mirvo"]) if parser.has_section("Mirvo") else {}

    def answers(self):
        """The kept answers about capture devices; the window's placement may be saved meanwhile."""
        return {key: value for key, value in self.settings().items() if key.endswith("-access")}

    def dialogs(self, program, main):
        return [w for w in self.session.visible_windows(program) if w != main]

    def answer(self, dialog, button):
        """Clicks a button of the dialog, as the user would."""
        g = self.session.geometry(dialog)
        # Two buttons share the bottom row: "Запретить" on the left, "Разрешить" on the right.
        x = g["x"] + g["width"] * (3 if button == "allow" else 1) // 4
        self.session.x("xdotool", "mousemove", "--sync", str(x), str(g["y"] + g["height"] - 15), "click", "1")

    def attack_from_fresh_realms(self):
        """Frames a foreign page that probes its fresh realms; returns its report."""
        self.standin.routes["/fresh-realms"] = (200, [("Content-Type", "text/html; charset=utf-8")], FRESH_REALMS)
        self.standin.routes["/no-content"] = (204, [], "")
        self.standin.run_js(f"""const f = document.createElement('iframe'); f.allow = 'camera; microphone; display-capture';
            f.src = '{OTHER}/fresh-realms'; document.body.appendChild(f);""")
        return self.standin.wait_report("fresh", 40)

    def assert_frame_got_nothing(self, report):
        for name in ("no content", "never", "object", "own"):
            self.assertEqual(report["realms"][name], NOTHING, name)
        # No script of the program reaches a worker. The engine asks the
        # program in the top-level document's name, the program answers
        # "denied" to every such query, and the engine shows a frame's denial
        # as "prompt": the same whatever the chat's own answers are.
        self.assertEqual(report["worker"], ["prompt", "prompt", "prompt"])

    def start_and_attack_from_fresh_realms(self):
        """Starts the program, lets a foreign frame's fresh realms try everything,
        and checks they raised no dialog and changed no kept answer."""
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        before = self.answers()
        self.assert_frame_got_nothing(self.attack_from_fresh_realms())
        self.assertEqual(self.dialogs(program, main), [])
        self.assertEqual(self.answers(), before)
        return program, main

    def test_fresh_realms_of_a_foreign_frame_raise_no_dialog_and_store_nothing(self):
        program, main = self.start_and_attack_from_fresh_realms()
        # The chat's own request is still asked, and answered.
        report = self.js(QUERY % "service", "service")
        self.assertEqual((report["microphone"], report["camera"], report["notifications"]),
                         ("prompt", "prompt", "granted"), report)
        self.standin.run_js(RECORD % ("recorded", "recorded"))
        dialog = wait_until(lambda: self.dialogs(program, main), 20, "the program's question")[0]
        self.answer(dialog, "allow")
        self.assertGreater(self.standin.wait_report("recorded", 30).get("size", 0), 1000)

    def test_the_chats_earlier_allow_gives_a_foreign_frame_nothing(self):
        folder = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "settings.ini"), "w") as f:
            f.write("[Mirvo]\nmicrophone-access=allowed\ncamera-access=allowed\n")
        program, main = self.start_and_attack_from_fresh_realms()
        # The chat itself still knows and uses its answer, with no question.
        report = self.js(QUERY % "service", "service")
        self.assertEqual((report["microphone"], report["camera"]), ("granted", "granted"), report)
        self.standin.run_js(RECORD % ("recorded", "recorded"))
        self.assertGreater(self.standin.wait_report("recorded", 30).get("size", 0), 1000)
        self.assertEqual(self.dialogs(program, main), [])

    def test_a_voice_message_after_the_users_answer_which_is_kept(self):
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        report = self.js(QUERY % "before", "before")
        self.assertEqual((report["microphone"], report["camera"]), ("prompt", "prompt"), report)
        # The notification query agrees with Notification.permission.
        self.assertEqual((report["notifications"], report["notification_permission"]), ("granted", "granted"))

        self.standin.run_js(RECORD % ("recorded", "recorded"))
        dialog = wait_until(lambda: self.dialogs(program, main), 20, "the program's question")[0]
        name = self.session.x("xdotool", "getwindowname", str(dialog)).strip()
        self.assertEqual(name, "Mirvo")
        shot = os.environ.get("MIRVO_CAPTURE_PNG")
        if shot:
            self.session.x("import", "-window", str(dialog), shot)
        self.answer(dialog, "allow")
        report = self.standin.wait_report("recorded", 30)
        self.assertNotIn("error", report)
        self.assertGreater(report["size"], 1000, report)
        self.assertEqual(self.dialogs(program, main), [])

        report = self.js(QUERY % "after", "after")
        self.assertEqual((report["microphone"], report["camera"]), ("granted", "prompt"), report)
        wait_until(lambda: self.settings().get("microphone-access") == "allowed", 10, "the answer saved")
        self.assertNotIn("camera-access", self.settings())

        service = self.session.tray_service()
        quit_id = TrayTest.menu_id(json.loads(self.session.tray("show", service)), "Выход")
        self.session.tray("click", service, str(quit_id))
        self.assertEqual(program.wait(10), 0)

        # The next run neither asks again nor forgets.
        self.standin.reports.clear()
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        report = self.js(QUERY % "restarted", "restarted")
        self.assertEqual(report["microphone"], "granted", report)
        self.standin.run_js(RECORD % ("again", "again"))
        report = self.standin.wait_report("again", 30)
        self.assertGreater(report.get("size", 0), 1000, report)
        self.assertEqual(self.dialogs(program, main), [])

    def test_a_refusal_is_kept_and_the_camera_is_asked_for_on_its_own(self):
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.standin.run_js("""navigator.mediaDevices.getUserMedia({video: true}).then(
            () => report('camera', {got: 'stream'}), e => report('camera', {got: e.name}))""")
        dialog = wait_until(lambda: self.dialogs(program, main), 20, "the program's question")[0]
        self.answer(dialog, "deny")
        self.assertEqual(self.standin.wait_report("camera")["got"], "NotAllowedError")
        wait_until(lambda: self.settings().get("camera-access") == "denied", 10, "the refusal saved")
        report = self.js(QUERY % "after", "after")
        self.assertEqual((report["microphone"], report["camera"]), ("prompt", "denied"), report)
        # Refused without asking again.
        self.standin.run_js("""navigator.mediaDevices.getUserMedia({video: true}).then(
            () => report('again', {got: 'stream'}), e => report('again', {got: e.name}))""")
        self.assertEqual(self.standin.wait_report("again")["got"], "NotAllowedError")
        self.assertEqual(self.dialogs(program, main), [])

    def test_requests_made_together_get_one_question(self):
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.standin.run_js("""for (const n of [1, 2]) navigator.mediaDevices.getUserMedia({audio: true, video: true})
            .then(s => { s.getTracks().forEach(t => t.stop()); report('call' + n, {got: 'stream'}); },
                  e => report('call' + n, {got: e.name}))""")
        dialog = wait_until(lambda: self.dialogs(program, main), 20, "the program's question")[0]
        self.answer(dialog, "allow")
        for kind in ("call1", "call2"):
            self.assertEqual(self.standin.wait_report(kind)["got"], "stream")
        self.assertEqual(self.dialogs(program, main), [])
        wait_until(lambda: self.settings().get("camera-access") == "allowed", 10, "the answers saved")
        self.assertEqual(self.settings().get("microphone-access"), "allowed")

    def test_a_frame_of_another_host_is_refused_without_a_dialog(self):
        program, _ = self.start()
        main = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.standin.routes["/foreign-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], FOREIGN_FRAME)
        self.standin.run_js(f"""const f = document.createElement('iframe'); f.allow = 'camera; microphone';
            f.src = '{OTHER}/foreign-frame'; document.body.appendChild(f);""")
        report = self.standin.wait_report("foreign", 30)
        self.assertEqual(report["states"], ["denied", "denied", "denied"], report)
        self.assertEqual((report["own"], report["fresh"], report["labels"], report["speech"]),
                         ("no getUserMedia", "no getUserMedia", "hidden", "undefined"), report)
        # Its notification permission agrees with its query.
        self.assertEqual(report["notifications"], ["denied", "denied"])
        self.assertEqual(self.dialogs(program, main), [])
        # The service's own page is untouched by it.
        report = self.js(QUERY % "service", "service")
        self.assertEqual((report["microphone"], report["camera"]), ("prompt", "prompt"), report)
        self.assertEqual(self.settings().get("microphone-access"), None)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
