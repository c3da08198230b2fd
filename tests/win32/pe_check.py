#!/usr/bin/env python3
"""pe_check.py OBJDUMP EXE: the program is a PE32+ image for x86-64 that imports only DLLs
every Windows has (the C++ runtime, libgcc and the thread library are linked in)."""
import re
import subprocess
import sys

# Windows' own DLLs the program uses, in lower case: the C runtime is Windows' msvcrt.dll;
# comctl32 serves the settings window's common controls, windowscodecs decodes its pictures.
ALLOWED = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "advapi32.dll",
    "comdlg32.dll", "comctl32.dll", "winmm.dll", "version.dll", "msvcrt.dll",
    "windowscodecs.dll",
}
# What a build that forgot -static would need beside the program.
FORBIDDEN = re.compile(r"libstdc\+\+|libgcc|libwinpthread|mingw", re.I)


def problems_of(objdump, exe):
    """What keeps `exe` from running on a bare Windows x64; empty when nothing does."""
    out = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    problems = []
    if "file format pei-x86-64" not in out:
        problems.append("not a pei-x86-64 image")
    if not re.search(r"^Magic\s+020b\s+\(PE32\+\)", out, re.M):
        problems.append("optional header is not PE32+ (magic 020b)")
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", out, re.M):
        problems.append("not a Windows GUI program")
    dlls = re.findall(r"^\s*DLL Name:\s*(\S+)", out, re.M)
    if not dlls:
        problems.append("no import table found")
    for dll in dlls:
        name = dll.lower()
        if FORBIDDEN.search(name):
            problems.append(f"needs a runtime DLL beside it: {dll}")
        elif name not in ALLOWED:
            problems.append(f"imports a DLL outside the allow-list: {dll}")
    print("imports:", ", ".join(sorted(set(d.lower() for d in dlls))))
    return problems


def main():
    problems = problems_of(sys.argv[1], sys.argv[2])
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
