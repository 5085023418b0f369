"""The project's programs at the edges a person meets: no display, a display
that cannot be used, VELTO_DISPLAY, unknown options, failing start scripts
and scripts with a NUL byte. Each case gives the exact exit status and what
the program says; no program may wait for a window that cannot appear (the
timeout only guards against such a hang)."""
import os
import subprocess
import unittest

import velto_testing

BIN = os.environ["VELTO_BIN"]
LIB = os.environ["VELTO_LIB"]
HUD_DEMO = os.environ["VELTO_HUD_DEMO"]
INPUT_DEMO = os.environ["VELTO_INPUT_DEMO"]

# What the display back end says for each situation.
NO_DISPLAY = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
NONE = 'no display: VELTO_DISPLAY is "none"'
NO_SERVER = 'no display server answers at ":250"'
NO_HOST = 'no display server answers at "nohost:0"'
BOGUS = 'unknown VELTO_DISPLAY "bogus": the accepted values are "none" and "screen"'

# The situations: what is set in the environment (None: unset).
SITUATIONS = {
    "no DISPLAY": {},
    "DISPLAY without a server": {"DISPLAY": ":250"},
    "DISPLAY on no host": {"DISPLAY": "nohost:0"},
    "VELTO_DISPLAY=none": {"DISPLAY": ":250", "VELTO_DISPLAY": "none"},
    "VELTO_DISPLAY=screen without DISPLAY": {"VELTO_DISPLAY": "screen"},
    "VELTO_DISPLAY=screen without a server": {"DISPLAY": ":250", "VELTO_DISPLAY": "screen"},
    "VELTO_DISPLAY=bogus": {"VELTO_DISPLAY": "bogus"},
}


def run(command, situation=None, stdin="", **extra):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "VELTO_DISPLAY")}
    environment.update(SITUATIONS[situation] if situation else {"VELTO_DISPLAY": "none"})
    environment.update(extra)
    done = subprocess.run(command, capture_output=True, timeout=120, input=stdin.encode(),
                          env=environment)
    return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")


def program(name):
    return os.path.join(BIN, name)


def hud_demo(*arguments):
    return ["/usr/bin/python3", HUD_DEMO, *arguments]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class WindowsWithoutAScreen(velto_testing.ScratchTestCase):
    """The programs that need a window end at once, with status 2 and one
    line naming the display and the reason."""

    def test_the_window_programs_end_with_the_reason(self):
        reasons = {
            "no DISPLAY": NO_DISPLAY,
            "DISPLAY without a server": NO_SERVER,
            "DISPLAY on no host": NO_HOST,
            "VELTO_DISPLAY=none": NONE,
            "VELTO_DISPLAY=screen without DISPLAY": NO_DISPLAY,
            "VELTO_DISPLAY=screen without a server": NO_SERVER,
            "VELTO_DISPLAY=bogus": BOGUS,
        }
        for situation, reason in reasons.items():
            for command, said in (
                    ([program("console_host"), "--window"], "console_host: --window needs a display"),
                    ([program("log_window_host")], "log_window_host: the log window needs a display")):
                with self.subTest(situation=situation, program=command[0]):
                    self.assertEqual(run(command, situation, stdin="hi\n"),
                                     (2, "", "%s: %s\n" % (said, reason)))

    def test_the_texture_tool_runs_headless_or_ends_for_a_display_it_cannot_open(self):
        write("VtexStart.py", b'print("started")\n')
        cases = {
            "no DISPLAY": (0, ""),
            "VELTO_DISPLAY=none": (0, ""),
            "DISPLAY without a server": (2, "Vtex: %s\n" % NO_SERVER),
            "DISPLAY on no host": (2, "Vtex: %s\n" % NO_HOST),
            "VELTO_DISPLAY=screen without DISPLAY": (2, "Vtex: %s\n" % NO_DISPLAY),
            "VELTO_DISPLAY=screen without a server": (2, "Vtex: %s\n" % NO_SERVER),
            "VELTO_DISPLAY=bogus": (2, "Vtex: %s\n" % BOGUS),
        }
        for situation, (status, err) in cases.items():
            with self.subTest(situation=situation):
                code, out, said = run([program("Vtex")], situation)
                self.assertEqual((code, said), (status, err))
                self.assertEqual("started\n" in out, status == 0, out)

    def test_the_hud_demo_draws_once_and_says_when_it_had_no_window(self):
        cases = {
            "no DISPLAY": "",
            "VELTO_DISPLAY=none": "",
            "DISPLAY without a server":
                "hud_demo.py: no window: %s; the HUD is drawn once\n" % NO_SERVER,
        }
        for situation, err in cases.items():
            with self.subTest(situation=situation):
                status, out, said = run(hud_demo("hud"), situation,
                                        PYTHONPATH=LIB + ":" + INPUT_DEMO)
                self.assertEqual((status, said), (0, err))
                self.assertTrue(out.startswith("HUD picture: hud/hud.bmp (320 x 120)\n"), out)
                self.assertTrue(os.path.isfile("hud/hud.bmp"))

    def test_the_console_reads_its_lines_without_a_stray_diagnostic(self):
        for situation in SITUATIONS:
            with self.subTest(situation=situation):
                status, out, err = run([program("console_host")], situation,
                                       stdin="print(6 * 7)\n")
                self.assertEqual((status, err), (0, ""))
                self.assertIn(">>> print(6 * 7)\n42\n", out.replace("\r\n", "\n"))


class CommandLines(velto_testing.ScratchTestCase):

    def test_an_unknown_option_is_refused(self):
        programs = {
            "max_host": [program("max_host")],
            "carto_host": [program("carto_host")],
            "console_host": [program("console_host")],
            "log_window_host": [program("log_window_host")],
            "hud_demo.py": hud_demo(),
        }
        for name, command in programs.items():
            for arguments in (["--bogus"], ["x.py", "-q"]):
                with self.subTest(program=name, arguments=arguments):
                    self.assertEqual(
                        run(command + arguments, PYTHONPATH=LIB + ":" + INPUT_DEMO),
                        (2, "", "%s: unknown option %s\nTry '%s --help' for more information.\n"
                         % (name, arguments[-1], name)))

    def test_a_double_dash_ends_the_options(self):
        write("-s.py", b'print("ran -s.py")\n')
        status, out, err = run([program("carto_host"), "--", "-s.py"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("ran -s.py\nmap: 0 sectors, 0 selected\n"), out)
        self.assertEqual(run([program("console_host"), "--", "--window"]),
                         (2, "", "console_host: cannot read --window: No such file or directory\n"))
        self.assertEqual(run([program("max_host"), "--", "--help"])[0:2], (1, ""))


class StartScripts(velto_testing.ScratchTestCase):
    """A start script ends a headless texture tool as python3 would end for
    it; the map editor's host runs nothing of a script it cannot compile."""

    CASES = [
        # (name, script, Vtex's status, the last line of its report)
        ("raises", b'raise RuntimeError("boom")\n', 1, "RuntimeError: boom"),
        ("syntax error", b"x = (\n", 1, "SyntaxError: '(' was never closed"),
        ("NUL byte", b'print("before")\n\0print("after")\n', 1,
         "SyntaxError: source code cannot contain null bytes"),
        ("bad encoding", b'print("before")\nx = "\xff"\n', 1,
         "SyntaxError: (unicode error) 'utf-8' codec can't decode byte 0xff in position 0: "
         "invalid start byte"),
        ("sys.exit(3)", b"import sys\nsys.exit(3)\n", 3, None),
        ("sys.exit() with a text", b'import sys\nsys.exit("bye")\n', 1, "bye"),
        ("sys.exit()", b"import sys\nsys.exit()\n", 0, None),
        ("ends normally", b'print("done")\n', 0, None),
    ]

    def test_the_texture_tool_ends_as_its_start_script_did(self):
        for name, script, status, last in self.CASES:
            with self.subTest(script=name):
                write("VtexStart.py", script)
                code, out, err = run([program("Vtex")])
                self.assertEqual(code, status, out + err)
                said = (out + err).splitlines()
                if last:
                    self.assertIn(last, said)
                self.assertNotIn("before", said)

    def test_a_start_script_that_cannot_be_read_fails_and_a_missing_one_does_not(self):
        code, out, err = run([program("Vtex")])
        self.assertEqual((code, err), (0, ""))
        self.assertIn("No se ha podido encontrar VtexStart.py ", out)
        os.symlink("VtexStart.py", "VtexStart.py")  # opening it loops
        code, out, err = run([program("Vtex")])
        self.assertEqual((code, err), (1, ""))
        self.assertIn("No se ha podido encontrar VtexStart.py ", out)

    def test_a_pack_named_on_the_command_line_is_opened_as_the_menu_opens_it(self):
        os.mkdir("folder")
        write("short.mmp", b"\x01\x00")
        write("empty.mmp", b"\x00\x00\x00\x00")  # a pack of no textures
        config = os.path.join(os.getcwd(), "config")
        for name in ("missing.mmp", "folder", "short.mmp"):
            with self.subTest(pack=name):
                self.assertEqual(run([program("Vtex"), name], XDG_CONFIG_HOME=config)[0::2],
                                 (1, "[message box] Vtex: No se puede abrir el archivo %s.\n"
                                  % name))
        self.assertFalse(os.path.exists(config))  # nothing entered the recent-file list
        self.assertEqual(run([program("Vtex"), "empty.mmp"], XDG_CONFIG_HOME=config)[0::2],
                         (0, ""))
        with open(os.path.join(config, "velto", "Local AppWizard-Generated Applications",
                               "Vtex.ini")) as f:
            self.assertEqual(f.read(), "[Recent File List]\nFile1=%s\n"
                             % os.path.join(os.getcwd(), "empty.mmp"))

    def test_the_map_editor_runs_nothing_of_a_script_it_cannot_compile(self):
        for name, script, status, last in self.CASES[:4]:
            with self.subTest(script=name):
                write("s.py", script)
                code, out, err = run([program("carto_host"), "s.py"])
                # Nothing ran, so no map is printed either.
                self.assertEqual((code, out), (status, ""))
                self.assertEqual(err.splitlines()[-1], last)
                if name in ("NUL byte", "bad encoding"):
                    self.assertTrue(err.startswith('  File "s.py", line 2\n'), err)

    def test_a_dropped_script_with_a_NUL_byte_runs_nothing_in_the_console(self):
        write("n.py", b'print("before")\n\0print("after")\n')
        status, out, err = run([program("console_host")], stdin='execfile("n.py")\n')
        self.assertEqual((status, err), (0, ""))
        self.assertIn('  File "n.py", line 2\nSyntaxError: source code cannot contain null bytes\n',
                      out)
        self.assertNotIn("before", out)


class OutputFolders(velto_testing.ScratchTestCase):

    def test_the_hud_demo_refuses_a_folder_it_cannot_use(self):
        write("afile", b"mine")
        for folder, why in (("afile", "it is not a folder"), ("afile/sub", "Not a directory")):
            with self.subTest(folder=folder):
                self.assertEqual(run(hud_demo(folder), PYTHONPATH=LIB + ":" + INPUT_DEMO),
                                 (1, "", "hud_demo.py: cannot use the output folder %s: %s\n"
                                  % (folder, why)))
        with open("afile", "rb") as f:
            self.assertEqual(f.read(), b"mine")

    def test_the_hud_demo_names_a_renderer_it_cannot_load(self):
        # The earlier family's Vhudxc loads libRaster.so.1, not the later
        # renderer stand-in the demo draws with.
        earlier = os.path.join(LIB, "1999")
        module = os.path.join(earlier, [f for f in os.listdir(earlier)
                                        if f.startswith("Vhudxc.") and f.endswith(".so")][0])
        self.assertEqual(
            run(hud_demo("hud"), PYTHONPATH=earlier + ":" + INPUT_DEMO),
            (1, "", "hud_demo.py: cannot load the renderer stand-in libRaster_d.so.1 of the module"
             " Vhudxc (%s): libRaster_d.so.1: cannot open shared object file: No such file or"
             " directory\n" % module))


if __name__ == "__main__":
    velto_testing.main()
