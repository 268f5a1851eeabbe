"""The launcher dialog driven by pads alone, under Xvfb: the launcher's whole run in the pad probe
(tests/launcher/padprobe.cpp), which holds SDL's virtual controllers in its own process and takes
the test's presses on its standard input. Only the dialog's outcome counts: the focus it reports,
what it saves and whether the game starts."""
import os
import select
import signal
import subprocess
import time
import unittest

import harness
from test_launcher import add_modes, fake_game, group_members, ini

PROBE = os.environ.get("ZARVIK_PAD_PROBE") or os.path.join(
    os.path.dirname(harness.GAME_DIR), "tests", "launcher", "launcherpadprobe")
TITLE = "^Zarvik Launcher$"


class Probe:
    """The pad probe in a working directory: commands in, its answers out."""

    def __init__(self, session, workdir, *args):
        self.session = session
        self.workdir = workdir
        self.stderr = open(os.path.join(workdir, "probe.stderr"), "w")
        self.popen = subprocess.Popen([PROBE] + list(args), cwd=workdir, env=session.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=self.stderr, text=True, start_new_session=True)
        self.program = harness.Program(self.popen, workdir)
        session.programs.append(self.program)  # its group, the started game too, dies at the end
        self.other_lines = []

    def close(self):
        self.program.kill()
        self.stderr.close()

    def answer(self, timeout=harness.LOG_TIMEOUT):
        """The next line the probe answers with; the launcher's own lines are kept aside."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.popen.stdout], [], [], max(0, left))
            if not ready:
                raise harness.TimeoutFailure("the probe did not answer in %ss" % timeout)
            line = self.popen.stdout.readline()
            if not line:
                return None  # it has ended
            if line.startswith("probe: "):
                return line[len("probe: "):].rstrip("\n")
            self.other_lines.append(line)

    def send(self, line, answer=True):
        self.popen.stdin.write(line + "\n")
        self.popen.stdin.flush()
        return self.answer() if answer else None

    def press(self, pad, *buttons):
        for button in buttons:
            self.assert_ok(self.send("press %d %s" % (pad, button)))

    @staticmethod
    def assert_ok(answer):
        if answer != "ok":
            raise AssertionError("the probe answered %r" % answer)

    def plug(self):
        answer = self.send("plug")
        if not answer or not answer.startswith("pad "):
            raise AssertionError("no pad: %r" % answer)
        return int(answer.split()[1])

    def focus(self):
        """(control name, focus ring shown, pop-up open, dialog active)."""
        words = self.send("focus")[len("focus "):].rsplit(" ", 3)
        values = dict(w.split("=") for w in words[1:])
        return words[0], values["visible"] == "1", values["popup"] == "1", values["active"] == "1"

    def settled(self, name=None, popup=False):
        """Waits until the dialog is active with the focus on name (if given) and the pop-up open
        or closed, as asked: a pop-up's keyboard grab and its end reach the dialog's focus through
        the X server, a moment later than the press."""
        def check():
            now = self.focus()
            return now if now[3] == (not popup) and now[2] == popup and (
                name is None or now[0] == name) else None
        return harness.wait_for(check, harness.LOG_TIMEOUT,
                                "the dialog to settle on %s, pop-up %s" % (name, popup))

    def ended(self):
        """The probe's exit code once the dialog has ended (its last answer is "ended")."""
        while True:
            answer = self.answer()
            if answer in ("ended", None):
                return self.program.wait()


class LauncherWithPads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(PROBE):
            raise AssertionError("the pad probe %s has not been built" % PROBE)
        # the server's 1280x1024, then 800x600, 1024x768, 640x480, 1152x864 (all 32 bits)
        cls.session = harness.Session(screen="1280x1024x24").__enter__()
        add_modes(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def open(self, ini_text=None, *args):
        wd = self.session.workdir(ini=ini_text)
        fake_game(wd)
        probe = Probe(self.session, wd, *args)
        self.addCleanup(probe.close)
        wid = harness.wait_for(lambda: (self.session.find_windows(TITLE) or [None])[0],
                               harness.WINDOW_TIMEOUT, "the dialog")
        self.session.activate(wid)
        self.assertEqual(probe.settled("Exit")[:2], ("Exit", False))  # the first focus, no ring
        return probe, wd

    def assert_nothing_started(self, probe, wd):
        self.assertFalse(os.path.exists(os.path.join(wd, "started")))
        self.assertEqual(group_members(probe.program.pid), [])

    def assert_started_with(self, probe, wd, settings):
        harness.wait_for(lambda: os.path.exists(os.path.join(wd, "started")), harness.LOG_TIMEOUT,
                         "the game to start")
        self.assertEqual(harness.read_text(os.path.join(wd, "started")),
                         "args=0\n%s\n%s" % (os.path.realpath(wd), settings))

    def finish(self, probe):
        self.assertEqual(probe.ended(), 0)
        self.assertNotRegex(harness.read_text(os.path.join(probe.workdir, "probe.stderr")),
                            "CRITICAL|WARNING|Error")
        self.assertEqual([l for l in probe.other_lines if l.startswith(("Error", "Warning"))], [])

    def test_a_pad_plugged_in_later_chooses_everything_and_plays(self):
        probe, wd = self.open(harness.launcher_ini("direct3d8", 800, 600, 32, 0))
        pad = probe.plug()
        # up from "Exit" by the screen: Play, the box, the mode list, the driver list, then no
        # further; the ring shows from the first press
        for name in ("Play", "Full screen", "Screen mode", "Video driver", "Video driver"):
            probe.press(pad, "up")
            self.assertEqual(probe.focus(), (name, True, False, True))
        probe.press(pad, "left")  # the first entry already: stays Direct3D
        probe.press(pad, "right", "right", "right")  # OpenGL, Software Renderer, and no further
        probe.press(pad, "left")  # back to OpenGL
        probe.press(pad, "down", "right")  # the mode list: 1024x768x32 after 800x600x32
        probe.press(pad, "down", "a")  # the box: ticked
        probe.press(pad, "down")
        self.assertEqual(probe.focus()[0], "Play")
        probe.press(pad, "a")
        self.finish(probe)
        self.assert_started_with(probe, wd, harness.launcher_ini("opengl", 1024, 768, 32, 1))
        self.assertEqual(ini(wd), harness.launcher_ini("opengl", 1024, 768, 32, 1))

    def test_a_lists_pop_up_chooses_with_a_and_closes_unchanged_with_b(self):
        probe, wd = self.open(harness.launcher_ini("opengl", 1024, 768, 32, 0))
        pad = probe.plug()
        probe.press(pad, "up", "up", "up", "up", "a")  # the driver list's pop-up
        self.assertEqual(probe.settled("Video driver", popup=True)[:3],
                         ("Video driver", True, True))
        probe.press(pad, "down", "a")  # Software Renderer, chosen
        probe.settled("Video driver")
        probe.press(pad, "a", "up", "up")
        probe.settled("Video driver", popup=True)
        probe.press(pad, "b")  # closed: still Software Renderer
        probe.settled("Video driver")
        probe.press(pad, "down", "a")
        probe.settled("Screen mode", popup=True)
        # up and down move within the pop-up only; Back and B close it, the dialog stays
        probe.press(pad, "up", "back")
        probe.settled("Screen mode")
        probe.press(pad, "start")  # Play, from anywhere
        self.finish(probe)
        self.assert_started_with(probe, wd, harness.launcher_ini("software", 1024, 768, 32, 0))

    def test_b_and_back_exit_and_save_with_nothing_started(self):
        # each from a control where A would do something else
        for button, ups, focus in (("b", 3, "Screen mode"), ("back", 1, "Play")):
            with self.subTest(button):
                probe, wd = self.open(harness.launcher_ini("software", 1024, 768, 32, 0))
                pad = probe.plug()
                probe.press(pad, *["up"] * ups)
                self.assertEqual(probe.focus()[0], focus)
                probe.press(pad, "right")  # a change Exit saves (none on a button)
                probe.press(pad, button)
                self.finish(probe)
                width, height = (640, 480) if button == "b" else (1024, 768)
                self.assertEqual(ini(wd), harness.launcher_ini("software", width, height, 32, 0))
                self.assert_nothing_started(probe, wd)

    def test_two_pads_a_pad_there_from_the_start_and_one_pulled_out(self):
        probe, wd = self.open(harness.launcher_ini("opengl", 800, 600, 32, 0), "--pad-at-start")
        probe.press(0, "up")
        self.assertEqual(probe.focus()[0], "Play")
        second = probe.plug()
        self.assertEqual(second, 1)
        # the second pad's stick, pushed up and held: one step, not a storm
        probe.assert_ok(probe.send("axis 1 lefty -32768"))
        self.assertEqual(probe.focus()[0], "Full screen")
        time.sleep(0.3)  # a held stick must not repeat, however long it is held
        probe.assert_ok(probe.send("axis 1 lefty -30000"))
        self.assertEqual(probe.focus()[0], "Full screen")
        probe.assert_ok(probe.send("axis 1 lefty 0"))
        probe.assert_ok(probe.send("unplug 0"))
        probe.press(1, "a")  # the box: unticked
        probe.assert_ok(probe.send("hold 1 down"))
        time.sleep(0.3)
        probe.assert_ok(probe.send("release 1 down"))
        self.assertEqual(probe.focus()[0], "Play")
        probe.press(1, "b")
        self.finish(probe)
        self.assertEqual(ini(wd), harness.launcher_ini("opengl", 800, 600, 32, 1))
        self.assert_nothing_started(probe, wd)

    def test_presses_while_another_window_has_the_focus_do_nothing(self):
        s = self.session
        text = harness.launcher_ini("opengl", 800, 600, 32, 0)
        probe, wd = self.open(text)
        pad = probe.plug()
        popen = subprocess.Popen(["xmessage", "-title", "another window", "another window"],
                                 env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        s.programs.append(harness.Program(popen, wd))
        other = s.wait_window("^another window$")
        s.activate(other)
        harness.wait_for(lambda: not probe.focus()[3], harness.LOG_TIMEOUT,
                         "the dialog to lose the focus")
        probe.press(pad, "up", "start", "b")
        self.assertEqual(probe.focus()[:2], ("Exit", False))
        self.assertTrue(probe.program.running())
        self.assertEqual(ini(wd), text)
        # back in the dialog the pad works again
        s.activate(s.find_windows(TITLE)[0])
        probe.settled("Exit")
        probe.press(pad, "b")
        self.finish(probe)
        self.assert_nothing_started(probe, wd)

    def test_the_error_box_after_play_without_the_game_closes_with_the_pad(self):
        probe, wd = self.open(harness.launcher_ini("opengl", 800, 600, 32, 0))
        os.remove(os.path.join(wd, "zarvik"))
        pad = probe.plug()
        # answered only once the box has closed, after the presses below
        probe.send("press %d start" % pad, answer=False)
        box = harness.wait_for(lambda: (self.session.find_windows("^Error$") or [None])[0],
                               harness.WINDOW_TIMEOUT, "the error box")
        self.session.activate(box)
        probe.press(pad, "up", "down")  # a direction does not close it
        self.assertTrue(probe.program.running())
        self.assertEqual(self.session.find_windows("^Error$"), [box])
        probe.press(pad, "a")
        self.assertEqual(probe.answer(), "ok")  # the press of Start, at last
        self.finish(probe)
        self.assertEqual(ini(wd), harness.launcher_ini("opengl", 800, 600, 32, 0))

    def test_sigterm_and_sigint_still_end_the_launcher_with_its_pads_open(self):
        # SDL would turn them into a quit event nobody reads, had the launcher let it
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal_number):
                probe, wd = self.open(harness.launcher_ini("opengl", 800, 600, 32, 0))
                probe.plug()
                os.kill(probe.program.pid, signal_number)
                self.assertEqual(probe.program.wait(), -signal_number)
                self.assert_nothing_started(probe, wd)


if __name__ == "__main__":
    unittest.main()
