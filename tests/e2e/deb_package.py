#!/usr/bin/env python3
"""The Debian package, made and used as a packager and a user would.

usage: deb_package.py <build folder> <repository root>

Makes qv-tovra_<version>-1_amd64.deb from the build with CPack, checks its dependencies, that
lintian finds no error in it and that its executable carries no debug information; unpacks it
into a throw-away root and validates the desktop entry, the AppStream metadata and the manual
page found there; then runs the unpacked program on a private desktop, with nothing beside it,
and sees that it finds its translations, its sound and its guide in the shared data folder,
that its settings window carries its icon and window class, and (under Xfce's panel, which
reads the tray menu over D-Bus) that its Language submenu lists English and every shipped
translation. Exits 77 (skipped) when the desktop tools are missing.
"""
import json
import glob
import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from desktop_run import SKIP, Failure, ended, in_own_desktop, run_scenarios, wait_until  # noqa: E402
from program_e2e import LIGHT_GREEN, find_icon, open_menu, program_env, read_ini, run  # noqa: E402
from tray_hosts import HOSTS, XfcePanel  # noqa: E402

PACKAGE = "qv-tovra_3.6.5-1_amd64.deb"
# Computed from the executable's links, and named by hand for what it loads at run time.
DEPENDS = ["libc6", "libqt6widgets6", "libqt6dbus6", "libx11-6", "libsdl2-2.0-0",
           "libsdl2-mixer-2.0-0", "qt6-wayland", "xdg-utils"]
GERMAN_WORK_MESSAGE = "An die Arbeit!"  # Sworkmsg of German.lng


def check(cmd, what, **kw):
    r = run(*cmd, **kw)
    if r.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (what, r.returncode, r.stdout, r.stderr))
    return r


def make_package(build, work):
    started = time.monotonic()
    out = os.path.join(work, "package")
    check(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out], "cpack")
    debs = [os.path.basename(p) for p in glob.glob(os.path.join(out, "*.deb"))]
    if debs != [PACKAGE]:
        raise Failure("cpack made %s, not %s" % (debs, PACKAGE))
    print("package made in %.1f s" % (time.monotonic() - started))
    return os.path.join(out, PACKAGE)


def check_package(deb):
    depends = check(["dpkg-deb", "-f", deb, "Depends"], "dpkg-deb -f").stdout
    names = {d.strip().split()[0] for d in depends.replace("|", ",").split(",") if d.strip()}
    missing = [d for d in DEPENDS if d not in names]
    if missing:
        raise Failure("Depends lacks %s: %s" % (", ".join(missing), depends.strip()))
    started = time.monotonic()
    r = run("lintian", "--fail-on", "error", "--tag-display-limit", "0", deb)
    print("lintian (%.1f s):" % (time.monotonic() - started))
    print(r.stdout.strip() or "  no tags")
    if r.returncode != 0 or "\nE: " in "\n" + r.stdout:
        raise Failure("lintian found errors:\n%s%s" % (r.stdout, r.stderr))


def check_unpacked(root):
    exe = os.path.join(root, "usr", "bin", "tovra")
    sections = check(["readelf", "-S", "-W", exe], "readelf").stdout
    if ".debug_info" in sections or ".symtab" in sections:
        raise Failure("the packaged executable is not stripped")
    print("packaged executable: %.1f MB" % (os.path.getsize(exe) / 1e6))
    share = os.path.join(root, "usr", "share")
    if os.listdir(os.path.join(root, "usr", "bin")) != ["tovra"]:
        raise Failure("usr/bin holds more than tovra")
    for f in ("alarm.mp3", "German.lng", "help/index.html"):
        if not os.path.isfile(os.path.join(share, "qv-tovra", f)):
            raise Failure("no %s in /usr/share/qv-tovra" % f)
    check(["appstreamcli", "validate", "--no-net", "--pedantic",
           os.path.join(share, "metainfo", "org.example.qv_tovra.metainfo.xml")], "appstreamcli")
    entry = os.path.join(share, "applications", "qv-tovra.desktop")
    check(["desktop-file-validate", entry], "desktop-file-validate")
    man = run("man", "--warnings", "-l", os.path.join(share, "man", "man1", "tovra.1.gz"),
              env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
    if man.returncode != 0 or man.stderr.strip():
        raise Failure("man --warnings:\n%s" % man.stderr)
    with open(entry, encoding="utf-8") as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    if fields.get("Exec") != '"/usr/bin/tovra"':
        raise Failure("the desktop entry runs %s" % fields.get("Exec"))
    return fields


def wide(value):
    """A wide-string value as the settings file stores it: UTF-16LE in hexadecimal."""
    try:
        return bytes.fromhex(value).decode("utf-16-le")
    except (TypeError, ValueError):
        return value


def window_class_and_icon(win):
    """The WM_CLASS class name of a window, and whether it carries an icon."""
    found, icon = None, False
    out = run("xprop", "-id", win, "WM_CLASS", "_NET_WM_ICON").stdout
    for line in out.splitlines():
        if line.startswith("WM_CLASS") and "=" in line:
            parts = [p.strip().strip('"') for p in line.split("=", 1)[1].split(",")]
            if len(parts) == 2:
                found = parts[1]
        elif line.startswith("_NET_WM_ICON") and "=" in line:
            icon = True
    return found, icon


def wm_classes(pid):
    """The WM_CLASS class names of the windows of `pid`, and whether any carries an icon."""
    found, icon = set(), False
    for win in run("xdotool", "search", "--all", "--pid", str(pid), "").stdout.split():
        cls, has_icon = window_class_and_icon(win)
        if cls:
            found.add(cls)
        icon = icon or has_icon
    return found, icon


def check_settings_window(host, pid, box, entry):
    """A double click on the icon opens the settings window, which carries the program's icon
    and the desktop entry's window class; Escape closes it."""
    before = host.popups()
    host.click((box[0] + box[2]) // 2, (box[1] + box[3]) // 2, repeat=2)

    def opened():
        return [w for w in host.popups() - before
                if run("xdotool", "getwindowpid", w).stdout.strip() == str(pid)]
    win = wait_until("the settings window", opened, 15)[0]
    cls, icon = window_class_and_icon(win)
    if cls != entry.get("StartupWMClass"):
        raise Failure("the settings window's class is %s, not StartupWMClass=%s"
                      % (cls, entry.get("StartupWMClass")))
    if not icon:
        raise Failure("the settings window carries no icon")

    def closed():
        if win not in host.popups():
            return True
        run("xdotool", "windowfocus", "--sync", win)
        host.key("Escape")
        return False
    wait_until("the settings window to close", closed, 15, step=0.5)
    print("settings window: class %s, with the program's icon" % cls)


def busctl(*args):
    """A call on the session bus, its answer as JSON."""
    r = run("busctl", "--user", "--json=short", "--", *args)
    if r.returncode != 0:
        raise Failure("busctl %s failed: %s" % (" ".join(args), r.stderr.strip()))
    return json.loads(r.stdout)["data"]


def status_item_of(pid):
    """(bus name, menu path) of the StatusNotifierItem that process `pid` registered, or None."""
    try:
        items = busctl("get-property", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
    except Failure:
        return None
    for entry in items:
        name, _, path = entry.partition("/")
        try:
            owner = busctl("call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s", name)[0]
            if owner == pid:
                menu = busctl("get-property", name, "/" + path, "org.kde.StatusNotifierItem",
                              "Menu")
                return name, menu
        except Failure:
            continue
    return None


def submenu_labels(name, menu, title):
    """The labels of the submenu `title` of the tray menu, as a host opening it reads them."""
    def layout(node_id):
        busctl("call", name, menu, "com.canonical.dbusmenu", "AboutToShow", "i", str(node_id))
        return busctl("call", name, menu, "com.canonical.dbusmenu", "GetLayout", "iias",
                      str(node_id), "-1", "0")[1]

    def label(node):
        return str(node[1].get("label", {}).get("data", "")).replace("&", "")
    for child in layout(0)[2]:
        node = child["data"]
        if label(node) == title:
            return [label(c["data"]) for c in layout(node[0])[2]]
    raise Failure("the tray menu has no %s submenu" % title)


def check_languages(root, work, source):
    """Under a host that reads the tray menu over D-Bus, the installed program's Language
    submenu lists English and every translation the package ships, by name."""
    host = XfcePanel()
    missing = host.missing() or (None if shutil.which("busctl") else "busctl")
    if missing:
        print("language list not checked: %s is not installed" % missing)
        return
    shipped = sorted(os.path.basename(f)[:-4]
                     for f in glob.glob(os.path.join(source, "resources", "lang", "*.lng")))
    installed = sorted(os.path.basename(f)[:-4] for f in glob.glob(
        os.path.join(root, "usr", "share", "qv-tovra", "*.lng")))
    if installed != shipped:
        raise Failure("the package holds the translations %s, not %s" % (installed, shipped))
    home = os.path.join(work, "languages home")
    env = program_env(host, home)
    exe = os.path.join(root, "usr", "bin", "tovra")
    host.start(work)
    logs = open(os.path.join(work, "tovra-languages.log"), "w")
    program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
    try:
        name, menu = wait_until("the program's StatusNotifierItem",
                                lambda: status_item_of(program.pid), 30)
        labels = submenu_labels(name, menu, "Language")
        # The names the program gives its languages are those of the files (German.lng:
        # "German").
        if sorted(labels) != sorted(["English"] + shipped):
            raise Failure("the Language submenu lists %s, not English and %s"
                          % (labels, shipped))
        print("Language submenu:", ", ".join(labels))
        program.send_signal(signal.SIGTERM)
        rc = ended(program, "SIGTERM")
        if rc != 0:
            raise Failure("the program ended with code %d after SIGTERM" % rc)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        logs.close()
        host.close()


def run_installed(host, root, work, entry):
    """The unpacked program, alone in /usr/bin: German (a translation from the shared folder),
    the shared alarm sound as default, and "Help" opening the shared guide as a file URL."""
    home = os.path.join(work, "home")
    env = program_env(host, home)
    ini = os.path.join(env["XDG_CONFIG_HOME"], "QV Tovra", "tovra.ini")
    os.makedirs(os.path.dirname(ini))
    with open(ini, "w", encoding="utf-8") as f:
        f.write("[Params]\nLanguageID=1031\n")
    fake_bin = os.path.join(work, "fake bin")
    os.makedirs(fake_bin)
    opened = os.path.join(work, "opened")
    with open(os.path.join(fake_bin, "xdg-open"), "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % opened)
    os.chmod(os.path.join(fake_bin, "xdg-open"), 0o755)
    env.update(XDG_DATA_DIRS=os.path.join(root, "usr", "share") + ":/usr/share",
               PATH=fake_bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
    exe = os.path.join(root, "usr", "bin", "tovra")
    logs = open(os.path.join(work, "tovra.log"), "w")
    program = subprocess.Popen([exe], env=env, stdout=logs, stderr=subprocess.STDOUT)
    try:
        box, _rows = wait_until("the tray icon", lambda: find_icon(host, LIGHT_GREEN), 20)
        classes, icon = wm_classes(program.pid)
        if entry.get("StartupWMClass") not in classes:
            raise Failure("StartupWMClass=%s, but the windows' classes are %s"
                          % (entry.get("StartupWMClass"), sorted(classes)))
        if not icon:
            raise Failure("no window of the program carries the program's icon")
        check_settings_window(host, program.pid, box, entry)
        # Help is the first item of the icon's menu.
        open_menu(host, box)
        host.key("Down", "Return")
        wait_until("the guide to be opened", lambda: os.path.exists(opened), 10)
        with open(opened, encoding="utf-8") as f:
            urls = f.read().splitlines()
        want = os.path.join(root, "usr", "share", "qv-tovra", "help", "index.html")
        if len(urls) != 1 or not urls[0].startswith("file://") or \
                urllib.parse.unquote(urls[0][len("file://"):]) != want:
            raise Failure("Help opened %s, not the file URL of %s" % (urls, want))
        print("Help opened", urls[0])
        program.send_signal(signal.SIGTERM)
        rc = ended(program, "SIGTERM")
        if rc != 0:
            raise Failure("the program ended with code %d after SIGTERM" % rc)
        saved = read_ini(ini)
        sound = os.path.join(root, "usr", "share", "qv-tovra", "alarm.mp3")
        got = (saved.get("Params", {}).get("LanguageID"), wide(saved.get("Work", {}).get("Msg")),
               wide(saved.get("Work", {}).get("File")))
        if got != ("1031", GERMAN_WORK_MESSAGE, sound):
            raise Failure("saved language, message and sound %s, not %s"
                          % (got, ("1031", GERMAN_WORK_MESSAGE, sound)))
        print("German from the shared folder, default sound", sound)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        logs.close()


def scenario(host, build, source, work):
    deb = make_package(build, work)
    check_package(deb)
    root = os.path.join(work, "root dir")
    check(["dpkg-deb", "-x", deb, root], "dpkg-deb -x")
    entry = check_unpacked(root)
    host.start(work)
    try:
        run_installed(host, root, work, entry)
    finally:
        host.close()
    check_languages(root, work, source)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    host = HOSTS["trayer"]()
    missing = host.missing()
    for tool in ("xprop", "dbus-daemon"):
        missing = missing or (None if shutil.which(tool) else tool)
    if missing:
        print("skipped: %s is not installed" % missing)
        return SKIP
    rc = in_own_desktop(__file__, [build, source], tray=False)
    if rc is not None:
        return rc
    return run_scenarios("tovra-deb-", [lambda work: scenario(host, build, source, work)])


if __name__ == "__main__":
    sys.exit(main())
