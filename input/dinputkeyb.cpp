// The DirectInput keyboard.
#include "input/dinputkeyb.h"

#include "base/DEBUG/message.h"
#include "base/DEBUG/vassert.h"
#include "input/inputbindings.h"

#include <algorithm>
#include <iterator>
#include <cstring>

// Both lookups scan from the top. LookupInputCode accepts every name, but GetInputName gives a
// code's first row. So "LShift" reads as 0x2A, and 0x2A names "Shift". Each lookup is a linear
// scan of up to 123 rows.
const KeyName KeyNameTable[123] = {
    {"Add", 0x4E}, {"Subtract", 0x4A}, {"MainSubtract", 0x0C}, {"Left", 0xCB},
    {"Right", 0xCD}, {"Up", 0xC8}, {"Down", 0xD0}, {"Space", 0x39},
    {"PgUp", 0xC9}, {"PgDown", 0xD1}, {"Enter", 0x1C}, {"Esc", 0x01},
    {"Backspace", 0x0E}, {"Ctrl", 0x1D}, {"LCtrl", 0x1D}, {"RCtrl", 0x9D},
    {"Shift", 0x2A}, {"LShift", 0x2A}, {"RShift", 0x36}, {"Home", 0xC7},
    {"End", 0xCF}, {"Tab", 0x0F}, {"Insert", 0xD2}, {"Delete", 0xD3},
    {"Numpad0", 0x52}, {"Numpad1", 0x4F}, {"Numpad2", 0x50}, {"Numpad3", 0x51},
    {"Numpad4", 0x4B}, {"Numpad5", 0x4C}, {"Numpad6", 0x4D}, {"Numpad7", 0x47},
    {"Numpad8", 0x48}, {"Numpad9", 0x49}, {"Multiply", 0x37}, {"Separator", 0x6C},
    {"Decimal", 0x53}, {"Divide", 0xB5}, {"Slash", 0x35}, {"LAlt", 0x38},
    {"RAlt", 0xB8}, {"Comma", 0x33}, {"Period", 0x34}, {"Equals", 0x0D},
    {"LBracket", 0x1A}, {"RBracket", 0x1B}, {"SemiColon", 0x27}, {"Apostrophe", 0x28},
    {"Grave", 0x29}, {"NumpadEnter", 0x9C}, {"AppMenu", 0xDD}, {"LWin", 0xDB},
    {"RWin", 0xDC}, {"BackSlash", 0x2B}, {"CapsLock", 0x3A}, {"NumLock", 0x45},
    {"ScrollLock", 0x46}, {"SysRq", 0xB7}, {"Kana", 0x70}, {"Convert", 0x79},
    {"NoConvert", 0x7B}, {"Yen", 0x7D}, {"NumpadEquals", 0x8D}, {"Circumflex", 0x90},
    {"At", 0x91}, {"Colon", 0x92}, {"Underline", 0x93}, {"Kanji", 0x94},
    {"Stop", 0x95}, {"Ax", 0x96}, {"Unlabeled", 0x97}, {"NumpadComma", 0xB3},
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E},
    {"F5", 0x3F}, {"F6", 0x40}, {"F7", 0x41}, {"F8", 0x42},
    {"F9", 0x43}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
    {"F13", 0x64}, {"F14", 0x65}, {"F15", 0x66}, {"1", 0x02},
    {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A},
    {"0", 0x0B}, {"Q", 0x10}, {"W", 0x11}, {"E", 0x12},
    {"R", 0x13}, {"T", 0x14}, {"Y", 0x15}, {"U", 0x16},
    {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"A", 0x1E},
    {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22},
    {"H", 0x23}, {"J", 0x24}, {"K", 0x25}, {"L", 0x26},
    {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F},
    {"B", 0x30}, {"N", 0x31}, {"M", 0x32},
};

namespace {
// The key state read for FirstActiveInput, shared by all keyboards.
uint8_t g_keyState[256];
}  // namespace

void PrintDInputError(HRESULT hr) {
  static const struct {
    HRESULT code;
    const char* line;
  } kLines[] = {
      {E_PENDING, "E_PENDING\n"},
      {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED\n"},
      {DIERR_NOINTERFACE, "DIERR_NOINTERFACE\n"},
      {DIERR_MOREDATA, "DIERR_MOREDATA\n"},
      {DIERR_NOTEXCLUSIVEACQUIRED, "DIERR_NOTEXCLUSIVEACQUIRED\n"},
      {DIERR_NOTBUFFERED, "DIERR_NOTBUFFERED\n"},
      {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO\n"},
      {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED\n"},
      {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED\n"},
      {DIERR_INPUTLOST, "DIERR_INPUTLOST\n"},
      {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM\n"},
  };
  // The list is scanned in order and stops at the first match, so each call writes one line.
  for (const auto& row : kLines) {
    if (row.code == hr) {
      mout << row.line;
      return;
    }
  }
  OutputWin32Error("DInputKeyb: ");
}

// The buffer size is requested before anything acquires the device, because DirectInput refuses
// that property on an acquired device. FlushInputBuffer is the first call that acquires.
V_DInputKeyb::V_DInputKeyb(HINSTANCE inst, HWND wnd)
    : V_InputDevice("Keyboard"), instance(inst), window(wnd) {
  // When Open fails, the device stays null. IsBuffered then answers false and Acquire answers
  // DIERR_NOTINITIALIZED, so every later read returns at once.
  if (!input.Open("V_DInputKeyb::V_DInputKeyb()", instance, GUID_SysKeyboard, &c_dfDIKeyboard,
                  window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))
    return;
  RequestBufferSize(kMaxRecords);
  if (!FlushInputBuffer()) mout << "V_DInputKeyb::V_DInputKeyb() -> Cannot flush Input.\n";
  // With DISCL_FOREGROUND the device can be acquired only while its window is in front, so the
  // window is brought forward before the last step.
  SetForegroundWindow(window);
  input.AcquireOrReport("V_DInputKeyb::V_DInputKeyb() -> No se ha podido adquirir teclado.\n");
}

V_DInputKeyb::~V_DInputKeyb() = default;

bool V_DInputKeyb::Acquire() {
  bool fresh = false;
  const bool acquired = input.Acquire(&fresh);
  // The flag stays set until ReadInput consumes it, so several fresh acquisitions between two
  // reads lead to only one release pass.
  if (fresh) acquiredAfresh = true;
  return acquired;
}

void V_DInputKeyb::UnAcquire() { input.Unacquire(); }

// A polled device keeps no event buffer. A failed capability query also counts as unbuffered.
bool V_DInputKeyb::IsBuffered() {
  if (!input.device) return false;
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  if (FAILED(input.device->GetCapabilities(&caps))) return false;
  return !(caps.dwFlags & DIDC_POLLEDDEVICE);
}

void V_DInputKeyb::RequestBufferSize(unsigned int n) {
  // bufferSize stays 0 when any step fails, so ReadInput then asks for zero records.
  bufferSize = 0;
  if (!IsBuffered()) {
    mout << "V_DInputKeyb::RequestBufferSize -> The keyboard does not suppot buffering.";
    return;
  }
  // A read takes at most kMaxRecords records: never ask for more.
  DIPROPDWORD property{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE},
                       std::min<unsigned int>(n, kMaxRecords)};
  HRESULT hr = input.device->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
  if (FAILED(hr)) {
    PrintDInputError(hr);
    return;
  }
  hr = input.device->GetProperty(DIPROP_BUFFERSIZE, &property.diph);
  if (FAILED(hr)) {
    PrintDInputError(hr);
    return;
  }
  // The granted size is capped again. For example, n = 1000 asks for 256, and a device that grants
  // 128 leaves 128.
  bufferSize = std::min<uint32_t>(property.dwData, kMaxRecords);
}

bool V_DInputKeyb::FlushInputBuffer() {
  if (!Acquire()) return false;
  // A null buffer with the largest count drains the device's buffer without returning records. The
  // Acquire above may set acquiredAfresh, but the first read then finds no key reported down and
  // releases nothing.
  DWORD count = 4294967295u;
  const HRESULT hr = input.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0);
  if (FAILED(hr)) {
    PrintDInputError(hr);
    return false;
  }
  // DI_BUFFEROVERFLOW is a success code, so it is logged but the flush still counts.
  if (hr == DI_BUFFEROVERFLOW) mout << "V_DInputKeyb::FlushInputBuffer() -> DI_BUFFEROVERFLOW\n";
  return true;
}

int V_DInputKeyb::LookupInputCode(const char* name) {
  if (!name) return -1;
  for (const KeyName& row : KeyNameTable)
    if (std::strcmp(row.name, name) == 0) return row.code;
  return -1;
}

// An unknown or null name gives -1, as in LookupInputCode, and is also written to mout. A null
// name prints as "(null)".
int V_DInputKeyb::GetInputCode(const char* name) {
  const int code = LookupInputCode(name);
  if (code == -1) mout << vararg("Error: C\xF3" "digo de teclado desconocido: %s \n", name ? name : "(null)");
  return code;
}

const char* V_DInputKeyb::GetInputName(int code) {
  for (const KeyName& row : KeyNameTable)
    if (row.code == code) return row.name;
  return nullptr;
}

// The value comes from the reader's register for the key's name, not from the device. With no
// reader, or no register for that name, the result is 0.
float V_DInputKeyb::GetInputValue(int code) {
  if (!reader) return 0.0f;
  const int reg = reader->GetRegCode(GetInputName(code));
  return reg == -1 ? 0.0f : reader->GetValue(reg);
}

bool V_DInputKeyb::TestInputState(int key, unsigned int state) {
  V_ASSERT(key>=0);
  V_ASSERT(key<256);
  if (!reader) return false;
  // The state test belongs to the reader's register for the key's name. Without a reader or a
  // register, the answer is false.
  const int reg = reader->GetRegCode(GetInputName(key));
  return reg != -1 && reader->TestState(reg, static_cast<int>(state));
}

const char* V_DInputKeyb::FirstActiveInput() {
  if (!Acquire()) return nullptr;
  // This reads the immediate state, not the buffered records, into the shared g_keyState. The scan
  // returns the name for the lowest code whose high bit is set.
  const HRESULT hr = input.device->GetDeviceState(sizeof g_keyState, g_keyState);
  if (FAILED(hr)) {
    PrintDInputError(hr);
    return nullptr;
  }
  for (int code = 0; code < 256; ++code)
    if (g_keyState[code] & 0x80) return GetInputName(code);
  return nullptr;
}

void V_DInputKeyb::ReleaseKeysLetGo(uint32_t time) {
  // When no key is reported down, the state query is skipped entirely.
  if (std::find(std::begin(reportedDown), std::end(reportedDown), 1) == std::end(reportedDown))
    return;
  uint8_t state[256];
  if (FAILED(input.device->GetDeviceState(sizeof state, state))) return;
  for (int code = 0; code < 256; ++code) {
    if (!reportedDown[code] || (state[code] & 0x80)) continue;
    // The flag is cleared before the release goes out, so each key is released only once per
    // press.
    reportedDown[code] = 0;
    const char* name = GetInputName(code);
    DispatchEvent(name, 0, 0.0f, 0);
    if (!reader || !name) continue;
    // Also while the read is stale: the key's state is at stake, not old input.
    const int reg = reader->GetRegCode(name);
    if (reg != -1) reader->ReleaseHeld(reg, time);
  }
}

void V_DInputKeyb::ReadInput(float dt) {
  if (!Acquire()) return;
  // Order: acquire, refresh the reader's provider with the tick count, release keys let go while
  // unacquired, then drain the buffer. The releases run before this frame's records set
  // reportedDown anew.
  const uint32_t now = GetTickCount();
  if (reader) reader->UpdateProvider(provider, now, dt);
  if (acquiredAfresh) {
    acquiredAfresh = false;
    ReleaseKeysLetGo(now);
  }
  // count is in-out: it goes in as the room requested and comes back as the number of records
  // written. The second min keeps the loop inside records whatever the device reports.
  DWORD count = std::min<uint32_t>(bufferSize, kMaxRecords);
  const HRESULT hr = input.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
  if (FAILED(hr)) {
    PrintDInputError(hr);
    return;
  }
  count = std::min<DWORD>(count, kMaxRecords);
  for (DWORD i = 0; i < count; ++i) {
    // A keyboard record's offset is the key code, and its high data bit is the press. Offsets of
    // 256 and up are dispatched but not tracked in reportedDown.
    const char* name = GetInputName(static_cast<int>(records[i].dwOfs));
    const unsigned int press = (records[i].dwData & 0x80) ? 1 : 0;
    if (records[i].dwOfs < 256) reportedDown[records[i].dwOfs] = static_cast<uint8_t>(press);
    DispatchEvent(name, press, 0.0f, 0);
    if (!reader || !name) continue;
    const int reg = reader->GetRegCode(name);
    // The state is stamped with the record's own time rather than now, so the reader sees when the
    // key changed.
    if (reg != -1) reader->SetState(reg, static_cast<int>(press), records[i].dwTimeStamp);
  }
}
