"""End-to-end tests of the Linux program (mirvo-e2e) in a private session.

Each test case starts its own Xvfb, session bus, browser stand-in and HTTPS
stand-in of the chat service (harness.py), and asserts on what the pages saw
inside the real engine, on the X server and on the bus.
Run: /usr/bin/python3 e2e_test.py [TestCase ...] with the MIRVO_E2E_* variables
that CMake sets (see CMakeLists.txt).
"""
import json, os, signal, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness
from harness import LAST_BOUND, OTHER, SERVICE, Session, wait_for_events_handled, wait_until

LOCAL_PAGE_TEXT = "Mirvo открывается с сервера"


class SessionCase(unittest.TestCase):
    with_watcher = True
    dark = False

    def setUp(self):
        self.session = Session(with_watcher=self.with_watcher, dark=self.dark)
        self.standin = self.session.standin

    def tearDown(self):
        if any(error for _, error in self._outcome.errors if error) if hasattr(self._outcome, "errors") else False:
            print(open(os.path.join(self.session.root, "program.log"), errors="replace").read()[-2000:])
        self.session.close()

    def start(self, *args):
        program = self.session.launch(*args)
        # The first load starts the engine's processes: the slowest step there is.
        report = self.standin.wait_report("load", LAST_BOUND, href=SERVICE + "/#chat", top=True)
        return program, report

    def js(self, code, kind, timeout=20, **match):
        """Runs `code` in the page until it reports `kind`. A navigation that
        the program refuses cancels the page's pending /next poll, and the
        script it was carrying with it, so the script is sent again."""
        deadline = time.monotonic() + timeout
        while True:
            self.standin.run_js(code)
            try:
                return self.standin.wait_report(kind, min(3, max(0.1, deadline - time.monotonic())), **match)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise


class WindowTest(SessionCase):
    dark = True

    def test_window_is_titled_sized_and_centred(self):
        _, report = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        geometry = self.session.geometry(window)
        # 1600x1000 screen, no window manager: centred means (200, 100).
        self.assertEqual((geometry["width"], geometry["height"], geometry["x"], geometry["y"]), (1200, 800, 200, 100))
        self.assertEqual(report["languages"][0], "ru-RU")
        # The desktop's dark preference (GTK settings here) reaches the page.
        self.assertTrue(report["dark"])
        shot = os.environ.get("MIRVO_E2E_SCREENSHOT")
        if shot:
            self.session.x("import", "-window", "root", shot)

    def test_minimized_start_loads_the_page_without_mapping_the_window(self):
        self.start("--minimized")
        self.assertIsNone(self.session.find_window(visible_only=True))
        self.assertIsNotNone(self.session.find_window())


class PageTest(SessionCase):
    def test_marker_is_frozen_in_the_page_and_in_frames_of_any_host(self):
        _, report = self.start()
        expected = {"platform": "linux", "version": "1.0.0", "frozen": True, "extra": False, "strict": "TypeError"}
        self.assertEqual(report["marker"], expected)
        self.standin.run_js(f"""
            for (const src of ['{SERVICE}/frame-same', '{OTHER}/frame-other']) {{
              const frame = document.createElement('iframe'); frame.src = src; document.body.appendChild(frame);
            }}""")
        for href in (SERVICE + "/frame-same", OTHER + "/frame-other"):
            frame = self.standin.wait_report("load", href=href)
            self.assertFalse(frame["top"])
            self.assertEqual(frame["marker"], expected, href)
            # The bridge is offered to the top-level document only.
            self.assertEqual(frame["bridge"], "undefined", href)
        self.assertEqual(self.session.opened(), [])

    def test_local_origin_answers_every_path_with_the_local_page(self):
        self.start()
        for path in ("/", "/index.html", "/chat/settings", "/missing.png"):
            report = self.js(f"""fetch('mirvo://localhost{path}').then(r => r.text().then(t =>
                report('local', {{path: '{path}', status: r.status, type: r.headers.get('content-type'), text: t}})),
                e => report('local', {{path: '{path}', error: String(e)}}))""", "local", path=path)
            self.assertEqual(report.get("status"), 200, report)
            self.assertIn(LOCAL_PAGE_TEXT, report["text"])
            self.assertTrue(report["type"].startswith("text/html"), report)


class NavigationTest(SessionCase):
    def still_here(self, tag):
        report = self.js(f"report('alive', {{tag: '{tag}'}})", "alive", tag=tag)
        self.assertEqual(report["href"], SERVICE + "/#chat")

    def test_other_hosts_go_to_the_browser_and_the_page_stays(self):
        self.start()
        closed = harness.closed_port()
        cases = [
            ("link", f"const a = document.createElement('a'); a.href = '{OTHER}/outside?q=1#x';"
                     "document.body.appendChild(a); a.click();", OTHER + "/outside?q=1#x"),
            ("redirect", "location.href = '/redirect-away';", OTHER + "/landing"),
            ("blank", f"const b = document.createElement('a'); b.href = 'https://example.org/new'; b.target = '_blank';"
                      "document.body.appendChild(b); b.click();", "https://example.org/new"),
            # An A-label host goes out like any other. (WebKit itself refuses to go to one that
            # does not decode, such as xn--a.example, so the rule never sees those here.)
            ("A-label host", "location.href = 'https://xn--n3h.com/snow';", "https://xn--n3h.com/snow"),
            # No response ever comes from a closed port; the failure still hands the address on.
            ("unreachable host", f"location.href = 'https://127.0.0.1:{closed}/closed';",
             f"https://127.0.0.1:{closed}/closed"),
        ]
        for name, code, address in cases:
            with self.subTest(name):
                self.standin.run_js(code)
                self.session.wait_opened(address)
                self.still_here(name)
        # A refused top-level navigation must not reach the other host's page.
        self.assertFalse([r for r in self.standin.reports if r.get("href", "").startswith(OTHER)])

    def test_new_window_requests_open_in_the_browser_and_no_second_window(self):
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")

        def click_window():
            # The engine opens new windows for real clicks only (its popup blocker).
            self.session.x("xdotool", "mousemove", "--window", str(window), "300", "300", "click", "1")

        # A frame has no page bridge, so its _blank link becomes the engine's own
        # new-window request. The frame covers the page, the link covers the frame.
        self.standin.run_js("""
            const frame = document.createElement('iframe'); frame.src = '/frame-blank';
            frame.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0';
            frame.onload = () => {
              const doc = frame.contentDocument, a = doc.createElement('a');
              a.href = 'https://example.org/from-frame'; a.target = '_blank'; a.textContent = 'out';
              a.style.cssText = 'display:block;height:100vh'; doc.body.style.margin = '0'; doc.body.replaceChildren(a);
              report('frame link');
            };
            document.body.appendChild(frame);""")
        self.standin.wait_report("frame link")
        click_window()
        self.session.wait_opened("https://example.org/from-frame")

        # window.open() asks the shell for a new view directly.
        self.standin.run_js("""
            document.querySelectorAll('iframe').forEach(f => f.remove());
            const b = document.createElement('button'); b.textContent = 'open';
            b.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh';
            b.onclick = () => { window.open('https://example.org/popup'); b.remove(); };
            document.body.appendChild(b); report('button');""")
        self.standin.wait_report("button")
        click_window()
        self.session.wait_opened("https://example.org/popup")

        self.still_here("after new windows")
        self.assertEqual(self.session.visible_windows(program), [window])
        self.assertEqual(self.session.opened(), ["https://example.org/from-frame", "https://example.org/popup"])

    def test_same_host_navigation_stays_in_the_window(self):
        self.start()
        self.standin.run_js("location.href = '/rooms/1?x=y';")
        self.standin.wait_report("load", href=SERVICE + "/rooms/1?x=y", top=True)
        self.assertEqual(self.session.opened(), [])


class BridgeTest(SessionCase):
    def invoke(self, command, args, tag):
        code = (f"window.__MIRVO_BRIDGE__.invoke({json.dumps(command)}, {json.dumps(args)})"
                f".then(v => report('bridge', {{tag: '{tag}', value: v === undefined ? null : v}}),"
                f" e => report('bridge', {{tag: '{tag}', error: String(e)}}))")
        return self.js(code, "bridge", tag=tag)

    def test_commands_are_checked_before_dispatch(self):
        self.start()
        refused = [("plugin:autostart|is_enabled", {}), ("plugin:autostart|enable", {}), ("show_window", {"x": 1})]
        for command, args in refused:
            with self.subTest(command):
                reply = self.invoke(command, args, command)
                self.assertEqual(reply.get("error"), f"Command {command} not allowed by ACL")
        autostart = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "autostart", "ru.tovrel.mirvo.desktop")
        self.assertFalse(os.path.exists(autostart))
        # The service's own pages hold the opener grant.
        self.invoke("plugin:opener|open_url", {"url": "https://example.org/granted"}, "granted")
        self.session.wait_opened("https://example.org/granted")
        # The program reads an international name with the ICU that the shell module lends it.
        self.invoke("plugin:opener|open_url", {"url": "https://ПРИМЕР.рф/x"}, "international")
        self.session.wait_opened("https://xn--e1afmkfd.xn--p1ai/x")

    def test_messages_without_the_key_are_not_dispatched(self):
        self.start()
        message = json.dumps({"key": "0" * 32, "id": 1, "cmd": "plugin:opener|open_url",
                              "args": {"url": "https://example.org/forged"}})
        # The page's world holds no bridge handler of its own; should one be
        # there, it must not dispatch the message.
        reply = self.js("(window.webkit && window.webkit.messageHandlers.mirvo ? window.webkit.messageHandlers.mirvo.postMessage("
                        f"{json.dumps(message)}) : Promise.reject('no handler in this world'))"
                        ".then(v => report('forged', {value: String(v)}), e => report('forged', {error: String(e)}))",
                        "forged")
        self.assertNotIn("value", reply)
        self.still_alive_without("https://example.org/forged")

    def still_alive_without(self, address):
        self.js("report('alive')", "alive")
        self.assertNotIn(address, self.session.opened())


class TrayTest(SessionCase):
    def item(self):
        service = self.session.tray_service()
        return service, json.loads(self.session.tray("show", service))

    def test_tray_item_menu_close_to_tray_and_quit(self):
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        service, shown = self.item()
        text = json.dumps(shown, ensure_ascii=False)
        for expected in ('"mirvo"', '"Mirvo"', "Открыть Mirvo", "Запускать при входе в систему", "Выход"):
            self.assertIn(expected, text)
        # The application's own icon: the 32 px shield, opaque blue on its solid half.
        self.assertIn([32, 32, [255, 13, 110, 253]], shown["icons"])

        # Closing hides the window; the page lives on, as a hidden page whose
        # timers still fire (throttled, never suspended); the tray's primary click shows it.
        self.session.close_window(window)
        wait_until(lambda: self.session.find_window(visible_only=True) is None, 10, "the window to hide")
        alive = self.js("setTimeout(() => report('alive', {tag: 'hidden', visibility: document.visibilityState}), 100)",
                        "alive", tag="hidden")
        self.assertEqual(alive["visibility"], "hidden")
        self.session.tray("activate", service)
        wait_until(lambda: self.session.find_window(visible_only=True) == window, 10, "the window to show")
        self.assertIsNone(program.process.poll())

        # The autostart item writes and removes the entry and follows it with its check mark.
        entry = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "autostart", "ru.tovrel.mirvo.desktop")
        autostart_id = self.menu_id(shown, "Запускать при входе в систему")
        self.session.tray("click", service, str(autostart_id))
        wait_until(lambda: os.path.exists(entry), 10, "the autostart entry")
        with open(entry) as f:
            content = f.read()
        self.assertIn(f'Exec="{harness.BINARY}" --minimized', content)
        for line in ("Type=Application", "Name=Mirvo", "Icon=ru.tovrel.mirvo", "X-GNOME-Autostart-enabled=true"):
            self.assertIn(line, content)
        wait_until(lambda: self.checked(service, autostart_id) is True, 10, "the check mark")
        self.session.tray("click", service, str(autostart_id))
        wait_until(lambda: not os.path.exists(entry), 10, "the entry to go")
        wait_until(lambda: self.checked(service, autostart_id) is False, 10, "the check mark to clear")

        self.session.tray("click", service, str(self.menu_id(shown, "Выход")))
        self.assertEqual(program.wait(10), 0)
        runtime = os.path.join(self.session.dirs["XDG_RUNTIME_DIR"], "ru.tovrel.mirvo")
        self.assertFalse(os.path.exists(os.path.join(runtime, "socket")))

    def test_switched_off_entry_counts_as_off_and_is_rewritten(self):
        folder = os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(folder)
        entry = os.path.join(folder, "ru.tovrel.mirvo.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Mirvo\nExec=old\nX-GNOME-Autostart-enabled=false\n")
        self.start()
        service, shown = self.item()
        autostart_id = self.menu_id(shown, "Запускать при входе в систему")
        self.assertIs(self.checked(service, autostart_id), False)
        self.session.tray("click", service, str(autostart_id))
        wait_until(lambda: self.checked(service, autostart_id) is True, 10, "the check mark")
        with open(entry) as f:
            self.assertIn("X-GNOME-Autostart-enabled=true", f.read())

    @staticmethod
    def menu_id(shown, label):
        def walk(node):
            if isinstance(node, dict):
                if node.get("label") == label and "id" in node:
                    return node["id"]
                for value in node.values():
                    found = walk(value)
                    if found is not None:
                        return found
            elif isinstance(node, list):
                if len(node) == 3 and isinstance(node[0], int) and isinstance(node[1], dict) and node[1].get("label") == label:
                    return node[0]
                for value in node:
                    found = walk(value)
                    if found is not None:
                        return found
        found = walk(shown)
        if found is None:
            raise AssertionError(f"no menu item {label}: {shown}")
        return found

    def checked(self, service, item_id):
        shown = json.loads(self.session.tray("show", service))

        def walk(node):
            if isinstance(node, list):
                if len(node) == 3 and node[0] == item_id and isinstance(node[1], dict):
                    return node[1].get("toggle-state") == 1
                for value in node:
                    found = walk(value)
                    if found is not None:
                        return found
            elif isinstance(node, dict):
                if node.get("id") == item_id:
                    return node.get("toggle-state") == 1
                for value in node.values():
                    found = walk(value)
                    if found is not None:
                        return found
        return walk(shown)


class WindowMemoryTest(SessionCase):
    def settings_file(self):
        return os.path.join(self.session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini")

    def saved(self):
        try:
            with open(self.settings_file()) as f:
                return next((line.strip().partition("=")[2] for line in f if line.startswith("MainWindow=")), None)
        except FileNotFoundError:
            return None

    def open_window(self, *args):
        self.standin.reports.clear()
        program, _ = self.start(*args)
        return program, wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")

    def quit(self, program):
        # Each copy registers its own tray item, named after its process.
        tag = f"-{program.process.pid}-"
        service = wait_until(lambda: next((l.split()[1] for l in self.session.watcher_lines
                                           if l.startswith("registered ") and tag in l), None), 15, "the tray item")
        quit_id = TrayTest.menu_id(json.loads(self.session.tray("show", service)), "Выход")
        self.session.tray("click", service, str(quit_id))
        self.assertEqual(program.wait(10), 0)

    def place(self, window, x, y, width, height):
        self.session.x("xdotool", "windowsize", str(window), str(width), str(height))
        self.session.x("xdotool", "windowmove", str(window), str(x), str(y))
        expected = {"x": x, "y": y, "width": width, "height": height}
        wait_until(lambda: {k: v for k, v in self.session.geometry(window).items() if k in expected} == expected, 10,
                   f"the window at {expected}")
        # The server has it; the program too, before anything else happens to it.
        wait_for_events_handled(self.session.display, window)

    def test_size_and_position_survive_hide_and_quit(self):
        program, window = self.open_window()
        self.place(window, 130, 90, 900, 640)
        # Hiding saves where the window stood, off the UI thread.
        self.session.close_window(window)
        wait_until(lambda: self.saved() == "x=130 y=90 width=900 height=640 dpi=96 maximized=0", 10,
                   "the placement to be saved")
        # Shown again and moved, the window is saved once more at quit.
        self.session.tray("activate", self.session.tray_service())
        wait_until(lambda: self.session.find_window(visible_only=True) == window, 10, "the window to show")
        self.place(window, 300, 200, 700, 560)
        self.quit(program)
        self.assertEqual(self.saved(), "x=300 y=200 width=700 height=560 dpi=96 maximized=0")
        self.assertEqual(os.stat(os.path.dirname(self.settings_file())).st_mode & 0o777, 0o700)

        _, window = self.open_window()
        geometry = self.session.geometry(window)
        self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]), (300, 200, 700, 560))

    def test_unusable_saved_state_opens_the_default_window(self):
        os.makedirs(os.path.dirname(self.settings_file()))
        cases = [
            ("not a key file", b"\x00\xff[[[ garbage\n"),
            ("partial", b"[Mirvo]\nMainWindow=x=10 y=20 width=900\n"),
            ("empty", b"[Mirvo]\nMainWindow=x=10 y=20 width=0 height=0 dpi=96 maximized=0\n"),
            ("off the screen", b"[Mirvo]\nMainWindow=x=5000 y=90 width=900 height=640 dpi=96 maximized=0\n"),
        ]
        for name, content in cases:
            with self.subTest(name):
                with open(self.settings_file(), "wb") as f:
                    f.write(content)
                program, window = self.open_window()
                geometry = self.session.geometry(window)
                # 1600x1000 screen: the default window is centred at (200, 100).
                self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                                 (200, 100, 1200, 800))
                self.quit(program)


    def position(self, window):
        geometry = self.session.geometry(window)
        return (geometry["x"], geometry["y"], geometry["width"], geometry["height"])

    def test_every_way_the_system_ends_the_program_keeps_the_placement(self):
        # (name, how the program ends, its exit status)
        cases = [
            ("SIGTERM", lambda program: program.process.send_signal(signal.SIGTERM), 0),
            ("SIGHUP", lambda program: program.process.send_signal(signal.SIGHUP), 0),
            # No way out the program hears of: what it saved once the window stood still.
            ("killed", lambda program: os.killpg(program.process.pid, signal.SIGKILL), -signal.SIGKILL),
        ]
        program, window = self.open_window()
        for number, (name, end, status) in enumerate(cases):
            with self.subTest(name):
                place = (120 + 40 * number, 80 + 30 * number, 800 + 20 * number, 600)
                self.place(window, *place)
                wanted = "x={} y={} width={} height={} dpi=96 maximized=0".format(*place)
                if name == "killed":
                    wait_until(lambda: self.saved() == wanted, 10, "the placement to be saved")
                end(program)
                self.assertEqual(program.wait(20), status)
                self.assertEqual(self.saved(), wanted)
                program, window = self.open_window()
                self.assertEqual(self.position(window), place)
        self.quit(program)

    def test_the_display_going_away_keeps_the_placement(self):
        program, window = self.open_window()
        self.place(window, 260, 140, 760, 580)
        xvfb = self.session.processes[0]
        os.killpg(xvfb.pid, signal.SIGKILL)
        xvfb.wait()
        self.assertEqual(program.wait(20), 0)
        self.assertEqual(self.saved(), "x=260 y=140 width=760 height=580 dpi=96 maximized=0")

        self.session.display = self.session.start_xvfb()
        self.session.env["DISPLAY"] = self.session.display
        _, window = self.open_window()
        self.assertEqual(self.position(window), (260, 140, 760, 580))


class SingleInstanceTest(SessionCase):
    def test_second_launch_exits_at_once_and_brings_the_window_forward(self):
        first, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.session.close_window(window)
        wait_until(lambda: self.session.find_window(visible_only=True) is None, 10, "the window to hide")
        for args in ((), ("--minimized",)):
            with self.subTest(args=args):
                second = self.session.launch(*args)
                # Exits without running an event loop of its own; how fast is
                # the bench's business, not a timed assertion's.
                self.assertEqual(second.wait(10), 0)
                wait_until(lambda: self.session.find_window(visible_only=True) == window, 10, "the window to show")
                wait_until(lambda: self.session.focused_window() == window, 10, "the focus")
                self.session.close_window(window)
                wait_until(lambda: self.session.find_window(visible_only=True) is None, 10, "the window to hide")
        self.assertIsNone(first.process.poll())

    def test_the_second_launchs_startup_id_reaches_the_window(self):
        # The launcher's id travels with the launch message; the window is
        # presented with it, which GTK marks on the X window for the window manager.
        first, _ = self.start("--minimized")
        self.session.env["DESKTOP_STARTUP_ID"] = "e2e-launcher-42_TIME1234"
        second = self.session.launch()
        self.assertEqual(second.wait(10), 0)
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window to show")
        marked = lambda: self.session.x("xprop", "-id", str(window), "_NET_STARTUP_ID", check=False)
        wait_until(lambda: "e2e-launcher-42_TIME1234" in marked(), 10, "the startup id on the window")
        self.assertIsNone(first.process.poll())

    def test_a_killed_copy_leaves_nothing_that_blocks_the_next(self):
        first, _ = self.start()
        os.killpg(first.process.pid, signal.SIGKILL)
        first.process.wait()
        self.standin.reports.clear()
        self.start()


class EngineEnvironmentTest(SessionCase):
    """What the program tells the engine through its environment reaches the
    engine's processes: they are started after the program set it."""
    with_watcher = False

    def engine_environments(self, program):
        """{name: environment} of the program's web and network processes,
        which exist once the page has loaded (the caller waited for that)."""
        environments = {}
        for pid, name in harness.child_processes(program.process.pid):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    variables = f.read().split(b"\0")
            except OSError:
                continue
            environments[name] = dict(v.decode().partition("=")[::2] for v in variables if v)
        self.assertLessEqual({"WebKitWebProces", "WebKitNetworkPr"}, environments.keys())
        return environments

    def test_without_a_gpu_compositing_is_off_and_a_users_own_choice_is_kept(self):
        # Software OpenGL counts as no GPU on any machine the test runs on.
        self.session.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        for given, expected in ((None, "1"), ("0", "0")):
            with self.subTest(given=given):
                if given is None:
                    self.session.env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
                else:
                    self.session.env["WEBKIT_DISABLE_COMPOSITING_MODE"] = given
                self.standin.reports.clear()
                program, _ = self.start()
                try:
                    for name, environ in self.engine_environments(program).items():
                        self.assertEqual(environ.get("WEBKIT_DISABLE_COMPOSITING_MODE"), expected, name)
                        self.assertEqual(environ.get("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"), "1", name)
                finally:
                    program.stop()


class PersistenceTest(SessionCase):
    def test_sign_in_and_local_storage_survive_a_restart(self):
        program, _ = self.start()
        self.standin.run_js("localStorage.setItem('mirvo-e2e', 'stored-value'); location.href = '/signin';")
        self.standin.wait_report("load", href=SERVICE + "/signin")
        service = self.session.tray_service()
        quit_id = TrayTest.menu_id(json.loads(self.session.tray("show", service)), "Выход")
        self.session.tray("click", service, str(quit_id))
        self.assertEqual(program.wait(10), 0)
        data = os.path.join(self.session.dirs["XDG_DATA_HOME"], "ru.tovrel.mirvo")
        self.assertEqual(os.stat(data).st_mode & 0o777, 0o700)

        self.standin.reports.clear()
        self.standin.requests.clear()
        _, report = self.start()
        self.assertEqual(report["stored"], "stored-value")
        first = next(r for r in self.standin.requests if r["path"] == "/")
        self.assertIn("session=kept", first["cookie"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
