/*
 * Keeps the main window in an atomic pointer that any thread may read, and reaches the active
 * document through it.
 */
#include "textool/mainwindow.h"

#include <atomic>

namespace {

std::atomic<VtexMainWindow*> mainWindow{nullptr};

}  // namespace

void SetVtexMainWindow(VtexMainWindow* window) { mainWindow.store(window, std::memory_order_release); }

VtexMainWindow* GetVtexMainWindow() { return mainWindow.load(std::memory_order_acquire); }

CVtexDoc* GetActiveVtexDoc() {
  // Loaded once, so the window cannot be cleared between the null check and the call.
  VtexMainWindow* window = GetVtexMainWindow();
  return window ? window->GetActiveVtexDocument() : nullptr;
}
