"""A self-contained desktop session for end-to-end tests of the Linux program.

Session: a temporary HOME with its own XDG folders, an Xvfb display, a private
D-Bus session bus, a default-handler stand-in (a handler .desktop for
x-scheme-handler/http(s), mailto and tel that records each address it is
given) and the HTTPS stand-in for the chat service.

StandIn: an https server on the fixed port that the test build (mirvo-e2e) is
compiled against. "localhost" is the service host; "127.0.0.1" is another host
with the same pages. Pages report what they see by POSTing JSON to /report.
Every page loads /driver.js, which runs scripts that the test queues with
run_js() (the page long-polls /next), so tests act inside the real engine
without timers in the program.
"""
import ctypes, http.server, json, os, queue, select, shutil, signal, socket, socketserver, ssl, subprocess, sys
import tempfile, threading, time, urllib.parse

PORT = int(os.environ.get("MIRVO_E2E_PORT", "48443"))
BINARY = os.environ.get("MIRVO_E2E_BINARY", "")
SERVICE = f"https://localhost:{PORT}"
OTHER = f"https://127.0.0.1:{PORT}"

DRIVER_JS = r"""
(function () {
  if (window.__driver) return; window.__driver = true;
  window.report = function (kind, data) {
    return fetch('/report', {method: 'POST', body: JSON.stringify(Object.assign({kind: kind,
      href: location.href, top: window === top}, data || {}))});
  };
  function marker() {
    var m = window.__MIRVO_DESKTOP__;
    if (!m) return null;
    var strict = 'no';
    try { (function () { 'use strict'; m.platform = 'x'; })(); } catch (e) { strict = e.name; }
    m.extra = 1;
    return {platform: m.platform, version: m.version, frozen: Object.isFrozen(m), extra: 'extra' in m, strict: strict};
  }
  window.report('load', {marker: marker(), dark: matchMedia('(prefers-color-scheme: dark)').matches,
    languages: navigator.languages, cookie: document.cookie, stored: localStorage.getItem('mirvo-e2e'),
    bridge: typeof window.__MIRVO_BRIDGE__});
  if (window !== top) return;
  (function next() {
    fetch('/next').then(function (r) { return r.text(); }).then(function (code) {
      if (code) { try { (0, eval)(code); } catch (e) { window.report('error', {message: String(e)}); } }
      next();
    }, function () { setTimeout(next, 200); });
  })();
})();
"""

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>stand-in</title>
<script src="/driver.js"></script></head><body><p>{body}</p></body></html>"""


class StandIn:
    def __init__(self, cert, key):
        self.requests, self.reports = [], []
        self.lock, self.changed = threading.Lock(), threading.Condition()
        self.commands = queue.Queue()
        self.frame_commands = queue.Queue()  # for a page's frame that polls /frame-next
        self.routes = {}  # path -> (status, headers, body), checked before the defaults
        self.closing = threading.Event()  # lets go of the requests that /never-answers holds
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def answer(self, status, body=b"", headers=()):
                body = body.encode() if isinstance(body, str) else body
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Access-Control-Allow-Origin", "*")
                # Nothing is cached unless a route says how.
                if not any(name.lower() == "cache-control" for name, _ in headers):
                    self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                stand_in.record("request", {"path": self.path, "host": self.headers.get("Host", ""),
                                            "cookie": self.headers.get("Cookie", ""),
                                            "dest": self.headers.get("Sec-Fetch-Dest", "")})
                if path == "/never-answers":
                    # A load that never commits: the frame keeps its initial empty document.
                    stand_in.closing.wait()
                    return
                if path in stand_in.routes:
                    status, headers, body = stand_in.routes[path]
                    return self.answer(status, body, headers)
                if path == "/driver.js":
                    return self.answer(200, DRIVER_JS, [("Content-Type", "text/javascript")])
                if path in ("/next", "/frame-next"):
                    commands = stand_in.commands if path == "/next" else stand_in.frame_commands
                    try:
                        code = commands.get(timeout=20)
                    except queue.Empty:
                        code = ""
                    return self.answer(200, code, [("Content-Type", "text/javascript")])
                if path == "/redirect-away":
                    return self.answer(302, "", [("Location", OTHER + "/landing")])
                if path == "/signin":
                    return self.answer(200, PAGE.format(body="signed in"), [
                        ("Content-Type", "text/html; charset=utf-8"),
                        ("Set-Cookie", "session=kept; Max-Age=86400; Path=/; Secure; HttpOnly")])
                return self.answer(200, PAGE.format(body="chat " + path), [("Content-Type", "text/html; charset=utf-8")])

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                data = self.rfile.read(length)
                if urllib.parse.urlsplit(self.path).path == "/report":
                    stand_in.record("report", json.loads(data or b"{}"))
                    return self.answer(204)
                # Any other POST (a form) counts as a visit of its host, as a GET does.
                stand_in.record("request", {"path": self.path, "host": self.headers.get("Host", ""),
                                            "cookie": self.headers.get("Cookie", ""), "method": "POST"})
                self.answer(200, PAGE.format(body="posted " + self.path), [("Content-Type", "text/html; charset=utf-8")])

            def do_OPTIONS(self):
                self.answer(204, headers=[("Access-Control-Allow-Methods", "GET, POST"),
                                          ("Access-Control-Allow-Headers", "*")])

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass  # the engine drops polls and connections when pages go away

        self.server = Server(("127.0.0.1", PORT), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def record(self, kind, entry):
        with self.changed:
            entry = dict(entry, at=time.monotonic())
            (self.requests if kind == "request" else self.reports).append(entry)
            self.changed.notify_all()

    def wait_for(self, predicate, timeout=20, what="an event"):
        """Waits until predicate(requests, reports) returns something truthy."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                found = predicate(self.requests, self.reports)
                if found:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out waiting for {what}; reports: {self.reports[-5:]}")
                self.changed.wait(left)

    def wait_report(self, kind, timeout=20, **match):
        def find(_, reports):
            for report in reports:
                if report.get("kind") == kind and all(report.get(k) == v for k, v in match.items()):
                    return report
        return self.wait_for(find, timeout, f"report {kind} {match}")

    def run_js(self, code):
        self.commands.put(code)

    def run_frame_js(self, code):
        self.frame_commands.put(code)

    def close(self):
        self.closing.set()
        for commands in (self.commands, self.frame_commands):
            while not commands.empty():
                commands.get_nowait()
        self.server.shutdown()
        self.server.server_close()


class Program:
    def __init__(self, session, *args, binary=None):
        self.session = session
        self.started = time.monotonic()
        self.log = open(os.path.join(session.root, "program.log"), "ab")
        self.process = subprocess.Popen([binary or BINARY, *args], env=session.env, stdout=self.log, stderr=self.log,
                                        start_new_session=True)

    def wait(self, timeout=10):
        return self.process.wait(timeout)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()


class Session:
    def __init__(self, with_watcher=True, dark=False):
        for tool in ("Xvfb", "dbus-daemon", "xdotool", "xwininfo", "openssl"):
            if not shutil.which(tool):
                raise AssertionError(f"{tool} is missing: run scripts/setup.sh")
        if not os.path.exists(BINARY):
            raise AssertionError(f"test build not found: {BINARY!r}")
        self.root = tempfile.mkdtemp(prefix="mirvo-e2e-")
        self.processes, self.programs = [], []
        home = os.path.join(self.root, "home")
        self.dirs = {name: os.path.join(home, sub) for name, sub in (
            ("XDG_DATA_HOME", ".local/share"), ("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
            ("XDG_RUNTIME_DIR", "run"))}
        for folder in self.dirs.values():
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self.opened_file = os.path.join(self.root, "opened.txt")
        self.install_browser_stand_in()
        if dark:
            os.makedirs(os.path.join(self.dirs["XDG_CONFIG_HOME"], "gtk-3.0"), exist_ok=True)
            with open(os.path.join(self.dirs["XDG_CONFIG_HOME"], "gtk-3.0", "settings.ini"), "w") as f:
                f.write("[Settings]\ngtk-application-prefer-dark-theme=1\n")
        try:
            self.start_services(home, with_watcher)
        except BaseException:
            # A session that failed half-way (its port taken, say) leaves no Xvfb or bus behind.
            self.stop_processes()
            shutil.rmtree(self.root, ignore_errors=True)
            raise

    def start_services(self, home, with_watcher):
        self.display = self.start_xvfb()
        self.bus = self.start_bus()
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": self.display,
                    "DBUS_SESSION_BUS_ADDRESS": self.bus, "LANG": "C.UTF-8", "LANGUAGE": "ru_RU:en",
                    "WEBKIT_DISABLE_COMPOSITING_MODE": "1", "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1",
                    "GTK_A11Y": "none",
                    # A sanitized build's settings reach the program.
                    **{name: value for name, value in os.environ.items()
                       if name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")},
                    **self.dirs}
        self.standin = StandIn(os.environ["MIRVO_E2E_CERT"], os.environ["MIRVO_E2E_KEY"])
        self.watcher = self.start_watcher() if with_watcher else None

    # -- processes -------------------------------------------------------------------
    def stop_processes(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start_xvfb(self):
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                   pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        return ":" + number

    def start_bus(self):
        process = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, text=True)
        return process.stdout.readline().strip()

    def start_watcher(self):
        watcher = os.environ["MIRVO_FAKE_WATCHER"]
        env = {"PATH": "/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS": self.bus}
        self.watcher_process = self.spawn(["/usr/bin/python3", "-u", watcher, "serve"], env=env,
                                          stdout=subprocess.PIPE, text=True)
        self.watcher_lines = []
        threading.Thread(target=lambda: [self.watcher_lines.append(l.strip()) for l in self.watcher_process.stdout],
                         daemon=True).start()
        return watcher

    def install_browser_stand_in(self):
        recorder = os.path.join(self.root, "record-url")
        with open(recorder, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened_file}"\n')
        os.chmod(recorder, 0o755)
        applications = os.path.join(self.dirs["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "e2e-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Browser stand-in\n"
                    f"Exec={recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
                    "x-scheme-handler/mailto;x-scheme-handler/tel;\n")
        with open(os.path.join(self.dirs["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\n" + "".join(f"x-scheme-handler/{scheme}=e2e-browser.desktop\n"
                                                         for scheme in ("http", "https", "mailto", "tel")))

    def launch(self, *args, binary=None):
        program = Program(self, *args, binary=binary)
        self.programs.append(program)
        return program

    def launch_without_guard(self, *args):
        """Launches a copy of the program, with its shell module, beside a guard
        library that is not one: its web processes run without the guard."""
        folder = os.path.join(self.root, "install")
        os.makedirs(os.path.join(folder, "web-extensions"))
        binary = os.path.join(folder, os.path.basename(BINARY))
        shutil.copy2(BINARY, binary)
        build = os.path.dirname(BINARY)
        for name in os.listdir(build):
            if name.startswith("libmirvo-gtk-shell"):
                shutil.copy2(os.path.join(build, name), folder)
        guard_name = os.listdir(os.path.join(build, "web-extensions"))[0]
        with open(os.path.join(folder, "web-extensions", guard_name), "wb") as f:
            f.write(b"\x7fELF not a library at all" + bytes(200))
        return self.launch(*args, binary=binary)

    def close(self):
        for program in self.programs:
            program.stop()
        self.standin.close()
        self.stop_processes()
        if os.environ.get("MIRVO_E2E_KEEP"):
            print("kept", self.root, file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    # -- observations -----------------------------------------------------------------
    def opened(self):
        try:
            with open(self.opened_file) as f:
                return [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []

    def wait_opened(self, address, timeout=10):
        wait_until(lambda: address in self.opened(), timeout, f"{address} opened in the browser")

    def x(self, *args, check=True):
        result = subprocess.run(args, env=dict(self.env), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise AssertionError(f"{args}: {result.stderr}")
        return result.stdout

    def find_window(self, visible_only=False):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible_only else []) + ["--name", "^Mirvo$"]
        ids = self.x(*args, check=False).split()
        return int(ids[0]) if ids else None

    def visible_windows(self, program):
        """The program's mapped top-level windows, by the process id GTK puts on them."""
        ids = self.x("xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid), check=False).split()
        return sorted(int(i) for i in ids)

    def geometry(self, window):
        info = self.x("xwininfo", "-id", str(window))
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return {"x": int(fields["Absolute upper-left X"]), "y": int(fields["Absolute upper-left Y"]),
                "width": int(fields["Width"]), "height": int(fields["Height"]), "state": fields["Map State"]}

    def focused_window(self):
        return int(self.x("xdotool", "getwindowfocus", "-f", check=False).strip() or 0)

    def close_window(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        send_delete_window(self.display, window)

    def tray(self, *args):
        env = {"PATH": "/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS": self.bus}
        result = subprocess.run(["/usr/bin/python3", self.watcher, *args], env=env, capture_output=True, text=True,
                                timeout=15)
        if result.returncode != 0:
            raise AssertionError(f"fake watcher {args}: {result.stderr}")
        return result.stdout

    def tray_service(self, timeout=15):
        def registered():
            return next((l.split()[1] for l in self.watcher_lines if l.startswith("registered ")), None)
        wait_until(registered, timeout, "the tray item")
        return registered()


def child_processes(pid):
    """[(process id, name)] of the processes whose parent is `pid`."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            children.append((int(entry), stat[stat.index("(") + 1:stat.rindex(")")]))
    return children


def closed_port():
    """A loopback port that nothing listens on (the engine refuses low, well-known ones itself)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# The last bound of a wait for something that does happen: far beyond what a
# loaded two-core machine takes, it only ends a test that would otherwise hang.
LAST_BOUND = 120


def wait_until(predicate, timeout=10, what="a condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


class XClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    """Xlib's XEvent, as far as the tests read it."""
    _fields_ = [("message", XClientMessage), ("pad", ctypes.c_long * 24)]


def xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def send_wm_protocol(display, window, protocol, listen=None):
    """Sends a WM_PROTOCOLS message as a window manager does; `listen(x11, dpy)`
    runs with the connection still open, for the answer."""
    x11 = xlib()
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise AssertionError("cannot open " + display)
    try:
        root = x11.XDefaultRootWindow(dpy)
        if listen:
            x11.XSelectInput(dpy, root, 1 << 19)  # SubstructureNotifyMask: where a ping's answer goes
            x11.XSync(dpy, 0)
        event = XEvent()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x11.XInternAtom(dpy, protocol, 0)
        event.message.data[1] = 0  # CurrentTime
        event.message.data[2] = window
        x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        x11.XFlush(dpy)
        if listen:
            listen(x11, dpy, event.message.data[0])
    finally:
        x11.XCloseDisplay(dpy)


def send_delete_window(display, window):
    send_wm_protocol(display, window, b"WM_DELETE_WINDOW")


def wait_for_events_handled(display, window, timeout=10):
    """Returns once the program has handled every X event its window got before
    now: GTK answers a window manager's ping only after those (it reads the next
    event from the server when the last one is dispatched)."""
    def listen(x11, dpy, ping):
        event, fd = XEvent(), x11.XConnectionNumber(dpy)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            select.select([fd], [], [], 0.1)
            while x11.XPending(dpy):
                x11.XNextEvent(dpy, ctypes.byref(event))
                message = event.message
                if message.type == 33 and message.data[0] == ping and message.data[2] == window:
                    return
        raise AssertionError("the program did not answer a ping in time")
    send_wm_protocol(display, window, b"_NET_WM_PING", listen)
