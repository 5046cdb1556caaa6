"""Start-up time and memory of the Linux program next to `chromium --app`.

For each run: a fresh session (harness.Session: Xvfb, private bus, temporary
HOME), exec of the program, the time until the stand-in receives the first
request for the page, then the PSS of the whole process tree once the page
has reported its load (sum of Pss over /proc/<pid>/smaps_rollup).
Prints the median of the runs. Not a ctest test: a tool.

    MIRVO_E2E_* as for e2e_test.py, then
    /usr/bin/python3 measure.py [--runs 5] [--chromium /usr/bin/chromium]
"""
import argparse, os, shutil, statistics, subprocess, sys, time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness
from harness import SERVICE


def tree(pid):
    pids, children = [pid], {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    for p in pids:
        pids.extend(children.get(p, []))
    return pids


def pss_kib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except OSError:
            pass
    return total


def one_run(command):
    session = harness.Session(with_watcher=True)
    try:
        profile = os.path.join(session.root, "chromium-profile")
        args = [a.replace("{profile}", profile) for a in command]
        started = time.monotonic()
        process = subprocess.Popen(args, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        session.processes.append(process)
        first = session.standin.wait_for(lambda requests, _: next(iter(requests), None), 30, "the first request")
        session.standin.wait_report("load", 30, top=True)
        time.sleep(2)  # let the engine settle after the load
        return first["at"] - started, pss_kib(process.pid) / 1024
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "")
    options = parser.parse_args()
    peers = {"mirvo": [harness.BINARY]}
    if options.chromium:
        # Chromium does not know the stand-in's certificate; it is told to
        # ignore certificate errors, which costs it nothing measurable.
        peers["chromium --app"] = [options.chromium, f"--app={SERVICE}/#chat", "--user-data-dir={profile}",
                                   "--no-first-run", "--no-sandbox", "--ignore-certificate-errors",
                                   "--disable-gpu", "--password-store=basic"]
    for name, command in peers.items():
        runs = [one_run(command) for _ in range(options.runs)]
        times = [t for t, _ in runs]
        pss = [m for _, m in runs]
        print(f"{name:16} first request {statistics.median(times):.3f} s (runs {', '.join(f'{t:.3f}' for t in times)});"
              f" PSS {statistics.median(pss):.0f} MiB (runs {', '.join(f'{m:.0f}' for m in pss)})")


if __name__ == "__main__":
    main()
