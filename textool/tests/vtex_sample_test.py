"""The program Vtex end to end: the sample start script in a fresh folder
turns its images into a texture pack with every format, and the views are
saved as snapshots."""
import os
import shutil
import struct
import subprocess
import unittest

import velto_testing

VTEX = os.environ["VTEX"]
SAMPLE = os.environ["VTEX_SAMPLE"]


def read_pack(path):
    """(name, bitmap type, width, height) of every record of a texture pack."""
    with open(path, "rb") as f:
        data = f.read()
    (count,) = struct.unpack_from("<I", data, 0)
    at = 4
    records = []
    for _ in range(count):
        kind, _checksum, size, name_length = struct.unpack_from("<HIII", data, at)
        at += 14
        name = data[at:at + name_length].decode("latin-1")
        at += name_length
        bitmap_type, width, height = struct.unpack_from("<III", data, at)
        at += size
        records.append((name, kind, bitmap_type, width, height))
    if at != len(data):
        raise AssertionError("%d bytes after the last record" % (len(data) - at))
    return records


class VtexSample(velto_testing.ScratchTestCase):

    def test_the_sample_start_script_makes_the_pack_and_snapshots(self):
        shutil.copy(SAMPLE, "VtexStart.py")
        os.mkdir("snaps")
        done = subprocess.run([VTEX, "--snapshots", "snaps"], capture_output=True, text=True,
                              timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("VtexStart.py: 6 textures saved in textures.mmp", done.stdout)
        self.assertEqual(read_pack("textures.mmp"), [
            ("brick", 2, 1, 64, 64),
            ("sky", 2, 1, 64, 64),
            ("brick_masked", 2, 3, 64, 64),
            ("mask", 2, 2, 64, 64),
            ("sky_24", 2, 4, 64, 64),
            ("sky_32", 2, 5, 64, 64),
        ])
        with open("snaps/bitmaps.txt") as f:
            self.assertEqual(f.read(), "brick\tPalette\nsky\tPalette\n"
                             "brick_masked\tPaletteAlpha\nmask\tAlpha\n"
                             "sky_24\tTrueColour\nsky_32\tTrueColourAlpha\n")
        # The top pane shows the last job: its source at the left, its
        # result (sky faded by the mask) from x 260.
        with open("snaps/top.bmp", "rb") as f:
            top = f.read()
        width, height = struct.unpack_from("<ii", top, 18)
        self.assertEqual((width, height), (800, 260))
        row_bytes = (width * 3 + 3) & ~3
        top_row = 54 + (height - 1) * row_bytes
        b, g, r = top[top_row:top_row + 3]
        self.assertEqual((r, g, b), (40, 90, 200))  # sky texel (0, 0)
        b, g, r = top[top_row + 260 * 3:top_row + 260 * 3 + 3]
        self.assertEqual((r, g, b), (0, 0, 0))  # faded by mask alpha 0

    def test_without_a_start_script_the_tool_still_ends_cleanly(self):
        done = subprocess.run([VTEX], capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open("DefCh.txt", "rb") as f:
            self.assertIn(b"No se ha podido encontrar VtexStart.py \r\n", f.read())


if __name__ == "__main__":
    unittest.main()
