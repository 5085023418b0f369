"""The project's own programs follow the usual conventions: --help prints the
usage on standard output and --version the version, both with status 0; a
bad command line or an error is reported on standard error with a non-zero
status and nothing on standard output."""
import os
import subprocess
import unittest

import velto_testing

BIN = os.environ["VELTO_BIN"]
VERSION = os.environ["VELTO_VERSION"]


def run(program, *arguments):
    done = subprocess.run([os.path.join(BIN, program), *arguments], capture_output=True,
                          text=True, timeout=300, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


USAGE = {
    "max_host": "usage: max_host [PLUGIN [FOLDER]]\n",
    "carto_host": "usage: carto_host SCRIPT [MODULE_FOLDER]\n",
    "console_host": "usage: console_host [LINES]\n",
    "log_window_host": "usage: log_window_host [LINES]\n",
}


class ProgramSwitches(velto_testing.ScratchTestCase):

    def test_help_prints_the_usage_on_standard_output(self):
        for program, usage in USAGE.items():
            for arguments in (["--help"], ["a", "--help"]):
                with self.subTest(program=program, arguments=arguments):
                    status, out, err = run(program, *arguments)
                    self.assertEqual((status, err), (0, ""))
                    self.assertTrue(out.startswith(usage), out)
                    self.assertIn("  --version  show the version and exit\n", out)

    def test_the_modeller_host_names_the_plugin_it_loads(self):
        plugin = os.path.join(os.path.dirname(os.path.realpath(BIN)), "lib", "1999",
                              "libVmaxplug.so")
        status, out, err = run("max_host", "--help")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[1],
                         f"Loads the export plug-in PLUGIN (by default {plugin}),")

    def test_version_prints_the_tools_version(self):
        for program in USAGE:
            with self.subTest(program=program):
                self.assertEqual(run(program, "--version"),
                                 (0, f"{program} (Velto tools) {VERSION}\n", ""))

    def test_errors_go_to_standard_error_with_a_failure_status(self):
        missing = os.path.join(os.getcwd(), "missing")
        cases = [
            ("max_host", ["a", "b", "c"], 2, "usage: max_host [PLUGIN [FOLDER]]\n"),
            ("max_host", [""], 2, "max_host: the plug-in's file name is empty\n"),
            ("carto_host", [], 2, "usage: carto_host SCRIPT [MODULE_FOLDER]\n"),
            ("carto_host", ["a", "b", "c"], 2, "usage: carto_host SCRIPT [MODULE_FOLDER]\n"),
            ("log_window_host", ["a", "b"], 2, "usage: log_window_host [LINES]\n"),
            ("console_host", ["a", "b"], 2,
             "usage: console_host [LINES]\n       console_host --window\n"),
            ("console_host", [missing], 2,
             f"console_host: cannot read {missing}: No such file or directory\n"),
            ("carto_host", [missing], 1,
             f"carto_host: cannot open the script {missing}: No such file or directory\n"),
            ("console_host", [os.getcwd()], 2,
             f"console_host: cannot read {os.getcwd()}: Is a directory\n"),
        ]
        for program, arguments, status, err in cases:
            with self.subTest(program=program, arguments=arguments):
                self.assertEqual(run(program, *arguments), (status, "", err))

    def test_a_plugin_that_cannot_be_loaded_fails_the_modeller_host(self):
        status, out, err = run("max_host", os.path.join(os.getcwd(), "missing.so"))
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("max_host: cannot load "), err)


if __name__ == "__main__":
    unittest.main()
