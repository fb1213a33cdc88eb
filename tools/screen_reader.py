"""Orca, the screen reader, on a test desktop (desktop.py), and what it said.

    from screen_reader import ScreenReader
    with Desktop(window_manager="openbox", dbus=True) as desktop:
        reader = ScreenReader(desktop, home="build/.../orca-home").start()
        ...                                   # start the program, press keys
        reader.wait_for("the problem", lambda said: ...)
        reader.utterances()                   # everything spoken, in order

Orca is started the way a desktop starts it: first in the session, without
--replace (which would end every other Orca of the user on the machine), and
it turns on the accessibility bus itself, so a program started afterwards
joins without QT_LINUX_ACCESSIBILITY_ALWAYS_ON.  Its speech goes to a
speech-dispatcher of its own whose audio output is libao's null driver: with
the default output and no sound device Orca stops speaking after a few
utterances.  Both run with a home folder of the test's own (HOME and the XDG
folders below it, given by the caller inside the build tree), which holds
their settings and logs; the desktop's XDG_RUNTIME_DIR holds the
dispatcher's socket.  What Orca would have said is read from its debug
output, the "SPEECH OUTPUT" lines; what it handed to the speech server
(read_out), the "SPEECH DISPATCHER: Speaking" lines, holds those and also
what Orca reads out by itself, as when it reads a page it has just loaded.  Orca writes that output through a
buffered file, so a file on disk lags behind by up to a buffer's worth; its
debug file is therefore a terminal of the test's own (Python writes line by
line to a terminal), which a thread copies into orca-debug.out in the home
folder as it comes.  Both are spawned through the desktop, so they end with
it, by PID.
"""

import contextlib
import html
import os
import re
import shutil
import sys
import threading
import traceback
import tty
import types

from desktop import MARKER_VARIABLE, Desktop, Failure, NotYet, SetupError, poll

SPEECH = re.compile(r"^\S+ - SPEECH OUTPUT: '(.*)'\s*[\[{].*$")
# The text sent to the speech server, as SSML: <speak>, with <mark/>s between the words.
SENT = re.compile(r"^\S+ - SPEECH DISPATCHER: Speaking '(.*)'\s*$")
SSML_TAG = re.compile(r"</?speak>|<mark [^>]*/>")
# Orca will not start while pgrep finds another Orca of the same user, even
# one on another display with buses of its own, as other tests on this
# machine may run. The pgrep that Orca finds first on its PATH counts only
# the processes of this test's desktop.
PGREP_OF_THIS_DESKTOP = """#!/bin/sh
for pid in $(/usr/bin/pgrep "$@"); do
    if tr '\\0' '\\n' < /proc/$pid/environ 2>/dev/null | grep -qx "{variable}=${variable}"; then
        echo "$pid"
    fi
done
"""
SPEECHD_CONFIG = 'AudioOutputMethod "libao"\nLogDir "{logs}"\nLogLevel 3\n'
LIBAO_CONFIG = "default_driver=null\n"


def run_with_orca(name, work, keep, walk):
    """A whole run with Orca on a desktop of its own (openbox, a D-Bus session):
    walk(desktop, reader, session) starts what Orca is to read and walks the
    run; it sets session.run to an object with .steps and .reader as soon as
    it has one (for the report of what was said), and may add what it starts
    to session.cleanup (a contextlib.ExitStack, ended before the desktop).
    Prints PASS name, or FAIL with the error, what was said and the desktop's
    logs; returns the exit status."""
    desktop = None
    session = types.SimpleNamespace(run=None, cleanup=contextlib.ExitStack())
    failed = None
    try:
        desktop = Desktop(window_manager="openbox", dbus=True, keep=keep, require=["xdotool"]).start()
        reader = ScreenReader(desktop, os.path.join(work, "home")).start()
        with session.cleanup:
            walk(desktop, reader, session)
    except Exception as error:  # noqa: BLE001 - every error fails the run, and is reported
        failed = error
        print(f"FAIL: {error}")
        if not isinstance(error, (Failure, SetupError, NotYet)):
            traceback.print_exc(file=sys.stdout)
        if session.run is not None:
            print_what_was_said(session.run.steps, session.run.reader)
        if desktop is not None and desktop.dir:
            print(desktop.logs())
    finally:
        if desktop is not None:
            try:
                desktop.close()
            except SetupError as error:
                failed = failed or error
                print(f"FAIL: {error}")
    if failed is None:
        print(f"PASS {name}")
    return 0 if failed is None else 1


def print_what_was_said(steps, reader):
    """For a failed run: what each checked step heard, then all Orca said."""
    for what, said in steps:
        print(f"  {what}: {said}")
    print("  everything Orca said:")
    for utterance in reader.utterances():
        print(f"    {utterance!r}")


def normalized(utterance):
    """An utterance as compared: without surrounding blanks and Orca's final full stop."""
    text = utterance.strip()
    return text[:-1].rstrip() if text.endswith(".") else text


def is_key_echo(utterance):
    """Orca's echo of a key pressed ("space ", "tab ", "7 "): one word and a trailing blank."""
    return bool(re.fullmatch(r"\S+ ", utterance))


class ScreenReader:
    """Orca and its speech-dispatcher on a desktop, logging what they say."""

    def __init__(self, desktop, home):
        self.desktop = desktop
        self.home = os.path.abspath(home)
        self.debug_file = os.path.join(self.home, "orca-debug.out")
        self._terminal = None
        self.env = None
        self.orca = None
        self.pump = None  # called by every poll: the caller's own AT-SPI client delivers its events

    def start(self, timeout=60):
        missing = [tool for tool in ("orca", "speech-dispatcher") if not shutil.which(tool, path=self.desktop.path)]
        if missing:
            raise SetupError(f"missing tools: {', '.join(missing)} (install the packages in tools/packages.txt)")
        shutil.rmtree(self.home, ignore_errors=True)
        config = os.path.join(self.home, ".config")
        logs = os.path.join(self.home, "speech-dispatcher-logs")
        for folder in (os.path.join(config, "speech-dispatcher"), logs, os.path.join(self.home, ".local", "share"),
                       os.path.join(self.home, ".cache")):
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w", encoding="utf-8") as file:
            file.write(SPEECHD_CONFIG.format(logs=logs))
        with open(os.path.join(self.home, ".libao"), "w", encoding="utf-8") as file:
            file.write(LIBAO_CONFIG)
        tools = os.path.join(self.home, "bin")
        os.makedirs(tools)
        with open(os.path.join(tools, "pgrep"), "w", encoding="utf-8") as file:
            file.write(PGREP_OF_THIS_DESKTOP.replace("{variable}", MARKER_VARIABLE))
        os.chmod(os.path.join(tools, "pgrep"), 0o755)
        self.env = dict(self.desktop.env, HOME=self.home, XDG_CONFIG_HOME=config,
                        PATH=tools + os.pathsep + self.desktop.env["PATH"],
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"))

        # Started here rather than by Orca's client library, which gives up
        # when the dispatcher takes long to load its voices on a busy machine.
        dispatcher = self.desktop.spawn("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"],
                                        env=self.env)
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")

        def dispatcher_ready():
            if dispatcher.poll() is not None:
                raise Failure(f"speech-dispatcher ended with status {dispatcher.returncode}")
            return os.path.exists(socket)

        poll("speech-dispatcher to open its socket", dispatcher_ready, timeout=timeout)

        self._start_copying()
        self.orca = self.desktop.spawn("orca", ["orca", "--debug-file", os.ttyname(self._terminal)], env=self.env)
        self.wait_for("Orca to start speaking", lambda said: "Screen reader on" in said, timeout=timeout)
        return self

    def _start_copying(self):
        master, self._terminal = os.openpty()
        tty.setraw(self._terminal)  # no carriage returns added, nothing echoed
        log = open(self.debug_file, "ab", buffering=0)  # noqa: SIM115 - closed by the thread

        def copy():
            with log:
                while True:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:  # every writer has gone
                        break
                    if not chunk:
                        break
                    log.write(chunk)
            os.close(master)

        threading.Thread(target=copy, name="orca-debug", daemon=True).start()

    def stop(self):
        """Lets the copying end once Orca has gone (the desktop ends Orca)."""
        if getattr(self, "_terminal", None) is not None:
            os.close(self._terminal)
            self._terminal = None

    def _logged(self, pattern):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as file:
                lines = file.read().splitlines()
        except OSError:
            return []
        return [match.group(1) for match in map(pattern.match, lines) if match]

    def utterances(self):
        """Everything Orca has spoken so far, in order, as logged."""
        return self._logged(SPEECH)

    def sent(self):
        """Everything Orca has handed to the speech server so far, in order, as plain text."""
        return [html.unescape(SSML_TAG.sub("", text)) for text in self._logged(SENT)]

    def read_out(self, since=0):
        """What went to the speech server from text number `since` on, normalized, without key echo."""
        return [normalized(u) for u in self.sent()[since:] if not is_key_echo(u)]

    def spoken(self, since=0):
        """What was spoken from utterance number `since` on, normalized, without key echo."""
        return [normalized(u) for u in self.utterances()[since:] if not is_key_echo(u)]

    def wait_for(self, what, check, since=0, timeout=20):
        """Waits until check(spoken(since)) holds; returns spoken(since)."""
        def probe():
            if self.orca is not None and self.orca.poll() is not None:
                raise Failure(f"Orca ended (status {self.orca.returncode}) while waiting for {what}")
            return self.spoken(since)
        return poll(f"Orca to say {what}", probe, check, timeout=timeout, interval=0.1, pump=self.pump)
