"""Driving a program's windows from outside, as a person would, on an X
server of our own: Xvfb with the openbox window manager, the mouse and the
keys of xdotool, windows found by their titles (xdotool search, xprop), the
controls inside them from the program's screen map (platform/ui/QtScreenMap.h),
and pictures of the whole screen.

Every wait is for an event (a window, a control's state, a file) within a
generous bound that the failure message states; nothing sleeps a fixed time.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

# Bounds, in seconds, for a loaded 2-core machine.
WINDOW_BOUND = 60
STEP_BOUND = 60
MAP_BOUND = 30


class DriveError(AssertionError):
    pass


def wait_until(test, bound, what, pause=0.05):
    """Calls test until it returns something true; its value. Fails naming
    what was awaited and the bound."""
    end = time.monotonic() + bound
    last_error = None
    while True:
        try:
            value = test()
            if value:
                return value
        except DriveError as e:
            last_error = e
        if time.monotonic() > end:
            extra = f" ({last_error})" if last_error else ""
            raise DriveError(f"{what}: not within {bound} s{extra}")
        time.sleep(pause)


class XServer:
    """An Xvfb display with openbox on it, for the length of a with block."""

    def __init__(self, size="1280x1024x24"):
        self.size = size
        self.display = None
        self.procs = []
        self.home = tempfile.mkdtemp(prefix="vessa-x-")

    def __enter__(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", self.size, "-nolisten", "tcp",
                                 "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        os.close(write)
        self.procs.append(xvfb)
        number = b""
        with os.fdopen(read, "rb") as r:
            while not number.endswith(b"\n"):
                c = r.read(1)
                if not c:
                    raise DriveError("Xvfb ended without naming its display")
                number += c
        self.display = ":" + number.decode().strip()
        env = self.env()
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(wm)
        # The window manager is there once it names itself on the root window.
        wait_until(lambda: b"window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), WINDOW_BOUND,
                   "openbox taking the screen")
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def env(self, extra=None):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("WAYLAND_DISPLAY", None)
        if extra:
            e.update(extra)
        return e

    def run(self, args, check=False):
        r = subprocess.run(args, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=STEP_BOUND)
        if check and r.returncode != 0:
            raise DriveError(f"{' '.join(args)}: {r.stderr.decode(errors='replace')}")
        return r.stdout

    # ---- input
    def xdo(self, *args):
        self.run(["xdotool", *[str(a) for a in args]], check=True)

    def move(self, x, y):
        self.xdo("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1, double=False):
        self.move(x, y)
        if double:
            self.xdo("click", "--repeat", 2, "--delay", 80, button)
        else:
            self.xdo("click", button)

    def drag(self, x1, y1, x2, y2, steps=12):
        self.move(x1, y1)
        self.xdo("mousedown", 1)
        for i in range(1, steps + 1):
            self.move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps)
            time.sleep(0.03)  # pacing of a hand, not a wait for an event
        self.xdo("mouseup", 1)

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdo("type", "--delay", 40, text)

    # ---- windows by title
    def window_ids(self, title_regex):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", title_regex])
        return [int(w) for w in out.split()]

    def window_title(self, wid):
        out = self.run(["xprop", "-id", str(wid), "_NET_WM_NAME"]).decode("utf-8", errors="replace")
        m = re.search(r'= "(.*)"', out)
        return m.group(1) if m else ""

    def wait_window(self, title_regex, bound=WINDOW_BOUND):
        return wait_until(lambda: self.window_ids(title_regex), bound, f"a window titled /{title_regex}/")[0]

    def describe_windows(self):
        """What the X server and its window manager hold, for a failure's message."""
        wm = self.procs[1] if len(self.procs) > 1 else None
        wm_state = "openbox running" if wm and wm.poll() is None else f"openbox ended ({wm and wm.returncode})"
        clients = self.run(["xprop", "-root", "_NET_CLIENT_LIST"]).decode(errors="replace").strip()
        tree = self.run(["xwininfo", "-root", "-children"]).decode(errors="replace").strip().splitlines()
        return f"{wm_state}; {clients}; top windows: " + " | ".join(line.strip() for line in tree[-12:])

    def wait_no_window(self, title_regex, bound=WINDOW_BOUND):
        wait_until(lambda: not self.window_ids(title_regex), bound, f"the window /{title_regex}/ closing")

    def screenshot(self, tool, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # On this display whatever platform the caller's Qt programs use.
        r = subprocess.run([tool, path], env=self.env({"QT_QPA_PLATFORM": "xcb"}), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=STEP_BOUND)
        if r.returncode != 0:
            raise DriveError(f"no screenshot {path}: {r.stderr.decode(errors='replace')}")


class Entry:
    def __init__(self, fields, window):
        self.kind = fields[0]
        self.window = window or self
        if self.kind == "window":
            self.winid = int(fields[1])
            self.depth = 0
        else:
            self.winid = None
            self.depth = int(fields[1])
        self.cls, self.name = fields[2], fields[3]
        self.x, self.y, self.w, self.h = (int(v) for v in fields[4:8])
        self.state = [] if fields[8] == "-" else fields[8].split(",")
        self.text = unescape("\t".join(fields[9:]))
        self.parent = None  # the widget (or window) above
        self.owner = None   # an item's widget

    @property
    def center(self):
        return self.x + self.w // 2, self.y + self.h // 2

    def inside(self, other):
        p = self.parent if self.kind != "item" else self.owner
        while p is not None:
            if p is other:
                return True
            p = p.parent
        return False

    def __repr__(self):
        return f"<{self.kind} {self.cls} {self.name!r} {self.x},{self.y} {self.w}x{self.h} {self.state} {self.text[:40]!r}>"


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"t": "\t", "n": "\n", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class ScreenMap:
    def __init__(self, text):
        self.entries = []
        window = None
        stack = []
        for line in text.splitlines():
            fields = line.split("\t")
            if len(fields) < 9:
                continue
            e = Entry(fields, window)
            if e.kind == "window":
                window = e
                e.window = e
                stack = [e]
            elif e.kind == "widget":
                del stack[e.depth:]
                e.parent = stack[-1] if stack else window
                stack.append(e)
            else:
                e.owner = stack[e.depth] if e.depth < len(stack) else (stack[-1] if stack else window)
                e.parent = e.owner
            self.entries.append(e)

    def windows(self):
        return [e for e in self.entries if e.kind == "window"]

    def find_all(self, kind=None, name=None, cls=None, text=None, within=None, state=None, window=None, where=None):
        """The entries that fit every test given; text may be a callable,
        where a test of the whole entry."""
        out = []
        for e in self.entries:
            if where is not None and not where(e):
                continue
            if kind and e.kind != kind:
                continue
            if name is not None and e.name != name:
                continue
            if cls is not None and not e.cls.endswith(cls):
                continue
            if text is not None and not (text(e.text) if callable(text) else e.text == text):
                continue
            if state is not None and state not in e.state:
                continue
            if window is not None and e.window is not window:
                continue
            if within is not None and not e.inside(within):
                continue
            out.append(e)
        return out

    def find(self, **kw):
        found = self.find_all(**kw)
        return found[0] if found else None

    def window(self, name=None, cls=None, title=None):
        for w in self.windows():
            if name is not None and w.name != name:
                continue
            if cls is not None and not w.cls.endswith(cls):
                continue
            if title is not None and not re.search(title, w.text):
                continue
            return w
        return None


class Program:
    """A program started on the X server with its screen map on."""

    def __init__(self, x, args, env=None, log=None):
        self.x = x
        self.map_file = os.path.join(x.home, f"map-{os.getpid()}-{time.monotonic_ns()}")
        e = {"VESSA_SCREEN_MAP": self.map_file, "QT_QPA_PLATFORM": "xcb"}
        if env:
            e.update(env)
        self.log = open(log, "ab") if log else subprocess.DEVNULL
        self.proc = subprocess.Popen(args, env=x.env(e), stdout=self.log, stderr=self.log, start_new_session=True)

    def alive(self):
        return self.proc.poll() is None

    def map(self, bound=MAP_BOUND):
        ask = self.map_file + ".ask"
        with open(ask, "w"):
            pass

        def answered():
            if not self.alive():
                raise DriveError(f"the program ended with status {self.proc.returncode}")
            return not os.path.exists(ask)

        wait_until(answered, bound, "the program's screen map", pause=0.02)
        with open(self.map_file, encoding="utf-8") as f:
            return ScreenMap(f.read())

    def wait(self, find, bound=STEP_BOUND, what="the screen"):
        """Asks for maps until find(map) gives something; that."""
        return wait_until(lambda: find(self.map()), bound, what, pause=0.1)

    def end(self, bound=WINDOW_BOUND):
        try:
            return self.proc.wait(bound)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
            raise DriveError(f"the program did not end within {bound} s")
        finally:
            if self.log is not subprocess.DEVNULL:
                self.log.close()

    def kill(self):
        if self.alive():
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
