"""Takes the README's pictures, docs/title.png and docs/run.png, from the built game in a session
of the whole-program tests' harness: OpenGL, an 800x600 window, the title with its prompt, then a
run after "GO!" with a few jumps. Builds nothing. scripts/screenshots.sh runs it with the harness
on PYTHONPATH.

  screenshots.py [build-dir]    (default: build)
"""
import os
import shutil
import subprocess
import sys
import time

import harness

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCS = os.path.join(ROOT, "docs")
WIDTH, HEIGHT = 800, 600
ORANGE = "#ff4d00"  # the colour of every text the game draws
LIMIT = 120  # seconds for anything to happen; the machine may be busy
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "convert")


def magick(*args):
    """Runs an ImageMagick command and returns its output."""
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, text=True, timeout=60).stdout


def has_text(image, region, least):
    """Whether text covers more than the share least of region (WxH+X+Y). Carrots have the
    text's colour too, but only text covers a wide band by a few percent."""
    share = magick("convert", image, "-crop", region, "+repage", "-fuzz", "10%",
                   "-fill", "black", "+opaque", ORANGE, "-fill", "white", "-opaque", ORANGE,
                   "-colorspace", "gray", "-format", "%[fx:mean]", "info:")
    return float(share) > least


def middle_band(height):
    return "%dx%d+0+%d" % (WIDTH, height, HEIGHT // 2 - height // 2)


def take(s, wd, wid):
    """The title picture and a run's picture, as files in wd."""
    def capture(name):
        """The window's rectangle of the screen (the renderer's own screenshots come back black
        on Xvfb)."""
        info = s.x("xwininfo", "-id", str(wid))
        field = lambda label: info.split(label + ":", 1)[1].split()[0]
        crop = "%sx%s+%s+%s" % (field("Width"), field("Height"), field("Absolute upper-left X"),
                                field("Absolute upper-left Y"))
        screen = s.screenshot(os.path.join(wd, "screen.png"))
        path = os.path.join(wd, name)
        magick("convert", screen, "-crop", crop, "+repage", path)
        return path

    count = lambda text: harness.log_count(wd, text)
    more = lambda text, than: lambda: count(text) > than

    # Title: give the platform stream behind it time to come close, then wait for the blinking
    # prompt (it sits in the middle) to be shown
    def title_shown():
        path = capture("title.png")
        return path if has_text(path, middle_band(40), 0.03) else None

    time.sleep(float(os.environ.get("ZARVIK_TITLE_WAIT", "10")))
    title = harness.wait_for(title_shown, LIMIT, "the title prompt")

    # A run: after "GO!" (a shout in the middle) a few jumps, then a picture with the rabbit in the
    # air and the carrot counter in the top-left corner. A run that ends first is played again.
    go_shown = lambda: has_text(capture("go.png"), middle_band(60), 0.03)

    def go_gone():
        # hop along until the shout has gone (two seconds)
        s.key(wid, "space")
        time.sleep(0.6)
        return not go_shown()

    for _ in range(5):
        runs, ends, titles = count("NEW GAME"), count("END GAME"), count("START SCREEN")
        s.key(wid, "space")
        harness.wait_for(more("NEW GAME", runs), LIMIT, "a new run")
        harness.wait_for(go_shown, LIMIT, "GO!")
        harness.wait_for(go_gone, LIMIT, "GO! to go")
        s.key(wid, "space")  # one more jump for the picture
        time.sleep(0.3)
        run = capture("run.png")
        if count("END GAME") == ends and has_text(run, "160x40+90+45", 0.01):
            return title, run
        harness.wait_for(more("END GAME", ends), LIMIT, "the run's end")
        s.key(wid, "Return")
        harness.wait_for(more("START SCREEN", titles), LIMIT, "the title")
    raise harness.TimeoutFailure("no run lasted long enough for a picture")


def main():
    game = os.path.join(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                        os.path.join(ROOT, "build")), "game")
    if not (os.access(os.path.join(game, "zarvik"), os.X_OK) and
            os.path.isdir(os.path.join(game, "media"))):
        print("No built game in %s; run scripts/build.sh first." % game, file=sys.stderr)
        return 1
    for tool in TOOLS:
        if not shutil.which(tool):
            print("%s is missing (scripts/install-deps.sh --tests)." % tool, file=sys.stderr)
            return 1
    harness.GAME_DIR = game
    ini = "[screen]\ndriver=opengl\nwidth=%d\nheight=%d\nbits=32\nfull=0\n" % (WIDTH, HEIGHT)
    with harness.Session() as s:
        wd = s.workdir(ini=ini)
        s.start("zarvik", wd)
        try:
            # the caption comes with the first frames
            wid = s.wait_window("^Zarvik - ")
            s.activate(wid)
            title, run = take(s, wd, wid)
        except harness.TimeoutFailure as failure:
            print("%s\n%s" % (failure, s.describe()), file=sys.stderr)
            return 1
        os.makedirs(DOCS, exist_ok=True)
        for shot, name in ((title, "title.png"), (run, "run.png")):
            magick("convert", shot, "-strip", os.path.join(DOCS, name))
            print("%s (%d bytes)" % (os.path.join(DOCS, name),
                                     os.path.getsize(os.path.join(DOCS, name))))
        s.key(wid, "Escape")
    return 0


if __name__ == "__main__":
    sys.exit(main())
