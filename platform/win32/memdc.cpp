// Memory contexts and the bitmaps drawn in them. A memory context keeps its
// own drawing state and the bitmap selected into it; the drawing calls of
// paint.cpp find both here and draw into the bitmap's pixels as they draw
// into a top-level window's canvas. Everything here is guarded by the
// state's mutex.
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <algorithm>
#include <map>

namespace win32::detail {
namespace {

// Keeps memory device contexts and compatible bitmaps in two handle-keyed maps, handing out
// handles by counting up in steps of 0x10 from fixed bases. Each context records its drawing state
// and its selected bitmap; a fresh context holds the shared 1 x 1 stock bitmap.
// MemoryContextLocked and SelectBitmapLocked expect the caller to hold the state mutex, while the
// exported calls lock it themselves. A bitmap other than the stock one sits in at most one context
// at a time, and a selected bitmap cannot be deleted.
constexpr uintptr_t kContextBase = 0x40000000;
constexpr uintptr_t kBitmapBase = 0x48000000;  // the stock 1 x 1 bitmap; others follow
constexpr int64_t kMostPixels = int64_t{1} << 28;  // 1 GiB of pixels

struct Bitmap {
  display::Canvas canvas;
  HDC selectedInto = nullptr;  // never set for the stock bitmap, which any context may hold
};

struct MemoryContext {
  DrawState draw;
  uintptr_t bitmap = kBitmapBase;
};

// nextBitmap starts one step past the stock handle, which is created on first use.
struct Memory {
  std::map<uintptr_t, MemoryContext> contexts;
  std::map<uintptr_t, Bitmap> bitmaps;
  uintptr_t nextContext = kContextBase;
  uintptr_t nextBitmap = kBitmapBase + 0x10;
};

// Built once and never freed. The stock bitmap is inserted here, so the default bitmap of every
// context exists for bitmaps.at().
Memory& GetMemoryLocked() {
  static auto* memory = [] {
    auto* m = new Memory;
    m->bitmaps[kBitmapBase].canvas.Resize(1, 1, 0);
    return m;
  }();
  return *memory;
}

uintptr_t Value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

// Returns false when dc is not a memory context, for example a window handle; otherwise it fills
// both pointers.
bool MemoryContextLocked(HDC dc, DrawState** draw, display::Canvas** canvas) {
  Memory& m = GetMemoryLocked();
  auto context = m.contexts.find(Value(dc));
  if (context == m.contexts.end()) return false;
  *draw = &context->second.draw;
  *canvas = &m.bitmaps.at(context->second.bitmap).canvas;
  return true;
}

// Returns false only when object is not a bitmap. Otherwise it returns true: previous stays null
// when dc is not a memory context or the bitmap is held by another context, and holds the old
// bitmap's handle on success.
bool SelectBitmapLocked(HDC dc, HGDIOBJ object, HGDIOBJ* previous) {
  Memory& m = GetMemoryLocked();
  auto bitmap = m.bitmaps.find(Value(object));
  if (bitmap == m.bitmaps.end()) return false;
  *previous = nullptr;
  auto context = m.contexts.find(Value(dc));
  if (context == m.contexts.end()) return true;  // only memory contexts hold bitmaps
  const bool stock = bitmap->first == kBitmapBase;
  // The stock bitmap may be held by many contexts at once, any other bitmap by one only. Selecting
  // it again into the same dc is allowed.
  if (!stock && bitmap->second.selectedInto && bitmap->second.selectedInto != dc) return true;
  const uintptr_t old = context->second.bitmap;
  // The old bitmap is released before the new one is claimed, so selecting the same bitmap again
  // ends with it still marked as held.
  if (old != kBitmapBase) m.bitmaps.at(old).selectedInto = nullptr;
  context->second.bitmap = bitmap->first;
  if (!stock) bitmap->second.selectedInto = dc;
  *previous = reinterpret_cast<HGDIOBJ>(old);
  return true;
}

bool DeleteBitmap(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  auto bitmap = m.bitmaps.find(Value(object));
  // The stock bitmap and a bitmap still selected into a context are refused with false.
  if (bitmap == m.bitmaps.end() || bitmap->first == kBitmapBase || bitmap->second.selectedInto) {
    return false;
  }
  m.bitmaps.erase(bitmap);
  return true;
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

HDC CreateCompatibleDC(HDC dc) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  // dc may be null, a window or another memory context; anything else fails. The new context takes
  // nothing from dc.
  if (dc && !FindLocked(reinterpret_cast<HWND>(dc)) && !m.contexts.count(Value(dc))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uintptr_t handle = m.nextContext;
  m.nextContext += 0x10;
  m.contexts.emplace(handle, MemoryContext{});
  return reinterpret_cast<HDC>(handle);
}

BOOL DeleteDC(HDC dc) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  auto context = m.contexts.find(Value(dc));
  if (context == m.contexts.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Frees the selected bitmap for deletion or selection elsewhere; the bitmap itself is kept.
  if (context->second.bitmap != kBitmapBase) {
    m.bitmaps.at(context->second.bitmap).selectedInto = nullptr;
  }
  m.contexts.erase(context);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Widened to 64 bits, so 100000 x 100000 (10^10) is compared without int overflow and fails.
  if (static_cast<int64_t>(width) * height > kMostPixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // An empty size gives a bitmap of one pixel, as the platform does.
  if (width == 0 || height == 0) width = height = 1;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  const uintptr_t handle = m.nextBitmap;
  m.nextBitmap += 0x10;
  // operator[] creates the entry. Handles only grow, so the entry is always new, and its pixels
  // start as 0.
  m.bitmaps[handle].canvas.Resize(width, height, 0x000000);
  return reinterpret_cast<HBITMAP>(handle);
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  auto bitmap = m.bitmaps.find(Value(object));
  if (bitmap == m.bitmaps.end()) return 0;
  // A null buffer asks for the size needed.
  if (!out) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  const display::Canvas& canvas = bitmap->second.canvas;
  BITMAP description{};
  description.bmWidth = canvas.width;
  description.bmHeight = canvas.height;
  // Four bytes per pixel with no row padding, matching 32 bits per pixel.
  description.bmWidthBytes = canvas.width * 4;
  description.bmPlanes = 1;
  description.bmBitsPixel = 32;
  *static_cast<BITMAP*>(out) = description;
  return sizeof(BITMAP);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  if (!info) return 0;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  auto it = m.bitmaps.find(Value(bitmap));
  if (it == m.bitmaps.end()) return 0;
  const display::Canvas& canvas = it->second.canvas;
  BITMAPINFOHEADER& header = info->bmiHeader;
  // Without bits the call only fills the header, as bottom-up (positive height) 32-bit rows; a 10
  // x 3 bitmap gives biSizeImage 120.
  if (!bits) {
    header.biWidth = canvas.width;
    header.biHeight = canvas.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(canvas.width) * 4 * static_cast<DWORD>(canvas.height);
    return canvas.height;
  }
  // Only 32-bit uncompressed rows of the bitmap's own width are copied, and start must lie inside
  // the bitmap.
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth != canvas.width ||
      start >= static_cast<UINT>(canvas.height)) {
    return 0;
  }
  const bool topDown = header.biHeight < 0;
  const UINT rows = std::min(lines, static_cast<UINT>(canvas.height) - start);
  auto* out = static_cast<uint32_t*>(bits);
  for (UINT i = 0; i < rows; ++i) {
    const int at = static_cast<int>(start + i);
    const int row = topDown ? at : canvas.height - 1 - at;
    std::copy_n(canvas.pixels.data() + static_cast<size_t>(row) * canvas.width, canvas.width,
                out + static_cast<size_t>(i) * canvas.width);
  }
  return static_cast<int>(rows);
}

}  // extern "C"

namespace win32::test {

// Copies the pixels out under the lock; an unknown handle gives an empty vector.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Memory& m = GetMemoryLocked();
  auto it = m.bitmaps.find(Value(bitmap));
  return it == m.bitmaps.end() ? std::vector<uint32_t>{} : it->second.canvas.pixels;
}

}  // namespace win32::test
