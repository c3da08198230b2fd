#!/usr/bin/env python3
"""The real program under a StatusNotifierItem host, driven hard through the item's D-Bus
interfaces and by the mouse, must never crash.

usage: sni_calls.py <tovra executable> <repository root> [sequences] [seed] [--sway]

By default under Xfce's panel (tray_hosts.XfcePanel) in a private X desktop; with --sway in a
private Wayland session, headless sway with waybar as host (scripts/with-sway.sh), where the
program runs natively on Wayland and makes its icon otherwise. The host's calls in fast
sequences (org.kde.StatusNotifierItem Activate, SecondaryActivate, ContextMenu; the menu's
com.canonical.dbusmenu AboutToShow, GetLayout and Event), first the sequences that once crashed
the program (activate twice, double-activate, cancel the menu; under Xfce also by the mouse:
click, click, double click, Escape, right click, Escape, twice), then `sequences` (200) random
ones. Windows the calls open are closed between sequences. After every sequence the process
must still run and its GUI thread answer the bus (Item.alive), and SIGTERM at the end must leave
its settings saved. Exits 77 (skipped) when the tools are missing.
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from desktop_run import (SKIP, Failure, ended, in_own_desktop, run_scenarios,  # noqa: E402
                         wait_until)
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
        """None when the program's GUI thread answers within 10 s (the item's properties are
        served there; a bare ping is answered by the toolkit's D-Bus thread alone), else what
        went wrong. Two round trips: what the first call's turn of the loop posted is handled
        before the second answer."""
        try:
            for prop in ("Status", "ToolTip"):
                self.bus.call_blocking(self.name, self.path, "org.freedesktop.DBus.Properties",
                                       "Get", "ss", (ITEM, prop), timeout=10)
            return None
        except self.dbus.DBusException as e:
            return e.get_dbus_name() or str(e)


def window_size(win):
    out = run("xdotool", "getwindowgeometry", "--shell", win).stdout
    vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))


class XfceDesktop:
    """Xfce's panel on the private X display: the icon can be clicked with the mouse too."""
    name = "xfce4-panel"

    def __init__(self):
        self.host = XfcePanel()

    def missing(self):
        return self.host.missing() or (None if shutil.which("dbus-daemon") else "dbus-daemon")

    def start(self, work):
        self.host.start(work)

    def close(self):
        self.host.close()

    def start_program(self, exe, home, logs):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   LANG="C.UTF-8", SDL_AUDIODRIVER="dummy", QT_QPA_PLATFORM="xcb")
        os.makedirs(home)
        return subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)

    def program_windows(self, pid):
        wins = run("xdotool", "search", "--onlyvisible", "--pid", str(pid)).stdout.split()
        return [w for w in wins if min(window_size(w)) > 48]

    def close_windows(self, pid):
        """Escape to every window the program shows (settings window, About box) until none
        is left; then to the host's own menu, should one be open."""
        def gone():
            for w in self.program_windows(pid):
                run("xdotool", "windowfocus", "--sync", w)
                run("xdotool", "key", "--clearmodifiers", "Escape")
            return not self.program_windows(pid)
        wait_until("the program's windows to close", gone, 20, step=0.3)
        run("xdotool", "key", "Escape")

    def mouse_rounds(self, pid, check):
        """Click, click, double click, Escape, right click, Escape on the panel's icon, twice;
        each right click's menu is waited for before it is cancelled."""
        def icon_x():
            rows = self.host.capture()
            xs = [x for row in rows for x, c in enumerate(row) if c == (128, 255, 128)]
            return (min(xs) + max(xs)) // 2 if len(xs) > 60 else None
        x = wait_until("the icon in the panel", icon_x, 10)
        for _ in range(2):
            for clicks in (1, 1, 2):
                self.host.click(x, 12, repeat=clicks)
            self.host.key("Escape")
            before = self.host.popups()
            self.host.click(x, 12, button=3)
            # The panel's menu: a new window, not the program's (its settings window may open
            # meanwhile, from the double click).
            menu = wait_until("the panel's menu", lambda: self.host.popups() - before - set(
                run("xdotool", "search", "--pid", str(pid)).stdout.split()), 15)
            self.host.key("Escape")
            wait_until("the panel's menu to close", lambda: not (self.host.popups() & menu), 15)
            check("clicks on the icon")
            self.close_windows(pid)
        print("click, click, double click, Escape, right click, Escape: no crash")


class SwayDesktop:
    """Headless sway with waybar as host (with-sway.sh); the program on Wayland, as the
    session's user. The host is driven over the bus only."""
    name = "sway"

    def missing(self):
        for tool in ("sway", "waybar", "swaymsg", "dbus-daemon"):
            if not shutil.which(tool):
                return tool
        return None

    def start(self, work):
        if "TOVRA_WAYBAR" not in os.environ:
            raise Failure("no waybar in the session")

    def close(self):
        pass

    def start_program(self, exe, home, logs):
        from sway_e2e import SessionUser, program_env
        user = SessionUser()
        user.make_home(home)
        return user.start([exe], program_env(home), logs)

    def program_windows(self, pid):
        tree = json.loads(run("swaymsg", "-r", "-t", "get_tree").stdout or "{}")
        found = []

        def walk(node):
            if node.get("pid") == pid:
                found.append(node["id"])
            for c in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(c)
        walk(tree)
        return found

    def close_windows(self, pid):
        """Asks the compositor to close every window of the program until none is left."""
        def gone():
            for w in self.program_windows(pid):
                run("swaymsg", "[con_id=%d] kill" % w)
            return not self.program_windows(pid)
        wait_until("the program's windows to close", gone, 20, step=0.3)

    def mouse_rounds(self, pid, check):
        pass


def scenario(desktop, exe, work, count, seed):
    import dbus
    desktop.start(work)
    logs = open(os.path.join(work, "tovra.log"), "w")
    home = os.path.join(work, "home")
    program = desktop.start_program(exe, home, logs)
    started = time.monotonic()

    def check(what):
        fault = "it ended" if program.poll() is not None else item.alive()
        if fault:
            try:  # a crashing process may still be on its way out
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                raise Failure("the program stopped answering after %s: %s" % (what, fault))
        if program.poll() is not None:
            raise Failure("the program ended (code %s) after %s" % (program.returncode, what))

    try:
        item = Item(dbus, program.pid)
        wait_until("the program's StatusNotifierItem", item.find, 30)
        wait_until("its menu", lambda: "Pause" in item.layout(), 10)
        ids = item.layout()
        print("%s: item %s%s, menu %s: %d entries"
              % (desktop.name, item.name, item.path, item.menu_path, len(ids)))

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
            check("the activation sequence")
            desktop.close_windows(program.pid)
            check("closing its windows")
        print("activations, double activation and a cancelled menu: no crash")

        desktop.mouse_rounds(program.pid, check)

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
                desktop.close_windows(program.pid)
        print("%d random sequences (seed %d): no crash" % (count, seed))

        desktop.close_windows(program.pid)
        program.send_signal(signal.SIGTERM)
        rc = ended(program, "SIGTERM")
        if rc != 0:
            raise Failure("the program ended with code %d after SIGTERM" % rc)
        if not os.path.isfile(os.path.join(home, ".config", "QV Tovra", "tovra.ini")):
            raise Failure("no settings saved")
        print("SIGTERM saved the settings; %.0f s" % (time.monotonic() - started))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        logs.close()
        desktop.close()


def main():
    args = [a for a in sys.argv[1:] if a != "--sway"]
    sway = "--sway" in sys.argv[1:]
    if len(args) < 2:
        raise SystemExit(__doc__)
    exe, root = os.path.abspath(args[0]), os.path.abspath(args[1])
    count = int(args[2]) if len(args) > 2 else 200
    seed = int(args[3]) if len(args) > 3 else int(time.time()) % 100000
    desktop = SwayDesktop() if sway else XfceDesktop()
    try:
        missing = desktop.missing()
    except Failure as e:
        print("FAILED:", e)
        return 1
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
    again = [exe, root, str(count), str(seed)]
    if sway:
        if not os.environ.get("SWAYSOCK"):
            return subprocess.call([os.path.join(root, "scripts", "with-sway.sh"), sys.executable,
                                    os.path.abspath(__file__), *again, "--sway"])
    else:
        rc = in_own_desktop(__file__, again, tray=False)
        if rc is not None:
            return rc
    return run_scenarios("tovra-sni-", [lambda work: scenario(desktop, exe, work, count, seed)])


if __name__ == "__main__":
    sys.exit(main())
