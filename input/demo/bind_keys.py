"""Demo: a script binds actions to keys and mouse buttons on the host's
manager, the host feeds it a few key presses and clicks, and the script
prints what its listeners heard.

Run with build/<preset>/lib and input/demo on PYTHONPATH (./run.sh does).
"""
import Vctrlc
from vctrlc_host import Host, LEFT_BUTTON, WHEEL

host = Host()
manager = Vctrlc.GetInputManager()
print("manager:", manager, "set:", Vctrlc.V_InputManager_GetInputActionsSet(manager))

for action in ("Jump", "Fire", "Crouch"):
    Vctrlc.V_InputManager_AddInputAction(manager, action, 0)
Vctrlc.V_InputManager_AssocKey(manager, "Jump", "Keyboard", "Space", 1)
Vctrlc.V_InputManager_AssocKey(manager, "Crouch", "Keyboard", "LCtrl", 1)
Vctrlc.V_InputManager_AssocKey(manager, "Fire", "Mouse", "LeftButton", 1)

actions = Vctrlc.V_InputManager_GetInputActions(manager)
for i in range(Vctrlc.V_InputActions_nElements(actions)):
    action = Vctrlc.V_InputActions_GetAction(actions, i)
    event = Vctrlc.V_InputAction_GetnInputEvent(action)
    print("  %-8s <- %s %s" % (Vctrlc.V_InputAction_Name(action),
                               Vctrlc.V_nInputEvent_GetDevice(event),
                               Vctrlc.V_nInputEvent_GetKey(event)))


def heard(device):
    def listener(name, a, b):
        print("  %s heard %-10s %.1f %.1f" % (device, name, a, b))
    return listener


for device_name in ("Keyboard", "Mouse"):
    device = Vctrlc.V_InputManager_GetAttachedDevice(manager, device_name)
    listener = Vctrlc.new_V_InputListener("Echo" + device_name)
    Vctrlc.V_InputListener_SetPythonFunc(listener, heard(device_name))
    Vctrlc.V_InputDevice_AddListener(device, listener)

print("frame 1: Space down, left click")
host.key("Space", True, 10010)
host.mouse(LEFT_BUTTON, 1, 10012)
host.frame()
print("  Jump held:", Vctrlc.V_InputAction_CurrentlyActivated(Vctrlc.V_InputActions_Find(actions, "Jump")))
print("frame 2: Space up, left button up, wheel forward, LCtrl down")
host.key("Space", False, 10020)
host.mouse(LEFT_BUTTON, 0, 10022)
host.mouse(WHEEL, 120, 10024)
host.key("LCtrl", True, 10026)
host.frame()
print("  Crouch held:", Vctrlc.V_InputAction_CurrentlyActivated(Vctrlc.V_InputActions_Find(actions, "Crouch")))
host.stop()
print("GetInputManager after the host stopped:", Vctrlc.GetInputManager())
