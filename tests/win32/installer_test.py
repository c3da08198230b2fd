#!/usr/bin/python3
"""The Windows zip and the per-user installer, under Wine: the zip holds exactly the program's
files; the installer installs silently into the user's own programs folder with a Start-menu
entry, an uninstall entry and, when asked, the autostart value the program itself writes; the
installed program needs only the system's DLLs; the uninstaller leaves nothing behind, keeping
the settings unless told to remove them, and keeping an autostart value of another copy.

usage: installer_test.py <wine-run.sh> <prefix> <zip> <setup.exe> <bin folder> <objdump> <version>
"""
import os
import shutil
import subprocess
import sys
import time
import zipfile

import pe_check

WINE_RUN, PREFIX, ZIP, SETUP, BIN, OBJDUMP, VERSION = sys.argv[1:8]
PROGRAM_FILES = ["tovra.exe", "French.lng", "German.lng", "Russian.lng", "Spanish.lng",
                 "Ukrainian.lng", "alarm.mp3", "help.chm"]
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\QV Tovra"
NAME = "QV Tovra"


def wine(*args, check=True):
    r = subprocess.run([WINE_RUN, PREFIX] + list(args), stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, errors="replace", timeout=300)
    if check and r.returncode != 0:
        raise AssertionError("%s ended with %d: %s" % (args, r.returncode, r.stderr[-2000:]))
    return r


def reg_value(key, name):
    """The value's data as `reg query` shows it, or None when there is no such value."""
    r = wine("reg", "query", key, "/v", name, check=False)
    if r.returncode != 0:
        return None
    for line in r.stdout.splitlines():
        parts = line.strip().split("    ")
        if len(parts) >= 3 and parts[0] == name and parts[1].startswith("REG_"):
            return parts[2] if len(parts) > 2 else ""
    return None


def reg_key_exists(key):
    return wine("reg", "query", key, check=False).returncode == 0


def unix(path):
    return wine("winepath", "-u", path).stdout.strip()


def folder(variable):
    return wine("cmd", "/c", "echo %" + variable + "%").stdout.strip()


def wait_for(what, check, limit=120):
    """Polls `check` until it holds; the limit only ends a failed run."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if check():
            return
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def same_file(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def check_zip():
    with zipfile.ZipFile(ZIP) as z:
        names = sorted(z.namelist())
        assert names == sorted(PROGRAM_FILES), names
        with open(os.path.join(BIN, "tovra.exe"), "rb") as f:
            assert z.read("tovra.exe") == f.read(), "the zip holds another tovra.exe"
    print("zip:", " ".join(names))


def check_system_dlls_only(exe):
    problems = pe_check.problems_of(OBJDUMP, exe)
    assert not problems, problems
    print("tovra.exe: PE32+ importing only system DLLs")


def main():
    check_zip()
    install_dir = folder("LOCALAPPDATA") + "\\Programs\\" + NAME
    exe = install_dir + "\\tovra.exe"
    settings_dir = folder("APPDATA") + "\\" + NAME
    shortcut = folder("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\" + NAME + ".lnk"
    install_unix, settings_unix, shortcut_unix = unix(install_dir), unix(settings_dir), \
        unix(shortcut)

    # Nothing of an earlier run; settings as the program leaves them.
    wine("reg", "delete", UNINSTALL_KEY, "/f", check=False)
    wine("reg", "delete", RUN_KEY, "/v", NAME, "/f", check=False)
    shutil.rmtree(install_unix, ignore_errors=True)
    if os.path.exists(shortcut_unix):
        os.remove(shortcut_unix)
    os.makedirs(settings_unix, exist_ok=True)
    with open(os.path.join(settings_unix, "tovra.ini"), "w") as f:
        f.write("[Work]\nTime=45\n")

    def uninstall(*switches):
        """As the system's list of programs runs it: the copy in the program's folder, which
        hands over to a copy of itself and returns; done once its registry entry is gone."""
        command = reg_value(UNINSTALL_KEY, "UninstallString")
        assert command == '"%s\\uninstall.exe"' % install_dir, command
        wine(command.strip('"'), "/S", *switches)
        wait_for("the uninstall", lambda: not reg_key_exists(UNINSTALL_KEY)
                 and not os.path.exists(install_unix))
        assert not os.path.exists(shortcut_unix), "Start-menu entry left"

    # Installed with "Start with Windows".
    wine(SETUP, "/S", "/AUTOSTART")
    assert sorted(os.listdir(install_unix)) == sorted(PROGRAM_FILES + ["uninstall.exe"]), \
        os.listdir(install_unix)
    for name in PROGRAM_FILES:
        assert same_file(os.path.join(install_unix, name), os.path.join(BIN, name)), name
    with open(shortcut_unix, "rb") as f:
        link = f.read()
    assert "tovra.exe".encode("utf-16-le") in link or b"tovra.exe" in link, "entry without tovra.exe"
    assert reg_value(RUN_KEY, NAME) == '"%s"' % exe, reg_value(RUN_KEY, NAME)
    assert reg_value(UNINSTALL_KEY, "DisplayName") == NAME
    assert reg_value(UNINSTALL_KEY, "DisplayVersion") == VERSION
    assert reg_value(UNINSTALL_KEY, "Publisher")
    assert reg_value(UNINSTALL_KEY, "InstallLocation") == install_dir
    print("installed in", install_dir, "with the Run value", reg_value(RUN_KEY, NAME))
    check_system_dlls_only(os.path.join(install_unix, "tovra.exe"))

    uninstall()
    assert reg_value(RUN_KEY, NAME) is None, "Run value left"
    assert os.path.isfile(os.path.join(settings_unix, "tovra.ini")), "settings removed unasked"
    print("uninstalled; settings kept")

    # Without "Start with Windows", while another copy (unpacked from the zip) starts with
    # Windows: its value stays through install and uninstall; the settings go when asked.
    other = '"C:\\Tools\\QV Tovra\\tovra.exe"'
    wine("reg", "add", RUN_KEY, "/v", NAME, "/t", "REG_SZ", "/d", other, "/f")
    wine(SETUP, "/S")
    assert os.path.isfile(os.path.join(install_unix, "tovra.exe"))
    assert reg_value(RUN_KEY, NAME) == other, reg_value(RUN_KEY, NAME)
    uninstall("/REMOVESETTINGS")
    assert reg_value(RUN_KEY, NAME) == other, reg_value(RUN_KEY, NAME)
    assert not os.path.exists(settings_unix), "settings kept despite /REMOVESETTINGS"
    wine("reg", "delete", RUN_KEY, "/v", NAME, "/f")
    print("uninstalled with /REMOVESETTINGS; the other copy's Run value kept")


if __name__ == "__main__":
    main()
