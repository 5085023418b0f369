"""The module Vkitc as scripts import it from a family's lib folder.

Run by CTest once per family (velto_add_pytest in cmake/VeltoPython.cmake):
the later family (lib, base library Vkitc_d) and the 1999 family (lib/1999,
base library Vkitc).
"""
import ctypes
import os
import re
import subprocess
import sys
import unittest

from velto_testing import FAMILY, ScratchTestCase, loaded_libraries, main, started_by_host

import Vkitc

TAG = "_V_BitMap24_p"
POINTER_STRING = re.compile(r"^_[0-9a-f]+_V_BitMap24_p$")

# Every function that takes a bitmap, with arguments after the bitmap.
BITMAP_FUNCTIONS = [
    ("V_BitMap24_ChangeRGBOrder", ()),
    ("V_BitMap24_ReadFromBMP", ("missing.bmp",)),
    ("V_BitMap24_SaveToBMP", ("saved.bmp",)),
    ("V_BitMap24_GetData", ()),
    ("V_BitMap24_GetDimension", ()),
    ("delete_V_BitMap24", ()),
]


def type_error(function):
    return "Type error in argument 1 of %s. Expected %s." % (function, TAG)


class BitmapTestCase(ScratchTestCase):
    def new(self, *size):
        bitmap = Vkitc.new_V_BitMap24(*size)
        self.addCleanup(Vkitc.delete_V_BitMap24, bitmap)
        return bitmap

    def fill(self, bitmap, data):
        ctypes.memmove(Vkitc.V_BitMap24_GetData(bitmap), data, len(data))

    def contents(self, bitmap):
        width, height = Vkitc.V_BitMap24_GetDimension(bitmap)
        return ctypes.string_at(Vkitc.V_BitMap24_GetData(bitmap), width * height * 3)


class Module(unittest.TestCase):
    def test_loaded_from_the_family_folder_with_its_base_library(self):
        folder = os.path.basename(os.path.dirname(Vkitc.__file__))
        self.assertEqual(folder, "1999" if FAMILY == "1999" else "lib")
        libraries = loaded_libraries()
        wanted, other = ("libVkitc.so", "libVkitc_d.so") if FAMILY == "1999" else (
            "libVkitc_d.so", "libVkitc.so")
        self.assertIn(wanted, libraries)
        self.assertNotIn(other, libraries)

    def test_functions_in_the_namespace(self):
        names = sorted(n for n in dir(Vkitc) if not n.startswith("__"))
        self.assertEqual(names, sorted([
            "V_BitMap24_ChangeRGBOrder", "V_BitMap24_ReadFromBMP", "V_BitMap24_SaveToBMP",
            "V_BitMap24_GetData", "V_BitMap24_GetDimension", "delete_V_BitMap24",
            "new_V_BitMap24"]))

    def test_host_start_up_enters_the_module(self):
        with started_by_host(Vkitc) as hosted:
            self.assertIsNot(hosted, Vkitc)
            bitmap = hosted.new_V_BitMap24(2, 3)
            self.assertEqual(Vkitc.V_BitMap24_GetDimension(bitmap), (2, 3))
            hosted.delete_V_BitMap24(bitmap)


class NewAndDimension(BitmapTestCase):
    def test_sizes(self):
        for size, dimension in [((), (0, 0)), ((4, 2), (4, 2)), ((3,), (3, 0)),
                                ((0, 5), (0, 5)), ((1, 1), (1, 1))]:
            with self.subTest(size=size):
                bitmap = self.new(*size)
                self.assertRegex(bitmap, POINTER_STRING)
                self.assertEqual(Vkitc.V_BitMap24_GetDimension(bitmap), dimension)

    def test_each_bitmap_its_own_address(self):
        self.assertNotEqual(self.new(1, 1), self.new(1, 1))

    def test_refused_sizes(self):
        cases = [
            ((-1, 2), ValueError, "new_V_BitMap24() size must not be negative (-1 x 2)"),
            ((2, -1), ValueError, "new_V_BitMap24() size must not be negative (2 x -1)"),
            ((2**31 - 1, 2**31 - 1), MemoryError,
             "new_V_BitMap24() cannot hold 2147483647 x 2147483647 texels"),
            ((2**31, 1), OverflowError, "signed integer is greater than maximum"),
            (("4", 2), TypeError, "'str' object cannot be interpreted as an integer"),
            ((4.0, 2), TypeError, "'float' object cannot be interpreted as an integer"),
            ((1, 2, 3), TypeError, "new_V_BitMap24() takes at most 2 arguments (3 given)"),
        ]
        for size, kind, text in cases:
            with self.subTest(size=size):
                with self.assertRaises(kind) as caught:
                    Vkitc.new_V_BitMap24(*size)
                self.assertEqual(str(caught.exception), text)


class Data(BitmapTestCase):
    def test_address_of_the_bytes(self):
        bitmap = self.new(2, 1)
        address = Vkitc.V_BitMap24_GetData(bitmap)
        self.assertIsInstance(address, int)
        self.assertNotEqual(address, 0)
        self.fill(bitmap, b"\x01\x02\x03\x04\x05\x06")
        self.assertEqual(self.contents(bitmap), b"\x01\x02\x03\x04\x05\x06")

    def test_null_and_empty(self):
        self.assertEqual(Vkitc.V_BitMap24_GetData("NULL"), 0)
        self.assertEqual(Vkitc.V_BitMap24_GetData(self.new()), 0)

    def test_change_rgb_order(self):
        bitmap = self.new(2, 1)
        self.fill(bitmap, b"\x01\x02\x03\x04\x05\x06")
        self.assertIsNone(Vkitc.V_BitMap24_ChangeRGBOrder(bitmap))
        self.assertEqual(self.contents(bitmap), b"\x03\x02\x01\x06\x05\x04")
        Vkitc.V_BitMap24_ChangeRGBOrder(bitmap)
        self.assertEqual(self.contents(bitmap), b"\x01\x02\x03\x04\x05\x06")


class Files(BitmapTestCase):
    PIXELS = bytes(range(1, 19))  # 3 x 2 texels, r g b

    def saved(self, name="image.bmp"):
        bitmap = self.new(3, 2)
        self.fill(bitmap, self.PIXELS)
        self.assertEqual(Vkitc.V_BitMap24_SaveToBMP(bitmap, name), 1)
        return name

    def test_save_then_read(self):
        name = self.saved()
        with open(name, "rb") as f:
            data = f.read()
        # 29 bytes of headers, then two rows of 9 bytes and 3 filler bytes,
        # bottom row first, each texel b g r.
        self.assertEqual(len(data), 53)
        self.assertEqual(data[:2], b"BM")
        self.assertEqual(data[29:41], bytes([12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0]))
        copy = self.new()
        self.assertEqual(Vkitc.V_BitMap24_ReadFromBMP(copy, name), 1)
        self.assertEqual(Vkitc.V_BitMap24_GetDimension(copy), (3, 2))
        self.assertEqual(self.contents(copy), self.PIXELS)

    def test_file_names_are_latin1(self):
        self.saved("\xe9t\xe9.bmp")
        self.assertIn(b"\xe9t\xe9.bmp", os.listdir(b"."))
        copy = self.new()
        self.assertEqual(Vkitc.V_BitMap24_ReadFromBMP(copy, "\xe9t\xe9.bmp"), 1)
        self.assertEqual(Vkitc.V_BitMap24_GetDimension(copy), (3, 2))

    def test_file_name_beyond_latin1(self):
        bitmap = self.new(1, 1)
        for function in ("V_BitMap24_SaveToBMP", "V_BitMap24_ReadFromBMP"):
            with self.subTest(function=function):
                with self.assertRaises(UnicodeEncodeError) as caught:
                    getattr(Vkitc, function)(bitmap, "\u20ac.bmp")
                self.assertIn("%s() argument 2" % function, str(caught.exception))
        self.assertEqual(os.listdir("."), [])

    def test_save_to_standard_output_going_to_a_file(self):
        # The BMP goes into the file between the lines printed before and
        # after it; the file is neither emptied nor replaced.
        script = (
            "import Vkitc\n"
            "b = Vkitc.new_V_BitMap24(3, 2)\n"
            "print('first', flush=True)\n"
            "saved = Vkitc.V_BitMap24_SaveToBMP(b, '/dev/stdout')\n"
            "print('second', saved, flush=True)\n"
            "Vkitc.V_BitMap24_SaveToBMP(b, 'alone.bmp')\n")
        with open("out.log", "wb") as out:
            subprocess.run([sys.executable, "-c", script], stdout=out, check=True, timeout=60)
        with open("alone.bmp", "rb") as f:
            bmp = f.read()
        with open("out.log", "rb") as f:
            self.assertEqual(f.read(), b"first\n" + bmp + b"second 1\n")

    def test_failures(self):
        bitmap = self.new(1, 1)
        self.assertEqual(Vkitc.V_BitMap24_SaveToBMP(bitmap, "no/such/folder/x.bmp"), 0)
        self.assertEqual(Vkitc.V_BitMap24_ReadFromBMP(bitmap, "missing.bmp"), 0)
        self.assertEqual(Vkitc.V_BitMap24_GetDimension(bitmap), (1, 1))

    def test_a_file_that_is_no_bmp_leaves_the_bitmap(self):
        with open("text.bmp", "wb") as f:
            f.write(b"not an image at all")
        bitmap = self.new(2, 2)
        self.assertEqual(Vkitc.V_BitMap24_ReadFromBMP(bitmap, "text.bmp"), 1)
        self.assertEqual(Vkitc.V_BitMap24_GetDimension(bitmap), (2, 2))


class Arguments(BitmapTestCase):
    def test_class_form_accepted_everywhere(self):
        for function, rest in BITMAP_FUNCTIONS:
            with self.subTest(function=function):
                bitmap = Vkitc.new_V_BitMap24(1, 1)
                class_form = bitmap.replace(TAG, "_class_V_BitMap24_p")
                getattr(Vkitc, function)(class_form, *rest)
                if function != "delete_V_BitMap24":
                    Vkitc.delete_V_BitMap24(class_form)

    def test_wrong_tags(self):
        for function, rest in BITMAP_FUNCTIONS:
            for text in ("_10_V_Widget_p", "_10_V_BitMap24", "_1F_V_BitMap24_p", "null", "",
                         "10_V_BitMap24_p", "_10_class_V_BitMap24"):
                with self.subTest(function=function, text=text):
                    with self.assertRaises(TypeError) as caught:
                        getattr(Vkitc, function)(text, *rest)
                    self.assertEqual(str(caught.exception), type_error(function))

    def test_null(self):
        self.assertEqual(Vkitc.V_BitMap24_GetData("NULL"), 0)
        self.assertIsNone(Vkitc.delete_V_BitMap24("NULL"))
        for function, rest in BITMAP_FUNCTIONS:
            if function in ("V_BitMap24_GetData", "delete_V_BitMap24"):
                continue
            with self.subTest(function=function):
                with self.assertRaises(TypeError) as caught:
                    getattr(Vkitc, function)("NULL", *rest)
                self.assertEqual(str(caught.exception), type_error(function))
        self.assertEqual(os.listdir("."), [])

    def test_wrong_argument_kinds(self):
        bitmap = self.new(1, 1)
        for function, rest in BITMAP_FUNCTIONS:
            with self.subTest(function=function):
                with self.assertRaises(TypeError) as caught:
                    getattr(Vkitc, function)(12345, *rest)
                self.assertEqual(str(caught.exception),
                                 "%s() argument 1 must be str, not int" % function)
                expected = len(rest) + 1
                with self.assertRaises(TypeError) as caught:
                    getattr(Vkitc, function)(bitmap, *rest, "extra")
                self.assertEqual(
                    str(caught.exception),
                    "%s() takes exactly %d argument%s (%d given)"
                    % (function, expected, "" if expected == 1 else "s", expected + 1))
        with self.assertRaises(TypeError) as caught:
            Vkitc.V_BitMap24_SaveToBMP(bitmap, b"bytes.bmp")
        self.assertEqual(str(caught.exception),
                         "V_BitMap24_SaveToBMP() argument 2 must be str, not bytes")
        with self.assertRaises(ValueError):
            Vkitc.V_BitMap24_SaveToBMP(bitmap, "a\0b.bmp")
        with self.assertRaises(UnicodeEncodeError):
            Vkitc.V_BitMap24_GetDimension("_10_V_BitMap24_p\u0100")


if __name__ == "__main__":
    main()
