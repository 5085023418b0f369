"""The module Console as /usr/bin/python3 imports it, with the console
library beside it; a console made through the library's export (ctypes)."""
import ctypes
import os
import unittest

import velto_testing

START = os.getcwd()  # the library opens DefCh.txt here when it loads
import Console  # noqa: E402

LIBRARY = ctypes.CDLL(os.path.join(os.path.dirname(Console.__file__), "libConsole_d.so"))
LIBRARY.CreateConsole.restype = ctypes.c_void_p
LIBRARY.CreateConsole.argtypes = [ctypes.c_void_p, ctypes.c_char_p] + [ctypes.c_int] * 5
LIBRARY.DestroyConsole.argtypes = [ctypes.c_void_p]


def log_text():
    with open(os.path.join(START, "DefCh.txt"), "rb") as f:
        return f.read()


class ConsoleModule(velto_testing.ScratchTestCase):
    def test_functions_and_doc_strings(self):
        self.assertEqual(Console.ShowConsole.__doc__,
                         "ShowConsole(int sw) \n Muestra/oculta la consola.\n")
        self.assertEqual(Console.ConsoleVisible.__doc__,
                         "ConsoleVisible() \n Indica si la consola es visible.\n")
        self.assertEqual(Console.ConsoleOutput.__doc__,
                         "ConsoleOutput(string texto) \n Muestra texto por la consola.\n")
        self.assertIsNone(Console.__doc__)

    def test_without_a_console(self):
        self.assertEqual(Console.ConsoleVisible(), 0)
        self.assertIsNone(Console.ShowConsole(1))

    def test_output_reaches_the_log(self):
        self.assertEqual(Console.ConsoleOutput("to the log \xb4\n"), 1)
        self.assertTrue(log_text().endswith(b"to the log \xb4\r\n"), log_text()[-40:])

    def test_show_and_hide_the_console_a_host_made(self):
        console = LIBRARY.CreateConsole(None, b"Py", 0, 0, 200, 100, 0)
        self.assertTrue(console)
        try:
            self.assertEqual(Console.ConsoleVisible(), 1)
            Console.ShowConsole(0)
            self.assertEqual(Console.ConsoleVisible(), 0)
            with self.assertRaises(TypeError):
                Console.ShowConsole("1")
            self.assertEqual(Console.ConsoleVisible(), 0)
            Console.ShowConsole(1)
            self.assertEqual(Console.ConsoleVisible(), 1)
        finally:
            self.assertEqual(LIBRARY.DestroyConsole(console), 1)
        self.assertEqual(Console.ConsoleVisible(), 0)

    def test_bad_arguments(self):
        for call, args in [(Console.ShowConsole, ()), (Console.ShowConsole, ("x",)),
                           (Console.ConsoleVisible, (1,)), (Console.ConsoleOutput, (5,))]:
            with self.subTest(call=call.__name__, args=args):
                with self.assertRaises(TypeError):
                    call(*args)
        with self.assertRaises(UnicodeEncodeError):
            Console.ConsoleOutput("\u0100")


if __name__ == "__main__":
    velto_testing.main()
