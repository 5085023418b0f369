"""The log window channel on a real display (a display test, run under Xvfb):
text sent to mout shows in the window, and its close button ends the
program's message loop."""
import os
import subprocess
import unittest

import velto_display as vd
import velto_testing

HOST = os.environ["LOG_WINDOW_HOST"]
WIDTH, HEIGHT = 520, 300


def dark(pixel):
    return max((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255) < 0x80


class LogWindow(velto_testing.ScratchTestCase):
    def test_text_shows_and_the_close_button_ends_the_loop(self):
        host = subprocess.Popen([HOST], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.addCleanup(lambda: host.poll() is None and host.kill())
        host.stdin.write(b"first line\nsecond line\n" + b"".join(b"x" * 40 + b"\n" for _ in range(3)))
        host.stdin.close()
        window = vd.wait_for_window(host.pid)
        self.assertEqual(vd.window_name(window), "Ventana Mensajes")
        self.assertEqual(vd.geometry(window)[2:], (WIDTH, HEIGHT))
        # Five lines of text, each in its own band of rows; nothing below them.
        # (Painted once the blank part below the text is white.)
        shot = vd.wait_until(
            lambda: (lambda s: s.at(400, 200) == 0xFFFFFF and s.count(2, 2, 300, 80, dark) > 100
                     and s)(vd.screenshot(window)), what="the text")
        rows = [y for y in range(2, 150) if shot.count(4, y, 300, 1, dark) > 0]
        bands = sum(1 for y in rows if y - 1 not in rows)
        self.assertEqual(bands, 5, rows)
        self.assertEqual(shot.count(10, 160, 400, 120, dark), 0)
        vd.activate(window)
        vd.xdotool("key", "alt+F4")
        host.wait(timeout=30)
        self.assertEqual(host.returncode, 0, host.stderr.read())

    def test_utf8_lines_show_as_the_same_text_written_in_latin1(self):
        # Text from files and pipes is UTF-8: each line shows exactly as the
        # same words written in Latin-1 ("?" for what Latin-1 lacks); a byte
        # that is no UTF-8 is taken as Latin-1.
        utf8 = "el n\u00famero \u2192 se\u00f1al\n\u00bfa\u00f1o?\n".encode("utf-8") + b"caf\xe9\n"
        latin1 = "el n\u00famero ? se\u00f1al\n\u00bfa\u00f1o?\ncaf\u00e9\n".encode("latin-1")
        shots = []
        for lines in (utf8, latin1):
            host = subprocess.Popen([HOST], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
            self.addCleanup(lambda h=host: h.poll() is None and h.kill())
            host.stdin.write(lines)
            host.stdin.close()
            window = vd.wait_for_window(host.pid)
            shots.append(vd.wait_until(
                lambda: (lambda s: s.at(400, 200) == 0xFFFFFF and s.count(2, 2, 300, 60, dark) > 50
                         and s)(vd.screenshot(window)), what="the text"))
            vd.activate(window)
            vd.xdotool("key", "alt+F4")
            host.wait(timeout=30)
        if shots[0].pixels != shots[1].pixels:
            shots[0].save_png("utf8.png")
            shots[1].save_png("latin1.png")
        self.assertEqual(shots[0].region(0, 0, 400, 80), shots[1].region(0, 0, 400, 80))


if __name__ == "__main__":
    unittest.main()
