"""The demo host of the input library, seen from Python.

Loads the host library beside the module Vctrlc (build/<preset>/lib) with
ctypes and offers its calls: start, keys, mouse records, frames, stop.
"""
import ctypes
import os

import Vctrlc

# DirectInput key codes of a few keys, and the mouse's data offsets.
KEY = {"Space": 0x39, "A": 0x1E, "D": 0x20, "LCtrl": 0x1D, "Esc": 0x01}
MOUSE_X, MOUSE_Y, WHEEL, LEFT_BUTTON, RIGHT_BUTTON = 0, 4, 8, 12, 13


class Host:
    def __init__(self, start_ms=10000):
        folder = os.path.dirname(Vctrlc.__file__)
        # PyDLL keeps the interpreter's lock during the calls: frames call the
        # listeners' callables.
        self.library = ctypes.PyDLL(os.path.join(folder, "libVctrlc_demohost.so"))
        self.library.VctrlcDemo_Start.argtypes = [ctypes.c_uint]
        self.library.VctrlcDemo_Key.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_uint]
        self.library.VctrlcDemo_Mouse.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_uint]
        self.library.VctrlcDemo_Frame.argtypes = [ctypes.c_uint, ctypes.c_uint]
        self.library.VctrlcDemo_Stop.restype = None
        if not self.library.VctrlcDemo_Start(start_ms):
            raise RuntimeError("the demo host runs already")
        self.now = start_ms

    def key(self, name, down, time_ms):
        self.library.VctrlcDemo_Key(KEY[name], 1 if down else 0, time_ms)

    def mouse(self, offset, data, time_ms):
        self.library.VctrlcDemo_Mouse(offset, data, time_ms)

    def frame(self, dt_ms=16):
        self.now += dt_ms
        self.library.VctrlcDemo_Frame(self.now, dt_ms)

    def stop(self):
        self.library.VctrlcDemo_Stop()
