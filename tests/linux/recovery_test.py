"""End-to-end tests of how the Linux program (mirvo-e2e) recovers its page by
itself: a service that comes up late or answers "busy", a load that the
navigation rule refused, and a web process that dies.

Run: /usr/bin/python3 recovery_test.py [TestCase ...] with the MIRVO_E2E_*
variables that CMake sets (see CMakeLists.txt).
"""
import os, signal, subprocess, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness
from harness import SERVICE, Session, StandIn, closed_port, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
BUSY = (503, [("Content-Type", "text/html; charset=utf-8"), ("Retry-After", "1")], "busy")


class RecoveryCase(unittest.TestCase):
    def setUp(self):
        self.session = Session(with_watcher=False)
        self.standin = self.session.standin

    def tearDown(self):
        failed = any(error for _, error in self._outcome.errors if error) if hasattr(self._outcome, "errors") else False
        if failed:
            print(open(os.path.join(self.session.root, "program.log"), errors="replace").read()[-2000:])
        self.session.close()

    def front_page_requests(self):
        return [r for r in self.standin.requests if r["path"] == "/"]

    def wait_front_page_requests(self, count, timeout=30):
        return self.standin.wait_for(lambda requests, _: len([r for r in requests if r["path"] == "/"]) >= count,
                                     timeout, f"{count} requests of the front page")


class LateServiceTest(RecoveryCase):
    def test_page_appears_without_user_action_when_the_service_comes_up_late(self):
        self.standin.close()
        program = self.session.launch("--minimized")
        # The window exists once the first load has been sent to nowhere.
        wait_until(lambda: self.session.find_window(), 20, "the window")
        wait_until(lambda: web_process_of(program), 20, "the web process")
        self.session.standin = self.standin = StandIn(os.environ["MIRVO_E2E_CERT"], os.environ["MIRVO_E2E_KEY"])
        # The whole address comes back, fragment included.
        self.standin.wait_report("load", timeout=40, href=SERVICE + "/#chat", top=True)

    def test_busy_answers_are_retried_on_a_growing_schedule_and_at_once_on_a_second_launch(self):
        self.standin.routes["/"] = BUSY
        program = self.session.launch("--minimized")
        self.wait_front_page_requests(3, timeout=40)
        times = [r["at"] for r in self.front_page_requests()]
        # About 2 s, then about 4 s; the next try is due about 8 s later.
        self.assertGreater(times[1] - times[0], 1.8)
        self.assertGreater(times[2] - times[1], 3.8)
        del self.standin.routes["/"]
        second = self.session.launch()
        self.assertEqual(second.wait(20), 0)
        report = self.standin.wait_report("load", timeout=20, href=SERVICE + "/#chat", top=True)
        # Brought forward by the second launch, well before the timer's turn.
        self.assertLess(report["at"] - times[2], 7.5)
        self.assertIsNone(program.process.poll())

    def test_a_client_error_page_is_the_answer_and_is_not_retried(self):
        self.standin.routes["/"] = (404, [("Content-Type", "text/html; charset=utf-8")],
                                    harness.PAGE.format(body="not here"))
        self.session.launch()
        self.standin.wait_report("load", href=SERVICE + "/#chat", top=True)
        with self.assertRaises(AssertionError):
            self.wait_front_page_requests(2, timeout=5)


class RefusedNavigationTest(RecoveryCase):
    def test_a_refused_address_that_fails_to_load_is_not_tried_again(self):
        self.session.launch()
        self.standin.wait_report("load", href=SERVICE + "/#chat", top=True)
        # Another host whose port is closed: the load fails before any answer,
        # and the navigation rule judges it at its failure.
        away = f"https://127.0.0.2:{closed_port()}/away"
        self.standin.run_js(f"location.href = {away!r};")
        self.session.wait_opened(away)
        # A retry would fail the same way and hand the address on again.
        with self.assertRaises(AssertionError):
            wait_until(lambda: self.session.opened().count(away) > 1, 5, "a second hand-over")
        # The page is still the service's: it answers (its poll, cancelled
        # with the refused load, may take the first script with it).
        deadline = time.monotonic() + 20
        while True:
            self.standin.run_js("report('alive')")
            try:
                self.standin.wait_report("alive", 3, href=SERVICE + "/#chat")
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise


class CrashTest(RecoveryCase):
    def test_a_killed_web_process_is_replaced_and_the_page_comes_back(self):
        program = self.session.launch()
        self.standin.wait_report("load", href=SERVICE + "/#chat", top=True)
        self.standin.run_js("location.hash = '#chat/42'; report('moved')")
        self.standin.wait_report("moved")
        # A few deaths in a row are reloaded at once; the one after waits on
        # the retry schedule and still brings the page back.
        for death in range(4):
            victim = web_process_of(program)
            self.assertIsNotNone(victim)
            self.standin.reports.clear()
            os.kill(victim, signal.SIGKILL)
            self.standin.wait_report("load", timeout=30, href=SERVICE + "/#chat", top=True)
            wait_until(lambda: web_process_of(program) not in (None, victim), 10, "a new web process")
        self.assertIsNone(program.process.poll())


class NetworkTest(RecoveryCase):
    def start_network_manager(self):
        """A private system bus with a NetworkManager stand-in that says offline,
        and GIO told to follow it."""
        bus = self.session.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                 stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        manager = self.session.spawn(["/usr/bin/python3", "-u", os.path.join(HERE, "fake_network_manager.py")],
                                     env={"PATH": "/usr/bin:/bin", "DBUS_SYSTEM_BUS_ADDRESS": address},
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.assertIn("owned", manager.stdout.readline())
        self.session.env.update(DBUS_SYSTEM_BUS_ADDRESS=address, GIO_USE_NETWORK_MONITOR="networkmanager")
        return manager

    def test_a_waiting_retry_goes_at_once_when_the_network_returns(self):
        manager = self.start_network_manager()
        # Busy answers make each try visible; the third leaves about 8 s to wait.
        self.standin.routes["/"] = BUSY
        self.session.launch("--minimized")
        self.wait_front_page_requests(3, timeout=40)
        third = self.front_page_requests()[2]["at"]
        del self.standin.routes["/"]
        back = time.monotonic()
        manager.stdin.write("online\n")
        manager.stdin.flush()
        first = self.standin.wait_for(
            lambda requests, _: next((r for r in requests if r["path"] == "/" and r["at"] > back), None), 20,
            "the request after the network came back")
        self.standin.wait_report("load", timeout=20, href=SERVICE + "/#chat", top=True)
        self.assertLess(first["at"] - third, 7.5)
        print(f"network back to the first request: {(first['at'] - back) * 1000:.0f} ms", file=sys.stderr)


def web_process_of(program):
    """The program's own WebKitWebProcess child, by its parent's process id."""
    return next((pid for pid, name in harness.child_processes(program.process.pid)
                 if name.startswith("WebKitWebProces")), None)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
