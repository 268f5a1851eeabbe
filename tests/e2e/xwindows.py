"""The X calls the harness makes itself, through Xlib: what a window manager and the windows on
the screen say (properties, the focus, the process behind a window), and the requests a pager or a
close box sends the window manager. One connection per test session, kept open while it runs;
an X error (a window that has just gone) makes a call return None, never ends the test run."""
import ctypes
import threading
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xres = ctypes.CDLL("libXRes.so.1")

_ulong, _long, _int, _ptr = ctypes.c_ulong, ctypes.c_long, ctypes.c_int, ctypes.c_void_p

SUCCESS = 0
ANY_PROPERTY_TYPE = 0
CURRENT_TIME = 0
NORMAL_STATE = 1                # WM_STATE of a window the window manager shows
IS_VIEWABLE = 2                 # map_state of a mapped window whose parents are mapped
CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
# how a message to the window manager travels: to whoever redirects the root's children
TO_WINDOW_MANAGER = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
REVERT_TO_PARENT = 2
FROM_PAGER = 2                  # the source a pager or a test names in a request (EWMH)
PID_MASK = 1 << 1               # XRES_CLIENT_ID_PID_MASK


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", _int), ("serial", _ulong), ("send_event", _int), ("display", _ptr),
                ("window", _ulong), ("message_type", _ulong), ("format", _int),
                ("l", _long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", _int), ("xclient", _ClientMessage), ("pad", _long * 24)]


class _ErrorEvent(ctypes.Structure):
    _fields_ = [("type", _int), ("display", _ptr), ("resourceid", _ulong), ("serial", _ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


class _Attributes(ctypes.Structure):
    _fields_ = [("x", _int), ("y", _int), ("width", _int), ("height", _int),
                ("border_width", _int), ("depth", _int), ("visual", _ptr), ("root", _ulong),
                ("class_", _int), ("bit_gravity", _int), ("win_gravity", _int),
                ("backing_store", _int), ("backing_planes", _ulong), ("backing_pixel", _ulong),
                ("save_under", _int), ("colormap", _ulong), ("map_installed", _int),
                ("map_state", _int), ("all_event_masks", _long), ("your_event_mask", _long),
                ("do_not_propagate_mask", _long), ("override_redirect", _int), ("screen", _ptr)]


class _ClientIdSpec(ctypes.Structure):
    _fields_ = [("client", _ulong), ("mask", ctypes.c_uint)]


class _ClientIdValue(ctypes.Structure):
    _fields_ = [("spec", _ClientIdSpec), ("length", _long), ("value", _ptr)]


def _declare(lib, name, result, *args):
    function = getattr(lib, name)
    function.restype = result
    function.argtypes = list(args)


_declare(_x11, "XInitThreads", _int)
_declare(_x11, "XOpenDisplay", _ptr, ctypes.c_char_p)
_declare(_x11, "XCloseDisplay", _int, _ptr)
_declare(_x11, "XDefaultRootWindow", _ulong, _ptr)
_declare(_x11, "XInternAtom", _ulong, _ptr, ctypes.c_char_p, _int)
_declare(_x11, "XGetWindowProperty", _int, _ptr, _ulong, _ulong, _long, _long, _int, _ulong,
         ctypes.POINTER(_ulong), ctypes.POINTER(_int), ctypes.POINTER(_ulong),
         ctypes.POINTER(_ulong), ctypes.POINTER(ctypes.c_void_p))
_declare(_x11, "XDeleteProperty", _int, _ptr, _ulong, _ulong)
_declare(_x11, "XFree", _int, _ptr)
_declare(_x11, "XSendEvent", _int, _ptr, _ulong, _int, _long, ctypes.POINTER(_Event))
_declare(_x11, "XSync", _int, _ptr, _int)
_declare(_x11, "XGetInputFocus", _int, _ptr, ctypes.POINTER(_ulong), ctypes.POINTER(_int))
_declare(_x11, "XSetInputFocus", _int, _ptr, _ulong, _int, _ulong)
_declare(_x11, "XQueryTree", _int, _ptr, _ulong, ctypes.POINTER(_ulong), ctypes.POINTER(_ulong),
         ctypes.POINTER(ctypes.POINTER(_ulong)), ctypes.POINTER(ctypes.c_uint))
_declare(_x11, "XGetWindowAttributes", _int, _ptr, _ulong, ctypes.POINTER(_Attributes))
_declare(_x11, "XCreateSimpleWindow", _ulong, _ptr, _ulong, _int, _int, ctypes.c_uint,
         ctypes.c_uint, ctypes.c_uint, _ulong, _ulong)
_declare(_x11, "XDestroyWindow", _int, _ptr, _ulong)
_declare(_x11, "XGrabKeyboard", _int, _ptr, _ulong, _int, _int, _int, _ulong)
_declare(_x11, "XUngrabKeyboard", _int, _ptr, _ulong)
_declare(_xres, "XResQueryClientIds", _int, _ptr, _long, ctypes.POINTER(_ClientIdSpec),
         ctypes.POINTER(_long), ctypes.POINTER(ctypes.POINTER(_ClientIdValue)))
_declare(_xres, "XResGetClientPid", _int, ctypes.POINTER(_ClientIdValue))
_declare(_xres, "XResClientIdsDestroy", None, _long, ctypes.POINTER(_ClientIdValue))

_x11.XInitThreads()  # each test session's connection may live in a thread of its own

# Xlib's own handler ends the process on the first error; this one notes it for the connection.
_errors = {}
_errors_lock = threading.Lock()


@ctypes.CFUNCTYPE(_int, _ptr, ctypes.POINTER(_ErrorEvent))
def _note_error(display, event):
    with _errors_lock:
        _errors[display] = event.contents.error_code
    return 0


_declare(_x11, "XSetErrorHandler", _ptr, _ptr)
_x11.XSetErrorHandler(ctypes.cast(_note_error, _ptr))


class XError(Exception):
    pass


class Connection:
    def __init__(self, display_name):
        self.dpy = _x11.XOpenDisplay(display_name.encode())
        if not self.dpy:
            raise XError("cannot open display %s" % display_name)
        self.root = _x11.XDefaultRootWindow(self.dpy)
        self.atoms = {}
        self.probe = None  # a window of ours the window manager answers about

    def close(self):
        if self.dpy:
            _x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = _x11.XInternAtom(self.dpy, name.encode(), 0)
        return self.atoms[name]

    def _checked(self):
        """Sends what is queued, waits for the server's answer; False if a request failed."""
        _x11.XSync(self.dpy, 0)
        with _errors_lock:
            return _errors.pop(self.dpy, None) is None

    # -- reading ----------------------------------------------------------------------------------
    def property(self, window, name, longs=4096):
        """The property's items (numbers for 32-bit ones, bytes for 8-bit ones), or None when the
        window or the property is not there."""
        kind, fmt, count, after = _ulong(), _int(), _ulong(), _ulong()
        data = ctypes.c_void_p()
        status = _x11.XGetWindowProperty(self.dpy, window, self.atom(name), 0, longs, 0,
                                         ANY_PROPERTY_TYPE, ctypes.byref(kind), ctypes.byref(fmt),
                                         ctypes.byref(count), ctypes.byref(after),
                                         ctypes.byref(data))
        if not self._checked() or status != SUCCESS or not data.value:
            return None
        try:
            if kind.value == 0:
                return None
            if fmt.value == 32:  # Xlib hands 32-bit items over as longs
                return list(ctypes.cast(data, ctypes.POINTER(_long))[:count.value])
            if fmt.value == 16:
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_short))[:count.value])
            return ctypes.string_at(data, count.value)
        finally:
            _x11.XFree(data)

    def first(self, window, name):
        items = self.property(window, name)
        return items[0] if items else None

    def name(self, window):
        """The title: _NET_WM_NAME as the toolkits set it, else WM_NAME."""
        for prop, encoding in (("_NET_WM_NAME", "utf-8"), ("WM_NAME", "latin-1")):
            value = self.property(window, prop)
            if isinstance(value, bytes):
                return value.decode(encoding, "replace")
        return ""

    def input_focus(self):
        window, revert = _ulong(), _int()
        _x11.XGetInputFocus(self.dpy, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def _tree(self, window):
        """(parent, children) of window, or (None, []) when it has gone."""
        root, parent = _ulong(), _ulong()
        children = ctypes.POINTER(_ulong)()
        count = ctypes.c_uint()
        if not _x11.XQueryTree(self.dpy, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            self._checked()
            return None, []
        try:
            return parent.value, list(children[:count.value])
        finally:
            if children:
                _x11.XFree(children)

    def parent(self, window):
        return self._tree(window)[0]

    def children(self, window):
        return self._tree(window)[1]

    def viewable(self, window):
        attributes = _Attributes()
        ok = _x11.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes))
        if not self._checked() or not ok:
            return False
        return attributes.map_state == IS_VIEWABLE and not attributes.override_redirect

    def focus_within(self, window):
        """Whether the keyboard's focus is window or one of its children (toolkits may focus a
        child of their own)."""
        focus = self.input_focus()
        while focus and focus != self.root:
            if focus == window:
                return True
            focus = self.parent(focus)
        return False

    def pid(self, window):
        """The process whose connection made window (the server knows it for local clients)."""
        spec = _ClientIdSpec(window, PID_MASK)
        count = _long()
        values = ctypes.POINTER(_ClientIdValue)()
        status = _xres.XResQueryClientIds(self.dpy, 1, ctypes.byref(spec), ctypes.byref(count),
                                          ctypes.byref(values))
        if not self._checked() or status != SUCCESS:
            return None
        try:
            for i in range(count.value):
                pid = _xres.XResGetClientPid(ctypes.byref(values[i]))
                if pid > 0:
                    return pid
            return None
        finally:
            _xres.XResClientIdsDestroy(count, values)

    def keyboard_grab_possible(self):
        """Whether this client can take the keyboard now (nobody else holds it)."""
        grab_success, async_mode = 0, 1
        result = _x11.XGrabKeyboard(self.dpy, self.root, 0, async_mode, async_mode, CURRENT_TIME)
        _x11.XUngrabKeyboard(self.dpy, CURRENT_TIME)
        self._checked()
        return result == grab_success

    # -- requests ---------------------------------------------------------------------------------
    def send(self, window, message, data, to_window_manager=True):
        """A 32-bit client message about window: to the window manager (through the root), or to
        the window itself."""
        event = _Event()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom(message)
        event.xclient.format = 32
        for i, value in enumerate(data):
            event.xclient.l[i] = value
        target = self.root if to_window_manager else window
        mask = TO_WINDOW_MANAGER if to_window_manager else NO_EVENT_MASK
        _x11.XSendEvent(self.dpy, target, 0, mask, ctypes.byref(event))
        return self._checked()

    def set_focus(self, window):
        _x11.XSetInputFocus(self.dpy, window, REVERT_TO_PARENT, CURRENT_TIME)
        return self._checked()

    def window_manager_round_trip(self, timeout):
        """Returns once the window manager has handled every event that reached it before this
        call: it answers a frame-extents request for a window of ours, and it answers events in
        the order they came. False if no answer came within timeout seconds."""
        if self.probe is None:
            self.probe = _x11.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1, 1, 0, 0, 0)
        _x11.XDeleteProperty(self.dpy, self.probe, self.atom("_NET_FRAME_EXTENTS"))
        if not self.send(self.probe, "_NET_REQUEST_FRAME_EXTENTS", []):
            return False
        deadline = time.monotonic() + timeout
        while self.property(self.probe, "_NET_FRAME_EXTENTS") is None:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.005)
        return True
