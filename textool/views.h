// The texture tool's window: the main frame with its two splitters, the top
// pane (the last source image and its result side by side), the list of the
// document's bitmaps and the bitmap picked in it; and the update hints
// 1000 to 1003 with their hint objects.
//
// Views run on the user-interface thread only. The document and the workers
// reach them through the main frame's VtexMainWindow side, which hands each
// hint, with owned copies of its data, to that thread.
#pragma once

#include "platform/mfc/mfc.h"
#include "textool/mainwindow.h"

#include <memory>
#include <mutex>

class CVtexDoc;
class V_BitMap;
class V_BitMap24;

enum VtexHint : int {
  kHintResult = 1000,
  kHintNewBitmap = 1001,
  kHintSelectBitmap = 1002,
  kHintRenameBitmap = 1003,
};

// None of the hint objects owns what it points to; each lives while its hint
// is delivered.
class CResultHint : public CObject {
public:
  CResultHint(V_BitMap24* s, V_BitMap* r) : source(s), result(r) {}
  V_BitMap24* source;
  V_BitMap* result;
  // Owners of the two that the view may keep (a worker's result), to show
  // more of them when its pane grows; null: the view keeps nothing.
  std::shared_ptr<V_BitMap24> keptSource;
  std::shared_ptr<V_BitMap> keptResult;
};
class CNewBitmapHint : public CObject {
public:
  CNewBitmapHint(const char* n, const char* f) : name(n), format(f) {}
  const char* name;
  const char* format;
};
class CSelectBitmapHint : public CObject {
public:
  explicit CSelectBitmapHint(int i) : index(i) {}
  int index;
};
class CRenameBitmapHint : public CObject {
public:
  CRenameBitmapHint(const char* n, int i) : name(n), index(i) {}
  const char* name;
  int index;
};

// The top pane.
class CVtexView : public CView {
public:
  ~CVtexView() override;
  CVtexDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void SendHint(int hint, CObject* hintObject) { OnUpdate(nullptr, hint, hintObject); }
  // Both draw only while the application's show-bitmaps flag is set, and
  // only the part of the picture that the pane has room for (the source at
  // its left edge, the result at x 260): showing a picture costs what the
  // pane shows, whatever its size.
  void DrawSource(V_BitMap24* image);
  void ShowBitMap(V_BitMap* bitmap);
  // A pane that grew shows more of the pictures of a result it kept.
  void OnSize() override;

  CDC sourceDC;
  CDC resultDC;

private:
  CSize SourceRoom() const;
  CSize ResultRoom() const;
  void DrawSourceFor(const V_BitMap24& image, CSize room);
  void ShowBitMapFor(const V_BitMap& bitmap, CSize room);
  std::shared_ptr<V_BitMap24> keptSource;
  std::shared_ptr<V_BitMap> keptResult;
  CSize sourceDrawnFor{0, 0}, resultDrawnFor{0, 0};  // the room each was drawn for
};

// The bitmap list: one row per bitmap of the document, "Nombre" and "Formato".
class CCurrentBitmapsListView : public CListView {
public:
  CVtexDoc* GetDocument() const;
  int OnCreate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void SendHint(int hint, CObject* hintObject) { OnUpdate(nullptr, hint, hintObject); }
  // Double-click and Enter: hint 1002 with the first selected row.
  void SelectCurrent(NMHDR* header, LRESULT* result);

protected:
  void OnDblClk(NMHDR* header, LRESULT* result) override { SelectCurrent(header, result); }
  void OnReturn(NMHDR* header, LRESULT* result) override { SelectCurrent(header, result); }
  void OnEndLabelEdit(NMHDR* header, LRESULT* result) override;
  void OnKeyDown(NMHDR* header, LRESULT* result) override;
};

// The bitmap picked in the list.
class CCurrentBitmapView : public CView {
public:
  ~CCurrentBitmapView() override;
  CVtexDoc* GetDocument() const;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  // Draws only the part of the bitmap that the pane has room for.
  void ShowBitMap(V_BitMap* bitmap);
  // A pane that grew shows more of the picked bitmap.
  void OnSize() override;

  CDC bitmapDC;

private:
  int pickedIndex = -1;  // the document's bitmap shown, -1 for none
  CSize drawnFor{0, 0};  // the room it was drawn for
};

// The bottom pane: the list beside the picked bitmap.
class CCurrentBitmapsFrame : public CFrameWnd {
public:
  BOOL OnCreateClient(CCreateContext* context) override;
  void ForwardHint(int hint, CObject* hintObject);
  CCurrentBitmapsListView* GetListView() const { return listView; }
  CCurrentBitmapView* GetBitmapView() const { return bitmapView; }

private:
  CCurrentBitmapsListView* listView = nullptr;
  CCurrentBitmapView* bitmapView = nullptr;
};

class CMainFrame : public CFrameWnd, public VtexMainWindow {
public:
  CMainFrame();
  ~CMainFrame() override;
  int OnCreate() override;
  BOOL OnCreateClient(CCreateContext* context) override;
  CVtexView* GetTopView() const { return topView; }
  CCurrentBitmapsFrame* GetBitmapsFrame() const { return bitmapsFrame; }

  // VtexMainWindow: hints 1000 and 1001, delivered on the user-interface
  // thread.
  CVtexDoc* GetActiveVtexDocument() override;
  void PostResult(std::unique_ptr<V_BitMap24> source, std::unique_ptr<V_BitMap> result) override;
  void PostNewBitmap(const std::string& name, const std::string& format) override;

  CToolBar toolBar;
  CStatusBar statusBar;

private:
  CVtexView* topView = nullptr;
  CCurrentBitmapsFrame* bitmapsFrame = nullptr;
  // The newest result not yet shown (any thread; guarded by the lock). The
  // top pane shows only the newest: results that arrive faster than it is
  // drawn replace each other, one call shows the last.
  std::mutex resultLock;
  std::shared_ptr<V_BitMap24> pendingSource;
  std::shared_ptr<V_BitMap> pendingResult;
  bool resultCallPosted = false;
};

// The application's show-bitmaps flag: 1 when there is no application.
unsigned char VtexShowBitmaps();
