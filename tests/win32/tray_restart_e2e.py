#!/usr/bin/python3
"""The icon of tovra.exe comes back after the tray's host restarts, in a Wine desktop on a
private Xvfb: the tray loses the icon and a new taskbar broadcasts "TaskbarCreated"; the
program adds its icon again, with its current face, where it was.

Wine never sends that broadcast (it keeps the icons of its own desktop, and re-docks those of
an X tray by itself), so tray_driver.exe removes the icon from the tray and broadcasts the
message, as a restarted Windows taskbar does.

usage: tray_restart_e2e.py <wine-run.sh> <prefix> <tovra.exe> <tray_driver.exe>
"""
import os
import sys

from wine_desktop import WORK_BG, Session, wait_for


def main():
    wine_run, prefix, exe, driver = sys.argv[1:5]
    s = Session(wine_run, prefix, exe, driver)
    try:
        s.start_display()
        desktop = "tovra-restart-%d" % os.getpid()
        if os.path.exists(s.settings_path()):
            os.remove(s.settings_path())
        s.start_program(desktop)
        face = s.wait_face('the face "45"', [WORK_BG], glyphs=2, desktop=desktop)
        assert s.driver(desktop, "drop")[0] == 0
        wait_for("the icon to leave the tray", lambda: not s.face([WORK_BG]), 30)
        assert s.driver(desktop, "restart")[0] == 0
        back = s.wait_face("the icon back after TaskbarCreated", [WORK_BG], glyphs=2, limit=30,
                           desktop=desktop)
        assert back.rows == face.rows and back.at == face.at, "%s\n%s" % (face, back)
        print("icon back after TaskbarCreated:\n%s" % back)
    finally:
        s.close()


sys.stdout.reconfigure(line_buffering=True)  # progress shows as it comes
main()
