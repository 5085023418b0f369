"""The earlier module Vhudxc as scripts import it from lib/1999: what only
this family does (the shared tables of vhudxc_tables.py run here too)."""
import ctypes
import os
import unittest

from velto_testing import ScratchTestCase, loaded_libraries, main

import Vhudxc as V
import hud_demo
from vhudxc_tables import (ADDED, REMOVED, EveryFunction, Equivalences,  # noqa: F401 (run here too)
                           FontOwnership, ModuleTables, NullArguments,
                           ScriptsCannotBreakTheHost)


class Module(unittest.TestCase):
    def test_functions_and_constants(self):
        functions = {n for n in dir(V) if callable(getattr(V, n)) and not n.startswith("__")}
        self.assertEqual(119, len(functions))
        self.assertFalse(functions & set(REMOVED))
        self.assertTrue(set(ADDED) <= functions)
        constants = [n for n in dir(V) if isinstance(getattr(V, n), int)]
        self.assertEqual(34, len(constants))
        self.assertEqual(0, V.V_ListWidget_V_LIST_Horizontal)
        self.assertEqual(1, V.V_ListWidget_V_LIST_Vertical)
        self.assertEqual(2, V.V_BarWidget_V_BAR_Expand)

    def test_one_family_per_process(self):
        loaded = loaded_libraries()
        self.assertIn("libVhudxc.so", loaded)
        self.assertIn("libRaster.so", loaded)
        self.assertNotIn("libVhudxc_d.so", loaded)
        self.assertNotIn("libRaster_d.so", loaded)


class Earlier(ScratchTestCase):
    def make(self, kind, *args):
        obj = getattr(V, "new_" + kind)(*args)
        self.addCleanup(getattr(V, "delete_" + kind), obj)
        return obj

    def test_whole_pixel_sizes(self):
        w = self.make("V_Widget", "NULL", "W", 100, 20)
        self.assertEqual((100, 20), V.V_Widget_GetSize(w))
        self.assertEqual(0, V.V_Widget_SetSize(w, 5, 6))
        with self.assertRaises(TypeError):
            V.V_Widget_SetSize(w, 5.5, 6)
        r = self.make("V_RectWidget", "NULL", "R", 1, 1)
        self.assertEqual(1, V.V_RectWidget_SetSize(r, 7, 8))
        self.assertEqual((7, 8), V.V_Widget_GetSize(r))

    def test_frames_pass_ints_and_move_the_focus(self):
        f = self.make("V_FrameWidget", "NULL", "F", 100, 50)
        calls = []
        V.V_Widget_SetSizeChangedFunc(f, lambda w, h: calls.append((w, h)))
        self.assertEqual(0, V.V_FrameWidget_SetSize(f, 100, 50))
        self.assertEqual(1, V.V_FrameWidget_SetSize(f, 200, 60))
        self.assertEqual([(200, 60)], calls)
        a = self.make("V_RectWidget", "NULL", "A", 5, 5)
        b = self.make("V_RectWidget", "NULL", "B", 5, 5)
        bar = self.make("V_BarWidget", "NULL", "Bar", 5, 5)
        self.assertEqual("NULL", V.V_FrameWidget_GetFocus(f))
        for child in (a, bar, b):
            V.V_FrameWidget_AddWidget(f, child, 0.0, 0.0)
        self.assertEqual(V.V_Widget_Name(V.V_FrameWidget_GetFocus(f)), "B")
        self.assertEqual(1, V.V_FrameWidget_NextFocus(f))
        self.assertEqual("A", V.V_Widget_Name(V.V_FrameWidget_GetFocus(f)))
        self.assertEqual(1, V.V_Widget_GetHasFocus(a))
        self.assertEqual(0, V.V_Widget_GetHasFocus(b))
        self.assertEqual(0, V.V_FrameWidget_SetFocus(f, "Bar"))
        self.assertEqual(1, V.V_FrameWidget_SetFocus(f, "B"))
        self.assertEqual(1, V.V_FrameWidget_PrevFocus(f))
        self.assertEqual("A", V.V_Widget_Name(V.V_FrameWidget_GetFocus(f)))

    def test_the_focus_stays_where_it_is_when_a_child_is_deleted(self):
        # Deleting a child before the focused one passed the focus index on
        # to the next child, while the focused one kept its flag; removing
        # the child keeps it where it is, and deleting now does the same.
        for deleted in (True, False):
            with self.subTest(deleted=deleted):
                f = self.make("V_FrameWidget", "NULL", "F", 10, 10)
                a = V.new_V_RectWidget("NULL", "A", 5, 5)
                b = self.make("V_RectWidget", "NULL", "B", 5, 5)
                c = self.make("V_RectWidget", "NULL", "C", 5, 5)
                for child in (a, b, c):
                    V.V_FrameWidget_AddWidget(f, child, 0.0, 0.0)
                self.assertEqual(1, V.V_FrameWidget_SetFocus(f, "B"))
                if deleted:
                    V.delete_V_RectWidget(a)
                else:
                    self.addCleanup(V.delete_V_RectWidget, a)
                    self.assertEqual(1, V.V_FrameWidget_RemoveWidget(f, "A"))
                self.assertEqual("B", V.V_Widget_Name(V.V_FrameWidget_GetFocus(f)))
                self.assertEqual((1, 0), (V.V_Widget_GetHasFocus(b), V.V_Widget_GetHasFocus(c)))
                self.assertEqual(1, V.V_FrameWidget_NextFocus(f))
                self.assertEqual("C", V.V_Widget_Name(V.V_FrameWidget_GetFocus(f)))
                self.assertEqual((0, 1), (V.V_Widget_GetHasFocus(b), V.V_Widget_GetHasFocus(c)))

    def test_lists(self):
        lst = self.make("V_ListWidget", "NULL", "L")
        self.assertEqual(0, V.V_ListWidget_GetOrientation(lst))
        V.V_ListWidget_SetOrientation(lst, 1)
        self.assertEqual(1, V.V_ListWidget_GetOrientation(lst))
        a = self.make("V_RectWidget", "NULL", "A", 100, 20)
        b = self.make("V_RectWidget", "NULL", "B", 80, 30)
        self.assertIsNone(V.V_ListWidget_AddWidget(lst, a))
        V.V_ListWidget_AddWidget(lst, b)
        self.assertEqual((100, 50), V.V_Widget_GetSize(lst))
        # A list is a widget, a rectangle and a frame; not a grid.
        V.V_Widget_SetColor(lst, 1, 2, 3)
        V.V_RectWidget_SetSolid(lst, 1)
        self.assertEqual(0, V.V_FrameWidget_RemoveWidget(lst, "nobody"))
        klass = lst.replace("_V_ListWidget_p", "_class_V_ListWidget_p")
        self.assertEqual("[ Widget L]", V.V_Widget___str__(klass))
        with self.assertRaises(TypeError) as e:
            V.V_GridWidget_GetWidget(lst, 0, 0, "x")
        self.assertEqual("Type error in argument 1 of V_GridWidget_GetWidget. Expected "
                         "_V_GridWidget_p.", str(e.exception))

    def test_grid_cells_follow_a_size_change(self):
        # A grid neither draws nor hands out its cells, so a script sees
        # their new size (the program's test checks 50 x 25) only as the
        # call's shape: whole pixels in, nothing out, the children kept.
        g = self.make("V_GridWidget", "NULL", "G", 2, 2, 100, 50)
        a = self.make("V_RectWidget", "NULL", "A", 10, 5)
        self.assertEqual(1, V.V_GridWidget_AddWidget(g, a, 1, 1, 0.0, 0.0, 1, 1, 1, 1))
        self.assertEqual(0, V.V_GridWidget_AddWidget(g, a, 2, 0, 0.0, 0.0, 0, 0, 0, 0))
        self.assertIsNone(V.V_GridWidget_DefSizeChanged(g, 101, 51))
        with self.assertRaises(TypeError):
            V.V_GridWidget_DefSizeChanged(g, 101.5, 51)
        self.assertEqual((100, 50), V.V_Widget_GetSize(g))
        self.assertEqual(a.replace("_V_RectWidget_p", "_V_Widget_p"),
                         V.V_GridWidget_GetWidget(g, 1, 1, "A"))
        self.assertEqual("NULL", V.V_GridWidget_GetWidget(g, 0, 0, "A"))
        self.assertEqual("NULL", V.V_GridWidget_GetWidget(g, 2, 1, "A"))

    def test_bar_limits_never_write_through_script_addresses(self):
        bar = self.make("V_BarWidget", "NULL", "Bar", 10, 10)
        V.V_BarWidget_SetLimits(bar, -5, 7)
        self.assertEqual((-5, 7), V.V_BarWidget_GetLimits(bar, "_10_int_p", "_20_unsigned_int_p"))
        self.assertEqual((-5, 7), V.V_BarWidget_GetLimits(bar, "NULL", "NULL"))
        for index, args in ((2, ("_10_float_p", "NULL")), (3, ("NULL", "garbage"))):
            with self.assertRaises(TypeError) as e:
                V.V_BarWidget_GetLimits(bar, *args)
            self.assertEqual("Type error in argument %d of V_BarWidget_GetLimits. Expected _int_p."
                             % index, str(e.exception))

    def test_text_widgets_size_to_their_text(self):
        hud_demo.write_font("font.bmp")
        lib = ctypes.CDLL(os.path.join(os.path.dirname(V.__file__), "libRaster.so"))
        lib.VRaster_InstallSoftwareDevice()
        lib.VRaster_SetCanvasSize(64, 32)
        lib.VRaster_Clear(0, 0, 0)
        server = V.new_V_FontServer()
        self.addCleanup(V.delete_V_FontServer, server)
        t = self.make("V_TextWidget", "NULL", "T", "aaaa\nb", server, "font.bmp")
        # Glyph cells 8 by 12 of a 131-pixel image, in units of 256: a line of
        # four is 62 wide, a line (the height of "H") 23 high.
        self.assertEqual((62, 46), V.V_Widget_GetSize(t))
        V.Draw(t, 0, 0, 0.0)
        self.assertEqual("[ Text Widget 'T' with text 'aaaa\nb']", V.V_TextWidget___str__(t))


if __name__ == "__main__":
    main()
