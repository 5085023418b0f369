"""Helpers for display tests: find a program's window on the test display,
drive it with xdotool, and read screenshots of it.

The tests run through testing/with_display.sh (DISPLAY_TEST in
velto_add_pytest), so DISPLAY names an Xvfb server with a window manager.
Screenshots are read with xwd and ImageMagick's convert into a Shot of
0xRRGGBB pixels.
"""
import os
import subprocess
import time


def xdotool(*args, check=True):
    """Runs xdotool; returns its output without the trailing line feed."""
    done = subprocess.run(["xdotool", *[str(a) for a in args]], capture_output=True, text=True,
                          check=False)
    if check and done.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), done.stderr))
    return done.stdout.rstrip("\n")


def wait_for_window(pid, timeout=20.0):
    """The X id of the visible window of process pid (its first one); raises
    after timeout seconds. (Windows are found by process: this xdotool does
    not match UTF-8 window names.)"""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--pid", pid, check=False)
        if found:
            return int(found.split()[0])
        time.sleep(0.05)
    raise TimeoutError("process %d showed no window" % pid)


def window_name(window):
    """The window's title (UTF-8), as the X server holds it."""
    done = subprocess.run(["xprop", "-id", str(window), "_NET_WM_NAME"], capture_output=True,
                          text=True, check=True)
    _, _, value = done.stdout.partition(" = ")
    return value.strip().strip('"')


def activate(window):
    """Gives the window the keyboard focus (through the window manager)."""
    xdotool("windowactivate", "--sync", window)


def geometry(window):
    """(x, y, width, height) of the window's client area on the screen."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


class Shot:
    """A screenshot: width, height and pixels (0xRRGGBB, rows top to bottom)."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def region(self, x, y, width, height):
        """The pixels of a rectangle, row by row."""
        return [self.at(px, py) for py in range(y, y + height) for px in range(x, x + width)]

    def count(self, x, y, width, height, predicate):
        return sum(1 for p in self.region(x, y, width, height) if predicate(p))

    def save_png(self, path):
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(
            c for p in self.pixels for c in ((p >> 16) & 255, (p >> 8) & 255, p & 255))
        subprocess.run(["convert", "ppm:-", path], input=ppm, check=True)


def screenshot(window):
    """What the X server shows of the window now."""
    xwd = subprocess.run(["xwd", "-silent", "-id", str(window)], capture_output=True, check=True)
    ppm = subprocess.run(["convert", "xwd:-", "-depth", "8", "ppm:-"], input=xwd.stdout,
                         capture_output=True, check=True).stdout
    # P6 header: magic, width, height, maximum (comments between them run
    # from "#" to the line end), then one byte of white space.
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at)
            continue
        start = at
        while not ppm[at:at + 1].isspace():
            at += 1
        fields.append(ppm[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    data = ppm[at:at + width * height * 3]
    pixels = [(data[i] << 16) | (data[i + 1] << 8) | data[i + 2] for i in range(0, len(data), 3)]
    return Shot(width, height, pixels)


def wait_until(predicate, timeout=10.0, what="the condition"):
    """Polls predicate until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError("timed out waiting for %s" % what)


def display_name():
    return os.environ.get("DISPLAY", "")
