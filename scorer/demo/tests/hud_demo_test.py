"""The HUD demo's game without a display: the script's bindings on the input
demo host, fed with injected key and mouse records on stopped clocks, move
the bars, the score and the level that the picture shows."""
import ctypes
import unittest

from velto_testing import ScratchTestCase, main

import hud_demo
from vctrlc_host import Host, LEFT_BUTTON, WHEEL


def pixel(lib, x, y):
    rgb = ctypes.create_string_buffer(3)
    assert lib.VRaster_GetPixel(x, y, rgb) == 1
    return tuple(rgb.raw)


BACKGROUND = (20, 30, 80)
RED, GREY = (220, 30, 30), (128, 128, 128)
ARMOUR, SHIELD = (40, 160, 40), (60, 120, 255)


class Game(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.host = Host(start_ms=10000)
        self.addCleanup(self.host.stop)
        self.hud = hud_demo.Hud("out")
        self.addCleanup(self.hud.close)
        self.game = hud_demo.HudGame(self.host, self.hud)

    def press(self, key, at):
        """A key press at `at` ms and its release 30 ms later."""
        self.host.key(key, True, at)
        self.host.key(key, False, at + 30)

    def run_until(self, ms):
        """Frames of 16 ms until the host's clock reaches ms."""
        while self.host.now < ms:
            self.host.frame(16)

    def test_a_new_game_draws_the_starting_values(self):
        self.hud.draw()
        lib = self.hud.lib
        self.assertEqual(RED, pixel(lib, 10 + 149, 45))    # health 75 of 100: 150 of 200
        self.assertEqual(GREY, pixel(lib, 10 + 150, 45))
        self.assertEqual(SHIELD, pixel(lib, 10 + 79, 70))  # 120 of 150: shield at 20 of 50
        self.assertEqual(ARMOUR, pixel(lib, 10 + 80, 70))
        self.assertEqual(BACKGROUND, pixel(lib, 150, 100))  # no bonus
        self.assertEqual("health 75 shield 120 score 1250 level 1", self.game.state())

    def test_keys_and_the_wheel_move_the_values(self):
        cases = [
            # (what, key or wheel steps, state after)
            ("Right twice", ["Right", "Right"], "health 95 shield 120 score 1250 level 1"),
            ("Right beyond the top", ["Right"], "health 100 shield 120 score 1250 level 1"),
            ("Left three times", ["Left"] * 3, "health 70 shield 120 score 1250 level 1"),
            ("Up", ["Up"], "health 70 shield 130 score 1250 level 1"),
            ("Down four times", ["Down"] * 4, "health 70 shield 90 score 1250 level 1"),
            ("wheel forward twice", [120, 120], "health 70 shield 90 score 1250 level 3"),
            ("wheel back", [-120], "health 70 shield 90 score 1250 level 2"),
            ("Space alone", ["Space"], "health 70 shield 90 score 1350 level 2"),
        ]
        at = 10100
        for what, steps, state in cases:
            for step in steps:
                if isinstance(step, int):
                    self.host.mouse(WHEEL, step, at)
                else:
                    self.press(step, at)
                at += 100
                self.run_until(at)
            at += 300  # past the bonus window
            self.run_until(at)
            self.assertEqual(state, self.game.state(), what)
        self.hud.draw()
        lib = self.hud.lib
        self.assertEqual(RED, pixel(lib, 10 + 139, 45))    # health 70: 140 of 200
        self.assertEqual(GREY, pixel(lib, 10 + 140, 45))
        self.assertEqual(ARMOUR, pixel(lib, 10 + 179, 70))  # armour 90 of 100: 180 of 200
        self.assertEqual(BACKGROUND, pixel(lib, 10 + 180, 70))
        self.assertFalse(self.game.quit)

    def test_ctrl_and_space_together_give_the_bonus_only(self):
        self.host.key("LCtrl", True, 10100)
        self.host.key("Space", True, 10140)  # within the 150 ms window
        self.host.key("Space", False, 10200)
        self.host.key("LCtrl", False, 10210)
        self.run_until(10600)
        self.assertEqual("health 75 shield 120 score 2250 level 1", self.game.state())
        self.assertEqual([("Bonus", 1.0)], [f for f in self.game.fired if f[1] == 1.0])
        self.hud.draw()
        lib = self.hud.lib
        # "BONUS" in yellow at (120, 92): the B's top left corner (glyphs start
        # 5 right of and 4 below the text's place).
        self.assertEqual((255, 255, 0), pixel(lib, 125, 96))
        # It goes after its time on screen.
        self.hud.draw(hud_demo.Hud.BONUS_SECONDS)
        self.assertEqual(BACKGROUND, pixel(lib, 125, 96))
        # Ctrl and Space too far apart: each its own action, no bonus.
        self.game.fired.clear()
        self.press("LCtrl", 11000)
        self.press("Space", 11300)
        self.run_until(11800)
        self.assertEqual([("Modifier", 1.0), ("Score", 1.0)],
                         [f for f in self.game.fired if f[1] == 1.0])
        self.assertEqual("health 75 shield 120 score 2350 level 1", self.game.state())

    def test_esc_ends_and_other_inputs_do_nothing(self):
        self.host.mouse(LEFT_BUTTON, 1, 10100)
        self.host.mouse(LEFT_BUTTON, 0, 10110)
        self.press("A", 10120)
        self.run_until(10400)
        self.assertFalse(self.game.quit)
        self.press("Esc", 10500)
        self.run_until(10600)
        self.assertTrue(self.game.quit)
        self.assertEqual("health 75 shield 120 score 1250 level 1", self.game.state())


class Picture(ScratchTestCase):
    def test_without_a_display_the_script_saves_the_picture(self):
        lib = hud_demo.raster()
        self.assertEqual(0, lib.VRaster_DisplayAvailable())
        self.assertEqual(0, lib.VRaster_Present())  # nothing happens
        self.assertEqual(0, lib.VRaster_PresentWindow())
        self.assertEqual(0, hud_demo.main(["pictures"]))
        with open("pictures/hud.bmp", "rb") as f:
            self.assertEqual(b"BM", f.read(2))


if __name__ == "__main__":
    main()
