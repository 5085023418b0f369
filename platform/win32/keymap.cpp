// The display's keys as Windows virtual-key codes: one table from SDL key
// codes (layout dependent, as virtual keys are) to virtual keys. Letters and
// digits are their upper-case ASCII codes.
#include "platform/win32/keymap.h"

#include <SDL2/SDL_keycode.h>

namespace win32::detail {
namespace {

// Turns the SDL key codes carried by display events into Windows virtual-key codes. VirtualKeyOf
// handles letters and digits by arithmetic, then scans the kKeys table in order and takes the
// first matching row, so keys with two SDL codes (Return and keypad Enter) both give VK_RETURN.
// GenericVirtualKey folds the sided modifier codes from that table back into the single code a
// message reports.
struct KeyRow {
  int sdlKey;
  WPARAM vk;
};

// Any SDL key absent here maps to 0. Numbered keys are written as offsets from the first one, so
// SDLK_KP_3 gives VK_NUMPAD0 + 3 and SDLK_F10 gives VK_F1 + 9; this relies on those virtual keys
// being consecutive.
constexpr KeyRow kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},   {SDLK_ESCAPE, VK_ESCAPE},     {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},     {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},         {SDLK_LEFT, VK_LEFT},         {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},         {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},     {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_LSHIFT, VK_LSHIFT},     {SDLK_RSHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_LCONTROL},    {SDLK_RCTRL, VK_RCONTROL},    {SDLK_LALT, VK_LMENU},
    {SDLK_RALT, VK_RMENU},        {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},  {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_1, VK_NUMPAD0 + 1},  {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},  {SDLK_KP_4, VK_NUMPAD0 + 4},  {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},  {SDLK_KP_7, VK_NUMPAD0 + 7},  {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},  {SDLK_SEMICOLON, VK_OEM_1},   {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},   {SDLK_MINUS, VK_OEM_MINUS},   {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},       {SDLK_BACKQUOTE, VK_OEM_3},   {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},   {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
    {SDLK_LESS, VK_OEM_102},
    {SDLK_F1, VK_F1},             {SDLK_F2, VK_F1 + 1},         {SDLK_F3, VK_F1 + 2},
    {SDLK_F4, VK_F1 + 3},         {SDLK_F5, VK_F1 + 4},         {SDLK_F6, VK_F1 + 5},
    {SDLK_F7, VK_F1 + 6},         {SDLK_F8, VK_F1 + 7},         {SDLK_F9, VK_F1 + 8},
    {SDLK_F10, VK_F1 + 9},        {SDLK_F11, VK_F1 + 10},       {SDLK_F12, VK_F1 + 11},
};

}  // namespace

WPARAM VirtualKeyOf(int sdlKey) {
  // SDL reports letters as lower-case ASCII and virtual keys use upper case, so 'q' (0x71) becomes
  // 'Q' (0x51).
  if (sdlKey >= 'a' && sdlKey <= 'z') return static_cast<WPARAM>(sdlKey - 'a' + 'A');
  // A digit's virtual key is its ASCII code, so '7' stays 0x37.
  if (sdlKey >= '0' && sdlKey <= '9') return static_cast<WPARAM>(sdlKey);
  for (const KeyRow& row : kKeys) {
    if (row.sdlKey == sdlKey) return row.vk;
  }
  return 0;
}

// Undoes the left/right split the table makes, for callers that need the generic code.
WPARAM GenericVirtualKey(WPARAM vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
  }
  return vk;
}

}  // namespace win32::detail
