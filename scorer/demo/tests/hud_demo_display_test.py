"""The HUD demo in a window on the test display: keys pressed with xdotool
move the bars on screen, the wheel and the Ctrl+Space bonus change the level
and the score, Esc or the window's close button end the demo."""
import os
import subprocess
import sys
import unittest

from velto_testing import ScratchTestCase, main
import velto_display as xd

DEMO = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "hud_demo.py")
RED, GREY = 0xDC1E1E, 0x808080
SHIELD, ARMOUR = 0x3C78FF, 0x28A028


def screenshot(window):
    """What the X server shows of the window, as a velto_display.Shot (read
    as raw RGB: the PPM that convert writes from xwd carries a comment)."""
    xwd = subprocess.run(["xwd", "-silent", "-id", str(window)], capture_output=True,
                         check=True).stdout
    size = subprocess.run(["convert", "xwd:-", "-format", "%w %h", "info:"], input=xwd,
                          capture_output=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd,
                          capture_output=True, check=True).stdout
    pixels = [(data[i] << 16) | (data[i + 1] << 8) | data[i + 2]
              for i in range(0, 3 * width * height, 3)]
    return xd.Shot(width, height, pixels)


class HudOnScreen(ScratchTestCase):
    def start(self):
        process = subprocess.Popen([sys.executable, DEMO, "out", "--seconds", "60"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(process.wait, 10)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        lines = []
        while not lines or not (lines[-1].startswith("HUD window ") or lines[-1] == ""):
            lines.append(process.stdout.readline())
        line = lines[-1]
        self.assertTrue(line.startswith("HUD window "), "".join(lines))
        window = int(line.split()[2])
        xd.activate(window)
        # The wheel turns under the pointer: over the window.
        xd.xdotool("mousemove", "--window", window, 160, 60)
        return process, window

    def finish(self, process):
        out, _ = process.communicate(timeout=20)
        self.assertEqual(0, process.returncode, out)
        return out

    def test_keys_move_the_bars_on_screen_and_esc_ends(self):
        process, window = self.start()
        shot = screenshot(window)
        self.assertEqual((320, 120), (shot.width, shot.height))
        self.assertEqual(RED, shot.at(10 + 149, 45))     # health 75: 150 of 200
        self.assertEqual(GREY, shot.at(10 + 150, 45))
        self.assertEqual(SHIELD, shot.at(10 + 79, 70))   # shield 20 of 50
        self.assertEqual(ARMOUR, shot.at(10 + 80, 70))

        xd.xdotool("key", "--delay", 60, "Right", "Right", "Up")
        xd.xdotool("click", 4)
        xd.xdotool("keydown", "Control_L", "keydown", "space")
        xd.xdotool("keyup", "space", "keyup", "Control_L")

        def bars_moved():
            s = screenshot(window)
            return (s.at(10 + 189, 45) == RED and s.at(10 + 190, 45) == GREY   # health 95
                    and s.at(10 + 119, 70) == SHIELD and s.at(10 + 120, 70) == ARMOUR)  # 130
        xd.wait_until(bars_moved, what="the bars to move")
        shot = screenshot(window)
        shot.save_png("moved.png")
        self.assertEqual(GREY, shot.at(10 + 199, 45))
        xd.xdotool("key", "Escape")
        out = self.finish(process)
        self.assertIn("HUD ended (Esc): health 95 shield 130 score 2250 level 2\n", out)

    def test_closing_the_window_ends_the_demo(self):
        process, window = self.start()
        xd.xdotool("key", "alt+F4")  # the window manager closes the active window
        out = self.finish(process)
        self.assertIn("HUD ended (closed): health 75 shield 120 score 1250 level 1\n", out)


if __name__ == "__main__":
    main()
