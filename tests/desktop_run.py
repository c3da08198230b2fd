"""What the scripts that drive the real program on a desktop share: a desktop of their own,
the failure they raise, waiting on a condition, and running scenarios in a scratch folder whose
program log is shown when one fails."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # the exit code ctest reads as "skipped"


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Failure(Exception):
    pass


def in_own_desktop(script, args, tray=True):
    """None when `script` already runs in a private desktop of its own; otherwise runs it again
    with `args` inside one (scripts/with-desktop.sh, with a tray) and returns its exit code.
    The focus such a script takes and the keys it types must not land in the windows of tests
    running beside it, nor other programs' icons in its tray. With `tray` false the desktop
    has no tray host: the script starts its own."""
    script = os.path.abspath(script)
    if os.environ.get("TOVRA_OWN_DESKTOP") == script:
        return None
    env = dict(os.environ, TOVRA_OWN_DESKTOP=script)
    env.pop("TOVRA_NO_TRAY", None)
    if not tray:
        env["TOVRA_NO_TRAY"] = "1"
    return subprocess.call([os.path.join(ROOT, "scripts", "with-desktop.sh"),
                            sys.executable, script, *args], env=env)


def read_ini(path):
    """A settings file's values as {section: {key: value}}, in the file's order."""
    sections, current = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                k, v = line.split("=", 1)
                current[k] = v
    return sections


def wait_until(what, fn, timeout, step=0.1):
    """The first true value of fn(), polled every `step` seconds; Failure after `timeout`."""
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(step)


def ended(proc, what, timeout=15):
    """The exit code of `proc`, which must end within `timeout` seconds of `what`."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within %.0f s of %s" % (timeout, what))


def run_scenarios(prefix, scenarios):
    """Runs each scenario(work folder) in turn in a fresh scratch folder; prints the verdict
    and, on a failure, the program output the scenarios wrote to <work>/tovra.log. Returns the
    process exit code."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        for scenario in scenarios:
            scenario(work)
    except Failure as e:
        print("FAILED:", e)
        log = os.path.join(work, "tovra.log")
        if os.path.exists(log):
            print("--- program output ---")
            print(open(log, errors="replace").read())
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("passed")
    return 0


def xdotool(*args):
    """The output of one xdotool command."""
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def windows_of(pid, visible=True):
    """The ids of the X windows of process `pid` (only those on screen by default)."""
    args = ["search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)]
    return xdotool(*args).split()


def run_xdotool_script(script, doc, prefix, scenarios_of):
    """The whole run of a script that drives the program (its one argument) with xdotool:
    in a desktop of its own, skipped without a display or xdotool, the scenarios that
    scenarios_of(executable) gives run in turn. Returns the process exit code."""
    if len(sys.argv) != 2:
        raise SystemExit(doc)
    exe = os.path.abspath(sys.argv[1])
    rc = in_own_desktop(script, [exe])
    if rc is not None:
        return rc
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("skipped: needs a display and xdotool")
        return SKIP
    return run_scenarios(prefix, scenarios_of(exe))
