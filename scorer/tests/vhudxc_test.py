"""The module Vhudxc as scripts import it from the later family's lib folder."""
import contextlib
import io
import os
import re
import struct
import unittest

from velto_testing import ScratchTestCase, main

import Vhudxc as V
import hud_demo

CONSTANTS = [
    ("V_Widget_V_LAB_Left", 0), ("V_Widget_V_LAB_Right", 1), ("V_Widget_V_LAB_HCenter", 2),
    ("V_Widget_V_LAB_Top", 0), ("V_Widget_V_LAB_Bottom", 1), ("V_Widget_V_LAB_VCenter", 2),
    ("V_Widget_V_FR_AbsoluteLeft", 0), ("V_Widget_V_FR_AbsoluteRight", 1),
    ("V_Widget_V_FR_HRelative", 2), ("V_Widget_V_FR_AbsoluteTop", 0),
    ("V_Widget_V_FR_AbsoluteBottom", 1), ("V_Widget_V_FR_VRelative", 2),
    ("V_Widget_V_FR_Left", 0), ("V_Widget_V_FR_Right", 1), ("V_Widget_V_FR_HCenter", 2),
    ("V_Widget_V_FR_Top", 0), ("V_Widget_V_FR_Bottom", 1), ("V_Widget_V_FR_VCenter", 2),
    ("V_TextWidget_V_TEXT_Horizontal", 0), ("V_TextWidget_V_TEXT_Vertical", 1),
    ("V_TextWidget_V_TEXT_Left", 0), ("V_TextWidget_V_TEXT_HCenter", 1),
    ("V_TextWidget_V_TEXT_Right", 2), ("V_TextWidget_V_TEXT_Top", 0),
    ("V_TextWidget_V_TEXT_VCenter", 1), ("V_TextWidget_V_TEXT_Bottom", 2),
    ("V_BarWidget_V_BAR_Horizontal", 0), ("V_BarWidget_V_BAR_Vertical", 1),
    ("V_BarWidget_V_BAR_Both", 2), ("V_BarWidget_V_BAR_Fordward", 0),
    ("V_BarWidget_V_BAR_Backward", 1), ("V_BarWidget_V_BAR_Expand", 2),
]

CLASSES = ["V_Widget", "V_RectWidget", "V_FrameWidget", "V_GridWidget", "V_TextWidget",
           "V_BarWidget", "V_BitmapWidget", "V_StackBarWidget", "V_Font", "V_FontServer"]

# What each class's arguments accept besides its own objects.
ACCEPTS = {
    "V_Widget": {"V_RectWidget", "V_FrameWidget", "V_GridWidget", "V_TextWidget",
                 "V_BarWidget", "V_BitmapWidget", "V_StackBarWidget"},
    "V_RectWidget": {"V_FrameWidget", "V_GridWidget", "V_TextWidget", "V_BarWidget"},
}

ANY = object()


def pointer(tag):
    return re.compile(r"^_[0-9a-f]+_%s_p$" % tag)


class Objects(ScratchTestCase):
    """One object of every class, deleted at the end of the test."""

    def setUp(self):
        super().setUp()
        hud_demo.write_font("font.bmp")
        self.server = V.new_V_FontServer()
        self.addCleanup(V.delete_V_FontServer, self.server)
        self.objects = {"V_FontServer": self.server}
        made = [
            ("V_Widget", lambda: V.new_V_Widget("NULL", "W", 100, 20)),
            ("V_RectWidget", lambda: V.new_V_RectWidget("NULL", "R", 40, 20)),
            ("V_FrameWidget", lambda: V.new_V_FrameWidget("NULL", "F", 200, 100)),
            ("V_GridWidget", lambda: V.new_V_GridWidget("NULL", "G", 2, 3, 100, 90)),
            ("V_TextWidget", lambda: V.new_V_TextWidget("NULL", "T", "abc", self.server,
                                                        "font.bmp")),
            ("V_BarWidget", lambda: V.new_V_BarWidget("NULL", "B", 200, 10)),
            ("V_BitmapWidget", lambda: V.new_V_BitmapWidget("NULL", "M", 8, 8, "nothing")),
            ("V_StackBarWidget", lambda: V.new_V_StackBarWidget("NULL", "S", 60, 8)),
        ]
        for cls, make in made:
            obj = make()
            self.assertRegex(obj, pointer(cls))
            self.objects[cls] = obj
            self.addCleanup(getattr(V, "delete_" + cls), obj)
        self.objects["V_Font"] = V.V_FontServer_GetBFont(self.server, "font.bmp")
        self.assertRegex(self.objects["V_Font"], pointer("V_Font"))
        self.addCleanup(V.V_FontServer_DestroyBFont, self.server, self.objects["V_Font"])


class Module(unittest.TestCase):
    def test_functions_and_constants(self):
        functions = [n for n in dir(V) if callable(getattr(V, n)) and not n.startswith("__")]
        self.assertEqual(140, len(functions))
        for name, value in CONSTANTS:
            self.assertEqual(value, getattr(V, name), name)
        constants = [n for n in dir(V) if isinstance(getattr(V, n), int)]
        self.assertEqual(sorted(n for n, _ in CONSTANTS), sorted(constants))


class EveryFunction(Objects):
    """Every function once: arguments in, result out (in order, on one set of objects)."""

    def test_table(self):
        o = self.objects
        w, r, f, g, t = o["V_Widget"], o["V_RectWidget"], o["V_FrameWidget"], o["V_GridWidget"], o["V_TextWidget"]
        b, m, s, fo, sv = o["V_BarWidget"], o["V_BitmapWidget"], o["V_StackBarWidget"], o["V_Font"], self.server
        bar1 = V.new_V_BarWidget("NULL", "Layer1", 1, 1)
        bar2 = V.new_V_BarWidget("NULL", "Layer2", 1, 1)
        V.V_BarWidget_SetLimits(bar2, 0, 50)
        table = [
            ("Draw", (f, 0, 0, 0.0), None),
            ("CreateNULLWidget", (), "NULL"),
            ("CreateWidgetFromPtr", (V.V_Widget_GetPointer(t),), re.sub("V_TextWidget", "V_Widget", t)),
            ("CreateRectWidgetFromPtr", (V.V_Widget_GetPointer(t),), re.sub("V_TextWidget", "V_RectWidget", t)),
            ("CreateFrameWidgetFromPtr", (V.V_Widget_GetPointer(f),), f),
            ("CreateTextWidgetFromPtr", (V.V_Widget_GetPointer(t),), t),
            ("V_Font_GetFirst", (fo,), 0),
            ("V_Font_GetLast", (fo,), 255),
            ("V_Font_GetTextWidth", (fo, "abc"), 3 * 8 * 256 // 131),
            ("V_Font_GetHeight", (fo, "a"), 12 * 256 // 131),
            ("V_Font___str__", (fo,), "[ Font font.bmp]"),
            ("V_Font_GetPointer", (fo,), ANY),
            ("new_V_FontServer", (), pointer("V_FontServer")),
            ("delete_V_FontServer", ("NULL",), None),
            ("V_FontServer_CreateBFont", (sv, "font.bmp"), fo),
            ("V_FontServer_GetBFont", (sv, "other.bmp"), "NULL"),
            ("V_FontServer_DestroyBFont", (sv, "NULL"), 0),
            ("new_V_Widget", ("NULL", "N", 1, 2), pointer("V_Widget")),
            ("delete_V_Widget", ("NULL",), None),
            ("V_Widget_SetSize", (w, 5.0, 6.0), 0),
            ("V_Widget_GetSize", (w,), (100.0, 20.0)),
            ("V_Widget_SetAutoScale", (w, 2), None),
            ("V_Widget_GetAutoScale", (w,), 2),
            ("V_Widget___str__", (w,), "[ Widget W]"),
            ("V_Widget_Name", (w,), "W"),
            ("V_Widget_GetPosition", (w,), (0, 0)),
            ("V_Widget_SetDrawFunc", (w, None), None),
            ("V_Widget_DefDraw", (w, 1, 2, 0.5), None),
            ("V_Widget_SetSizeChangedFunc", (w, None), None),
            ("V_Widget_DefSizeChanged", (w, 2, 1), None),
            ("V_Widget_SetData", (w, {"a": 1}), None),
            ("V_Widget_GetPointer", (w,), ANY),
            ("V_Widget_SetColor", (w, 1, 2, 300), None),
            ("V_Widget_GetColor", (w,), (1, 2, 44)),
            ("V_Widget_SetAlpha", (w, 1.5), None),
            ("V_Widget_GetAlpha", (w,), 1.0),
            ("V_Widget_MultiplyAlpha", (w, 0.5), None),
            ("V_Widget_AddAlpha", (w, -0.25), None),
            ("V_Widget_AddLabel", (w, r, 2.0, 0.0), None),
            ("V_Widget_RecalcLabelLayout", (w, 0, 2), None),
            ("V_Widget_ProcessCommand", (w, "fire"), 0),
            ("V_Widget_SetVisible", (w, 0), None),
            ("V_Widget_GetVisible", (w,), 0),
            ("V_Widget_SetClipDraw", (w, 1), None),
            ("V_Widget_GetClipDraw", (w,), 1),
            ("V_Widget_SetClipChildren", (w, 1), None),
            ("V_Widget_GetClipChildren", (w,), 1),
            ("V_Widget_GetHasFocus", (w,), 0),
            ("V_Widget_SetHasFocus", (w,), 1),
            ("V_Widget_AcceptsFocus", (b,), 0),
            ("new_V_RectWidget", (f, "N", 1, 2), pointer("V_RectWidget")),
            ("delete_V_RectWidget", ("NULL",), None),
            ("V_RectWidget_SetSize", (r, 41, 21), 1),
            ("V_RectWidget_SetBitmap", (r, "nothing"), 0),
            ("V_RectWidget_SetBitmapIndex", (r, 3), 1),
            ("V_RectWidget_SetBitmapCoords", (r, 0.0, 0.0, 0.5, 0.5), None),
            ("V_RectWidget_SetBorderColor", (r, 9, 8, 7), None),
            ("V_RectWidget_GetBorderColor", (r,), (9, 8, 7)),
            ("V_RectWidget_SetBorder", (r, 1), None),
            ("V_RectWidget_GetBorder", (r,), 1),
            ("V_RectWidget_SetSolid", (r, 1), None),
            ("V_RectWidget_GetSolid", (r,), 1),
            ("new_V_FrameWidget", ("NULL", "N", 1, 2), pointer("V_FrameWidget")),
            ("delete_V_FrameWidget", ("NULL",), None),
            ("V_FrameWidget_SetSize", (f, 200, 100), 0),
            ("V_FrameWidget_AddWidget", (f, r, 10.0, 5.0, 1, 1, 0, 2), None),
            ("V_FrameWidget_RemoveWidget", (f, "nothing"), 0),
            ("V_FrameWidget_RemoveWidget_Idx", (f, 5), 0),
            ("V_FrameWidget_nWidgets", (f,), 1),
            ("V_FrameWidget_GetWidget", (f, "R"), re.sub("V_RectWidget", "V_Widget", r)),
            ("V_FrameWidget_GetWidget_Idx", (f, 1), "NULL"),
            ("V_FrameWidget_MoveWidgetTo", (f, "R", 20.0, 5.0), 1),
            ("V_FrameWidget_MoveWidgetTo_Idx", (f, 0, 10.0, 5.0), 1),
            ("V_FrameWidget_MoveWidgetRel", (f, "R", 1.0, 0.0), 1),
            ("V_FrameWidget_MoveWidgetRel_Idx", (f, 0, -1.0, 0.0), 1),
            ("V_FrameWidget_RecalcLayout", (f,), None),
            ("V_FrameWidget_GetWidgetPosition", (f, "R"), (1, 10.0, 5.0)),
            ("new_V_GridWidget", ("NULL", "N", 1, 1, 2, 2), pointer("V_GridWidget")),
            ("delete_V_GridWidget", ("NULL",), None),
            ("V_GridWidget_AddWidget", (g, w, 1, 2, 0.0, 0.0, 0, 0, 0, 0), 1),
            ("V_GridWidget_GetWidget", (g, 1, 2, "W"), re.sub("V_Widget", "V_Widget", w)),
            ("V_GridWidget_DefSizeChanged", (g, 2, 2), None),
            ("new_V_TextWidget", ("NULL", "N", "x", sv, "font.bmp", "VeltoFile", 1.0), pointer("V_TextWidget")),
            ("delete_V_TextWidget", ("NULL",), None),
            ("V_TextWidget_SetText", (t, "ab\n\xe1\xe9"), None),
            ("V_TextWidget_GetTextData", (t,), "ab\n\xe1\xe9"),
            ("V_TextWidget_SetFont", (t, fo), fo),
            ("V_TextWidget_SetOrientation", (t, 0), None),
            ("V_TextWidget_GetOrientation", (t,), 0),
            ("V_TextWidget_SetTextOriginX", (t, 3), None),
            ("V_TextWidget_GetTextOriginX", (t,), 3),
            ("V_TextWidget_SetTextOriginY", (t, -1), None),
            ("V_TextWidget_GetTextOriginY", (t,), -1),
            ("V_TextWidget_SetAutoSize", (t, 0), None),
            ("V_TextWidget_GetAutoSize", (t,), 0),
            ("V_TextWidget_SetBackgroundColor", (t, 4, 5, 6), None),
            ("V_TextWidget_GetBackgroundColor", (t,), (4, 5, 6)),
            ("V_TextWidget_SetBackgroundAlpha", (t, 0.5), None),
            ("V_TextWidget_GetBackgroundAlpha", (t,), 0.5),
            ("V_TextWidget_SetJustification", (t, 2), None),
            ("V_TextWidget_GetJustification", (t,), 2),
            ("V_TextWidget___str__", (t,), "[ Text Widget 'T' with text 'ab\n\xe1\xe9']"),
            ("new_V_BarWidget", ("NULL", "N", 1, 2), pointer("V_BarWidget")),
            ("delete_V_BarWidget", ("NULL",), None),
            ("V_BarWidget_SetLimits", (b, 0, 200), None),
            ("V_BarWidget_GetLimits", (b,), (0, 200)),
            ("V_BarWidget_SetValue", (b, 50), None),
            ("V_BarWidget_GetValue", (b,), 200),
            ("V_BarWidget_SetPosition", (b, 201), 0),
            ("V_BarWidget_GetPosition", (b,), 50),
            ("V_BarWidget_SetPositionPercentage", (b, 0.5), 1),
            ("V_BarWidget_GetPositionPercentage", (b,), 0.5),
            ("V_BarWidget_SetBackgroundColor", (b, 1, 1, 1), None),
            ("V_BarWidget_GetBackgroundColor", (b,), (1, 1, 1)),
            ("V_BarWidget_SetBackgroundAlpha", (b, 0.25), None),
            ("V_BarWidget_GetBackgroundAlpha", (b,), 0.25),
            ("V_BarWidget_SetOrientation", (b, 2), None),
            ("V_BarWidget_GetOrientation", (b,), 2),
            ("V_BarWidget_SetMovementMode", (b, 1), None),
            ("V_BarWidget_GetMovementMode", (b,), 1),
            ("new_V_BitmapWidget", ("NULL", "N", 1, 2, "nothing", ""), pointer("V_BitmapWidget")),
            ("delete_V_BitmapWidget", ("NULL",), None),
            ("V_BitmapWidget_SetSize", (m, 9, 9), 1),
            ("V_BitmapWidget_SetBitmap", (m, "nothing"), 0),
            ("new_V_StackBarWidget", ("NULL", "N", 1, 2), pointer("V_StackBarWidget")),
            ("delete_V_StackBarWidget", ("NULL",), None),
            ("V_StackBarWidget_AddBar", (s, bar1), None),
            ("V_StackBarWidget_GetBar", (s, "Layer1"), bar1),
            ("V_StackBarWidget_GetnBars", (s,), 1),
            ("V_StackBarWidget_SetPosition", (s, 40), 1),
            ("V_StackBarWidget_GetPosition", (s,), 40),
            ("V_StackBarWidget_SetPositionPercentage", (s, 0.5), 1),
            ("V_StackBarWidget_GetPositionPercentage", (s,), 0.5),
            ("V_StackBarWidget_AddValue", (s, 10), None),
            ("V_StackBarWidget_SetOrientation", (s, 1), None),
            ("V_StackBarWidget_GetOrientation", (s,), 1),
            ("V_StackBarWidget_SetMovementMode", (s, 2), None),
            ("V_StackBarWidget_GetMovementMode", (s,), 2),
            ("V_StackBarWidget_SetSize", (s, 30, 4), 1),
            ("V_StackBarWidget_Draw", (s, 0, 0, 0.0), None),
        ]
        self.assertEqual(140, len(table))
        self.assertEqual(sorted(n for n in dir(V) if callable(getattr(V, n)) and not n.startswith("__")),
                         sorted(name for name, _, _ in table))
        made = []
        for name, args, expected in table:
            with self.subTest(name=name):
                result = getattr(V, name)(*args)
                if name.startswith("new_"):
                    made.append((name.replace("new_", "delete_"), result))
                if expected is ANY:
                    self.assertIsInstance(result, int)
                elif isinstance(expected, re.Pattern):
                    self.assertRegex(result, expected)
                else:
                    self.assertEqual(expected, result)
        V.V_StackBarWidget_AddBar(s, bar2)  # owned by the stacked bar from now on
        self.assertEqual(2, V.V_StackBarWidget_GetnBars(s))
        for delete, obj in reversed(made):
            if delete == "delete_V_FontServer":
                V.delete_V_FontServer(obj)
            else:
                getattr(V, delete)(obj)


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

    def test_equivalences(self):
        probes = {
            "V_Widget": ("V_Widget_GetVisible", ()),
            "V_RectWidget": ("V_RectWidget_GetSolid", ()),
            "V_FrameWidget": ("V_FrameWidget_nWidgets", ()),
            "V_GridWidget": ("V_GridWidget_GetWidget", (0, 0, "x")),
            "V_TextWidget": ("V_TextWidget_GetAutoSize", ()),
            "V_BarWidget": ("V_BarWidget_GetValue", ()),
            "V_BitmapWidget": ("V_BitmapWidget_SetBitmap", ("nothing",)),
            "V_StackBarWidget": ("V_StackBarWidget_GetnBars", ()),
            "V_Font": ("V_Font_GetFirst", ()),
            "V_FontServer": ("V_FontServer_GetBFont", ("x",)),
        }
        for expected, (function, rest) in probes.items():
            for given in CLASSES:
                obj = self.objects[given]
                for form in (obj, obj.replace("_" + given + "_p", "_class_" + given + "_p")):
                    accepted = given == expected or given in ACCEPTS.get(expected, ())
                    with self.subTest(expected=expected, given=form):
                        if accepted:
                            getattr(V, function)(form, *rest)
                        else:
                            with self.assertRaises(TypeError) as e:
                                getattr(V, function)(form, *rest)
                            self.assertEqual("Type error in argument 1 of %s. Expected _%s_p."
                                             % (function, expected), str(e.exception))

    def test_a_text_widget_is_a_widget_but_not_a_frame(self):
        t = self.objects["V_TextWidget"]
        V.V_Widget_SetColor(t, 1, 2, 3)
        V.V_RectWidget_SetBorderColor(t, 1, 2, 3)
        with self.assertRaises(TypeError) as e:
            V.V_FrameWidget_AddWidget(t, self.objects["V_Widget"], 0.0, 0.0)
        self.assertEqual("Type error in argument 1 of V_FrameWidget_AddWidget. Expected "
                         "_V_FrameWidget_p.", str(e.exception))
        with self.assertRaises(TypeError) as e:
            V.new_V_TextWidget("NULL", "T", "x", t, "font.bmp")
        self.assertEqual("Type error in argument 4 of new_V_TextWidget. Expected "
                         "_V_FontServer_p.", str(e.exception))

    def test_null_arguments(self):
        self.assertEqual("NULL Widget", V.V_Widget___str__("NULL"))
        self.assertEqual("NULL Widget", V.V_Widget_Name("NULL"))
        self.assertEqual("NULL Widget", V.V_TextWidget___str__("NULL"))
        self.assertEqual("NULL Font", V.V_Font___str__("NULL"))
        self.assertIsNone(V.delete_V_Widget("NULL"))
        self.assertEqual("NULL", V.CreateWidgetFromPtr(0))
        kinds = {"s": "x", "i": 0, "l": 0, "f": 0.0, "c": "x", "O": None}
        checked = 0
        for name, codes in FORMATS.items():
            if name.startswith(("new_", "delete_", "Create")) or name.endswith("__str__") or \
                    name == "V_Widget_Name" or not codes:
                continue
            owner = "V_Widget" if name == "Draw" else \
                max((c for c in CLASSES if name.startswith(c + "_")), key=len)
            args = ("NULL",) + tuple(kinds[c] for c in codes[1:])
            with self.subTest(function=name):
                with self.assertRaises(TypeError) as e:
                    getattr(V, name)(*args)
                self.assertEqual("Type error in argument 1 of %s. Expected _%s_p." % (name, owner),
                                 str(e.exception))
            checked += 1
        # All but 9 new_, 9 delete_, 5 Create..., 3 text forms and V_Widget_Name.
        self.assertEqual(140 - 9 - 9 - 5 - 3 - 1, checked)
        # A child that is "NULL" is refused too.
        with self.assertRaises(TypeError) as e:
            V.V_FrameWidget_AddWidget(self.objects["V_FrameWidget"], "NULL", 0.0, 0.0)
        self.assertEqual("Type error in argument 2 of V_FrameWidget_AddWidget. Expected "
                         "_V_Widget_p.", str(e.exception))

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
        self.assertEqual((20, 30, 80), pixel(5, 100))       # frame fill
        self.assertEqual((220, 30, 30), pixel(20, 45))      # health, filled
        self.assertEqual((128, 128, 128), pixel(200, 45))   # health, background
        self.assertEqual((60, 120, 255), pixel(20, 70))     # shield layer at 20 of 50
        self.assertEqual((40, 160, 40), pixel(150, 70))     # full armour under it
        self.assertEqual((0, 0, 160), pixel(246, 10))       # the image's first texel


# The argument codes of every function (optional ones included).
FORMATS = {
    "Draw": "siif", "CreateNULLWidget": "", "CreateWidgetFromPtr": "l",
    "CreateRectWidgetFromPtr": "l", "CreateFrameWidgetFromPtr": "l", "CreateTextWidgetFromPtr": "l",
    "V_Font_GetFirst": "s", "V_Font_GetLast": "s", "V_Font_GetTextWidth": "ss",
    "V_Font_GetHeight": "sc", "V_Font___str__": "s", "V_Font_GetPointer": "s",
    "new_V_FontServer": "", "delete_V_FontServer": "s", "V_FontServer_CreateBFont": "sssf",
    "V_FontServer_GetBFont": "ss", "V_FontServer_DestroyBFont": "ss", "new_V_Widget": "ssii",
    "delete_V_Widget": "s", "V_Widget_SetSize": "sff", "V_Widget_GetSize": "s",
    "V_Widget_SetAutoScale": "si", "V_Widget_GetAutoScale": "s", "V_Widget___str__": "s",
    "V_Widget_Name": "s", "V_Widget_GetPosition": "s", "V_Widget_SetDrawFunc": "sO",
    "V_Widget_DefDraw": "siif", "V_Widget_SetSizeChangedFunc": "sO", "V_Widget_DefSizeChanged": "sii",
    "V_Widget_SetData": "sO", "V_Widget_GetPointer": "s", "V_Widget_SetColor": "siii",
    "V_Widget_GetColor": "s", "V_Widget_SetAlpha": "sf", "V_Widget_GetAlpha": "s",
    "V_Widget_MultiplyAlpha": "sf", "V_Widget_AddAlpha": "sf", "V_Widget_AddLabel": "ssffiiiiii",
    "V_Widget_RecalcLabelLayout": "sii", "V_Widget_ProcessCommand": "ss", "V_Widget_SetVisible": "si",
    "V_Widget_GetVisible": "s", "V_Widget_SetClipDraw": "si", "V_Widget_GetClipDraw": "s",
    "V_Widget_SetClipChildren": "si", "V_Widget_GetClipChildren": "s", "V_Widget_GetHasFocus": "s",
    "V_Widget_SetHasFocus": "si", "V_Widget_AcceptsFocus": "s", "new_V_RectWidget": "ssii",
    "delete_V_RectWidget": "s", "V_RectWidget_SetSize": "sii", "V_RectWidget_SetBitmap": "ss",
    "V_RectWidget_SetBitmapIndex": "sl", "V_RectWidget_SetBitmapCoords": "sffff", "V_RectWidget_SetBorderColor": "siii",
    "V_RectWidget_GetBorderColor": "s", "V_RectWidget_SetBorder": "si", "V_RectWidget_GetBorder": "s",
    "V_RectWidget_SetSolid": "si", "V_RectWidget_GetSolid": "s", "new_V_FrameWidget": "ssii",
    "delete_V_FrameWidget": "s", "V_FrameWidget_SetSize": "sii", "V_FrameWidget_AddWidget": "ssffiiii",
    "V_FrameWidget_RemoveWidget": "ssi", "V_FrameWidget_RemoveWidget_Idx": "sii", "V_FrameWidget_nWidgets": "s",
    "V_FrameWidget_GetWidget": "ss", "V_FrameWidget_GetWidget_Idx": "si", "V_FrameWidget_MoveWidgetTo": "ssff",
    "V_FrameWidget_MoveWidgetTo_Idx": "siff", "V_FrameWidget_MoveWidgetRel": "ssff", "V_FrameWidget_MoveWidgetRel_Idx": "siff",
    "V_FrameWidget_RecalcLayout": "s", "V_FrameWidget_GetWidgetPosition": "ss", "new_V_GridWidget": "ssiiii",
    "delete_V_GridWidget": "s", "V_GridWidget_AddWidget": "ssiiffiiii", "V_GridWidget_GetWidget": "siis",
    "V_GridWidget_DefSizeChanged": "sii", "new_V_TextWidget": "ssssssf", "delete_V_TextWidget": "s",
    "V_TextWidget_SetText": "ss", "V_TextWidget_GetTextData": "s", "V_TextWidget_SetFont": "ss",
    "V_TextWidget_SetOrientation": "si", "V_TextWidget_GetOrientation": "s", "V_TextWidget_SetTextOriginX": "si",
    "V_TextWidget_GetTextOriginX": "s", "V_TextWidget_SetTextOriginY": "si", "V_TextWidget_GetTextOriginY": "s",
    "V_TextWidget_SetAutoSize": "si", "V_TextWidget_GetAutoSize": "s", "V_TextWidget_SetBackgroundColor": "siii",
    "V_TextWidget_GetBackgroundColor": "s", "V_TextWidget_SetBackgroundAlpha": "sf", "V_TextWidget_GetBackgroundAlpha": "s",
    "V_TextWidget_SetJustification": "si", "V_TextWidget_GetJustification": "s", "V_TextWidget___str__": "s",
    "new_V_BarWidget": "ssii", "delete_V_BarWidget": "s", "V_BarWidget_SetLimits": "sii",
    "V_BarWidget_GetLimits": "s", "V_BarWidget_SetValue": "si", "V_BarWidget_GetValue": "s",
    "V_BarWidget_SetPosition": "si", "V_BarWidget_GetPosition": "s", "V_BarWidget_SetPositionPercentage": "sf",
    "V_BarWidget_GetPositionPercentage": "s", "V_BarWidget_SetBackgroundColor": "siii", "V_BarWidget_GetBackgroundColor": "s",
    "V_BarWidget_SetBackgroundAlpha": "sf", "V_BarWidget_GetBackgroundAlpha": "s", "V_BarWidget_SetOrientation": "si",
    "V_BarWidget_GetOrientation": "s", "V_BarWidget_SetMovementMode": "si", "V_BarWidget_GetMovementMode": "s",
    "new_V_BitmapWidget": "ssiiss", "delete_V_BitmapWidget": "s", "V_BitmapWidget_SetSize": "sii",
    "V_BitmapWidget_SetBitmap": "ss", "new_V_StackBarWidget": "ssii", "delete_V_StackBarWidget": "s",
    "V_StackBarWidget_AddBar": "ss", "V_StackBarWidget_GetBar": "ss", "V_StackBarWidget_GetnBars": "s",
    "V_StackBarWidget_SetPosition": "si", "V_StackBarWidget_GetPosition": "s", "V_StackBarWidget_SetPositionPercentage": "sf",
    "V_StackBarWidget_GetPositionPercentage": "s", "V_StackBarWidget_AddValue": "si", "V_StackBarWidget_SetOrientation": "si",
    "V_StackBarWidget_GetOrientation": "s", "V_StackBarWidget_SetMovementMode": "si", "V_StackBarWidget_GetMovementMode": "s",
    "V_StackBarWidget_SetSize": "sii", "V_StackBarWidget_Draw": "siif",
}


if __name__ == "__main__":
    main()
