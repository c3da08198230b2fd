"""Tray hosts the end-to-end run drives the program under, one class per desktop.

Each host starts and stops exactly the processes it started, says where the tray is on the
screen, and gives the screen and the input the run needs. An X11 host is driven with xdotool
and photographed with ImageMagick's `import`; a host on another display server overrides
`capture`, `click` and `key`.
"""
import os
import re
import shutil
import signal
import subprocess
import time

from desktop_run import Failure, wait_until



def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, **kw)


def find_xfconfd():
    """Xfce's settings daemon, which lives in the machine's multiarch library folder: asked of
    its package first, else looked for under the machine's multiarch triplet. None when absent."""
    if shutil.which("dpkg"):
        for line in run("dpkg", "-L", "xfconf").stdout.splitlines():
            if line.endswith("/xfconfd") and os.access(line, os.X_OK):
                return line
    triplets = []
    for ask in (["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], ["gcc", "-print-multiarch"]):
        if shutil.which(ask[0]):
            triplets.append(run(*ask).stdout.strip())
    for folder in ["/usr/lib/%s" % t for t in triplets if t] + ["/usr/lib", "/usr/libexec"]:
        path = os.path.join(folder, "xfce4", "xfconf", "xfconfd")
        if os.access(path, os.X_OK):
            return path
    return None


def sni_item_of(pid):
    """'bus name/object path' of the item that process `pid` registered with the
    StatusNotifierWatcher, or None."""
    r = run("dbus-send", "--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
            "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
            "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems",
            timeout=10)
    for entry in re.findall(r'string "([^"]*)"', r.stdout):
        name = entry.partition("/")[0]
        owner = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                    "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name,
                    timeout=10)
        if re.search(r"uint32 %d$" % pid, owner.stdout.strip()):
            return entry
    return None


def bus_names():
    r = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
            "org.freedesktop.DBus.ListNames", timeout=10)
    return set(line.split('"')[1] for line in r.stdout.splitlines() if '"' in line)


def stop_group(proc):
    """Ends a process started in a session of its own, and whatever it started there."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


class Host:
    name = "none"
    tools = ()            # programs the host needs on PATH
    strip = (0, 0, 0, 0)  # x, y, width, height of the screen area where tray icons show
    program_env = {}      # what the program's environment adds on this desktop

    def start(self, work):
        raise NotImplementedError

    def stop(self):
        raise NotImplementedError

    def close(self):
        self.stop()

    def restart(self, work):
        self.stop()
        self.start(work)

    def missing(self):
        """The first tool this host needs that is not installed, or None."""
        for tool in self.tools:
            if not shutil.which(tool):
                return tool
        return None

    def check_protocol(self, pid):
        """Fails unless process `pid` shows its icon by the protocol this host is here to test.
        A host that knows only one protocol shows nothing by another: nothing to check."""


class X11Host(Host):
    """A tray on the private X display of with-desktop.sh."""
    tools = ("Xvfb", "xdotool", "import")
    program_env = {"QT_QPA_PLATFORM": "xcb"}

    def capture(self):
        """The tray strip as rows of (r, g, b). The screen is grabbed again when a grab fails:
        on a loaded machine the X server may be slow to answer."""
        x, y, w, h = self.strip
        for attempt in range(10):
            r = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                                "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                               capture_output=True, timeout=30)
            if r.returncode == 0 and len(r.stdout) == w * h * 3:
                data = r.stdout
                return [[tuple(data[(row * w + col) * 3:(row * w + col) * 3 + 3])
                         for col in range(w)] for row in range(h)]
            time.sleep(0.2 * (attempt + 1))
        raise Failure("no screen capture after 10 tries: %s" % r.stderr.decode(errors="replace"))

    def click(self, x, y, button=1, repeat=1):
        # Not "mousemove --sync": with the pointer already there it waits 15 s for a motion
        # that never comes.
        if self.pointer() != (x, y):
            run("xdotool", "mousemove", str(x), str(y))
            wait_until("the pointer at %d,%d" % (x, y), lambda: self.pointer() == (x, y), 10)
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button))

    @staticmethod
    def pointer():
        out = run("xdotool", "getmouselocation", "--shell").stdout
        vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(vals.get("X", -1)), int(vals.get("Y", -1))

    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", *keys)

    def popups(self):
        """Visible windows bigger than a tray icon, whoever made them (menus included)."""
        out = run("xdotool", "search", "--onlyvisible", "--name", "").stdout.split()
        big = []
        for w in out:
            geo = run("xdotool", "getwindowgeometry", "--shell", w).stdout
            vals = dict(line.split("=", 1) for line in geo.splitlines() if "=" in line)
            if min(int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))) > 48:
                big.append(w)
        return set(big)


class Trayer(X11Host):
    """An XEmbed tray: the icon is a window of the program's own."""
    name = "trayer"
    tools = X11Host.tools + ("trayer",)
    strip = (1080, 0, 200, 24)
    COMMAND = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
               "200", "--heighttype", "pixel", "--height", "24", "--transparent", "false",
               "--tint", "0xffffff"]

    def __init__(self):
        self.proc = None

    def start(self, work):
        log = os.path.join(work, "trayer.log")
        with open(log, "a") as out:
            self.proc = subprocess.Popen(self.COMMAND, stdout=out, stderr=subprocess.STDOUT,
                                         start_new_session=True)

        def shown():
            if self.proc.poll() is not None:
                with open(log, errors="replace") as f:
                    raise Failure("trayer ended at start (code %s): %s"
                                  % (self.proc.returncode, f.read().strip()))
            return run("xdotool", "search", "--onlyvisible", "--class", "trayer").stdout.split()
        wait_until("trayer's window", shown, 30)

    def stop(self):
        stop_group(self.proc)
        self.proc = None


PANEL_XML = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="24"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="int" value="16"/>
    </property>
  </property>
</channel>
"""


class XfcePanel(X11Host):
    """Xfce's panel with only its status tray, which hosts StatusNotifierItems (and XEmbed
    icons). Its settings live in a private xfconf folder: a panel of our own, at the top, so it
    never asks on first start; xfconfd is started here with that folder rather than activated
    by the bus, which would hand it the bus's environment and the real home."""
    name = "xfce4-panel"
    tools = X11Host.tools + ("xfce4-panel",)
    strip = (0, 0, 200, 24)

    def __init__(self):
        self.panel = self.xfconfd = None
        self.xfconfd_path = None

    def missing(self):
        """As Host.missing; with the panel installed, a missing xfconfd is a fault of the
        machine, not a reason to skip."""
        tool = super().missing()
        if tool is None:
            self.xfconfd_path = find_xfconfd()
            if self.xfconfd_path is None:
                raise Failure("xfce4-panel is installed but its settings daemon xfconfd was not "
                              "found (package xfconf)")
        return tool

    def check_protocol(self, pid):
        """The panel also takes XEmbed icons: the face it shows must be a StatusNotifierItem."""
        item = wait_until("the program's StatusNotifierItem registered with the panel",
                          lambda: sni_item_of(pid), 20)
        print("StatusNotifierItem %s registered with the panel" % item)

    def env(self, work):
        config = os.path.join(work, "xfce config")
        channel = os.path.join(config, "xfce4", "xfconf", "xfce-perchannel-xml")
        if not os.path.isdir(channel):
            os.makedirs(channel)
            with open(os.path.join(channel, "xfce4-panel.xml"), "w") as f:
                f.write(PANEL_XML)
        home = os.path.join(work, "xfce home")
        os.makedirs(home, exist_ok=True)
        # No accessibility bus: nothing here reads it, and it would outlive the panel.
        return dict(os.environ, XDG_CONFIG_HOME=config, HOME=home, NO_AT_BRIDGE="1",
                    GTK_A11Y="none")

    def start(self, work):
        env = self.env(work)
        if self.xfconfd is None or self.xfconfd.poll() is not None:
            if self.xfconfd_path is None and self.missing():
                raise Failure("xfce4-panel is not installed")
            self.xfconfd = subprocess.Popen([self.xfconfd_path], env=env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, start_new_session=True)
            wait_until("xfconfd on the bus", lambda: "org.xfce.Xfconf" in bus_names(), 15)
        self.panel = subprocess.Popen(["xfce4-panel", "--disable-wm-check"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      start_new_session=True)
        wait_until("the panel's StatusNotifierWatcher",
                   lambda: "org.kde.StatusNotifierWatcher" in bus_names(), 20)

    def stop(self):
        stop_group(self.panel)
        self.panel = None
        wait_until("the StatusNotifierWatcher to leave the bus",
                   lambda: "org.kde.StatusNotifierWatcher" not in bus_names(), 10)

    def close(self):
        self.stop()
        stop_group(self.xfconfd)
        self.xfconfd = None


HOSTS = {h.name: h for h in (Trayer, XfcePanel)}
