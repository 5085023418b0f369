"""The module Vhudxc as scripts import it from the later family's lib folder (the
shared tables of vhudxc_tables.py run here too)."""
import contextlib
import io
import struct

from velto_testing import ScratchTestCase, main

import Vhudxc as V
import hud_demo
from vhudxc_tables import (EveryFunction, Equivalences, FontOwnership,  # noqa: F401 (run here too)
                           ModuleTables, NullArguments, Objects, ScriptsCannotBreakTheHost,
                           log_text)


class Shapes(Objects):
    def test_defaults(self):
        o = self.objects
        # The label's defaults: left of the widget, level with it, measured
        # from the label frame's right edge and anchored right.
        V.V_Widget_AddLabel(o["V_Widget"], o["V_RectWidget"], 2.0, 0.0)
        self.assertEqual((58, 0), V.V_Widget_GetPosition(o["V_RectWidget"]))
        # AddWidget's defaults: absolute left and top, anchored left and top.
        V.V_FrameWidget_AddWidget(o["V_FrameWidget"], o["V_BarWidget"], 7.0, 9.0)
        self.assertEqual((7, 9), V.V_Widget_GetPosition(o["V_BarWidget"]))
        # RemoveWidget's default deletes the record (the widget lives on).
        self.assertEqual(1, V.V_FrameWidget_RemoveWidget(o["V_FrameWidget"], "B"))
        self.assertEqual(0, V.V_FrameWidget_nWidgets(o["V_FrameWidget"]))
        self.assertEqual(100, V.V_BarWidget_GetPosition(o["V_BarWidget"]))
        # A text widget of five arguments uses "VeltoFile" and size 1.0.
        self.assertEqual(V.V_TextWidget_SetFont(o["V_TextWidget"], o["V_Font"]), o["V_Font"])
        self.assertEqual((46.0, 23.0), V.V_Widget_GetSize(o["V_TextWidget"]))

    def test_get_size_and_widget_position_shapes(self):
        o = self.objects
        self.assertEqual((100.0, 20.0), V.V_Widget_GetSize(o["V_Widget"]))
        self.assertIsInstance(V.V_Widget_GetSize(o["V_Widget"])[0], float)
        self.assertEqual((0, 0.0, 0.0), V.V_FrameWidget_GetWidgetPosition(o["V_FrameWidget"], "X"))
        V.V_FrameWidget_AddWidget(o["V_FrameWidget"], o["V_Widget"], 0.5, 0.25, 2, 2, 2, 2)
        self.assertEqual((1, 0.5, 0.25), V.V_FrameWidget_GetWidgetPosition(o["V_FrameWidget"], "W"))
        self.assertEqual((50, 15), V.V_Widget_GetPosition(o["V_Widget"]))

    def test_callbacks(self):
        w = self.objects["V_Widget"]
        calls = []
        V.V_Widget_SetDrawFunc(w, lambda x, y, t: calls.append((x, y, t)))
        V.Draw(w, 3, -4, 1.5)
        self.assertEqual([(3, -4, 1.5)], calls)
        V.V_Widget_SetDrawFunc(w, None)
        V.Draw(w, 0, 0, 0.0)
        self.assertEqual(1, len(calls))
        V.V_Widget_SetDrawFunc(w, "not callable")
        V.Draw(w, 0, 0, 0.0)
        f = self.objects["V_FrameWidget"]
        V.V_Widget_SetSizeChangedFunc(f, lambda sx, sy: calls.append((sx, sy)))
        self.assertEqual(1, V.V_FrameWidget_SetSize(f, 400, 50))
        self.assertEqual((2.0, 0.5), calls[-1])

        def boom(*args):
            raise ValueError("boom")

        V.V_Widget_SetDrawFunc(w, boom)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            V.Draw(w, 0, 0, 0.0)
        self.assertIn("ValueError: boom", err.getvalue())
        V.V_Widget_SetDrawFunc(w, None)

    def test_pointer_round_trips(self):
        for cls, back in (("V_Widget", "CreateWidgetFromPtr"), ("V_RectWidget", "CreateRectWidgetFromPtr"),
                          ("V_FrameWidget", "CreateFrameWidgetFromPtr"), ("V_TextWidget", "CreateTextWidgetFromPtr")):
            obj = self.objects[cls]
            self.assertEqual(obj, getattr(V, back)(V.V_Widget_GetPointer(obj)))

    def test_latin1_texts(self):
        t = self.objects["V_TextWidget"]
        V.V_TextWidget_SetText(t, "Se\xf1al \xe1")
        self.assertEqual("Se\xf1al \xe1", V.V_TextWidget_GetTextData(t))
        w = V.new_V_Widget("NULL", "Ca\xf1\xf3n", 1, 1)
        self.addCleanup(V.delete_V_Widget, w)
        self.assertEqual("[ Widget Ca\xf1\xf3n]", V.V_Widget___str__(w))
        with self.assertRaises(UnicodeEncodeError):
            V.V_TextWidget_SetText(t, "\u20ac")
        long_name = "n" * 400
        x = V.new_V_Widget("NULL", long_name, 1, 1)
        self.addCleanup(V.delete_V_Widget, x)
        self.assertEqual("[ Widget %s]" % long_name, V.V_Widget___str__(x))

    def test_deleting_a_child_takes_it_out_of_its_frame(self):
        f = self.objects["V_FrameWidget"]
        child = V.new_V_RectWidget(f, "Child", 5, 5)
        V.V_FrameWidget_AddWidget(f, child, 0.0, 0.0)
        self.assertEqual(1, V.V_FrameWidget_nWidgets(f))
        V.delete_V_RectWidget(child)
        self.assertEqual(0, V.V_FrameWidget_nWidgets(f))
        V.Draw(f, 0, 0, 0.0)

    def test_a_fixed_size_text_scaled_beyond_any_count_draws(self):
        # Three size changes by the largest int factor: the height over the
        # line height no longer fits a 64-bit count (the sanitizer build
        # stopped there), and the lines are drawn all the same.
        t = self.objects["V_TextWidget"]
        V.V_Widget_SetAutoScale(t, 1)
        V.V_TextWidget_SetAutoSize(t, 0)
        for _ in range(3):
            V.V_Widget_DefSizeChanged(t, 2147483647, 2147483647)
            self.assertIsNone(V.Draw(t, 0, 0, 0.0))
        width, height = V.V_Widget_GetSize(t)
        self.assertGreater(height, 1e28)

    def test_a_size_change_nested_too_deep_stops_at_the_limit(self):
        # Each level of an automatic size change takes stack: 100,000 nested
        # frames ran out of it. Below 10,000 levels no size changes, with
        # one message.
        frames = [V.new_V_FrameWidget("NULL", "F%d" % i, 10, 10) for i in range(100000)]
        self.addCleanup(lambda: [V.delete_V_FrameWidget(f) for f in frames])
        for upper, lower in zip(frames, frames[1:]):
            V.V_FrameWidget_AddWidget(upper, lower, 0.0, 0.0)
        for f in frames:
            V.V_Widget_SetAutoScale(f, 1)
        start = log_text()
        self.assertEqual(1, V.V_FrameWidget_SetSize(frames[0], 20, 20))
        self.assertEqual((20.0, 20.0), V.V_Widget_GetSize(frames[9999]))
        self.assertEqual((10.0, 10.0), V.V_Widget_GetSize(frames[10000]))
        self.assertEqual(b"V_Widget::SizeChanged() -> Error: widget F10000 is nested more than "
                         b"10000 levels deep; not reached.\r\n", log_text()[len(start):])


class Demo(ScratchTestCase):
    def test_the_picture(self):
        path = hud_demo.draw_hud("out")
        with open(path, "rb") as f:
            data = f.read()
        width, height = struct.unpack_from("<HH", data, 18)
        self.assertEqual((320, 120), (width, height))
        offset = struct.unpack_from("<I", data, 10)[0]
        row_bytes = (3 * width + 3) // 4 * 4

        def pixel(x, y):
            i = offset + row_bytes * (height - 1 - y) + 3 * x
            return data[i + 2], data[i + 1], data[i]

        self.assertEqual((255, 255, 0), pixel(0, 0))        # border
        # The border on all four sides of the canvas-sized frame (its right
        # and bottom edges used to fall one pixel past the canvas).
        for x, y in [(160, 0), (319, 60), (160, 119), (0, 60), (319, 119)]:
            self.assertEqual((255, 255, 0), pixel(x, y), (x, y))
        self.assertEqual((20, 30, 80), pixel(318, 60))      # fill inside the right edge
        self.assertEqual((20, 30, 80), pixel(160, 118))     # fill above the bottom edge
        self.assertEqual((20, 30, 80), pixel(5, 100))       # frame fill
        self.assertEqual((255, 255, 255), pixel(16, 12))    # the top of the score's "S"
        self.assertEqual((20, 30, 80), pixel(16, 16))       # the gap inside the "S"
        self.assertEqual((20, 30, 80), pixel(25, 16))       # between "S" and "C"
        self.assertEqual((220, 30, 30), pixel(20, 45))      # health, filled
        self.assertEqual((128, 128, 128), pixel(200, 45))   # health, background
        self.assertEqual((60, 120, 255), pixel(20, 70))     # shield layer at 20 of 50
        self.assertEqual((40, 160, 40), pixel(150, 70))     # full armour under it
        self.assertEqual((0, 0, 160), pixel(246, 10))       # the image's first texel


if __name__ == "__main__":
    main()
