"""A HUD drawn with the widget library from a script.

Builds a frame with a text in a bitmap font, a health bar, a stacked shield
and armour bar and an image, draws it through the renderer stand-in's
software device and saves the picture as a BMP file.

    PYTHONPATH=build/default/lib python3 scorer/demo/hud_demo.py OUTDIR

The font image and the image are made here, so the demo needs no data files.
"""
import ctypes
import os
import struct
import sys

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


def raster():
    """The renderer stand-in loaded beside the module (ctypes)."""
    folder = os.path.dirname(V.__file__)
    lib = ctypes.CDLL(os.path.join(folder, "libRaster_d.so"))
    lib.VRaster_SaveBMP.argtypes = [ctypes.c_char_p]
    lib.VRaster_GetPixel.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p]
    return lib


def draw_hud(outdir):
    """Draws the HUD; returns the path of the saved picture."""
    os.makedirs(outdir, exist_ok=True)
    font_file = os.path.join(outdir, "hud_font.bmp")
    image_file = os.path.join(outdir, "hud_image.bmp")
    write_font(font_file)
    write_image(image_file)

    lib = raster()
    lib.VRaster_InstallSoftwareDevice()
    lib.VRaster_SetCanvasSize(WIDTH, HEIGHT)
    lib.VRaster_Clear(0, 0, 0)

    made = []
    server = V.new_V_FontServer()
    hud = V.new_V_FrameWidget("NULL", "Hud", WIDTH, HEIGHT)
    made.append((V.delete_V_FrameWidget, hud))
    V.V_RectWidget_SetSolid(hud, 1)
    V.V_RectWidget_SetBorder(hud, 1)
    V.V_Widget_SetColor(hud, 20, 30, 80)
    V.V_Widget_SetAlpha(hud, 1.0)
    V.V_RectWidget_SetBorderColor(hud, 255, 255, 0)

    score = V.new_V_TextWidget(hud, "Score", "SCORE 1250", server, font_file)
    made.append((V.delete_V_TextWidget, score))
    V.V_Widget_SetColor(score, 255, 255, 255)
    V.V_Widget_SetAlpha(score, 1.0)
    V.V_FrameWidget_AddWidget(hud, score, 10, 8)

    health = V.new_V_BarWidget(hud, "Health", 200, 16)
    made.append((V.delete_V_BarWidget, health))
    V.V_Widget_SetColor(health, 220, 30, 30)
    V.V_Widget_SetAlpha(health, 1.0)
    V.V_BarWidget_SetBackgroundAlpha(health, 1.0)
    V.V_BarWidget_SetPosition(health, 75)
    V.V_FrameWidget_AddWidget(hud, health, 10, 40)

    stack = V.new_V_StackBarWidget(hud, "Shield", 200, 16)
    made.append((V.delete_V_StackBarWidget, stack))
    armour = V.new_V_BarWidget(stack, "Armour", 1, 1)
    shield = V.new_V_BarWidget(stack, "Shield", 1, 1)
    V.V_BarWidget_SetLimits(shield, 0, 50)
    for bar, colour in ((armour, (40, 160, 40)), (shield, (60, 120, 255))):
        V.V_Widget_SetColor(bar, *colour)
        V.V_Widget_SetAlpha(bar, 1.0)
        V.V_StackBarWidget_AddBar(stack, bar)  # the stacked bar owns them now
    V.V_StackBarWidget_SetPosition(stack, 120)
    V.V_FrameWidget_AddWidget(hud, stack, 10, 64)

    picture = V.new_V_BitmapWidget(hud, "Emblem", 64, 64, "emblem", image_file)
    made.append((V.delete_V_BitmapWidget, picture))
    V.V_Widget_SetAlpha(picture, 1.0)
    V.V_FrameWidget_AddWidget(hud, picture, 10, 10, V.V_Widget_V_FR_AbsoluteRight,
                              V.V_Widget_V_FR_Right)

    V.Draw(hud, 0, 0, 0.0)
    path = os.path.join(outdir, "hud.bmp")
    if lib.VRaster_SaveBMP(path.encode()) != 1:
        raise OSError("could not save " + path)
    for delete, widget in reversed(made):
        delete(widget)
    V.delete_V_FontServer(server)
    return path


if __name__ == "__main__":
    out = draw_hud(sys.argv[1] if len(sys.argv) > 1 else "hud_demo")
    print("HUD picture: %s (%d x %d)" % (out, WIDTH, HEIGHT))
