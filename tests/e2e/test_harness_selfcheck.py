"""The harness itself: a server comes up with a window manager and a session bus, and everything
it started is gone after, even what left its process group."""
import os
import unittest

import harness


def buses(env):
    """The session's D-Bus daemons, by their mark."""
    return sorted(pid for pid in harness.tagged_processes(env)
                  if harness.read_text("/proc/%d/comm" % pid).strip() == "dbus-daemon")


class HarnessSelfCheck(unittest.TestCase):
    def test_session_starts_and_cleans_up(self):
        with harness.Session() as s:
            self.assertTrue(s.display.startswith(":"))
            self.assertIn("unix:", s.env["DBUS_SESSION_BUS_ADDRESS"])
            d = s.workdir(ini="[screen]\nwidth=640\n")
            self.assertTrue(os.path.islink(os.path.join(d, "media")))
            self.assertEqual(harness.read_text(os.path.join(d, "launcher.ini")), "[screen]\nwidth=640\n")
            with open(os.path.join(d, "sleeper"), "w") as f:
                # one child in the program's group, one that leaves it as a daemon does
                f.write("#!/bin/sh\nsleep 600 &\nsetsid sleep 601 &\nexec sleep 600\n")
            os.chmod(os.path.join(d, "sleeper"), 0o755)
            program = s.start("sleeper", d, audio=False)

            def daemon_started():
                return [pid for pid in harness.tagged_processes(s.env)
                        if harness.read_text("/proc/%d/cmdline" % pid) == "sleep\0" "601\0"
                        and not program.owns(pid)]
            harness.wait_for(daemon_started, 10, "the sleep that left its group")
            started = harness.tagged_processes(s.env)
            services = [p.pid for p in s.services]
        self.assertFalse(program.running())
        self.assertEqual([pid for pid in services + started if not harness.process_ended(pid)], [])
        self.assertFalse(os.path.exists(d))
        # only what left its group had to be found by its mark
        self.assertEqual([entry.split(" ", 1)[1] for entry in s.left_behind], ["sleep 601"])

    def test_both_programs_use_the_sessions_bus_and_leave_nothing(self):
        with harness.Session() as s:
            d = s.workdir(ini=harness.launcher_ini())
            launcher = s.start("launcher", d, audio=False)
            game = s.start("zarvik", d)
            s.wait_window("^Zarvik Launcher$", launcher)
            wid = s.game_window(game)
            # neither started a bus of its own through the X server
            self.assertEqual(buses(s.env), [s.bus.popen.pid])
            s.close_window(wid)
            self.assertEqual(game.wait(), 0)
        self.assertEqual(s.left_behind, [])


if __name__ == "__main__":
    unittest.main()
