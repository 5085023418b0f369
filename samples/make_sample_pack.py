#!/usr/bin/python3
"""Writes sample.mmp, the small texture pack that ./run.sh lists with texpaklist.

The pack is written field by field, every number little-endian, nothing padded:
a uint32 record count, then for each texture a record of
  uint16 resource type (2, a bitmap), uint32 checksum, uint32 size,
  uint32 name length and the name's characters (no terminator),
  the bitmap: uint32 type, width and height, the texels (rows top to bottom)
  and, for types 1 and 3, 256 palette entries of r, g, b in 6-bit values.
The size counts the bitmap only; the checksum is the 32-bit sum of the bitmap
type, width, height, every texel byte and every palette byte.

usage: make_sample_pack.py [OUTPUT]   writes OUTPUT (by default sample.mmp in the
                                      current folder)
       make_sample_pack.py --check    fails when the sample.mmp beside this
                                      script differs from what it writes
Exit status 0, 1 when the pack cannot be written (or --check finds it
stale), 2 for a bad command line. "--" ends the options.
  --help     show this text and exit
"""
import struct
import sys
from pathlib import Path

PALETTE, ALPHA, PALETTE_ALPHA, TRUE_COLOUR = 1, 2, 3, 4
BYTES_PER_TEXEL = {PALETTE: 1, ALPHA: 1, PALETTE_ALPHA: 2, TRUE_COLOUR: 3}


def u16(value):
    return struct.pack("<H", value)


def u32(value):
    return struct.pack("<I", value)


def record(name, bitmap_type, width, height, texels, palette=b""):
    texels = bytes(texels)
    assert len(texels) == width * height * BYTES_PER_TEXEL[bitmap_type]
    assert len(palette) == (768 if bitmap_type in (PALETTE, PALETTE_ALPHA) else 0)
    bitmap = u32(bitmap_type) + u32(width) + u32(height) + texels + palette
    checksum = (bitmap_type + width + height + sum(texels) + sum(palette)) % 2**32
    name = name.encode("latin-1")
    return u16(2) + u32(checksum) + u32(len(bitmap)) + u32(len(name)) + name + bitmap


def palette_of(entries):
    """768 palette bytes: the given (r, g, b) entries, 6-bit, then black."""
    assert all(0 <= c < 64 for entry in entries for c in entry)
    flat = [c for entry in entries for c in entry]
    return bytes(flat + [0] * (768 - len(flat)))


def sunset():
    # Sixteen bands from dusk blue down to orange, and a magenta sun whose
    # palette entry (63, 0, 32) shows as (252, 0, 128).
    bands = [(8 + 3 * i, 4 + 2 * i, 40 - 2 * i) for i in range(16)]
    sun = len(bands)
    texels = []
    for y in range(8):
        for x in range(16):
            texels.append(sun if (x, y) in ((11, 4), (12, 4), (11, 5), (12, 5)) else y * 2 + x // 8)
    return record("sunset", PALETTE, 16, 8, texels, palette_of(bands + [(63, 0, 32)]))


def smoke():
    # A soft puff: opaque in the middle, clear at the corners.
    texels = [max(0, 255 - 18 * (abs(2 * x - 7) + abs(2 * y - 7))) for y in range(8) for x in range(8)]
    return record("smoke", ALPHA, 8, 8, texels)


def glass():
    # Palette with alpha: the lister names the type and writes no file.
    texels = []
    for y in range(4):
        for x in range(4):
            texels += [(x + y) % 4, 96 + 32 * x]
    return record("glass", PALETTE_ALPHA, 4, 4, texels,
                  palette_of([(20, 40, 50), (30, 50, 60), (40, 60, 63), (50, 63, 63)]))


def brick():
    # Two courses of brick with grey mortar; 6 texels make 18-byte rows,
    # padded to 20 in the BMP file.
    texels = []
    for y in range(4):
        for x in range(6):
            mortar = y % 2 == 1 or x == (0 if y == 0 else 3)
            texels += (180, 180, 170) if mortar else (150 + 10 * (x % 2), 60, 40)
    return record("brick", TRUE_COLOUR, 6, 4, texels)


def sky():
    # A blue gradient, 5 texels wide: 15-byte rows, padded to 16.
    texels = []
    for y in range(3):
        for x in range(5):
            texels += (90 + 10 * x, 150 + 20 * y, 230)
    return record("sky", TRUE_COLOUR, 5, 3, texels)


def sample_pack():
    records = [sunset(), smoke(), glass(), brick(), sky()]
    return u32(len(records)) + b"".join(records)


PROGRAM = "make_sample_pack.py"


def main(argv):
    options, operands = [], []
    for index, argument in enumerate(argv[1:], start=1):
        if argument == "--":
            operands += argv[index + 1:]
            break
        (options if argument.startswith("-") and argument != "-" else operands).append(argument)
    for option in options:
        if option == "--help":
            sys.stdout.write(__doc__[__doc__.index("usage:"):])
            return 0
        if option != "--check":
            print(f"{PROGRAM}: unknown option {option}\n"
                  f"Try '{PROGRAM} --help' for more information.", file=sys.stderr)
            return 2
    if len(options) + len(operands) > 1:
        print(__doc__[__doc__.index("usage:"):].splitlines()[0], file=sys.stderr)
        return 2
    if options:  # --check
        checked_in = Path(__file__).with_name("sample.mmp")
        if checked_in.read_bytes() != sample_pack():
            print(f"{checked_in} differs from what {PROGRAM} writes; run it again")
            return 1
        return 0
    target = Path(operands[0] if operands else "sample.mmp")
    try:
        target.write_bytes(sample_pack())
    except OSError as error:
        print(f"{PROGRAM}: cannot write {target}: {error.strerror or error}", file=sys.stderr)
        return 1
    print(f"wrote {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
