"""The game's sound stream as the desktop's volume controls see it: a PulseAudio server of the
test's own (what PipeWire's PulseAudio server also answers to) and the properties of the game's
stream read back with pactl, with and without a PULSE_PROP of the player's."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness

SETTINGS = "[screen]\ndriver=software\nwidth=640\nheight=480\nbits=32\nfull=0\n"


def sink_inputs(server):
    """Each stream playing on the server, as a dict of its properties."""
    r = subprocess.run(["pactl", "--server", server, "list", "sink-inputs"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True, timeout=30)
    streams = []
    for block in re.split(r"(?m)^Sink Input #\d+$", r.stdout)[1:]:
        streams.append(dict(re.findall(r'(?m)^\s+([\w.]+) = "(.*)"$', block)))
    return streams


class PulseServer:
    """pulseaudio in the foreground, with its runtime and home folders private to the test, a null
    sink to play to, and no wish to leave when idle."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zarvik-pulse-")
        for sub in ("run", "home"):
            os.mkdir(os.path.join(self.dir, sub), 0o700)
        socket = os.path.join(self.dir, "run", "native")
        self.address = "unix:" + socket
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(self.dir, "run"),
                   HOME=os.path.join(self.dir, "home"))
        env.pop("DISPLAY", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.log = open(os.path.join(self.dir, "pulseaudio.log"), "w")
        self.popen = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--log-target=stderr",
             "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % socket,
             "--load=module-null-sink"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            start_new_session=True)
        try:
            harness.wait_for(self.answers, harness.LOG_TIMEOUT, "pulseaudio to start")
        except BaseException:
            self.close()
            raise

    def answers(self):
        if self.popen.poll() is not None:
            raise AssertionError("pulseaudio ended: %s" % harness.read_text(self.log.name))
        return subprocess.run(["pactl", "--server", self.address, "info"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=30).returncode == 0

    def close(self):
        harness.Program(self.popen, None).kill()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class SoundStreamForTheDesktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("pulseaudio", "pactl"):
            if not shutil.which(tool):
                raise AssertionError("%s is missing: scripts/install-deps.sh --tests installs it"
                                     % tool)
        cls.pulse = PulseServer()

    @classmethod
    def tearDownClass(cls):
        cls.pulse.close()

    def test_the_stream_carries_name_role_and_icon_and_keeps_the_players_properties(self):
        icon = harness.identity()["iconName"]
        # the player's PULSE_PROP, and what the stream then says beside the game's names
        cases = [
            (None, {"media.role": "game", "application.icon_name": icon}),
            # a value with a blank, quoted as PulseAudio reads it, kept whole
            ("zarvik.seat='living room'", {"media.role": "game", "application.icon_name": icon,
                                           "zarvik.seat": "living room"}),
            # a key the player sets wins over the game's
            ("media.role=music", {"media.role": "music", "application.icon_name": icon}),
        ]
        with harness.Session() as s:
            for players, expected in cases:
                with self.subTest(players):
                    wd = s.workdir(ini=SETTINGS)
                    env = {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": self.pulse.address}
                    if players is not None:
                        env["PULSE_PROP"] = players
                    game = s.start("zarvik", wd, audio=False, extra_env=env)
                    wid = s.wait_window("^Zarvik - ")

                    def ours():
                        found = [p for p in sink_inputs(self.pulse.address)
                                 if p.get("application.process.id") == str(game.pid)]
                        return found[0] if found else None
                    stream = harness.wait_for(ours, harness.LOG_TIMEOUT, "the game's stream")
                    self.assertEqual(stream.get("application.name"), "Zarvik")
                    self.assertEqual(stream.get("media.name"), "Sound effects and music")
                    for key, value in expected.items():
                        self.assertEqual(stream.get(key), value, key)
                    self.assertNotIn("Error initialising sound",
                                     harness.read_text(os.path.join(wd, "log.txt")))
                    s.key(wid, "Escape")
                    self.assertEqual(game.wait(), 0)


if __name__ == "__main__":
    unittest.main()
