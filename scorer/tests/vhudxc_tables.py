"""What both families' module tests share: the constants, the classes and
their equivalences, the argument codes of every function, and one call of
every function with each family's expected result.

The family is the one on PYTHONPATH, named by VELTO_FAMILY ("later" or
"1999"); a value that differs between the families is written
Both(later, earlier). The test classes at the end run in both families'
test files.
"""
import contextlib
import io
import os
import re
import unittest

from velto_testing import FAMILY, ScratchTestCase, loaded_libraries, started_by_host

import Vhudxc as V
import hud_demo

EARLIER = FAMILY == "1999"
START = os.getcwd()  # the library opened its log DefCh.txt here when it loaded


def log_text():
    with open(os.path.join(START, "DefCh.txt"), "rb") as f:
        return f.read()


class Both:
    """A value that differs between the later and the earlier family."""

    def __init__(self, later, earlier):
        self.later = later
        self.earlier = earlier


def pick(value):
    """The family's own value of a Both (anything else as it is)."""
    if isinstance(value, Both):
        return value.earlier if EARLIER else value.later
    return value


ANY = object()


def pointer(tag):
    return re.compile(r"^_[0-9a-f]+_%s_p$" % tag)


def shape(value):
    """The types inside a result, so that 100 and 100.0 tell apart."""
    if isinstance(value, tuple):
        return tuple(shape(v) for v in value)
    return type(value).__name__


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
] + pick(Both([], [("V_ListWidget_V_LIST_Horizontal", 0), ("V_ListWidget_V_LIST_Vertical", 1)]))

CLASSES = ["V_Widget", "V_RectWidget", "V_FrameWidget", "V_GridWidget", "V_TextWidget",
           "V_BarWidget", "V_BitmapWidget", "V_StackBarWidget", "V_Font",
           "V_FontServer"] + pick(Both([], ["V_ListWidget"]))

# What each class's arguments accept besides its own objects.
ACCEPTS = {
    "V_Widget": {"V_RectWidget", "V_FrameWidget", "V_GridWidget", "V_TextWidget",
                 "V_BarWidget", "V_BitmapWidget", "V_StackBarWidget"} | pick(Both(set(), {"V_ListWidget"})),
    "V_RectWidget": {"V_FrameWidget", "V_GridWidget", "V_TextWidget", "V_BarWidget"}
                    | pick(Both(set(), {"V_ListWidget"})),
    "V_FrameWidget": pick(Both(set(), {"V_ListWidget"})),
}

# The argument codes of every function of the later family (optional ones included).
LATER_FORMATS = {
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


# The earlier family: 30 functions fewer, two with other codes, nine more.
REMOVED = [
    "V_Widget_SetAutoScale", "V_Widget_GetAutoScale", "V_Widget_GetPosition",
    "V_Widget_RecalcLabelLayout", "V_Widget_SetClipDraw", "V_Widget_GetClipDraw",
    "V_Font_GetPointer", "CreateWidgetFromPtr", "CreateRectWidgetFromPtr",
    "CreateFrameWidgetFromPtr", "CreateTextWidgetFromPtr", "V_FrameWidget_nWidgets",
    "V_FrameWidget_GetWidget_Idx", "V_FrameWidget_RemoveWidget_Idx",
    "V_FrameWidget_MoveWidgetTo_Idx", "V_FrameWidget_MoveWidgetRel",
    "V_FrameWidget_MoveWidgetRel_Idx", "V_FrameWidget_GetWidgetPosition",
    "V_TextWidget_SetTextOriginX", "V_TextWidget_GetTextOriginX", "V_TextWidget_SetTextOriginY",
    "V_TextWidget_GetTextOriginY", "V_TextWidget_SetAutoSize", "V_TextWidget_GetAutoSize",
    "V_TextWidget_SetBackgroundColor", "V_TextWidget_GetBackgroundColor",
    "V_TextWidget_SetBackgroundAlpha", "V_TextWidget_GetBackgroundAlpha",
    "V_TextWidget_SetJustification", "V_TextWidget_GetJustification",
]
CHANGED = {"V_Widget_SetSize": "sii", "V_BarWidget_GetLimits": "sss"}
ADDED = {
    "V_FrameWidget_SetFocus": "ss", "V_FrameWidget_GetFocus": "s", "V_FrameWidget_NextFocus": "s",
    "V_FrameWidget_PrevFocus": "s", "new_V_ListWidget": "ss", "delete_V_ListWidget": "s",
    "V_ListWidget_AddWidget": "ss", "V_ListWidget_SetOrientation": "si",
    "V_ListWidget_GetOrientation": "s",
}


def family_formats():
    if not EARLIER:
        return dict(LATER_FORMATS)
    formats = {n: c for n, c in LATER_FORMATS.items() if n not in REMOVED}
    formats.update(CHANGED)
    formats.update(ADDED)
    return formats


FORMATS = family_formats()


def module_functions():
    return sorted(n for n in dir(V) if callable(getattr(V, n)) and not n.startswith("__"))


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
        if EARLIER:
            made.append(("V_ListWidget", lambda: V.new_V_ListWidget("NULL", "L")))
        for cls, make in made:
            obj = make()
            self.assertRegex(obj, pointer(cls))
            self.objects[cls] = obj
            self.addCleanup(getattr(V, "delete_" + cls), obj)
        self.objects["V_Font"] = V.V_FontServer_GetBFont(self.server, "font.bmp")
        self.assertRegex(self.objects["V_Font"], pointer("V_Font"))
        self.addCleanup(V.V_FontServer_DestroyBFont, self.server, self.objects["V_Font"])


def as_class(obj, cls):
    return obj.replace("_" + cls + "_p", "_class_" + cls + "_p")


class ModuleTables(unittest.TestCase):
    def test_functions_and_constants(self):
        self.assertEqual(pick(Both(140, 119)), len(module_functions()))
        self.assertEqual(sorted(FORMATS), module_functions())
        for name, value in CONSTANTS:
            self.assertEqual(value, getattr(V, name), name)
        constants = [n for n in dir(V) if isinstance(getattr(V, n), int)]
        self.assertEqual(sorted(n for n, _ in CONSTANTS), sorted(constants))

    def test_one_family_per_process(self):
        loaded = loaded_libraries()
        own, other = pick(Both((["libVhudxc_d.so", "libRaster_d.so", "libVkitc_d.so"],
                                ["libVhudxc.so", "libRaster.so", "libVkitc.so"]),
                               (["libVhudxc.so", "libRaster.so", "libVkitc.so"],
                                ["libVhudxc_d.so", "libRaster_d.so", "libVkitc_d.so"])))
        for name in own:
            self.assertIn(name, loaded)
        for name in other:
            self.assertNotIn(name, loaded)

    def test_host_start_up_enters_the_module(self):
        # A host that runs the interpreter starts the module with initVhudxc.
        with started_by_host(V) as hosted:
            self.assertIsNot(hosted, V)
            self.assertEqual(2, hosted.V_BarWidget_V_BAR_Expand)
            w = hosted.new_V_Widget("NULL", "Hosted", 3, 4)
            self.assertEqual("[ Widget Hosted]", V.V_Widget___str__(w))
            hosted.delete_V_Widget(w)

    def test_argument_codes(self):
        # Each function takes exactly its codes: one argument fewer than its
        # required ones, or one more than all, is the interpreter's error.
        for name, codes in FORMATS.items():
            required = len(codes) - len(OPTIONAL.get(name, ""))
            with self.subTest(function=name):
                with self.assertRaises(TypeError) as e:
                    getattr(V, name)(*(["x"] * (len(codes) + 1)))
                self.assertIn(name + "()", str(e.exception))
                if required:
                    with self.assertRaises(TypeError) as e:
                        getattr(V, name)(*(["x"] * (required - 1)))
                    self.assertIn(name + "()", str(e.exception))


# The optional codes (after "|") of the functions that have any.
OPTIONAL = {
    "V_FontServer_CreateBFont": "sf", "V_Widget_AddLabel": "iiiiii", "V_Widget_SetHasFocus": "i",
    "V_FrameWidget_AddWidget": "iiii", "V_FrameWidget_RemoveWidget": "i",
    "V_FrameWidget_RemoveWidget_Idx": "i", "new_V_TextWidget": "sf", "new_V_BitmapWidget": "s",
}


class EveryFunction(Objects):
    """Every function once: arguments in, result out (in order, on one set of objects)."""

    def test_table(self):
        o = self.objects
        w, r, f, g, t = o["V_Widget"], o["V_RectWidget"], o["V_FrameWidget"], o["V_GridWidget"], o["V_TextWidget"]
        b, m, s, fo, sv = o["V_BarWidget"], o["V_BitmapWidget"], o["V_StackBarWidget"], o["V_Font"], self.server
        lst = o.get("V_ListWidget")
        bar1 = V.new_V_BarWidget("NULL", "Layer1", 1, 1)
        bar2 = V.new_V_BarWidget("NULL", "Layer2", 1, 1)
        V.V_BarWidget_SetLimits(bar2, 0, 50)
        pointer_of = V.V_Widget_GetPointer
        table = [
            ("Draw", (f, 0, 0, 0.0), None),
            ("CreateNULLWidget", (), "NULL"),
            ("CreateWidgetFromPtr", lambda: (pointer_of(t),), lambda: re.sub("V_TextWidget", "V_Widget", t)),
            ("CreateRectWidgetFromPtr", lambda: (pointer_of(t),), lambda: re.sub("V_TextWidget", "V_RectWidget", t)),
            ("CreateFrameWidgetFromPtr", lambda: (pointer_of(f),), f),
            ("CreateTextWidgetFromPtr", lambda: (pointer_of(t),), t),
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
            ("V_Widget_SetSize", Both((w, 5.0, 6.0), (w, 5, 6)), 0),
            ("V_Widget_GetSize", (w,), Both((100.0, 20.0), (100, 20))),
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
            ("V_GridWidget_GetWidget", (g, 1, 2, "W"), w),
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
            # The earlier form's two "_int_p" strings are checked and never written through.
            ("V_BarWidget_GetLimits", Both((b,), (b, "NULL", "_10_int_p")), (0, 200)),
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
            # The earlier family's own: R, a rectangle, took the focus when it was added.
            ("V_FrameWidget_SetFocus", (f, "R"), 1),
            ("V_FrameWidget_GetFocus", (f,), lambda: re.sub("V_RectWidget", "V_Widget", r)),
            ("V_FrameWidget_NextFocus", (f,), 0),
            ("V_FrameWidget_PrevFocus", (f,), 0),
            ("new_V_ListWidget", ("NULL", "N"), pointer("V_ListWidget")),
            ("delete_V_ListWidget", ("NULL",), None),
            ("V_ListWidget_AddWidget", (lst, w), None),
            ("V_ListWidget_SetOrientation", (lst, 1), None),
            ("V_ListWidget_GetOrientation", (lst,), 1),
        ]
        table = [row for row in table if row[0] in FORMATS]
        self.assertEqual(sorted(FORMATS), sorted(name for name, _, _ in table))
        self.assertEqual(module_functions(), sorted(name for name, _, _ in table))
        made = []
        for name, args, expected in table:
            args = pick(args)
            expected = pick(expected)
            if callable(args):
                args = args()
            if callable(expected):
                expected = expected()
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
                    self.assertEqual(shape(expected), shape(result))
        V.V_StackBarWidget_AddBar(s, bar2)  # owned by the stacked bar from now on
        self.assertEqual(2, V.V_StackBarWidget_GetnBars(s))
        for delete, obj in reversed(made):
            getattr(V, delete)(obj)


class Equivalences(Objects):
    def test_equivalences(self):
        probes = {
            "V_Widget": ("V_Widget_GetVisible", ()),
            "V_RectWidget": ("V_RectWidget_GetSolid", ()),
            "V_FrameWidget": pick(Both(("V_FrameWidget_nWidgets", ()), ("V_FrameWidget_GetWidget", ("x",)))),
            "V_GridWidget": ("V_GridWidget_GetWidget", (0, 0, "x")),
            "V_TextWidget": pick(Both(("V_TextWidget_GetAutoSize", ()), ("V_TextWidget_GetOrientation", ()))),
            "V_BarWidget": ("V_BarWidget_GetValue", ()),
            "V_BitmapWidget": ("V_BitmapWidget_SetBitmap", ("nothing",)),
            "V_StackBarWidget": ("V_StackBarWidget_GetnBars", ()),
            "V_Font": ("V_Font_GetFirst", ()),
            "V_FontServer": ("V_FontServer_GetBFont", ("x",)),
        }
        if EARLIER:
            probes["V_ListWidget"] = ("V_ListWidget_GetOrientation", ())
        self.assertEqual(sorted(CLASSES), sorted(probes))
        for expected, (function, rest) in probes.items():
            for given in CLASSES:
                obj = self.objects[given]
                for form in (obj, as_class(obj, given)):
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
        self.assertEqual((1, 2, 3), V.V_Widget_GetColor(t))
        self.assertEqual((1, 2, 3), V.V_RectWidget_GetBorderColor(t))
        with self.assertRaises(TypeError) as e:
            V.V_FrameWidget_AddWidget(t, self.objects["V_Widget"], 0.0, 0.0)
        self.assertEqual("Type error in argument 1 of V_FrameWidget_AddWidget. Expected "
                         "_V_FrameWidget_p.", str(e.exception))
        with self.assertRaises(TypeError) as e:
            V.new_V_TextWidget("NULL", "T", "x", t, "font.bmp")
        self.assertEqual("Type error in argument 4 of new_V_TextWidget. Expected "
                         "_V_FontServer_p.", str(e.exception))


class NullArguments(Objects):
    def test_null_arguments(self):
        self.assertEqual("NULL Widget", V.V_Widget___str__("NULL"))
        self.assertEqual("NULL Widget", V.V_Widget_Name("NULL"))
        self.assertEqual("NULL Widget", V.V_TextWidget___str__("NULL"))
        self.assertEqual("NULL Font", V.V_Font___str__("NULL"))
        for name in FORMATS:
            if name.startswith("delete_"):
                with self.subTest(function=name):
                    self.assertIsNone(getattr(V, name)("NULL"))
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
        # All but the new_, delete_ and Create... functions, the 3 text forms
        # and V_Widget_Name: 9, 9 and 5 in the later family, 10, 10 and 1 in
        # the earlier.
        self.assertEqual(pick(Both(140 - 9 - 9 - 5 - 3 - 1, 119 - 10 - 10 - 1 - 3 - 1)), checked)
        # A child, a label or a bar that is "NULL" is refused too.
        o = self.objects
        for name, args, index, tag in [
                ("V_FrameWidget_AddWidget", (o["V_FrameWidget"], "NULL", 0.0, 0.0), 2, "V_Widget"),
                ("V_Widget_AddLabel", (o["V_Widget"], "NULL", 0.0, 0.0), 2, "V_Widget"),
                ("V_GridWidget_AddWidget", (o["V_GridWidget"], "NULL", 0, 0, 0.0, 0.0, 0, 0, 0, 0),
                 2, "V_Widget"),
                ("V_StackBarWidget_AddBar", (o["V_StackBarWidget"], "NULL"), 2, "V_BarWidget"),
                ("new_V_TextWidget", ("NULL", "T", "x", "NULL", "font.bmp"), 4, "V_FontServer")]:
            with self.subTest(function=name):
                with self.assertRaises(TypeError) as e:
                    getattr(V, name)(*args)
                self.assertEqual("Type error in argument %d of %s. Expected _%s_p."
                                 % (index, name, tag), str(e.exception))
        if EARLIER:
            with self.assertRaises(TypeError) as e:
                V.V_ListWidget_AddWidget(o["V_ListWidget"], "NULL")
            self.assertEqual("Type error in argument 2 of V_ListWidget_AddWidget. Expected "
                             "_V_Widget_p.", str(e.exception))


class FontOwnership(Objects):
    def test_a_server_releases_only_its_own_fonts(self):
        # Two servers with a font of the same name: the other server's font
        # is not this one's to release (this one's font, still drawn by a
        # text widget, stays), and the other server still releases its own.
        other = V.new_V_FontServer()
        self.addCleanup(V.delete_V_FontServer, other)
        foreign = V.V_FontServer_CreateBFont(other, "font.bmp")
        self.assertNotEqual(foreign, self.objects["V_Font"])
        self.assertEqual(0, V.V_FontServer_DestroyBFont(self.server, foreign))
        self.assertEqual(0, V.V_FontServer_DestroyBFont(self.server, foreign))
        self.assertEqual(self.objects["V_Font"], V.V_FontServer_GetBFont(self.server, "font.bmp"))
        self.assertEqual(0, V.V_FontServer_DestroyBFont(self.server, self.objects["V_Font"]))
        V.Draw(self.objects["V_TextWidget"], 0, 0, 0.0)
        self.assertEqual(1, V.V_FontServer_DestroyBFont(other, foreign))
        self.assertEqual("NULL", V.V_FontServer_GetBFont(other, "font.bmp"))


class ScriptsCannotBreakTheHost(ScratchTestCase):
    """Trees that scripts build and tear down while they are drawn or laid
    out: every call returns, and nothing reads a deleted widget (the
    sanitizer build checks the latter)."""

    def make(self, kind, *args):
        obj = getattr(V, "new_" + kind)(*args)
        self.assertRegex(obj, pointer(kind))
        return obj

    def stack(self, width, height, *bars):
        """A stacked bar "S" holding new bars of the given names."""
        s = self.make("V_StackBarWidget", "NULL", "S", width, height)
        made = [self.make("V_BarWidget", "NULL", name, width, height) for name in bars]
        for bar in made:
            V.V_StackBarWidget_AddBar(s, bar)
        return s, made

    def test_a_cycle_through_a_stacked_bar_is_refused(self):
        s = self.make("V_StackBarWidget", "NULL", "S", 100, 10)
        b = self.make("V_BarWidget", "NULL", "B", 100, 10)
        f = self.make("V_FrameWidget", "NULL", "F", 100, 10)
        self.addCleanup(V.delete_V_StackBarWidget, s)  # deletes b
        self.addCleanup(V.delete_V_FrameWidget, f)
        V.V_StackBarWidget_AddBar(s, b)
        V.V_FrameWidget_AddWidget(f, s, 0.0, 0.0)
        V.V_Widget_AddLabel(b, s, 0.0, 0.0)
        V.V_Widget_AddLabel(b, f, 0.0, 0.0)
        self.assertIsNone(V.Draw(s, 0, 0, 0.0))
        self.assertIsNone(V.Draw(f, 0, 0, 0.0))
        # The other way round: a bar whose label holds the stack.
        s2 = self.make("V_StackBarWidget", "NULL", "S2", 100, 10)
        b2 = self.make("V_BarWidget", "NULL", "B2", 100, 10)
        self.addCleanup(V.delete_V_StackBarWidget, s2)
        self.addCleanup(V.delete_V_BarWidget, b2)
        V.V_Widget_AddLabel(b2, s2, 0.0, 0.0)
        V.V_StackBarWidget_AddBar(s2, b2)
        self.assertEqual(0, V.V_StackBarWidget_GetnBars(s2))
        self.assertIsNone(V.Draw(b2, 0, 0, 0.0))

    def test_widgets_shared_by_many_frames_are_checked_once(self):
        # Forty frames, each added twice to the one before: the check that
        # refuses the last frame taking the first used to walk 2^39 paths.
        frames = [self.make("V_FrameWidget", "NULL", "F%d" % i, 10, 10) for i in range(40)]
        for frame in frames:
            self.addCleanup(V.delete_V_FrameWidget, frame)
        for upper, lower in zip(frames, frames[1:]):
            V.V_FrameWidget_AddWidget(upper, lower, 0.0, 0.0)
            V.V_FrameWidget_AddWidget(upper, lower, 0.0, 0.0)
        V.V_FrameWidget_AddWidget(frames[-1], frames[0], 0.0, 0.0)
        V.V_Widget_AddLabel(frames[-1], frames[0], 0.0, 0.0)
        self.assertEqual("NULL", V.V_FrameWidget_GetWidget(frames[-1], "F0"))

    def test_a_draw_function_that_empties_its_stack(self):
        s = self.make("V_StackBarWidget", "NULL", "S", 100, 10)
        self.addCleanup(V.delete_V_StackBarWidget, s)
        lower = self.make("V_BarWidget", "NULL", "Lower", 1, 1)
        upper = self.make("V_BarWidget", "NULL", "Upper", 1, 1)
        V.V_StackBarWidget_AddBar(s, lower)
        V.V_StackBarWidget_AddBar(s, upper)
        calls = []

        def empty(x, y, t):
            calls.append((x, y))
            V.delete_V_BarWidget(lower)
            V.delete_V_BarWidget(upper)

        V.V_Widget_SetDrawFunc(lower, empty)
        V.Draw(s, 3, 4, 0.0)
        V.Draw(s, 3, 4, 0.0)
        self.assertEqual([(3, 4)], calls)
        self.assertEqual(0, V.V_StackBarWidget_GetnBars(s))
        self.assertEqual("NULL", V.V_StackBarWidget_GetBar(s, "Lower"))

    def test_released_data_that_draws_the_frame_of_a_deleted_stack(self):
        # The stack's bars are freed after it has left its frame: drawing the
        # frame from a bar's released data object reached a freed bar.
        f = self.make("V_FrameWidget", "NULL", "F", 100, 100)
        self.addCleanup(V.delete_V_FrameWidget, f)
        s, (_, b2) = self.stack(60, 8, "B1", "B2")
        V.V_FrameWidget_AddWidget(f, s, 0.0, 0.0)
        seen = []

        class DrawsTheFrame:
            def __del__(self):
                seen.append(V.V_FrameWidget_GetWidget(f, "S"))
                V.Draw(f, 0, 0, 0.0)

        V.V_Widget_SetData(b2, DrawsTheFrame())
        V.delete_V_StackBarWidget(s)
        self.assertEqual(["NULL"], seen)

    def test_a_widget_deleted_in_a_draw_function_cannot_be_added_again(self):
        # The bar went back into the deleted stack and was freed twice when
        # the walk ended.
        host = self.make("V_Widget", "NULL", "Host", 10, 10)
        self.addCleanup(V.delete_V_Widget, host)
        s, (b,) = self.stack(60, 8, "B")

        def delete_and_add_again(*args):
            V.delete_V_StackBarWidget(s)
            V.delete_V_BarWidget(b)
            V.V_StackBarWidget_AddBar(s, b)

        V.V_Widget_SetDrawFunc(host, delete_and_add_again)
        before = len(log_text())
        V.Draw(host, 0, 0, 0.0)
        V.V_Widget_SetDrawFunc(host, None)
        self.assertEqual(b"V_StackBarWidget::AddBar() -> Error: bar B has been deleted.\r\n",
                         log_text()[before:])

    def test_many_widgets_deleted_in_one_draw_function(self):
        # All freed once, when the walk ends (each deletion used to search
        # the list of those given before it).
        count = 20000
        released = []

        class Data:
            def __del__(self):
                released.append(1)

        widgets = [V.new_V_Widget("NULL", "W", 1, 1) for _ in range(count)]
        for w in widgets:
            V.V_Widget_SetData(w, Data())
        seen = []

        def delete_all(*args):
            for w in widgets:
                V.delete_V_Widget(w)
                V.delete_V_Widget(w)
            seen.append(len(released))

        host = self.make("V_Widget", "NULL", "Host", 10, 10)
        self.addCleanup(V.delete_V_Widget, host)
        V.V_Widget_SetDrawFunc(host, delete_all)
        V.Draw(host, 0, 0, 0.0)
        V.V_Widget_SetDrawFunc(host, None)
        self.assertEqual([0], seen)
        self.assertEqual(count, len(released))

    def deleting_an_ancestor(self, walk, callback):
        # root -> F -> A, B; B's script deletes F while the walk is inside F.
        root = self.make("V_FrameWidget", "NULL", "Root", 100, 100)
        self.addCleanup(V.delete_V_FrameWidget, root)
        f = self.make("V_FrameWidget", "NULL", "F", 100, 100)
        a = self.make("V_RectWidget", "NULL", "A", 5, 5)
        b = self.make("V_RectWidget", "NULL", "B", 5, 5)
        self.addCleanup(V.delete_V_RectWidget, a)
        self.addCleanup(V.delete_V_RectWidget, b)
        V.V_FrameWidget_AddWidget(root, f, 0.0, 0.0)
        V.V_FrameWidget_AddWidget(f, a, 0.0, 0.0)
        V.V_FrameWidget_AddWidget(f, b, 0.0, 0.0)
        if not EARLIER:
            V.V_Widget_SetAutoScale(root, 1)
            V.V_Widget_SetAutoScale(f, 1)
        calls = []

        def delete_f(*args):
            calls.append(len(args))
            V.delete_V_FrameWidget(f)

        callback(b, delete_f)
        walk(root)
        self.assertEqual([callback is V.V_Widget_SetDrawFunc and 3 or 2], calls[:1])
        self.assertEqual("NULL", V.V_FrameWidget_GetWidget(root, "F"))
        # The tree as the script left it draws on.
        V.Draw(root, 0, 0, 0.0)

    def test_a_draw_function_that_deletes_an_ancestor(self):
        self.deleting_an_ancestor(lambda root: V.Draw(root, 0, 0, 0.0), V.V_Widget_SetDrawFunc)
        self.deleting_an_ancestor(lambda root: V.V_Widget_DefDraw(root, 0, 0, 0.0),
                                  V.V_Widget_SetDrawFunc)

    @unittest.skipIf(EARLIER, "the earlier frames pass no size change to their children")
    def test_a_size_changed_function_that_deletes_an_ancestor(self):
        self.deleting_an_ancestor(lambda root: V.V_FrameWidget_SetSize(root, 200, 50),
                                  V.V_Widget_SetSizeChangedFunc)
        self.deleting_an_ancestor(lambda root: V.V_Widget_DefSizeChanged(root, 2, 3),
                                  V.V_Widget_SetSizeChangedFunc)
        self.deleting_an_ancestor(V.V_FrameWidget_RecalcLayout, V.V_Widget_SetSizeChangedFunc)

    def test_data_released_on_deletion_may_call_its_own_widget(self):
        # The widget's script objects were released after its own parts had
        # gone: calling it from there was a member call on no frame, text or
        # stack any more. They now go while it is whole, out of every frame
        # (a stack has given up its bars by then).
        f = self.make("V_FrameWidget", "NULL", "F", 10, 10)
        c = self.make("V_RectWidget", "NULL", "C", 5, 5)
        self.addCleanup(V.delete_V_RectWidget, c)
        V.V_FrameWidget_AddWidget(f, c, 0.0, 0.0)
        outer = self.make("V_FrameWidget", "NULL", "Outer", 10, 10)
        self.addCleanup(V.delete_V_FrameWidget, outer)
        V.V_FrameWidget_AddWidget(outer, f, 0.0, 0.0)
        hud_demo.write_font("font.bmp")
        server = V.new_V_FontServer()
        self.addCleanup(V.delete_V_FontServer, server)
        t = self.make("V_TextWidget", "NULL", "T", "abc", server, "font.bmp")
        s, _ = self.stack(60, 8, "B1", "B2")
        seen = []

        class Calls:
            def __init__(self, call):
                self.call = call

            def __del__(self):
                seen.append(self.call())

        cases = [
            (f, V.delete_V_FrameWidget, lambda: (V.V_FrameWidget_GetWidget(f, "C"),
                                                 V.V_FrameWidget_GetWidget(outer, "F"))),
            (t, V.delete_V_TextWidget, lambda: (V.V_TextWidget_SetText(t, "xyz"),
                                                V.V_TextWidget_GetTextData(t))),
            (s, V.delete_V_StackBarWidget, lambda: V.V_StackBarWidget_GetnBars(s)),
        ]
        for widget, delete, call in cases:
            V.V_Widget_SetData(widget, Calls(call))
            delete(widget)
        self.assertEqual([(c.replace("_V_RectWidget_p", "_V_Widget_p"), "NULL"),
                          (None, "xyz"), 0], seen)

    def test_a_stack_of_bars_up_to_the_int_limit_takes_a_percentage(self):
        # 1.0 of 2147483647 rounds to 2147483648.0 in float, which no int
        # holds: the stack went to 0. It is held at the stack's range.
        s2 = self.make("V_StackBarWidget", "NULL", "S2", 60, 8)
        self.addCleanup(V.delete_V_StackBarWidget, s2)  # deletes the bar
        whole = self.make("V_BarWidget", "NULL", "Whole", 60, 8)
        V.V_BarWidget_SetLimits(whole, 0, 2147483647)
        V.V_StackBarWidget_AddBar(s2, whole)
        for percentage, position, back in [(1.0, 2147483647, 1.0), (0.0, 0, 0.0),
                                           (0.5, 1073741824, 0.5)]:
            with self.subTest(percentage=percentage):
                self.assertEqual(1, V.V_StackBarWidget_SetPositionPercentage(s2, percentage))
                self.assertEqual(position, V.V_StackBarWidget_GetPosition(s2))
                self.assertEqual(back, V.V_StackBarWidget_GetPositionPercentage(s2))

    def test_a_tree_nested_too_deep_is_drawn_to_the_limit(self):
        # Each level of drawing takes stack: 50,000 nested frames ran out of
        # it. Below 10,000 levels nothing is drawn, with one message.
        frames = [V.new_V_FrameWidget("NULL", "F%d" % i, 10, 10) for i in range(50000)]
        self.addCleanup(lambda: [V.delete_V_FrameWidget(f) for f in frames])
        for upper, lower in zip(frames, frames[1:]):
            V.V_FrameWidget_AddWidget(upper, lower, 0.0, 0.0)
        reached = []
        V.V_Widget_SetDrawFunc(frames[9999], lambda *args: reached.append(args))
        before = len(log_text())
        self.assertIsNone(V.Draw(frames[0], 0, 0, 0.0))
        self.assertEqual([(0, 0, 0.0)], reached)
        V.V_Widget_SetDrawFunc(frames[9999], None)
        self.assertIsNone(V.Draw(frames[0], 0, 0, 0.0))
        line = b"V_Widget::Draw() -> Error: widget F10000 is nested more than 10000 levels deep; not reached.\r\n"
        self.assertEqual(line, log_text()[before:])

    def test_a_draw_function_that_draws_its_own_widget(self):
        # The recursion ran out far down, too deep even to print the error
        # ("Error in sys.excepthook", "lost sys.stderr"). It now rises
        # through every call to the first, which prints it once; the host
        # goes on.
        w = self.make("V_Widget", "NULL", "W", 10, 10)
        self.addCleanup(V.delete_V_Widget, w)
        calls = []

        def draw_again(x, y, t):
            calls.append(x)
            V.Draw(w, x + 1, y, t)

        V.V_Widget_SetDrawFunc(w, draw_again)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            self.assertIsNone(V.Draw(w, 0, 0, 0.0))
        text = err.getvalue()
        self.assertEqual(1, text.count("Traceback (most recent call last):"), text[-2000:])
        self.assertTrue(text.splitlines()[-1].startswith(
            "RecursionError: maximum recursion depth exceeded"), text[-500:])
        self.assertNotIn("sys.excepthook", text)
        self.assertNotIn("lost sys.stderr", text)
        self.assertEqual(list(range(len(calls))), calls)
        # The host goes on: the next drawing runs the function again.
        V.V_Widget_SetDrawFunc(w, lambda x, y, t: calls.append("again"))
        V.Draw(w, 0, 0, 0.0)
        self.assertEqual("again", calls[-1])

    def test_grids_too_large_are_refused(self):
        for columns, rows in [(100000, 100000), (2147483647, 2147483647), (46341, 46341)]:
            with self.subTest(columns=columns, rows=rows):
                self.assertEqual("NULL", V.new_V_GridWidget("NULL", "G", columns, rows, 10, 10))
        g = V.new_V_GridWidget("NULL", "G", 2, 3, 10, 10)
        self.assertRegex(g, pointer("V_GridWidget"))
        V.delete_V_GridWidget(g)
