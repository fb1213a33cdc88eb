#!/usr/bin/python3
"""A private X desktop: Xvfb, optionally a window manager (openbox) and a D-Bus
session, and what is needed to look at and drive the programs that run there.
The end-to-end tests and the benchmarks use it; it needs nothing beyond Debian's
/usr/bin/python3 with python3-xlib, and the tools in tools/packages.txt.

Use from Python
---------------

    from desktop import Desktop, poll

    with Desktop(window_manager="openbox", dbus=True) as desktop:   # start() ... close()
        proc = desktop.spawn("program", ["/path/to/program"])        # env: desktop.env
        window = desktop.find_window("一百以内加减法练习", timeout=30)
        x, y, width, height = window["geometry"]                      # client area on screen
        png = desktop.screenshot((x, y, width, height))               # bytes of a PNG
        desktop.key("Tab"); desktop.type("12"); desktop.click(x + 5, y + 5)

Desktop(screen="1280x1024x24", window_manager="openbox" | None, dbus=True,
        accessibility=False, env=None, path=PATH, xvfb_args=(), keep=False,
        watchdog=True, require=(), press_focuses=False)
                     env: variables added to the desktop's environment; path: its
                     PATH; require: more tools that must be on it (start() names
                     what is missing); keep: leave the folder dir on close();
                     watchdog: end everything should the caller be killed;
                     press_focuses: openbox focuses and raises a window on a
                     press on it (client area, title bar, border or close box)
                     as its own default configuration does, the button still
                     down; without it only the program asks for the focus
    start()          starts Xvfb (display number chosen by Xvfb through -displayfd,
                     or taken from JIAJIAN_X_DISPLAYS, see below), then the D-Bus
                     session bus (a dbus-daemon of its own) when dbus, the AT-SPI
                     bus in it when accessibility, then the window manager, and
                     waits until each is ready (no fixed sleeps: the window manager
                     is ready when _NET_SUPPORTING_WM_CHECK on the root names a
                     window that names itself).  Returns self.
    display          ":N"
    env              the environment to run a program in: DISPLAY, a private HOME
                     and XDG_RUNTIME_DIR, LANG=C.UTF-8, DBUS_SESSION_BUS_ADDRESS (a
                     dead address when there is no bus, so nothing autolaunches
                     one), PATH, the sanitizer options of the caller, env given.
    dir              a private folder for logs and files (removed by close())
    spawn(name, argv, env=None, **popen)   starts a program in the desktop (its
                     output goes to dir/name.log); it is ended by close()
    end(proc)        ends one spawned program (TERM, then KILL) and waits for it
    run(argv, check=True, timeout=20, binary=False)   runs a short tool, returns
                     its output
    close()          ends what start() and spawn() started, newest first, then any
                     process that carries this desktop's marker (those the session
                     bus started for it), by PID; removes dir unless keep
    logs()           the tails of the logs, for a failure report

  Windows (read through python3-xlib):
    client_windows()        top-level windows: the window manager's
                            _NET_CLIENT_LIST, or the root's children without one
    active_window()         _NET_ACTIVE_WINDOW, 0 when none
    window(wid)             a dict: id, name, pid, wm_class, geometry (x, y, width,
                            height of the window itself on the screen), viewable,
                            state and actions (sets of atom names), motif (the
                            _MOTIF_WM_HINTS numbers), frame (left, right, top,
                            bottom); raises WindowGone when the window has gone
    property(wid, name)     one property: str for texts, list of int otherwise,
                            None when not set
    windows_of(pid)         window(...) of each top-level window of a process
    find_window(name, timeout=10, pid=None)   waits for a mapped top-level window
                            of that title (and process), returns window(...)
  Pictures:
    screenshot(area=None)   a PNG of (x, y, width, height) of the screen, or all
    save_screenshot(path, area=None)
  Input (xdotool):
    key(*keys), type(text), pointer(), move_pointer(x, y), click(x, y),
    activate(wid), move_pointer_away()

poll(what, probe, check=bool, timeout=10, interval=0.05, pump=None) calls probe()
until check() accepts what it returned; it raises Failure when time is up.

Use across processes (a CTest fixture)
--------------------------------------

    desktop.py start STATEFILE [--window-manager openbox|none] [--dbus]
                     [--accessibility] [--screen WxHxD] [--keep]
        starts a desktop and returns while it keeps running; STATEFILE (JSON)
        holds the display, the folder, the environment and the PIDs of exactly
        what was started
    desktop.py run STATEFILE -- PROGRAM [ARG...]
        runs a program in that desktop's environment and returns its status
    desktop.py env STATEFILE
        prints the environment as shell assignments (for eval)
    desktop.py stop STATEFILE
        ends exactly those processes (each checked to still carry the desktop's
        marker, so a reused PID is left alone) and what the bus started for
        them, removes the folder and STATEFILE; a missing STATEFILE is no error

From Python, Desktop.attach(STATEFILE) gives a Desktop for a running one: its
windows, pictures and input, and spawn(); close() then ends only what it spawned.

Display numbers
---------------
By default Xvfb picks the first free display itself (-displayfd).  On a machine
that hands out displays, JIAJIAN_X_DISPLAYS=FIRST-LAST (e.g. 200-299) makes the
desktop try only those numbers, in order.

Every process started here carries a marker in its environment, so that those
started on our behalf by others (the session bus starts at-spi-bus-launcher,
which starts a second dbus-daemon and at-spi2-registryd) are ended by their PIDs
too.  With watchdog, a helper outside the caller's process tree does the same if
the caller is killed.
"""

import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zlib

MARKER_VARIABLE = "JIAJIAN_DESKTOP_SESSION"
DISPLAYS_VARIABLE = "JIAJIAN_X_DISPLAYS"
PATH = "/usr/bin:/bin"
VERBOSE = bool(os.environ.get("JIAJIAN_E2E_VERBOSE"))  # log each wait and each slow tool
SANITIZER_VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS")


class Failure(AssertionError):
    """What was looked at did not do what it should."""


class NotYet(Exception):
    """What a poll waits for is not there (yet)."""


class WindowGone(NotYet):
    """The window asked about has been destroyed."""


class SetupError(RuntimeError):
    """The desktop could not be set up."""


def poll(what, probe, check=bool, timeout=10.0, interval=0.05, pump=None):
    """Calls probe() until check() accepts what it returned, or the time is up.

    Returns the accepted observation; raises Failure with the last one.  A probe
    that raises anything but Failure counts as an observation of that error
    (windows come and go while a program switches between them)."""
    deadline = time.monotonic() + timeout
    observed = None
    while True:
        if pump:
            pump()
        try:
            observed = probe()
            if check(observed):
                return observed
        except Failure:
            raise
        except Exception as error:  # noqa: BLE001 - a transient state is retried
            observed = f"<{type(error).__name__}: {error}>"
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}; last seen: {observed!r}")
        time.sleep(interval)


# --- processes -------------------------------------------------------------

def _carries(pid, marker):
    try:
        with open(f"/proc/{pid}/environ", "rb") as file:
            return f"{MARKER_VARIABLE}={marker}".encode() in file.read().split(b"\0")
    except OSError:
        return False


def _marked_pids(marker):
    return [int(name) for name in os.listdir("/proc")
            if name.isdigit() and int(name) != os.getpid() and _carries(name, marker)]


def end_pids(pids, marker, grace=3.0):
    """Ends those processes that still carry the marker: TERM, then KILL.

    Returns those that outlived SIGKILL."""
    pids = [pid for pid in pids if _carries(pid, marker)]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while pids and time.monotonic() < deadline:
            time.sleep(0.02)
            pids = [pid for pid in pids if _carries(pid, marker) and not _zombie(pid)]
        if not pids:
            return []
    return pids


def end_marked(marker, grace=3.0):
    """Ends every process whose environment carries the marker."""
    return end_pids(_marked_pids(marker), marker, grace)


def _zombie(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as file:
            return file.read().rpartition(b")")[2].split()[0] == b"Z"
    except (OSError, IndexError):
        return True


def _watchdog_main(marker, workdir, keep):
    """Runs detached from the caller; when the caller's end of stdin closes (it
    ended, normally or killed), ends what is left and removes the files."""
    if os.fork():
        os._exit(0)
    os.setsid()
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass
    end_marked(marker)
    if keep != "keep":
        shutil.rmtree(workdir, ignore_errors=True)
    os._exit(0)


def _line_from(read_end, proc, timeout=15):
    """The first line a starting server writes to the pipe it was handed (its
    display number, its bus address); closes the pipe. Less when the server
    ends or the time runs out first."""
    answer = b""
    deadline = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < deadline and not answer.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 0.2)
        if ready:
            chunk = os.read(read_end, 4096)
            if not chunk:
                break
            answer += chunk
    os.close(read_end)
    return answer


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except OSError:
        return None


def _display_numbers():
    """The display numbers to try, or [None] to let Xvfb choose."""
    pinned = os.environ.get(DISPLAYS_VARIABLE, "").strip()
    if not pinned:
        return [None]
    first, sep, last = pinned.partition("-")
    try:
        numbers = range(int(first), int(last if sep else first) + 1)
    except ValueError:
        raise SetupError(f"{DISPLAYS_VARIABLE}={pinned!r}: write FIRST-LAST, such as 200-299") from None
    if not numbers:
        raise SetupError(f"{DISPLAYS_VARIABLE}={pinned!r} holds no display number")
    return list(numbers)


# --- the desktop -------------------------------------------------------------

class Desktop:
    """Xvfb, optionally a D-Bus session (with the accessibility bus) and a window manager."""

    def __init__(self, screen="1280x1024x24", window_manager="openbox", dbus=True, accessibility=False,
                 env=None, path=PATH, xvfb_args=(), keep=False, watchdog=True, require=(), press_focuses=False):
        if window_manager not in (None, "openbox"):
            raise SetupError(f"unknown window manager {window_manager!r}")
        self.screen = screen
        self.window_manager = window_manager
        self.dbus = dbus or accessibility
        self.accessibility = accessibility
        self.extra_env = dict(env or {})
        self.path = path
        self.xvfb_args = list(xvfb_args)
        self.keep = keep
        self.watchdog = watchdog
        self.require = list(require)
        self.press_focuses = press_focuses
        self.marker = uuid.uuid4().hex
        self.dir = None
        self.display = None
        self.env = None
        self.procs = []  # (name, Popen) in start order: what this object ends in close()
        self._started_pids = []  # what start() started, for a state file
        self._owns_session = True
        self._watchdog = None
        self._x = None
        self._atoms = {}
        self._atom_names = {}

    # --- starting and ending -----------------------------------------------

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        tools = ["Xvfb"] + (["dbus-daemon"] if self.dbus else []) + (["openbox"] if self.window_manager else [])
        tools += (["dbus-send"] if self.accessibility else []) + self.require
        missing = [tool for tool in tools if not shutil.which(tool, path=self.path)]
        if missing:
            raise SetupError(f"missing tools: {', '.join(missing)} (install the packages in tools/packages.txt)")
        self.dir = tempfile.mkdtemp(prefix="jiajian-desktop-")
        try:
            if self.watchdog:
                self._start_watchdog()
            self.env = self._base_env()
            self._start_xvfb()
            self.env["DISPLAY"] = self.display
            if self.dbus:
                self._start_bus()
            if self.accessibility:
                self._start_accessibility_bus()
            if self.window_manager == "openbox":
                self._start_openbox()
        except BaseException:
            self.close()
            raise
        self._started_pids = [proc.pid for _, proc in self.procs]
        return self

    def _base_env(self):
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        env = {
            "PATH": self.path,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "GSETTINGS_BACKEND": "memory",
            # An address nobody listens on, so that nothing autolaunches a bus
            # through the X server; replaced by the session bus's when there is one.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.dir, "no-bus"),
        }
        env.update({name: os.environ[name] for name in SANITIZER_VARIABLES if name in os.environ})
        env.update(self.extra_env)
        env[MARKER_VARIABLE] = self.marker
        return env

    def _start_watchdog(self):
        helper = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--watchdog", self.marker, self.dir,
             "keep" if self.keep else "remove"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        helper.wait(timeout=10)  # the watchdog itself lives on, detached
        self._watchdog = helper.stdin

    def _start_xvfb(self):
        tried = []
        for number in _display_numbers():
            read_end, write_end = os.pipe()
            argv = ["Xvfb"] + ([f":{number}"] if number is not None else []) + [
                "-displayfd", str(write_end), "-screen", "0", self.screen, "-noreset", "-nolisten", "tcp",
                *self.xvfb_args]
            proc = self.spawn("xvfb", argv, env=self.env, pass_fds=(write_end,))
            os.close(write_end)
            answer = _line_from(read_end, proc)
            if answer.strip().isdigit() and proc.poll() is None:
                self.display = f":{answer.strip().decode()}"
                return
            tried.append(number)
            self.end(proc)  # that display was taken; try the next
            self.procs.remove(("xvfb", proc))
        where = "any free display" if tried == [None] else f"displays {tried[0]}-{tried[-1]}"
        raise SetupError(f"Xvfb did not start on {where}: {(_read(os.path.join(self.dir, 'xvfb.log')) or '')[-800:]}")

    def _start_bus(self):
        read_end, write_end = os.pipe()
        proc = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                   f"--print-address={write_end}"], pass_fds=(write_end,))
        os.close(write_end)
        answer = _line_from(read_end, proc)
        if not answer.strip() or proc.poll() is not None:
            raise SetupError(f"the session bus did not start: {_read(os.path.join(self.dir, 'dbus.log'))}")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = answer.strip().decode()

    def _start_accessibility_bus(self):
        # The way an assistive tool starts it: asking the session bus for its
        # address makes D-Bus start at-spi-bus-launcher, which starts that bus.
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                  "org.a11y.Bus.GetAddress"], timeout=30)

    def _start_openbox(self):
        config = os.path.join(self.dir, "openbox-rc.xml")
        with open(config, "w", encoding="utf-8") as file:
            file.write(OPENBOX_CONFIG.replace("<!--press-->", PRESS_FOCUSES if self.press_focuses else ""))
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", config])
        poll("openbox to manage the screen", self.window_manager_ready, timeout=15)

    def window_manager_ready(self):
        """Whether an EWMH window manager runs: the root's _NET_SUPPORTING_WM_CHECK
        names a window whose own property names itself."""
        check = self.property(self._root().id, "_NET_SUPPORTING_WM_CHECK")
        if not check:
            return False
        try:
            return self.property(check[0], "_NET_SUPPORTING_WM_CHECK") == check[:1]
        except WindowGone:
            return False

    def spawn(self, name, argv, env=None, **options):
        """Starts a program in the desktop, its output in dir/name.log."""
        env = dict(env if env is not None else self.env)
        env[MARKER_VARIABLE] = self.marker
        with open(os.path.join(self.dir, f"{name}.log"), "ab") as log:
            proc = subprocess.Popen(
                argv, env=env, stdin=options.pop("stdin", subprocess.DEVNULL),
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True, **options)
        self.procs.append((name, proc))
        return proc

    def run(self, argv, check=True, timeout=20, binary=False):
        """Runs a short tool in the desktop and returns what it printed."""
        start = time.monotonic()
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=timeout, check=False)
        if VERBOSE and time.monotonic() - start > 0.2:
            print(f"  {time.monotonic() - start:5.2f} s  {' '.join(argv)}", flush=True)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout if binary else result.stdout.decode("utf-8", errors="replace")

    @staticmethod
    def end(proc, grace=3.0):
        """Ends a spawned program and its process group: TERM, then KILL."""
        if proc.poll() is not None:
            return
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=grace)
                return
            except subprocess.TimeoutExpired:
                pass
        proc.wait(timeout=grace)

    def close(self):
        """Ends what this desktop started, newest first, then anything else marked."""
        leftovers = []
        try:
            if self._x is not None:
                try:
                    self._x.close()
                except Exception:  # noqa: BLE001 - the server may be gone already
                    pass
                self._x = None
            for _, proc in reversed(self.procs):
                self.end(proc)
            if self._owns_session:
                leftovers = end_marked(self.marker)
        finally:
            if self._watchdog:
                self._watchdog.close()  # the watchdog sweeps once more and removes the files
                self._watchdog = None
            elif self._owns_session and not self.keep and self.dir:
                shutil.rmtree(self.dir, ignore_errors=True)
        if leftovers:
            raise SetupError(f"processes of the desktop survived SIGKILL: {leftovers}")

    def logs(self):
        """The desktop's logs, for a failure report."""
        text = []
        for name in sorted(os.listdir(self.dir)):
            if name.endswith(".log"):
                content = _read(os.path.join(self.dir, name)) or ""
                if content.strip():
                    text.append(f"--- {name}\n{content[-4000:]}")
        return "\n".join(text)

    # --- across processes --------------------------------------------------

    def save_state(self, path):
        state = {"display": self.display, "dir": self.dir, "marker": self.marker, "keep": self.keep,
                 "window_manager": self.window_manager, "pids": self._started_pids, "env": self.env}
        temporary = f"{path}.new"
        with open(temporary, "w", encoding="utf-8") as file:
            json.dump(state, file, indent=1, ensure_ascii=False)
        os.replace(temporary, path)

    @classmethod
    def attach(cls, path):
        """A Desktop for one that `start` left running; close() ends only what it spawned."""
        with open(path, encoding="utf-8") as file:
            state = json.load(file)
        desktop = cls(window_manager=state["window_manager"], dbus=False, keep=True, watchdog=False)
        desktop.marker = state["marker"]
        desktop.dir = state["dir"]
        desktop.display = state["display"]
        desktop.env = state["env"]
        desktop._owns_session = False
        return desktop

    @staticmethod
    def stop_state(path):
        """Ends what a state file lists, and what the bus started for it; removes both."""
        try:
            with open(path, encoding="utf-8") as file:
                state = json.load(file)
        except FileNotFoundError:
            return []
        leftovers = end_pids(list(reversed(state["pids"])), state["marker"])
        leftovers += end_marked(state["marker"])
        if not state.get("keep"):
            shutil.rmtree(state["dir"], ignore_errors=True)
        os.remove(path)
        return leftovers

    # --- X: windows and their properties -------------------------------------

    def _connection(self):
        if self._x is None:
            from Xlib import display as xdisplay  # python3-xlib
            self._x = xdisplay.Display(self.display)
        return self._x

    def _root(self):
        return self._connection().screen().root

    def _atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self._connection().intern_atom(name)
        return self._atoms[name]

    def _atom_name(self, atom):
        if atom not in self._atom_names:
            self._atom_names[atom] = self._connection().get_atom_name(atom)
        return self._atom_names[atom]

    def _window_object(self, wid):
        return self._connection().create_resource_object("window", int(wid))

    def property(self, wid, name):
        """A window property: str for text types, a list of int otherwise, None when unset."""
        from Xlib import X, error
        try:
            prop = self._window_object(wid).get_full_property(self._atom(name), X.AnyPropertyType)
        except (error.BadWindow, error.BadDrawable) as gone:
            raise WindowGone(f"window {int(wid):#x} is gone") from gone
        if prop is None:
            return None
        kind = self._atom_name(prop.property_type)
        if kind in ("UTF8_STRING", "STRING", "COMPOUND_TEXT", "TEXT"):
            value = prop.value if isinstance(prop.value, bytes) else bytes(prop.value)
            return value.decode("utf-8" if kind == "UTF8_STRING" else "latin-1", errors="replace")
        return [int(item) for item in prop.value]

    def client_windows(self):
        """The top-level windows: as the window manager lists them, or the root's children."""
        root = self._root()
        listed = self.property(root.id, "_NET_CLIENT_LIST")
        if listed is not None and self.window_manager:
            return listed
        return [child.id for child in root.query_tree().children]

    def active_window(self):
        active = self.property(self._root().id, "_NET_ACTIVE_WINDOW")
        return active[0] if active else 0

    def window(self, wid):
        """What the X server and the window manager say about a window (raises WindowGone)."""
        from Xlib import X, error
        window = self._window_object(wid)
        try:
            geometry = window.get_geometry()
            origin = self._root().translate_coords(window, 0, 0)
            attributes = window.get_attributes()
        except (error.BadWindow, error.BadDrawable) as gone:
            raise WindowGone(f"window {int(wid):#x} is gone") from gone
        name = self.property(wid, "_NET_WM_NAME")
        if name is None:
            name = self.property(wid, "WM_NAME") or ""
        wm_class = (self.property(wid, "WM_CLASS") or "").split("\0")
        pid = self.property(wid, "_NET_WM_PID")
        return {
            "id": int(wid),
            "name": name,
            "pid": pid[0] if pid else 0,
            "wm_class": [part for part in wm_class if part],
            "geometry": (origin.x, origin.y, geometry.width, geometry.height),
            "viewable": attributes.map_state == X.IsViewable,
            "state": {self._atom_name(atom) for atom in self.property(wid, "_NET_WM_STATE") or []},
            "actions": {self._atom_name(atom) for atom in self.property(wid, "_NET_WM_ALLOWED_ACTIONS") or []},
            "motif": self.property(wid, "_MOTIF_WM_HINTS") or [],
            "frame": self.property(wid, "_NET_FRAME_EXTENTS") or [],
        }

    def windows_of(self, pid):
        """The top-level windows of a process, with their properties; [] while there are none."""
        return [window for window in self._client_window_details() if window["pid"] == pid]

    def _client_window_details(self):
        """window(...) of each top-level client window, passing over those that went meanwhile."""
        for wid in self.client_windows():
            try:
                yield self.window(wid)
            except WindowGone:
                continue

    def find_window(self, name, timeout=10.0, pid=None):
        """Waits for one mapped top-level window of that title (of that process); returns window(...)."""
        def probe():
            found = []
            for window in self._client_window_details():
                if window["name"] == name and window["viewable"] and (pid is None or window["pid"] == pid):
                    found.append(window)
            if len(found) != 1:
                raise NotYet(f"{len(found)} mapped windows named {name!r}")
            return found[0]
        return poll(f"a window named {name!r}", probe, timeout=timeout)

    # --- pictures ------------------------------------------------------------

    def screenshot(self, area=None):
        """A PNG of (x, y, width, height) of the screen, or of all of it."""
        from Xlib import X
        connection = self._connection()
        screen = connection.screen()
        x, y, width, height = area or (0, 0, screen.width_in_pixels, screen.height_in_pixels)
        image = self._root().get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        visual = next(v for depth in screen.allowed_depths for v in depth.visuals
                      if v.visual_id == screen.root_visual)
        bits = next(f.bits_per_pixel for f in connection.display.info.pixmap_formats if f.depth == image.depth)
        if bits != 32 or (visual.red_mask, visual.green_mask, visual.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise SetupError(f"screenshots need a 24-bit TrueColor screen, not depth {image.depth} at {bits} bits")
        data = image.data
        if connection.display.info.image_byte_order != X.LSBFirst:  # XRGB in memory
            red, green, blue = data[1::4], data[2::4], data[3::4]
        else:  # BGRX
            red, green, blue = data[2::4], data[1::4], data[0::4]
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = red, green, blue
        stride = width * 3
        rows = b"".join(b"\0" + bytes(rgb[row * stride:(row + 1) * stride]) for row in range(height))
        return _png(width, height, rows)

    def save_screenshot(self, path, area=None):
        with open(path, "wb") as file:
            file.write(self.screenshot(area))
        return path

    def grab(self, x, y, width, height):
        return self.screenshot((x, y, width, height))

    # --- input ---------------------------------------------------------------

    def key(self, *keys):
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "40", text])

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move_pointer(self, x, y):
        # Not "mousemove --sync": that waits for a motion, and a pointer that is
        # there already does not move.
        self.run(["xdotool", "mousemove", str(x), str(y)])
        poll(f"the pointer to reach {(x, y)}", self.pointer, lambda at: at == (x, y), timeout=5)

    def click(self, x, y):
        self.move_pointer(x, y)
        self.run(["xdotool", "click", "1"])

    def activate(self, wid):
        """Asks the window manager to activate a window, as a task switcher does."""
        self.run(["xdotool", "windowactivate", str(wid)])

    def move_pointer_away(self):
        screen = self._connection().screen()
        self.move_pointer(screen.width_in_pixels - 10, screen.height_in_pixels - 10)


def _png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <!--press-->
    <context name="Frame"><mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Titlebar"><mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
  </mouse>
</openbox_config>
"""


# openbox's own bindings for a press on a window: it focuses and raises it.
PRESS_FOCUSES = "".join(
    f'<context name="{context}"><mousebind button="Left" action="Press">'
    '<action name="Focus"/><action name="Raise"/></mousebind></context>'
    for context in ("Client", "Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner", "Close"))


# --- command line ------------------------------------------------------------

def main(argv):
    import argparse
    parser = argparse.ArgumentParser(prog="desktop.py", description="A private X desktop that outlives the command.")
    commands = parser.add_subparsers(dest="command", required=True)
    start = commands.add_parser("start", help="start a desktop, write its state file and return")
    start.add_argument("state")
    start.add_argument("--window-manager", choices=["openbox", "none"], default="openbox")
    start.add_argument("--dbus", action="store_true", help="a D-Bus session bus")
    start.add_argument("--accessibility", action="store_true", help="the AT-SPI bus too (implies --dbus)")
    start.add_argument("--screen", default="1280x1024x24")
    start.add_argument("--keep", action="store_true", help="keep the folder with the logs on stop")
    stop = commands.add_parser("stop", help="end what a state file lists")
    stop.add_argument("state")
    env = commands.add_parser("env", help="print the environment as shell assignments")
    env.add_argument("state")
    run = commands.add_parser("run", help="run a program in the desktop's environment")
    run.add_argument("state")
    run.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)

    if args.command == "start":
        desktop = Desktop(screen=args.screen, window_manager=None if args.window_manager == "none" else "openbox",
                          dbus=args.dbus, accessibility=args.accessibility, keep=args.keep, watchdog=False)
        desktop.start()
        desktop.save_state(os.path.abspath(args.state))
        print(f"desktop.py: {desktop.display} running (PIDs {', '.join(map(str, desktop._started_pids))}); "
              f"state in {args.state}")
        return 0
    if args.command == "stop":
        leftovers = Desktop.stop_state(args.state)
        if leftovers:
            print(f"desktop.py: processes survived SIGKILL: {leftovers}", file=sys.stderr)
            return 1
        return 0
    with open(args.state, encoding="utf-8") as file:
        state_env = json.load(file)["env"]
    if args.command == "env":
        import shlex
        for name, value in sorted(state_env.items()):
            print(f"{name}={shlex.quote(value)}; export {name}")
        return 0
    program = args.program[1:] if args.program[:1] == ["--"] else args.program
    if not program:
        parser.error("run: name a program after --")
    return subprocess.run(program, env=state_env, check=False).returncode


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--watchdog":
        _watchdog_main(*sys.argv[2:])
    sys.exit(main(sys.argv[1:]))
