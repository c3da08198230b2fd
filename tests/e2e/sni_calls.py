#!/usr/bin/env python3
"""The real program under a StatusNotifierItem host, driven hard through the item's D-Bus
interfaces and by the mouse, must never crash.

usage: sni_calls.py <tovra executable> <repository root> [sequences] [seed]

Under Xfce's panel (tray_hosts.XfcePanel) in a private desktop: the host's calls in fast
sequences (org.kde.StatusNotifierItem Activate, SecondaryActivate, ContextMenu; the menu's
com.canonical.dbusmenu AboutToShow, GetLayout and Event), first the sequences that once crashed
the program (activate twice, double-activate, cancel the menu; and by the mouse: click, click,
double click, Escape, right click, Escape, twice), then `sequences` (200) random ones. Windows
the calls open are closed between sequences. The program must answer the bus after every
sequence, and SIGTERM at the end must leave its settings saved. Exits 77 (skipped) when the
tools are missing.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_run import SKIP, Failure, in_own_desktop, run_scenarios, wait_until  # noqa: E402
from tray_hosts import XfcePanel, run  # noqa: E402

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Item:
    """The program's StatusNotifierItem and its menu, as the host sees them."""

    def __init__(self, dbus, pid):
        self.dbus = dbus
        self.bus = dbus.SessionBus()
        self.pid = pid
        self.name = self.path = None

    def find(self):
        watcher = self.bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
        items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                            dbus_interface="org.freedesktop.DBus.Properties")
        driver = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        for entry in items:
            name, _, path = str(entry).partition("/")
            try:
                if driver.GetConnectionUnixProcessID(name) == self.pid:
                    self.name, self.path = name, "/" + path
                    obj = self.bus.get_object(self.name, self.path)
                    self.menu_path = str(obj.Get(ITEM, "Menu",
                                                 dbus_interface="org.freedesktop.DBus.Properties"))
                    return True
            except self.dbus.DBusException:
                continue
        return False

    def call(self, path, iface, method, *args):
        """Sent without waiting for the answer, as a host in a hurry does."""
        obj = self.bus.get_object(self.name, path, introspect=False)
        getattr(obj, method)(*args, dbus_interface=iface, ignore_reply=True)

    def item(self, method, *args):
        self.call(self.path, ITEM, method, *args)

    def menu(self, method, *args):
        self.call(self.menu_path, MENU, method, *args)

    def event(self, node, kind):
        self.menu("Event", self.dbus.Int32(node), kind, self.dbus.Int32(0, variant_level=1),
                  self.dbus.UInt32(int(time.time())))

    def layout(self):
        """{label: id} of the menu's items, submenus included."""
        obj = self.bus.get_object(self.name, self.menu_path, introspect=False)
        _rev, root = obj.GetLayout(self.dbus.Int32(0), self.dbus.Int32(-1), self.dbus.Array([], "s"),
                                   dbus_interface=MENU)
        out = {}

        def walk(node):
            node_id, props, children = node
            label = str(props.get("label", "")).replace("&", "")
            if label:
                out[label] = int(node_id)
            for c in children:
                walk(c)
        walk(root)
        return out

    def alive(self):
        """The program answers on the bus within 10 s."""
        try:
            self.bus.call_blocking(self.name, "/", "org.freedesktop.DBus.Peer", "Ping", "", (),
                                   timeout=10)
            return True
        except self.dbus.DBusException:
            return False


def close_windows(pid):
    """Escape to every window the program shows (settings window, About box, menus)."""
    for _ in range(5):
        wins = run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).stdout.split()
        big = [w for w in wins if min(window_size(w)) > 48]
        if not big:
            return
        for w in big:
            run("xdotool", "windowfocus", "--sync", w)
            run("xdotool", "key", "--clearmodifiers", "Escape")
        time.sleep(0.1)
    run("xdotool", "key", "Escape")  # a host's own menu


def window_size(win):
    out = run("xdotool", "getwindowgeometry", "--shell", win).stdout
    vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))


def scenario(exe, work, count, seed):
    import dbus
    host = XfcePanel()
    host.start(work)
    home = os.path.join(work, "home")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               LANG="C.UTF-8", SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb")
    os.makedirs(home)
    logs = open(os.path.join(work, "tovra.log"), "w")
    program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
    started = time.monotonic()

    def check(what):
        if program.poll() is not None:
            raise Failure("the program ended (code %s) after %s" % (program.returncode, what))
        if not item.alive():
            raise Failure("the program stopped answering after %s" % what)

    try:
        item = Item(dbus, program.pid)
        wait_until("the program's StatusNotifierItem", item.find, 20)
        wait_until("its menu", lambda: "Pause" in item.layout(), 10)
        ids = item.layout()
        print("item %s%s, menu %s: %d entries" % (item.name, item.path, item.menu_path, len(ids)))

        # The host's sequence that crashed the program: activate twice quickly, double-activate,
        # then cancel the menu.
        for _ in range(2):
            item.item("Activate", 10, 10)
            item.item("Activate", 10, 10)
            item.item("Activate", 10, 10)
            item.item("Activate", 10, 10)
            item.item("ContextMenu", 10, 10)
            item.menu("AboutToShow", dbus.Int32(0))
            item.event(0, "opened")
            item.event(0, "closed")
            time.sleep(0.5)
            check("the activation sequence")
            close_windows(program.pid)
        print("activations, double activation and a cancelled menu: no crash")

        # The mouse on the panel's icon: click, click, double click, Escape, right click, Escape.
        box = None
        for _ in range(50):
            rows = host.capture()
            xs = [x for row in rows for x, c in enumerate(row) if c == (128, 255, 128)]
            if len(xs) > 60:
                box = (min(xs) + max(xs)) // 2
                break
            time.sleep(0.2)
        if box is None:
            raise Failure("no icon in the panel")
        for _ in range(2):
            for clicks in (1, 1, 2):
                host.click(box, 12, repeat=clicks)
            host.key("Escape")
            host.click(box, 12, button=3)
            time.sleep(0.3)
            host.key("Escape")
            time.sleep(0.5)
            check("clicks on the icon")
            close_windows(program.pid)
        print("click, click, double click, Escape, right click, Escape: no crash")

        rnd = random.Random(seed)
        choices = [ids[k] for k in ("Pause", "About program", "Settings...") if k in ids]
        calls = [
            lambda: item.item("Activate", rnd.randint(0, 50), rnd.randint(0, 50)),
            lambda: item.item("SecondaryActivate", 0, 0),
            lambda: item.item("ContextMenu", 0, 0),
            lambda: item.menu("AboutToShow", dbus.Int32(rnd.choice([0] + list(ids.values())))),
            lambda: item.event(0, "opened"),
            lambda: item.event(0, "closed"),
            lambda: item.event(rnd.choice(list(ids.values())), "hovered"),
            lambda: item.event(rnd.choice(choices), "clicked"),
            lambda: item.menu("GetLayout", dbus.Int32(0), dbus.Int32(-1), dbus.Array([], "s")),
            lambda: time.sleep(rnd.random() * 0.4),  # a pause around the double-click time
        ]
        for n in range(count):
            for _ in range(rnd.randint(1, 8)):
                rnd.choice(calls)()
            check("random sequence %d (seed %d)" % (n, seed))
            if n % 10 == 9:
                close_windows(program.pid)
        print("%d random sequences (seed %d): no crash" % (count, seed))

        close_windows(program.pid)
        program.send_signal(signal.SIGTERM)
        rc = program.wait(timeout=15)
        if rc != 0:
            raise Failure("the program ended with code %d after SIGTERM" % rc)
        if not os.path.isfile(os.path.join(env["XDG_CONFIG_HOME"], "QV Tovra", "tovra.ini")):
            raise Failure("no settings saved")
        print("SIGTERM saved the settings; %.0f s" % (time.monotonic() - started))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        logs.close()
        host.close()


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    exe, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else int(time.time()) % 100000
    missing = XfcePanel().missing() or (None if shutil.which("dbus-daemon") else "dbus-daemon")
    if missing:
        print("skipped: %s is not installed" % missing)
        return SKIP
    try:
        import dbus  # noqa: F401
    except ImportError:
        # The system's Python has the distribution's D-Bus binding; another Python may not.
        if os.access("/usr/bin/python3", os.X_OK) and sys.executable != "/usr/bin/python3":
            return subprocess.call(["/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:])
        print("skipped: no python3-dbus")
        return SKIP
    rc = in_own_desktop(__file__, [exe, root, str(count), str(seed)], tray=False)
    if rc is not None:
        return rc
    return run_scenarios("tovra-sni-", [lambda work: scenario(exe, work, count, seed)])


if __name__ == "__main__":
    sys.exit(main())
