#!/usr/bin/env python3
"""Time to the first title frame alone, at any window size, for this build and an earlier one.

  PYTHONPATH=tests/e2e bench/titleframe.py --build BUILD_DIR [--base GAME_DIR --base-name REV]...
                [--rounds 5] [--size DRIVER:WxH]...

A focused part of bench.py's game measurement, for sizes bench.py does not run (a 3840x2160
window needs an Xvfb screen of its own): each game is started in a private Xvfb just larger than
its window, and the time from starting the process to the first frame of the title (the frame
after the one the preload clears the window with, noted by bench/presentlog.c) is taken; then the
game is closed. The builds take turns (several --base pairs put several earlier builds beside
this one, with this one's ratio to each). Prints a Markdown table of the medians.
"""
import argparse
import os
import time

import bench
import harness  # tests/e2e, on PYTHONPATH


def title_frame(game_dir, shim, driver, width, height):
    harness.GAME_DIR = game_dir
    # room for the window and its frame
    with harness.Session(screen="%dx%dx24" % (width + 64, height + 96)) as s:
        _, game, wid, _, _, title = bench.start_game(s, bench.game_ini(driver, width, height), shim)
        s.key(wid, "Escape")
        game.wait()
        return title


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--base", action="append", default=[],
                        help="game folder of a build before the change")
    parser.add_argument("--base-name", action="append", default=[])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", action="append", metavar="DRIVER:WxH",
                        help="default: opengl:800x600 and opengl:3840x2160")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    shim = os.path.join(build, "bench", "presentlog.so")
    names = args.base_name + ["before%d" % i for i in range(len(args.base_name), len(args.base))]
    builds = [(name, os.path.abspath(base)) for name, base in zip(names, args.base)]
    builds.append(("after", os.path.join(build, "game")))
    sizes = []
    for spec in args.size or ["opengl:800x600", "opengl:3840x2160"]:
        driver, size = spec.split(":")
        width, height = (int(v) for v in size.split("x"))
        sizes.append((driver, width, height))

    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    load0 = bench.load()
    times = {}
    for round_ in range(args.rounds):
        for driver, width, height in sizes:
            # each build in turn, starting each round with the next one
            order = builds[round_ % len(builds):] + builds[:round_ % len(builds)]
            for label, game_dir in order:
                t = title_frame(game_dir, shim, driver, width, height)
                print("round %d, %s, %s %dx%d: %.3f s" % (round_ + 1, label, driver, width, height, t),
                      flush=True)
                times.setdefault((label, driver, width, height), []).append(t)
    labels = [label for label, _ in builds]
    rows = []
    for driver, width, height in sizes:
        values = [bench.median(times[label, driver, width, height]) for label in labels]
        row = [driver, "%dx%d" % (width, height)] + ["%.3f" % v for v in values]
        row += ["%.2f" % (values[-1] / v) for v in values[:-1]]
        rows.append(row)
    header = ["renderer", "window"] + [
        "%s s" % ("this tree" if label == "after" else label) for label in labels]
    header += ["this tree / %s" % label for label in labels[:-1]]
    print()
    print("Measured %s on %s, %d rounds, load %s at the start and %s at the end." %
          (started, bench.machine(), args.rounds, load0, bench.load()))
    print()
    print(bench.table(header, rows))


if __name__ == "__main__":
    main()
