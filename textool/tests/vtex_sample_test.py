"""The program Vtex end to end: the sample start script in a fresh folder
turns its images into a texture pack with every format, and the views are
saved as snapshots."""
import os
import shutil
import struct
import subprocess
import unittest

import velto_testing
import vtex_scripts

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


# The head of the start scripts below: a job record of the module with its
# fields as attributes, a small source image, and a Palette job of two
# records started on it.
SCRIPT_HEAD = vtex_scripts.RECORDS_AND_IMAGES + r"""
solid("src.bmp", 4, 10, 20, 30)
records = [BitmapData("one", "src.bmp", 1), BitmapData("two", "src.bmp", 1)]
assert Vtexxc.ProcessBitmaps(records, "Palette") == 1

def wait_for_job():
    deadline = time.monotonic() + 60  # a guard only: the test fails instead of hanging
    while Vtexxc.nBitmaps() < 2 and time.monotonic() < deadline:
        time.sleep(0.001)
"""

WAITING_SCRIPTS = {
    "Event.wait": r"""
done = threading.Event()
def helper():
    wait_for_job()
    done.set()
threading.Thread(target=helper, daemon=True).start()
if done.wait(60):
    Vtexxc.SaveFile("pack.mmp")
""",
    "Thread.join": r"""
def helper():
    wait_for_job()
    Vtexxc.SaveFile("pack.mmp")
saver = threading.Thread(target=helper)
saver.start()
saver.join(60)
""",
    "a helper thread left running": r"""
def helper():
    wait_for_job()
    time.sleep(0.2)  # still running well after the script has returned
    Vtexxc.SaveFile("pack.mmp")
threading.Thread(target=helper).start()
""",
}


class VtexWaitingScripts(velto_testing.ScratchTestCase):
    """Start scripts that block the tool's window thread while their job runs:
    the job completes, the pack is written and Vtex ends by itself (the
    subprocess timeout only turns a hang into a failure)."""

    def test_each_way_of_waiting_lets_the_job_finish(self):
        for name, waiting in WAITING_SCRIPTS.items():
            with self.subTest(name):
                for leftover in ("pack.mmp", "src.bmp"):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                with open("VtexStart.py", "w") as f:
                    f.write(SCRIPT_HEAD + waiting)
                done = subprocess.run([VTEX], capture_output=True, text=True, timeout=120,
                                      env=dict(os.environ, VELTO_DISPLAY="none"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(read_pack("pack.mmp"), [
                    ("one", 2, 1, 4, 4),
                    ("two", 2, 1, 4, 4),
                ])
                # Without a display the console's text is on standard output,
                # the worker's lines in their order.
                self.assertIn("Opening:src.bmp    OK.\nCreating paletted BMP: one  OK.\n"
                              "Opening:src.bmp    OK.\nCreating paletted BMP: two  OK.\n",
                              done.stdout)


class VtexWithoutADisplay(velto_testing.ScratchTestCase):

    def test_the_console_text_goes_to_standard_output(self):
        os.mkdir("VtexStart.py")  # a folder is not a script
        done = subprocess.run([VTEX], capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, VELTO_DISPLAY="none"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("No se ha podido encontrar VtexStart.py \n", done.stdout)

    def test_automation_runs_report_the_registration_and_run_no_script(self):
        with open("VtexStart.py", "w") as f:
            f.write("open('ran.txt', 'w').write('yes')\n")
        for switch in ("/Automation", "-Embedding"):
            with self.subTest(switch):
                done = subprocess.run([VTEX, switch], capture_output=True, text=True,
                                      timeout=120, env=dict(os.environ, VELTO_DISPLAY="none"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout,
                                 'Vtex: automation server "Vtex.Document" ("Vtex Document"), '
                                 "class {6A0F3C52-9D1E-4E87-B2C4-71D5E08A93F1}, "
                                 "dispatch interface {C3B1E6F0-2A47-4D9B-8E15-5F0A7D2C9B63}\n")
                self.assertFalse(os.path.exists("ran.txt"))

    def test_a_missing_snapshot_folder_is_made(self):
        done = subprocess.run([VTEX, "--snapshots", "new/inner"], capture_output=True,
                              text=True, timeout=120, env=dict(os.environ, VELTO_DISPLAY="none"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir("new/inner")), ["bitmaps.txt", "picked.bmp", "top.bmp", "window.bmp"])

    def test_a_snapshot_folder_that_cannot_be_written_is_refused(self):
        with open("plain", "w") as f:
            f.write("a file, not a folder")
        for folder in ("plain", "plain/inner"):
            with self.subTest(folder):
                done = subprocess.run([VTEX, "--snapshots", folder], capture_output=True,
                                      text=True, timeout=120,
                                      env=dict(os.environ, VELTO_DISPLAY="none"))
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr,
                                 "Vtex: the snapshot folder %s cannot be written: Not a directory\n"
                                 % folder)
                self.assertEqual(done.stdout, "")


if __name__ == "__main__":
    unittest.main()
