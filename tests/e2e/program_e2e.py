#!/usr/bin/env python3
"""End-to-end run of the real program on a private virtual desktop, under one tray host.

usage: program_e2e.py <tovra executable> <repository root> [host]

host is one of tray_hosts.HOSTS (default trayer, an XEmbed tray; xfce4-panel hosts
StatusNotifierItems). From a fresh home folder: the program starts with no window, its tray
icon shows "45" in light green; a click pauses ("P") and another resumes, as does the menu's
"Pause"; after a restart of the tray host the icon is back; a second copy is refused; a double
click opens the settings window, and SIGTERM ends the program leaving a complete tovra.ini.
Then, with balloon hints and a one-minute work period, the end of work comes as a desktop
notification whose close starts the rest period, and the menu's "Exit" ends the program with
its settings saved. Under trayer also: a program ends with the desktop session, which a fake
session manager on the bus ends; another lives through an X session manager's save of the
running session and ends with that session. Exits 77 (skipped) when the desktop tools are
missing.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_run import (SKIP, Failure, ended, in_own_desktop, read_ini,  # noqa: E402
                         run_scenarios, wait_until)
from tray_hosts import HOSTS, bus_names  # noqa: E402

LIGHT_GREEN = (128, 255, 128)  # 8454016, the default work colour
LIGHT_RED = (255, 128, 128)    # 8421631, the default rest colour

KEYS = {
    "Work": ["Time", "Msg", "File", "BgColor", "Font", "Border"],
    "Rest": ["Time", "Msg", "File", "BgColor", "Font"],
    "Param": ["ExtPlayer", "LoopSound", "BaloonHints", "MonitorPower", "UserActivity", "UATime"],
    "Params": ["LanguageID"],
}


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


FONT_FILE = re.compile(r"\.(ttf|otf|ttc|pcf|pcf\.gz|pfb)$|fontconfig/.*\.cache-")


def near(c, ref, tol=10):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


def find_icon(host, colour):
    """Bounding box (x0, y0, x1, y1) of the pixels of `colour` in the host's tray strip, in
    screen pixels, and the strip's rows; None while there is no such icon."""
    rows = host.capture()
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if near(c, colour):
                xs.append(x)
                ys.append(y)
    if len(xs) < 60:  # a 16x16 face minus its text is well above this
        return None
    sx, sy = host.strip[0], host.strip[1]
    return (min(xs) + sx, min(ys) + sy, max(xs) + sx, max(ys) + sy), rows


def face(host, colour, characters):
    """The icon's box when it shows `characters` characters on `colour`, else None."""
    found = find_icon(host, colour)
    if found and glyph_groups(host, found[1], found[0]) == characters:
        return found[0]
    return None


def glyph_groups(host, rows, box):
    """Runs of columns inside `box` that hold dark (text) pixels: one per drawn character."""
    x0, y0, x1, y1 = (v - host.strip[i % 2] for i, v in enumerate(box))
    groups, inside = 0, False
    for x in range(x0, x1 + 1):
        dark = any(max(rows[y][x]) < 90 for y in range(y0, y1 + 1))
        if dark and not inside:
            groups += 1
        inside = dark
    return groups


def visible_windows(pid, name=""):
    """Visible windows of `pid` bigger than a tray icon (whose own window is mapped too)."""
    out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name).stdout
    return [w for w in out.split() if min(window_size(w)) > 48]


def window_size(win):
    out = run("xdotool", "getwindowgeometry", "--shell", win).stdout
    vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))


def press(win, key):
    """Types `key` into window `win` (real input: synthetic events are ignored by Qt)."""
    run("xdotool", "windowfocus", "--sync", win)
    wait_until("the focus on window %s" % win,
               lambda: run("xdotool", "getwindowfocus").stdout.strip() == win, 10)
    run("xdotool", "key", "--clearmodifiers", key)


def check_ini(ini, work_time="45"):
    sections = read_ini(ini)
    for section, keys in KEYS.items():
        missing = [k for k in keys if k not in sections.get(section, {})]
        if missing:
            raise Failure("[%s] lacks %s" % (section, ", ".join(missing)))
    if sections["Work"]["Time"] != work_time or sections["Rest"]["Time"] != "15":
        raise Failure("unexpected lengths: work %s, rest %s"
                      % (sections["Work"]["Time"], sections["Rest"]["Time"]))


def session_manager(method, *args):
    """A call to the test side of fake_session_manager.py: its answer's values, or None."""
    r = run("dbus-send", "--session", "--print-reply", "--dest=org.gnome.SessionManager",
            "/org/gnome/SessionManager", "org.tovra.Test." + method, *args, timeout=10)
    if r.returncode != 0:
        return None
    return re.findall(r'(?:string "(.*)"|uint32 (\d+))', r.stdout)


def match_rules():
    """Every signal match rule of every connection on the session bus, as the bus keeps them."""
    r = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus.Debug.Stats.GetAllMatchRules",
            timeout=10)
    return re.findall(r'string "(type=.*)"', r.stdout)


def start_helper(root, *path):
    """A Python helper of the tests, run by the system's Python, which has the D-Bus binding."""
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
    return subprocess.Popen([python, os.path.join(root, "tests", *path)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def helper_ready(helper, ready, what):
    """Whether `ready()` holds within 10 s; else the helper cannot run here, and `what` is
    skipped."""
    end = time.monotonic() + 10
    while not ready():
        if helper.poll() is not None or time.monotonic() > end:
            print("%s skipped: no python3 with dbus and gi" % what)
            return False
        time.sleep(0.2)
    return True


def session_end_scenario(exe, work, root):
    """The desktop session ends through a GNOME-style session manager on the bus: the program
    ends at once, saves its settings, and answers the manager only then."""
    fake = start_helper(root, "linux", "fake_session_manager.py")
    program = None
    try:
        if not helper_ready(fake, lambda: session_manager("Clients") is not None, "session end"):
            return
        home = os.path.join(work, "session home")
        config = os.path.join(home, ".config")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LANG="C.UTF-8",
                   SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb")
        with open(os.path.join(work, "tovra.log"), "a") as logs:
            program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
        wait_until("the program to register with the session manager",
                   lambda: session_manager("Clients") == [("", "1")], 20)
        # Signals sent before the program listens for them would be lost.
        wait_until("the program to listen for the session's end", lambda: any(
            "member='EndSession'" in r and "/Client1'" in r for r in match_rules()), 10)
        if program.poll() is not None:
            raise Failure("the program ended at start with code %s" % program.returncode)
        ini = os.path.join(config, "QV Tovra", "tovra.ini")
        if os.path.exists(ini):
            raise Failure("settings saved before the session ended")
        ended = time.monotonic()
        session_manager("Run", "string:end")
        try:
            rc = program.wait(timeout=15)
            print("ended %.0f ms after the session's end" % ((time.monotonic() - ended) * 1000))
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 15 s of the session's end")
        if rc != 0:
            raise Failure("the program ended with code %d when the session ended" % rc)
        if not os.path.isfile(ini):
            raise Failure("no settings file at %s after the session's end" % ini)
        check_ini(ini)
        log = [m[0] for m in session_manager("Log") or []]
        want = ["RegisterClient qv-tovra ", "EndSessionResponse true ", "EndSessionResponse true "]
        if log != want:
            raise Failure("the session manager heard %s, not %s" % (log, want))
        print("session end: settings saved, manager answered")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        fake.terminate()
        fake.wait()


def xsmp_scenario(exe, work):
    """An X session manager (xsmp_manager, built beside the program) saves the running session,
    which leaves the program running, then ends the session, which ends it with its settings
    saved."""
    helper = os.path.join(os.path.dirname(exe), "xsmp_manager")
    if not os.access(helper, os.X_OK):
        print("X session end skipped: no xsmp_manager")
        return
    manager = subprocess.Popen([helper], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    heard = []
    reader = threading.Thread(target=lambda: heard.extend(iter(manager.stdout.readline, "")),
                              daemon=True)
    program = None
    try:
        address = manager.stdout.readline().strip()
        if not address.startswith("SESSION_MANAGER="):
            raise Failure("the X session manager gave no address: %r" % address)
        reader.start()
        home = os.path.join(work, "xsmp home")
        config = os.path.join(home, ".config")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, LANG="C.UTF-8",
                   SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb",
                   SESSION_MANAGER=address.split("=", 1)[1])
        with open(os.path.join(work, "tovra.log"), "a") as logs:
            program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
        lines = lambda: [h.strip() for h in heard]
        wait_until("the program's first save for its new session",
                   lambda: lines()[:2] == ["RegisterClient", "SaveYourselfDone true"], 20)
        manager.stdin.write("checkpoint\n")
        manager.stdin.flush()
        wait_until("the program's save of the running session",
                   lambda: lines().count("SaveYourselfDone true") == 2, 10)
        # A second checkpoint, answered too, shows the program went on past the first.
        manager.stdin.write("checkpoint\n")
        manager.stdin.flush()
        wait_until("the program's second save of the running session",
                   lambda: lines().count("SaveYourselfDone true") == 3 or program.poll() is not None,
                   10)
        if program.poll() is not None:
            raise Failure("a save of the running session ended the program (code %s)"
                          % program.returncode)
        ini = os.path.join(config, "QV Tovra", "tovra.ini")
        manager.stdin.write("end\n")
        manager.stdin.flush()
        try:
            rc = program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 15 s of the X session's end")
        if rc != 0:
            raise Failure("the program ended with code %d when the X session ended" % rc)
        if not os.path.isfile(ini):
            raise Failure("no settings file at %s after the X session's end" % ini)
        check_ini(ini)
        wait_until("the manager to see the program go", lambda: "CloseConnection" in lines(), 5)
        want = ["RegisterClient", "SaveYourselfDone true", "SaveYourself checkpoint",
                "SaveYourselfDone true", "SaveYourself checkpoint", "SaveYourselfDone true",
                "SaveYourself shutdown", "SaveYourselfDone true",
                "CloseConnection"]
        if lines() != want:
            raise Failure("the X session manager heard %s, not %s" % (lines(), want))
        print("X session: a checkpoint kept it running, the end saved and ended it")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        manager.kill()
        manager.wait()


def program_env(host, home):
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                LANG="C.UTF-8", SDL_AUDIODRIVER="dummy", **host.program_env)


def open_menu(host, box):
    """Right-clicks the icon and answers the menu's window once it shows."""
    before = host.popups()
    host.click((box[0] + box[2]) // 2, (box[1] + box[3]) // 2, button=3)
    return wait_until("the tray menu", lambda: host.popups() - before, 10)


def choose(host, box, ups):
    """Opens the menu and chooses the item `ups` items up from its end (1: "Exit", 2:
    "Pause"), with the keyboard, as a user may."""
    menu = open_menu(host, box)
    host.key(*["Up"] * ups, "Return")
    wait_until("the menu to close", lambda: not (host.popups() & menu), 10)


def icon_scenario(host, exe, work):
    """The icon under `host`: its face, its clicks and menu, a restart of the host, a second
    copy refused, the settings window, and SIGTERM saving every setting."""
    # A home whose path has a space and non-Latin letters, as real ones may.
    home = os.path.join(work, "home Ünï кот")
    os.makedirs(home)
    env = program_env(host, home)
    ini = os.path.join(env["XDG_CONFIG_HOME"], "QV Tovra", "tovra.ini")
    logs = open(os.path.join(work, "tovra.log"), "w")
    started = time.monotonic()
    first = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
    try:
        # 1. The icon comes, in the work colour, with two characters on it ("45").
        box = wait_until('the light green face "45"', lambda: face(host, LIGHT_GREEN, 2), 20)
        print("icon shown %.2f s after start at %s" % (time.monotonic() - started, box))
        host.check_protocol(first.pid)
        # The default face is drawn from built-in glyphs: counting all day must not keep the
        # toolkit's font files and caches in memory.
        with open("/proc/%d/maps" % first.pid) as maps:
            fonts = {line.split()[-1] for line in maps if FONT_FILE.search(line)}
        if fonts:
            raise Failure("the default face mapped font files: %s" % sorted(fonts))
        if visible_windows(first.pid):
            raise Failure("a window is visible at start")

        # 2. A click pauses ("P"), another resumes; so does the menu's "Pause".
        cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        host.click(cx, cy)
        wait_until('the pause face "P"', lambda: face(host, LIGHT_GREEN, 1), 10)
        host.click(cx, cy)
        box = wait_until("the count again", lambda: face(host, LIGHT_GREEN, 2), 10)
        choose(host, box, 2)
        wait_until('the pause face "P" from the menu', lambda: face(host, LIGHT_GREEN, 1), 10)
        choose(host, box, 2)
        box = wait_until("the count again", lambda: face(host, LIGHT_GREEN, 2), 10)
        print("click and the menu's Pause pause and resume")

        # 3. The tray host restarts: the icon comes back.
        host.restart(work)
        box = wait_until("the icon back in the new host", lambda: face(host, LIGHT_GREEN, 2), 20)
        host.check_protocol(first.pid)
        print("icon back after the tray host restarted")

        # 4. A second copy is refused: its error box, then it ends; the first runs on.
        second = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
        try:
            boxes = wait_until("the refusal of the second copy",
                               lambda: visible_windows(second.pid) or second.poll() is not None, 15)
            if boxes is not True:
                press(boxes[0], "Return")
            second.wait(timeout=10)
        finally:
            if second.poll() is None:
                second.kill()
                raise Failure("the second copy did not end")
        if first.poll() is not None:
            raise Failure("the first copy ended when the second started")
        print("second copy refused")

        # 5. A double click on the icon opens the settings window, 556 x 451, with OK as
        # its active control: Return confirms it, which saves the settings at once.
        cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        host.click(cx, cy, repeat=2)
        wins = wait_until("the settings window", lambda: visible_windows(first.pid, "^QV Tovra$"), 10)
        size = window_size(wins[0])
        if size != (556, 451):
            raise Failure("the settings window is %dx%d, not 556x451" % size)
        print("settings window open,", size)
        if os.path.exists(ini):
            raise Failure("settings saved before OK")
        press(wins[0], "Return")
        wait_until("the window to close on Return", lambda: not visible_windows(first.pid, "^QV Tovra$"), 10)
        wait_until("the settings saved by OK", lambda: os.path.isfile(ini), 5)
        os.remove(ini)
        print("Return pressed OK and saved")

        # Open again (once the click timer has let go of the last double click) and leave it
        # open for the end.
        def reopen():
            host.click(cx, cy, repeat=2)
            try:
                return wait_until("the settings window", lambda: visible_windows(
                    first.pid, "^QV Tovra$"), 3)
            except Failure:
                return None
        wait_until("the settings window again", reopen, 15, step=0.5)

        # 6. SIGTERM ends it; the settings are saved with every key.
        signalled = time.monotonic()
        first.send_signal(signal.SIGTERM)
        rc = ended(first, "SIGTERM")
        print("ended %.0f ms after SIGTERM" % ((time.monotonic() - signalled) * 1000))
        if rc != 0:
            raise Failure("the program ended with code %d after SIGTERM" % rc)
        if not os.path.isfile(ini):
            raise Failure("no settings file at %s" % ini)
        mode = os.stat(ini).st_mode & 0o777
        if mode & 0o022:
            raise Failure("the settings file is writable by others (mode %o)" % mode)
        check_ini(ini)
        print("tovra.ini complete")
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
        logs.close()


def notifications(method, *args):
    r = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.Notifications",
            "/org/freedesktop/Notifications", "org.tovra.Test." + method, *args, timeout=10)
    return r.stdout if r.returncode == 0 else None


def balloon_scenario(host, exe, work, root):
    """With balloon hints chosen and a one-minute work period, the end of work comes as a
    desktop notification; closing it starts the rest period ("15" in the rest colour); the
    menu's Exit ends the program with the settings saved."""
    service = start_helper(root, "tray", "notification_service.py")
    program = None
    try:
        # Its name is watched, not called: a call could start the desktop's own service.
        if not helper_ready(service, lambda: "org.freedesktop.Notifications" in bus_names(),
                            "balloon"):
            return
        home = os.path.join(work, "balloon home")
        env = program_env(host, home)
        ini = os.path.join(env["XDG_CONFIG_HOME"], "QV Tovra", "tovra.ini")
        os.makedirs(os.path.dirname(ini))
        with open(ini, "w") as f:
            f.write("[Work]\r\nTime=1\r\n[Param]\r\nBaloonHints=1\r\n")
        with open(os.path.join(work, "tovra.log"), "a") as logs:
            program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
        wait_until('the face "1"', lambda: face(host, LIGHT_GREEN, 1), 20)
        # The first minute's tick ends the period: 60 s and the time to show the notification.
        notice = wait_until("the notification of the end of work",
                            lambda: re.search(r"Notify (\d+)\|", notifications("Calls") or ""), 90,
                            step=0.5)
        print("the end of work came as a desktop notification")
        notifications("Close", "uint32:" + notice.group(1), "uint32:2")  # dismissed by the user
        box = wait_until('the rest face "15"', lambda: face(host, LIGHT_RED, 2), 15)
        print("closing it started the rest period")
        choose(host, box, 1)
        rc = ended(program, "the menu's Exit")
        if rc != 0:
            raise Failure("the program ended with code %d on Exit" % rc)
        check_ini(ini, work_time="1")
        print("Exit ended the program with the settings saved")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        service.terminate()
        service.wait()


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    exe, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    name = sys.argv[3] if len(sys.argv) == 4 else "trayer"
    host = HOSTS[name]()
    try:
        missing = host.missing() or (None if shutil.which("dbus-daemon") else "dbus-daemon")
    except Failure as e:
        print("FAILED:", e)
        return 1
    if missing:
        print("skipped: %s is not installed" % missing)
        return SKIP
    rc = in_own_desktop(__file__, [exe, root, name], tray=False)
    if rc is not None:
        return rc
    started = time.monotonic()

    def with_host(work):
        host.start(work)
        try:
            icon_scenario(host, exe, work)
            balloon_scenario(host, exe, work, root)
        finally:
            host.close()
        print("%s: %.0f s" % (host.name, time.monotonic() - started))

    scenarios = [with_host]
    if name == "trayer":  # the session's end does not depend on the tray
        scenarios += [lambda work: session_end_scenario(exe, work, root),
                      lambda work: xsmp_scenario(exe, work)]
    return run_scenarios("tovra-e2e-", scenarios)


if __name__ == "__main__":
    sys.exit(main())
