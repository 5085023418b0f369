"""Start script of the texture tool Vtex: makes a few sample images, turns
them into a texture pack with every format, one job after another, and saves
the pack as textures.mmp in the current folder.

Vtex runs this file (as VtexStart.py) from its current folder when it
starts; the module Vtexxc is the tool's own."""
import struct
import time

import Vtexxc


class BitmapData:
    """A job record of the module, with its fields as attributes."""

    def __init__(self, internal_name, bmp_name, weight, bmp_name2=""):
        self.this = Vtexxc.new_BitmapData(internal_name, bmp_name, weight, bmp_name2)

    def __del__(self):
        Vtexxc.delete_BitmapData(self.this)

    def __str__(self):
        return Vtexxc.BitmapData___str__(self.this)

    InternalName = property(lambda self: Vtexxc.BitmapData_InternalName_get(self.this),
                            lambda self, v: Vtexxc.BitmapData_InternalName_set(self.this, v))
    BMPName = property(lambda self: Vtexxc.BitmapData_BMPName_get(self.this),
                       lambda self, v: Vtexxc.BitmapData_BMPName_set(self.this, v))
    BMPName2 = property(lambda self: Vtexxc.BitmapData_BMPName2_get(self.this),
                        lambda self, v: Vtexxc.BitmapData_BMPName2_set(self.this, v))
    Weight = property(lambda self: Vtexxc.BitmapData_Weight_get(self.this),
                      lambda self, v: Vtexxc.BitmapData_Weight_set(self.this, v))


def write_bmp(path, size, colour):
    """A size x size 24-bit BMP whose texel (x, y) is colour(x, y) -> (r, g, b)."""
    row_bytes = (size * 3 + 3) & ~3
    rows = []
    for y in range(size - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(size):
            r, g, b = colour(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (row_bytes - len(row)))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(pixels), 0, 0, 54, 40, size,
                         size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + pixels)


SIZE = 64
write_bmp("brick.bmp", SIZE, lambda x, y: (150 + (x * 3) % 60, 60 + (y % 8) * 4, 40)
          if (y % 16) and ((x + (y // 16) * 8) % 32) else (200, 200, 190))
write_bmp("sky.bmp", SIZE, lambda x, y: (40 + y, 90 + y, 200 + y // 2))
write_bmp("mask.bmp", SIZE, lambda x, y: ((x * 4) & 255, 0, 0))

JOBS = [
    ("Palette", [BitmapData("brick", "brick.bmp", 1), BitmapData("sky", "sky.bmp", 2)]),
    ("PaletteAlpha", [BitmapData("brick_masked", "brick.bmp", 1, "mask.bmp")]),
    ("Alpha", [BitmapData("mask", "mask.bmp", 1)]),
    ("TrueColour", [BitmapData("sky_24", "sky.bmp", 1)]),
    ("TrueColourAlpha", [BitmapData("sky_32", "sky.bmp", 1, "mask.bmp")]),
]

made = Vtexxc.nBitmaps()
for format_name, records in JOBS:
    if Vtexxc.ProcessBitmaps(records, format_name) != 1:
        raise RuntimeError("the tool refused the %s job" % format_name)
    made += len(records)
    # Wait for the job: asking the tool lets it serve its worker meanwhile.
    deadline = time.time() + 60
    while Vtexxc.nBitmaps() < made:
        if time.time() > deadline:
            raise RuntimeError("the %s job did not finish" % format_name)
        time.sleep(0.005)

if Vtexxc.SaveFile("textures.mmp") != 1:
    raise RuntimeError("textures.mmp was not written")
print("VtexStart.py: %d textures saved in textures.mmp" % Vtexxc.nBitmaps())
