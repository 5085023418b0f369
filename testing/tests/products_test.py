"""build/<preset>/products.txt, the list ./run.sh shows: every library,
scripting module and program the system delivers, and nothing else (no test
program, stand-in, benchmark or helper library)."""
import json
import os
import subprocess
import sysconfig
import unittest

import velto_testing

BUILD = os.environ["VELTO_BUILD_DIR"]
SUFFIX = sysconfig.get_config_var("EXT_SUFFIX")


def products():
    with open(os.path.join(BUILD, "products.txt"), encoding="ascii") as f:
        return [line for line in f.read().splitlines() if line]


class Products(velto_testing.ScratchTestCase):

    def test_the_deliverables_are_listed_once_and_exist(self):
        listed = products()
        for expected in ["lib/libVkitc_d.so", "lib/libVkit.so", "lib/1999/libVkitc.so",
                         "lib/Vkitc" + SUFFIX, "lib/1999/Vkitc" + SUFFIX,
                         "lib/Cartox" + SUFFIX, "bin/texpaklist",
                         "lib/libVhudxc_d.so", "lib/1999/libVhudxc.so", "lib/Vhudxc" + SUFFIX,
                         "lib/1999/libVmaxplug.so", "lib/libVctrlc_d.so", "lib/Vctrlc" + SUFFIX,
                         "lib/libConsole_d.so", "lib/Console" + SUFFIX, "bin/Vtex",
                         "lib/Vtexxc" + SUFFIX]:
            self.assertIn(expected, listed)
        self.assertEqual(len(listed), len(set(listed)))
        for path in listed:
            self.assertTrue(os.path.isfile(os.path.join(BUILD, path)), path)

    def test_no_test_program_stand_in_or_benchmark(self):
        listed = products()
        # ctest is not built for the sanitizer: no preloaded runtime for it.
        environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=BUILD, check=True,
                               capture_output=True, text=True, env=environment).stdout
        programs = {os.path.realpath(test["command"][0])
                    for test in json.loads(shown)["tests"] if test.get("command")}
        for path in listed:
            self.assertNotIn(os.path.realpath(os.path.join(BUILD, path)), programs, path)
        for stranger in ["bin/carto_host", "lib/libCarto_d.so", "lib/libvelto_win32.so",
                         "bin/crt_tests", "bin/base_log_child_vkit", "bin/texpaklist_tests",
                         "bin/bitmap24_bench", "bin/quantize_bmp", "bin/console_host",
                         "lib/libVctrlc_demohost.so", "bin/max_host", "lib/libRaster_d.so"]:
            self.assertNotIn(stranger, listed)


if __name__ == "__main__":
    velto_testing.main()
