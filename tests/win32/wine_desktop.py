"""What the end-to-end runs of tovra.exe under Wine share: a private Xvfb, screenshots, the
face found in them by its pixels, the settings file in the prefix, and tray_driver.exe, the
test's hand inside Wine."""
import getpass
import os
import subprocess
import tempfile
import time

from PIL import Image, ImageChops

BLACK = (0, 0, 0)
WORK_BG = (128, 255, 128)  # $0080FF80
REST_BG = (255, 128, 128)  # $008080FF
# The one size of every display and Wine desktop of the run (scripts/with-wine.sh says why).
SIZE = tuple(int(n) for n in os.environ.get("TOVRA_WINE_SCREEN", "1024x768").split("x"))
FACE = 16


def inverted(rgb):
    return tuple(255 - c for c in rgb)


def wait_for(what, check, limit=90, step=0.2):
    """Polls `check` until it answers something true; the limit only ends a failed run."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        got = check()
        if got:
            return got
        time.sleep(step)
    raise AssertionError("timed out after %d s waiting for %s" % (limit, what))


class Session:
    """One display and the processes started on it, ended in reverse order by close()."""

    def __init__(self, wine_run, prefix, exe, driver=None):
        self.wine_run, self.prefix, self.exe, self.driver_exe = wine_run, prefix, exe, driver
        self.started = []
        # The display of the run (scripts/with-wine.sh), where Wine's own desktop process for
        # programs without a desktop of their own lives.
        self.run_display = os.environ.get("DISPLAY")
        self.shot = os.path.join(tempfile.gettempdir(), "tovra-wine-%d.png" % os.getpid())

    def start_display(self):
        tmp = tempfile.mkdtemp()
        fd_path = os.path.join(tmp, "display")
        with open(fd_path, "w") as f:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(f.fileno()), "-screen", "0",
                                     "%dx%dx24" % SIZE, "-nolisten", "tcp"],
                                    pass_fds=[f.fileno()], stderr=subprocess.DEVNULL)
        self.started.append(xvfb)
        number = wait_for("the display", lambda: open(fd_path).read().strip(), 30)
        os.environ["DISPLAY"] = ":" + number

    def wine(self, *args, **kw):
        p = subprocess.Popen([self.wine_run, self.prefix] + list(args), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
        self.started.append(p)
        return p

    def start_program(self, desktop):
        """Starts tovra.exe in a new Wine desktop named `desktop`, of the run's one size."""
        return self.wine("explorer", "/desktop=%s,%dx%d" % ((desktop,) + SIZE), self.exe)

    def driver(self, desktop, *args):
        """Runs tray_driver.exe on `desktop`: (exit code, printed text)."""
        r = subprocess.run([self.wine_run, self.prefix, self.driver_exe, desktop] + list(args),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return r.returncode, r.stdout.decode("utf-8", "replace").strip()

    def settings_path(self):
        return os.path.join(self.prefix, "drive_c", "users", getpass.getuser(), "AppData",
                            "Roaming", "QV Tovra", "tovra.ini")

    def seed_settings(self, sections):
        write_settings(self.settings_path(), sections)

    def read_settings(self):
        return read_settings(self.settings_path())

    def screenshot(self):
        # A grab taken while Wine maps or destroys a window now and then fails: take another.
        def grab():
            run = subprocess.run(["xwd", "-root", "-silent"], capture_output=True)
            return run.stdout if run.returncode == 0 else None
        xwd = wait_for("a screenshot", grab, 10)
        png = subprocess.run(["convert", "xwd:-", "png:-"], input=xwd, capture_output=True,
                             check=True).stdout
        with open(self.shot, "wb") as f:
            f.write(png)
        return Image.open(self.shot).convert("RGB")

    def face(self, backgrounds, glyphs=None, region=None):
        """The face on one of `backgrounds` in a fresh screenshot (inside `region`, a box of
        the screen, if given), else None; with `glyphs`, only when it shows that many
        characters."""
        img = self.screenshot()
        if region:
            img = img.crop(region)
        for bg in backgrounds:
            f = find_face(img, bg)
            if f and (glyphs is None or f.glyphs == glyphs):
                return f
        return None

    def wait_face(self, what, backgrounds, glyphs=None, limit=60, desktop=None):
        """wait_for a face; a failed wait says what the screen and Wine showed instead."""
        try:
            return wait_for(what, lambda: self.face(backgrounds, glyphs), limit)
        except AssertionError as e:
            raise AssertionError("%s\n%s" % (e, self.describe(desktop))) from None

    def describe(self, desktop=None):
        """The screen's commonest colours, any face on it, the box open on `desktop` and the
        Wine processes: what a failed wait shows instead of what it waited for."""
        lines = []
        try:
            img = self.screenshot()
            counts = sorted(img.getcolors(img.size[0] * img.size[1]), reverse=True)[:8]
            lines.append("screen colours: " + ", ".join("%s x%d" % (c, n) for n, c in counts))
            for bg in (WORK_BG, REST_BG, inverted(WORK_BG), inverted(REST_BG)):
                f = find_face(img, bg)
                if f:
                    lines.append("a face with %d glyph runs %s" % (f.glyphs, f))
        except (OSError, subprocess.CalledProcessError) as e:
            lines.append("no screenshot: %s" % e)
        if desktop and self.driver_exe:
            code, text = self.driver(desktop, "box")
            lines.append("message box: %s" % (repr(text) if code == 0 else "none"))
        lines.append("Wine processes: " + " ".join(self.processes()))
        return "\n".join(lines)

    def processes(self):
        """The names of the prefix's running programs (Wine's tasklist lists nothing)."""
        listing = subprocess.run([self.wine_run, self.prefix, "winedbg", "--command", "info proc"],
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 errors="replace").stdout
        return [line.split("'")[1] for line in listing.splitlines() if line.count("'") >= 2]

    def end_session(self, desktop):
        """Ends the session for the programs of `desktop` and waits for the settings saved.
        Asked from inside the desktop: wineboot reaches the windows of its own desktop only.
        Under load wineboot now and then misses the program (it runs on, unsaved): once is
        asked again, saying so."""
        for attempt in range(2):
            self.wine("explorer", "/desktop=" + desktop, "wineboot", "--end-session").wait(60)
            try:
                return wait_for("the settings saved at the session's end", self.read_settings,
                                30)
            except AssertionError:
                if attempt:
                    raise
                print("no save after the session's end; tovra.exe %s; asked again" %
                      ("still runs" if "tovra.exe" in self.processes() else "has ended"))

    def close(self):
        # The program is a process of its own under Wine, not a child of the desktop's.
        # Asked from the run's display: a Wine process started on a private display that is
        # about to go could start Wine's desktop process there.
        env = dict(os.environ)
        if self.run_display:
            env["DISPLAY"] = self.run_display
        subprocess.run([self.wine_run, self.prefix, "taskkill", "/f", "/im", "tovra.exe"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env)
        for p in reversed(self.started):
            if p.poll() is None:
                p.kill()
                p.wait()


def write_settings(path, sections):
    """Writes a settings file for the program to read at start: {section: {key: value}}."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\r\n") as f:
        for section, keys in sections.items():
            f.write("[%s]\n" % section)
            for k, v in keys.items():
                f.write("%s=%s\n" % (k, v))


def read_settings(path):
    """A saved file's sections ({section: {key: value}}, in the file's order) once its last
    one is written, else None."""
    if not os.path.exists(path):
        return None
    raw = open(path, "rb").read()
    text = raw.decode("utf-16") if raw.startswith(b"\xff\xfe") else raw.decode("latin-1")
    sections, current = {}, None
    for line in text.splitlines():
        if line.startswith("["):
            current = sections.setdefault(line.strip("[]"), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections if "LanguageID" in sections.get("Params", {}) else None


class Face:
    """A 16x16 face with a black border found on screen: where, its colours and text."""

    def __init__(self, img, at, bg):
        self.at, self.bg = at, bg
        x0, y0 = at
        inner = [[img.getpixel((x0 + x, y0 + y)) for x in range(1, FACE - 1)]
                 for y in range(1, FACE - 1)]
        self.colours = {c for row in inner for c in row}
        self.rows = ["".join("." if c == bg else "#" for c in row) for row in inner]
        columns = ["".join(r[x] for r in self.rows) for x in range(FACE - 2)]
        # Runs of columns holding text pixels: one per drawn character.
        self.glyphs = sum(1 for x, col in enumerate(columns)
                          if "#" in col and (x == 0 or "#" not in columns[x - 1]))

    def __str__(self):
        return "at %s on %s:\n%s" % (self.at, self.bg, "\n".join(self.rows))


def find_face(img, bg):
    """The face whose background is exactly `bg` and whose border is black, else None."""
    mask = ImageChops.difference(img, Image.new("RGB", img.size, bg)).convert("L")
    box = mask.point(lambda v: 255 if v == 0 else 0).getbbox()
    if not box:
        return None
    x0, y0 = box[0] - 1, box[1] - 1
    if box[2] - x0 > FACE - 1 or box[3] - y0 > FACE - 1 or x0 < 0 or y0 < 0:
        return None  # more than one face's worth of that colour: not a lone face
    ring = [(x0 + i, y0) for i in range(FACE)] + [(x0 + i, y0 + FACE - 1) for i in range(FACE)] + \
        [(x0, y0 + i) for i in range(FACE)] + [(x0 + FACE - 1, y0 + i) for i in range(FACE)]
    if any(img.getpixel(p) != BLACK for p in ring):
        return None
    return Face(img, (x0, y0), bg)
