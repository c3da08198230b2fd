#!/usr/bin/env python3
"""The real program ends when it is asked to, whatever box it shows or would show.

usage: ending_boxes.py <tovra executable>
(with TOVRA_INI_HELPER naming the settings-file test helper, for the foreign lock)

- A save at exit that fails (the settings path is a link into a folder that is gone) under
  SIGTERM: no box waits for a click, the error goes to standard error, the process ends within
  5 s and the link stays as it was.
- SIGTERM while the start-up's "Loading translations failed." box is open: the box closes, the
  settings are saved and the process ends within 5 s.
- The same box closed by the user: a later SIGTERM still ends the program.
- Another process keeps the settings lock: start-up reports it after its bounded wait, and
  SIGTERM then ends the program within 5 s with the settings saved whole.
Every run must end with exit status 0.
Runs in a private desktop of its own (scripts/with-desktop.sh); needs Xvfb and xdotool, and
exits 77 (skipped) without them.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_run import (Failure, read_ini, run_xdotool_script, wait_until,  # noqa: E402
                         windows_of, xdotool)

END_LIMIT = 5.0  # seconds a session manager may wait for the program to end

BROKEN_FRENCH = b"LANGID=1036\r\n[Form1]\r\n1=a\r\n1=b\r\n"


def boxes_of(pid):
    """The program's visible error boxes (its tray icon is a visible window too)."""
    found = xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", "^Error$").split()
    # The search also yields windows whose names do not match; ask each one its name.
    return [w for w in found if xdotool("getwindowname", w).strip() == "Error"]


class Program:
    """One run of the program in a home of its own under `work`, from a copy of the
    executable in a folder that can hold translation files."""

    def __init__(self, exe, work, name, translations=None, settings=None):
        self.work = os.path.join(work, name)
        self.home = os.path.join(self.work, "home")
        self.data = os.path.join(self.home, ".config", "QV Tovra")
        os.makedirs(self.data)
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        bindir = os.path.join(self.work, "bin")
        os.mkdir(bindir)
        self.exe = os.path.join(bindir, "tovra")
        try:
            os.link(exe, self.exe)
        except OSError:
            shutil.copy2(exe, self.exe)
        for fname, content in (translations or {}).items():
            with open(os.path.join(bindir, fname), "wb") as f:
                f.write(content)
        self.ini = os.path.join(self.data, "tovra.ini")
        if settings is not None:
            with open(self.ini, "w") as f:
                f.write(settings)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", SDL_AUDIODRIVER="dummy",
                        QT_QPA_PLATFORM="xcb")
        self.errors = os.path.join(self.work, "stderr.log")
        self.proc = None

    def start(self):
        self.err = open(self.errors, "w")
        self.proc = subprocess.Popen([self.exe], env=self.env, stdout=self.err,
                                     stderr=subprocess.STDOUT)

    def up(self):
        """Waits until the program has its tray icon, or a box, on the desktop."""
        wait_until("the program's windows",
                   lambda: windows_of(self.proc.pid, visible=False) or self.proc.poll() is not None,
                   20)
        if self.proc.poll() is not None:
            raise Failure("the program ended at start with code %s" % self.proc.returncode)

    def box(self, limit=20):
        """The program's visible box, once it is on screen."""
        shown = wait_until("the start-up box", lambda: boxes_of(self.proc.pid)
                           or self.proc.poll() is not None, limit)
        if shown is True:
            raise Failure("the program ended (code %s) without its box" % self.proc.returncode)
        return shown[0]

    def end_within(self, limit, what):
        """SIGTERM, then a bounded wait for the process to end with status 0; the seconds it
        took."""
        started = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            code = self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure("%s: still running %.0f s after SIGTERM" % (what, limit))
        if code != 0:
            raise Failure("%s: ended with status %d, not 0" % (what, code))
        return time.monotonic() - started

    def output(self):
        if not self.err.closed:
            self.err.flush()
        with open(self.errors, errors="replace") as f:
            return f.read()

    def stop(self, work):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.proc is not None:
            self.err.close()
            # What the program said, for the log that a failure prints.
            with open(os.path.join(work, "tovra.log"), "a") as log:
                log.write("--- %s ---\n%s" % (os.path.basename(self.work), self.output()))


def failed_save_at_exit(exe, work):
    p = Program(exe, work, "failed-save")
    gone = os.path.join(p.work, "gone", "tovra.ini")
    os.symlink(gone, p.ini)
    try:
        p.start()
        p.up()
        p.end_within(END_LIMIT, "a save that failed at exit")
        out = p.output()
        if "tovra: Error:" not in out:
            raise Failure("the failed save was not reported on standard error: %r" % out)
        if os.readlink(p.ini) != gone or os.path.exists(gone):
            raise Failure("the settings link was changed")
        print("failed save at exit: reported on standard error, ended in time")
    finally:
        p.stop(work)


def with_startup_box(exe, work, name, settings, act):
    """Starts the program with a saved language whose file is broken and runs act(program, box)
    once the start-up's "Loading translations failed." box is on screen."""
    p = Program(exe, work, name, {"Broken.lng": BROKEN_FRENCH}, settings)
    try:
        p.start()
        act(p, p.box())
    finally:
        p.stop(work)


def signal_in_startup_box(exe, work):
    def act(p, box):
        p.end_within(END_LIMIT, "SIGTERM during the start-up box")
        out = p.output()
        if "Loading translations failed." not in out:
            raise Failure("the unread box's text is not on standard error: %r" % out)
        with open(p.ini) as f:
            saved = f.read()
        if "Time=30" not in saved:
            raise Failure("the settings were not saved on the way out: %r" % saved)
        print("SIGTERM during the start-up box: box closed, settings saved, ended in time")

    with_startup_box(exe, work, "signal-in-box", "[Work]\nTime=30\n[Params]\nLanguageID=1036\n",
                     act)


def signal_after_startup_box(exe, work):
    def act(p, box):
        # Closed as a user would, with Enter on its OK button (typed again should the first
        # key reach the box before it took the focus).
        def closed():
            if not boxes_of(p.proc.pid) or p.proc.poll() is not None:
                return True
            xdotool("windowfocus", "--sync", box)
            xdotool("key", "Return")
            return False
        wait_until("the box to close", closed, 15, step=0.5)
        if p.proc.poll() is not None:
            raise Failure("the program ended when its box was closed")
        p.end_within(END_LIMIT, "SIGTERM after the start-up box")
        print("SIGTERM after the start-up box: ended in time")

    with_startup_box(exe, work, "signal-after-box", "[Params]\nLanguageID=1036\n", act)


SAVED_KEYS = {"Work": 6, "Rest": 5, "Param": 6, "Params": 1}  # keys of a whole save


def foreign_lock_at_exit(exe, work):
    helper = os.environ.get("TOVRA_INI_HELPER")
    if not helper or not os.access(helper, os.X_OK):
        raise Failure("TOVRA_INI_HELPER does not name the helper: %r" % helper)
    p = Program(exe, work, "foreign-lock", settings="[Work]\nTime=30\n")
    ready = os.path.join(p.work, "ready")
    holder = subprocess.Popen([helper, "hold", p.ini, ready], env=p.env)
    try:
        wait_until("the helper to take the lock",
                   lambda: os.path.exists(ready) or holder.poll() is not None, 20)
        if holder.poll() is not None:
            raise Failure("the helper ended with code %s" % holder.returncode)
        p.start()
        # Start-up waits 10 s for the lock, then says so in a box.
        p.box(limit=60)
        took = p.end_within(END_LIMIT, "SIGTERM with the lock kept by another process")
        if holder.poll() is not None:
            raise Failure("the lock's holder ended before the program")
        out = p.output()
        if "Unable to lock" not in out:
            raise Failure("the start-up's lock report is not on standard error: %r" % out)
        saved = read_ini(p.ini)
        counts = {name: len(keys) for name, keys in saved.items()}
        if counts != SAVED_KEYS or saved["Work"].get("Time") != "30":
            raise Failure("the save at exit is not whole: %r" % saved)
        print("lock kept by another process: SIGTERM ended the program in %.1f s, "
              "settings saved whole" % took)
    finally:
        holder.kill()
        holder.wait()
        p.stop(work)


def main():
    return run_xdotool_script(__file__, __doc__, "tovra-ending-boxes-", lambda exe: [
        lambda work: failed_save_at_exit(exe, work),
        lambda work: signal_in_startup_box(exe, work),
        lambda work: signal_after_startup_box(exe, work),
        lambda work: foreign_lock_at_exit(exe, work),
    ])


if __name__ == "__main__":
    sys.exit(main())
