// The DirectInput stand-in (see dinput.h): the objects, the test hooks of
// dinput_test.h that reach into them, and the calls by which the display's
// source (dinput_source.h) hands them what the person does.
#include "platform/dinput/dinput.h"

#include "platform/dinput/dinput_display.h"
#include "platform/dinput/dinput_source.h"
#include "platform/dinput/dinput_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Emulates the DirectInput keyboard and mouse objects over one locked World shared by every object
// and hook. The display source feeds key, button, motion and focus events through the
// dinput::detail calls, which update the shared key and button arrays and push numbered records to
// every device of that kind. A program creates an IDirectInputA, then devices; each device needs
// its data format, cooperative level and, for buffered reads, a buffer size before Acquire, and
// reads pump the source first so pending events land. Every call is logged and may return a result
// forced through ForceResult, while the test hooks inject input and inspect the newest device of
// each kind.
const GUID GUID_SysKeyboard = {1};
const GUID GUID_SysMouse = {2};
const DIDATAFORMAT c_dfDIKeyboard = {256};
const DIDATAFORMAT c_dfDIMouse = {16};

namespace {

using dinput::detail::Source;
using dinput::test::Call;
using dinput::test::Device;

const char* DeviceName(Device d) { return d == Device::Keyboard ? "Keyboard" : "Mouse"; }

class SystemDevice;

// Everything the stand-in keeps, behind one lock: the display's events reach
// it on whichever thread pumps them while the program reads its devices. The
// lock is recursive because a read pumps the display on its own thread,
// which hands the events in here.
struct World {
  std::recursive_mutex mutex;
  std::vector<SystemDevice*> devices;  // live, in creation order
  // Counts SystemInput and SystemDevice objects not yet released, as read back by LiveObjects.
  int liveObjects = 0;
  HWND foreground = nullptr;
  // Indexed by DIK code: 0x80 while down, 0 while up; KeyChanged only writes codes 1..255.
  uint8_t keys[256] = {};
  // The four mouse buttons in the same 0x80/0 form, copied to byte 12 of a mouse state.
  uint8_t buttons[4] = {};
  // Indexed by the Device value and copied into a device when it is created, so SetPolled affects
  // only devices created afterwards.
  bool polled[2] = {};
  // Keyed by (device as int, call); the value is the result to return and how many more calls
  // receive it.
  std::map<std::pair<int, Call>, std::pair<HRESULT, int>> forced;
  std::vector<std::string> calls;
  // Shared by every record and incremented before use, so the first record gets 1.
  DWORD sequence = 0;
  const Source* source = nullptr;  // chosen at the first DirectInputCreateA
  bool injectedOnly = false;       // the headless source, whatever source is
};

World& TheWorld() {
  static World world;
  return world;
}

// Every entry point holds it throughout.
[[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() {
  return std::unique_lock<std::recursive_mutex>(TheWorld().mutex);
}

// The headless source: the foreground window is the one SetForegroundWindow
// named; nothing arrives but what tests inject.
bool HeadlessHasFocus(HWND window) { return TheWorld().foreground == window; }
void HeadlessPump() {}
void HeadlessHoldMouse(bool) {}
constexpr Source kHeadless = {"headless", HeadlessHasFocus, HeadlessPump, HeadlessHoldMouse};

// The display source is looked up on the first call, and the headless one is stored if it returns
// null. With injectedOnly set, the headless source is returned without replacing the stored
// choice, so clearing the flag brings the display source back.
const Source& TheSource() {
  World& w = TheWorld();
  if (!w.source) {
    w.source = dinput::detail::DisplaySource();
    if (!w.source) w.source = &kHeadless;
  }
  return w.injectedOnly ? kHeadless : *w.source;
}

void Record(const std::string& text) { TheWorld().calls.push_back(text); }

// A forced result for the call, when a test asked for one.
bool Forced(Device d, Call c, HRESULT* result) {
  // Each use decrements the count and drops the entry at zero. For example, times 2 forces two
  // calls and the third runs normally; times 0 or less still forces one call, because the count is
  // checked after decrementing.
  auto& forced = TheWorld().forced;
  auto it = forced.find({static_cast<int>(d), c});
  if (it == forced.end()) return false;
  *result = it->second.first;
  if (--it->second.second <= 0) forced.erase(it);
  return true;
}

class SystemDevice : public IDirectInputDeviceA {
public:
  // Registers in the shared list at once, so events reach it from creation, though Push drops them
  // until it is acquired.
  explicit SystemDevice(Device kind) : kind_(kind), polled_(TheWorld().polled[static_cast<int>(kind)]) {
    TheWorld().devices.push_back(this);
    ++TheWorld().liveObjects;
  }

  // Deletes on every call and returns 0, whatever was acquired; a held pointer is released before
  // the object goes.
  uint32_t Release() override {
    const auto held = Lock();
    Record(std::string(DeviceName(kind_)) + ".Release");
    HoldPointer(false);
    auto& devices = TheWorld().devices;
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
    --TheWorld().liveObjects;
    delete this;
    return 0;
  }

  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    const auto held = Lock();
    Record(Name() + ".GetCapabilities");
    HRESULT forced;
    if (Forced(kind_, Call::GetCapabilities, &forced)) return forced;
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    caps->dwFlags = DIDC_ATTACHED | (polled_ ? DIDC_POLLEDDEVICE : 0);
    caps->dwButtons = kind_ == Device::Mouse ? 4 : 0;
    caps->dwAxes = kind_ == Device::Mouse ? 3 : 0;
    return DI_OK;
  }

  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    const auto held = Lock();
    Record(Name() + ".SetDataFormat");
    HRESULT forced;
    if (Forced(kind_, Call::SetDataFormat, &forced)) return forced;
    const DIDATAFORMAT* expected = kind_ == Device::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse;
    // Compared by address, so only the library's own format object for this kind passes; a copy
    // with equal contents is rejected.
    if (format != expected) return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    const auto held = Lock();
    Record(Name() + ".SetCooperativeLevel(" + std::to_string(flags) + ")");
    HRESULT forced;
    if (Forced(kind_, Call::SetCooperativeLevel, &forced)) return forced;
    const bool exclusive = flags & DISCL_EXCLUSIVE, nonexclusive = flags & DISCL_NONEXCLUSIVE;
    const bool fore = flags & DISCL_FOREGROUND, back = flags & DISCL_BACKGROUND;
    // Exactly one of exclusive/nonexclusive and one of foreground/background must be set: both or
    // neither of a pair makes the two flags equal and fails.
    if (exclusive == nonexclusive || fore == back || !IsWindow(window)) return DIERR_INVALIDPARAM;
    window_ = window;
    level_ = flags;
    return DI_OK;
  }

  HRESULT SetProperty(DIProperty property, const DIPROPHEADER* header) override {
    const auto held = Lock();
    const auto* p = reinterpret_cast<const DIPROPDWORD*>(header);
    // The header is read as a DIPROPDWORD for the log before validation, hence the null check
    // here.
    Record(Name() + ".SetProperty(BufferSize, " + (p ? std::to_string(p->dwData) : "null") + ")");
    HRESULT forced;
    if (Forced(kind_, Call::SetProperty, &forced)) return forced;
    if (!ValidHeader(property, header)) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_UNSUPPORTED;  // only while unacquired
    // The queue is empty while unacquired, since Push drops records then and Unacquire and Lose
    // clear it, so a new size needs no trimming.
    bufferSize_ = p->dwData;
    return DI_OK;
  }

  HRESULT GetProperty(DIProperty property, DIPROPHEADER* header) override {
    const auto held = Lock();
    Record(Name() + ".GetProperty(BufferSize)");
    HRESULT forced;
    if (Forced(kind_, Call::GetProperty, &forced)) return forced;
    if (!ValidHeader(property, header)) return DIERR_INVALIDPARAM;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = bufferSize_;
    return DI_OK;
  }

  HRESULT Acquire() override {
    const auto held = Lock();
    Record(Name() + ".Acquire");
    HRESULT forced;
    if (Forced(kind_, Call::Acquire, &forced)) return forced;
    if (!formatSet_) return DIERR_INVALIDPARAM;
    // Pumping first lets waiting display events, focus changes among them, arrive before the focus
    // check.
    TheSource().pump();
    if (!MayHaveInput()) return DIERR_OTHERAPPHASPRIO;
    // Reacquiring leaves the queue and the pointer hold as they are.
    if (acquired_) return DI_NOEFFECT;
    acquired_ = true;
    // Ends the DIERR_INPUTLOST state that Lose set.
    lost_ = false;
    HoldPointer(kind_ == Device::Mouse && (level_ & DISCL_EXCLUSIVE) && (level_ & DISCL_FOREGROUND));
    return DI_OK;
  }

  HRESULT Unacquire() override {
    const auto held = Lock();
    Record(Name() + ".Unacquire");
    HRESULT forced;
    if (Forced(kind_, Call::Unacquire, &forced)) return forced;
    // lost_ stays set, so a lost device keeps failing reads with DIERR_INPUTLOST until it is
    // acquired again.
    acquired_ = false;
    records_.clear();
    HoldPointer(false);
    return DI_OK;
  }

  HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                        DWORD flags) override {
    const auto held = Lock();
    Record(Name() + ".GetDeviceData");
    HRESULT forced;
    // A forced failure zeroes *count and returns, and a forced success returns without reading; a
    // forced DI_BUFFEROVERFLOW instead marks overflow and falls through, so real records still
    // come back with that result.
    if (Forced(kind_, Call::GetDeviceData, &forced)) {
      if (count && FAILED(forced)) *count = 0;
      if (forced != DI_BUFFEROVERFLOW) return forced;
      overflow_ = true;
    }
    if (!count || recordSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
    TheSource().pump();
    // Checked before acquired_ because Lose clears both, and a lost device must report the loss.
    if (lost_) {
      *count = 0;
      return DIERR_INPUTLOST;
    }
    if (!acquired_) {
      *count = 0;
      return DIERR_NOTACQUIRED;
    }
    if (bufferSize_ == 0) {
      *count = 0;
      return DIERR_NOTBUFFERED;
    }
    DWORD n = 0;
    // Hands out at most *count records, oldest first; with 5 queued and *count 3, three return and
    // two stay. A null data buffer still removes them.
    while (n < *count && !records_.empty()) {
      if (data) data[n] = records_.front();
      records_.pop_front();
      ++n;
    }
    *count = n;
    // An overflow is reported once, on the next read, then cleared.
    const bool overflowed = overflow_;
    overflow_ = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
  }

  HRESULT GetDeviceState(DWORD size, void* state) override {
    const auto held = Lock();
    Record(Name() + ".GetDeviceState");
    HRESULT forced;
    if (Forced(kind_, Call::GetDeviceState, &forced)) return forced;
    const DWORD expected = kind_ == Device::Keyboard ? 256 : 16;
    if (!state || size != expected) return DIERR_INVALIDPARAM;
    TheSource().pump();
    if (lost_) return DIERR_INPUTLOST;
    if (!acquired_) return DIERR_NOTACQUIRED;
    // A mouse state is three int32 axes in bytes 0..11 followed by the four buttons in bytes
    // 12..15.
    std::memset(state, 0, size);
    if (kind_ == Device::Keyboard) {
      std::memcpy(state, TheWorld().keys, 256);
    } else {
      // The axes are relative: the movement since the last state read.
      std::memcpy(state, motion_, sizeof motion_);
      std::memset(motion_, 0, sizeof motion_);
      std::memcpy(static_cast<uint8_t*>(state) + 12, TheWorld().buttons, 4);
    }
    return DI_OK;
  }

  // --- for the hooks ---
  Device Kind() const { return kind_; }
  void Push(const DIDEVICEOBJECTDATA& record) {
    if (!acquired_) return;
    // A full queue drops the new record rather than an old one and flags overflow; with a buffer
    // size of 0 every record is dropped that way.
    if (records_.size() >= bufferSize_) {
      overflow_ = true;
      return;
    }
    records_.push_back(record);
  }
  // Reads fail with DIERR_INPUTLOST until Acquire succeeds again.
  void Lose() {
    acquired_ = false;
    lost_ = true;
    records_.clear();
    HoldPointer(false);
  }
  // A foreground device whose window lost the focus loses its input.
  void CheckFocus() {
    if (acquired_ && !MayHaveInput()) Lose();
  }
  void SetOverflow() { overflow_ = true; }
  // Movement on axis 0 (x), 1 (y) or 2 (the wheel) for the next state read.
  void AddMotion(int axis, int32_t delta) {
    // Motion gathers only while acquired, so movement before Acquire never shows in a state read.
    if (acquired_) motion_[axis] += delta;
  }
  bool Acquired() const { return acquired_; }
  DWORD Level() const { return level_; }
  DWORD Buffer() const { return bufferSize_; }

private:
  std::string Name() const { return DeviceName(kind_); }
  bool MayHaveInput() const {
    return !(level_ & DISCL_FOREGROUND) || TheSource().hasFocus(window_);
  }
  // Remembers the last request so the source's holdMouse is called only when the hold actually
  // changes.
  void HoldPointer(bool on) {
    if (on == holdsPointer_) return;
    holdsPointer_ = on;
    TheSource().holdMouse(on);
  }
  // Only DIPROP_BUFFERSIZE on the whole device, with both sizes exact, is accepted.
  static bool ValidHeader(DIProperty property, const DIPROPHEADER* header) {
    return property == DIPROP_BUFFERSIZE && header && header->dwSize == sizeof(DIPROPDWORD) &&
           header->dwHeaderSize == sizeof(DIPROPHEADER) && header->dwHow == DIPH_DEVICE &&
           header->dwObj == 0;
  }

  Device kind_;
  bool polled_;
  bool formatSet_ = false;
  bool acquired_ = false;
  bool lost_ = false;
  bool overflow_ = false;
  bool holdsPointer_ = false;  // an exclusive foreground mouse, acquired
  HWND window_ = nullptr;
  DWORD level_ = 0;
  DWORD bufferSize_ = 0;
  int32_t motion_[3] = {};  // a mouse's x, y and wheel since the last state read
  std::deque<DIDEVICEOBJECTDATA> records_;
};

class SystemInput : public IDirectInputA {
public:
  SystemInput() {
    const auto held = Lock(); ++TheWorld().liveObjects; }
  uint32_t Release() override {
    const auto held = Lock();
    Record("DirectInput.Release");
    --TheWorld().liveObjects;
    delete this;
    return 0;
  }
  // A GUID matches by address or by data1 alone. An unknown GUID is logged as "?" and gets
  // DIERR_NOINTERFACE without consulting forced results.
  HRESULT CreateDevice(const GUID& guid, IDirectInputDeviceA** device, void*) override {
    const auto held = Lock();
    const bool keyboard = &guid == &GUID_SysKeyboard || guid.data1 == GUID_SysKeyboard.data1;
    const bool mouse = &guid == &GUID_SysMouse || guid.data1 == GUID_SysMouse.data1;
    const Device kind = keyboard ? Device::Keyboard : Device::Mouse;
    Record(std::string("DirectInput.CreateDevice(") + (keyboard ? "Keyboard" : mouse ? "Mouse" : "?") +
           ")");
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    HRESULT forced;
    if ((keyboard || mouse) && Forced(kind, Call::CreateDevice, &forced)) return forced;
    if (!keyboard && !mouse) return DIERR_NOINTERFACE;
    *device = new SystemDevice(kind);
    return DI_OK;
  }
};

// Scans from the end of the creation-ordered list, so the newest live device of the kind wins.
SystemDevice* Latest(Device kind) {
  auto& devices = TheWorld().devices;
  for (auto it = devices.rbegin(); it != devices.rend(); ++it)
    if ((*it)->Kind() == kind) return *it;
  return nullptr;
}

}  // namespace

extern "C" {

HRESULT DirectInputCreateA(HINSTANCE, DWORD version, IDirectInputA** object, void*) {
  const auto held = Lock();
  // Fixes the source choice on the first creation, before any device exists.
  TheSource();
  char text[48];
  std::snprintf(text, sizeof text, "DirectInputCreateA(0x%x)", static_cast<unsigned>(version));
  Record(text);
  if (!object) return DIERR_INVALIDPARAM;
  *object = nullptr;
  HRESULT forced;
  // The keyboard entry is tried first and the mouse entry only without one, so a call consumes at
  // most one forced result.
  if (Forced(Device::Keyboard, Call::Create, &forced) || Forced(Device::Mouse, Call::Create, &forced))
    return forced;
  // Only the exact DIRECTINPUT_VERSION_3 value is accepted.
  if (version != DIRECTINPUT_VERSION_3) return DIERR_NOTINITIALIZED;
  *object = new SystemInput;
  return DI_OK;
}

// Only the headless source reads this window for focus.
BOOL SetForegroundWindow(HWND window) {
  const auto held = Lock();
  if (!IsWindow(window)) return 0;
  TheWorld().foreground = window;
  return 1;
}

HWND GetForegroundWindow() {
  const auto held = Lock();
  return TheWorld().foreground;
}

const char* DInput_SourceName() {
  const auto held = Lock();
  return TheSource().name;
}

}  // extern "C"

namespace dinput::detail {

namespace {
// Every device of the kind gets one record with one sequence number; each device's Push decides
// whether to keep it.
void PushToAll(Device device, DWORD offset, DWORD data) {
  DIDEVICEOBJECTDATA record{offset, data, timeGetTime(), ++TheWorld().sequence};
  for (SystemDevice* d : TheWorld().devices)
    if (d->Kind() == device) d->Push(record);
}
}  // namespace

// The key array changes even with no device acquired, so a state read after a later Acquire still
// sees keys held before it.
void KeyChanged(int dik, bool down) {
  const auto held = Lock();
  if (TheWorld().injectedOnly || dik <= 0 || dik > 255) return;
  TheWorld().keys[dik] = down ? 0x80 : 0;
  PushToAll(Device::Keyboard, static_cast<DWORD>(dik), down ? 0x80 : 0x00);
}

namespace {
void AddMotion(int axis, int delta) {
  for (SystemDevice* d : TheWorld().devices)
    if (d->Kind() == Device::Mouse) d->AddMotion(axis, delta);
}
}  // namespace

// Records go out only for a nonzero axis. A negative delta is stored as its two's-complement
// DWORD, so -3 becomes 0xFFFFFFFD.
void MouseMoved(int dx, int dy) {
  const auto held = Lock();
  if (TheWorld().injectedOnly) return;
  AddMotion(0, dx);
  AddMotion(1, dy);
  if (dx) PushToAll(Device::Mouse, DIMOFS_X, static_cast<DWORD>(dx));
  if (dy) PushToAll(Device::Mouse, DIMOFS_Y, static_cast<DWORD>(dy));
}

void MouseButtonChanged(int button, bool down) {
  const auto held = Lock();
  if (TheWorld().injectedOnly || button < 0 || button > 3) return;
  TheWorld().buttons[button] = down ? 0x80 : 0;
  // Buttons 0..3 map to consecutive offsets from DIMOFS_BUTTON0.
  PushToAll(Device::Mouse, DIMOFS_BUTTON0 + static_cast<DWORD>(button), down ? 0x80 : 0x00);
}

void WheelTurned(int delta) {
  const auto held = Lock();
  if (TheWorld().injectedOnly) return;
  AddMotion(2, delta);
  if (delta) PushToAll(Device::Mouse, DIMOFS_Z, static_cast<DWORD>(delta));
}

void FocusChanged() {
  const auto held = Lock();
  if (TheWorld().injectedOnly) return;
  // A copy: losing the input frees the pointer, which may pump no events but
  // must not see the list change under it.
  const std::vector<SystemDevice*> devices = TheWorld().devices;
  for (SystemDevice* d : devices) d->CheckFocus();
}

}  // namespace dinput::detail

namespace dinput::test {

// Devices, the live count, the sequence, the source choice and injectedOnly are left as they are.
void Reset() {
  const auto held = Lock();
  World& w = TheWorld();
  w.foreground = nullptr;
  std::memset(w.keys, 0, sizeof w.keys);
  std::memset(w.buttons, 0, sizeof w.buttons);
  w.polled[0] = w.polled[1] = false;
  w.forced.clear();
  w.calls.clear();
}

void UseInjectedInputOnly(bool on) {
  const auto held = Lock();
  TheWorld().injectedOnly = on;
}

// Works in injected-only mode too, unlike the dinput::detail calls, and stamps the caller's time.
void InjectRecordAt(Device device, DWORD offset, DWORD data, DWORD time) {
  const auto held = Lock();
  DIDEVICEOBJECTDATA record{offset, data, time, ++TheWorld().sequence};
  for (SystemDevice* d : TheWorld().devices)
    if (d->Kind() == device) d->Push(record);
}

void InjectRecord(Device device, DWORD offset, DWORD data) {
  InjectRecordAt(device, offset, data, GetTickCount());
}

// Changes only the state array; no record is pushed, so buffered readers see nothing.
void SetKeyState(int code, bool down) {
  const auto held = Lock();
  if (code >= 0 && code < 256) TheWorld().keys[code] = down ? 0x80 : 0;
}

void SetMouseButton(int button, bool down) {
  const auto held = Lock();
  if (button >= 0 && button < 4) TheWorld().buttons[button] = down ? 0x80 : 0;
}

void LoseInput(Device device) {
  const auto held = Lock();
  for (SystemDevice* d : TheWorld().devices)
    if (d->Kind() == device) d->Lose();
}

void Overflow(Device device) {
  const auto held = Lock();
  for (SystemDevice* d : TheWorld().devices)
    if (d->Kind() == device) d->SetOverflow();
}

// Replaces any earlier entry for the same device and call.
void ForceResult(Device device, Call call, HRESULT result, int times) {
  const auto held = Lock();
  TheWorld().forced[{static_cast<int>(device), call}] = {result, times};
}

void SetPolled(Device device, bool polled) {
  const auto held = Lock();
  TheWorld().polled[static_cast<int>(device)] = polled;
}

// Only the newest device of the kind is looked at; older ones are ignored.
bool IsAcquired(Device device) {
  const auto held = Lock();
  const SystemDevice* d = Latest(device);
  return d && d->Acquired();
}

DWORD CooperativeLevel(Device device) {
  const auto held = Lock();
  const SystemDevice* d = Latest(device);
  return d ? d->Level() : 0;
}

DWORD BufferSize(Device device) {
  const auto held = Lock();
  const SystemDevice* d = Latest(device);
  return d ? d->Buffer() : 0;
}

int LiveObjects() {
  const auto held = Lock();
  return TheWorld().liveObjects;
}

// Swapping leaves the log empty for the next batch.
std::vector<std::string> TakeCalls() {
  const auto held = Lock();
  std::vector<std::string> calls;
  calls.swap(TheWorld().calls);
  return calls;
}

}  // namespace dinput::test
