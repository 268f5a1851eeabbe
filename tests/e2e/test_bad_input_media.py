"""A broken media folder: each file missing in turn, and each replaced by noise. The game still
opens its window, plays a run to its end screen and exits with 0; what it cannot load is left out.
(Files cut short are in test_bad_input_media_cut.py, to keep each test file's run time in bounds.)

Each row has its own working directory whose media folder links to the generated files, with the
one file of the row taken out or replaced."""
import os
import re
import time
import unittest

import bad_input
import harness

MEDIA = os.path.join(harness.GAME_DIR, "media")

# What the log says when a font cannot be loaded: the title prompt and "GO!" find no font, the
# end screen's lines name the file they could not load.
FONT_LINES = {
    "blinkfont.xml": ["Error: font not found.", "Error, could not load font: media/blinkfont.xml"],
    "shoutfont.xml": ["Error: font not found."],
    "bigfont.xml": ["Error, could not load font: media/bigfont.xml"],
}


# Fonts and the icon drawn for larger pictures: this small game never reads them, so a row of
# their own would prove nothing; test_text_scale.py breaks them under a large picture.
LARGER = re.compile(r"^(blinkfont|shoutfont|bigfont|carrot)\d\d(_\d+)?\.(xml|png)$")


def media_files():
    return sorted(name for name in os.listdir(MEDIA) if not LARGER.match(name))


def damage_warned(broken):
    """Files the game checks before the engine's loader sees them say so when damaged."""
    return broken.endswith((".b3d", ".xml"))


def play_with_media(session, broken, how):
    """how: "missing", "noise" (4 KB of it) or "cut" (the first half of the real file)."""
    wd = session.workdir(ini=bad_input.SMALL_GAME, media=False)
    bad_input.broken_media(wd, media_files(), {broken: how})
    game = session.start("zarvik", wd)
    log = bad_input.play_one_run(session, wd, game)
    lines = list(FONT_LINES.get(broken, []))
    if how != "missing" and damage_warned(broken):
        lines.append("Warning: damaged media file skipped: media/%s\n" % broken)
    for line in lines:
        if line not in log:
            raise AssertionError("no line %r in the log:\n%s" % (line, log))


def check_rows(test, how):
    started = time.monotonic()

    def play(row):
        with harness.Session(screen=bad_input.SMALL_SCREEN) as s:
            play_with_media(s, row[0], how)

    rows = [(name,) for name in media_files()]
    test.assertIn(("rabbit.b3d",), rows, "the media folder was not generated")
    results = bad_input.run_side_by_side(rows, play)
    for name, (error, seconds) in results.items():
        with test.subTest(file=name, how=how):
            if error is not None:
                raise error
    print("%s: %d rows in %.0f s" % (how, len(rows), time.monotonic() - started))


class BrokenMedia(unittest.TestCase):
    def test_each_file_missing(self):
        check_rows(self, "missing")

    def test_each_file_replaced_by_noise(self):
        check_rows(self, "noise")


if __name__ == "__main__":
    unittest.main()
