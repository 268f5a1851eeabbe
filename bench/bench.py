#!/usr/bin/env python3
"""Runs the benchmarks and prints a table; the same figures go to a Markdown file.

  bench.py --build BUILD_DIR [--base GAME_DIR] [--out docs/benchmarks.md] [--seconds 10]
           [--rounds 3] [--games-only]

1. The real game under Xvfb for both renderers at 800x600 and 1024x768, windowed, and when
   --base names the game folder of an earlier build, that build too, the two taking turns: time
   to the first title frame, steps per second (the caption's frame rate), CPU on the title, with
   the window minimised and in a run, and the longest gap between presented frames at the first
   run start and the first end screen (frame times from bench/presentlog.c).
2. step_bench (Google Benchmark): one fixed step at the largest stream ten played runs reach.
3. The soak test's table, and the media generator writing every file into an empty folder.
4. Full screen beside a window of the same mode on a 1920x1080 screen, and the base build's full
   screen (--full-screen: this alone, its section of the page replaced).
The machine's load is noted next to each figure: on a shared machine they move with it.
The whole-program tests' harness (tests/e2e) must be on PYTHONPATH, as scripts/bench.sh puts it.
"""
import argparse
import json
import os
import re
import resource
import shutil
import subprocess
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SCREEN = (1280, 1024)  # room for a 1024x768 window and its frame
FPS = re.compile(r"FPS:(-?\d+)")


def load():
    return "%.2f %.2f %.2f" % os.getloadavg()


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%s, %d cores" % (model, os.cpu_count())


def cpu_seconds(pid):
    """utime + stime of a process, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


# -- one fixed step --------------------------------------------------------------------------------
def step_bench(build):
    start_load = load()
    # the engine writes its banner to standard output, so the figures go to a file of their own
    out = os.path.join(build, "step_bench.json")
    subprocess.run([os.path.join(build, "bench", "step_bench"), "--benchmark_out=" + out,
                    "--benchmark_out_format=json", "--benchmark_repetitions=5",
                    "--benchmark_report_aggregates_only=true"],
                   cwd=os.path.join(build, "game"), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        report = json.load(f)
    rows = []
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit("step_bench %s: %s" % (b["name"], b.get("error_message")))
        if b.get("aggregate_name") not in ("median", "stddev"):
            continue
        rows.append(b)
    result = {}
    for b in rows:
        entry = result.setdefault(b["run_name"], {})
        entry[b["aggregate_name"]] = b
    return result, start_load, load()


# -- the game under Xvfb ---------------------------------------------------------------------------
PARTS = ("work", "waited", "slept", "presenting")  # of a gap, as bench/presentlog.c notes them


def presents(path):
    """Frames the game presented so far (bench/presentlog.c): the monotonic time, then the
    presenting thread's running totals of PARTS, in seconds; NaN where not known."""
    frames = []
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if not fields:
                    continue
                totals = [int(v) / 1e9 if int(v) >= 0 else float("nan") for v in fields[1:]]
                totals += [float("nan")] * (len(PARTS) - len(totals))
                frames.append((float(fields[0]),) + tuple(totals[:len(PARTS)]))
    except (OSError, ValueError):
        return []
    return frames


def largest_gap(frames, start, end):
    """The longest time between two presented frames, over frames from start to end, and what the
    game's thread did in it: {"gap": s, and each of PARTS: s}."""
    best = dict({"gap": 0.0}, **{part: float("nan") for part in PARTS})
    for a, b in zip(frames, frames[1:]):
        if b[0] >= start and a[0] <= end and b[0] - a[0] > best["gap"]:
            best = dict({"gap": b[0] - a[0]}, **{p: b[i + 1] - a[i + 1] for i, p in enumerate(PARTS)})
    return best


def sleep_gaps(seconds=10.0, step=1 / 60.0):
    """What the machine alone does to a loop that sleeps a step at a time, as the game's does:
    the longest time between two wake-ups in each 1.5 s, as (median, worst), in seconds."""
    wakes = [time.monotonic()]
    while wakes[-1] - wakes[0] < seconds:
        time.sleep(step)
        wakes.append(time.monotonic())
    windows, start, longest = [], wakes[0], 0.0
    for a, b in zip(wakes, wakes[1:]):
        if b - start > 1.5:
            windows.append(longest)
            start, longest = a, 0.0
        longest = max(longest, b - a)
    return median(windows), max(windows, default=float("nan"))


def cpu_over(pid, seconds, sample=None):
    """Percent of one core the process used over the next seconds; sample() runs once a second."""
    cpu0 = cpu_seconds(pid)
    wall0 = time.monotonic()
    next_tick = wall0
    while time.monotonic() - wall0 < seconds:
        next_tick += 1.0
        if sample:
            sample()
        time.sleep(max(0.0, min(next_tick, wall0 + seconds) - time.monotonic()))
    return 100.0 * (cpu_seconds(pid) - cpu0) / (time.monotonic() - wall0)


def game_ini(driver, width, height):
    return "[screen]\ndriver=%s\nwidth=%d\nheight=%d\nbits=32\nfull=0\n" % (driver, width, height)


def start_game(s, ini, shim):
    """Starts the game in a fresh working directory of session s with bench/presentlog.c noting
    its frames, and waits for the title's first frame: (working directory, game, window, present
    log, seconds to the preload's frame, seconds to the title's first frame)."""
    import harness

    wd = s.workdir(ini=ini)
    log = os.path.join(wd, "present.log")
    started = time.monotonic()
    # the mix goes nowhere: writing it to a file on the disk would load the machine under test
    game = s.start("zarvik", wd, extra_env={"LD_PRELOAD": shim, "ZARVIK_PRESENT_LOG": log,
                                             "SDL_DISKAUDIOFILE": "/dev/null"})
    wid = s.wait_window("^Zarvik - ")
    s.activate(wid)
    # the preload clears the window once; the next frame is the first step's, the title's
    frames = harness.wait_for(lambda: (lambda p: p if len(p) >= 2 else None)(presents(log)),
                              harness.WINDOW_TIMEOUT, "two presented frames")
    return wd, game, wid, log, frames[0][0] - started, frames[1][0] - started


def game_run(game_dir, shim, driver, width, height, seconds):
    """One game: start-up, the title, the window inactive, then a first run and its end screen."""
    import harness

    harness.GAME_DIR = game_dir
    result = {"driver": driver, "size": "%dx%d" % (width, height), "load_start": load()}
    with harness.Session(screen="%dx%dx24" % SCREEN) as s:
        wd, game, wid, log, result["first_frame"], result["title_frame"] = start_game(
            s, game_ini(driver, width, height), shim)

        # the title with its flowing stream: steps per second from the caption, and CPU
        harness.wait_for(lambda: FPS.search(s.window_name(wid)), harness.LOG_TIMEOUT, "a frame rate")
        time.sleep(2.0)  # the rate in the caption covers the last second and a half
        rates = []

        def read_rate():
            m = FPS.search(s.window_name(wid))
            if m:
                rates.append(int(m.group(1)))

        result["title_cpu"] = cpu_over(game.pid, seconds, read_rate)
        result["rates"] = rates
        result["steps_mean"] = sum(rates) / len(rates) if rates else 0
        name = re.search(r"\[(.*)\]", s.window_name(wid))
        result["renderer"] = name.group(1) if name else driver

        # away: the window minimised
        s.x("xdotool", "windowminimize", "--sync", str(wid))
        time.sleep(1.0)
        result["inactive_cpu"] = cpu_over(game.pid, seconds)
        s.activate(wid)
        time.sleep(1.0)

        # the first run: its start, CPU while it lasts (a jump every 0.6 s), its end screen
        pressed = time.monotonic()
        s.x("xdotool", "key", "--clearmodifiers", "space")
        harness.wait_log(wd, "NEW GAME")
        cpu0, wall0 = cpu_seconds(game.pid), time.monotonic()
        ended = None
        next_jump = wall0
        while ended is None and time.monotonic() - pressed < harness.LOG_TIMEOUT:
            if harness.log_count(wd, "END GAME"):
                ended = time.monotonic()
                break
            if time.monotonic() >= next_jump and time.monotonic() - wall0 < seconds:
                s.x("xdotool", "key", "--clearmodifiers", "space")
                next_jump += 0.6
            time.sleep(0.05)  # the log is read often, so the end is known within a frame or three
        if ended is None:
            raise harness.TimeoutFailure("the run did not end")
        result["run_cpu"] = 100.0 * (cpu_seconds(game.pid) - cpu0) / max(ended - wall0, 0.1)
        result["run_seconds"] = ended - wall0
        time.sleep(1.5)
        times = presents(log)
        gaps = {"start": largest_gap(times, pressed, pressed + 1.5),
                # the fall's pass, and the few after it until the line was seen, are just before
                "end": largest_gap(times, ended - 0.25, ended + 1.0)}
        # what the machine does to any 1.5 s of the run away from its start and end
        windows = []
        t = pressed + 2.0
        while t + 1.5 <= ended - 1.0:
            windows.append(largest_gap(times, t, t + 1.5))
            t += 1.5
        windows.sort(key=lambda g: g["gap"])
        gaps["mid"] = windows[len(windows) // 2] if windows else \
            {k: float("nan") for k in ("gap",) + PARTS}
        for name, parts in gaps.items():
            for part, value in parts.items():
                result[name + "_" + part] = value
        s.key(wid, "Escape")
        game.wait()
    result["load_end"] = load()
    return result


def full_screen_run(game_dir, shim, driver, width, height, full, seconds):
    """The title of one game on a 1920x1080 screen, in a window or full screen: steps per second,
    CPU of the game and of the X server, the longest gap between presented frames."""
    import harness

    harness.GAME_DIR = game_dir
    ini = "[screen]\ndriver=%s\nwidth=%d\nheight=%d\nbits=32\nfull=%d\n" % (
        driver, width, height, full)
    with harness.Session(screen="1920x1080x24") as s:
        wd = s.workdir(ini=ini)
        log = os.path.join(wd, "present.log")
        game = s.start("zarvik", wd, extra_env={"LD_PRELOAD": shim, "ZARVIK_PRESENT_LOG": log,
                                                 "SDL_DISKAUDIOFILE": "/dev/null"})
        wid = s.wait_window("^Zarvik - ")
        s.activate(wid)
        harness.wait_for(lambda: FPS.search(s.window_name(wid)), harness.LOG_TIMEOUT, "a frame rate")
        time.sleep(2.0)
        rates = []

        def read_rate():
            m = FPS.search(s.window_name(wid))
            if m:
                rates.append(int(m.group(1)))

        server0, start = cpu_seconds(s.xvfb.pid), time.monotonic()
        game_cpu = cpu_over(game.pid, seconds, read_rate)
        server_cpu = 100.0 * (cpu_seconds(s.xvfb.pid) - server0) / (time.monotonic() - start)
        gap = largest_gap(presents(log), start, time.monotonic())["gap"]
        size = s.geometry(wid)
        s.key(wid, "Escape")
        game.wait()
    return {"steps": sum(rates) / len(rates) if rates else float("nan"), "game_cpu": game_cpu,
            "server_cpu": server_cpu, "gap": gap, "window": "%dx%d" % size if size else "?"}


def full_screen_table(game_dir, base_dir, shim, rounds, seconds):
    """Full screen beside a window of the same mode, both renderers, taking turns; with a base
    build, its full screen too."""
    variants = [("window", game_dir, 0), ("full", game_dir, 1)]
    if base_dir:
        variants.append(("base", base_dir, 1))
    results = {}
    for round_ in range(rounds):
        for driver in ("opengl", "software"):
            for width, height in ((800, 600), (1024, 768)):
                turn = variants[round_ % len(variants):] + variants[:round_ % len(variants)]
                for name, folder, full in turn:
                    print("full screen round %d, %s %dx%d %s ..." % (
                        round_ + 1, driver, width, height, name), flush=True)
                    r = full_screen_run(folder, shim, driver, width, height, full, seconds)
                    results.setdefault((driver, width, height, name), []).append(r)
    rows = []
    for driver in ("opengl", "software"):
        for width, height in ((800, 600), (1024, 768)):
            m = lambda name, k: median([r[k] for r in results[(driver, width, height, name)]])
            total = lambda name: m(name, "game_cpu") + m(name, "server_cpu")
            names = ["window", "full"] + (["base"] if base_dir else [])
            pair = lambda k, fmt, scale=1: " / ".join(fmt % (scale * m(n, k)) for n in names)
            rows.append(["%s %dx%d" % (driver, width, height),
                         pair("steps", "%.1f"),
                         pair("game_cpu", "%.0f"),
                         pair("server_cpu", "%.0f"),
                         " / ".join("%+.0f" % (total(n) - total("window")) for n in names[1:]),
                         pair("gap", "%.0f", 1000),
                         results[(driver, width, height, "full")][0]["window"]])
    return rows


FULL_SCREEN_HEADING = "## Full screen beside a window"


def full_screen_section(game_dir, shim, rounds, seconds, started, base_dir=None,
                        base_name="before"):
    """The page's section on full screen, as lines."""
    load0 = load()
    rows = full_screen_table(game_dir, base_dir, shim, rounds, seconds)
    columns = "window / full" + (" / full at %s" % base_name if base_dir else "")
    return [FULL_SCREEN_HEADING, "",
            "Measured %s on %s. On an Xvfb screen of 1920x1080 with openbox, each mode in a "
            "window of its size and full screen (the picture drawn at the mode's size and scaled "
            "to the screen)%s, taking turns; the title for %.0f s of each of %d games per "
            "configuration, medians. Steps per second from the caption, CPU of the game's process "
            "(all its threads, the renderer's included) and of the X server, in percent of one "
            "core; the extra CPU of full screen is the sum of both, full screen less window; the "
            "largest gap between two presented frames (bench/presentlog.c)."
            % (started, machine(),
               ", and full screen as the build of %s did it" % base_name if base_dir else "",
               seconds, rounds), "",
            table(["mode", "steps/s " + columns, "game CPU % " + columns,
                   "X server CPU % " + columns,
                   "extra CPU of full screen, points" + (" (now / %s)" % base_name if base_dir else ""),
                   "largest gap ms " + columns, "full-screen window"], rows), "",
            "Load: %s at the start, %s at the end." % (load0, load()), ""]


def replace_section(path, section):
    """Puts section in place of the page's section under the same heading, or at its end."""
    try:
        with open(path) as f:
            lines = f.read().split("\n")
    except OSError:
        lines = ["# Benchmarks", ""]
    if section[0] in lines:
        start = lines.index(section[0])
        end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")),
                   len(lines))
        lines[start:end] = section
    else:
        lines += [""] + section if lines and lines[-1] else section
    with open(path, "w") as f:
        f.write("\n".join(lines))


def median(values):
    values = sorted(v for v in values if v == v)  # a figure a game could not give is left out
    n = len(values)
    return (values[n // 2] + values[(n - 1) // 2]) / 2 if n else float("nan")


# -- the media generator ---------------------------------------------------------------------------
def mediagen(build, repeats=3):
    binary = os.path.join(build, "tools", "mediagen", "mediagen")
    runs = []
    start_load = load()
    for _ in range(repeats):
        d = tempfile.mkdtemp(prefix="zarvik-mediagen-")
        try:
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.monotonic()
            subprocess.run([binary, os.path.join(d, "media")], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wall = time.monotonic() - t0
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            files = len(os.listdir(os.path.join(d, "media")))
            runs.append((wall, cpu, files))
        finally:
            shutil.rmtree(d, ignore_errors=True)
    runs.sort()
    return runs, start_load, load()


# -- the soak test's figures -------------------------------------------------------------------------
def soak(build):
    """The hour of game time on the NULL device (tests/soak): its table, when the test is built."""
    binary = os.path.join(build, "tests", "soak", "soak_tests")
    if not os.path.exists(binary):
        return None
    start_load = load()
    r = subprocess.run([binary], cwd=os.path.join(build, "game"), stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    lines = r.stdout.splitlines()
    keep = [l for l in lines if re.match(r"^(first title|minutes|\s*\d+-\d+ |\(largest|\d+ s of game"
                                         r"|resident after)", l)]
    return {"passed": r.returncode == 0, "lines": keep, "load": (start_load, load())}


# -- the report ------------------------------------------------------------------------------------
def table(header, rows):
    widths = [max(len(str(c)) for c in col) for col in zip(header, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    return "\n".join([line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] +
                     [line(r) for r in rows])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out")
    parser.add_argument("--seconds", type=float, default=10.0,
                        help="length of each CPU measurement")
    parser.add_argument("--rounds", type=int, default=3, help="games per build and configuration")
    parser.add_argument("--base", help="game folder of the build before the change, to compare")
    parser.add_argument("--base-name", default="before", help="what to call that build")
    parser.add_argument("--games-only", action="store_true",
                        help="only the game under Xvfb (a reduced run)")
    parser.add_argument("--full-screen", action="store_true",
                        help="only full screen beside a window, on a 1920x1080 screen")
    parser.add_argument("--only", action="append", metavar="DRIVER:WxH",
                        help="only these configurations, e.g. opengl:800x600 (a reduced run)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ["ZARVIK_GAME_DIR"] = os.path.join(build, "game")
    import harness
    harness.GAME_DIR = os.environ["ZARVIK_GAME_DIR"]

    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    shim = os.path.join(build, "bench", "presentlog.so")
    if args.full_screen:
        section = full_screen_section(os.path.join(build, "game"), shim, args.rounds,
                                      args.seconds, started,
                                      os.path.abspath(args.base) if args.base else None,
                                      args.base_name)
        print("\n".join(section))
        if args.out:
            replace_section(args.out, section)
        return
    builds = [("after", os.path.join(build, "game"))]
    if args.base:
        builds.insert(0, ("before", os.path.abspath(args.base)))
    configs = [(d, w, h) for d in ("opengl", "software") for w, h in ((800, 600), (1024, 768))]
    if args.only:
        configs = [c for c in configs if "%s:%dx%d" % c in args.only]
    games = {}  # (build, driver, size) -> results of each round
    games_load0 = load()
    print("the machine alone ...", flush=True)
    machine_gaps = [sleep_gaps()]
    for round_ in range(args.rounds):
        for driver, width, height in configs:
            # the builds take turns, so both meet the same moments of a shared machine
            order = builds if round_ % 2 == 0 else builds[::-1]
            for label, game_dir in order:
                print("round %d, %s, %s %dx%d ..." % (round_ + 1, label, driver, width, height),
                      flush=True)
                r = game_run(game_dir, shim, driver, width, height, args.seconds)
                games.setdefault((label, driver, "%dx%d" % (width, height)), []).append(r)
    games_load1 = load()
    machine_gaps.append(sleep_gaps())
    steps = soaked = gen = None
    if not args.games_only:
        print("step benchmark ...", flush=True)
        steps, step_load0, step_load1 = step_bench(build)
        print("soak ...", flush=True)
        soaked = soak(build)
        print("media generator ...", flush=True)
        gen, gen_load0, gen_load1 = mediagen(build)

    doc = ["# Benchmarks", "",
           "Measured %s on %s, with `scripts/bench.sh` (release build). The machine was shared: "
           "the load averages (1, 5, 15 minutes) at the start and the end of each measurement "
           "stand next to its figures, and the figures move with them." % (started, machine()), ""]

    if steps:
        rows = []
        for name, agg in steps.items():
            med = agg["median"]
            counters = ", ".join("%s %.1f" % (k, med[k]) for k in ("platforms", "carrots")
                                 if k in med)
            rows.append([name, "%.1f" % med["real_time"], "%.1f" % med["cpu_time"],
                         "%.1f" % agg["stddev"]["cpu_time"] if "stddev" in agg else "", counters])
        doc += ["## One fixed step", "",
                "`bench/step_bench`: the stream, ten runner sub-steps, the carrots, the fall check "
                "and the texts, on the NULL device with the generated media; median of five "
                "repetitions. `largestStream` holds still the largest stream that ten runs played "
                "by a scripted jumper reached; `flowingRun` is the stream flowing under a played "
                "run, each step drawn on the NULL device.", "",
                table(["benchmark", "wall µs", "CPU µs", "CPU stddev µs", "stream"], rows), "",
                "Load: %s at the start, %s at the end. On a busy machine the wall time includes "
                "time the process waited for a core; the CPU time is the cost of the step." %
                (step_load0, step_load1), ""]

    labels = [label for label, _ in builds]
    doc += ["## The game under Xvfb", "",
            "The real game in a private Xvfb (%dx%d, 24 bits) with openbox, a window of the given "
            "size (`full=0`, `bits=32`), sound to SDL's disk driver (see below). %s Each figure is the median "
            "of %d games per build and configuration; the builds took turns, so both met the same "
            "moments of the machine." %
            (SCREEN[0], SCREEN[1],
             "*before* is the build of %s, *after* this tree, both measured in the same run." %
             args.base_name if args.base else "", args.rounds), "",
            "- *title frame*: seconds from starting the process to the first frame of the title "
            "screen (the frame after the one the preload clears the window with), from the times "
            "of presented frames that `bench/presentlog.c`, loaded into the game with "
            "`LD_PRELOAD`, notes (`glXSwapBuffers`, `XPutImage`).",
            "- *steps/s*: the caption's frame rate on the title, read once a second for %.0f s; "
            "each step draws one frame (at best one per 17 ms: 58.8 a second)." % args.seconds,
            "- *CPU*: utime+stime from `/proc/<pid>/stat`, in percent of one core: on the title "
            "(%.0f s), with the window minimised (%.0f s), and in the first run (jumping every "
            "0.6 s, until it ends)." % (args.seconds, args.seconds),
            "- *gap*: the longest time between two presented frames in the 1.5 s after the key "
            "that starts the first run, and from 0.25 s before to 1 s after the first \"END GAME\" "
            "was seen in the log (read every 50 ms); for comparison, *mid-run gap* is the same figure for any 1.5 s "
            "of the run away from its start and end (the middle one of the run's 1.5 s windows "
            "from 2 s after the key to 1 s before the end). In brackets, for the middle game, "
            "what the game's main thread did between those two frames, in ms: "
            "*working/queued/sleeping/presenting*: its CPU time, its time runnable but waiting "
            "for a core (`/proc/thread-self/schedstat`), its time in `nanosleep` (the frame "
            "loop's wait) and its time inside the presenting call (which also holds waiting for "
            "the X server and, with OpenGL, for the renderer's own threads); the four may "
            "overlap (a thread queued inside a call), and what they leave is other waiting. "
            "The mix goes to SDL's disk driver with `/dev/null` as the "
            "file, so that the capture puts no load on the disk.", ""]
    metrics = [("title frame s", "title_frame", "%.2f"), ("steps/s", "steps_mean", "%.1f"),
               ("title CPU %", "title_cpu", "%.0f"), ("run CPU %", "run_cpu", "%.0f"),
               ("inactive CPU %", "inactive_cpu", "%.1f"),
               ("run start gap ms", "start_gap", "%.0f"), ("end screen gap ms", "end_gap", "%.0f"),
               ("mid-run gap ms", "mid_gap", "%.0f")]
    header = ["renderer", "window", "figure"] + labels + (["after / before"] if args.base else [])
    rows = []
    for driver, width, height in configs:
        size = "%dx%d" % (width, height)
        runs = {label: games[(label, driver, size)] for label in labels}
        renderer = runs[labels[-1]][0]["renderer"]
        for title, key, fmt in metrics:
            scale = 1000.0 if key.endswith("_gap") else 1.0
            values = {label: median([r[key] * scale for r in runs[label]]) for label in labels}
            cells = [fmt % values[label] for label in labels]
            if key.endswith("_gap"):
                # what the game's thread did in the gap of the middle game
                part = key[:-len("_gap")]
                for i, label in enumerate(labels):
                    ranked = sorted((r for r in runs[label] if r[key] == r[key]),
                                    key=lambda r: r[key])
                    if ranked:
                        r = ranked[len(ranked) // 2]
                        cells[i] += " (%s)" % "/".join("%.0f" % (r[part + "_" + p] * 1000)
                                                       for p in PARTS)
            row = [renderer, size, title] + cells
            if args.base:
                row.append("%.2f" % (values["after"] / values["before"]) if values["before"] else "")
            rows.append(row)
            renderer = size = ""
    doc += [table(header, rows), "",
            "Load: %s at the start of the games, %s at their end." % (games_load0, games_load1), "",
            "The machine alone, before and after the games: a loop that sleeps 1/60 s at a time "
            "(Python's `time.sleep`, 10 s) saw as its longest time between two wake-ups in a "
            "1.5 s window %s ms (median over the windows) and at worst %s ms. No game's gap can "
            "be shorter than what the machine does to a sleeping loop." %
            (" and ".join("%.0f" % (g[0] * 1000) for g in machine_gaps),
             " and ".join("%.0f" % (g[1] * 1000) for g in machine_gaps)), ""]

    if gen:
        wall = [r[0] for r in gen]
        cpu = [r[1] for r in gen]
        doc += ["## The media generator", "",
                "`mediagen` writing all %d media files into an empty temporary folder, %d runs." %
                (gen[0][2], len(gen)), "",
                table(["", "fastest", "median", "slowest"],
                      [["wall s", "%.2f" % wall[0], "%.2f" % wall[len(wall) // 2], "%.2f" % wall[-1]],
                       ["CPU s (all threads)", "%.2f" % min(cpu),
                        "%.2f" % sorted(cpu)[len(cpu) // 2], "%.2f" % max(cpu)]]), "",
                "Load: %s at the start, %s at the end." % (gen_load0, gen_load1), ""]

    if soaked:
        doc += ["## An hour of play (soak test)", "",
                "`tests/soak` (ctest label `soak`): an hour of game time on the NULL device "
                "through the game's start-up, frame loop and input handler, alternating title "
                "screens, runs played by a scripted jumper and end screens. Per five minutes of "
                "game time: the largest scene node count, the nodes outside the platform stream, "
                "GUI elements, live carrots and the references held on them by the game, overlay "
                "texts and sound handles; resident memory (VmRSS) at the last return to the title. "
                "Every return to the title must find exactly the first title's scene and lists. "
                "The test %s." % ("passed" if soaked["passed"] else "FAILED"), "", "```"] + \
               soaked["lines"] + ["```", "",
                "Load: %s at the start, %s at the end." % soaked["load"], ""]

    if not args.games_only and not args.only:
        doc += full_screen_section(os.path.join(build, "game"), shim, args.rounds, args.seconds,
                                   time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
                                   os.path.abspath(args.base) if args.base else None,
                                   args.base_name)

    text = "\n".join(doc)
    print()
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    with open(os.path.join(build, "bench-results.json"), "w") as f:
        json.dump({"steps": steps, "mediagen": gen,
                   "games": [{"build": k[0], "driver": k[1], "size": k[2], "runs": v}
                             for k, v in games.items()]}, f, indent=1)


if __name__ == "__main__":
    main()
