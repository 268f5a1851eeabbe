"""Full screen the desktop's way: one monitor covered by an ordinary managed window, the picture
scaled with its shape kept, no mode ever changed, nothing grabbed; signals end the game as Escape.

Xvfb with openbox for the picture and the focus, X.Org with the dummy driver (RandR, VidMode,
two outputs) for the monitors' modes, weston's headless back end for the launcher on Wayland.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

import harness

SKY = (255, 255, 120)
BLACK = (0, 0, 0)
AUDIBLE = 300
SILENT = 50


def ini(driver, width, height, full=1):
    return harness.launcher_ini(driver, width, height, full=full)


def pixel_rows(png, y):
    """The RGB triples of one row of a screenshot."""
    out = subprocess.run(["convert", png, "-crop", "x1+0+%d" % y, "+repage", "-depth", "8", "rgb:-"],
                         stdout=subprocess.PIPE, check=True).stdout
    return [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]


def bars(row):
    """Widths of the black runs at the left and the right end of a row."""
    left = next((i for i, p in enumerate(row) if p != BLACK), len(row))
    right = next((i for i, p in enumerate(reversed(row)) if p != BLACK), len(row))
    return left, right


def window_facts(s, wid):
    info = s.x("xwininfo", "-id", str(wid))
    value = lambda name: re.search(r"%s:\s+(\S+)" % name, info).group(1)
    return {"x": int(value("Absolute upper-left X")), "y": int(value("Absolute upper-left Y")),
            "width": int(value("Width")), "height": int(value("Height")),
            "override": value("Override Redirect State"),
            "state": s.x("xprop", "-id", str(wid), "_NET_WM_STATE").strip()}


def wait_full_screen(s, wid, area, game=None):
    """Waits until the window covers area (x, y, width, height) in full screen; its facts."""
    seen = []

    def covered():
        f = window_facts(s, wid)
        seen[:] = [f]
        return f if ((f["x"], f["y"], f["width"], f["height"]) == area
                     and "_NET_WM_STATE_FULLSCREEN" in f["state"]) else None
    try:
        return harness.wait_for(covered, harness.WINDOW_TIMEOUT, "full screen over %s" % (area,))
    except harness.TimeoutFailure as failure:
        raise harness.TimeoutFailure("%s; last seen %s\n%s" % (failure, seen, s.describe(game)))


def errors_and_warnings(wd):
    log = harness.read_text(os.path.join(wd, "log.txt"))
    return [l for l in log.splitlines() if l.startswith(("Error", "Warning"))]


class XorgSession(harness.Session):
    """A real X server (X.Org, dummy video driver) with two monitors side by side and openbox."""

    CONF = """Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1080
  EndSubSection
EndSection
"""

    def x_server_command(self, display_fd):
        self.confdir = tempfile.mkdtemp(prefix="zarvik-xorg-")
        self.dirs.append(self.confdir)
        conf = os.path.join(self.confdir, "xorg.conf")
        with open(conf, "w") as f:
            f.write(self.CONF)
        os.mkdir(os.path.join(self.confdir, "conf.d"))
        return ["Xorg", "-displayfd", str(display_fd), "-noreset", "-nolisten", "tcp",
                "-config", conf, "-configdir", os.path.join(self.confdir, "conf.d"),
                "-logfile", os.path.join(self.confdir, "Xorg.log")]

    def configure_screen(self):
        # two monitors: 1920x1080 on the left, 1280x720 on its right
        for args in (["--newmode", "zarvik1920", "173.00", "1920", "2048", "2248", "2576", "1080",
                      "1083", "1088", "1120", "-hsync", "+vsync"],
                     ["--newmode", "zarvik1280", "74.50", "1280", "1344", "1472", "1664", "720",
                      "723", "728", "748", "-hsync", "+vsync"],
                     ["--addmode", "DUMMY0", "zarvik1920"], ["--addmode", "DUMMY1", "zarvik1280"],
                     ["--output", "DUMMY0", "--mode", "zarvik1920", "--pos", "0x0", "--primary",
                      "--output", "DUMMY1", "--mode", "zarvik1280", "--pos", "1920x0"]):
            self.x("xrandr", *args, check=True)

    def modes(self):
        """Every output's mode, position and rotation, read without probing the outputs."""
        return [l for l in self.x("xrandr", "--current").splitlines() if "connected" in l or "*" in l]


class FullScreenOnXvfb(unittest.TestCase):
    def test_800x600_covers_a_1920x1080_screen_with_bars_on_both_renderers(self):
        for driver in ("opengl", "software"):
            with self.subTest(driver=driver), harness.Session(screen="1920x1080x24") as s:
                wd = s.workdir(ini=ini(driver, 800, 600))
                game = s.start("zarvik", wd)
                wid = s.game_window(game)
                facts = wait_full_screen(s, wid, (0, 0, 1920, 1080))
                self.assertEqual(facts["override"], "no")

                # 4:3 on 16:9: the picture is the whole height, 1440 wide, 240 black at each side
                def picture_shown():
                    shot = s.screenshot(os.path.join(wd, "shot.png"))
                    row = pixel_rows(shot, 3)
                    return row if bars(row) == (240, 240) and row[960] == SKY else None
                row = harness.wait_for(picture_shown, harness.LOG_TIMEOUT,
                                       "the sky between two bars of 240")
                self.assertEqual(row[240], SKY)
                self.assertEqual(row[1679], SKY)

                # the frames shown full screen are counted in the caption as in a window
                fps = lambda: re.search(r"\] FPS:(\d+)$", s.window_name(wid))
                harness.wait_for(lambda: fps() and int(fps().group(1)) > 10, harness.LOG_TIMEOUT,
                                 "a frame rate above 10 in the caption")

                # nothing is grabbed: another program can take the keyboard
                self.assertTrue(s.xconn.keyboard_grab_possible())

                game.popen.send_signal(signal.SIGTERM)
                self.assertEqual(game.wait(), 0)
                self.assertEqual(errors_and_warnings(wd), [])

    def test_a_mode_as_large_as_the_screen_is_shown_one_to_one(self):
        with harness.Session(screen="1024x768x24") as s:
            wd = s.workdir(ini=ini("software", 1024, 768))
            game = s.start("zarvik", wd)
            wid = s.game_window(game)
            wait_full_screen(s, wid, (0, 0, 1024, 768), game)
            seen = []

            def sky_across():
                r = pixel_rows(s.screenshot(os.path.join(wd, "shot.png")), 3)
                seen[:] = [(bars(r), r[0], r[-1])]
                return r if r[0] == SKY and r[-1] == SKY else None
            try:
                row = harness.wait_for(sky_across, harness.LOG_TIMEOUT, "sky from edge to edge")
            except harness.TimeoutFailure as failure:
                raise AssertionError("%s: last seen %s\n%s" % (failure, seen, s.describe(game)))
            self.assertEqual(bars(row), (0, 0))
            s.key(wid, "Escape")
            self.assertEqual(game.wait(), 0)

    def test_a_mode_larger_than_the_screen_is_scaled_down(self):
        with harness.Session(screen="1024x768x24") as s:
            wd = s.workdir(ini=ini("software", 1600, 900))
            game = s.start("zarvik", wd)
            wid = s.game_window(game)
            wait_full_screen(s, wid, (0, 0, 1024, 768))
            # 16:9 on 4:3: full width, 576 high, 96 black above and below
            def column_bars():
                shot = s.screenshot(os.path.join(wd, "shot.png"))
                out = subprocess.run(["convert", shot, "-crop", "1x+3+0", "+repage", "-depth", "8",
                                      "rgb:-"], stdout=subprocess.PIPE, check=True).stdout
                col = [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]
                seen[:] = [(bars(col), col[384], s.geometry(wid))]
                return col if bars(col) == (96, 96) and col[384] == SKY else None
            seen = []
            try:
                harness.wait_for(column_bars, harness.LOG_TIMEOUT, "bars of 96 above and below")
            except harness.TimeoutFailure as failure:
                raise AssertionError("%s: last seen %s\n%s" % (failure, seen, s.describe(game)))
            s.key(wid, "Escape")
            self.assertEqual(game.wait(), 0)

    def test_focus_elsewhere_pauses_and_coming_back_resumes_still_full_screen(self):
        with harness.Session(screen="1280x720x24") as s:
            wd = s.workdir(ini=ini("software", 800, 600))
            audio = os.path.join(wd, "audio.raw")
            game = s.start("zarvik", wd)
            wid = s.game_window(game)
            wait_full_screen(s, wid, (0, 0, 1280, 720))

            def heard_over(seconds, start=None):
                begin = harness.audio_seconds(audio) if start is None else start
                harness.wait_for(lambda: harness.audio_seconds(audio) >= begin + seconds,
                                 harness.LOG_TIMEOUT, "%.1f s more of captured sound" % seconds)
                return harness.audio_peak(audio, begin, begin + seconds)

            harness.wait_for(lambda: heard_over(1.0) > AUDIBLE, harness.LOG_TIMEOUT, "the title music")

            other = subprocess.Popen(["xmessage", "-center", "another program"], env=s.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
            try:
                other_wid = s.wait_window("^xmessage$")
                s.activate(other_wid)  # returns once the other window has the focus
                # a pass sees it within a frame or two; a second of the title music is never silent
                harness.wait_for(lambda: heard_over(1.0) < SILENT, harness.LOG_TIMEOUT,
                                 "the music to stop")
                self.assertLess(heard_over(2.0), SILENT, "silent while another window has the focus")
                self.assertTrue(game.running())

                s.activate(wid)
                back = harness.audio_seconds(audio)
                self.assertGreater(heard_over(1.5, back + 0.3), AUDIBLE, "the music is back")
                wait_full_screen(s, wid, (0, 0, 1280, 720))
            finally:
                os.killpg(other.pid, signal.SIGKILL)
                other.wait(timeout=10)
            s.key(wid, "Escape")
            self.assertEqual(game.wait(), 0)


class NoWindowManager(unittest.TestCase):
    def test_without_a_window_manager_the_game_plays_in_a_window_and_says_so(self):
        with harness.Session(screen="1920x1080x24", window_manager=False) as s:
            wd = s.workdir(ini=ini("software", 800, 600))
            game = s.start("zarvik", wd)
            wid = s.game_window(game)
            harness.wait_log(wd, "Warning: full screen")
            self.assertEqual(errors_and_warnings(wd), [
                "Warning: full screen is not available (no window manager that offers it); "
                "the game plays in a window."])
            self.assertEqual(s.geometry(wid), (800, 600))
            self.assertTrue(game.running())
            s.key(wid, "Escape")
            self.assertEqual(game.wait(), 0)


class Signals(unittest.TestCase):
    def test_sigint_sigterm_and_sighup_end_the_game_as_escape_does(self):
        logs = {}
        for how in ("Escape", signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(how=str(how)), harness.Session() as s:
                wd = s.workdir(ini=ini("software", 640, 480, full=0))
                game = s.start("zarvik", wd)
                wid = s.game_window(game)
                harness.wait_log(wd, "bigfont.png")  # the last file the start-up loads
                if how == "Escape":
                    s.key(wid, "Escape")
                else:
                    game.popen.send_signal(how)
                self.assertEqual(game.wait(), 0)
                s.window_gone(wid)
                # the same lines in the same order, but for the random numbers
                logs[str(how)] = [re.sub(r"-?\d+$", "N", l) for l in
                                  harness.read_text(os.path.join(wd, "log.txt")).splitlines()
                                  if not l.startswith("Loaded")]
        for how, lines in logs.items():
            self.assertEqual(lines, logs["Escape"], how)


class TwoMonitorsOnXorg(unittest.TestCase):
    def test_the_pointers_monitor_is_covered_and_no_mode_ever_changes(self):
        if not shutil.which("Xorg"):
            self.fail("Xorg is not installed (scripts/install-deps.sh --tests)")
        for driver in ("opengl", "software"):
            with self.subTest(driver=driver), XorgSession() as s:
                before = s.modes()
                self.assertEqual(len([m for m in before if "*" in m]), 2, before)
                s.x("xdotool", "mousemove", "2500", "300", check=True)  # on the right-hand monitor
                left_before = s.screenshot(os.path.join(s.confdir, "before.png"))

                wd = s.workdir(ini=ini(driver, 800, 600))
                game = s.start("zarvik", wd)
                wid = s.game_window(game)
                wait_full_screen(s, wid, (1920, 0, 1280, 720))
                self.assertEqual(s.modes(), before)
                self.assertTrue(s.xconn.keyboard_grab_possible())
                # the left monitor shows what it showed
                during = s.screenshot(os.path.join(s.confdir, "during.png"))
                crop = lambda p: subprocess.run(
                    ["convert", p, "-crop", "1920x1080+0+0", "+repage", "-depth", "8", "rgb:-"],
                    stdout=subprocess.PIPE, check=True).stdout
                self.assertEqual(crop(during), crop(left_before))

                # however the game ends, the desktop is as it was
                game.popen.send_signal(signal.SIGKILL)
                game.popen.wait(timeout=harness.LOG_TIMEOUT)
                self.assertEqual(s.modes(), before)


class LauncherOnWayland(unittest.TestCase):
    def test_the_launcher_names_itself_by_the_desktop_files_id(self):
        runtime = tempfile.mkdtemp(prefix="zarvik-xdg-")
        os.chmod(runtime, 0o700)
        env = harness.tagged(dict(os.environ, XDG_RUNTIME_DIR=runtime))
        env.pop("DISPLAY", None)
        bus = harness.SessionBus(env)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        weston_log = os.path.join(runtime, "weston.log")
        launcher = weston = None
        wd = tempfile.mkdtemp(prefix="zarvik-e2e-")
        try:
            with open(weston_log, "w") as log:
                weston = subprocess.Popen(
                    ["weston", "--backend=headless-backend.so", "--xwayland",
                     "--socket=wayland-zarvik", "--width=1920", "--height=1080", "--idle-time=0"],
                    env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
            x_display = harness.wait_for(
                lambda: (lambda m: m.group(1) if m else None)(
                    re.search(r"xserver listening on display (:\d+)", harness.read_text(weston_log))),
                harness.WINDOW_TIMEOUT, "weston with XWayland")
            for name in ("launcher", "media"):
                os.symlink(os.path.join(harness.GAME_DIR, name), os.path.join(wd, name))
            env.update(WAYLAND_DISPLAY="wayland-zarvik", DISPLAY=x_display, WAYLAND_DEBUG="1",
                       NO_AT_BRIDGE="1", GDK_BACKEND="wayland")
            with open(os.path.join(wd, "launcher.stderr"), "w") as err:
                launcher = subprocess.Popen([os.path.join(wd, "launcher")], cwd=wd, env=env,
                                            stdout=subprocess.DEVNULL, stderr=err,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
            app_id = harness.wait_for(
                lambda: (lambda m: m.group(1) if m else None)(re.search(
                    r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)',
                    harness.read_text(os.path.join(wd, "launcher.stderr")))),
                harness.WINDOW_TIMEOUT, "the launcher's application id")
            self.assertEqual(app_id, harness.identity()["appId"])
        finally:
            for proc in (launcher, weston):
                if proc is not None and proc.poll() is None:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait(timeout=10)
            bus.close()
            harness.end_tagged(env)
            shutil.rmtree(wd, ignore_errors=True)
            shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
