#!/usr/bin/env python3
"""End-to-end run of the real program in a Wayland session: headless sway with waybar as its
StatusNotifierItem host (scripts/with-sway.sh), the program running natively on Wayland as the
session's unprivileged user.

usage: sway_e2e.py <tovra executable> <repository root>

Started before any tray host, the program says so by a notification, and its icon appears once
waybar starts. The icon registers with the StatusNotifierWatcher showing "45" on the work
colour; its menu (com.canonical.dbusmenu) pauses, resumes and ends the program; a click pauses,
a double click opens the settings window; the icon comes back after waybar restarts; a balloon
alert becomes a desktop notification whose close starts the rest period; SIGTERM ends the
program with its settings saved; with the Wayland plugin unable to connect, the program runs
through X.

Most of this drives the item over the bus, as waybar would, and reads its face from the item's
IconPixmap. Waybar itself is checked once: its bar, photographed with grim, shows the face, and
real clicks on it (a virtual pointer, the headless session having no mouse) pause and resume,
after a middle click (SecondaryActivate) that must change nothing. Waybar's own drawing of the
menu is not opened: its commands are chosen over the bus.

Exits 77 (skipped) when sway, waybar, grim or python3's dbus module is missing.
"""
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_run import SKIP, Failure, ended, run_scenarios, wait_until  # noqa: E402
from program_e2e import face, read_ini  # noqa: E402
from wayland_pointer import VirtualPointer, socket_path  # noqa: E402

LIGHT_GREEN = (128, 255, 128)  # 8454016, the default work colour
BLUE = (0, 0, 255)             # the rest colour the balloon scenario sets
SNI = "org.kde.StatusNotifierItem"
WATCHER = "org.kde.StatusNotifierWatcher"
MENU = "com.canonical.dbusmenu"

dbus = None  # imported in main(): the module may be missing


def bus():
    return dbus.SessionBus()


def watcher_present():
    return bus().name_has_owner(WATCHER)


def registered_items():
    try:
        w = bus().get_object(WATCHER, "/StatusNotifierWatcher", introspect=False)
        return [str(i) for i in w.Get(WATCHER, "RegisteredStatusNotifierItems",
                                      dbus_interface="org.freedesktop.DBus.Properties")]
    except dbus.DBusException:
        return []


class Item:
    """The program's StatusNotifierItem, as a host sees it."""

    def __init__(self, address):
        service, _, path = address.partition("/")
        self.obj = bus().get_object(service, "/" + path if path else "/StatusNotifierItem",
                                    introspect=False)
        self.service = service

    def prop(self, name):
        return self.obj.Get(SNI, name, dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, method, *args):
        getattr(self.obj, method)(*args, dbus_interface=SNI)

    def face(self):
        """The 16x16 (else smallest) picture as rows of (r, g, b); IconPixmap is ARGB32 in
        network byte order."""
        pixmaps = sorted(self.prop("IconPixmap"), key=lambda p: (int(p[0]) != 16, int(p[0])))
        if not pixmaps:
            return None
        w, h, data = int(pixmaps[0][0]), int(pixmaps[0][1]), bytes(pixmaps[0][2])
        return [[tuple(data[(y * w + x) * 4 + 1:(y * w + x) * 4 + 4]) for x in range(w)]
                for y in range(h)]

    def menu(self):
        return bus().get_object(self.service, str(self.prop("Menu")), introspect=False)

    def menu_ids(self):
        """Label (without the mnemonic mark) to item id, as a host opening the menu sees it."""
        m = self.menu()
        m.AboutToShow(0, dbus_interface=MENU)
        _rev, layout = m.GetLayout(0, -1, ["label"], dbus_interface=MENU)
        ids = {}

        def walk(node):
            nid, props, children = node
            if "label" in props:
                ids[str(props["label"]).replace("&", "")] = int(nid)
            for c in children:
                walk(c)
        walk(layout)
        return ids

    def click_menu(self, label):
        ids = self.menu_ids()
        if label not in ids:
            raise Failure("the menu lacks %r: %s" % (label, sorted(ids)))
        self.menu().Event(ids[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                          dbus_interface=MENU)


def near(c, ref, tol=10):
    return all(abs(a - b) <= tol for a, b in zip(c, ref))


def describe(rows):
    """(background colour, number of characters): the interior's most common colour, and the
    runs of columns holding other colours (also while the blink inverts the colours)."""
    inner = [row[1:-1] for row in rows[1:-1]]
    counts = {}
    for row in inner:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    background = max(counts, key=counts.get)
    groups, inside = 0, False
    for x in range(len(inner[0])):
        ink = any(not near(row[x], background, 40) for row in inner)
        if ink and not inside:
            groups += 1
        inside = ink
    return background, groups


def face_is(item, colour, chars):
    rows = item.face()
    if not rows:
        return False
    background, groups = describe(rows)
    return (colour is None or near(background, colour)) and groups == chars


class Waybar:
    """The bar as a person sees it: its tray strip photographed with grim, and clicked with a
    virtual pointer (a headless sway has no input devices of its own)."""
    strip = (1080, 0, 200, 24)  # the tray's end of the bar, with-sway.sh's 1280 x 800 output

    def __init__(self):
        self.pointer = VirtualPointer(socket_path(), 1280, 800)

    def close(self):
        self.pointer.close()

    def capture(self):
        """The strip as rows of (r, g, b)."""
        x, y, w, h = self.strip
        r = subprocess.run(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (x, y, w, h), "-"],
                           capture_output=True, timeout=30)
        if r.returncode != 0:
            raise Failure("grim failed: %s" % r.stderr.decode(errors="replace"))
        # "P6 width height maxval", one white-space byte, then the pixels.
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", r.stdout)
        if not m:
            raise Failure("grim gave no picture")
        width, height, data = int(m.group(1)), int(m.group(2)), r.stdout[m.end():]
        return [[tuple(data[(row * width + col) * 3:(row * width + col) * 3 + 3])
                 for col in range(width)] for row in range(height)]

    def click(self, box):
        """A left click in the middle of `box`; the pointer then leaves the bar, so that
        neither its picture nor a hover covers the face."""
        self.pointer.click((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        self.pointer.move(640, 400)


def sway_windows(title):
    tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], capture_output=True,
                                     text=True).stdout or "{}")
    found = []

    def walk(node):
        if node.get("name") == title and node.get("pid"):
            found.append(node)
        for c in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(c)
    walk(tree)
    return found


class SessionUser:
    """Runs programs as the session's user (sway's), in a home of its own."""

    def __init__(self):
        name = os.environ.get("TOVRA_SWAY_USER", "")
        self.pw = pwd.getpwnam(name) if name else None

    def prefix(self):
        if not self.pw:
            return []
        return ["setpriv", "--reuid=%d" % self.pw.pw_uid, "--regid=%d" % self.pw.pw_gid,
                "--clear-groups", "--"]

    def make_home(self, path):
        os.chmod(os.path.dirname(path), 0o755)  # the scratch folder, so the user reaches its home
        os.makedirs(os.path.join(path, ".config", "QV Tovra"))
        if self.pw:
            for d in (path, os.path.join(path, ".config"), os.path.join(path, ".config", "QV Tovra")):
                os.chown(d, self.pw.pw_uid, self.pw.pw_gid)
        return path

    def start(self, argv, env, log):
        return subprocess.Popen(self.prefix() + argv, env=env, stdout=log, stderr=subprocess.STDOUT)


def program_env(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               LANG="C.UTF-8", SDL_AUDIODRIVER="dummy")
    env.pop("QT_QPA_PLATFORM", None)  # the program chooses by the session
    return env


def ended_with_settings(program, ini, how, work_time):
    rc = ended(program, how)
    if rc != 0:
        raise Failure("the program ended with code %d after %s" % (rc, how))
    if not os.path.isfile(ini):
        raise Failure("no settings file after %s" % how)
    sections = read_ini(ini)
    for section, key in (("Work", "Time"), ("Rest", "Time"), ("Param", "BaloonHints"),
                         ("Param", "UATime"), ("Params", "LanguageID")):
        if key not in sections.get(section, {}):
            raise Failure("[%s] lacks %s after %s" % (section, key, how))
    if sections["Work"]["Time"] != work_time:
        raise Failure("work length %s saved, not %s" % (sections["Work"]["Time"], work_time))


def wait_item(program):
    def found():
        if program.poll() is not None:
            raise Failure("the program ended at start with code %s" % program.returncode)
        items = registered_items()
        return items[0] if items else None
    return Item(wait_until("the icon registered with the StatusNotifierWatcher", found, 30))


def start_waybar(user):
    env = dict(os.environ, HOME=os.environ["TOVRA_SWAY_HOME"], GDK_BACKEND="wayland")
    return subprocess.Popen(user.prefix() + os.environ["TOVRA_WAYBAR"].split(), env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def icon_and_menu_scenario(exe, work, root):
    """The program starts before any tray host (as at a login where the bar comes late) and is
    told there is none; the icon shows once waybar starts. Then its menu, clicks, a restart of
    the host, and the menu's Exit."""
    user = SessionUser()
    home = user.make_home(os.path.join(work, "home"))
    ini = os.path.join(home, ".config", "QV Tovra", "tovra.ini")
    hosts = []
    os.kill(int(os.environ["TOVRA_TRAY_HOST_PID"]), signal.SIGTERM)
    wait_until("the session's waybar to go", lambda: not watcher_present(), 10)
    service = subprocess.Popen(["/usr/bin/python3",
                                os.path.join(root, "tests", "tray", "notification_service.py")])
    program = None
    try:
        wait_until("the notification service", lambda: notifications() is not None, 10)
        with open(os.path.join(work, "tovra.log"), "a") as log:
            program = user.start([exe], program_env(home), log)
        wait_until("the notice that no tray runs",
                   lambda: [c for c in notifications() or [] if c.startswith("Notify ")], 30)
        started = time.monotonic()
        hosts.append(start_waybar(user))
        item = wait_item(program)
        wait_until('the face "45" on the work colour', lambda: face_is(item, LIGHT_GREEN, 2), 20)
        print("icon with \"45\" %.2f s after the late host started" % (time.monotonic() - started))
        with open("/proc/%d/maps" % program.pid) as maps:
            if "libqwayland" not in maps.read():
                raise Failure("the program did not start on the Wayland plugin")

        # The menu's commands: Pause shows "P", Pause again the number.
        item.click_menu("Pause")
        wait_until('"P" after the menu\'s Pause', lambda: face_is(item, None, 1), 10)
        item.click_menu("Pause")
        wait_until("the number after the menu's Pause", lambda: face_is(item, LIGHT_GREEN, 2), 10)
        print("menu: Pause and resume")

        # A click pauses, the next one resumes; the middle button does nothing.
        item.call("Activate", dbus.Int32(0), dbus.Int32(0))
        wait_until('"P" after a click', lambda: face_is(item, None, 1), 10)
        item.call("Activate", dbus.Int32(0), dbus.Int32(0))
        wait_until("the number after a click", lambda: face_is(item, LIGHT_GREEN, 2), 10)
        print("click: pause and resume")

        # On the bar itself: waybar shows the face, and a real click on it pauses. A middle
        # click (SecondaryActivate) before it changes nothing: the face stays, no window opens,
        # and the next click is a click of its own, not the second half of a double click.
        bar = Waybar()
        box = wait_until('the face "45" on the bar', lambda: face(bar, LIGHT_GREEN, 2), 20)
        item.call("SecondaryActivate", dbus.Int32(0), dbus.Int32(0))
        item.prop("Status")  # the call has been handled
        if not face_is(item, LIGHT_GREEN, 2) or sway_windows("QV Tovra"):
            raise Failure("SecondaryActivate changed the icon or opened a window")
        bar.click(box)
        wait_until('"P" on the bar after a click on it', lambda: face(bar, LIGHT_GREEN, 1), 10)
        if sway_windows("QV Tovra"):
            raise Failure("a click after SecondaryActivate opened the settings window")
        bar.click(box)
        wait_until('"45" on the bar after another click', lambda: face(bar, LIGHT_GREEN, 2), 10)
        bar.close()
        print("waybar: the face on the bar, clicks on it pause and resume")

        # A double click (two activations at once) opens the settings window.
        item.call("Activate", dbus.Int32(0), dbus.Int32(0))
        item.call("Activate", dbus.Int32(0), dbus.Int32(0))
        wait_until("the settings window", lambda: sway_windows("QV Tovra"), 15)
        subprocess.run(["swaymsg", '[title="^QV Tovra$"] kill'], capture_output=True)
        wait_until("the settings window to close", lambda: not sway_windows("QV Tovra"), 15)
        if os.path.exists(ini):
            raise Failure("closing the settings window saved the settings")
        print("double click: settings window opened and closed")

        # The tray host restarts: the icon registers again with the new one.
        hosts[-1].terminate()
        hosts[-1].wait()
        wait_until("the old host to go", lambda: not registered_items(), 10)
        hosts.append(start_waybar(user))
        item = wait_item(program)
        wait_until('"45" in the new host', lambda: face_is(item, LIGHT_GREEN, 2), 20)
        print("icon back after waybar restarted")

        item.click_menu("Exit")
        ended_with_settings(program, ini, "the menu's Exit", "45")
        print("Exit: ended and saved")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        for h in hosts:
            h.terminate()
            h.wait()
        service.terminate()
        service.wait()


def fallback_scenario(exe, work):
    """The Wayland plugin cannot connect (here: a socket that does not exist) while an X server
    runs, as XWayland would: the program runs through X instead of ending."""
    if not shutil.which("Xvfb"):
        print("X fallback skipped: no Xvfb")
        return
    user = SessionUser()
    home = user.make_home(os.path.join(work, "fallback home"))
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp"], pass_fds=(w,),
                            stderr=subprocess.DEVNULL)
    os.close(w)
    program = None
    try:
        with os.fdopen(r) as f:
            display = f.readline().strip()
        if not display:
            raise Failure("Xvfb gave no display number")
        env = dict(program_env(home), WAYLAND_DISPLAY="no-such-wayland", DISPLAY=":" + display)
        with open(os.path.join(work, "tovra.log"), "a") as log:
            program = user.start([exe], env, log)
        item = wait_item(program)
        wait_until('"45" through X', lambda: face_is(item, LIGHT_GREEN, 2), 20)
        with open("/proc/%d/maps" % program.pid) as maps:
            if "libqxcb" not in maps.read():
                raise Failure("the program did not fall back to the X plugin")
        program.send_signal(signal.SIGTERM)
        ended_with_settings(program, os.path.join(home, ".config", "QV Tovra", "tovra.ini"),
                            "SIGTERM", "45")
        print("Wayland plugin unusable: ran through X")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        xvfb.terminate()
        xvfb.wait()


def notifications(what="Calls"):
    try:
        o = bus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
        return [str(c) for c in getattr(o, what)(dbus_interface="org.tovra.Test")]
    except dbus.DBusException:
        return None


def balloon_scenario(exe, work, root):
    """A work period of 0 minutes alerts at the first minute's tick: by balloon, which the desktop
    shows as a notification; its close starts the rest period."""
    user = SessionUser()
    home = user.make_home(os.path.join(work, "balloon home"))
    ini = os.path.join(home, ".config", "QV Tovra", "tovra.ini")
    with open(ini, "w") as f:
        f.write("[Work]\nTime=0\n[Rest]\nTime=15\nBgColor=clBlue\n[Param]\nBaloonHints=1\n")
    if user.pw:
        os.chown(ini, user.pw.pw_uid, user.pw.pw_gid)
    service = subprocess.Popen(["/usr/bin/python3",
                                os.path.join(root, "tests", "tray", "notification_service.py")])
    program = None
    try:
        wait_until("the notification service", lambda: notifications() is not None, 10)
        with open(os.path.join(work, "tovra.log"), "a") as log:
            program = user.start([exe], program_env(home), log)
        item = wait_item(program)
        wait_until('the face "0"', lambda: face_is(item, None, 1), 20)
        started = time.monotonic()
        calls = wait_until("the alert's notification",
                           lambda: [c for c in notifications() or [] if c.startswith("Notify ")], 90)
        print("alert notified %.0f s after the face showed 0" % (time.monotonic() - started))
        fields = calls[0].split(" ", 1)[1].split("|")
        if fields[3] != "QV Tovra" or fields[4] != "Rest!":
            raise Failure("the notification says %r / %r, not QV Tovra / Rest!" % (fields[3], fields[4]))
        o = bus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
        o.Close(dbus.UInt32(int(fields[0])), dbus.UInt32(2), dbus_interface="org.tovra.Test")
        wait_until('the rest period: "15" on blue', lambda: face_is(item, BLUE, 2), 15)
        print("notification closed: rest period began")

        program.send_signal(signal.SIGTERM)
        ended_with_settings(program, ini, "SIGTERM", "0")
        print("SIGTERM: ended and saved")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        service.terminate()
        service.wait()


def main():
    global dbus
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    exe, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.environ.get("SWAYSOCK"):
        for tool in ("sway", "waybar", "swaymsg", "grim", "dbus-daemon", "dbus-send"):
            if not shutil.which(tool):
                print("skipped: %s is not installed" % tool)
                return SKIP
        return subprocess.call([os.path.join(root, "scripts", "with-sway.sh"), "/usr/bin/python3",
                                os.path.abspath(__file__), exe, root])
    try:
        import dbus as module
        import dbus.mainloop.glib  # noqa: F401  (the notification service needs it too)
    except ImportError:
        print("skipped: python3's dbus module is missing")
        return SKIP
    dbus = module
    if "TOVRA_WAYBAR" not in os.environ:
        print("skipped: no waybar in the session")
        return SKIP
    begun = time.monotonic()
    # The host's late start and restart come last: the session's waybar is gone after them.
    rc = run_scenarios("tovra-sway-", [lambda work: fallback_scenario(exe, work),
                                        lambda work: balloon_scenario(exe, work, root),
                                        lambda work: icon_and_menu_scenario(exe, work, root)])
    print("sway session run took %.0f s" % (time.monotonic() - begun))
    return rc


if __name__ == "__main__":
    sys.exit(main())
