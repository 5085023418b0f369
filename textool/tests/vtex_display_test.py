"""The program Vtex on an X display, driven with xdotool: open a texture pack
through Archivo > Abrir... and the file dialog, pick a bitmap with the arrow
keys and Enter, rename it by editing its label, save with Ctrl+G, open and
close the About box, and end the tool with the window's close button; save a
pack under a name typed with "ñ" and open it again; and a list longer than
its pane, scrolled with its scroll bar and the wheel; the Caps Lock
indicator as the keyboard was before the start.

Every wait is bounded only so that a fault fails the test instead of hanging
it."""
import os
import pathlib
import re
import struct
import subprocess
import sys
import time
import unittest

import velto_display as xd
import velto_testing
import vtex_scripts

VTEX = os.environ["VTEX"]

# A start script that makes the pack "in.mmp" of two solid 64 x 64 bitmaps,
# "red" and "green", in the TrueColour format.
MAKE_PACK = vtex_scripts.RECORDS_AND_IMAGES + r"""
solid("red.bmp", 64, 200, 30, 40)
solid("green.bmp", 64, 20, 180, 60)
assert Vtexxc.ProcessBitmaps([BitmapData("red", "red.bmp", 1),
                              BitmapData("green", "green.bmp", 1)], "TrueColour") == 1
deadline = time.monotonic() + 60
while Vtexxc.nBitmaps() < 2 and time.monotonic() < deadline:
    time.sleep(0.01)
assert Vtexxc.SaveFile("in.mmp") == 1
"""


# A start script that lists thirty bitmaps, "b00" to "b29".
MANY_BITMAPS = vtex_scripts.RECORDS_AND_IMAGES + r"""
solid("dot.bmp", 4, 90, 90, 200)
assert Vtexxc.ProcessBitmaps([BitmapData("b%02d" % i, "dot.bmp", 1) for i in range(30)],
                             "TrueColour") == 1
"""

def windows_named(pid, title):
    """The visible windows of process pid whose names match the regular
    expression title. Names are compared as xdotool getwindowname gives
    them: its search cannot read a name stored as UTF-8."""
    found = xd.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--class", "Vtex",
                       check=False)
    return [int(w) for w in found.split()
            if re.fullmatch(title, xd.xdotool("getwindowname", w, check=False))]


def window_of(pid, title, timeout=20.0):
    """The first window of windows_named, waited for."""
    return xd.wait_until(lambda: (windows_named(pid, title) or [None])[0], timeout=timeout,
                         what="a window named %r" % title)


def client_on_screen(window):
    """(x, y, width) of the window's client area on the screen, as the X
    server places it inside the window manager's frame."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          check=True).stdout
    value = {}
    for line in info.splitlines():
        key, _, number = line.strip().partition(":")
        value[key] = number.strip()
    return (int(value["Absolute upper-left X"]), int(value["Absolute upper-left Y"]),
            int(value["Width"]))


def stacking():
    """The windows the window manager stacks, bottom first."""
    found = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                           text=True, check=True).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", found)]


def allowed_actions(window):
    """What the window manager lets a person do with the window."""
    found = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS"],
                           capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"_NET_WM_ACTION_\w+", found))


def window_property(window, name):
    """The value of a property of the window as xprop prints it."""
    found = subprocess.run(["xprop", "-id", str(window), name], capture_output=True,
                           text=True, check=True).stdout
    return found.partition("=")[2].strip() if "=" in found else found.partition(":")[2].strip()


def pack_names(path):
    """The names of the records of a texture pack, in order."""
    with open(path, "rb") as f:
        data = f.read()
    (count,) = struct.unpack_from("<I", data, 0)
    at, names = 4, []
    for _ in range(count):
        _kind, _checksum, size, name_length = struct.unpack_from("<HIII", data, at)
        at += 14
        names.append(data[at:at + name_length].decode("latin-1"))
        at += name_length + size
    return names


class VtexOnTheDisplay(velto_testing.ScratchTestCase):

    def setUp(self):
        super().setUp()
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        with open("VtexStart.py", "w") as f:
            f.write(MAKE_PACK)
        made = subprocess.run([VTEX], capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, VELTO_DISPLAY="none"))
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(pack_names("in.mmp"), ["red", "green"])
        os.remove("VtexStart.py")
        self.vtex = subprocess.Popen([VTEX, "--snapshots", "snaps"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop)
        self.window = window_of(self.vtex.pid, "Sin t\u00edtulo - Vtex")
        xd.activate(self.window)

    def stop(self):
        ended = self.vtex.poll()
        if ended is None:
            self.vtex.kill()
        _out, err = self.vtex.communicate()
        if ended:  # a tool that ended on its own with a failure says why
            print("Vtex ended with %d before the test did:\n%s" % (ended, err), file=sys.stderr)

    def keyboard_layout(self, layout):
        """Gives the test server's keyboard that layout until the test ends.
        xdotool types a letter that the layout lacks by mapping a spare key
        for a moment, which a slow program (a sanitizer build) reads only
        after the mapping is gone, and the letter is lost."""
        query = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True,
                               check=True).stdout
        before = re.search(r"^layout:\s*(\S+)", query, re.M).group(1)
        subprocess.run(["setxkbmap", layout], check=True)
        self.addCleanup(subprocess.run, ["setxkbmap", before], check=True)

    def answer_file_dialog(self, title, name):
        """Types the name into the file dialog of that title, then Enter."""
        dialog = window_of(self.vtex.pid, title)
        xd.activate(dialog)
        xd.xdotool("type", "--delay", "20", name)
        self.key("Return")

    def key(self, *keys):
        xd.xdotool("key", "--clearmodifiers", *keys)
        time.sleep(0.15)

    def wait_for_end(self):
        out, err = self.vtex.communicate(timeout=60)
        self.assertEqual(self.vtex.returncode, 0, err)
        return out

    def test_open_pick_rename_save_about_and_close(self):
        # The console "Salida" stands at its place beside the frame and
        # shows the tool's log: Delete in the list adds a line to it.
        console = window_of(self.vtex.pid, "Console")
        x, y, width, height = xd.geometry(console)
        self.assertEqual((width, height), (300, 400))
        self.assertGreaterEqual(x, 655)

        def dark(shot):
            return shot.count(0, 0, shot.width, shot.height, lambda p: p < 0x404040)

        # The console is owned by the frame: it stays above the frame when
        # the frame is activated, where the two overlap. Its ink is counted
        # once it is painted (a window not painted yet is black).
        def painted_ink():
            shot = xd.screenshot(console)
            light = shot.count(0, 0, shot.width, shot.height, lambda p: p >= 0xC0C0C0)
            return light > 0 and (dark(shot),)

        (before,) = xd.wait_until(painted_ink, what="the console painted")
        xd.activate(self.window)
        xd.wait_until(lambda: stacking().index(console) > stacking().index(self.window),
                      what="the console above the activated frame")
        self.key("F6")  # the list
        self.key("Delete")
        self.key("shift+F6")  # back to the top pane
        xd.wait_until(lambda: dark(xd.screenshot(console)) > before + 100,
                      what="the Delete message in the console")
        self.assertGreater(stacking().index(console), stacking().index(self.window))

        # Archivo > Abrir... : the file dialog, the name typed, Enter.
        self.key("alt+a")
        self.key("a")
        self.answer_file_dialog("Abrir", "in.mmp")
        window_of(self.vtex.pid, r"in\.mmp - Vtex")
        xd.activate(self.window)

        # F6 moves the focus from the top pane to the list; the second row
        # is picked and the right pane shows it.
        self.key("F6")
        self.key("Down")
        self.key("Down")
        self.key("Return")
        green = 0x14B43C

        def shows_green():
            shot = xd.screenshot(self.window)
            return shot.at(430, 340) == green and shot

        shot = xd.wait_until(shows_green, what="the picked bitmap in the right pane")
        # The whole 64 x 64 bitmap shows, from the right pane's first column
        # (x 406, after the splitter bar): no bar covers any of it.
        at = [(x, y) for y in range(shot.height) for x in range(shot.width)
              if shot.at(x, y) == green]
        xs, ys = [x for x, _ in at], [y for _, y in at]
        self.assertEqual((len(at), min(xs), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1),
                         (64 * 64, 406, 64, 64))

        # F2 edits the label: the old name erased, a new one typed, Enter.
        self.key("F2")
        for _ in range(len("green")):
            self.key("BackSpace")
        xd.xdotool("type", "--delay", "20", "verde")
        self.key("Return")
        # Ctrl+G saves to the document's file.
        self.key("ctrl+g")
        xd.wait_until(lambda: pack_names("in.mmp") == ["red", "verde"],
                      what="the renamed bitmap in the saved pack")

        # Ayuda > Acerca de Vtex... opens the About box; Enter closes it.
        self.key("alt+u")
        self.key("Return")
        about = window_of(self.vtex.pid, r"Acerca de Vtex\.\.\.")
        # An owned dialog: transient for the frame and above it, a dialog
        # that asks for no minimise or maximise button (Motif hints: move
        # and close only; border, title and menu only), and cannot be
        # maximised.
        xd.wait_until(lambda: "_NET_WM_ACTION_CLOSE" in allowed_actions(about),
                      what="the About box managed")
        self.assertEqual(window_property(about, "WM_TRANSIENT_FOR"),
                         "window id # %s" % hex(self.window))
        self.assertEqual(window_property(about, "_NET_WM_WINDOW_TYPE"),
                         "_NET_WM_WINDOW_TYPE_DIALOG")
        self.assertEqual(window_property(about, "_MOTIF_WM_HINTS"), "0x3, 0x24, 0x1a, 0x0, 0x0")
        self.assertFalse({"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}
                         & allowed_actions(about))
        self.assertGreater(stacking().index(about), stacking().index(self.window))
        xd.activate(about)
        self.key("Return")
        xd.wait_until(lambda: not windows_named(self.vtex.pid, r"Acerca de Vtex\.\.\."),
                      what="the About box to close")

        # The close button of the window manager's title bar (openbox: at
        # the right end, above the client area) ends the tool. The console
        # stays above the frame over that corner: it is moved aside first.
        xd.xdotool("windowmove", "--sync", console, 820, 300)
        xd.activate(self.window)
        x, y, width = client_on_screen(self.window)
        xd.xdotool("mousemove", x + width - 10, y - 10)
        xd.xdotool("click", "1")
        self.wait_for_end()
        with open("snaps/bitmaps.txt") as f:
            self.assertEqual(f.read(), "red\tTrueColour\nverde\tTrueColour\n")

    def test_a_utf8_file_name_through_save_as_and_open(self):
        # Archivo > Abrir... (Ctrl+A) opens in.mmp.
        window_of(self.vtex.pid, "Console")
        xd.activate(self.window)
        self.key("ctrl+a")
        self.answer_file_dialog("Abrir", "in.mmp")
        window_of(self.vtex.pid, r"in\.mmp - Vtex")

        # Archivo > Guardar como...: a name with "ñ" typed (on a Spanish
        # keyboard); the filter's extension is added and the file is named
        # in UTF-8.
        self.keyboard_layout("es")
        xd.activate(self.window)
        self.key("alt+a")
        self.key("o")
        self.answer_file_dialog("Guardar como", "mi paquete \u00f1")
        window_of(self.vtex.pid, "mi paquete \u00f1\\.mmp - Vtex")
        self.assertIn(b"mi paquete \xc3\xb1.mmp", os.listdir(b"."))
        self.assertEqual(pack_names("mi paquete \u00f1.mmp"), ["red", "green"])

        # A new document (which keeps its bitmaps), then Archivo > Abrir...
        # again: the list shows the name (after "..", the folders and in.mmp:
        # the last row), and the file opens by its own bytes, adding its two
        # bitmaps once more.
        xd.activate(self.window)
        self.key("ctrl+n")
        window_of(self.vtex.pid, "Sin t\u00edtulo - Vtex")
        self.key("ctrl+a")
        dialog = window_of(self.vtex.pid, "Abrir")
        xd.activate(dialog)
        self.key("shift+Tab")  # from the name field back to the list
        self.key("End")
        self.key("Return")
        window_of(self.vtex.pid, "mi paquete \u00f1\\.mmp - Vtex")
        self.assertEqual(xd.window_name(self.window), "mi paquete \u00f1.mmp - Vtex")

        xd.activate(self.window)
        self.key("alt+F4")
        self.wait_for_end()
        with open("snaps/bitmaps.txt") as f:
            self.assertEqual(f.read(), "red\tTrueColour\ngreen\tTrueColour\n" * 2)


    def test_save_as_onto_a_pack_that_is_there_asks_first(self):
        window_of(self.vtex.pid, "Console")
        with open("in.mmp", "rb") as f:
            before = f.read()
        xd.activate(self.window)
        self.key("alt+a")
        self.key("o")
        self.answer_file_dialog("Guardar como", "in.mmp")
        # The question, owned by the dialog; Enter answers No (the button
        # with the focus) and the dialog goes on, the pack untouched.
        question = window_of(self.vtex.pid, "Confirmar Guardar como")
        xd.activate(question)
        self.key("Return")
        xd.wait_until(lambda: not windows_named(self.vtex.pid, "Confirmar Guardar como"),
                      what="the question to close")
        dialog = window_of(self.vtex.pid, "Guardar como")
        with open("in.mmp", "rb") as f:
            self.assertEqual(f.read(), before)
        # Enter in the dialog again, and "s" (S\u00ed): the pack is replaced by
        # the document's (no bitmaps: a count of 0).
        xd.activate(dialog)
        self.key("Return")
        question = window_of(self.vtex.pid, "Confirmar Guardar como")
        xd.activate(question)
        self.key("s")
        window_of(self.vtex.pid, r"in\.mmp - Vtex")
        xd.wait_until(lambda: pathlib.Path("in.mmp").read_bytes() == b"\0\0\0\0",
                      what="the pack replaced")
        xd.activate(self.window)
        self.key("alt+F4")
        self.wait_for_end()

    def test_the_about_box_is_modal_and_a_click_on_the_frame_leaves_it_the_keys(self):
        window_of(self.vtex.pid, "Console")
        # The frame's name for X: WM_NAME is STRING, which holds Latin-1.
        name = subprocess.run(["xprop", "-id", str(self.window), "WM_NAME"], capture_output=True,
                              check=True, env=dict(os.environ, LC_ALL="C")).stdout
        self.assertEqual(name, b'WM_NAME(STRING) = "Sin t\\355tulo - Vtex"\n')
        xd.activate(self.window)
        self.key("alt+u")
        self.key("Return")
        about = window_of(self.vtex.pid, r"Acerca de Vtex\.\.\.")
        xd.wait_until(lambda: "_NET_WM_STATE_MODAL" in window_property(about, "_NET_WM_STATE"),
                      what="the About box marked modal")
        # A click on the frame (its list pane): the dialog keeps the keys, and
        # Enter closes it.
        x, y, _width = client_on_screen(self.window)
        xd.xdotool("mousemove", x + 100, y + 500)
        xd.xdotool("click", "1")
        time.sleep(0.3)
        self.key("Return")
        xd.wait_until(lambda: not windows_named(self.vtex.pid, r"Acerca de Vtex\.\.\."),
                      what="the About box to close")
        xd.activate(self.window)
        self.key("alt+F4")
        self.wait_for_end()

    def test_the_close_button_closes_while_the_menu_bar_is_highlighted(self):
        console = window_of(self.vtex.pid, "Console")
        xd.xdotool("windowmove", "--sync", console, 820, 300)
        xd.activate(self.window)
        self.key("F10")  # the menu bar takes the keys
        x, y, width = client_on_screen(self.window)
        xd.xdotool("mousemove", x + width - 10, y - 10)
        xd.xdotool("click", "1")
        self.wait_for_end()


class VtexBusyOnTheDisplay(velto_testing.ScratchTestCase):
    """Alt+F4 pressed while the tool's window thread is busy (a start script
    that sleeps on it) still closes the tool once the thread reads it."""

    def test_alt_f4_read_late_is_still_alt_f4(self):
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        with open("VtexStart.py", "w") as f:
            f.write("import time\ntime.sleep(4)\nprint('slept')\n")
        vtex = subprocess.Popen([VTEX], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: vtex.poll() is None and vtex.kill())
        window = window_of(vtex.pid, "Sin t\u00edtulo - Vtex")
        # The console is mapped after the frame and may take the focus from
        # it: Alt+F4 would then close the console, not the tool.
        window_of(vtex.pid, "Console")
        xd.activate(window)
        xd.xdotool("key", "--clearmodifiers", "alt+F4")
        out, err = vtex.communicate(timeout=60)
        self.assertEqual(vtex.returncode, 0, err)


class VtexLockIndicators(velto_testing.ScratchTestCase):
    """The status bar's Caps Lock indicator ("MAY") shows the keyboard's
    state from the start, whatever it was before the tool was started."""

    def indicator_ink(self):
        """Dark pixels in the status bar's indicator panes of a new Vtex."""
        vtex = subprocess.Popen([VTEX], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        self.addCleanup(lambda: vtex.poll() is None and vtex.kill())
        window = window_of(vtex.pid, "Sin t\u00edtulo - Vtex")
        xd.activate(window)
        # The panes are read once the status bar is painted (its face is light).
        def indicators():
            shot = xd.screenshot(window)
            area = (shot.width - 160, shot.height - 20, 156, 18)
            return shot.count(*area, lambda p: p >= 0xC0C0C0) > 0 and (shot, area)
        shot, area = xd.wait_until(indicators, what="the status bar painted")
        ink = shot.count(*area, lambda p: p < 0x404040)
        xd.activate(window)
        xd.xdotool("key", "--clearmodifiers", "alt+F4")
        _out, err = vtex.communicate(timeout=60)
        self.assertEqual(vtex.returncode, 0, err)
        return ink

    def test_caps_lock_on_before_the_start_shows_at_once(self):
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        off = self.indicator_ink()
        xd.xdotool("key", "Caps_Lock")
        self.addCleanup(xd.xdotool, "key", "Caps_Lock")
        on = self.indicator_ink()
        self.assertEqual(off, 0)
        self.assertGreater(on, 20, "the Caps Lock indicator is dark")


class VtexListOnTheDisplay(velto_testing.ScratchTestCase):
    """Thirty rows in the list pane (400 x 334 at (0, 314) of the window, below
    the menu bar, the tool bar and the top pane): a vertical scroll bar of 16
    pixels at its right edge moves the rows shown, and so does the wheel."""

    LIST_TOP, LIST_BOTTOM, BAR = 314, 648, 384

    def setUp(self):
        super().setUp()
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.scratch, "config")
        with open("VtexStart.py", "w") as f:
            f.write(MANY_BITMAPS)
        self.vtex = subprocess.Popen([VTEX], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True)
        self.addCleanup(self.stop)
        self.window = window_of(self.vtex.pid, "Sin t\u00edtulo - Vtex")
        xd.activate(self.window)

    def stop(self):
        if self.vtex.poll() is None:
            self.vtex.kill()
        self.vtex.communicate()

    def first_rows(self):
        """The pixels of the list's first rows, below its header."""
        return xd.screenshot(self.window).region(0, self.LIST_TOP + 30, 150, 60)

    def test_the_list_scrolls_with_its_scroll_bar_and_the_wheel(self):
        def bar_shown():
            shot = xd.screenshot(self.window)
            # Beside the rows the list is white; its scroll bar is not.
            return (shot.at(self.BAR + 8, self.LIST_TOP + 100) != 0xFFFFFF
                    and shot.at(self.BAR - 8, self.LIST_TOP + 100) == 0xFFFFFF)

        xd.wait_until(bar_shown, timeout=30, what="the list's scroll bar")
        top = xd.wait_until(self.first_rows, what="the first rows")
        x, y, _ = client_on_screen(self.window)
        # A click on the down arrow: the rows move up by one.
        xd.xdotool("mousemove", x + self.BAR + 8, y + self.LIST_BOTTOM - 8)
        xd.xdotool("click", "1")
        moved = xd.wait_until(lambda: (lambda rows: rows != top and rows)(self.first_rows()),
                              what="the rows moved by the arrow")
        # The wheel, over the rows: a notch down, then two up (three rows a
        # notch) brings the first row back.
        xd.xdotool("mousemove", x + 100, y + self.LIST_TOP + 100)
        xd.xdotool("click", "5")
        xd.wait_until(lambda: self.first_rows() not in (top, moved),
                      what="the rows moved by the wheel")
        xd.xdotool("click", "4")
        xd.xdotool("click", "4")
        xd.wait_until(lambda: self.first_rows() == top, what="the first row again")


if __name__ == "__main__":
    unittest.main()
