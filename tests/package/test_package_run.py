"""The unpacked package run as a player would: its start command, a temporary HOME, a private X
server. The launcher opens, Play opens the game with either renderer, and both windows carry the
window class the menu entry names and an icon. Nothing is installed into the system."""
import os
import shutil
import subprocess
import tempfile
import unittest

import package
import harness

RENDERERS = (("opengl", r"^Zarvik - \[OpenGL"), ("software", r"^Zarvik - \[Burning"))


class UnpackedPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = package.unpack(package.deb_path())
        cls.command = os.path.join(cls.root, "usr", "games", "zarvik")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def start(self, session, home, *args):
        env = dict(session.env)
        env.pop("XDG_DATA_HOME", None)
        env["HOME"] = home
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = os.path.join(home, "audio.raw")
        popen = subprocess.Popen([self.command] + list(args), env=env, cwd=home,
                                 stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        program = harness.Program(popen, home)
        session.programs.append(program)  # killed with its group, the game too, at the end
        return program

    def assert_named(self, session, wid, what):
        self.assertEqual(session.window_class(wid), harness.zarvik_class(), what)
        icon = session.x("xprop", "-id", str(wid), "_NET_WM_ICON")
        for size in (16, 48):
            self.assertIn("Icon (%d x %d)" % (size, size), icon, what)

    def test_start_command_opens_the_launcher_and_play_opens_the_game(self):
        with harness.Session() as s:
            for driver, caption in RENDERERS:
                with self.subTest(driver):
                    home = tempfile.mkdtemp(prefix="home-")
                    s.dirs.append(home)  # removed with the session
                    folder = os.path.join(home, ".local", "share", "zarvik")
                    os.makedirs(folder)
                    with open(os.path.join(folder, "launcher.ini"), "w") as f:
                        f.write(harness.launcher_ini(driver))
                    program = self.start(s, home)
                    launcher = s.wait_window("^Zarvik Launcher$", program)
                    self.assert_named(s, launcher, "the launcher")
                    s.key(launcher, "Tab", "Return")  # the second control is "Play"
                    self.assertEqual(program.wait(), 0)
                    game = s.game_window(program)  # started by the launcher, which has gone
                    self.assertRegex(s.window_name(game), caption)
                    self.assert_named(s, game, "the game with the %s renderer" % driver)
                    # the window is named before the first frame puts the caption up
                    log = harness.read_text(os.path.join(folder, "log.txt"))
                    self.assertNotIn("Warning: the game window", log)
                    s.key(game, "Escape")
                    s.window_gone(game)

    def test_play_starts_the_game_with_the_saved_choice_and_no_launcher(self):
        with harness.Session() as s:
            home = tempfile.mkdtemp(prefix="home-")
            s.dirs.append(home)
            folder = os.path.join(home, ".local", "share", "zarvik")
            os.makedirs(folder)
            with open(os.path.join(folder, "launcher.ini"), "w") as f:
                f.write(harness.launcher_ini("software"))
            program = self.start(s, home, "--play")
            game = s.game_window(program)
            self.assertRegex(s.window_name(game), r"^Zarvik - \[Burning")
            self.assertEqual(s.geometry(game), (640, 480))
            self.assertEqual(s.find_windows("^Zarvik Launcher$"), [])
            self.assert_named(s, game, "the game started by --play")
            s.key(game, "Escape")
            self.assertEqual(program.wait(), 0)  # the command became the game
            self.assertEqual(harness.read_text(os.path.join(folder, "launcher.ini")),
                             harness.launcher_ini("software"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
