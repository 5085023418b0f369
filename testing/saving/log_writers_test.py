"""Two base libraries writing one log in a process: the texture tool's start
script imports a module of the later family, whose base library opens
DefCh.txt as well. Every line of both reaches the file whole: the later
library's lines at once, the tool's (written in blocks) when it ends."""
import os
import subprocess
import unittest

import velto_testing

VTEX = os.environ["VTEX"]

START_SCRIPT = """\
import Vtexxc, Vhudxc as V
f = V.new_V_FrameWidget('NULL', 'hud', 10, 10)
for i in range(5):
    V.V_FrameWidget_AddWidget(f, f, 0, 0)
for i in range(3):
    Vtexxc.SaveFile('/nonexistent/p%d.mmp' % i)
"""


class TwoLibrariesOneLog(velto_testing.ScratchTestCase):

    def test_every_line_of_both_libraries_is_in_the_log(self):
        with open("VtexStart.py", "w") as f:
            f.write(START_SCRIPT)
        done = subprocess.run([VTEX], capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open("DefCh.txt", "rb") as f:
            log = f.read()
        self.assertEqual(
            log,
            b"V_FrameWidget::AddWidget() -> Error: widget hud holds frame hud.\r\n" * 5
            + b"".join(b"CVtexDoc::SaveFile() -> Error creating file /nonexistent/p%d.mmp.\r\n" % i
                       for i in range(3)))


if __name__ == "__main__":
    unittest.main()
