"""Mirvo next to `chromium --app` and a bare WebKitGTK window, on one local chat page.

Every run is a fresh desktop session (tests/linux/harness.py: Xvfb, private
bus, tray watcher, temporary HOME) with the HTTPS stand-in serving a chat
page. The figures of one run:

  first request   exec -> the stand-in receives the request for the page
  rendered        exec -> the page reports that its first frame is painted
  PSS             sum of Pss over the process tree, settled after the load
  host private    Private_Clean + Private_Dirty of the main process
  CPU to sample   ticks of the whole tree from exec to the memory sample
  idle shown      ticks over the idle window, host / web process / the rest
  idle hidden     the same with the window hidden (closed to the tray; the
                  bare window hides on close; Chromium has no tray, so its
                  window is unmapped); --hidden-idle makes this window longer
  wake-ups        context switches of the host's threads over each idle
                  window: every timer or message that runs the process,
                  however little CPU it takes (a tick is 10 ms of CPU)
  second launch   exec -> exit of a second copy while the first runs

Rounds are interleaved (each round runs every peer once), each figure is the
median over the rounds. Before every run the bench waits for the machine to
be quiet; if it does not get quiet it says so next to the table.

Run through scripts/bench.sh, which builds what this needs.
"""
import argparse, os, signal, statistics, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "linux"))
import harness  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

CHAT_PAGE = """<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Чат</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
 body { margin: 0; font: 15px/1.4 sans-serif; display: flex; flex-direction: column; height: 100vh; }
 header { padding: 12px 16px; background: #0d6efd; color: #fff; font-weight: bold; }
 main { flex: 1; overflow-y: auto; padding: 8px 16px; background: #f4f6f8; }
 .msg { max-width: 70%; margin: 6px 0; padding: 8px 12px; border-radius: 12px; background: #fff;
        box-shadow: 0 1px 2px rgba(0,0,0,.15); }
 .msg.out { margin-left: auto; background: #d8e8ff; }
 .msg time { display: block; font-size: 11px; color: #777; text-align: right; }
 footer { display: flex; gap: 8px; padding: 8px 16px; border-top: 1px solid #ddd; }
 footer textarea { flex: 1; resize: none; height: 40px; }
</style></head><body>
<header>Общий чат</header><main id="log"></main>
<footer><textarea placeholder="Сообщение"></textarea><button>Отправить</button></footer>
<script>
(function () {
  var words = 'привет как дела сегодня встреча в три часа hello see you the report is ready ok thanks'.split(' ');
  var log = document.getElementById('log');
  for (var i = 0; i < 300; i++) {
    var m = document.createElement('div');
    m.className = 'msg' + (i % 3 ? '' : ' out');
    var text = [];
    for (var j = 0; j < 4 + (i * 7) % 19; j++) text.push(words[(i * 13 + j * 5) % words.length]);
    m.textContent = text.join(' ');
    var t = document.createElement('time');
    t.textContent = (9 + (i >> 5)) + ':' + String(i % 60).padStart(2, '0');
    m.appendChild(t);
    log.appendChild(m);
  }
  log.scrollTop = log.scrollHeight;
  // A rAF callback runs just before a frame is painted; a task queued from it
  // runs after that paint.
  addEventListener('load', function () {
    requestAnimationFrame(function () {
      setTimeout(function () {
        fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'rendered', top: true})});
      }, 0);
    });
  });
})();
</script></body></html>"""


# -- processes and their counters ------------------------------------------------------

def children_of():
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return children


def tree(pid):
    children, pids = children_of(), [pid]
    for p in pids:
        pids.extend(children.get(p, []))
    return pids


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return ""


def stat_ticks(text):
    """utime + stime of a /proc stat line (the name may hold spaces and parentheses)."""
    fields = text.rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def role(pid, main_pid):
    if pid == main_pid:
        return "host"
    command = read(f"/proc/{pid}/cmdline").replace("\0", " ")
    if "WebKitWebProcess" in command or "--type=renderer" in command:
        return "web"
    return "other"


def context_switches(text):
    """Voluntary and involuntary context switches of a /proc status file: how often the thread ran."""
    return sum(int(line.split()[1]) for line in text.splitlines()
               if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))


def tick_snapshot(main_pid):
    """{(pid, tid): (role, process name, thread name, ticks, wake-ups)} for every thread of the tree."""
    snapshot = {}
    for pid in tree(main_pid):
        kind = role(pid, main_pid)
        name = read(f"/proc/{pid}/comm").strip()
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            text = read(f"/proc/{pid}/task/{tid}/stat")
            if text:
                snapshot[(pid, int(tid))] = (kind, name, read(f"/proc/{pid}/task/{tid}/comm").strip(),
                                            stat_ticks(text), context_switches(read(f"/proc/{pid}/task/{tid}/status")))
    return snapshot


def tick_difference(before, after):
    """Ticks per role, wake-ups of the host, and (ticks, wake-ups) per thread between two
    snapshots. Threads that ended in between are lost; threads that started count in full."""
    per_role, host_wakes, per_thread = {"host": 0, "web": 0, "other": 0}, 0, {}
    for key, (kind, process, thread, ticks, wakes) in after.items():
        _, _, _, ticks_before, wakes_before = before.get(key, (kind, process, thread, 0, 0))
        spent, woke = ticks - ticks_before, wakes - wakes_before
        per_role[kind] += spent
        if kind == "host":
            host_wakes += woke
        if spent or (kind == "host" and woke):
            label = f"{kind}:{process}/{thread}"
            total = per_thread.get(label, (0, 0))
            per_thread[label] = (total[0] + spent, total[1] + woke)
    return per_role, host_wakes, per_thread


def tree_ticks(main_pid):
    return sum(stat_ticks(read(f"/proc/{p}/stat")) for p in tree(main_pid) if read(f"/proc/{p}/stat"))


def rollup(pid, *keys):
    total = 0
    for line in read(f"/proc/{pid}/smaps_rollup").splitlines():
        name, _, rest = line.partition(":")
        if name in keys:
            total += int(rest.split()[0])
    return total


def pss_mib(main_pid):
    return sum(rollup(p, "Pss") for p in tree(main_pid)) / 1024


def private_mib(pid):
    return rollup(pid, "Private_Clean", "Private_Dirty") / 1024


def waited(pid, timeout):
    """(monotonic time of the exit, rusage) of a child, or None after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        done, _, usage = os.wait4(pid, os.WNOHANG)
        if done:
            return time.monotonic(), usage
        time.sleep(0.001)
    return None


# -- a quiet machine ------------------------------------------------------------------

def busy_cores(seconds=1.0):
    def sample():
        values = [int(v) for v in read("/proc/stat").splitlines()[0].split()[1:]]
        return sum(values), values[3] + values[4]
    total0, idle0 = sample()
    time.sleep(seconds)
    total1, idle1 = sample()
    if total1 == total0:
        return 0.0
    return (1 - (idle1 - idle0) / (total1 - total0)) * os.cpu_count()


def wait_for_quiet(limit_s, threshold):
    """Waits until less than `threshold` cores are busy; returns the last load seen."""
    deadline = time.monotonic() + limit_s
    while True:
        load = busy_cores()
        if load < threshold or time.monotonic() > deadline:
            return load


# -- the peers ------------------------------------------------------------------------

class Peer:
    def __init__(self, name, command, hide, second_launch):
        self.name, self.command, self.hide, self.second_launch = name, command, hide, second_launch


def window_of(session, pid, timeout=20):
    def find():
        ids = session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split()
        return int(ids[0]) if ids else None
    return harness.wait_until(find, timeout, "the window")


def close_to_tray(session, pid):
    window = window_of(session, pid)
    session.close_window(window)
    harness.wait_until(lambda: not session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                                             check=False).split(), 10, "the window to hide")


def unmap(session, pid):
    for window in session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split():
        session.x("xdotool", "windowunmap", "--sync", window, check=False)


def make_peers(options):
    url = harness.SERVICE + "/#chat"
    peers = {}
    if options.chromium:
        # On this closed network Chromium must not try its background
        # connections; it does not know the stand-in's certificate.
        peers["chromium --app"] = Peer("chromium --app", lambda profile: [
            options.chromium, f"--app={url}", f"--user-data-dir={profile}", "--no-first-run", "--no-sandbox",
            "--ignore-certificate-errors", "--disable-gpu", "--password-store=basic", "--disable-quic",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check"], unmap, True)
    if options.bare:
        peers["bare WebKitGTK"] = Peer("bare WebKitGTK", lambda _: [options.bare, url, "on-demand"],
                                       close_to_tray, False)
        peers["bare (compositing off)"] = Peer("bare (compositing off)", lambda _: [options.bare, url, "never"],
                                              close_to_tray, False)
    peers["mirvo"] = Peer("mirvo", lambda _: [harness.BINARY], close_to_tray, True)
    return {name: peer for name, peer in peers.items() if not options.peers or name in options.peers}


# -- one run --------------------------------------------------------------------------

def one_run(peer, options, notes):
    session = harness.Session(with_watcher=True)
    figures = {}
    try:
        # The program picks its own engine settings here, as on a desktop.
        session.env.pop("WEBKIT_DISABLE_COMPOSITING_MODE", None)
        session.standin.routes["/"] = (200, [("Content-Type", "text/html; charset=utf-8")], CHAT_PAGE)
        command = peer.command(os.path.join(session.root, "profile"))
        notes["load"].append(wait_for_quiet(options.quiet_wait, options.quiet_threshold))

        started = time.monotonic()
        process = session.spawn(command, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = session.standin.wait_for(
            lambda requests, _: next((r for r in requests if r["path"] == "/"), None), 60, "the page request")
        rendered = session.standin.wait_report("rendered", 60)
        figures["first request ms"] = (first["at"] - started) * 1000
        figures["rendered ms"] = (rendered["at"] - started) * 1000
        time.sleep(options.settle)
        figures["CPU exec to sample"] = tree_ticks(process.pid)
        figures["PSS MiB"] = pss_mib(process.pid)
        figures["host private MiB"] = private_mib(process.pid)

        window_of(session, process.pid)
        for state in ("shown", "hidden"):
            if state == "hidden":
                peer.hide(session, process.pid)
                time.sleep(options.settle)
            before = tick_snapshot(process.pid)
            time.sleep(options.hidden_idle if state == "hidden" else options.idle)
            per_role, host_wakes, per_thread = tick_difference(before, tick_snapshot(process.pid))
            for kind, ticks in per_role.items():
                figures[f"idle {state} {kind}"] = ticks
            figures[f"idle {state} host wakes"] = host_wakes
            figures[f"idle {state} tree"] = sum(per_role.values())
            notes["threads"].setdefault((peer.name, state), []).append(per_thread)

        if peer.second_launch:
            times, cpu = [], []
            for _ in range(options.launches):
                launched = time.monotonic()
                second = subprocess.Popen(command, env=session.env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, start_new_session=True)
                # wait4 also tells the CPU time the copy used, which the
                # other work on a busy machine does not stretch.
                ended = waited(second.pid, 30)
                if ended is None:
                    os.killpg(second.pid, signal.SIGKILL)
                    second.wait()
                    continue
                second.returncode = 0
                times.append((ended[0] - launched) * 1000)
                cpu.append((ended[1].ru_utime + ended[1].ru_stime) * 1000)
                time.sleep(0.5)
            if times:
                figures["second launch ms"] = statistics.median(times)
                figures["second launch CPU ms"] = statistics.median(cpu)
    finally:
        session.close()
    return figures


# -- the table ------------------------------------------------------------------------

ROWS = [
    ("exec -> first page request", "first request ms", "ms"),
    ("exec -> page rendered", "rendered ms", "ms"),
    ("process-tree PSS after load", "PSS MiB", "MiB"),
    ("main process private", "host private MiB", "MiB"),
    ("CPU from exec to the sample", "CPU exec to sample", "ticks"),
    ("idle shown: host", "idle shown host", "ticks"),
    ("idle shown: host wake-ups", "idle shown host wakes", "wake-ups"),
    ("idle shown: web process", "idle shown web", "ticks"),
    ("idle shown: others", "idle shown other", "ticks"),
    ("idle shown: whole tree", "idle shown tree", "ticks"),
    ("idle hidden: host", "idle hidden host", "ticks"),
    ("idle hidden: host wake-ups", "idle hidden host wakes", "wake-ups"),
    ("idle hidden: web process", "idle hidden web", "ticks"),
    ("idle hidden: others", "idle hidden other", "ticks"),
    ("idle hidden: whole tree", "idle hidden tree", "ticks"),
    ("second launch exec -> exit", "second launch ms", "ms"),
    ("second launch CPU time", "second launch CPU ms", "ms"),
]


def shown(value, unit):
    if value is None:
        return "–"
    if unit == "MiB":
        return f"{value:.1f} MiB"
    if unit == "ms":
        return f"{value:.0f} ms"
    return f"{value:g} {unit}"


def ratio(a, b):
    if a is None or b is None:
        return "–"
    if b == 0:
        return "0/0" if a == 0 else "∞"
    return f"{a / b:.2f}×"


def print_table(results, peers, options, notes):
    names = list(peers)
    medians = {name: {} for name in names}
    for name in names:
        for _, key, _ in ROWS:
            values = [run[key] for run in results[name] if key in run]
            medians[name][key] = statistics.median(values) if values else None
    bases = [n for n in ("chromium --app", "bare WebKitGTK", "bare (compositing off)") if n in names and n != "mirvo"]
    header = ["figure (median)"] + names + [f"mirvo / {b}" for b in bases if "mirvo" in names]
    lines = [header, ["---"] * len(header)]
    for label, key, unit in ROWS:
        line = [label] + [shown(medians[n][key], unit) for n in names]
        if "mirvo" in names:
            line += [ratio(medians["mirvo"][key], medians[b][key]) for b in bases]
        lines.append(line)
    print(f"\n{options.rounds} interleaved rounds, idle windows of {options.idle:g} s shown and "
          f"{options.hidden_idle:g} s hidden, "
          f"{options.launches} second launches per round; 1 tick = {1000 // CLOCK_TICKS} ms of CPU\n")
    for line in lines:
        print("| " + " | ".join(line) + " |")

    loads = notes["load"]
    worst, typical = max(loads), statistics.median(loads)
    if worst >= options.quiet_threshold:
        print(f"\nNOISY: the machine did not get quiet before every run (other work on "
              f"{typical:.2f} cores typically, {worst:.2f} at most, of {os.cpu_count()}); "
              "times and idle figures are less reliable than the memory figures.")
    else:
        print(f"\nQuiet machine: under {options.quiet_threshold} busy cores before every run "
              f"(at most {worst:.2f}).")

    print("\nWhere the idle ticks go (threads with ticks, and the host's threads that woke, as "
          "ticks/wake-ups summed over the rounds):")
    for (name, state), rounds in notes["threads"].items():
        summed = {}
        for per_thread in rounds:
            for label, (ticks, wakes) in per_thread.items():
                total = summed.get(label, (0, 0))
                summed[label] = (total[0] + ticks, total[1] + wakes)
        top = sorted(summed.items(), key=lambda item: (-item[1][0], -item[1][1]))[:options.threads]
        print(f"  {name}, {state}: " + (", ".join(f"{label} {ticks}/{wakes}" for label, (ticks, wakes) in top)
                                        or "none"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle", type=float, default=20.0, help="seconds of each idle window")
    parser.add_argument("--hidden-idle", type=float, default=None,
                        help="seconds of the hidden idle window (default: --idle)")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the load and after hiding")
    parser.add_argument("--launches", type=int, default=5, help="second launches per round")
    parser.add_argument("--chromium", default="")
    parser.add_argument("--bare", default="", help="the bare web view program")
    parser.add_argument("--peers", default="", help="comma-separated subset of the peers")
    parser.add_argument("--quiet-wait", type=float, default=60.0, help="seconds to wait for a quiet machine")
    parser.add_argument("--quiet-threshold", type=float, default=0.3, help="busy cores that still count as quiet")
    parser.add_argument("--threads", type=int, default=6, help="busiest threads listed per peer")
    options = parser.parse_args()
    options.peers = [p for p in options.peers.split(",") if p]
    if options.hidden_idle is None:
        options.hidden_idle = options.idle
    peers = make_peers(options)
    results = {name: [] for name in peers}
    notes = {"load": [], "threads": {}}
    for number in range(options.rounds):
        # Each round starts with another peer so that no one is always first after a pause.
        order = list(peers)[number % len(peers):] + list(peers)[:number % len(peers)]
        for name in order:
            figures = one_run(peers[name], options, notes)
            results[name].append(figures)
            print(f"round {number + 1} {name}: " + ", ".join(f"{k} {v:.0f}" for k, v in figures.items()),
                  file=sys.stderr, flush=True)
    print_table(results, peers, options, notes)


if __name__ == "__main__":
    main()
