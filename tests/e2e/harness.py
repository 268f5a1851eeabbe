"""Whole-program test harness: a private X server, a fresh working directory, and the staged game.

Every test gets its own Xvfb (display picked by the server itself), a session bus, an openbox
window manager, and temporary working directories holding links to the staged executables and
media. Sound is captured with SDL's disk driver. Every process started here is killed by its
process group when the session closes, and anything else that carries the session's mark after
that, whatever happened in the test.

Input waits for what can be seen: a key or a click goes to a window only once the window manager
shows it, has made it the active one and has handled everything before.
"""
import itertools
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time

import xwindows

GAME_DIR = os.environ.get("ZARVIK_GAME_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "game")
GAME_DIR = os.path.abspath(GAME_DIR)

# Generous limits: these tests must hold on a busy 2-core machine.
WINDOW_TIMEOUT = 90
LOG_TIMEOUT = 60
_identity = None


def identity():
    """What the build names the game by (ids, window class, icon sizes), from the build tree's
    identity.json: ZARVIK_IDENTITY, else the one beside GAME_DIR."""
    global _identity
    if _identity is None:
        path = os.environ.get("ZARVIK_IDENTITY") or os.path.join(os.path.dirname(GAME_DIR),
                                                                  "identity.json")
        with open(path, encoding="utf-8") as f:
            _identity = json.load(f)
    return _identity


def zarvik_class():
    """What xprop says of every window of ours: the desktop file's StartupWMClass."""
    return 'WM_CLASS(STRING) = "%s", "%s"' % (identity()["windowInstance"],
                                               identity()["windowClass"])


# The game's window has no title until its first frame with the title screen up (drawn only while
# the window is the active one); from then on its caption.
GAME_CAPTION = "Zarvik - "
GAME_WINDOW = r"^(%s.*)?$" % GAME_CAPTION


def launcher_ini(driver="software", width=640, height=480, bits=32, full=0, extra=""):
    """launcher.ini's text as the launcher writes it: the [screen] section with its keys in the
    launcher's order, each given value as it is (None leaves the key out), then extra."""
    keys = (("driver", driver), ("width", width), ("height", height), ("bits", bits),
            ("full", full))
    return "[screen]\n" + "".join("%s=%s\n" % (k, v) for k, v in keys if v is not None) + extra


class TimeoutFailure(AssertionError):
    pass


def wait_for(predicate, timeout, what, interval=0.1):
    """Polls predicate until it returns a true value; returns that value or fails."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutFailure("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(interval)


class Program:
    """A started program, its own process group, so children (the game from the launcher) die too.
    Its session is the one it started (its pid): whatever it starts belongs to it as well."""

    def __init__(self, popen, cwd):
        self.popen = popen
        self.pid = popen.pid
        self.cwd = cwd

    def running(self):
        return self.popen.poll() is None

    def owns(self, pid):
        """Whether process pid is this program or one it started."""
        try:
            return pid is not None and os.getsid(pid) == self.pid
        except OSError:
            return False

    def any_left(self):
        """Whether this program or anything it started still runs (the game the launcher started
        runs on after the launcher)."""
        return self.running() or bool(session_members(self.pid))

    def wait(self, timeout=LOG_TIMEOUT):
        """Exit code; fails if the program does not end in time."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutFailure("program %d did not exit within %ss" % (self.pid, timeout))

    def kill(self):
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.popen.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass


def session_members(sid):
    """The pids of the processes in session sid (a program's and whatever it started)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getsid(int(entry)) == sid:
                    found.append(int(entry))
            except OSError:
                pass
    return found


# -- every process a test starts carries its session's mark in its environment ---------------------
TAG = "ZARVIK_E2E_SESSION"
_tags = itertools.count(1)


def tagged(env):
    """env with a mark of its own: every process started with it, and whatever those start, can be
    found by it afterwards (end_tagged), even one that left its process group."""
    env = dict(env)
    env[TAG] = "%d-%d" % (os.getpid(), next(_tags))
    return env


def tagged_processes(env):
    mark = ("%s=%s" % (TAG, env[TAG])).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if mark in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass  # gone, or a zombie
    return found


def process_ended(pid):
    """Whether pid has gone, or ended as a zombie its parent has not reaped yet."""
    stat = read_text("/proc/%d/stat" % pid)
    return not stat or stat.split(") ")[-1][:1] in "ZX"


def end_tagged(env):
    """Kills, by pid, every process still running with env's mark and waits for it to end;
    returns what each was."""
    ended, pids = [], []
    for pid in tagged_processes(env):
        what = read_text("/proc/%d/cmdline" % pid).replace("\0", " ").strip()
        try:
            os.kill(pid, signal.SIGKILL)
            ended.append("%d %s" % (pid, what))
            pids.append(pid)
        except OSError:
            pass
    wait_for(lambda: all(process_ended(pid) for pid in pids), 10, "killed processes to end",
             interval=0.01)
    return ended


def end_service(popen, grace=5):
    """Ends a background process and its group: asked first, so an X server removes its lock
    file and socket, then killed if it has not gone within grace seconds."""
    if popen is None or popen.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 10)):
        try:
            os.killpg(popen.pid, sig)
        except ProcessLookupError:
            return
        try:
            popen.wait(timeout=wait)
            return
        except subprocess.TimeoutExpired:
            pass


def read_line(fd, popen, what, timeout=WINDOW_TIMEOUT):
    """The first line a starting process writes to fd (its display number, its address)."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or popen.poll() is not None:
            raise TimeoutFailure("%s did not start" % what)
        if select.select([fd], [], [], min(left, 0.5))[0]:
            chunk = os.read(fd, 256)
            if not chunk:
                raise TimeoutFailure("%s did not start" % what)
            data += chunk
    return data.decode().strip()


class SessionBus:
    """A D-Bus session bus of the test's own, as a desktop session gives every program it starts.
    Without one, libdbus in the game (through SDL) and in the launcher (through GLib) would start
    a bus of its own through the X server, which outlives the program and the test. Services the
    bus starts on demand run in its process group and end with it."""

    def __init__(self, env):
        read_fd, write_fd = os.pipe()
        try:
            self.popen = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 "--print-address=%d" % write_fd],
                env=env, pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            os.close(write_fd)
            write_fd = None
            self.address = read_line(read_fd, self.popen, "the session bus")
        except BaseException:
            if write_fd is not None:
                os.close(write_fd)
            self.close()
            raise
        finally:
            os.close(read_fd)

    def close(self):
        end_service(getattr(self, "popen", None))


class Session:
    """with Session() as s: wd = s.workdir(); g = s.start("zarvik", wd); wid = s.game_window(g)

    A desktop of the test's own: an X server, a session bus, openbox. Every process of the session
    carries its mark (see tagged); whatever is left of them when the session ends is killed, so a
    test leaves nothing running. A test that needs more of a desktop (an accessibility bus, a sound
    server) starts it with start_service and puts what programs need to find it into env before it
    starts them."""

    def __init__(self, screen="1024x768x24", window_manager=True):
        self.screen = screen
        self.window_manager = window_manager
        self.programs = []
        self.services = []   # background processes (X server, bus, window manager), in start order
        self.dirs = []
        self.display = None
        self.xconn = None
        self.xvfb = self.wm = self.bus = None  # the X server (whichever), openbox, the bus
        self.left_behind = []  # what the last sweep found still running after every known process

    # -- life cycle ---------------------------------------------------------------------------
    def __enter__(self):
        try:
            env = dict(os.environ)
            for name in ("XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
                env.pop(name, None)
            env["NO_AT_BRIDGE"] = "1"  # no accessibility bus for GTK in tests
            self.env = tagged(env)
            self.bus = SessionBus(self.env)
            self.services.append(self.bus.popen)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
            self.display = self.start_x_server()
            self.env["DISPLAY"] = self.display
            self.xconn = xwindows.Connection(self.display)
            self.prime_keyboard()
            self.configure_screen()
            if self.window_manager:
                self.start_window_manager()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            program.kill()
        if self.xconn is not None:
            self.xconn.close()
            self.xconn = None
        for popen in reversed(self.services):
            end_service(popen)
        if hasattr(self, "env"):
            self.left_behind = end_tagged(self.env)
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)
        return False

    def start_service(self, args, pass_fds=()):
        """Starts a background process of the session in a process group of its own, with the
        session's environment; it ends with the session."""
        popen = subprocess.Popen(args, env=self.env, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        self.services.append(popen)
        return popen

    def x_server_command(self, display_fd):
        """The X server, told to pick a free display and write its number to display_fd."""
        return ["Xvfb", "-displayfd", str(display_fd), "-noreset", "-nolisten", "tcp",
                "-screen", "0", self.screen]

    def start_x_server(self):
        """Starts the session's X server; returns its display name."""
        read_fd, write_fd = os.pipe()
        try:
            command = self.x_server_command(write_fd)
            self.xvfb = self.start_service(command, pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            return ":" + read_line(read_fd, self.xvfb, command[0])
        finally:
            if write_fd is not None:
                os.close(write_fd)
            os.close(read_fd)

    def prime_keyboard(self):
        """The first key a test types comes from XTEST's keyboard: the server then sends every
        client a MappingNotify, and openbox answers one by dropping every key binding it holds
        and taking each back, one round trip at a time. An Alt+F4 typed then passes it by. So a
        key nobody uses goes first, before any client but ours is there to see it."""
        self.x("xdotool", "key", "shift", check=True)

    def configure_screen(self):
        """What the screen needs before the window manager starts (monitors, modes)."""

    def start_window_manager(self):
        self.wm = self.start_service(["openbox", "--sm-disable"])

        def answering():
            if self.wm.poll() is not None:
                raise AssertionError("openbox ended with %s at its start" % self.wm.returncode)
            return self.xconn.window_manager_round_trip(0.05)
        # _NET_SUPPORTING_WM_CHECK is there early in its start, but what reaches it before its
        # event loop runs waits there until something else comes: a window mapped then stays
        # unmapped. Only an answer says the loop runs; each request asks again.
        wait_for(answering, WINDOW_TIMEOUT, "openbox to answer", interval=0)

    # -- working directories and programs -------------------------------------------------------
    def workdir(self, ini=None, media=True):
        """A fresh working directory with links to zarvik, launcher and media; ini is launcher.ini
        (text, or bytes written as they are)."""
        d = tempfile.mkdtemp(prefix="zarvik-e2e-")
        self.dirs.append(d)
        for name in ("zarvik", "launcher"):
            if os.path.exists(os.path.join(GAME_DIR, name)):
                os.symlink(os.path.join(GAME_DIR, name), os.path.join(d, name))
        if media:
            os.symlink(os.path.join(GAME_DIR, "media"), os.path.join(d, "media"))
        if ini is not None:
            with open(os.path.join(d, "launcher.ini"), "wb") as f:
                f.write(ini if isinstance(ini, bytes) else ini.encode())
        return d

    def start(self, program, cwd, audio=True, extra_env=None):
        """Starts ./program in cwd. With audio, SDL's disk driver writes the mix to cwd/audio.raw."""
        env = dict(self.env)
        if audio:
            env["SDL_AUDIODRIVER"] = "disk"
            env["SDL_DISKAUDIOFILE"] = os.path.join(cwd, "audio.raw")
        if extra_env:
            env.update(extra_env)
        with open(os.path.join(cwd, program + ".stderr"), "w") as stderr:
            popen = subprocess.Popen([os.path.join(cwd, program)], cwd=cwd, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=stderr, start_new_session=True)
        result = Program(popen, cwd)
        self.programs.append(result)
        return result

    # -- X helpers ------------------------------------------------------------------------------
    def x(self, *args, check=False, timeout=30):
        """Runs an X client on this display and returns its standard output ("" on failure)."""
        r = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=timeout, text=True)
        if check and r.returncode != 0:
            raise AssertionError("%s failed with %d" % (args[0], r.returncode))
        return r.stdout if r.returncode == 0 else ""

    def window_class(self, wid):
        return self.x("xprop", "-id", str(wid), "WM_CLASS").strip()

    def windows(self, name_regex=None, program=None):
        """The top-level windows on the screen, oldest first: those the window manager shows
        (WM_STATE normal), or without one the root's mapped children. With name_regex only those
        whose title it matches, with program only those its processes made."""
        c = self.xconn
        if self.window_manager:
            found = [w for w in (c.property(c.root, "_NET_CLIENT_LIST") or [])
                     if c.first(w, "WM_STATE") == xwindows.NORMAL_STATE]
        else:
            found = [w for w in c.children(c.root) if c.viewable(w)]
        if name_regex is not None:
            found = [w for w in found if re.search(name_regex, c.name(w))]
        if program is not None:
            found = [w for w in found if program.owns(c.pid(w))]
        return found

    def find_windows(self, name_regex):
        return self.windows(name_regex)

    def wait_window(self, name_regex, program=None, timeout=WINDOW_TIMEOUT):
        """The id of the first window on the screen whose title matches name_regex (and that
        program made, if given); fails early once nothing of program runs."""
        def find():
            found = self.windows(name_regex, program)
            if found:
                return found[0]
            if program is not None and not program.any_left():
                raise AssertionError("the program ended with %s before showing a window /%s/"
                                     % (program.popen.poll(), name_regex))
            return None
        try:
            return wait_for(find, timeout, "a window named /%s/" % name_regex)
        except TimeoutFailure as failure:
            raise TimeoutFailure("%s\n%s" % (failure, self.describe(program))) from None

    def game_window(self, game, timeout=WINDOW_TIMEOUT):
        """The game's window once input reaches the game: the window game (or what it started)
        made, the active one, showing the caption the game writes from its first frame with the
        title up. It has no title before that frame, and the game draws no frame while its
        window is not the active one."""
        wid = self.wait_window(GAME_WINDOW, game, timeout)
        self.ready_for_input(wid, timeout)
        try:
            wait_for(lambda: self.xconn.name(wid).startswith(GAME_CAPTION), timeout,
                     "the game's caption")
        except TimeoutFailure as failure:
            raise TimeoutFailure("%s\n%s" % (failure, self.describe(game))) from None
        return wid

    def window_gone(self, wid, timeout=LOG_TIMEOUT):
        wait_for(lambda: wid not in self.windows(), timeout, "window %d to close" % wid)

    def window_name(self, wid):
        return self.xconn.name(wid)

    def geometry(self, wid):
        """(width, height) of the window's client area."""
        out = self.x("xwininfo", "-id", str(wid))
        w = re.search(r"Width:\s+(\d+)", out)
        h = re.search(r"Height:\s+(\d+)", out)
        return (int(w.group(1)), int(h.group(1))) if w and h else None

    def ready_for_input(self, wid, timeout=WINDOW_TIMEOUT):
        """Waits until keys and clicks reach wid. With a window manager: the window shown, the
        active one (asked for once, as a pager asks, if it is not), the keyboard's focus in it,
        and the window manager done with every event that came before. Without one, the focus is
        set on the window directly."""
        c = self.xconn
        if not self.window_manager:
            c.set_focus(wid)
            wait_for(lambda: c.focus_within(wid), timeout, "the focus in window %d" % wid)
            return
        def settled():
            return (c.first(wid, "WM_STATE") == xwindows.NORMAL_STATE
                    and c.first(c.root, "_NET_ACTIVE_WINDOW") == wid and c.focus_within(wid))
        if not settled():
            c.send(wid, "_NET_ACTIVE_WINDOW", [xwindows.FROM_PAGER, xwindows.CURRENT_TIME, 0])
        try:
            wait_for(settled, timeout, "window %d active with the focus" % wid)
            if not c.window_manager_round_trip(timeout):
                raise TimeoutFailure("openbox did not answer within %ss" % timeout)
        except TimeoutFailure as failure:
            raise TimeoutFailure("%s\n%s" % (failure, self.describe())) from None

    activate = ready_for_input

    def key(self, wid, *keys):
        """Types each key into the window (xdotool names: Escape, space, Return, Tab, a)."""
        self.ready_for_input(wid)
        for k in keys:
            self.x("xdotool", "key", "--clearmodifiers", k)

    def click(self, wid, button=1):
        self.ready_for_input(wid)
        self.x("xdotool", "mousemove", "--sync", "--window", str(wid), "50", "50")
        self.x("xdotool", "click", str(button))

    def close_window(self, wid):
        """Asks the window to close as its close box does: the window manager is asked
        (_NET_CLOSE_WINDOW) and sends the window WM_DELETE_WINDOW; without one, the harness sends
        that itself."""
        c = self.xconn
        if self.window_manager:
            wait_for(lambda: wid in self.windows(), WINDOW_TIMEOUT,
                     "window %d shown by openbox" % wid)
            c.send(wid, "_NET_CLOSE_WINDOW", [xwindows.CURRENT_TIME, xwindows.FROM_PAGER])
        else:
            c.send(wid, "WM_PROTOCOLS", [c.atom("WM_DELETE_WINDOW"), xwindows.CURRENT_TIME],
                   to_window_manager=False)

    def describe(self, program=None):
        """What a failed wait needs to be understood afterwards: the windows the window manager
        knows with their names, the focus, and the program's state, log and standard error."""
        c = self.xconn
        lines = ["display %s, focus 0x%x, active %s" % (
            self.display, c.input_focus(), c.property(c.root, "_NET_ACTIVE_WINDOW"))]
        lines.extend("%s running: %s" % (p.args[0], p.poll() is None) for p in self.services)
        for wid in c.property(c.root, "_NET_CLIENT_LIST") or []:
            lines.append("client 0x%x %r state %s pid %s" % (wid, c.name(wid),
                                                             c.first(wid, "WM_STATE"), c.pid(wid)))
        if program is not None:
            lines.append("program %d running: %s" % (program.pid, program.running()))
            for pid in session_members(program.pid):
                try:
                    tasks = sorted(os.listdir("/proc/%d/task" % pid))
                except OSError:
                    tasks = []
                for task in tasks:
                    stat = read_text("/proc/%d/task/%s/stat" % (pid, task)).split(") ")[-1][:1]
                    wchan = read_text("/proc/%d/task/%s/wchan" % (pid, task))
                    comm = read_text("/proc/%d/task/%s/comm" % (pid, task)).strip()
                    lines.append("  %d thread %s %s state %s in %s" % (pid, task, comm, stat,
                                                                      wchan or "?"))
            for name in ("log.txt", os.path.basename(program.popen.args[0]) + ".stderr"):
                tail = read_text(os.path.join(program.cwd, name)).splitlines()[-12:]
                lines.append("%s (last lines):" % name)
                lines.extend("  " + t for t in tail)
        return "\n".join(lines)

    def screenshot(self, path):
        """The whole X screen as PNG (driver screenshots of OpenGL come back black under Xvfb)."""
        self.x("import", "-window", "root", path, check=True, timeout=60)
        return path


# -- files a test writes and reads -----------------------------------------------------------------
def from_deleted_dir(cwd, program):
    """Writes cwd/from-deleted-dir, a script that runs cwd's program in a working directory it has
    just removed, and returns its name, for Session.start."""
    name = "from-deleted-dir"
    with open(os.path.join(cwd, name), "w") as f:
        f.write('#!/bin/sh\nhere=$(pwd)\nmkdir gone && cd gone && rmdir "$here/gone" && '
                'exec "$here/%s"\n' % program)
    os.chmod(os.path.join(cwd, name), 0o755)
    return name


def read_text(path):
    try:
        with open(path, "r", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def wait_log(cwd, text, timeout=LOG_TIMEOUT, name="log.txt"):
    """Waits until the game's log holds text; returns the whole log."""
    return wait_for(lambda: (lambda t: t if text in t else None)(read_text(os.path.join(cwd, name))),
                    timeout, "%r in %s" % (text, name))


def log_count(cwd, text, name="log.txt"):
    return read_text(os.path.join(cwd, name)).count(text)


def audio_samples(path, start_seconds=0.0, end_seconds=None):
    """Signed 16-bit stereo samples at 44.1 kHz from an SDL disk-driver capture, as a flat list."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return []
    frame = 4
    begin = int(start_seconds * 44100) * frame
    end = len(data) if end_seconds is None else min(len(data), int(end_seconds * 44100) * frame)
    chunk = data[begin:end]
    chunk = chunk[:len(chunk) - len(chunk) % 2]
    return list(struct.unpack("<%dh" % (len(chunk) // 2), chunk))


def audio_peak(path, start_seconds=0.0, end_seconds=None):
    samples = audio_samples(path, start_seconds, end_seconds)
    return max((abs(s) for s in samples), default=0)


def audio_seconds(path):
    try:
        return os.path.getsize(path) / (44100 * 4)
    except OSError:
        return 0.0
