#!/usr/bin/python3
"""Runs interaction_latency on a private Xvfb (xcb) and offscreen.

    /usr/bin/python3 bench/latency.py [--presses N] [--platform xcb|offscreen|both]

The X server (tools/desktop.py), the environment (LANG, no D-Bus session,
so no accessibility bus) and the clean-up are those of startup.py.
"""

import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--presses", type=int, default=1000, help="timed presses of each button (default 1000)")
    p.add_argument("--warm-up", type=int, default=50, help="untimed presses first (default 50)")
    p.add_argument("--platform", choices=["xcb", "offscreen", "both"], default="both")
    p.add_argument("--build", default=os.path.join(startup.ROOT, "build", "bench"))
    p.add_argument("--lang", default="C.UTF-8")
    p.add_argument("--wm", choices=["none", "openbox"], default="none")
    args = p.parse_args()
    args.a11y = False
    binary = os.path.join(args.build, "bench", "interaction_latency")
    if not os.access(binary, os.X_OK):
        raise SystemExit(f"latency.py: {binary} not found; build it with "
                         "cmake --preset bench && cmake --build --preset bench")

    session = startup.start_session(args)
    status = 0
    try:
        platforms = ["xcb", "offscreen"] if args.platform == "both" else [args.platform]
        for platform in platforms:
            env = dict(session.env, QT_QPA_PLATFORM=platform)
            out = subprocess.run([binary, "--presses", str(args.presses), "--warm-up", str(args.warm_up)], env=env,
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
            sys.stdout.write(out.stdout)
            if out.returncode != 0:
                sys.stderr.write(out.stderr)
                status = 1
    finally:
        session.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
