"""Shared pieces of the bad-input tests: playing a run to its end, rows run side by side, a
working directory an ordinary user may use.

The game pauses whenever its window is not the active one, so rows that play whole runs side by
side each get their own X server."""
import concurrent.futures
import os
import random
import struct
import time

import harness

# The smallest practical window with the software renderer: the cheapest run on a busy machine.
SMALL_GAME = harness.launcher_ini(width=320, height=240)
SMALL_SCREEN = "640x480x24"
RUN_TIMEOUT = 180  # a run without steering ends at the first gap; the machine may be slow
PARALLEL = 3       # X servers with a running game at once on two cores

NOBODY = 65534


def noise(size, seed):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def broken_media(wd, names, broken):
    """A media folder in wd of links to the generated files in names, except those in broken
    (name: "missing", "noise" (4 KB of it) or "cut" (the first half of the real file))."""
    media = os.path.join(harness.GAME_DIR, "media")
    folder = os.path.join(wd, "media")
    os.mkdir(folder)
    for name in names:
        how = broken.get(name)
        if how is None:
            os.symlink(os.path.join(media, name), os.path.join(folder, name))
        elif how == "noise":
            write_bytes(os.path.join(folder, name), noise(4096, name))
        elif how == "cut":
            whole = read_bytes(os.path.join(media, name))
            write_bytes(os.path.join(folder, name), whole[:len(whole) // 2])


def score_bytes(value):
    return struct.pack("<i", value)


def log_of(wd):
    return harness.read_text(os.path.join(wd, "log.txt"))


def check_exit(game, timeout=harness.LOG_TIMEOUT):
    """Exit code 0; a signal (crash, abort) shows as a negative code."""
    rc = game.wait(timeout)
    if rc != 0:
        raise AssertionError("the program ended with %s (negative: killed by that signal)" % rc)


def start_run(s, wd, wid, game):
    """One press on the title screen starts a run: the window is the game's (game_window), so the
    title is up and takes input."""
    s.key(wid, "space")

    def started():
        if not game.running():
            raise AssertionError("the game ended before a run began (exit %s)" % game.popen.returncode)
        return "NEW GAME " in log_of(wd)
    harness.wait_for(started, harness.LOG_TIMEOUT, "a run to begin")


def play_one_run(s, wd, game):
    """Window, a run nobody steers until the rabbit falls and the end screen is up, then Escape.
    Returns the log."""
    wid = s.game_window(game)
    start_run(s, wd, wid, game)

    def ended():
        if not game.running():
            raise AssertionError("the game ended during the run (exit %s)" % game.popen.returncode)
        return "END GAME " in log_of(wd)
    harness.wait_for(ended, RUN_TIMEOUT, "END GAME", interval=0.25)
    s.key(wid, "Escape")
    check_exit(game)
    return log_of(wd)


def run_side_by_side(rows, play, workers=PARALLEL):
    """play(row) for every row, each in its own X server; returns {row name: exception or None}."""
    def guarded(row):
        started = time.monotonic()
        try:
            play(row)
            return None, time.monotonic() - started
        except BaseException as e:  # reported against its row by the caller
            return e, time.monotonic() - started

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = {row[0]: pool.submit(guarded, row) for row in rows}
        return {name: f.result() for name, f in futures.items()}


def hand_to_nobody(path):
    """Gives a working directory and what is in it to the ordinary user the program runs as.
    Run by an ordinary user already, the tests leave everything theirs."""
    if os.geteuid() != 0:
        return
    os.chown(path, NOBODY, NOBODY)
    for name in os.listdir(path):
        os.chown(os.path.join(path, name), NOBODY, NOBODY, follow_symlinks=False)


def as_nobody(wd, program):
    """A script in wd that runs ./program as an ordinary user; pass its name to Session.start."""
    if os.geteuid() != 0:
        return program
    name = "as-nobody-" + program
    with open(os.path.join(wd, name), "w") as f:
        f.write("#!/bin/sh\nexec setpriv --reuid=%d --regid=%d --clear-groups ./%s\n"
                % (NOBODY, NOBODY, program))
    os.chmod(os.path.join(wd, name), 0o755)
    return name
