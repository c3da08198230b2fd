#!/usr/bin/python3
"""The icon of tovra.exe comes back after the tray's host restarts, both ways a host can:

- In a Wine desktop, the tray loses the icon and a new taskbar broadcasts "TaskbarCreated":
  the program adds its icon again, with its current face. Wine never sends that broadcast
  (it keeps the icons of its own desktop, and re-docks those of an X tray by itself), so
  tray_driver.exe removes the icon from the tray and broadcasts the message, as a restarted
  Windows taskbar does.
- Without a Wine desktop, Wine docks the icon in the X tray of the display Wine's desktop
  process runs on: trayer there is killed and started again, and the face comes back into it.

usage: tray_restart_e2e.py <wine-run.sh> <prefix> <tovra.exe> <tray_driver.exe>
"""
import os
import re
import signal
import subprocess
import sys

from wine_desktop import SIZE, WORK_BG, Session, wait_for

TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
          "200", "--heighttype", "pixel", "--height", "24", "--transparent", "false",
          "--tint", "0xffffff"]


def taskbar_created(s, desktop):
    if os.path.exists(s.settings_path()):
        os.remove(s.settings_path())
    s.wine("explorer", "/desktop=%s,%dx%d" % ((desktop,) + SIZE), s.exe)
    face = wait_for('the face "45"', lambda: s.face([WORK_BG], glyphs=2), 60)
    assert s.driver(desktop, "drop")[0] == 0
    wait_for("the icon to leave the tray", lambda: not s.face([WORK_BG]), 30)
    assert s.driver(desktop, "restart")[0] == 0
    back = wait_for("the icon back after TaskbarCreated", lambda: s.face([WORK_BG], glyphs=2), 30)
    assert back.rows == face.rows and back.at == face.at, "%s\n%s" % (face, back)
    print("icon back after TaskbarCreated:\n%s" % back)


def docked():
    """Whether trayer's panel holds a window of an icon's size: the face is in the tray, not a
    window left on the screen where the tray was."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                          text=True).stdout.splitlines()
    panel = None
    for line in tree:
        depth = len(line) - len(line.lstrip())
        if '"panel": ("panel" "trayer")' in line:
            panel = depth
            continue
        if panel is None:
            continue
        if depth <= panel:
            panel = None
            continue
        m = re.search(r"\)  (\d+)x(\d+)\+", line)
        if m and 16 <= int(m.group(1)) <= 32 and 16 <= int(m.group(2)) <= 32:
            return True
    return False


def start_trayer(s):
    p = subprocess.Popen(TRAYER, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    s.started.append(p)
    wait_for("trayer's window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--class", "trayer"],
        capture_output=True).stdout.split(), 15)
    return p


def trayer_restart(s, display):
    if os.path.exists(s.settings_path()):
        os.remove(s.settings_path())
    os.environ["DISPLAY"] = display
    width = s.screenshot().size[0]
    strip = (width - 200, 0, width, 24)
    trayer = start_trayer(s)
    s.wine(s.exe)
    face = wait_for('the face "45" in trayer', lambda: s.face([WORK_BG], 2, strip), 60)
    assert docked(), "no icon window inside trayer"
    print("docked in trayer:\n%s" % face)
    os.killpg(trayer.pid, signal.SIGTERM)
    trayer.wait(10)
    wait_for("the icon to leave with trayer", lambda: not s.face([WORK_BG], region=strip), 30)
    start_trayer(s)
    back = wait_for("the icon back in the new trayer", lambda: s.face([WORK_BG], 2, strip), 60)
    wait_for("the icon window inside the new trayer", docked, 10)
    assert back.rows == face.rows, "%s\n%s" % (face, back)
    print("back in the restarted trayer:\n%s" % back)


def main():
    wine_run, prefix, exe, driver = sys.argv[1:5]
    # Wine's own desktop process, which docks icons in an X tray, lives on the display of the
    # run (scripts/with-wine.sh): the X tray must be there.
    display = os.environ.get("DISPLAY")
    assert display, "no display: run under scripts/with-wine.sh"
    s = Session(wine_run, prefix, exe, driver)
    try:
        # The X tray first: Wine's desktop process is to start on the run's display, not on
        # the private one of the Wine desktop below.
        trayer_restart(s, display)
        s.close()
        s.started = []
        s.start_display()
        taskbar_created(s, "tovra-restart-%d" % os.getpid())
    finally:
        s.close()


sys.stdout.reconfigure(line_buffering=True)  # progress shows as it comes
main()
