// The user-interface thread's queue of posted calls, carried by the
// window-system stand-in's thread queues.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The private message whose lParam carries a heap-allocated std::function<void()>* from
// AfxPostCall to CallProc.
constexpr UINT kRunCall = WM_USER + 0x3A1;
std::atomic<HWND> callWindow{nullptr};
std::atomic<DWORD> uiThread{0};
std::atomic<int> pendingCalls{0};
// Per-thread total of calls run, so AfxPumpMessages can report how many ran during one pump by
// taking the difference.
thread_local int callsRun = 0;

LRESULT CALLBACK CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCall) {
    // The posted function is owned from here on; the unique_ptr deletes it after it runs, or if it
    // throws.
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    pendingCalls.fetch_sub(1);
    ++callsRun;
    (*call)();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void AfxSetUiThread() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CallProc;
    wc.lpszClassName = "VeltoMfcCalls";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  // A second call destroys the previous call window, so posted calls reach only the latest
  // user-interface thread.
  HWND old = callWindow.exchange(nullptr);
  if (old && IsWindow(old)) DestroyWindow(old);
  uiThread.store(GetCurrentThreadId());
  callWindow.store(CreateWindowExA(0, "VeltoMfcCalls", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                   nullptr, nullptr, nullptr));
}

bool AfxIsUiThread() { return uiThread.load() == GetCurrentThreadId(); }

void AfxPostCall(std::function<void()> call) {
  HWND target = callWindow.load();
  if (!target) return;  // no user-interface thread to take it
  auto* held = new std::function<void()>(std::move(call));
  // Counted before posting, so CallProc's decrement can never come first and take the count below
  // zero; a failed post undoes it.
  pendingCalls.fetch_add(1);
  if (!PostMessageA(target, kRunCall, 0, reinterpret_cast<LPARAM>(held))) {
    // The user-interface thread is gone: the call is dropped.
    pendingCalls.fetch_sub(1);
    delete held;
  }
}

int AfxPumpMessages() {
  const int before = callsRun;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is skipped rather than ending the loop, so the whole queue is always drained.
    if (msg.message == WM_QUIT) continue;
    if (mfc::internal::IsModalDialogMessage(&msg)) continue;
    // A frame sees the messages of its windows first (its accelerators).
    CWnd* target = mfc::internal::FrameworkWindowOf(msg.hwnd);
    CFrameWnd* frame = target ? target->GetTopLevelFrame() : nullptr;
    if (frame && frame->PreTranslateMessage(&msg)) continue;
    DispatchMessageA(&msg);
  }
  // Only kRunCall messages dispatched on this thread count; other dispatched messages do not.
  return callsRun - before;
}

int AfxPendingCalls() { return pendingCalls.load(); }
