"""The module file Vtexxc as the interpreter imports it: outside the texture
tool the import fails and names the first export it misses."""
import subprocess
import sys
import unittest

import velto_testing


class VtexxcModule(velto_testing.ScratchTestCase):

    def test_outside_the_tool_the_import_names_the_missing_export(self):
        done = subprocess.run([sys.executable, "-c", "import Vtexxc"], capture_output=True,
                              text=True, timeout=120)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("ImportError: Vtexxc runs inside the texture tool Vtex: "
                      "its export _ProcessBitmaps was not found", done.stderr)


if __name__ == "__main__":
    unittest.main()
