#!/usr/bin/env python3
"""What the launcher costs while its dialog waits for the player, this build against an earlier one.

  PYTHONPATH=tests/e2e bench/launcheridle.py --build BUILD_DIR [--base GAME_DIR --base-name REV]
                [--rounds 5] [--seconds 20]

Each launcher opens its dialog in a private Xvfb with openbox (the time from starting the process
to the dialog on screen, looked for every 10 ms, is noted: the pads are opened before it shows),
gets the focus, is left to settle for two seconds and is then watched, untouched, for the given
time: its CPU time (all its threads, from /proc/<pid>/task/*/schedstat, in nanoseconds) and how
often its threads woke up (voluntary context switches). This build is measured without a pad and with one plugged in: SDL's virtual
controller in the pad probe (build/tests/launcher/launcherpadprobe), which is read when it is
moved, as a real pad is when its device node has input; left alone, neither wakes the launcher.
The builds take turns. Prints a Markdown table of the medians.
"""
import argparse
import os
import subprocess
import time

import bench
import harness  # tests/e2e, on PYTHONPATH

SETTLE_SECONDS = 2.0


def threads_of(pid):
    try:
        return os.listdir("/proc/%d/task" % pid)
    except OSError:
        return []


def cpu_ns_and_wakeups(pid):
    """CPU time in nanoseconds and voluntary context switches, summed over the process's threads."""
    cpu = wakeups = 0
    for task in threads_of(pid):
        base = "/proc/%d/task/%s/" % (pid, task)
        try:
            with open(base + "schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(base + "status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        wakeups += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return cpu, wakeups


def idle(game_dir, probe, seconds):
    """(seconds to the dialog, percent of one core, wake-ups a second) of one launcher left
    alone."""
    harness.GAME_DIR = game_dir
    with harness.Session() as s:
        wd = s.workdir()
        started = time.monotonic()
        if probe:
            popen = subprocess.Popen([probe], cwd=wd, env=s.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     start_new_session=True)
            program = harness.Program(popen, wd)
            s.programs.append(program)
        else:
            program = s.start("launcher", wd, audio=False)
        wid = harness.wait_for(lambda: (s.find_windows("^Zarvik Launcher$") or [None])[0],
                               harness.WINDOW_TIMEOUT, "the dialog", interval=0.01)
        shown = time.monotonic() - started
        s.activate(wid)
        if probe:
            popen.stdin.write("plug\n")
            popen.stdin.flush()
            answer = popen.stdout.readline()
            if not answer.startswith("probe: pad "):
                raise AssertionError("the probe could not plug a pad in: %r" % answer)
        time.sleep(SETTLE_SECONDS)
        cpu0, wake0 = cpu_ns_and_wakeups(program.pid)
        wall0 = time.monotonic()
        time.sleep(seconds)
        cpu1, wake1 = cpu_ns_and_wakeups(program.pid)
        wall = time.monotonic() - wall0
        if not program.running():
            raise AssertionError("the launcher ended while it was watched")
        return shown, 100.0 * (cpu1 - cpu0) / 1e9 / wall, (wake1 - wake0) / wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--base", help="game folder of the build before the change")
    parser.add_argument("--base-name", default="before")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    probe = os.path.join(build, "tests", "launcher", "launcherpadprobe")
    runs = [("this tree, no pad", os.path.join(build, "game"), None),
            ("this tree, a virtual pad", os.path.join(build, "game"), probe)]
    if args.base:
        runs.insert(0, ("%s, no pad" % args.base_name, os.path.abspath(args.base), None))

    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    load0 = bench.load()
    figures = {}
    for round_ in range(args.rounds):
        for label, game_dir, with_probe in (runs if round_ % 2 == 0 else runs[::-1]):
            shown, cpu, wakeups = idle(game_dir, with_probe, args.seconds)
            print("round %d, %s: dialog after %.3f s, %.3f %% of a core, %.1f wake-ups/s" %
                  (round_ + 1, label, shown, cpu, wakeups), flush=True)
            figures.setdefault(label, []).append((shown, cpu, wakeups))
    rows = []
    for label, _, _ in runs:
        rows.append([label] + ["%.3f" % bench.median([f[i] for f in figures[label]])
                               for i in (0, 1)] +
                    ["%.1f" % bench.median([f[2] for f in figures[label]])])
    header = ["launcher", "dialog s", "idle CPU % of a core", "idle wake-ups/s"]
    print()
    print("Measured %s on %s, %d rounds of %g s, load %s at the start and %s at the end." %
          (started, bench.machine(), args.rounds, args.seconds, load0, bench.load()))
    print()
    print(bench.table(header, rows))


if __name__ == "__main__":
    main()
