"""End-to-end tests of what the user notices of the web view's environment:
downloads, desktop notifications, zoom, developer tools, the context menu and
file drops. Same sessions as e2e_test.py (harness.py).
Run: /usr/bin/python3 web_view_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import json, os, subprocess, sys, threading, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import OTHER, PAGE, SERVICE, wait_until


class DownloadTest(SessionCase):
    def name_download_folder(self, path):
        with open(os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_DOWNLOAD_DIR="{path}"\n')

    def serve_files(self):
        routes = self.standin.routes
        routes["/files/notes"] = (200, [("Content-Type", "text/plain")], "notes body")
        routes["/files/report"] = (200, [("Content-Type", "text/plain"),
                                         ("Content-Disposition", 'attachment; filename="report.txt"')], "report body")

    def click_download_link(self):
        self.standin.run_js("const a = document.createElement('a'); a.href = '/files/notes'; a.download = 'notes.txt';"
                            "document.body.appendChild(a); a.click(); a.remove();")

    def open_attachment(self):
        self.standin.run_js("location.href = '/files/report';")

    @staticmethod
    def content(path):
        with open(path) as f:
            return f.read()

    def wait_files(self, folder, names):
        def present():
            try:
                found = set(os.listdir(folder))
            except FileNotFoundError:
                return False
            return names <= found and all(os.path.getsize(os.path.join(folder, n)) for n in names)
        wait_until(present, 15, f"{sorted(names)} in {folder}")

    def test_downloads_land_in_the_named_folder_without_overwriting(self):
        folder = os.path.join(self.session.root, "home", "Загрузки")
        self.name_download_folder("$HOME/Загрузки")
        self.serve_files()
        self.start()
        self.click_download_link()
        self.wait_files(folder, {"notes.txt"})
        self.click_download_link()
        self.open_attachment()
        self.wait_files(folder, {"notes.txt", "notes (1).txt", "report.txt"})
        self.assertEqual(self.content(os.path.join(folder, "notes (1).txt")), "notes body")
        self.assertEqual(self.content(os.path.join(folder, "report.txt")), "report body")
        self.assertEqual(sorted(os.listdir(folder)), ["notes (1).txt", "notes.txt", "report.txt"])
        # An attachment is no navigation: the chat page stays.
        alive = self.js("report('alive')", "alive")
        self.assertEqual(alive["href"], SERVICE + "/#chat")

    def test_without_a_named_folder_downloads_go_to_home_downloads(self):
        self.serve_files()
        self.start()
        self.open_attachment()
        self.wait_files(os.path.join(self.session.root, "home", "Downloads"), {"report.txt"})

    def test_a_download_that_cannot_be_saved_is_reported(self):
        blocker = os.path.join(self.session.root, "home", "not-a-folder")
        with open(blocker, "w") as f:
            f.write("a file where the folder should be")
        self.name_download_folder("$HOME/not-a-folder/Downloads")
        self.serve_files()
        server = NotificationServer(self.session)
        self.start()
        self.open_attachment()
        log = os.path.join(self.session.root, "program.log")
        wait_until(lambda: "report.txt" in self.content(log) and "failed" in self.content(log), 15,
                   "the failure on stderr")
        # And where the user looks: a notification under the program's name.
        told = server.wait_notify("Не удалось сохранить файл")
        self.assertTrue(told["body"].startswith("report.txt: "), told["body"])
        self.assertEqual(told["app_name"], "Mirvo")


    def test_names_are_never_hidden_and_nothing_is_overwritten(self):
        folder = os.path.join(self.session.root, "home", "Downloads")
        os.makedirs(folder)
        with open(os.path.join(folder, "bashrc"), "w") as f:
            f.write("mine")
        # A dangling link: writing through it would create a file elsewhere.
        elsewhere = os.path.join(self.session.root, "elsewhere.txt")
        os.symlink(elsewhere, os.path.join(folder, "notes.txt"))
        self.serve_files()
        self.start()
        self.standin.run_js("const a = document.createElement('a'); a.href = '/files/notes'; a.download = '.bashrc';"
                            "document.body.appendChild(a); a.click(); a.remove();")
        self.wait_files(folder, {"bashrc (1)"})
        self.click_download_link()
        self.wait_files(folder, {"notes (1).txt"})
        self.assertEqual(self.content(os.path.join(folder, "bashrc")), "mine")
        self.assertEqual(self.content(os.path.join(folder, "bashrc (1)")), "notes body")
        self.assertEqual(self.content(os.path.join(folder, "notes (1).txt")), "notes body")
        self.assertFalse(os.path.lexists(elsewhere))
        self.assertEqual(sorted(os.listdir(folder)), ["bashrc", "bashrc (1)", "notes (1).txt", "notes.txt"])

    def test_a_frame_of_another_host_saves_nothing_with_or_without_a_click(self):
        folder = os.path.join(self.session.root, "home", "Downloads")
        self.serve_files()
        self.standin.routes["/download-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")],
                                                  DOWNLOAD_FRAME)
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.standin.run_js(f"""
            const frame = document.createElement('iframe'); frame.src = '{OTHER}/download-frame'; frame.id = 'f';
            frame.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0';
            document.body.appendChild(frame);""")
        self.standin.wait_report("frame ready")
        log = os.path.join(self.session.root, "program.log")

        def refused(path):
            line = {"blob:": f"download of blob:{OTHER}/", "data:": "download of data:text/plain,from%20a%20frame refused"
                    }.get(path, f"{OTHER}{path} refused")
            wait_until(lambda: line in self.content(log), 15, f"{path} refused")
        # Script alone: an <a download> click, a blob of its own, a data:
        # address, then a navigation to an attachment.
        for order, path in (("click", "/files/notes?scripted"), ("blob", "blob:"), ("data", "data:"),
                            ("navigate", "/files/report")):
            self.standin.run_js(f"document.getElementById('f').contentWindow.postMessage('{order}', '*');")
            refused(path)
        # A real click on the frame's own download link, which covers the window.
        self.session.x("xdotool", "mousemove", "--window", str(window), "300", "300", "click", "1")
        refused("/files/notes?clicked")

        # Control: the service's own page still saves, a blob and a data:
        # address of its own too.
        self.click_download_link()
        self.wait_files(folder, {"notes.txt"})
        for name, address in (("made.txt", "URL.createObjectURL(new Blob(['made here']))"),
                              ("inline.txt", "'data:text/plain,made%20here'")):
            self.standin.run_js(f"const b = document.createElement('a'); b.download = '{name}'; b.href = {address};"
                                "document.body.appendChild(b); b.click(); b.remove();")
            self.wait_files(folder, {name})
            self.assertEqual(self.content(os.path.join(folder, name)), "made here")
        self.assertEqual(sorted(os.listdir(folder)), ["inline.txt", "made.txt", "notes.txt"])
        self.assertIsNone(program.process.poll())


class ContextMenuSaveTest(SessionCase):
    """"Save image as…" and "Download linked file" from the real context menu
    of the real program: a right click, the menu walked with the keyboard, the
    save dialog answered by typing where the file goes."""

    PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                        "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201a5d5b9a50000000049454e44ae426082")

    def setUp(self):
        super().setUp()
        # Folders open in the stand-in too, so that the notification's click can be seen.
        applications = os.path.join(self.session.dirs["XDG_DATA_HOME"], "applications")
        with open(os.path.join(applications, "e2e-browser.desktop")) as f:
            entry = f.read().replace("x-scheme-handler/https;", "x-scheme-handler/https;inode/directory;")
        with open(os.path.join(applications, "e2e-browser.desktop"), "w") as f:
            f.write(entry)
        with open(os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "mimeapps.list"), "a") as f:
            f.write("inode/directory=e2e-browser.desktop\n")
        routes = self.standin.routes
        routes["/files/picture.png"] = (200, [("Content-Type", "image/png")], self.PNG)
        routes["/files/notes"] = (200, [("Content-Type", "text/plain")], "notes body")
        self.target = os.path.join(self.session.root, "chosen")
        os.makedirs(self.target)

    def save_from_menu(self, window, x, y, downs, name):
        """Right-clicks at (x, y), takes the menu's entry `downs` down, and types
        the path into the save dialog once it shows."""
        before = set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".", check=False).split())
        self.session.x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "3")
        wait_until(lambda: set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".",
                                              check=False).split()) - before, 10, "the context menu")
        self.session.x("xdotool", "key", "--delay", "100", *["Down"] * downs, "Return")
        wait_until(lambda: self.session.x("xdotool", "search", "--onlyvisible", "--name", "^Сохранить файл$",
                                          check=False).split(), 15, "the save dialog")
        self.session.x("xdotool", "key", "ctrl+a")
        self.session.x("xdotool", "type", "--delay", "30", os.path.join(self.target, name))
        self.session.x("xdotool", "key", "Return")

    def test_the_users_choice_saves_where_the_user_says_and_is_told(self):
        server = NotificationServer(self.session)
        self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.js("document.body.innerHTML = '<img src=/files/picture.png style=\"width:200px;height:200px\">"
                "<p><a href=/files/notes style=\"font-size:40px\">notes</a></p>'; report('armed');", "armed")
        # An image: open, save, copy...; a link: open, open in a new window, save...
        self.save_from_menu(window, 100, 100, 2, "картинка.png")
        path = os.path.join(self.target, "картинка.png")
        wait_until(lambda: os.path.exists(path) and os.path.getsize(path) == len(self.PNG), 15, "the image saved")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), self.PNG)
        told = server.wait_notify("Файл сохранён")
        self.assertEqual((told["body"], told["app_name"], told["hints"]["desktop-entry"]),
                         ("картинка.png", "Mirvo", "ru.tovrel.mirvo"))
        server.invoke(told["id"], "default")
        self.session.wait_opened(self.target)  # GIO hands a local folder over as its path

        self.save_from_menu(window, 40, 240, 3, "notes.txt")
        wait_until(lambda: os.path.exists(os.path.join(self.target, "notes.txt")), 15, "the linked file saved")
        with open(os.path.join(self.target, "notes.txt")) as f:
            self.assertEqual(f.read(), "notes body")
        # Nothing went to the download folder behind the user's back.
        self.assertFalse(os.path.exists(os.path.join(self.session.root, "home", "Downloads", "notes.txt")))


# A page of another host for a frame: a download link that covers it for a
# real click, and scripted downloads on request.
DOWNLOAD_FRAME = """<!doctype html><meta charset="utf-8"><body style="margin:0">
<a id="link" href="/files/notes?clicked" download="from-frame.txt" style="display:block;height:100vh">save</a>
<script>
addEventListener('message', event => {
  if (event.data === 'click') {
    const a = document.createElement('a'); a.href = '/files/notes?scripted'; a.download = 'scripted.txt';
    document.body.appendChild(a); a.click();
  }
  if (event.data === 'blob') {
    const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['from a frame']));
    a.download = 'blob.txt'; document.body.appendChild(a); a.click();
  }
  if (event.data === 'data') {
    const a = document.createElement('a'); a.href = 'data:text/plain,from%20a%20frame'; a.download = 'data.txt';
    document.body.appendChild(a); a.click();
  }
  if (event.data === 'navigate') location.href = '/files/report';
});
fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'frame ready', href: location.href})});
</script>"""


class NotificationServer:
    """fake_notifications.py on the session's bus: the Notify calls it saw, and clicks."""

    def __init__(self, session):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_notifications.py")
        env = {"PATH": "/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS": session.bus}
        self.process = session.spawn(["/usr/bin/python3", "-u", script], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=lambda: [self.lines.append(json.loads(l)) for l in self.process.stdout],
                         daemon=True).start()
        wait_until(lambda: any("owned" in l for l in self.lines), 10, "the notification server")

    def wait_notify(self, summary):
        return wait_until(lambda: next((l for l in self.lines if l.get("summary") == summary), None), 15,
                          f"a notification {summary!r}")

    def invoke(self, notification_id, action):
        self.process.stdin.write(f"invoke {notification_id} {action}\n")
        self.process.stdin.flush()


# A frame page that asks for the permission itself and reports the answer.
ASKING_FRAME = """<!doctype html><script>
Notification.requestPermission().then(
  p => fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'permission', href: location.href,
                                                              before: Notification.permission, value: p})}));
</script>"""


# A frame of another site that guesses the chat's next notification and
# asks, every way it can reach, for it to be shown without sound.
QUIETING_FRAME = """<!doctype html><html><head><meta charset="utf-8"><script src="/driver.js"></script></head><body>
<script>
const guess = {title: 'Новое сообщение', body: 'Привет из чата', tag: ''};
const handlers = window.webkit && window.webkit.messageHandlers;
let tried = 0;
for (const name of ['mirvoSilentNotification', 'mirvo']) {
  try { handlers[name].postMessage(JSON.stringify(guess)); } catch (e) {}
  ++tried;
}
try { new Notification(guess.title, {body: guess.body, silent: true}); } catch (e) {}
++tried;
report('quieting', {tried});
</script></body></html>"""


class NotificationTest(SessionCase):
    def test_the_service_may_notify_and_other_hosts_may_not(self):
        self.standin.routes["/asking-frame"] = (200, [("Content-Type", "text/html")], ASKING_FRAME)
        self.start()
        # Asked without a user gesture, as pages do at start-up; both the
        # promise and the older callback form.
        report = self.js("new Promise(r => Notification.requestPermission(r)).then(c =>"
                         " Notification.requestPermission().then(p => report('permission', {value: p, callback: c})))",
                         "permission", href=SERVICE + "/#chat")
        self.assertEqual((report["value"], report["callback"]), ("granted", "granted"))
        self.standin.run_js(f"const f = document.createElement('iframe'); f.src = '{OTHER}/asking-frame';"
                            "document.body.appendChild(f);")
        frame = self.standin.wait_report("permission", href=OTHER + "/asking-frame")
        self.assertEqual(frame["value"], "denied")

    def test_a_notification_reaches_the_desktop_and_its_click_shows_the_window(self):
        server = NotificationServer(self.session)
        self.start("--minimized")
        self.standin.run_js("const n = new Notification('Новое сообщение', {body: 'Привет из чата'});"
                            "n.onclick = () => report('clicked', {title: n.title});")
        shown = server.wait_notify("Новое сообщение")
        self.assertEqual(shown["body"], "Привет из чата")
        self.assertIn("default", shown["actions"])
        # Under the program's own name and desktop entry, so that the desktop's
        # per-application settings find it; not silent, so the sound stays.
        self.assertEqual((shown["app_name"], shown["hints"].get("desktop-entry")), ("Mirvo", "ru.tovrel.mirvo"))
        self.assertNotIn("suppress-sound", shown["hints"])
        self.assertIsNone(self.session.find_window(visible_only=True))
        server.invoke(shown["id"], "default")
        wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window to show")
        self.assertEqual(self.standin.wait_report("clicked")["title"], "Новое сообщение")

    def test_silent_notifications_ask_for_no_sound_and_the_page_can_take_them_back(self):
        server = NotificationServer(self.session)
        self.start()
        # The constructor as a page may call it: with a tag, through a subclass.
        self.standin.run_js("""
            new Notification('Тихое', {body: 'без звука', silent: true, tag: 't1'});
            class Quiet extends Notification {}
            window.kept = new Quiet('Тоже тихое', {silent: true});
            new Notification('Громкое', {body: 'со звуком', silent: false});
            report('made', {subclass: window.kept instanceof Notification});""")
        self.assertTrue(self.standin.wait_report("made")["subclass"])
        quiet, also_quiet, loud = (server.wait_notify(t) for t in ("Тихое", "Тоже тихое", "Громкое"))
        self.assertEqual(quiet["hints"], {"desktop-entry": "ru.tovrel.mirvo", "suppress-sound": True})
        self.assertEqual(also_quiet["hints"].get("suppress-sound"), True)
        self.assertEqual(loud["hints"], {"desktop-entry": "ru.tovrel.mirvo"})
        # The page closes one itself: the desktop takes it off the screen.
        self.standin.run_js("window.kept.close();")
        wait_until(lambda: {"closed": also_quiet["id"]} in server.lines, 10, "CloseNotification")

    def test_a_frame_cannot_make_the_chats_notification_quiet(self):
        server = NotificationServer(self.session)
        self.standin.routes["/quieting-frame"] = (200, [("Content-Type", "text/html; charset=utf-8")], QUIETING_FRAME)
        self.start()
        self.standin.run_js(f"const f = document.createElement('iframe'); f.src = '{OTHER}/quieting-frame';"
                            "document.body.appendChild(f);")
        self.assertEqual(self.standin.wait_report("quieting", 20)["tried"], 3)
        self.standin.run_js("new Notification('Новое сообщение', {body: 'Привет из чата'});")
        self.assertNotIn("suppress-sound", server.wait_notify("Новое сообщение")["hints"])


# Reports what the page measures: its zoom shows in the device pixel ratio,
# the layout width and the visual viewport's scale.
MEASURE = """report('size', {tag: %r, ratio: devicePixelRatio, width: innerWidth, scale: visualViewport.scale,
                             box: document.getElementById('box').getBoundingClientRect().width,
                             keys: window.__keys, scrolled: scrollY > 0})"""
ARM = """document.body.style.height = '5000px'; const box = document.createElement('div'); box.id = 'box';
box.style.width = '100px'; document.body.appendChild(box); window.__keys = [];
addEventListener('keydown', e => __keys.push(e.key)); report('armed');"""


class KeyboardAndWheelTest(SessionCase):
    def visible_windows(self):
        return set(self.session.x("xdotool", "search", "--onlyvisible", "--name", ".", check=False).split())

    def test_no_zoom_and_no_inspector_from_keys_or_wheel(self):
        self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.js(ARM, "armed")
        before = self.js(MEASURE % "before", "size", tag="before")
        windows = self.visible_windows()
        x = self.session.x
        x("xdotool", "mousemove", "--window", str(window), "600", "400", "click", "1")
        for keys in (["ctrl+plus", "ctrl+equal", "ctrl+KP_Add"], ["ctrl+minus", "ctrl+KP_Subtract"], ["ctrl+0"],
                     ["ctrl+shift+i", "F12", "ctrl+shift+c"]):
            x("xdotool", "key", "--delay", "50", *keys)
        x("xdotool", "keydown", "ctrl", "click", "--repeat", "3", "4", "click", "--repeat", "3", "5", "keyup", "ctrl")
        # Controls: a plain key and a plain wheel turn do reach the page.
        x("xdotool", "key", "a", "click", "--repeat", "3", "5")
        turns = iter(range(1000))

        def controls_arrived():
            tag = f"after {next(turns)}"
            report = self.js(MEASURE % tag, "size", tag=tag)
            return report if report["scrolled"] and "a" in report["keys"] else None
        after = wait_until(controls_arrived, 10, "the control key and wheel turn")
        for field in ("ratio", "width", "scale", "box"):
            self.assertEqual(after[field], before[field], field)
        # An inspector would open a window of its own or take space from the page.
        time.sleep(1)
        self.assertEqual(self.visible_windows(), windows)
        self.assertEqual(self.js(MEASURE % "last", "size", tag="last")["width"], before["width"])


class SpellCheckTest(SessionCase):
    """A Russian locale on a system with only the English dictionary: the
    engine still marks English misspellings, in red. The dictionaries load
    at the first key typed, not before."""

    def dictionaries_loaded(self, program):
        with open(f"/proc/{program.process.pid}/maps") as f:
            return "enchant_hunspell" in f.read()

    def red_pixels(self, window, name):
        path = os.path.join(self.session.root, name + ".png")
        subprocess.run(["import", "-window", str(window), path], env=self.session.env, check=True)
        # The top left of the window as raw 8-bit RGB, counted here: ImageMagick 7's
        # convert adds a line of its own to what -fx prints, ImageMagick 6's does not.
        pixels = subprocess.run(["convert", path, "-crop", "600x120+0+0", "+repage", "-depth", "8", "rgb:-"],
                                capture_output=True, check=True).stdout
        # Pixels far more red than green or blue: the misspelling marker.
        return sum(1 for i in range(0, len(pixels), 3)
                   if pixels[i] > 0.6 * 255 and pixels[i + 1] < 0.4 * 255 and pixels[i + 2] < 0.4 * 255)

    def test_english_misspellings_are_marked_in_a_russian_locale(self):
        self.session.env["LANGUAGE"] = "ru_RU"
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.js("document.body.innerHTML = '<div id=e contenteditable spellcheck=true style=\"font-size:24px;'"
                "+ 'min-height:60px\"></div>'; report('armed');", "armed")
        self.session.x("xdotool", "mousemove", "--window", str(window), "100", "30", "click", "1")
        self.assertFalse(self.dictionaries_loaded(program))
        self.session.x("xdotool", "type", "--delay", "40", "good words here ")
        self.js("report('typed', {text: document.getElementById('e').textContent})", "typed")
        self.assertEqual(self.red_pixels(window, "correct"), 0)
        self.session.x("xdotool", "type", "--delay", "40", "mispeled wrods ")
        wait_until(lambda: self.red_pixels(window, "misspelled") > 0, 15, "the misspelling marked")
        self.assertTrue(self.dictionaries_loaded(program))


class ContextMenuTest(SessionCase):
    """The shell's own web view in web_view_probe, with the engine's inspector
    entry switched on behind its back: a real right click, the real signal."""

    def test_right_click_menu_keeps_copy_and_loses_inspect(self):
        probe = self.session.spawn([os.environ["MIRVO_WEB_VIEW_PROBE"]], env=self.session.env,
                                   stdout=subprocess.PIPE, text=True)
        lines = []
        threading.Thread(target=lambda: [lines.append(l.split(" ", 1)) for l in probe.stdout], daemon=True).start()
        window = wait_until(lambda: next((v.strip() for k, v in lines if k == "ready"), None), 20, "the probe")
        self.session.x("xdotool", "mousemove", "--window", window, "30", "15", "click", "3")
        menus = wait_until(lambda: dict(l for l in lines if l[0] in ("offered", "shown")) if len(lines) >= 3 else None,
                           10, "the context menu")
        offered, shown = (menus[k].strip().split(",") for k in ("offered", "shown"))
        self.assertIn("inspect-element", offered)
        self.assertIn("copy", shown)
        self.assertNotIn("inspect-element", shown)


# The page takes whatever is dropped on it, as a chat's upload area does, and
# reports the first event of each kind with what the drag carried.
DROP_LISTENERS = """window.__document = Math.random(); const seen = new Set();
for (const kind of ['dragenter', 'dragover', 'drop']) addEventListener(kind, e => {
  e.preventDefault();
  if (seen.has(kind)) return;
  seen.add(kind);
  const data = e.dataTransfer;
  report(kind, {types: Array.from(data.types), files: Array.from(data.files, f => f.name),
                text: kind === 'drop' ? data.getData('text/plain') : ''});
});"""
DRAG_EVENTS = ("dragenter", "dragover", "drop")


class FileDropTest(SessionCase):
    """Real XDND drags from drag_source.py, pressed and moved with xdotool."""

    text = "Привет, чат"

    def setUp(self):
        super().setUp()
        self.file = os.path.join(self.session.root, "report.txt")
        with open(self.file, "w") as f:
            f.write("not for the page")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drag_source.py")
        source = self.session.spawn(["/usr/bin/python3", "-u", script, self.file, self.text], env=self.session.env,
                                    stdout=subprocess.PIPE, text=True)
        self.source_lines = []
        threading.Thread(target=lambda: [self.source_lines.append(l.split()) for l in source.stdout],
                         daemon=True).start()
        ready = wait_until(lambda: next((l for l in self.source_lines if l[0] == "ready"), None), 10, "the source")
        # The source's two areas: files on the left, text on the right.
        x, y = int(ready[1]), int(ready[2])
        self.grip = {"files": (x, y), "text": (x + 80, y)}

    def drag(self, kind, window):
        """Drags from the source's `kind` area onto the middle of `window` and
        returns the action the source ended with (0: nothing took it)."""
        box = self.session.geometry(window)
        (x0, y0), (x1, y1) = self.grip[kind], (box["x"] + box["width"] // 2, box["y"] + box["height"] // 2)
        steps = [str(v) for i in range(1, 13) for v in ("mousemove", x0 + (x1 - x0) * i // 12,
                                                        y0 + (y1 - y0) * i // 12, "sleep", "0.05")]
        self.session.x("xdotool", "mousemove", str(x0), str(y0), "mousedown", "1", *steps, "mouseup", "1")
        ended = wait_until(lambda: next((l for l in self.source_lines if l[:2] == ["ended", kind]), None), 10,
                           f"the end of the {kind} drag")
        return int(ended[2])

    def drag_reports(self):
        return [r for r in self.standin.reports if r["kind"] in DRAG_EVENTS]

    def test_dropped_files_never_reach_the_chat_page(self):
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        document = self.js(DROP_LISTENERS + "; report('armed', {document: window.__document})", "armed")["document"]

        self.assertEqual(self.drag("files", window), 0)
        # Whatever the drop set off in the page has been reported before this
        # round trip comes back.
        after = self.js("report('after', {document: window.__document})", "after")
        self.assertEqual((after["href"], after["document"]), (SERVICE + "/#chat", document))
        self.assertEqual(self.drag_reports(), [])
        self.assertEqual([r["href"] for r in self.standin.reports if r["kind"] == "load"], [SERVICE + "/#chat"])
        self.assertEqual(self.session.opened(), [])
        self.assertIsNone(program.process.poll())

        # Control: the same kind of drag carrying text does reach the page, so
        # the silence above is the program's doing and not a dead drag.
        self.assertNotEqual(self.drag("text", window), 0)
        drop = self.standin.wait_report("drop")
        self.assertEqual((drop["text"], drop["files"], drop["href"]), (self.text, [], SERVICE + "/#chat"))

    def test_without_the_guard_the_same_drop_reaches_a_plain_web_view(self):
        """The shell's web view in web_view_probe with its drag handlers removed:
        the engine alone hands the drop of the file to the page."""
        page = SERVICE + "/drop-page"
        self.standin.routes["/drop-page"] = (200, [("Content-Type", "text/html; charset=utf-8")],
                                             PAGE.format(body=f"drop here<script>{DROP_LISTENERS}</script>"))
        probe = self.session.spawn([os.environ["MIRVO_WEB_VIEW_PROBE"], page, os.environ["MIRVO_E2E_CERT"],
                                    "without-file-guard"], env=self.session.env, stdout=subprocess.PIPE, text=True)
        self.standin.wait_report("load", href=page)
        window = int(probe.stdout.readline().split()[1])  # "ready WINDOW-ID", printed once the page has loaded

        self.assertNotEqual(self.drag("files", window), 0)
        drop = self.standin.wait_report("drop")
        self.assertEqual(drop["href"], page)
        self.assertIn("text/uri-list", drop["types"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
