#!/usr/bin/python3
"""The end of a 1-minute work period under Wine, in a Wine desktop on a private Xvfb, twice:
first as a message box, whose answer starts the rest period, then, with balloon hints on, as a
balloon, whose click starts it. Each run waits one real minute.

The balloon's click is posted by tray_driver.exe as the shell's callback with
NIN_BALLOONUSERCLICK, as Windows delivers it: Wine shows the balloon but never sends the
NIN_BALLOON* notices (click, hide, timeout), so that the program gets them from the shell
itself is not proven here.

The settings the first run saves at the session's end are compared with what the Linux
build's program saves from the same file: the same sections and keys in the same order with
the same values (skipped, and said so, when there is no Linux build).

usage: alerts_e2e.py <wine-run.sh> <prefix> <tovra.exe> <tray_driver.exe> [Linux tovra]
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wine_desktop import (BLACK, REST_BG, WORK_BG, Session, inverted,
                          read_settings, wait_for, write_settings)

WINDOW_TEXT_BYTES = (8, 0, 0)  # clWindowText's low bytes as RGB
REST_MSG = "Rest now"
WORK_MSG = "Back to work"


def hex16(s):
    return "".join("%02X00" % ord(c) for c in s)


def settings(balloons):
    """1 minute of work, then 15 of rest, in known colours, with no sound."""
    return {
        "Work": {"Time": "1", "Msg": hex16(WORK_MSG), "File": "", "BgColor": "$0080FF80",
                 "Border": "1"},
        "Rest": {"Time": "15", "Msg": hex16(REST_MSG), "File": "", "BgColor": "$008080FF"},
        "Param": {"BaloonHints": "1" if balloons else "0"},
    }


def linux_saves(program, sections):
    """What the Linux program saves when it ends right after starting with `sections` as its
    settings: the parsed file, or None without a Linux build."""
    if not program or not os.access(program, os.X_OK):
        return None
    home = tempfile.mkdtemp(prefix="tovra-linux-")
    try:
        config = os.path.join(home, ".config")
        path = os.path.join(config, "QV Tovra", "tovra.ini")
        write_settings(path, sections)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LANG="C.UTF-8",
                   SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="offscreen")
        p = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # SIGTERM is the program's end request once its handler is in (bit 15 of the
            # caught signals); the settings are loaded before a request is served.
            def caught():
                with open("/proc/%d/status" % p.pid) as f:
                    mask = [line.split()[1] for line in f if line.startswith("SigCgt:")]
                return mask and int(mask[0], 16) & (1 << (signal.SIGTERM - 1))
            wait_for("the Linux program's end handler", caught, 30)
            p.send_signal(signal.SIGTERM)
            assert p.wait(30) == 0, "the Linux program ended with %s" % p.returncode
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        return read_settings(path)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def check_colours(face, bg, *texts):
    assert face.colours <= {bg, *texts}, "colours %s on %s:\n%s" % (face.colours, bg, face)


def wait_counting(s, desktop, what):
    """The face "1" in the work colours: the first tick has started the minute."""
    face = s.wait_face(what, [WORK_BG], glyphs=1, desktop=desktop)
    check_colours(face, WORK_BG, BLACK)
    return time.monotonic(), face


def wait_alert(s, started, what):
    """The face "0", blinking: both the work colours and their inverse within a few seconds."""
    seen = {}
    blink = [WORK_BG, inverted(WORK_BG)]

    def both():
        f = s.face(blink, glyphs=1)
        if f:
            seen[f.bg] = f
        return len(seen) == 2
    wait_for(what, both, 150, step=0.3)
    # The font's colour is clWindowText, a system colour: its inverse is that of its low bytes
    # (0x000008), not of the black it stands for, and inverted again those bytes as RGB.
    check_colours(seen[WORK_BG], WORK_BG, BLACK, WINDOW_TEXT_BYTES)
    check_colours(seen[inverted(WORK_BG)], inverted(WORK_BG), inverted(WINDOW_TEXT_BYTES))
    zero = seen[WORK_BG]
    # "0" is one closed glyph: text on every side of an enclosed background pixel.
    assert any("#." in r and ".#" in r[r.index("#."):] for r in zero.rows), zero
    print("%s after %.0f s, blinking:\n%s" % (what, time.monotonic() - started, zero))


def wait_rest(s, what):
    face = wait_for(what, lambda: s.face([REST_BG], glyphs=2), 30)
    check_colours(face, REST_BG, BLACK)
    # Steady: over more than two blink periods (1 s) every shot shows the same rest face.
    end = time.monotonic() + 2.5
    while time.monotonic() < end:
        again = s.face([REST_BG, inverted(REST_BG)])
        assert again and again.bg == REST_BG and again.rows == face.rows, \
            "the rest face changed:\n%s\n%s" % (face, again)
    print("%s:\n%s" % (what, face))


def box_run(s, desktop):
    s.seed_settings(settings(balloons=False))
    s.start_program(desktop)
    started, _ = wait_counting(s, desktop, "the face 1 of the first run")
    text = wait_for("the end of work's message box",
                    lambda: (lambda r: r[1] if r[0] == 0 else None)(s.driver(desktop, "box")),
                    150, step=1)
    assert text == REST_MSG, repr(text)
    print("message box %r after %.0f s" % (text, time.monotonic() - started))
    wait_alert(s, started, "the alert face")
    assert s.driver(desktop, "balloon")[0] == 1, "a balloon as well as the box"
    assert s.driver(desktop, "answer")[0] == 0
    wait_rest(s, "the answered box started the rest period")
    assert s.driver(desktop, "box")[0] == 1, "the box is still open"

    # The session's end saves what was read (the seeded file has no [Params] yet), and the
    # icon goes with the program.
    saved = s.end_session(desktop)
    assert saved["Work"]["Time"] == "1" and saved["Param"]["BaloonHints"] == "0", saved
    linux = linux_saves(s.linux_program, settings(balloons=False))
    if linux is None:
        print("no Linux build: its saved settings are not compared")
    else:
        # Sections, keys, their order and values alike.
        assert [(k, list(v.items())) for k, v in saved.items()] == \
            [(k, list(v.items())) for k, v in linux.items()], "Windows %s\nLinux %s" % (saved, linux)
        print("saved the same settings as the Linux build:", saved)
    wait_for("the icon to go", lambda: not s.face([REST_BG, inverted(REST_BG)]), 30)


def balloon_run(s, desktop):
    s.seed_settings(settings(balloons=True))
    s.start_program(desktop)
    started, _ = wait_counting(s, desktop, "the face 1 of the second run")
    wait_for("the end of work's balloon", lambda: s.driver(desktop, "balloon")[0] == 0, 150,
             step=1)
    print("balloon after %.0f s" % (time.monotonic() - started))
    wait_alert(s, started, "the alert face under the balloon")
    assert s.driver(desktop, "box")[0] == 1, "a message box instead of the balloon"
    # Until the balloon's notice comes the alert goes on, whatever the time.
    assert s.face([WORK_BG, inverted(WORK_BG)], glyphs=1), "switched without a notice"
    assert s.driver(desktop, "notify", "0x405")[0] == 0  # NIN_BALLOONUSERCLICK
    wait_rest(s, "the balloon's click started the rest period")


def main():
    wine_run, prefix, exe, driver = sys.argv[1:5]
    s = Session(wine_run, prefix, exe, driver)
    s.linux_program = sys.argv[5] if len(sys.argv) > 5 else None
    try:
        s.start_display()
        desktop = "tovra-alerts-%d" % os.getpid()
        t0 = time.monotonic()
        box_run(s, desktop)
        balloon_run(s, desktop)
        print("both alerts in %.0f s" % (time.monotonic() - t0))
    finally:
        s.close()


sys.stdout.reconfigure(line_buffering=True)  # progress shows as it comes
main()
