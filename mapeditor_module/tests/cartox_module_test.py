"""The module file Cartox as the interpreter imports it: bound to the editor
stand-in when the editor's library is in the process, refused outside it,
and filed by the host entry initCartox."""
import ctypes
import importlib.util
import os
import subprocess
import sys
import unittest

import velto_testing

CARTO = os.environ["CARTO_LIBRARY"]


def run_script(code):
    """Runs code in a fresh interpreter; returns (exit status, stdout, stderr)."""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr


INSIDE_THE_EDITOR = (
    "import ctypes\n"
    f"carto = ctypes.CDLL({CARTO!r}, mode=ctypes.RTLD_GLOBAL)\n"
)


class CartoxModule(velto_testing.ScratchTestCase):

    def test_outside_the_editor_the_import_names_the_first_missing_export(self):
        status, _, err = run_script("import Cartox")
        self.assertNotEqual(status, 0)
        self.assertIn("ImportError: Cartox runs inside the map editor Carto: "
                      "its export Sector was not found", err)

    def test_inside_the_editor_a_script_edits_the_map(self):
        status, out, err = run_script(INSIDE_THE_EDITOR + (
            "import Cartox\n"
            "for x, y in ((0, 0), (3, 0), (3, 3)): Cartox.AV(x, y)\n"
            "print(Cartox.CS(), Cartox.NS())\n"
            "s = Cartox.Sector(0)\n"
            "s.Floor.Height = 1.25\n"
            "print(s, s.Floor.Height, len(s.Edge))\n"
            "log = ctypes.CFUNCTYPE(ctypes.c_char_p)(('CartoTest_CallLog', carto))()\n"
            "print(b'SetFloatPropertyBySerial(0, 1.25, 1, 0)' in log.split(b'\\n'))\n"))
        self.assertEqual(status, 0, err)
        self.assertEqual(out.split("\n")[:2], ["1 1", "Sector: Sector1 1.25 3"])
        self.assertIn("True", out)

    def test_the_host_entry_files_the_module_for_import(self):
        origin = importlib.util.find_spec("Cartox").origin
        status, out, err = run_script(INSIDE_THE_EDITOR + (
            "import sys\n"
            f"ctypes.PyDLL({origin!r}).initCartox()\n"
            "filed = sys.modules['Cartox']\n"
            "import Cartox\n"
            "print(Cartox is filed, Cartox.NumberOfDocs(), Cartox.GetDocumentTitle())\n"))
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "True 1 Mapa 1\n")

    def test_the_host_entry_outside_the_editor_leaves_the_error_and_files_nothing(self):
        origin = importlib.util.find_spec("Cartox").origin
        status, out, err = run_script(
            "import ctypes, sys\n"
            "try:\n"
            f"    ctypes.PyDLL({origin!r}).initCartox()\n"
            "except ImportError as error:\n"
            "    print(error)\n"
            "print('Cartox' in sys.modules)\n")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "Cartox runs inside the map editor Carto: "
                              "its export Sector was not found\nFalse\n")

    def test_the_module_file_links_nothing_of_the_system(self):
        # (No libpython either: the module build checks that for every module.)
        origin = importlib.util.find_spec("Cartox").origin
        dynamic = subprocess.run(["objdump", "-p", origin], capture_output=True,
                                 text=True, check=True).stdout
        needed = [line.split()[1] for line in dynamic.splitlines()
                  if line.strip().startswith("NEEDED")]
        self.assertTrue(needed)
        for library in needed:
            self.assertFalse(library.startswith(("libVkit", "libCarto")), library)


if __name__ == "__main__":
    velto_testing.main()
