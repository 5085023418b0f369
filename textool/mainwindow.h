// What the texture tool's document and its processing workers need from the
// user-interface side: the active document, and the two update hints they
// send (a new result for the top pane, a new bitmap for the list view).
//
// The document and the workers call these from any thread; an implementation
// delivers the updates to its views on the user-interface thread. Everything
// handed over is owned by the receiver, so a worker never waits for a view.
#pragma once

#include <memory>
#include <string>

class CVtexDoc;
class V_BitMap;
class V_BitMap24;

class VtexMainWindow {
public:
  virtual ~VtexMainWindow() = default;

  // The main window's active document, or null.
  virtual CVtexDoc* GetActiveVtexDocument() = 0;
  // Hint 1000: a worker's source image and the result made from it.
  virtual void PostResult(std::unique_ptr<V_BitMap24> source, std::unique_ptr<V_BitMap> result) = 0;
  // Hint 1001: a bitmap was appended to the document with this name and
  // format name. The document calls it while it holds its bitmap list, so
  // rows arrive in the order of the list.
  virtual void PostNewBitmap(const std::string& name, const std::string& format) = 0;
};

// The application's main window; null while there is none. Set on the
// user-interface thread before any worker starts and cleared after the
// workers are joined.
void SetVtexMainWindow(VtexMainWindow* window);
VtexMainWindow* GetVtexMainWindow();

// The main window's active document when there is a main window and it has
// one, else null.
CVtexDoc* GetActiveVtexDoc();
