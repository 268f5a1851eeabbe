"""A player who leaves the game window hears nothing from it until they come back."""
import os
import unittest

import harness

AUDIBLE = 300  # the title music at its level peaks far above this in any second
SILENT = 50


class GameAway(unittest.TestCase):
    def test_music_pauses_while_the_window_is_inactive_and_resumes_after(self):
        with harness.Session() as s:
            wd = s.workdir(ini=harness.launcher_ini())
            audio = os.path.join(wd, "audio.raw")
            game = s.start("zarvik", wd)
            wid = s.game_window(game)

            def heard_over(seconds, start=None):
                """Peak of the next `seconds` of the capture (from start, or from now)."""
                begin = harness.audio_seconds(audio) if start is None else start
                harness.wait_for(lambda: harness.audio_seconds(audio) >= begin + seconds,
                                 harness.LOG_TIMEOUT, "%.1f s more of captured sound" % seconds)
                return harness.audio_peak(audio, begin, begin + seconds)

            harness.wait_for(lambda: heard_over(1.0) > AUDIBLE, harness.LOG_TIMEOUT,
                             "the title music")

            s.x("xdotool", "windowminimize", "--sync", str(wid))
            # a pass sees it within a frame or two; a second of the title music is never silent
            harness.wait_for(lambda: heard_over(1.0) < SILENT, harness.LOG_TIMEOUT,
                             "the music to stop")
            self.assertLess(heard_over(2.0), SILENT, "silent while away")
            self.assertTrue(game.running())

            s.activate(wid)
            back = harness.audio_seconds(audio)
            self.assertGreater(heard_over(1.5, back + 0.3), AUDIBLE, "the music is back")

            s.key(wid, "Escape")
            self.assertEqual(game.wait(), 0)
            log = harness.read_text(os.path.join(wd, "log.txt"))
            self.assertEqual([l for l in log.splitlines() if l.startswith(("Error", "Warning"))], [])


if __name__ == "__main__":
    unittest.main()
