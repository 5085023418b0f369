"""The editor program carto_host: runs a script against the stand-in and
prints the map the script left, also when the script ends with sys.exit()."""
import os
import subprocess
import unittest

import velto_testing

HOST = os.environ["CARTO_HOST"]
MODULES = os.environ["CARTOX_FOLDER"]

EMPTY_MAP = "map: 0 sectors, 0 selected\n"


class CartoHost(velto_testing.ScratchTestCase):

    def run_host(self, script):
        with open("script.py", "w", encoding="ascii") as f:
            f.write(script)
        done = subprocess.run([HOST, "script.py", MODULES], capture_output=True, text=True,
                              timeout=120)
        return done.returncode, done.stdout, done.stderr

    def test_sys_exit_ends_the_script(self):
        # (script's last line, exit status, stdout, text on stderr)
        cases = [
            ("", 0, "before\n" + EMPTY_MAP, ""),
            ("sys.exit()", 0, "before\n" + EMPTY_MAP, ""),
            ("sys.exit(0)", 0, "before\n" + EMPTY_MAP, ""),
            ("sys.exit(None)", 0, "before\n" + EMPTY_MAP, ""),
            ("sys.exit(3)", 1, "before\n" + EMPTY_MAP, ""),
            ("sys.exit('stopped here')", 1, "before\n" + EMPTY_MAP, "stopped here\n"),
        ]
        for last, status, out, err in cases:
            with self.subTest(last=last):
                code, stdout, stderr = self.run_host(
                    f"import sys\nprint('before')\n{last}\nprint('after')\n"
                    if last else "import sys\nprint('before')\n")
                self.assertEqual((code, stdout, stderr), (status, out, err))

    def test_a_script_that_fails_prints_no_map(self):
        code, stdout, stderr = self.run_host("print('before')\nraise ValueError('bad')\n")
        self.assertEqual((code, stdout), (1, "before\n"))
        self.assertTrue(stderr.endswith("ValueError: bad\n"), stderr)

    def test_a_script_that_cannot_be_read_is_an_error(self):
        os.mkdir("folder")
        cases = [
            ("folder", "carto_host: cannot open the script folder: Is a directory\n"),
            ("absent.py", "carto_host: cannot open the script absent.py: "
                          "No such file or directory\n"),
        ]
        for script, err in cases:
            with self.subTest(script=script):
                done = subprocess.run([HOST, script, MODULES], capture_output=True, text=True,
                                      timeout=120)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (1, "", err))

    def test_the_map_the_script_left(self):
        code, stdout, _ = self.run_host(
            "import sys, Cartox\n"
            "for x, y in [(0, 0), (4, 0), (4, 4)]:\n"
            "    Cartox.AddVertex(x, y)\n"
            "Cartox.CloseSector()\n"
            "sys.exit()\n")
        self.assertEqual(code, 0)
        self.assertTrue(stdout.startswith("map: 1 sector, "), stdout)


if __name__ == "__main__":
    velto_testing.main()
