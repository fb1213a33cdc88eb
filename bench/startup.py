#!/usr/bin/python3
"""Start-up benchmark: jiajian beside a floor program that shows the same picture.

Starts a private Xvfb (and, with --wm openbox, a window manager) through
tools/desktop.py, then starts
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
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(ROOT, "tools"))
from desktop import Desktop  # noqa: E402

TARGET_TIME = 1.15
TARGET_MEMORY = 1.15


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


def start_session(args):
    """The private X server (tools/desktop.py), a window manager with --wm
    openbox, a D-Bus session with the accessibility bus with --a11y."""
    desktop = Desktop(screen="1024x768x24", window_manager=None if args.wm == "none" else args.wm,
                      dbus=args.a11y, accessibility=args.a11y, xvfb_args=["-br"], path="/usr/local/bin:/usr/bin:/bin",
                      env={"LANG": args.lang, "LC_ALL": args.lang, "QT_QPA_PLATFORM": "xcb"})
    desktop.start()
    if args.a11y:
        desktop.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    return desktop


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
    session = start_session(args)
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
