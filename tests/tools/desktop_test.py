#!/usr/bin/python3
"""The desktop helper across processes, as a CTest fixture uses it: `start`
leaves a desktop running and returns, a program started in its environment is
found by its window's title with the right geometry and can be pictured, and
`stop` ends exactly what `start` started and removes the state file.

    /usr/bin/python3 tests/tools/desktop_test.py --binary build/dev/app/jiajian --work DIR
"""

import argparse
import json
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)

from desktop import Desktop, _carries, poll  # noqa: E402

ABOUT = "关于"
CLIENT_AREA = (99, 90, 428, 315)


def helper(*args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, "desktop.py"), *args], check=False,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True, help="a folder in the build tree for the state file")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    state_file = os.path.join(args.work, "desktop-state.json")

    started = helper("start", state_file, "--window-manager", "openbox", "--dbus")
    if started.returncode != 0:
        print(f"FAIL: start: {started.stdout}{started.stderr}")
        return 1
    with open(state_file, encoding="utf-8") as file:
        state = json.load(file)
    pids, marker = state["pids"], state["marker"]
    failures = []
    try:
        if len(pids) != 3 or not all(_carries(pid, marker) for pid in pids):
            failures.append(f"start should leave Xvfb, the bus and openbox running: {pids}")
        desktop = Desktop.attach(state_file)
        program = desktop.spawn("jiajian", [os.path.abspath(args.binary)],
                                env=dict(desktop.env, QT_QPA_PLATFORM="xcb"))
        window = desktop.find_window(ABOUT, timeout=30, pid=program.pid)
        if window["geometry"] != CLIENT_AREA:
            failures.append(f"the about window's client area is {window['geometry']}, not {CLIENT_AREA}")
        if "_NET_WM_STATE_SKIP_TASKBAR" not in window["state"]:
            failures.append(f"window states read as {window['state']}")
        png = desktop.screenshot(window["geometry"])
        width, height = struct.unpack(">II", png[16:24])
        if not png.startswith(b"\x89PNG\r\n\x1a\n") or (width, height) != CLIENT_AREA[2:]:
            failures.append(f"the picture is not a {CLIENT_AREA[2]}x{CLIENT_AREA[3]} PNG: {png[:24]!r}")
        desktop.close()  # ends only the program it spawned
        if program.poll() is None:
            failures.append("close() of an attached desktop left the program it spawned running")
        if not all(_carries(pid, marker) for pid in pids):
            failures.append("close() of an attached desktop ended the desktop itself")
    except Exception as error:  # noqa: BLE001 - reported as the failure it is
        failures.append(f"{type(error).__name__}: {error}")
    finally:
        stopped = helper("stop", state_file)
    if stopped.returncode != 0:
        failures.append(f"stop: {stopped.stdout}{stopped.stderr}")
    try:
        poll("the desktop's processes to end", lambda: [pid for pid in pids if _carries(pid, marker)],
             lambda alive: not alive, timeout=10)
    except AssertionError as error:
        failures.append(str(error))
    if os.path.exists(state_file) or os.path.exists(state["dir"]):
        failures.append("stop left the state file or the desktop's folder behind")
    for failure in failures:
        print(f"FAIL: {failure}")
    print("PASS" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
