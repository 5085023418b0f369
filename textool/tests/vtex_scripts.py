"""Pieces of start scripts for the tests that run the program Vtex."""

# A job record of the module Vtexxc with its fields as attributes, and a
# writer of solid 24-bit BMP files: the head of a start script.
RECORDS_AND_IMAGES = r"""import struct, threading, time
import Vtexxc

class BitmapData:
    def __init__(self, internal_name, bmp_name, weight, bmp_name2=""):
        self.this = Vtexxc.new_BitmapData(internal_name, bmp_name, weight, bmp_name2)
    def __del__(self):
        Vtexxc.delete_BitmapData(self.this)
    InternalName = property(lambda self: Vtexxc.BitmapData_InternalName_get(self.this))
    BMPName = property(lambda self: Vtexxc.BitmapData_BMPName_get(self.this))
    BMPName2 = property(lambda self: Vtexxc.BitmapData_BMPName2_get(self.this))
    Weight = property(lambda self: Vtexxc.BitmapData_Weight_get(self.this))

def solid(path, size, r, g, b):
    pixels = bytes((b, g, r) * size * size)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHIIiiHHIIiiII", b"BM", 54 + len(pixels), 0, 0, 54, 40, size,
                            size, 1, 24, 0, len(pixels), 0, 0, 0, 0) + pixels)
"""
