"""Texts read the same on a small picture and on a large one: on screenshots of the game at 800x600
and at 2560x1440 (software renderer), the title's prompt and the end screen's headline are as wide
and as tall, for the picture's height, within a quarter.

The large picture is drawn at twice the size, its height is 2.4 times the small one's: a text
twice as large takes 0.83 of its former share. Width is measured against the picture's height
too: the pictures' shapes differ (4:3 and 16:9), and the texts follow the height.
"""
import os
import re
import struct
import unittest

import bad_input
import harness

ORANGE = (255, 77, 0)
RUN_TIMEOUT = 240  # a run without steering ends at the first gap; large pictures draw slowly
SIZES = [(800, 600, 1), (2560, 1440, 2)]  # width, height, the scale the game takes for it


def window_origin(session, wid):
    info = session.x("xwininfo", "-id", str(wid))
    return (int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1)),
            int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1)))


def orange_box(session, wid, path, width, y0, y1):
    """The bounding box (left, top, right, bottom) in window coordinates of the text-orange
    pixels in window rows y0 .. y1, from one capture of the screen; None when there are too few
    to be a text."""
    session.x("import", "-window", "root", "-depth", "8", "rgb:" + path, check=True, timeout=120)
    with open(path, "rb") as f:
        rgb = f.read()
    screen_width = int(session.screen.split("x")[0])
    left, top = window_origin(session, wid)
    xs, ys = [], []
    for y in range(max(0, y0), y1 + 1):
        row = ((top + y) * screen_width + left) * 3
        line = rgb[row:row + width * 3]
        for x in range(width):
            r, g, b = line[3 * x], line[3 * x + 1], line[3 * x + 2]
            # the glyphs' white fill tinted orange; the carrots on the platforms are shaded
            if abs(r - ORANGE[0]) < 8 and abs(g - ORANGE[1]) < 8 and b < 8:
                xs.append(x)
                ys.append(y)
    if len(xs) < 50:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def measure(width, height, scale):
    """(prompt box, headline box) on the screenshots of a game at width x height."""
    # room for the window's frame around a window as large as the picture
    with harness.Session(screen="%dx%dx24" % (width + 64, height + 96)) as s:
        wd = s.workdir(ini=harness.launcher_ini(width=width, height=height))
        with open(os.path.join(wd, "score.dat"), "wb") as f:
            f.write(struct.pack("<i", -1))  # every run is a record: the headline's place is fixed
        game = s.start("zarvik", wd)
        wid = s.game_window(game)
        shot = os.path.join(wd, "screen.rgb")
        half = 60 * scale  # rows either side of a text's centre that hold it

        # the prompt blinks: wait for a capture that shows it
        prompt = harness.wait_for(
            lambda: orange_box(s, wid, shot, width, height // 2 - half, height // 2 + half),
            harness.LOG_TIMEOUT, "the title prompt at %dx%d" % (width, height), interval=0.2)

        bad_input.start_run(s, wd, wid, game)
        harness.wait_log(wd, "END GAME", timeout=RUN_TIMEOUT)
        headline_y = height // 2 - 200 * scale
        headline = harness.wait_for(
            lambda: orange_box(s, wid, shot, width, headline_y - half, headline_y + half),
            harness.LOG_TIMEOUT, "the headline at %dx%d" % (width, height), interval=0.3)
        s.key(wid, "Escape")
        bad_input.check_exit(game)
        log = harness.read_text(os.path.join(wd, "log.txt"))
        errors = [l for l in log.splitlines() if l.startswith(("Error", "Warning"))]
        if errors:
            raise AssertionError("the log at %dx%d has %s" % (width, height, errors))
        return prompt, headline


def broken_larger_media(wd):
    """A media folder with the files for 1.5 times broken in each way a folder can break:
    missing, noise, cut in half. Returns the warnings the game must log, in the order the preload
    meets the files."""
    names = sorted(os.listdir(os.path.join(harness.GAME_DIR, "media")))
    bad_input.broken_media(wd, names, {"blinkfont15.xml": "missing", "carrot15.png": "missing",
                                       "shoutfont15.xml": "noise", "bigfont15.png": "cut"})
    return ["Warning: could not load media/blinkfont15.xml; using media/blinkfont.xml.",
            "Warning: could not load media/carrot15.png; using media/carrot.png.",
            "Warning: damaged media file skipped: media/shoutfont15.xml",
            "Warning: could not load media/bigfont15.xml; using media/bigfont.xml."]


class TextScale(unittest.TestCase):
    def test_broken_larger_files_give_way_to_the_base_ones(self):
        """A run from the title to the end screen at 1920x1080 with the larger files broken: the
        base ones stand in, each broken file is warned about once, the game ends with 0."""
        width, height = 1920, 1080
        with harness.Session(screen="%dx%dx24" % (width + 64, height + 96)) as s:
            wd = s.workdir(ini=harness.launcher_ini(width=width, height=height), media=False)
            expected = broken_larger_media(wd)
            game = s.start("zarvik", wd)
            bad_input.play_one_run(s, wd, game)
            log = bad_input.log_of(wd)
            self.assertEqual([l for l in log.splitlines() if l.startswith(("Error", "Warning"))],
                             expected)


    def test_prompt_and_headline_keep_their_share_of_the_picture(self):
        shares = {}
        for width, height, scale in SIZES:
            for name, box in zip(("prompt", "headline"), measure(width, height, scale)):
                left, top, right, bottom = box
                with self.subTest(text=name, size=(width, height)):
                    # centred in the picture
                    self.assertAlmostEqual((left + right) / 2, width / 2, delta=8 * scale)
                shares[name, width] = ((right - left) / height, (bottom - top) / height)
        for name in ("prompt", "headline"):
            small, large = shares[name, SIZES[0][0]], shares[name, SIZES[1][0]]
            for what, i in (("width", 0), ("height", 1)):
                with self.subTest(text=name, measure=what):
                    ratio = large[i] / small[i]
                    self.assertGreaterEqual(ratio, 0.75, "%s %s shrank: %s" % (name, what, shares))
                    self.assertLessEqual(ratio, 1.25, "%s %s grew: %s" % (name, what, shares))


if __name__ == "__main__":
    unittest.main()
