"""console_host --window on a real display (a display test: run under Xvfb by
testing/with_display.sh): the console is typed into, its splitter dragged and
its window closed with xdotool; what the program prints and screenshots of
the window are checked."""
import os
import subprocess
import sys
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
        self.addCleanup(self.report_early_end, host)
        window = vd.wait_for_window(host.pid)
        vd.activate(window)
        return host, window

    @staticmethod
    def report_early_end(host):
        """A host that ended before the test read its output: what it said."""
        if host.poll() is not None and not host.stderr.closed:
            sys.stderr.write("console_host ended with status %d:\n%s" % (
                host.returncode, host.stderr.read().decode("latin-1")))

    def shot(self, window):
        return vd.screenshot(window)

    def test_typing_history_escape_splitter_and_close(self):
        host, window = self.start()
        self.assertEqual(vd.window_name(window), "Console")
        self.assertEqual(vd.geometry(window)[2:], (WIDTH, HEIGHT))
        # The input pane starts closed: the splitter bar is the bottom 8 rows.
        # Dragging the bar up opens the input pane: the bar now lies around y 300.
        before, dragged = self.open_input_pane(window)
        self.assertEqual(before.at(320, 300), WHITE)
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

    def open_input_pane(self, window):
        """Drags the splitter bar from the bottom of the first paint up to
        y 300; returns the screenshots before and after."""
        before = vd.wait_until(lambda: (lambda s: s.at(320, 476) == FACE and s)(self.shot(window)),
                               what="the first paint")
        vd.xdotool("mousemove", "--window", window, 320, 476, "mousedown", 1)
        vd.xdotool("mousemove", "--window", window, 320, 300, "mouseup", 1)
        dragged = vd.wait_until(lambda: (lambda s: s.at(320, 300) == FACE and s)(self.shot(window)),
                                what="the splitter to move")
        return before, dragged

    def run_line(self, window, line):
        vd.xdotool("mousemove", "--window", window, 100, 400, "click", 1)
        vd.xdotool("type", "--delay", 10, line)
        vd.xdotool("key", "Return")

    def test_clipboard_context_menu_and_scroll_bars(self):
        host, window = self.start()
        _, dragged = self.open_input_pane(window)
        pane = 250  # the output pane's height: where the bar starts
        while dragged.at(320, pane) != FACE:
            pane += 1
        text = (2, 2, WIDTH - 20, pane - 20)  # the output pane's text area
        self.run_line(window, 'print("print(6*7)")')
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 160, dark) == 0,
                      what="the line to run")

        # Copy the last line of the output pane (a click below the text puts
        # the caret at its end, Shift+Up selects the line), paste it into the
        # input pane and run it.
        vd.xdotool("mousemove", "--window", window, 300, pane - 25, "click", 1)
        vd.xdotool("key", "shift+Up", "ctrl+c")
        vd.xdotool("mousemove", "--window", window, 100, 400, "click", 1)
        vd.xdotool("key", "ctrl+v")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 30, dark) > 20,
                      what="the pasted line")
        vd.xdotool("key", "Return")
        vd.wait_until(lambda: self.shot(window).count(10, 306, 600, 160, dark) == 0,
                      what="the pasted line to run")

        # A right click on the output pane shows its context menu, a window of
        # its own beside the pointer: Copiar and Seleccionar todo.
        vd.xdotool("mousemove", "--window", window, 200, 100, "click", 3)
        menu = vd.wait_until(lambda: [w for w in vd.xdotool(
            "search", "--onlyvisible", "--pid", host.pid).split() if int(w) != window],
            what="the context menu")[0]
        popup = vd.wait_until(lambda: (lambda s: s.count(0, 0, s.width, s.height, dark) > 40
                                       and s)(vd.screenshot(menu)), what="the menu to paint")
        self.assertLess(popup.height, 80)  # two items and a separator
        vd.xdotool("key", "Escape")
        vd.wait_until(lambda: int(menu) not in [int(w) for w in vd.xdotool(
            "search", "--onlyvisible", "--pid", host.pid).split()], what="the menu to close")

        # Enough lines to scroll, and one too long for the pane.
        self.run_line(window, 'print("\\n".join(str(i) for i in range(80))); print("y" + "x" * 200)')
        end = vd.wait_until(lambda: (lambda s: s.count(10, 306, 600, 160, dark) == 0 and s)(
            self.shot(window)), what="the lines")
        bar_x = WIDTH - 1 - 8  # the vertical scroll bar's middle
        bar_y = pane - 1 - 8   # the horizontal one's
        track = range(1 + 16, pane - 1 - 16 - 16)  # the vertical bar's track

        def changed(before):
            return vd.wait_until(lambda: (lambda s: s.region(*text) != before.region(*text) and s)(
                self.shot(window)), what="the view to move")

        def thumb(shot):
            """The rows of the vertical bar's thumb (the face colour between its light
            top edge and its dark bottom edge; the track is lighter)."""
            return [y for y in track if shot.at(bar_x, y) == FACE]

        # The thumb dragged to the top shows the banner; then the down arrow
        # and the track below the thumb move the view a line and a page.
        rows = thumb(end)
        self.assertEqual(rows[-1], track[-1] - 2)  # at the end
        grab = (rows[0] + rows[-1]) // 2
        vd.xdotool("mousemove", "--window", window, bar_x, grab, "mousedown", 1)
        vd.xdotool("mousemove", "--window", window, bar_x, grab - pane, "mouseup", 1)
        top = changed(end)
        self.assertEqual(thumb(top)[0], track[0] + 1)
        self.assertGreater(top.count(2, 2, 200, 16, dark), 20)  # "Velto script console"
        vd.xdotool("mousemove", "--window", window, bar_x, pane - 1 - 16 - 8, "click", 1)
        line_down = changed(top)
        vd.xdotool("mousemove", "--window", window, bar_x, track[-1] - 2, "click", 1)
        page_down = changed(line_down)
        self.assertGreater(thumb(page_down)[0], thumb(line_down)[0])

        # Back at the end, the long line scrolls sideways: the right arrow
        # moves the view left, and the horizontal thumb leaves the left end.
        rows = thumb(page_down)
        grab = (rows[0] + rows[-1]) // 2
        vd.xdotool("mousemove", "--window", window, bar_x, grab, "mousedown", 1)
        vd.xdotool("mousemove", "--window", window, bar_x, grab + pane, "mouseup", 1)
        bottom = changed(page_down)
        self.assertEqual(bottom.at(1 + 16 + 2, bar_y), FACE)  # the horizontal thumb, at the left
        for _ in range(3):
            vd.xdotool("mousemove", "--window", window, WIDTH - 1 - 16 - 8, bar_y, "click", 1)
        right = changed(bottom)

        vd.xdotool("key", "alt+F4")
        out, err = host.communicate(timeout=30)
        self.assertEqual(host.returncode, 0, err)
        self.assertIn(b"\n\n\nprint(6*7)\n42\n0\n1\n", out)

    def test_without_a_display_the_window_mode_refuses(self):
        env = dict(os.environ, VELTO_DISPLAY="none")
        done = subprocess.run([HOST, "--window"], capture_output=True, env=env, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr, b'console_host: --window needs a display: '
                                      b'no display: VELTO_DISPLAY is "none"\n')


if __name__ == "__main__":
    unittest.main()
