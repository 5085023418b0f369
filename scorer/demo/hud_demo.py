"""A HUD drawn with the widget library from a script, and played with the
keyboard and the mouse through the input library.

Builds a frame with a score in a bitmap font, a health bar, a stacked shield
and armour bar, a level, and an image, and draws it through the renderer
stand-in's software device. The script binds actions to keys (Vctrlc, on the
input demo host): Left and Right move the health bar, Up and Down the shield,
Space adds to the score, Ctrl and Space pressed together give a bonus, the
mouse wheel changes the level, Esc ends.

    PYTHONPATH=build/default/lib:input/demo python3 scorer/demo/hud_demo.py OUTDIR [--seconds N]

On a display the HUD opens in a window and answers until Esc, the window's
close button, or N seconds; without one (or with VELTO_DISPLAY=none) it is
drawn once, and a display that was set but could not be opened is named on
standard error. Either way the last picture is saved as OUTDIR/hud.bmp. An
output folder that cannot be used, or a renderer stand-in that cannot be
loaded, ends the demo with status 1, an unknown option with status 2.

The font image and the image are made here, so the demo needs no data files.
"""
import argparse
import ctypes
import os
import struct
import sys
import time

import Vhudxc as V

WIDTH, HEIGHT = 320, 120
GREEN = (0, 255, 0)


def write_bmp(path, width, height, pixel):
    """A 24-bit BMP file; pixel(x, y) gives (r, g, b), y from the top."""
    row_bytes = (3 * width + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (row_bytes - 3 * width))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


# Glyphs of 5 x 7 pixels for the characters the demo writes; every other
# character is a plain block.
GLYPHS = {
    " ": (".....",) * 7,
    "0": (".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."),
    "1": ("..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."),
    "2": (".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"),
    "3": ("####.", "....#", "....#", ".###.", "....#", "....#", "####."),
    "4": ("...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."),
    "5": ("#####", "#....", "####.", "....#", "....#", "#...#", ".###."),
    "6": (".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."),
    "7": ("#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."),
    "8": (".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."),
    "9": (".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."),
    "C": (".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "O": (".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "S": (".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."),
    "B": ("####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "N": ("#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"),
    "U": ("#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "V": ("#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."),
}


def write_font(path):
    """256 glyph cells, 8 x 12 pixels, 28 to a row, between green lines.

    The glyph of each character of GLYPHS stands at (1, 2) in its cell;
    every other glyph is a block, so a text shows one block per such
    character. White is the glyph, black the transparent rest."""
    cell_w, cell_h, per_row = 8, 12, 28
    size = 1 + 10 * (cell_h + 1)
    image_w = 1 + per_row * (cell_w + 1)

    def pixel(x, y):
        if x == 0 or y == 0 or x >= image_w - 1:
            return GREEN
        column, cx = divmod(x - 1, cell_w + 1)
        row, cy = divmod(y - 1, cell_h + 1)
        code = row * per_row + column
        if cx == cell_w or cy == cell_h or code > 255:
            return GREEN
        glyph = GLYPHS.get(chr(code))
        if glyph:
            inside = 1 <= cx <= 5 and 2 <= cy <= 8 and glyph[cy - 2][cx - 1] == "#"
        else:
            inside = 1 <= cx <= cell_w - 2 and 2 <= cy <= cell_h - 2
        return (255, 255, 255) if inside else (0, 0, 0)

    write_bmp(path, image_w, size, pixel)


def write_image(path):
    write_bmp(path, 16, 16, lambda x, y: (x * 16, y * 16, 160))


class NoRenderer(Exception):
    """The renderer stand-in cannot be loaded."""


def raster():
    """The renderer stand-in (ctypes): the very copy that the module Vhudxc
    loaded with its library, found by its SONAME wherever the module's RPATH
    found it (the build's lib folder, or LIBDIR/velto of an installed tree)."""
    name = "libRaster_d.so.%s" % V.__version__.split(".")[0]
    try:
        lib = ctypes.CDLL(name, mode=os.RTLD_NOLOAD | os.RTLD_LAZY)
    except OSError as error:
        raise NoRenderer("cannot load the renderer stand-in %s of the module Vhudxc (%s): %s"
                         % (name, V.__file__, error)) from None
    lib.VRaster_SaveBMP.argtypes = [ctypes.c_char_p]
    lib.VRaster_GetPixel.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p]
    lib.VRaster_PresentNativeId.restype = ctypes.c_ulonglong
    return lib


class Hud:
    """The HUD's widgets and the values they show."""

    HEALTH = (0, 100)
    SHIELD = (0, 150)  # armour 0..100, shield 100..150 of the stacked bar
    LEVEL = (1, 9)
    BONUS_SECONDS = 1.5

    def __init__(self, outdir):
        os.makedirs(outdir, exist_ok=True)
        self.outdir = outdir
        font_file = os.path.join(outdir, "hud_font.bmp")
        image_file = os.path.join(outdir, "hud_image.bmp")
        write_font(font_file)
        write_image(image_file)

        self.lib = raster()
        self.lib.VRaster_InstallSoftwareDevice()
        self.lib.VRaster_SetCanvasSize(WIDTH, HEIGHT)

        self.made = []
        self.server = V.new_V_FontServer()
        hud = self.hud = self._make(V.new_V_FrameWidget, V.delete_V_FrameWidget,
                                    "NULL", "Hud", WIDTH, HEIGHT)
        V.V_RectWidget_SetSolid(hud, 1)
        V.V_RectWidget_SetBorder(hud, 1)
        V.V_Widget_SetColor(hud, 20, 30, 80)
        V.V_Widget_SetAlpha(hud, 1.0)
        V.V_RectWidget_SetBorderColor(hud, 255, 255, 0)

        self.score_text = self._text("Score", "SCORE 1250", font_file, 10, 8)
        self.level_text = self._text("Level", "LEVEL 1", font_file, 10, 92)
        self.bonus_text = self._text("Bonus", "BONUS", font_file, 120, 92)
        V.V_Widget_SetColor(self.bonus_text, 255, 255, 0)
        V.V_Widget_SetVisible(self.bonus_text, 0)

        health = self.health_bar = self._make(V.new_V_BarWidget, V.delete_V_BarWidget,
                                              hud, "Health", 200, 16)
        V.V_Widget_SetColor(health, 220, 30, 30)
        V.V_Widget_SetAlpha(health, 1.0)
        V.V_BarWidget_SetBackgroundAlpha(health, 1.0)
        V.V_FrameWidget_AddWidget(hud, health, 10, 40)

        stack = self.shield_bar = self._make(V.new_V_StackBarWidget, V.delete_V_StackBarWidget,
                                             hud, "Shield", 200, 16)
        armour = V.new_V_BarWidget(stack, "Armour", 1, 1)
        shield = V.new_V_BarWidget(stack, "Shield", 1, 1)
        V.V_BarWidget_SetLimits(shield, 0, 50)
        for bar, colour in ((armour, (40, 160, 40)), (shield, (60, 120, 255))):
            V.V_Widget_SetColor(bar, *colour)
            V.V_Widget_SetAlpha(bar, 1.0)
            V.V_StackBarWidget_AddBar(stack, bar)  # the stacked bar owns them now
        V.V_FrameWidget_AddWidget(hud, stack, 10, 64)

        picture = self._make(V.new_V_BitmapWidget, V.delete_V_BitmapWidget,
                             hud, "Emblem", 64, 64, "emblem", image_file)
        V.V_Widget_SetAlpha(picture, 1.0)
        V.V_FrameWidget_AddWidget(hud, picture, 10, 10, V.V_Widget_V_FR_AbsoluteRight,
                                  V.V_Widget_V_FR_Right)

        self.health = 75
        self.shield = 120
        self.score = 1250
        self.level = 1
        self.bonus_left = 0.0
        self.show()

    def _make(self, new, delete, *args):
        widget = new(*args)
        self.made.append((delete, widget))
        return widget

    def _text(self, name, text, font_file, x, y):
        widget = self._make(V.new_V_TextWidget, V.delete_V_TextWidget,
                            self.hud, name, text, self.server, font_file)
        V.V_Widget_SetColor(widget, 255, 255, 255)
        V.V_Widget_SetAlpha(widget, 1.0)
        V.V_FrameWidget_AddWidget(self.hud, widget, x, y)
        return widget

    def show(self):
        """Puts the values into the widgets."""
        V.V_BarWidget_SetPosition(self.health_bar, self.health)
        V.V_StackBarWidget_SetPosition(self.shield_bar, self.shield)
        V.V_TextWidget_SetText(self.score_text, "SCORE %d" % self.score)
        V.V_TextWidget_SetText(self.level_text, "LEVEL %d" % self.level)
        V.V_Widget_SetVisible(self.bonus_text, 1 if self.bonus_left > 0 else 0)

    def change(self, what, step):
        low, high = {"health": self.HEALTH, "shield": self.SHIELD, "level": self.LEVEL}[what]
        setattr(self, what, max(low, min(high, getattr(self, what) + step)))

    def draw(self, seconds=0.0):
        """Draws the HUD on a black canvas; seconds is the frame's length."""
        self.bonus_left = max(0.0, self.bonus_left - seconds)
        self.show()
        self.lib.VRaster_Clear(0, 0, 0)
        V.Draw(self.hud, 0, 0, 0.0)

    def save(self):
        path = os.path.join(self.outdir, "hud.bmp")
        if self.lib.VRaster_SaveBMP(path.encode()) != 1:
            raise OSError("could not save " + path)
        return path

    def close(self):
        for delete, widget in reversed(self.made):
            delete(widget)
        self.made = []
        V.delete_V_FontServer(self.server)


# The script's actions: (action, device, input) and what a press of it does.
BINDINGS = [
    ("HealthDown", "Keyboard", "Left"), ("HealthUp", "Keyboard", "Right"),
    ("ShieldUp", "Keyboard", "Up"), ("ShieldDown", "Keyboard", "Down"),
    ("Score", "Keyboard", "Space"), ("Modifier", "Keyboard", "LCtrl"),
    ("LevelUp", "Mouse", "WheelUp"), ("LevelDown", "Mouse", "WheelDown"),
    ("Quit", "Keyboard", "Esc"),
]
# Ctrl and Space pressed within this many milliseconds are the bonus.
BONUS_WINDOW_MS = 150


class HudGame:
    """The HUD driven by actions that the script binds on the host's manager."""

    def __init__(self, host, hud):
        import Vctrlc
        self.hud = hud
        self.quit = False
        self.fired = []  # (action, press) in the order the actions fired
        manager = Vctrlc.GetInputManager()
        for action, device, key in BINDINGS:
            Vctrlc.V_InputManager_AddInputAction(manager, action, 0)
            Vctrlc.V_InputManager_AssocKey(manager, action, device, key, 1)
        Vctrlc.V_InputManager_AddInputAction(manager, "Bonus", 0)
        Vctrlc.V_InputManager_Bind2(manager, "Bonus", "Modifier", "Score", BONUS_WINDOW_MS)
        for action in [b[0] for b in BINDINGS] + ["Bonus"]:
            host.on_action(action, self.on_action)

    def on_action(self, action, seconds, press):
        self.fired.append((action, press))
        if press == 0.0:
            return
        hud = self.hud
        if action in ("HealthDown", "HealthUp"):
            hud.change("health", 10 if action == "HealthUp" else -10)
        elif action in ("ShieldDown", "ShieldUp"):
            hud.change("shield", 10 if action == "ShieldUp" else -10)
        elif action in ("LevelDown", "LevelUp"):
            hud.change("level", 1 if action == "LevelUp" else -1)
        elif action == "Score":
            hud.score += 100
        elif action == "Bonus":
            hud.score += 1000
            hud.bonus_left = Hud.BONUS_SECONDS
        elif action == "Quit":
            self.quit = True

    def state(self):
        hud = self.hud
        return "health %d shield %d score %d level %d" % (hud.health, hud.shield, hud.score,
                                                          hud.level)


def draw_hud(outdir):
    """Draws the HUD once; returns the path of the saved picture."""
    hud = Hud(outdir)
    try:
        hud.draw()
        return hud.save()
    finally:
        hud.close()


def play(outdir, seconds=None):
    """Opens the HUD in a window and plays until Esc, the window's close
    button or the time limit; saves the last picture. Returns the game's
    final state text and why it ended."""
    from vctrlc_host import LiveHost
    hud = Hud(outdir)
    host = None
    try:
        hud.draw()
        if hud.lib.VRaster_Present() != 1:
            raise RuntimeError("the HUD window could not be shown")
        # The devices want the window in front: give the window manager a moment.
        deadline = time.monotonic() + 2.0
        while not hud.lib.VRaster_PresentFocused() and time.monotonic() < deadline:
            time.sleep(0.02)
            hud.lib.VRaster_Present()
        host = LiveHost(hud.lib.VRaster_PresentWindow())
        game = HudGame(host, hud)
        print("HUD window %d" % hud.lib.VRaster_PresentNativeId(), flush=True)
        start = last = time.monotonic()
        ended = "time"
        while seconds is None or last - start < seconds:
            now = time.monotonic()
            dt, last = now - last, now
            host.frame(dt * 1000.0)
            if game.quit:
                ended = "Esc"
                break
            hud.draw(dt)
            if hud.lib.VRaster_Present() < 0:
                ended = "closed"
                break
            time.sleep(max(0.0, 1.0 / 60 - (time.monotonic() - now)))
        hud.draw()
        hud.save()
        return game.state(), ended
    finally:
        if host:
            host.stop()
        hud.lib.VRaster_ClosePresent()
        hud.close()


PROGRAM = "hud_demo.py"


def refuse(text):
    print("%s: %s" % (PROGRAM, text), file=sys.stderr)


def usable_folder(outdir):
    """Makes the output folder when it is missing; None when it can be used,
    else why not."""
    try:
        os.makedirs(outdir, exist_ok=True)
    except FileExistsError:
        return "it is not a folder"
    except OSError as error:
        return error.strerror or str(error)
    if not os.access(outdir, os.W_OK | os.X_OK):
        return "it cannot be written"
    return None


def main(argv):
    parser = argparse.ArgumentParser(prog=PROGRAM, description="The HUD demo.")
    parser.add_argument("outdir", nargs="?", default="hud_demo")
    parser.add_argument("--seconds", type=float, default=None,
                        help="end after this many seconds (on a display)")
    args, unknown = parser.parse_known_args(argv)
    if unknown:
        if unknown[0].startswith("-") and unknown[0] != "-":
            refuse("unknown option %s\nTry '%s --help' for more information." % (unknown[0],
                                                                                PROGRAM))
        else:
            parser.print_usage(sys.stderr)
        return 2
    why = usable_folder(args.outdir)
    if why:
        refuse("cannot use the output folder %s: %s" % (args.outdir, why))
        return 1
    try:
        return show(args)
    except NoRenderer as error:
        refuse(str(error))
        return 1
    except OSError as error:  # the folder stopped being usable meanwhile
        refuse("cannot use the output folder %s: %s" % (args.outdir, error.strerror or error))
        return 1


def show(args):
    lib = raster()
    if not lib.VRaster_DisplayAvailable():
        lib.VRaster_DisplayError.restype = ctypes.c_char_p
        error = lib.VRaster_DisplayError().decode("utf-8", "replace")
        if error:
            refuse("no window: %s; the HUD is drawn once" % error)
        out = draw_hud(args.outdir)
        print("HUD picture: %s (%d x %d)" % (out, WIDTH, HEIGHT))
        print("No display: to play the HUD, run on a display (with input/demo on PYTHONPATH):")
        print("  python3 scorer/demo/hud_demo.py OUTDIR")
        return 0
    print("HUD in a window: Left/Right health, Up/Down shield, Space score, Ctrl+Space"
          " bonus, mouse wheel level, Esc or the close button ends.", flush=True)
    state, ended = play(args.outdir, args.seconds)
    print("HUD ended (%s): %s" % (ended, state))
    print("HUD picture: %s (%d x %d)" % (os.path.join(args.outdir, "hud.bmp"), WIDTH, HEIGHT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
