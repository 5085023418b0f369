"""console_host --window on a real display (a display test: run under Xvfb by
testing/with_display.sh): the console is typed into, its splitter dragged and
its window closed with xdotool; what the program prints and screenshots of
the window are checked."""
import os
import subprocess
import unittest

import velto_display as vd
import velto_testing

HOST = os.environ["CONSOLE_HOST"]
WIDTH, HEIGHT = 640, 480          # the console's client area
FACE, WHITE = 0xF0F0F0, 0xFFFFFF  # the splitter bar, the panes


def dark(pixel):
    return max((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255) < 0x80


class ConsoleWindow(velto_testing.ScratchTestCase):
    def start(self):
        host = subprocess.Popen([HOST, "--window"], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.addCleanup(lambda: host.poll() is None and host.kill())
        window = vd.wait_for_window(host.pid)
        vd.activate(window)
        return host, window

    def shot(self, window):
        return vd.screenshot(window)

    def test_typing_history_escape_splitter_and_close(self):
        host, window = self.start()
        self.assertEqual(vd.window_name(window), "Console")
        self.assertEqual(vd.geometry(window)[2:], (WIDTH, HEIGHT))
        # The input pane starts closed: the splitter bar is the bottom 8 rows.
        before = vd.wait_until(lambda: (lambda s: s.at(320, 476) == FACE and s)(self.shot(window)),
                               what="the first paint")
        self.assertEqual(before.at(320, 300), WHITE)

        # Dragging the bar up opens the input pane: the bar now lies around y 300.
        vd.xdotool("mousemove", "--window", window, 320, 476, "mousedown", 1)
        vd.xdotool("mousemove", "--window", window, 320, 300, "mouseup", 1)
        dragged = vd.wait_until(lambda: (lambda s: s.at(320, 300) == FACE and s)(self.shot(window)),
                                what="the splitter to move")
        self.assertEqual(dragged.at(320, 400), WHITE)   # the input pane below it
        self.assertEqual(dragged.at(320, 250), WHITE)   # the output pane above it

        # A click into the input pane gives it the keyboard; a line runs on Enter.
        output_ink = dragged.count(2, 2, WIDTH - 20, 290, dark)
        vd.xdotool("mousemove", "--window", window, 100, 400, "click", 1)
        vd.xdotool("type", "--delay", 20, "print(6*7)")
        typed = vd.wait_until(lambda: (lambda s: s.count(10, 306, 600, 30, dark) > 0 and s)(
            self.shot(window)), what="the typed line")
        self.assertGreater(typed.count(10, 306, 600, 30, dark), 20)
        vd.xdotool("key", "Return")
        shown = vd.wait_until(
            lambda: (lambda s: s.count(2, 2, WIDTH - 20, 290, dark) > output_ink and s)(
                self.shot(window)), what="42 in the output pane")
        # The input pane is empty again.
        self.assertEqual(shown.count(10, 306, 600, 160, dark), 0)

        # Alt+Up recalls the line; Enter runs it again.
        vd.xdotool("key", "alt+Up")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 30, dark) > 20,
                      what="the recalled line")
        vd.xdotool("key", "Return")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 160, dark) == 0,
                      what="the recalled line to run")

        # Esc throws a line away unrun.
        vd.xdotool("type", "--delay", 20, "1/0")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 30, dark) > 0,
                      what="the line to throw away")
        vd.xdotool("key", "Escape")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 160, dark) == 0,
                      what="Esc to empty the input pane")

        # The output pane is read-only: a click and typing change nothing.
        vd.xdotool("mousemove", "--window", window, 300, 100, "click", 1)
        vd.xdotool("type", "--delay", 20, "zzz")

        # The window manager's close button (Alt+F4 in openbox) ends the host.
        vd.xdotool("key", "alt+F4")
        out, err = host.communicate(timeout=30)
        self.assertEqual(host.returncode, 0, err)
        self.assertTrue(out.startswith(b"Velto script console\n"), out[:60])
        self.assertEqual(out.split(b"\n\n\n", 1)[1], b"42\n42\n")

    def test_without_a_display_the_window_mode_refuses(self):
        env = dict(os.environ, VELTO_DISPLAY="none")
        done = subprocess.run([HOST, "--window"], capture_output=True, env=env, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, b"")
        self.assertIn(b"--window needs a display", done.stderr)


if __name__ == "__main__":
    unittest.main()
