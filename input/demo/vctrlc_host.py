"""The demo host of the input library, seen from Python.

Loads the host library beside the module Vctrlc (build/<preset>/lib) with
ctypes and offers its calls: start, keys, mouse records, frames, action
callbacks, stop. Host runs on stopped clocks with injected input; LiveHost
runs on the real clocks and reads the display's keyboard and mouse.
"""
import ctypes
import os

import Vctrlc

# DirectInput key codes of a few keys, and the mouse's data offsets.
KEY = {"Space": 0x39, "A": 0x1E, "D": 0x20, "LCtrl": 0x1D, "Esc": 0x01,
       "Left": 0xCB, "Right": 0xCD, "Up": 0xC8, "Down": 0xD0}
MOUSE_X, MOUSE_Y, WHEEL, LEFT_BUTTON, RIGHT_BUTTON = 0, 4, 8, 12, 13

# What an action's callback receives: the action's name, the time in seconds
# since the frame's start, and the press value (1.0 press, 0.0 release).
ACTION_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_float, ctypes.c_float)


def _load():
    folder = os.path.dirname(Vctrlc.__file__)
    # PyDLL keeps the interpreter's lock during the calls: frames call the
    # listeners' callables and the action callbacks.
    library = ctypes.PyDLL(os.path.join(folder, "libVctrlc_demohost.so"))
    library.VctrlcDemo_Start.argtypes = [ctypes.c_uint]
    library.VctrlcDemo_StartLive.argtypes = [ctypes.c_uint]
    library.VctrlcDemo_Key.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_uint]
    library.VctrlcDemo_Mouse.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_uint]
    library.VctrlcDemo_Frame.argtypes = [ctypes.c_uint, ctypes.c_uint]
    library.VctrlcDemo_FrameLive.argtypes = [ctypes.c_float]
    library.VctrlcDemo_FrameLive.restype = None
    library.VctrlcDemo_OnAction.argtypes = [ctypes.c_char_p, ACTION_CALLBACK]
    library.VctrlcDemo_Window.restype = ctypes.c_void_p
    library.VctrlcDemo_Stop.restype = None
    return library


class Host:
    def __init__(self, start_ms=10000):
        self.library = _load()
        self._callbacks = []
        if not self._start(start_ms):
            raise RuntimeError("the demo host runs already")
        self.now = start_ms

    def _start(self, start_ms):
        return self.library.VctrlcDemo_Start(start_ms)

    def key(self, name, down, time_ms):
        self.library.VctrlcDemo_Key(KEY[name], 1 if down else 0, time_ms)

    def mouse(self, offset, data, time_ms):
        self.library.VctrlcDemo_Mouse(offset, data, time_ms)

    def frame(self, dt_ms=16):
        self.now += dt_ms
        self.library.VctrlcDemo_Frame(self.now, dt_ms)

    def on_action(self, action, function):
        """Calls function(action name, time, press) whenever the action of
        the current set fires; False when there is no such action."""
        callback = ACTION_CALLBACK(
            lambda name, time, press: function(name.decode("latin-1"), time, press))
        self._callbacks.append(callback)  # alive as long as the host
        return bool(self.library.VctrlcDemo_OnAction(action.encode("latin-1"), callback))

    def window(self):
        return self.library.VctrlcDemo_Window()

    def stop(self):
        self.library.VctrlcDemo_Stop()
        self._callbacks = []


class LiveHost(Host):
    """The host on running clocks: frames read what the person does while
    the display window display_window (0: any window of the program) has the
    keyboard focus."""

    def __init__(self, display_window=0):
        self.display_window = display_window
        super().__init__()

    def _start(self, start_ms):
        return self.library.VctrlcDemo_StartLive(self.display_window)

    def frame(self, dt_ms=16):
        self.library.VctrlcDemo_FrameLive(dt_ms / 1000.0)
