"""The module Vctrlc as scripts import it, with the demo host (driven through
ctypes) for the devices and the manager the host installs.
"""
import contextlib
import ctypes
import re
import sys
import unittest

from velto_testing import main, started_by_host

import Vctrlc
from vctrlc_host import Host, KEY, LEFT_BUTTON, MOUSE_X, RIGHT_BUTTON, WHEEL

FUNCTIONS = [
    "V_InputManager_GetInputActionsSet", "V_InputManager_SetInputActionsSet",
    "V_InputManager_AddInputActionsSet", "V_InputManager_GetAttachedDevice",
    "V_InputManager_GetInputActions", "V_InputManager_Bind2", "V_InputManager_AssocKey",
    "V_InputManager_AddInputAction", "V_InputManager_GetTimeActionActivated",
    "V_InputManager_GetTimeActionHeld", "delete_V_InputManager", "new_V_InputManager",
    "V_InputActions___str__", "V_InputActions_RemoveAction", "V_InputActions_Find",
    "V_InputActions_GetAction", "V_InputActions_nElements", "V_InputAction_RemoveAllProcs",
    "V_InputAction_RemoveAllEvents", "V_InputAction_RemoveEvent",
    "V_InputAction_CurrentlyActivated", "V_InputAction_GetTimeActivated",
    "V_InputAction_GetnInputEvent", "V_InputAction_AddEvent", "V_InputAction_nProcs",
    "V_InputAction_nInputEvents", "V_InputAction_IsConst", "V_InputAction_Name",
    "V_InputAction___str__", "V_nInputEvent_GetKey", "V_nInputEvent_GetDevice",
    "V_nInputEvent_GetPress", "V_InputDevice___str__", "V_InputDevice_IsBinded",
    "V_InputDevice_nListeners", "V_InputDevice_RemoveListener", "V_InputDevice_AddListener",
    "V_InputListener___str__", "V_InputListener_EventCallback",
    "V_InputListener_SetPythonFunc", "new_V_InputListener", "GetInputManager",
]


def class_form(pointer):
    """The same pointer string with the class form of its tag."""
    address, tag = re.match(r"^(_[0-9a-f]+)(_V_\w+_p)$", pointer).groups()
    return address + "_class" + tag


def seconds(ms):
    """Milliseconds as the reader turns them into single-precision seconds."""
    return ctypes.c_float(float(ms) * ctypes.c_float(0.001).value).value


@contextlib.contextmanager
def unraisable_reports():
    """Yields the list of the exception types reported as unraisable inside
    the block."""
    reported = []
    saved = sys.unraisablehook
    sys.unraisablehook = lambda report: reported.append(report.exc_type)
    try:
        yield reported
    finally:
        sys.unraisablehook = saved


def type_error(index, function, tag):
    return "Type error in argument %d of %s. Expected %s." % (index, function, tag)


class HostTestCase(unittest.TestCase):
    """Each test runs with the demo host's manager, keyboard and mouse."""

    def setUp(self):
        self.host = Host()
        self.addCleanup(self.host.stop)
        self.manager = Vctrlc.GetInputManager()
        self.keyboard = Vctrlc.V_InputManager_GetAttachedDevice(self.manager, "Keyboard")
        self.mouse = Vctrlc.V_InputManager_GetAttachedDevice(self.manager, "Mouse")
        self.actions = Vctrlc.V_InputManager_GetInputActions(self.manager)

    def action(self, name, device="Keyboard", key="Space", press=1):
        Vctrlc.V_InputManager_AddInputAction(self.manager, name, 0)
        Vctrlc.V_InputManager_AssocKey(self.manager, name, device, key, press)
        return Vctrlc.V_InputActions_Find(self.actions, name)

    def listener(self, device, name="Echo"):
        """A listener on device whose callable records its arguments."""
        heard = []
        listener = Vctrlc.new_V_InputListener(name)
        Vctrlc.V_InputListener_SetPythonFunc(listener, lambda *args: heard.append(args))
        self.assertEqual(Vctrlc.V_InputDevice_AddListener(device, listener), 1)
        return listener, heard


class Module(unittest.TestCase):
    def test_functions_in_table_order(self):
        names = [n for n in vars(Vctrlc) if not n.startswith("__")]
        self.assertEqual(names, FUNCTIONS)

    def test_no_manager_until_the_host_sets_one(self):
        self.assertEqual(Vctrlc.GetInputManager(), "NULL")

    def test_host_start_up_enters_the_module(self):
        with started_by_host(Vctrlc) as hosted:
            self.assertIsNot(hosted, Vctrlc)
            self.assertEqual(hosted.GetInputManager(), "NULL")

    def test_a_manager_of_the_scripts_own(self):
        manager = Vctrlc.new_V_InputManager()
        self.assertRegex(manager, r"^_[0-9a-f]+_V_InputManager_p$")
        self.assertEqual(Vctrlc.GetInputManager(), "NULL")
        self.assertEqual(Vctrlc.V_InputManager_GetInputActionsSet(manager), "Default")
        self.assertEqual(Vctrlc.V_InputManager_GetAttachedDevice(manager, "Keyboard"), "NULL")
        self.assertEqual(Vctrlc.V_InputManager_AddInputAction(manager, "Jump", 1), 1)
        self.assertEqual(Vctrlc.V_InputManager_AddInputAction(manager, "Jump", 0), 1)
        actions = Vctrlc.V_InputManager_GetInputActions(manager)
        self.assertEqual(Vctrlc.V_InputActions_nElements(actions), 1)
        jump = Vctrlc.V_InputActions_Find(actions, "Jump")
        self.assertEqual(Vctrlc.V_InputAction_IsConst(jump), 1)
        self.assertEqual(Vctrlc.V_InputManager_AssocKey(manager, "Jump", "Keyboard", "A", 1), 0)
        self.assertEqual(Vctrlc.V_InputManager_AddInputActionsSet(manager, "Menu"), 1)
        self.assertEqual(Vctrlc.V_InputManager_SetInputActionsSet(manager, "Menu"), 1)
        self.assertEqual(Vctrlc.V_InputManager_SetInputActionsSet(manager, "Nope"), 0)
        self.assertEqual(Vctrlc.V_InputManager_GetInputActionsSet(manager), "Menu")
        self.assertIsNone(Vctrlc.delete_V_InputManager(manager))
        self.assertIsNone(Vctrlc.delete_V_InputManager("NULL"))

    def test_listener_callbacks_with_and_without_a_callable(self):
        listener = Vctrlc.new_V_InputListener("Echo")
        self.assertEqual(Vctrlc.V_InputListener_EventCallback(listener, "A", 1.0, 2.0), 0)
        heard = []
        self.assertEqual(Vctrlc.V_InputListener_SetPythonFunc(listener, lambda *a: heard.append(a)), 1)
        self.assertEqual(Vctrlc.V_InputListener_EventCallback(listener, "A", 1.0, 2.0), 1)
        self.assertEqual(heard, [("A", 2.0, 1.0)])
        with self.assertRaises(TypeError) as caught:
            Vctrlc.V_InputListener_SetPythonFunc(listener, 3)
        self.assertEqual(str(caught.exception), "Need a callable object!")
        # Latin-1 names cross both ways.
        Vctrlc.V_InputListener_EventCallback(listener, "\xb4", 0.5, 0.25)
        self.assertEqual(heard[-1], ("\xb4", 0.25, 0.5))

    def test_a_raising_callable_is_reported_and_cleared(self):
        with unraisable_reports() as reported:
            listener = Vctrlc.new_V_InputListener("Bad")

            def bad(*args):
                raise RuntimeError("boom")

            Vctrlc.V_InputListener_SetPythonFunc(listener, bad)
            self.assertEqual(Vctrlc.V_InputListener_EventCallback(listener, "A", 1.0, 0.0), 1)
        self.assertEqual(reported, [RuntimeError])

    def test_a_callable_may_replace_itself(self):
        listener = Vctrlc.new_V_InputListener("Once")
        calls = []

        def first(*args):
            calls.append("first")
            Vctrlc.V_InputListener_SetPythonFunc(listener, lambda *a: calls.append("second"))

        Vctrlc.V_InputListener_SetPythonFunc(listener, first)
        del first
        Vctrlc.V_InputListener_EventCallback(listener, "A", 1.0, 0.0)
        Vctrlc.V_InputListener_EventCallback(listener, "A", 1.0, 0.0)
        self.assertEqual(calls, ["first", "second"])

    def test_string_forms(self):
        long_name = "L" * 600  # longer than any fixed buffer
        listener = Vctrlc.new_V_InputListener(long_name)
        cases = [
            ("V_InputListener___str__", listener, "[ InputListener %s]" % long_name),
            ("V_InputListener___str__", "NULL", "NULL InputListener"),
            ("V_InputActions___str__", "NULL", "NULL InputActions"),
            ("V_InputAction___str__", "NULL", "NULL InputAction"),
            ("V_InputDevice___str__", "NULL", "NULL InputDevice"),
            ("V_InputAction_Name", "NULL", "NULL"),
        ]
        for function, argument, expected in cases:
            with self.subTest(function=function, argument=argument[:20]):
                self.assertEqual(getattr(Vctrlc, function)(argument), expected)

    def test_bad_arguments(self):
        listener = Vctrlc.new_V_InputListener("Echo")
        manager = Vctrlc.new_V_InputManager()
        self.addCleanup(Vctrlc.delete_V_InputManager, manager)
        actions = Vctrlc.V_InputManager_GetInputActions(manager)
        Vctrlc.V_InputManager_AddInputAction(manager, "Jump", 0)
        action = Vctrlc.V_InputActions_Find(actions, "Jump")
        M, S, A, D, L = ("_V_InputManager_p", "_V_InputActions_p", "_V_InputAction_p",
                         "_V_InputDevice_p", "_V_InputListener_p")
        cases = [
            # (function, arguments, failing argument, expected tag)
            ("V_InputManager_GetInputActionsSet", (listener,), 1, M),
            ("V_InputManager_SetInputActionsSet", ("NULL", "Menu"), 1, M),
            ("V_InputManager_AssocKey", (actions, "a", "b", "c", 1), 1, M),
            ("V_InputManager_GetTimeActionHeld", ("NULL", "Jump", 1.0), 1, M),
            ("delete_V_InputManager", (action,), 1, M),
            ("V_InputActions_Find", (manager, "Jump"), 1, S),
            ("V_InputActions_nElements", ("NULL",), 1, S),
            ("V_InputAction_AddEvent", (action, listener, "Space", 1), 2, D),
            ("V_InputAction_AddEvent", (action, "NULL", "Space", 1), 2, D),
            ("V_InputAction_RemoveEvent", (listener, "NULL", "Space", 1), 1, A),
            ("V_InputAction_nProcs", ("NULL",), 1, A),
            ("V_InputAction_Name", (listener,), 1, A),
            ("V_nInputEvent_GetKey", ("NULL",), 1, "_V_nInputEvent_p"),
            ("V_InputDevice_IsBinded", ("NULL", "Space"), 1, D),
            ("V_InputDevice_AddListener", ("NULL", listener), 1, D),
            ("V_InputListener_EventCallback", (action, "A", 1.0, 2.0), 1, L),
            ("V_InputListener_SetPythonFunc", ("NULL", len), 1, L),
            ("V_InputListener___str__", ("null",), 1, L),
        ]
        for function, arguments, index, tag in cases:
            with self.subTest(function=function, arguments=arguments):
                with self.assertRaises(TypeError) as caught:
                    getattr(Vctrlc, function)(*arguments)
                self.assertEqual(str(caught.exception), type_error(index, function, tag))
        with self.assertRaises(TypeError):
            Vctrlc.V_InputAction_IsConst(3)  # the interpreter's own argument error
        with self.assertRaises(TypeError):
            Vctrlc.GetInputManager(1)

    def test_class_forms_are_accepted(self):
        manager = Vctrlc.new_V_InputManager()
        self.addCleanup(Vctrlc.delete_V_InputManager, manager)
        Vctrlc.V_InputManager_AddInputAction(class_form(manager), "Jump", 0)
        actions = Vctrlc.V_InputManager_GetInputActions(manager)
        self.assertEqual(Vctrlc.V_InputActions___str__(class_form(actions)),
                         "[ InputActions Default]")
        action = Vctrlc.V_InputActions_Find(class_form(actions), "Jump")
        self.assertEqual(Vctrlc.V_InputAction___str__(class_form(action)), "[ InputAction Jump]")
        listener = Vctrlc.new_V_InputListener("Echo")
        self.assertEqual(Vctrlc.V_InputListener___str__(class_form(listener)),
                         "[ InputListener Echo]")


class WithHost(HostTestCase):
    def test_the_host_manager(self):
        self.assertRegex(self.manager, r"^_[0-9a-f]+_V_InputManager_p$")
        self.assertEqual(Vctrlc.V_InputDevice___str__(self.keyboard), "[ InputDevice Keyboard]")
        self.assertEqual(Vctrlc.V_InputDevice___str__(class_form(self.mouse)), "[ InputDevice Mouse]")
        self.assertEqual(Vctrlc.V_InputManager_GetAttachedDevice(self.manager, "Pad"), "NULL")
        with self.assertRaises(ValueError):
            Vctrlc.delete_V_InputManager(self.manager)
        self.assertEqual(Vctrlc.GetInputManager(), self.manager)  # still alive

    def test_actions_and_their_inputs(self):
        jump = self.action("Jump", key="Space")
        self.assertEqual(Vctrlc.V_InputAction_AddEvent(jump, self.mouse, "RightButton", 0), 1)
        self.assertEqual(Vctrlc.V_InputAction_nInputEvents(jump), 2)
        first = Vctrlc.V_InputAction_GetnInputEvent(jump)
        self.assertEqual(Vctrlc.V_nInputEvent_GetKey(first), "Space")
        self.assertEqual(Vctrlc.V_nInputEvent_GetDevice(first), "Keyboard")
        self.assertEqual(Vctrlc.V_nInputEvent_GetPress(first), 1)
        second = Vctrlc.V_InputAction_GetnInputEvent(jump, 1)
        self.assertEqual(Vctrlc.V_nInputEvent_GetDevice(class_form(second)), "Mouse")
        self.assertEqual(Vctrlc.V_InputAction_GetnInputEvent(jump, 2), "NULL")
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "Space"), 1)
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "Space", 0), 0)
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.mouse, "RightButton"), 0)
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.mouse, "RightButton", 0), 1)
        self.assertEqual(Vctrlc.V_InputAction_RemoveEvent(jump, self.mouse, "RightButton", 1), 0)
        self.assertEqual(Vctrlc.V_InputAction_RemoveEvent(jump, self.mouse, "RightButton", 0), 1)
        self.assertEqual(Vctrlc.V_InputAction_Name(jump), "Jump")
        self.assertEqual(Vctrlc.V_InputAction_nProcs(jump), 0)
        self.assertEqual(Vctrlc.V_InputAction_RemoveAllProcs(jump), 1)
        self.assertIsNone(Vctrlc.V_InputAction_RemoveAllEvents(jump))
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "Space"), 0)
        self.assertEqual(Vctrlc.V_InputActions_GetAction(self.actions, 0), jump)
        self.assertEqual(Vctrlc.V_InputActions_GetAction(self.actions, 1), "NULL")
        self.assertEqual(Vctrlc.V_InputActions_RemoveAction(self.actions, "Jump"), 1)
        self.assertEqual(Vctrlc.V_InputActions_RemoveAction(self.actions, "Jump"), 0)
        self.assertEqual(Vctrlc.V_InputActions_Find(self.actions, "Jump"), "NULL")

    def test_a_script_manager_bound_on_the_host_keyboard_is_deleted(self):
        manager = Vctrlc.new_V_InputManager()
        Vctrlc.V_InputManager_AddInputAction(manager, "Jump", 0)
        jump = Vctrlc.V_InputActions_Find(Vctrlc.V_InputManager_GetInputActions(manager), "Jump")
        self.assertEqual(Vctrlc.V_InputAction_AddEvent(jump, self.keyboard, "Space", 1), 1)
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "Space"), 1)
        Vctrlc.delete_V_InputManager(manager)
        self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "Space"), 0)
        self.host.key("Space", True, 10010)
        self.host.frame()  # nothing left to call

    def test_a_compound_whose_action_left_without_its_inputs_fires_nothing(self):
        # A compound of a script's manager on the host's keyboard; the action
        # gives up its inputs first, so they no longer say where it was bound.
        # Before, the keyboard's reader went on calling the freed action.
        def remove_all_then_delete(manager, compound):
            Vctrlc.V_InputAction_RemoveAllEvents(compound)
            Vctrlc.delete_V_InputManager(manager)

        def remove_event_then_action(manager, compound):
            self.assertEqual(
                Vctrlc.V_InputAction_RemoveEvent(compound, self.keyboard, "A", 1), 1)
            actions = Vctrlc.V_InputManager_GetInputActions(manager)
            self.assertEqual(Vctrlc.V_InputActions_RemoveAction(actions, "c"), 1)
            self.assertEqual(Vctrlc.V_InputActions_Find(actions, "c"), "NULL")
            Vctrlc.delete_V_InputManager(manager)

        _, heard = self.listener(self.keyboard)
        for leave in (remove_all_then_delete, remove_event_then_action):
            with self.subTest(leave=leave.__name__):
                manager = Vctrlc.new_V_InputManager()
                actions = Vctrlc.V_InputManager_GetInputActions(manager)
                for name in ("a1", "a2", "c"):
                    Vctrlc.V_InputManager_AddInputAction(manager, name, 0)
                a1 = Vctrlc.V_InputActions_Find(actions, "a1")
                a2 = Vctrlc.V_InputActions_Find(actions, "a2")
                compound = Vctrlc.V_InputActions_Find(actions, "c")
                self.assertEqual(Vctrlc.V_InputAction_AddEvent(a1, self.keyboard, "A", 1), 1)
                self.assertEqual(Vctrlc.V_InputAction_AddEvent(a2, self.keyboard, "D", 1), 1)
                self.assertEqual(Vctrlc.V_InputManager_Bind2(manager, "c", "a1", "a2", 100), 1)
                leave(manager, compound)
                del heard[:]
                # A, then D 30 ms later: the pair that the compound waited for.
                base = self.host.now
                self.host.key("A", True, base + 4)
                self.host.key("D", True, base + 34)
                for _ in range(12):
                    self.host.frame()
                self.host.key("A", False, self.host.now + 2)
                self.host.key("D", False, self.host.now + 3)
                for _ in range(12):
                    self.host.frame()
                self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "A"), 0)
                self.assertEqual(Vctrlc.V_InputDevice_IsBinded(self.keyboard, "D"), 0)
                self.assertEqual(heard, [("A", 0.0, 1.0), ("D", 0.0, 1.0),
                                         ("A", 0.0, 0.0), ("D", 0.0, 0.0)])

    def test_listeners_belong_to_one_device(self):
        listener, _ = self.listener(self.keyboard)
        for device in (self.keyboard, self.mouse):
            with self.subTest(device=device):
                with self.assertRaises(ValueError):
                    Vctrlc.V_InputDevice_AddListener(device, listener)
        self.assertEqual(Vctrlc.V_InputDevice_nListeners(self.keyboard), 1)
        self.assertEqual(Vctrlc.V_InputDevice_RemoveListener(self.keyboard, "Echo"), 1)
        self.assertEqual(Vctrlc.V_InputDevice_RemoveListener(self.keyboard, "Echo"), 0)
        self.assertEqual(Vctrlc.V_InputDevice_AddListener(self.mouse, listener), 1)
        with self.assertRaises(TypeError) as caught:
            Vctrlc.V_InputDevice_AddListener(self.mouse, self.action("Jump"))
        self.assertEqual(str(caught.exception),
                         type_error(2, "V_InputDevice_AddListener", "_V_InputListener_p"))

    def test_input_reaches_listeners_and_actions(self):
        jump = self.action("Jump", key="Space")
        self.action("Fire", device="Mouse", key="LeftButton")
        _, keys = self.listener(self.keyboard)
        _, mouse = self.listener(self.mouse)
        self.host.key("Space", True, 10010)
        self.host.mouse(LEFT_BUTTON, 1, 10011)
        self.host.mouse(MOUSE_X, -4, 10012)
        self.host.frame()  # read at 10016, frame start 10000
        self.assertEqual(keys, [("Space", 0.0, 1.0)])
        self.assertEqual(mouse, [("LeftButton", 1.0, 0.0), ("X_Axis", -4.0, 0.0)])
        self.assertEqual(Vctrlc.V_InputAction_GetTimeActivated(jump), seconds(10))
        self.assertEqual(Vctrlc.V_InputManager_GetTimeActionActivated(self.manager, "Jump"),
                         seconds(10))
        self.assertEqual(Vctrlc.V_InputAction_CurrentlyActivated(jump), 1)
        self.assertAlmostEqual(
            Vctrlc.V_InputManager_GetTimeActionHeld(self.manager, "Jump", 1.0), 0.99, places=5)
        self.host.key("Space", False, 10020)
        self.host.mouse(WHEEL, -120, 10021)
        self.host.frame()
        self.assertEqual(keys[-1], ("Space", 0.0, 0.0))
        self.assertEqual(mouse[-1], ("WheelDown", 1.0, 0.0))
        self.assertEqual(Vctrlc.V_InputAction_CurrentlyActivated(jump), 0)

    def test_compounds_through_bind2(self):
        self.action("Left", key="A")
        self.action("Right", key="D")
        Vctrlc.V_InputManager_AddInputAction(self.manager, "Both", 0)
        self.assertEqual(Vctrlc.V_InputManager_Bind2(self.manager, "Both", "Left", "Nope", 100), 0)
        self.assertEqual(Vctrlc.V_InputManager_Bind2(self.manager, "Both", "Left", "Right", 100), 1)
        both = Vctrlc.V_InputActions_Find(self.actions, "Both")
        self.host.key("A", True, 10010)
        self.host.key("D", True, 10030)
        self.host.frame()
        self.assertAlmostEqual(Vctrlc.V_InputAction_GetTimeActivated(both), 0.020, places=6)

    def test_a_listener_removing_itself_leaves_the_next_its_event(self):
        heard = []

        def once(*args):
            heard.append(("Once",) + args)
            self.assertEqual(Vctrlc.V_InputDevice_RemoveListener(self.keyboard, "Once"), 1)

        first = Vctrlc.new_V_InputListener("Once")
        Vctrlc.V_InputListener_SetPythonFunc(first, once)
        Vctrlc.V_InputDevice_AddListener(self.keyboard, first)
        second = Vctrlc.new_V_InputListener("Next")
        Vctrlc.V_InputListener_SetPythonFunc(second, lambda *args: heard.append(("Next",) + args))
        Vctrlc.V_InputDevice_AddListener(self.keyboard, second)
        self.host.key("Space", True, 10010)
        self.host.frame()
        self.host.key("Space", False, 10020)
        self.host.frame()
        self.assertEqual(heard, [("Once", "Space", 0.0, 1.0), ("Next", "Space", 0.0, 1.0),
                                 ("Next", "Space", 0.0, 0.0)])
        self.assertEqual(Vctrlc.V_InputDevice_nListeners(self.keyboard), 1)

    def test_a_raising_listener_never_stops_the_frame(self):
        bad = Vctrlc.new_V_InputListener("Bad")

        def raising(*args):
            raise ValueError("from a listener")

        Vctrlc.V_InputListener_SetPythonFunc(bad, raising)
        Vctrlc.V_InputDevice_AddListener(self.keyboard, bad)
        _, heard = self.listener(self.keyboard, "Good")
        with unraisable_reports() as reported:
            self.host.key("Esc", True, 10010)
            self.host.frame()
        self.assertEqual(reported, [ValueError])
        self.assertEqual(heard, [("Esc", 0.0, 1.0)])


if __name__ == "__main__":
    main()
