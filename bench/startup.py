#!/usr/bin/python3
"""Start-up benchmark: jiajian beside a floor program that shows the same picture.

Starts a private Xvfb (and, with --wm openbox, a window manager), then starts
the program and bench/startup_floor alternately, --runs times each, and for
every start measures with bench/startup_probe:

  painted  time from exec until the window's rectangle on the screen equals
           the settled picture of that program (content painted, not just a
           mapped window)
  mapped   time from exec until the first MapNotify on the root window
  VmHWM    the peak resident memory of the program at the moment it was
           painted

It prints min / median / max of each for both programs and the ratios
program / floor. Before timing, it takes each one's settled picture and checks
that the two are the same pixel for pixel, so both are timed showing the same
thing. Both run in the same environment: QT_QPA_PLATFORM=xcb, the same LANG,
a private XDG_RUNTIME_DIR and no D-Bus session (so no accessibility bus),
unless --a11y gives both a D-Bus session with accessibility on.

    /usr/bin/python3 bench/startup.py                 # 20 starts each
    /usr/bin/python3 bench/startup.py --runs 50 --wm openbox
"""

import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TARGET_TIME = 1.15
TARGET_MEMORY = 1.15
# Carried in the environment of everything the benchmark starts.
MARKER = "JIAJIAN_STARTUP_BENCH"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=20, help="timed starts of each program (default 20)")
    p.add_argument("--warm-up", type=int, default=2, help="untimed starts of each first (default 2)")
    p.add_argument("--build", default=os.path.join(ROOT, "build", "bench"), help="build folder (default build/bench)")
    p.add_argument("--program", help="the program (default BUILD/app/jiajian)")
    p.add_argument("--floor", help="the floor (default BUILD/bench/startup_floor)")
    p.add_argument("--probe", help="the probe (default BUILD/bench/startup_probe)")
    p.add_argument("--wm", choices=["none", "openbox"], default="none", help="window manager (default none)")
    p.add_argument("--lang", default="C.UTF-8", help="LANG for both programs (default C.UTF-8)")
    p.add_argument("--a11y", action="store_true",
                   help="give both a D-Bus session and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")
    p.add_argument("--poll-us", type=int, default=1000, help="pause between two reads of the screen (default 1000)")
    p.add_argument("--rect", default="99,90,428,315", help="screen rectangle of the window's client area")
    p.add_argument("--pictures", help="keep the settled pictures (PPM) in this folder")
    p.add_argument("--raw", action="store_true", help="print every start's figures")
    return p.parse_args()


class Session:
    """A private X server, optionally a window manager and a D-Bus session; ended on exit."""

    def __init__(self, args, tmp):
        self.processes = []
        self.tmp = tmp
        self.display = self._start_xvfb()
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": os.environ.get("HOME", tmp),
            "DISPLAY": self.display,
            "LANG": args.lang,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": runtime,
            # An address nobody listens on: no session bus, no autolaunch of one
            # through the X server, so no accessibility bus either.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(tmp, "no-bus"),
            MARKER: tmp,
        }
        if args.a11y:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_dbus()
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if args.wm == "openbox":
            self._spawn(["openbox", "--sm-disable"], self.env)
            time.sleep(1.0)

    def _spawn(self, argv, env=None, **kw):
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, **kw)
        self.processes.append(proc)
        return proc

    def _start_xvfb(self):
        # A display number of its own: the first free one from a number that
        # depends on the process id, well away from :0 and the usual ones.
        first = 600 + os.getpid() % 300
        for number in range(first, first + 40):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            read_end, write_end = os.pipe()
            proc = self._spawn(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                "-nolisten", "tcp", "-br", "-noreset"], pass_fds=[write_end])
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
                return ":" + answer.strip().decode()
            proc.kill()
            proc.wait()
            self.processes.remove(proc)  # that display was taken after all; try the next
        raise SystemExit("startup.py: Xvfb did not start on any of 40 display numbers")

    def _start_dbus(self):
        proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.processes.append(proc)
        address = proc.stdout.readline().decode().strip()
        # Qt joins the accessibility bus only when one is running: start it the
        # way an assistive tool does, by asking the session bus for its address
        # (D-Bus then starts at-spi-bus-launcher, which starts that bus).
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.a11y.Bus.GetAddress"], env=dict(self.env, DBUS_SESSION_BUS_ADDRESS=address),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20,
                       check=True)
        return address

    def _started_for_us(self):
        """Processes that carry this session's marker: those D-Bus started for it."""
        marker = f"{MARKER}={self.tmp}".encode()
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == os.getpid():
                continue
            try:
                with open(f"/proc/{name}/environ", "rb") as f:
                    if marker in f.read().split(b"\0"):
                        found.append(int(name))
            except OSError:
                pass
        return found

    def close(self):
        for proc in reversed(self.processes):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        for pid in self._started_for_us():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass


def probe(args, session, binary, reference, save=False):
    argv = [args.probe, "--rect", args.rect, "--reference", reference, "--poll-us", str(args.poll_us)]
    if save:
        argv.append("--save-reference")
    argv += ["--", binary]
    out = subprocess.run(argv, env=session.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=60)
    if out.returncode != 0:
        raise SystemExit(f"startup.py: {os.path.basename(binary)}: {out.stderr.strip() or out.stdout.strip()}")
    fields = dict(item.split("=", 1) for item in out.stdout.split())
    return {
        "painted": float(fields["painted_ms"]),
        "mapped": float(fields["map_ms"]),
        # The first read that differed from the empty screen: earlier than
        # painted when a blank or half-painted window was shown first.
        "first": float(fields["first_ms"]) if fields["first_ms"] != "none" else None,
        "hwm": int(fields["hwm_kb"]),
        "reads": int(fields["reads"]),
    }


def summary(values):
    return min(values), statistics.median(values), max(values)


def main():
    args = parse_args()
    args.program = args.program or os.path.join(args.build, "app", "jiajian")
    args.floor = args.floor or os.path.join(args.build, "bench", "startup_floor")
    args.probe = args.probe or os.path.join(args.build, "bench", "startup_probe")
    for path in (args.program, args.floor, args.probe):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"startup.py: {path} not found; build it with "
                             "cmake --preset bench && cmake --build --preset bench")

    tmp = tempfile.mkdtemp(prefix="jiajian-startup-")
    session = Session(args, tmp)
    try:
        load_before = os.getloadavg()
        names = {"program": args.program, "floor": args.floor}
        refs = {name: os.path.join(tmp, name + ".ppm") for name in names}

        # The settled pictures; taking them is also the first, cold start.
        for name, binary in names.items():
            probe(args, session, binary, refs[name], save=True)
        with open(refs["program"], "rb") as a, open(refs["floor"], "rb") as b:
            same_picture = a.read() == b.read()
        if args.pictures:
            os.makedirs(args.pictures, exist_ok=True)
            for name in names:
                shutil.copy(refs[name], os.path.join(args.pictures, name + ".ppm"))

        for _ in range(args.warm_up):
            for name, binary in names.items():
                probe(args, session, binary, refs[name])

        results = {name: [] for name in names}
        order = list(names)
        for run in range(args.runs):
            # Alternate which one goes first, so a drift of the machine hits both.
            for name in order if run % 2 == 0 else reversed(order):
                r = probe(args, session, names[name], refs[name])
                results[name].append(r)
                if args.raw:
                    print(f"  {run:3d} {name:8s} painted {r['painted']:7.2f} ms  mapped {r['mapped']:7.2f} ms"
                          f"  VmHWM {r['hwm']} kB  reads {r['reads']}")
        load_after = os.getloadavg()
    finally:
        session.close()
        shutil.rmtree(tmp, ignore_errors=True)

    print(f"start-up, {args.runs} starts each after {args.warm_up} untimed; display {session.display}, "
          f"window manager {args.wm}, LANG={args.lang}, accessibility {'on' if args.a11y else 'off (no D-Bus)'}, "
          f"screen read every {args.poll_us} us")
    print(f"machine: {os.cpu_count()} CPUs, load average {load_before[0]:.2f} before, {load_after[0]:.2f} after")
    if not same_picture:
        print("WARNING: the floor's settled picture differs from the program's; "
              "rerun with --pictures DIR and compare them")
    print(f"{'':22s}{'min':>10s}{'median':>10s}{'max':>10s}")
    rows = [("painted (ms)", "painted", 1.0), ("mapped (ms)", "mapped", 1.0), ("VmHWM (MiB)", "hwm", 1024.0)]
    figures = {}
    for label, key, scale in rows:
        for name in names:
            lo, med, hi = summary([r[key] / scale for r in results[name]])
            figures[(name, key)] = (lo, med, hi)
            print(f"{name + ' ' + label:22s}{lo:10.2f}{med:10.2f}{hi:10.2f}")
    print(f"{'ratio program / floor':22s}")
    for label, key, target in (("painted", "painted", TARGET_TIME), ("mapped", "mapped", None),
                               ("VmHWM", "hwm", TARGET_MEMORY)):
        p, f = figures[("program", key)], figures[("floor", key)]
        ratios = [a / b for a, b in zip(p, f)]
        line = f"  {label:20s}{ratios[0]:10.3f}{ratios[1]:10.3f}{ratios[2]:10.3f}"
        if target:
            met = ratios[1] <= target
            line += f"   median target <= {target}: {'met' if met else 'NOT MET'}"
        print(line)
    # Each run started both, one right after the other: the ratio within a run
    # cancels most of the drift of a shared machine.
    for label, key in (("painted", "painted"), ("VmHWM", "hwm")):
        paired = [p[key] / f[key] for p, f in zip(results["program"], results["floor"])]
        lo, med, hi = summary(paired)
        print(f"  {label + ', within runs':20s}{lo:10.3f}{med:10.3f}{hi:10.3f}   (median of the {len(paired)} ratios)")
    for name in names:
        early = [r["painted"] - r["first"] for r in results[name] if r["first"] is not None
                 and r["first"] < r["painted"]]
        if early:
            print(f"{name}: {len(early)} of {args.runs} starts showed a blank or partial window first, "
                  f"for up to {max(early):.2f} ms")
        else:
            print(f"{name}: no start showed a blank or partial window before the painted one")
    fp = sorted(r["painted"] for r in results["floor"])
    q1, q3 = fp[len(fp) // 4], fp[(3 * len(fp)) // 4]
    print(f"noise: the floor's painted time spreads {q3 - q1:.2f} ms between its quartiles "
          f"({100 * (q3 - q1) / statistics.median(fp):.1f}% of its median)")
    # Figures, not a test: the status says only whether the comparison was fair.
    return 0 if same_picture else 1


if __name__ == "__main__":
    sys.exit(main())
