"""A private X desktop for the end-to-end tests: Xvfb, a D-Bus session with the
accessibility bus, openbox, and the tools to look at and drive what runs there.

Every process started here carries a marker in its environment, so that those
started on our behalf by others (the session bus starts at-spi-bus-launcher,
which starts a second dbus-daemon and at-spi2-registryd) can be found and ended
by their PIDs too.  A watchdog outside the test's process tree does the same if
the test itself is killed.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

MARKER_VARIABLE = "JIAJIAN_E2E_RUN"
PATH = "/usr/bin:/bin"
VERBOSE = bool(os.environ.get("JIAJIAN_E2E_VERBOSE"))  # log each wait and each slow tool
TOOLS = ["Xvfb", "openbox", "dbus-run-session", "xdotool", "xprop", "xwininfo", "import"]


class Failure(AssertionError):
    """The program did not do what it should."""


class NotYet(Exception):
    """What a poll waits for is not there (yet)."""


class SetupError(RuntimeError):
    """The test desktop could not be set up."""


def poll(what, probe, check=bool, timeout=10.0, interval=0.05, pump=None):
    """Calls probe() until check() accepts what it returned, or the time is up.

    Returns the accepted observation; raises Failure with the last one.  A probe
    that raises anything but Failure counts as an observation of that error
    (windows come and go while the program switches between them)."""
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

def _marked_pids(marker):
    entry = f"{MARKER_VARIABLE}={marker}".encode()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as file:
                if entry in file.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass
    return found


def end_marked(marker, grace=3.0):
    """Ends every process whose environment carries this run's marker: TERM, then KILL."""
    pids = _marked_pids(marker)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while pids and time.monotonic() < deadline:
            time.sleep(0.05)
            pids = [pid for pid in pids if pid in _marked_pids(marker)]
        if not pids:
            return []
    return pids


def watchdog_main(marker, workdir, keep):
    """Runs detached from the test; when the test's end of stdin closes (the test
    ended, normally or killed), ends what is left of the run and removes its files."""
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


class Desktop:
    """Xvfb + dbus-run-session (with the accessibility bus) + openbox."""

    def __init__(self, keep=False):
        missing = [tool for tool in TOOLS if not shutil.which(tool, path=PATH)]
        if missing:
            raise SetupError(f"missing tools: {', '.join(missing)} (install the packages in tools/packages.txt)")
        self.marker = uuid.uuid4().hex
        self.keep = keep
        self.dir = tempfile.mkdtemp(prefix="jiajian-e2e-")
        self.procs = []  # (name, Popen), in start order
        self.display = None
        self.env = None
        self._watchdog = None
        self._bus_keeper = None

    # Everything the desktop runs gets this environment (and only this).
    def _base_env(self):
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        for path in (home, runtime):
            os.makedirs(path, mode=0o700, exist_ok=True)
        env = {
            "PATH": PATH,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "GSETTINGS_BACKEND": "memory",
            MARKER_VARIABLE: self.marker,
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def log(self, name):
        return open(os.path.join(self.dir, f"{name}.log"), "ab")

    def spawn(self, name, argv, env=None, **options):
        with self.log(name) as log:
            proc = subprocess.Popen(
                argv, env=env or self.env, stdin=options.pop("stdin", subprocess.DEVNULL),
                stdout=log, stderr=subprocess.STDOUT, start_new_session=True, **options)
        self.procs.append((name, proc))
        return proc

    def start(self):
        self._start_watchdog()
        env = self._base_env()
        self._start_xvfb(env)
        env["DISPLAY"] = self.display
        self.env = env
        self._start_bus()
        self._start_openbox()
        return self

    def _start_watchdog(self):
        helper = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "--watchdog", self.marker, self.dir,
             "keep" if self.keep else "remove"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        helper.wait(timeout=10)  # the watchdog itself lives on, detached
        self._watchdog = helper.stdin

    def _start_xvfb(self, env):
        first = 90 + os.getpid() % 400
        for number in range(first, first + 40):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            read_end, write_end = os.pipe()
            proc = self.spawn("xvfb", [
                "Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-noreset", "-nolisten", "tcp",
                "-displayfd", str(write_end)], env=env, pass_fds=(write_end,))
            os.close(write_end)
            answer = b""
            deadline = time.monotonic() + 15
            while proc.poll() is None and time.monotonic() < deadline and not answer.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], 0.2)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        break
                    answer += chunk
            os.close(read_end)
            if answer.strip().isdigit() and proc.poll() is None:
                self.display = f":{answer.strip().decode()}"
                return
            self._end(proc)  # that display was taken after all; try the next
            self.procs.remove(("xvfb", proc))
        raise SetupError("Xvfb did not start on any of 40 display numbers")

    def _start_bus(self):
        address_file = os.path.join(self.dir, "bus-address")
        # The shell writes the session's address, then waits on our pipe: closing
        # it ends the shell, and dbus-run-session then ends the session bus.
        self._bus_keeper = self.spawn("dbus", [
            "dbus-run-session", "--", "/bin/sh", "-c",
            'printf "%s\\n" "$DBUS_SESSION_BUS_ADDRESS" > "$0.new" && mv "$0.new" "$0" && exec cat >/dev/null',
            address_file], stdin=subprocess.PIPE)
        address = poll("the session bus", lambda: _read(address_file), timeout=15,
                       check=lambda text: bool(text and text.endswith("\n")))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address.strip()

    def _start_openbox(self):
        config = os.path.join(self.dir, "openbox-rc.xml")
        with open(config, "w", encoding="utf-8") as file:
            file.write(OPENBOX_CONFIG)
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", config])
        poll("openbox to manage the screen",
             lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
             check=lambda out: "window id #" in out, timeout=15)

    def run(self, argv, check=True, timeout=20, binary=False):
        """Runs a short X tool in the desktop and returns what it printed."""
        start = time.monotonic()
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=timeout, check=False)
        if VERBOSE and time.monotonic() - start > 0.2:
            print(f"  {time.monotonic() - start:5.2f} s  {' '.join(argv)}", flush=True)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout if binary else result.stdout.decode("utf-8", errors="replace")

    @staticmethod
    def _end(proc, grace=3.0):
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

    def end(self, proc):
        self._end(proc)

    def close(self):
        """Ends every process of the run, newest first, then anything else marked."""
        leftovers = []
        try:
            if self._bus_keeper and self._bus_keeper.poll() is None:
                self._bus_keeper.stdin.close()
                try:
                    self._bus_keeper.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            for _, proc in reversed(self.procs):
                self._end(proc)
            leftovers = end_marked(self.marker)
        finally:
            if self._watchdog:
                self._watchdog.close()  # the watchdog sweeps once more and removes the files
            elif not self.keep:
                shutil.rmtree(self.dir, ignore_errors=True)
        if leftovers:
            raise SetupError(f"processes of the run survived SIGKILL: {leftovers}")

    def logs(self):
        """The desktop's logs, for a failure report."""
        text = []
        for name in sorted(os.listdir(self.dir)):
            if name.endswith(".log"):
                content = _read(os.path.join(self.dir, name)) or ""
                if content.strip():
                    text.append(f"--- {name}\n{content[-4000:]}")
        return "\n".join(text)

    # --- X: windows, input, pictures -----------------------------------------

    def client_windows(self):
        out = self.run(["xprop", "-root", "-notype", "_NET_CLIENT_LIST"], check=False)
        return [int(word, 16) for word in re.findall(r"0x[0-9a-fA-F]+", out.partition("#")[2])]

    def active_window(self):
        out = self.run(["xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"], check=False)
        ids = re.findall(r"0x[0-9a-fA-F]+", out)
        return int(ids[0], 16) if ids else 0

    def window(self, wid):
        """What the X server and openbox say about a client window."""
        props = self.run(["xprop", "-id", str(wid), "-notype", "_NET_WM_PID", "_NET_WM_NAME", "WM_NAME",
                          "_NET_WM_STATE", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                          "_NET_FRAME_EXTENTS"])
        info = self.run(["xwininfo", "-id", str(wid)])
        found = {"id": wid}
        for line in props.splitlines():
            key, sep, value = line.partition(" = ")
            if sep:
                found[key.strip()] = value.strip()
        name = found.get("_NET_WM_NAME", found.get("WM_NAME", ""))
        found["name"] = _unquote(name)
        found["pid"] = int(found.get("_NET_WM_PID", "0"))
        found["state"] = set(re.findall(r"_NET_WM_STATE_\w+", found.get("_NET_WM_STATE", "")))
        found["actions"] = set(re.findall(r"_NET_WM_ACTION_\w+", found.get("_NET_WM_ALLOWED_ACTIONS", "")))
        found["motif"] = [int(word, 0) for word in re.findall(r"0x[0-9a-fA-F]+|\d+", found.get("_MOTIF_WM_HINTS", ""))]
        found["frame"] = [int(word) for word in re.findall(r"\d+", found.get("_NET_FRAME_EXTENTS", ""))]
        geometry = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")):
            match = re.search(rf"{label}:\s+(-?\d+)", info)
            geometry[key] = int(match.group(1)) if match else None
        found["geometry"] = (geometry["x"], geometry["y"], geometry["width"], geometry["height"])
        found["viewable"] = "IsViewable" in info
        return found

    def windows_of(self, pid):
        """The managed windows of a process, with their properties; [] while there are none."""
        found = []
        for wid in self.client_windows():
            try:
                window = self.window(wid)
            except Failure:
                continue  # gone meanwhile
            if window["pid"] == pid:
                found.append(window)
        return found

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
        self.move_pointer(1270, 1014)

    def grab(self, x, y, width, height):
        """A PNG of that part of the screen."""
        return self.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                         "-strip", "png:-"], binary=True)


OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <context name="Frame"><mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Titlebar"><mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
  </mouse>
</openbox_config>
"""


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except OSError:
        return None


def _unquote(value):
    value = value.strip()
    if len(value) >= 2 and value[0] == value[-1] == '"':
        value = value[1:-1]
    # xprop writes a few characters as C escapes, bytes as octal in a non-UTF-8 locale
    raw = re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), value.encode("utf-8"))
    raw = raw.replace(b'\\"', b'"').replace(b"\\\\", b"\\")
    return raw.decode("utf-8", errors="replace")


if __name__ == "__main__" and len(sys.argv) == 5 and sys.argv[1] == "--watchdog":
    watchdog_main(*sys.argv[2:])
