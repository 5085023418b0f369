"""console_host end to end: lines typed into a console, the output pane printed."""
import os
import subprocess
import unittest

import velto_testing

HOST = os.environ["CONSOLE_HOST"]


def run(args, stdin=b""):
    return subprocess.run([HOST] + args, input=stdin, capture_output=True, timeout=120)


def after_banner(out):
    return out.split(b"\n\n\n", 1)[1]


class ConsoleHost(velto_testing.ScratchTestCase):
    def test_a_session_from_a_file(self):
        with open("lines.txt", "wb") as f:
            f.write(b"x = 6 * 7\n"
                    b"x\n"
                    b"# a note\n"
                    b"print('caf\xe9')\r\n"
                    b"undefined_name\n"
                    b"raise SystemExit(5)\n"
                    b"x + 1\n")
        done = run(["lines.txt"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(b"Velto script console\n"), done.stdout[:80])
        self.assertEqual(after_banner(done.stdout),
                         b">>> x = 6 * 7\n"
                         b">>> x\n"
                         b"42\n"
                         b">>> # a note\n"
                         b">>> print('caf\xe9')\n"
                         b"caf\xe9\n"
                         b">>> undefined_name\n"
                         b"Traceback (most recent call last):\n"
                         b"  File \"<stdin>\", line 1, in <module>\n"
                         b"NameError: name 'undefined_name' is not defined\n"
                         b">>> raise SystemExit(5)\n"
                         b"Traceback (most recent call last):\n"
                         b"  File \"<stdin>\", line 1, in <module>\n"
                         b"SystemExit: 5\n"
                         b">>> x + 1\n"
                         b"43\n")
        # Everything shown went through mout, so the log has it too.
        with open("DefCh.txt", "rb") as f:
            log = f.read()
        self.assertIn(b">>> x + 1\r\n43\r\n", log)

    def test_lines_from_standard_input(self):
        done = run([], stdin=b"import Console\nConsole.ConsoleVisible()\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(after_banner(done.stdout),
                         b">>> import Console\n>>> Console.ConsoleVisible()\n1\n")

    def test_the_host_uses_no_test_hook_of_the_window_system(self):
        # A host program drives its console with the window system's own
        # calls (messages to its windows), as any program would.
        undefined = subprocess.run(["nm", "-D", "--undefined-only", "--demangle", HOST],
                                   capture_output=True, check=True).stdout
        self.assertIn(b"SendMessageA", undefined)
        self.assertEqual([line for line in undefined.splitlines() if b"::test::" in line], [])

    def test_bad_command_lines(self):
        self.assertEqual(run(["a", "b"]).returncode, 2)

    def test_a_file_that_cannot_be_read_is_refused_with_its_reason(self):
        os.mkdir("lines")
        with open("locked.txt", "wb") as f:
            f.write(b"1+1\n")
        os.chmod("locked.txt", 0)
        cases = [("missing.txt", b"No such file or directory"), ("lines", b"Is a directory"),
                 ("lines/", b"Is a directory")]
        if os.geteuid() != 0:  # root reads any file
            cases.append(("locked.txt", b"Permission denied"))
        for name, reason in cases:
            with self.subTest(name=name):
                done = run([name])
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (2, b"", b"console_host: cannot read " + name.encode() +
                                  b": " + reason + b"\n"))


if __name__ == "__main__":
    velto_testing.main()
