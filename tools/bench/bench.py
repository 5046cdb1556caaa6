"""Mirvo next to `chromium --app` and a bare WebKitGTK window, in several session shapes.

Every run is a fresh desktop session (tests/linux/harness.py: Xvfb, private
bus, temporary HOME) with the HTTPS stand-in serving a chat page
(chat_pages.py). A shape says what the session holds:

  base    no tray watcher on the bus, a fresh profile every run, the chat
          page that fetches its history as JSON and renders 80 messages
  tray    as base, with a StatusNotifierWatcher (a desktop with a tray)
  warm    as base, with a profile kept across runs, as a daily user has one:
          one unmeasured run per peer fills it first, each run ends with
          SIGTERM to its process group
  inline  as base, with a one-document page whose inline script builds
          300 messages
  daily   tray and warm together

The peers: Mirvo as shipped (it decides its engine settings itself), the
bare window (tools/bench/bare_web_view.c: the engine's defaults) with
WEBKIT_DISABLE_COMPOSITING_MODE=1, and `chromium --app`. The figures of one run:

  first request   exec -> the stand-in receives the request for the page
  rendered        exec -> the page reports that its messages are painted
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
be quiet; if it does not get quiet it says so next to the table. Each shape
gets its table with Mirvo's ratio to the bare window and to Chromium, and a
summary at the end holds the ratios of every shape.

Run through scripts/bench.sh, which builds what this needs.
"""
import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "linux"))
import harness  # noqa: E402
import chat_pages  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
COMPOSITING_OFF = "WEBKIT_DISABLE_COMPOSITING_MODE"

# The full run: 45 measured runs of a little under a minute each (start-up,
# two settles, two 20 s idle windows, second launches, tidying) and six
# warm-up runs.
FULL_RUN = "scripts/bench.sh   (every shape, 3 rounds, 20 s idle windows: about 45 minutes)"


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


# -- the peers and the shapes -----------------------------------------------------------

class Peer:
    def __init__(self, name, command, hide, second_launch, env=None):
        self.name, self.command, self.hide, self.second_launch = name, command, hide, second_launch
        self.env = env or {}


class Shape:
    def __init__(self, name, watcher, warm, page):
        self.name, self.watcher, self.warm, self.page = name, watcher, warm, page


SHAPES = {shape.name: shape for shape in (
    Shape("base", watcher=False, warm=False, page="history"),
    Shape("tray", watcher=True, warm=False, page="history"),
    Shape("warm", watcher=False, warm=True, page="history"),
    Shape("inline", watcher=False, warm=False, page="inline"),
    Shape("daily", watcher=True, warm=True, page="history"),
)}

MIRVO, BARE, CHROMIUM = "mirvo", "bare (compositing off)", "chromium --app"


def window_of(session, pid, timeout=20):
    def find():
        ids = session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split()
        return int(ids[0]) if ids else None
    return harness.wait_until(find, timeout, "the window")


def unmap(session, pid):
    for window in session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split():
        session.x("xdotool", "windowunmap", "--sync", window, check=False)


def close_to_tray(session, pid):
    window = window_of(session, pid)
    session.close_window(window)
    hidden = lambda: not session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False).split()
    try:
        harness.wait_until(hidden, 3, "the window to hide")
    except AssertionError:
        # Without a tray the program minimizes instead of hiding, and the
        # bench's session has no window manager to carry out the request:
        # the window goes out of sight as a window manager would take it.
        unmap(session, pid)
        harness.wait_until(hidden, 10, "the window to hide")


def make_peers(options):
    url = harness.SERVICE + "/#chat"
    peers = {MIRVO: Peer(MIRVO, lambda _: [harness.BINARY], close_to_tray, True)}
    if options.bare:
        peers[BARE] = Peer(BARE, lambda _: [options.bare, url], close_to_tray, False, {COMPOSITING_OFF: "1"})
        # Not in the default set: the same window with the engine's own compositing.
        peers["bare (engine default)"] = Peer("bare (engine default)", lambda _: [options.bare, url],
                                              close_to_tray, False)
    if options.chromium:
        # On this closed network Chromium must not try its background
        # connections; it does not know the stand-in's certificate.
        peers[CHROMIUM] = Peer(CHROMIUM, lambda profile: [
            options.chromium, f"--app={url}", f"--user-data-dir={profile}", "--no-first-run", "--no-sandbox",
            "--ignore-certificate-errors", "--disable-gpu", "--password-store=basic", "--disable-quic",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-default-browser-check"], unmap, True)
    chosen = options.peers or [MIRVO, BARE, CHROMIUM]
    return {name: peers[name] for name in chosen if name in peers}


# -- one run --------------------------------------------------------------------------

def start(peer, shape, home):
    """A session of the shape with the peer launched in it: (session, process, env, exec time)."""
    session = harness.Session(with_watcher=shape.watcher)
    try:
        env = dict(session.env)
        # Each peer picks its own engine settings, as on a desktop; the bare
        # window is told to leave compositing off.
        env.pop(COMPOSITING_OFF, None)
        env.update(peer.env)
        if home:
            # The warm profile: every per-user folder but the runtime one lives on.
            env["HOME"] = home
            for name, sub in (("XDG_DATA_HOME", ".local/share"), ("XDG_CONFIG_HOME", ".config"),
                              ("XDG_CACHE_HOME", ".cache")):
                env[name] = os.path.join(home, sub)
                os.makedirs(env[name], mode=0o700, exist_ok=True)
        session.standin.routes.update(chat_pages.routes(shape.page))
        command = peer.command(os.path.join(home or session.root, "chromium-profile"))
        return session, command, env
    except BaseException:
        session.close()
        raise


def end_gracefully(process):
    """Lets a run leave its profile as a quitting program does: SIGTERM, then a generous wait."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(20)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass


def warm_up(peer, shape, home):
    session, command, env = start(peer, shape, home)
    try:
        process = session.spawn(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.standin.wait_report("rendered", 60)
        time.sleep(3)
        end_gracefully(process)
    finally:
        session.close()


def one_run(peer, shape, home, options, notes):
    session, command, env = start(peer, shape, home)
    figures = {}
    try:
        notes["load"].append(wait_for_quiet(options.quiet_wait, options.quiet_threshold))

        started = time.monotonic()
        process = session.spawn(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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
            notes["threads"].setdefault((shape.name, peer.name, state), []).append(per_thread)

        if peer.second_launch:
            times, cpu = [], []
            for _ in range(options.launches):
                launched = time.monotonic()
                second = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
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
        if home:
            end_gracefully(process)
    finally:
        session.close()
    return figures


# -- the tables -----------------------------------------------------------------------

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

# The figures the summary holds for every shape, with the most Mirvo may cost
# over the bare window.
SUMMARY = [("first request", "first request ms", 1.05), ("rendered", "rendered ms", 1.05),
           ("PSS", "PSS MiB", 1.05), ("host wakes shown", "idle shown host wakes", 1.0)]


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


def medians_of(runs):
    medians = {}
    for _, key, _ in ROWS:
        values = [run[key] for run in runs if key in run]
        medians[key] = statistics.median(values) if values else None
    return medians


def print_shape(shape, medians, names):
    bases = [n for n in (BARE, CHROMIUM, "bare (engine default)") if n in names and MIRVO in names]
    header = ["figure (median)"] + names + [f"mirvo / {b}" for b in bases]
    print(f"\n### {shape.name}: {'a tray watcher' if shape.watcher else 'no tray watcher'}, "
          f"{'a warm profile' if shape.warm else 'a fresh profile every run'}, the {shape.page} page\n")
    for line in [header, ["---"] * len(header)]:
        print("| " + " | ".join(line) + " |")
    for label, key, unit in ROWS:
        line = [label] + [shown(medians[n][key], unit) for n in names]
        line += [ratio(medians[MIRVO][key], medians[b][key]) for b in bases]
        print("| " + " | ".join(line) + " |")


def print_summary(all_medians, names):
    if MIRVO not in names:
        return
    bases = [b for b in (BARE, CHROMIUM) if b in names]
    header = ["shape"] + [f"{label} / {b}" for b in bases for label, _, _ in SUMMARY] + ["second launch"]
    print("\n### Summary: Mirvo's ratios (targets against the bare window: at most 1.05× for the times and PSS, "
          "1.00× for host wake-ups; a figure above its target is marked !)\n")
    for line in [header, ["---"] * len(header)]:
        print("| " + " | ".join(line) + " |")
    for shape_name, medians in all_medians.items():
        line = [shape_name]
        for base in bases:
            for _, key, target in SUMMARY:
                text = ratio(medians[MIRVO][key], medians[base][key])
                mirvo, other = medians[MIRVO][key], medians[base][key]
                if base == BARE and mirvo is not None and other and mirvo / other > target + 1e-9:
                    text += " !"
                line.append(text)
        line.append(shown(medians[MIRVO]["second launch ms"], "ms"))
        print("| " + " | ".join(line) + " |")


def print_notes(options, notes, elapsed):
    loads = notes["load"]
    worst, typical = max(loads), statistics.median(loads)
    if worst >= options.quiet_threshold:
        print(f"\nNOISY: the machine did not get quiet before every run (other work on "
              f"{typical:.2f} cores typically, {worst:.2f} at most, of {os.cpu_count()}); "
              "times and idle figures are less reliable than the memory figures.")
    else:
        print(f"\nQuiet machine: under {options.quiet_threshold} busy cores before every run "
              f"(at most {worst:.2f}).")
    print(f"The bench took {elapsed / 60:.1f} minutes.")
    print("\nWhere the idle ticks go (threads with ticks, and the host's threads that woke, as "
          "ticks/wake-ups summed over the rounds):")
    for (shape, name, state), rounds in notes["threads"].items():
        summed = {}
        for per_thread in rounds:
            for label, (ticks, wakes) in per_thread.items():
                total = summed.get(label, (0, 0))
                summed[label] = (total[0] + ticks, total[1] + wakes)
        top = sorted(summed.items(), key=lambda item: (-item[1][0], -item[1][1]))[:options.threads]
        print(f"  {shape}, {name}, {state}: " +
              (", ".join(f"{label} {ticks}/{wakes}" for label, (ticks, wakes) in top) or "none"))


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog=f"The full run, for the note on a quiet machine:\n  {FULL_RUN}\n"
               "A quick check that every shape runs (figures not for the note):\n"
               "  scripts/bench.sh --rounds 1 --idle 3 --launches 1 --quiet-wait 0")
    parser.add_argument("--shapes", default=",".join(SHAPES),
                        help=f"comma-separated shapes to run (default: all of {', '.join(SHAPES)})")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--idle", type=float, default=20.0, help="seconds of each idle window")
    parser.add_argument("--hidden-idle", type=float, default=None,
                        help="seconds of the hidden idle window (default: --idle)")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the load and after hiding")
    parser.add_argument("--launches", type=int, default=5, help="second launches per round")
    parser.add_argument("--chromium", default="")
    parser.add_argument("--bare", default="", help="the bare web view program")
    parser.add_argument("--peers", default="",
                        help=f"comma-separated peers (default: {MIRVO},{BARE},{CHROMIUM}; "
                             "'bare (engine default)' adds the bare window with the engine's own compositing)")
    parser.add_argument("--quiet-wait", type=float, default=60.0, help="seconds to wait for a quiet machine")
    parser.add_argument("--quiet-threshold", type=float, default=0.3, help="busy cores that still count as quiet")
    parser.add_argument("--threads", type=int, default=6, help="busiest threads listed per peer")
    options = parser.parse_args()
    options.peers = [p for p in options.peers.split(",") if p]
    if options.hidden_idle is None:
        options.hidden_idle = options.idle
    unknown = [s for s in options.shapes.split(",") if s not in SHAPES]
    if unknown:
        parser.error(f"unknown shape {unknown[0]!r}; the shapes are {', '.join(SHAPES)}")
    shapes = [SHAPES[s] for s in options.shapes.split(",")]
    peers = make_peers(options)
    names = list(peers)
    notes = {"load": [], "threads": {}}
    all_medians = {}
    began = time.monotonic()
    warm_root = tempfile.mkdtemp(prefix="mirvo-bench-profiles-")
    try:
        for shape in shapes:
            homes = {name: os.path.join(warm_root, shape.name, name.replace(" ", "-")) if shape.warm else None
                     for name in names}
            for name in names:
                if homes[name]:
                    warm_up(peers[name], shape, homes[name])
            results = {name: [] for name in names}
            for number in range(options.rounds):
                # Each round starts with another peer so that no one is always first after a pause.
                order = names[number % len(names):] + names[:number % len(names)]
                for name in order:
                    figures = one_run(peers[name], shape, homes[name], options, notes)
                    results[name].append(figures)
                    print(f"{shape.name} round {number + 1} {name}: " +
                          ", ".join(f"{k} {v:.0f}" for k, v in figures.items()), file=sys.stderr, flush=True)
            all_medians[shape.name] = {name: medians_of(results[name]) for name in names}
    finally:
        shutil.rmtree(warm_root, ignore_errors=True)
    print(f"\n{options.rounds} interleaved rounds per shape, idle windows of {options.idle:g} s shown and "
          f"{options.hidden_idle:g} s hidden, {options.launches} second launches per round; "
          f"1 tick = {1000 // CLOCK_TICKS} ms of CPU")
    for shape in shapes:
        print_shape(shape, all_medians[shape.name], names)
    print_summary(all_medians, names)
    print_notes(options, notes, time.monotonic() - began)


if __name__ == "__main__":
    main()
