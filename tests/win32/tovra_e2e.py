#!/usr/bin/python3
"""End-to-end run of tovra.exe under Wine, on a private Xvfb inside a Wine desktop of its own:
the face "45" in the work colours appears in the desktop's tray, a second copy says so and
ends, a click pauses ("P") and another goes on, a double click opens the settings window
(Escape leaves everything as it was; a longer work period set with the keyboard and OK shows
on the face and is saved), and the session's end saves the settings.

usage: tovra_e2e.py <wine-run.sh> <prefix> <tovra.exe>
"""
import os
import subprocess
import sys

from wine_desktop import BLACK, WORK_BG, Session, wait_for

WINE_RUN, PREFIX, EXE = sys.argv[1:4]
session = Session(WINE_RUN, PREFIX, EXE)
screenshot = session.screenshot
wine = session.wine


def find_icon(img):
    """The 16x16 face in the tray at the desktop's bottom right: its top-left corner, or None."""
    w, h = img.size
    for y in range(h - 30, h - 15):
        for x in range(w - 60, w - 15):
            if img.getpixel((x, y)) == BLACK and img.getpixel((x + 15, y + 15)) == BLACK and \
                    img.getpixel((x + 1, y + 1)) == WORK_BG:
                return (x, y)
    return None


def find_preview(img, tray):
    """The settings window's work preview (16x16, a black border round the work colour) away
    from the tray face at `tray`: its top-left corner, or None."""
    px = img.load()
    w, h = img.size
    for y in range(h - 16):
        for x in range(w - 16):
            if px[x + 1, y + 1] == WORK_BG and px[x, y] == BLACK and \
                    px[x + 15, y + 15] == BLACK and px[x + 14, y + 14] == WORK_BG and \
                    abs(x - tray[0]) + abs(y - tray[1]) > 4:
                return (x, y)
    return None


def glyphs(img, at):
    """The face's inner 14x14 pixels as a text of '#' (text colour) and '.' (background)."""
    x0, y0 = at
    return "\n".join("".join("#" if img.getpixel((x0 + x, y0 + y)) == BLACK else "."
                             for x in range(1, 15)) for y in range(1, 15))


def read_text(path):
    raw = open(path, "rb").read()
    return raw.decode("utf-16") if raw.startswith(b"\xff\xfe") else raw.decode("latin-1")


def main():
    session.start_display()
    settings = session.settings_path()
    if os.path.exists(settings):
        os.remove(settings)
    desktop = "tovra-e2e-%d" % os.getpid()
    program = session.start_program(desktop)

    at = wait_for("the tray face", lambda: find_icon(screenshot()))
    first = glyphs(screenshot(), at)
    assert first.count("#") > 15, first
    print("face 45 in the work colours at", at)

    # A second copy is told that one runs, and ends once the box is answered.
    second = wine(EXE)
    try:
        # Keys reach the box inside Wine's desktop; Return answers it once it is there.
        wait_for("the second copy's end", lambda: (
            subprocess.run(["xdotool", "key", "Return"]), second.poll() is not None)[1], 60)
    finally:
        if second.poll() is None:
            second.kill()
    assert second.returncode == 0, second.returncode
    assert program.poll() is None, "the first copy ended too"
    print("second copy ended with 0")

    # A click pauses: the face becomes "P".
    subprocess.run(["xdotool", "mousemove", str(at[0] + 8), str(at[1] + 8), "click", "1"],
                   check=True)
    paused = wait_for("the paused face", lambda: (lambda g: g if g != first else None)(
        glyphs(screenshot(), at)))
    print("paused face:\n" + paused)
    click = ["xdotool", "mousemove", str(at[0] + 8), str(at[1] + 8), "click"]
    subprocess.run(click + ["1"], check=True)
    running = wait_for("the face going on", lambda: (lambda g: g if g != paused and
                       g.count("#") > 15 and find_icon(screenshot()) else None)(
                           glyphs(screenshot(), at)))
    print("going on again")

    # A double click opens the settings window; Escape closes it and changes nothing.
    subprocess.run(click + ["--repeat", "2", "1"], check=True)
    wait_for("the settings window", lambda: find_preview(screenshot(), at))
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for("the settings window to close", lambda: find_preview(screenshot(), at) is None and
             find_icon(screenshot()))
    # The tray redraws the icon as the window goes: the face settles on what it showed.
    wait_for("the face as before", lambda: glyphs(screenshot(), at) == running, 10)
    assert not os.path.exists(settings), "Cancel saved the settings"
    print("settings window: Escape changed nothing")

    # Again; Tab from OK over Cancel reaches the work trackbar, Right makes the work period a
    # minute longer, Return is OK: the face starts the new period and the settings are saved.
    subprocess.run(click + ["--repeat", "2", "1"], check=True)
    wait_for("the settings window", lambda: find_preview(screenshot(), at))
    subprocess.run(["xdotool", "key", "Tab", "Tab", "Right", "Return"], check=True)
    wait_for("the settings window to close", lambda: find_preview(screenshot(), at) is None)
    longer = wait_for("the face of the longer period", lambda: (lambda g: g if g != running
                      and g.count("#") > 15 else None)(glyphs(screenshot(), at)))
    print("face after OK:\n" + longer)
    # Saves replace the file whole, so a file that is there is complete.
    wait_for("the settings saved on OK", lambda: os.path.exists(settings) and
             "Time=46" in read_text(settings))
    os.remove(settings)  # the session's end below must write it again
    print("OK saved the longer work period")

    # The session ends: the program saves and goes.
    sections = session.end_session(desktop)
    text = read_text(settings)
    # The same keys as the Linux build writes, in the same order, and the values of the run.
    expected_keys = {
        "Work": ["Time", "Msg", "File", "BgColor", "Font", "Border"],
        "Rest": ["Time", "Msg", "File", "BgColor", "Font"],
        "Param": ["ExtPlayer", "LoopSound", "BaloonHints", "MonitorPower", "UserActivity",
                  "UATime"],
        "Params": ["LanguageID"],
    }
    assert {k: list(v) for k, v in sections.items()} == expected_keys, text
    hex16 = lambda s: "".join("%02X00" % ord(c) for c in s)
    assert sections["Work"]["Time"] == "46" and sections["Rest"]["Time"] == "15", text
    assert sections["Work"]["Msg"] == hex16("Work!"), text
    assert sections["Work"]["BgColor"] == "$0080FF80" and sections["Work"]["Border"] == "1", text
    assert sections["Params"]["LanguageID"] == "1033", text
    print("settings saved")


try:
    main()
finally:
    session.close()
