// A small stand-in for the application framework that the texture tool is
// written against.
//
// What it fakes: the application object with its start-up, run loop and
// exit, the command line's embedding and automation switches, the automation
// server's registration (recorded only), the single-document program's
// commands (New, Open, Save, Save As, four recent files kept in a settings
// file, Exit), a single-document template that makes the document, the main
// frame and its views, resources registered by the program (menus,
// accelerators, tool bars, strings, dialogs), frames with a menu bar, a tool
// bar with tool tips and a status bar with lock indicators, static splitters
// whose bars can be dragged, views with update hints, a report-mode list view
// with selection, picking and label editing, modal dialogs and file dialogs,
// message boxes (the window-system stand-in's), and calls handed to the
// user-interface thread.
//
// The framework is built on the window-system stand-in (platform/win32) as
// the real one is built on the window system: every CWnd is a window of the
// stand-in. A top-level frame is a top-level window with a menu bar; its
// tool bar, status bar, splitters and views are child windows that paint
// through WM_PAINT straight into the paint's context (keeping no picture of
// the window beside it), take the mouse and the keys as window messages, and
// give commands as WM_COMMAND (menus, accelerators, tool bar buttons). The
// stand-in shows the frame on a display, and headless paints it the same
// into a picture that tests and the program take as a snapshot. Dialogs are
// modal pop-ups owned by the main frame, made of the stand-in's controls
// (statics, push buttons, a list box, an edit control) and given their keys
// by IsDialogMessageA; headless they are recorded (file dialogs answered by
// tests).
//
// What it never does: touch a registry or a class factory, print, or dock a
// bar anywhere but its place.
//
// Threads: the framework's objects belong to the user-interface thread (the
// thread that calls AfxSetUiThread, which the application does first). Any
// thread may hand that thread a call with AfxPostCall; the calls run, in the
// order posted, inside AfxPumpMessages, which also serves the window-system
// stand-in's windows (the frame's messages pass the frame's
// PreTranslateMessage first).
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// --- small types ------------------------------------------------------------

// COLORREF and RGB come with the window system (win32.h).
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFF; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

struct CSize {
  int cx = 0, cy = 0;
};
struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  CRect Offset(int dx, int dy) const { return CRect(left + dx, top + dy, right + dx, bottom + dy); }
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
// Function keys the framework's windows use beyond the window system's own.
constexpr WPARAM VK_F2 = 0x71;
constexpr WPARAM VK_F6 = 0x75;
constexpr WPARAM VK_F10 = 0x79;

// Tracing (the debugger output of the window-system stand-in).
void AfxTrace(const char* text);

class CObject {
public:
  virtual ~CObject() = default;
};

// --- commands and resources -------------------------------------------------------

// The framework's own commands.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;  // to ID_FILE_MRU_FILE1 + 15
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// A menu item: a command, a separator (command 0 and no text), the place of
// the recent-file list (command ID_FILE_MRU_FILE1), or a pop-up with items.
// The text marks its mnemonic with '&' and gives its accelerator's name
// after a tab.
struct MenuItem {
  std::string text;
  UINT command = 0;
  std::vector<MenuItem> items;
};

// Accelerator keys: a virtual key with modifiers (FSHIFT, FCONTROL, FALT).
struct Accelerator {
  BYTE modifiers;
  WORD key;
  UINT command;
};

namespace mfc {
// A program's resources, registered by the program before its frame is
// made (as a resource script would give them). A string resource of a
// command holds its status-bar prompt, a line feed, and its tool tip.
void RegisterMenu(UINT id, std::vector<MenuItem> popups);
void RegisterAccelerators(UINT id, std::vector<Accelerator> keys);
// The buttons of a tool bar, left to right; ID_SEPARATOR between groups.
void RegisterToolBar(UINT id, std::vector<UINT> buttons);
void RegisterString(UINT id, std::string text);
// Null or empty when nothing was registered under the number.
const std::vector<MenuItem>* FindMenu(UINT id);
const std::vector<Accelerator>* FindAccelerators(UINT id);
const std::vector<UINT>* FindToolBar(UINT id);
std::string LoadString(UINT id);
// The part of a command's string after the line feed (its tool tip), and
// the part before (its prompt).
std::string ToolTipOf(UINT command);
std::string PromptOf(UINT command);
}  // namespace mfc

// --- drawing ---------------------------------------------------------------

// A picture of width x height RGB pixels: a bitmap of the window-system
// stand-in, drawn through a CDC that selects it.
class CBitmap : public CObject {
public:
  CBitmap() = default;
  CBitmap(CBitmap&& other) noexcept;
  CBitmap& operator=(CBitmap&& other) noexcept;
  ~CBitmap() override;
  // 1 with a black picture of that size; 0 for a negative size.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Black outside the picture.
  COLORREF Pixel(int x, int y) const;
  // A 24-bit BMP file of the picture, replacing one of that name only once
  // it is whole; false (the old file as it was) when it cannot be written.
  bool SaveBmp(const std::string& path) const;
  HBITMAP GetSafeHandle() const { return bitmap_; }
  // The picture's pixels (0xRRGGBB, rows top to bottom).
  const std::vector<uint32_t>& Pixels() const;
  // Drawing changed the picture.
  void Touch() { cached_ = false; }

private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0, height_ = 0;
  mutable std::vector<uint32_t> pixels_;  // read from the bitmap when needed
  mutable bool cached_ = false;
};

// A device context: a memory context of the window-system stand-in that
// draws into the picture selected into it, or a window's context (a paint's)
// that it draws on. Pixels outside the picture (or outside the clip
// rectangle) are ignored; reads outside give black. Text is drawn in the
// user-interface font (DejaVu Sans); without a font file it draws nothing
// and measures 0.
class CDC {
public:
  CDC() = default;
  explicit CDC(CBitmap* surface) { SelectObject(surface); }
  // Draws on the context, which the caller keeps.
  explicit CDC(HDC dc) : dc_(dc) {}
  ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  BOOL CreateCompatibleDC(CDC* dc) { return Memory() ? TRUE : FALSE; }
  // Returns the picture selected before (the caller keeps it); null when the
  // picture is selected into another context.
  CBitmap* SelectObject(CBitmap* bitmap);
  CBitmap* SelectedBitmap() const { return selected_; }
  HDC GetSafeHdc() const { return dc_; }
  COLORREF SetPixel(int x, int y, COLORREF colour);
  COLORREF GetPixel(int x, int y) const;
  // A plain copy of width x height pixels from (sx, sy) of src to (x, y).
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD rop);

  void FillSolidRect(const CRect& rect, COLORREF colour);
  // A one-pixel edge: top and left in one colour, bottom and right in the
  // other (raised or sunken).
  void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
  COLORREF SetTextColor(COLORREF colour);
  // Latin-1 text with its top-left corner at x, y; the x after it.
  int TextOut(int x, int y, const std::string& text);
  CSize GetTextExtent(const std::string& text) const;
  // Drawing is limited to the rectangle until it is cleared.
  void SetClip(const CRect& rect);
  void ClearClip();

private:
  // The memory context, made the first time.
  HDC Memory();
  void Drawn() {
    if (selected_) selected_->Touch();
  }

  HDC dc_ = nullptr;
  bool ownsDc_ = false;
  HGDIOBJ stock_ = nullptr;  // the memory context's first bitmap
  CBitmap* selected_ = nullptr;
  COLORREF textColour_ = GetSysColor(COLOR_WINDOWTEXT);
};

// The user-interface font's line height in pixels (16 without a font).
int AfxLineHeight();

// --- windows ------------------------------------------------------------------

class CDocument;
class CView;
class CFrameWnd;

// What a frame needs to make its views: the document and the view factory.
struct CCreateContext {
  CDocument* m_pCurrentDoc = nullptr;
  std::function<CView*()> m_pNewViewClass;
};

// A window: a thin wrapper of a window of the window-system stand-in
// (m_hWnd). Its parent, children, place, size, visibility, enabled state
// and what is to be painted are the window system's; the CWnd keeps only
// the C++ objects of the child windows made for it, which it deletes with
// itself. The framework registers one window class whose procedure finds
// the CWnd of a handle and turns the window's messages into the virtuals
// below: WM_PAINT draws the window into its paint context (Draw), WM_SIZE
// OnSize, mouse messages (the mouse captured from a press to its release)
// OnMouse*, WM_KEYDOWN OnInputKey, WM_CHAR OnInputText, WM_SETFOCUS and
// WM_KILLFOCUS OnSetFocus and OnKillFocus. Rectangles are in the parent's
// client area.
class CWnd : public CObject {
public:
  ~CWnd() override;
  // The framework's window of the parent (of a pop-up, its owner); null for
  // none or for a window that is not the framework's.
  CWnd* GetParent() const;
  // The window's client size (a scroll bar takes its part).
  void GetClientRect(CRect* rect) const;
  // The whole window as it shows now (painted first; a frame with its menu
  // bar and bars, a child as its parents let it show): what a person sees,
  // headless too.
  CBitmap WindowPicture() const;
  // Makes the window a visible child window of parent at rect with the
  // child identifier id; once its window is made (true) the parent deletes
  // the object with itself, else it stays the caller's.
  bool Attach(CWnd* parent, const CRect& rect, UINT id = AFX_IDW_PANE_FIRST);
  // The window is drawn again at its next paint.
  void Invalidate(BOOL erase = TRUE);
  // The framework's creation step after the window is placed; -1 fails it.
  virtual int OnCreate() { return 0; }

  // Moves and sizes the window in its parent's client area (OnSize follows),
  // then invalidates it.
  void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
  // Shows or hides the window; returns whether it was visible before.
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  // The window and the parents it is a child of are visible.
  BOOL IsWindowVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  virtual void OnSize() {}
  // The frame at the top of the window's parents (itself when it is one).
  CFrameWnd* GetTopLevelFrame() const;
  // The framework's window of a handle; null for any other window.
  static CWnd* FromHandle(HWND hwnd);

  // User input in client coordinates. clicks: 1 for a click, 2 for a
  // double-click. Keys are virtual keys with the modifiers FSHIFT, FCONTROL,
  // FALT; text is Latin-1. The key handlers say whether they used the key.
  virtual void OnMouseDown(int x, int y, int clicks) {}
  virtual void OnMouseDrag(int x, int y) {}
  virtual void OnMouseUp(int x, int y) {}
  // The mouse moved over the window with no button held.
  virtual void OnMouseMove(int x, int y) {}
  virtual bool OnInputKey(UINT key, BYTE modifiers) { return false; }
  virtual bool OnInputText(const std::string& text) { return false; }
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // A disabled window takes no keyboard or mouse input, nor do its children
  // (the window system sees to it); returns whether it was disabled before.
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

  // The framework's messages of the window; the rest goes to DefWindowProcA.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

protected:
  // Makes the window's handle: a child of parent at the rectangle of its
  // client area, or a top-level window (parent null) with the menu; menu is
  // a child's identifier.
  bool CreateHandle(HWND parent, const CRect& rect, DWORD style, HMENU menu = nullptr);
  // Draws the window in its paint (the default: the face colour).
  virtual void Draw(CDC* dc);
  // Called before the window is painted (a list sets its scroll bar).
  virtual void PrepareDraw() {}
  // Styles of the window's handle beyond WS_CHILD | WS_VISIBLE (a list's
  // scroll bar).
  virtual DWORD ExtraStyle() const { return 0; }

private:
  void PaintMessage();
  void MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // The C++ objects of child windows made with Attach: deleted with this one.
  std::vector<CWnd*> ownedChildren_;
};

class CView : public CWnd {
public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) { Invalidate(TRUE); }
  virtual void OnDraw(CDC* dc) {}

  CDocument* m_pDocument = nullptr;

protected:
  // White, then OnDraw.
  void Draw(CDC* dc) override;
};

// The list control of a list view: report mode only.
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr int LVCFMT_LEFT = 0;

struct LVColumnRecord {
  std::string heading;
  int format;
  int width;
  int subItem;
};

class CListCtrl {
public:
  int InsertColumn(int column, const char* heading, int format, int width, int subItem);
  // Inserts a row at index (at the end when beyond it); its index.
  int InsertItem(int index, const char* label);
  BOOL SetItemText(int item, int subItem, const char* text);
  std::string GetItemText(int item, int subItem) const;
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  // The first selected row, or -1.
  int GetFirstSelectedItem() const;
  void SetSelected(int item, bool selected);
  const std::vector<LVColumnRecord>& Columns() const { return columns_; }

private:
  std::vector<LVColumnRecord> columns_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> selected_;
};

// A control's notification (WM_NOTIFY): the header, then what the kind of
// notification adds.
struct NMHDR {
  HWND hwndFrom;
  UINT idFrom;
  UINT code;
};
// The list view's notifications.
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT LVN_ENDLABELEDIT = static_cast<UINT>(-106);
constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
struct LVITEMA {
  int iItem;
  char* pszText;  // null: the edit was cancelled
};
struct LV_DISPINFO {
  NMHDR hdr;
  LVITEMA item;
};
struct LV_KEYDOWN {
  NMHDR hdr;
  WORD wVKey;
};

class CListView : public CView {
public:
  ~CListView() override;
  CListCtrl& GetListCtrl() { return list_; }
  DWORD GetStyle() const { return style_; }
  void ModifyStyle(DWORD remove, DWORD add) { style_ = (style_ & ~remove) | add; }
  // The framework's creation of the control; -1 fails the window.
  int OnCreate() override { return 0; }

  // Drawn as a report: a header with the columns, then one row per item from
  // the first row shown, the selected row highlighted (not while its label
  // is edited). When the rows overflow, the vertical scroll bar (and the
  // wheel, three rows a notch) moves the first row shown.
  void OnDraw(CDC* dc) override;
  // A click selects the row under it (a click on the selected row edits
  // its label), a double-click picks it; arrows, Home, End, PageUp and
  // PageDown move the selection, Enter picks, F2 edits; every key is also
  // notified (key down). The notifications come to the handlers below as
  // WM_NOTIFY records sent to the list's own window (as the framework
  // reflects a control's notifications to its view).
  void OnMouseDown(int x, int y, int clicks) override;
  bool OnInputKey(UINT key, BYTE modifiers) override;
  void OnSetFocus() override { focused_ = true; Invalidate(); }
  void OnKillFocus() override { focused_ = false; Invalidate(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Starts editing the row's label (only with LVS_EDITLABELS): an "edit"
  // control of the window system over the row's first column, holding the
  // label (at most 259 characters, no tab), all of it selected, with the
  // focus. Enter in it ends the edit with the text typed, as does the focus
  // leaving it; Esc, or a double-click on the row, cancels it. The end is
  // notified (LVN_ENDLABELEDIT) once the control is gone.
  void EditLabel(int row);
  void EndLabelEdit(bool cancel);
  // The row whose label is edited (-1: none), and its edit control (null).
  int EditingRow() const { return editRow_; }
  HWND GetEditControl() const { return edit_; }
  // Rows that show whole below the header (at least 1).
  int VisibleRows() const;
  // Header height and row height in pixels; the row at a client y, or -1.
  int HeaderHeight() const;
  int RowHeight() const;
  int RowAt(int y) const;
  // The first row shown.
  int TopRow() const { return topRow_; }

protected:
  virtual void OnDblClk(NMHDR* header, LRESULT* result) {}
  virtual void OnReturn(NMHDR* header, LRESULT* result) {}
  virtual void OnEndLabelEdit(NMHDR* header, LRESULT* result) {}
  virtual void OnKeyDown(NMHDR* header, LRESULT* result) {}

  DWORD ExtraStyle() const override { return WS_VSCROLL; }
  void PrepareDraw() override;

private:
  void Select(int row);
  void ScrollTo(int row);
  // Where the label's edit control goes for a row: over its first column,
  // in client coordinates. PlaceLabelEdit keeps it there as the rows move.
  CRect LabelEditRect(int row) const;
  void PlaceLabelEdit();
  // Sends the record as the list's WM_NOTIFY; the handler's result.
  LRESULT Notify(NMHDR* header, UINT code);
  // The label's edit control's procedure, in front of the control's own
  // (kept in the control's user data): Enter, Esc, the focus leaving and a
  // double-click end the edit; a tab is not typed.
  static LRESULT CALLBACK LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  CListCtrl list_;
  DWORD style_ = 0;
  int topRow_ = 0;
  int editRow_ = -1;
  HWND edit_ = nullptr;
  bool focused_ = false;
};

// Tool bar and status bar: child windows of their frame, above and below its
// pane area.
class CToolBar : public CWnd {
public:
  BOOL CreateEx(CFrameWnd* parent, DWORD toolStyle, DWORD style);
  // The buttons of the registered tool bar (FALSE when there is none).
  BOOL LoadToolBar(UINT resource);
  void SetBarStyle(DWORD style) { barStyle = style; }
  DWORD GetBarStyle() const { return barStyle; }
  void EnableDocking(DWORD sides) { docking = sides; }
  // Where the button of that index (separators count) is in the bar.
  CRect ButtonRect(size_t index) const;
  static int Height();

  // A button under the mouse is raised, puts its command's prompt in the
  // status bar and shows its tool tip below the bar; a pressed button runs
  // its command when it is released over it. The tip goes when its button
  // is pressed and stays away until the mouse comes to another button.
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int x, int y, int clicks) override;
  void OnMouseDrag(int x, int y) override { OnMouseMove(x, y); }
  void OnMouseUp(int x, int y) override;
  // The mouse went elsewhere: no button is hot.
  void MouseLeft();

  UINT resource = 0;
  DWORD barStyle = 0;
  DWORD docking = 0;
  std::vector<UINT> buttons;  // ID_SEPARATOR between groups

protected:
  void Draw(CDC* dc) override;

private:
  int ButtonAt(int x, int y) const;
  void SetHover(int button, int x);

  int hover_ = -1;
  int pressed_ = -1;
  std::unique_ptr<CWnd> tip_;  // the hot button's tip, while it shows
};
class CStatusBar : public CWnd {
public:
  BOOL Create(CFrameWnd* parent);
  // The panes: the message pane (ID_SEPARATOR), then indicators (lit by
  // the lock keys' state).
  BOOL SetIndicators(const UINT* ids, int count);
  static int Height();
  std::vector<UINT> indicators;

protected:
  void Draw(CDC* dc) override;
};
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0800;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD CBRS_TOP = 0x2000;

// A frame: a top-level window with the menu bar, the tool bar, the pane area
// and the status bar, or a child pane of a splitter holding other panes.
class CFrameWnd : public CWnd {
public:
  ~CFrameWnd() override;
  // Creates the frame as a top-level window whose pane area has the given
  // size (the menu bar, tool bar and status bar come on top), then OnCreate
  // and OnCreateClient. FALSE when either fails. Its menu is the registered
  // menu of the resource, its accelerators the registered table.
  BOOL LoadFrame(UINT resource, CCreateContext* context, int width = 800, int height = 600);
  // Creates the frame as a child pane of a splitter or another window, with
  // that child identifier.
  BOOL CreateChild(CWnd* parent, const CRect& rect, CCreateContext* context,
                   UINT id = AFX_IDW_PANE_FIRST);
  // The default makes one view from the context that fills the client area.
  virtual BOOL OnCreateClient(CCreateContext* context);

  CView* GetActiveView() const { return activeView_; }
  void SetActiveView(CView* view) { activeView_ = view; }
  CDocument* GetActiveDocument() const;
  void EnableDocking(DWORD sides) { docking = sides; }
  void DockControlBar(CWnd* bar) { dockedBars.push_back(bar); }
  // Places the bars and the pane.
  void OnSize() override;

  // Shows or hides the top-level frame (showing it gives the active view the
  // focus when none of its windows has it).
  void ShowWindow(int command);
  bool IsShown() const;
  // The frame's handling of a message its thread's loop took, before it is
  // dispatched: the accelerators of the frame's keys (none while the focus
  // window wants every key), and nothing at all while the frame takes no
  // input. True when the message was used.
  BOOL PreTranslateMessage(MSG* msg);
  // Commands of the frame (the bars, the panes), then the application's.
  virtual BOOL OnCommand(UINT command);
  bool IsCommandEnabled(UINT command) const;
  // The framework window with the keyboard focus (null: none of them), and
  // moving it.
  CWnd* GetFocus() const;
  void SetFocus(CWnd* window);
  bool IsToolBarShown() const { return toolBar_ && toolBarShown_; }
  bool IsStatusBarShown() const { return statusBar_ && statusBarShown_; }
  const std::string& StatusText() const { return statusText_; }
  // The status bar's message pane shows the text (empty: the idle message)
  // until the next prompt replaces it.
  void SetMessageText(const char* text);
  // The menu bar's pop-up open or highlighted now (-1: the menu is closed).
  int OpenPopup() const { return openPopup_; }
  // The items of a pop-up as shown (the recent files in place of their
  // marker).
  std::vector<MenuItem> PopupItems(int popup) const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CToolBar* toolBar_ = nullptr;
  CStatusBar* statusBar_ = nullptr;
  // The frame's window that had the focus last: the focus goes back to it
  // when the frame itself gets the focus (the window is activated).
  CWnd* lastFocus_ = nullptr;

  DWORD docking = 0;
  std::vector<CWnd*> dockedBars;

  // A top-level frame's title: the active document's title, " - ", and the
  // program's title (the first part of the frame's string resource, else
  // the program's name); the program's title alone without a document.
  virtual void OnUpdateFrameTitle();
  const std::string& GetTitle() const { return title_; }
  UINT Resource() const { return resource_; }

  // The pane area: the client area between the tool bar and the status bar.
  CRect PaneRect() const;

private:
  void CycleFocus(int step);
  // Whether the frame takes commands now: it and its parents are enabled.
  bool TakesCommands() const;
  // Fills the pop-up of the menu bar's item from the registered menu.
  void FillPopup(HMENU popup, int index);

  CView* activeView_ = nullptr;
  std::string title_;
  UINT resource_ = 0;
  HACCEL accelerators_ = nullptr;
  bool toolBarShown_ = true;
  bool statusBarShown_ = true;
  int openPopup_ = -1;
  std::string statusText_;
};

// A static splitter: fixed rows and columns of panes.
constexpr DWORD WS_CHILD_VISIBLE = WS_CHILD | WS_VISIBLE;
class CSplitterWnd : public CWnd {
public:
  BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD_VISIBLE,
                    UINT firstId = AFX_IDW_PANE_FIRST);
  // Makes the pane at (row, column) with the factory. The first rows and
  // columns take the size asked for; the last row and column take the rest.
  BOOL CreateView(int row, int column, const std::function<CWnd*()>& factory, CSize size,
                  CCreateContext* context);
  CWnd* GetPane(int row, int column) const;
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The first row's height (first column's width for 1 x 2); the bar
  // between the panes can be dragged to change it.
  void SetFirstSize(int size);
  int FirstSize() const;
  // The bar between the panes, in client coordinates: a strip of
  // kSplitterBar pixels of its own after the first pane.
  CRect BarRect() const;
  static constexpr int kSplitterBar = 6;
  void OnSize() override;
  void OnMouseDown(int x, int y, int clicks) override;
  void OnMouseDrag(int x, int y) override;
  void OnMouseUp(int x, int y) override { dragging_ = false; }
  bool IsDragging() const { return dragging_; }
  DWORD style = 0;
  UINT firstId = 0;

protected:
  // The face colour with the bar raised (the panes lie over the rest).
  void Draw(CDC* dc) override;

private:
  void Layout();
  bool dragging_ = false;
  int grab_ = 0;  // where the bar was grabbed, from its edge
  int rows_ = 0, columns_ = 0;
  std::vector<CWnd*> panes_;
  std::vector<int> rowHeights_, columnWidths_;
};

// --- documents ---------------------------------------------------------------

class CDocument : public CObject {
public:
  ~CDocument() override = default;
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return views_; }
  // OnUpdate of every view but sender.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  virtual BOOL OnNewDocument() { return TRUE; }
  virtual BOOL OnOpenDocument(const char* path) { return TRUE; }
  virtual BOOL OnSaveDocument(const char* path) { return TRUE; }

  // The file the document was last opened from or saved to (empty: none;
  // the file system's bytes), and the title its frame shows: the file's name
  // in the system's text ("?" for what Latin-1 cannot show), or "Sin título".
  const std::string& GetPathName() const { return path_; }
  void SetPathName(const std::string& path);
  const std::string& GetTitle() const { return title_; }
  void SetTitle(const std::string& title);

private:
  std::vector<CView*> views_;
  std::string path_;
  std::string title_;
};

// The title of a document that has no file yet.
inline constexpr const char kUntitled[] = "Sin t\xEDtulo";

// The single-document template: one document, one main frame.
class CSingleDocTemplate : public CObject {
public:
  CSingleDocTemplate(UINT resource, std::function<CDocument*()> newDocument,
                     std::function<CFrameWnd*()> newFrame, std::function<CView*()> newView);
  ~CSingleDocTemplate() override;
  // New (path null) or Open: makes the document and the frame the first
  // time, then OnNewDocument or OnOpenDocument; null when anything fails.
  CDocument* OpenDocumentFile(const char* path);
  CDocument* Document() const { return document_; }
  CFrameWnd* Frame() const { return frame_; }
  UINT resource;

private:
  std::function<CDocument*()> newDocument_;
  std::function<CFrameWnd*()> newFrame_;
  std::function<CView*()> newView_;
  CDocument* document_ = nullptr;
  CFrameWnd* frame_ = nullptr;
};

// --- the application -------------------------------------------------------------

class CCommandLineInfo {
public:
  enum { FileNew, FileOpen, FileNothing };
  int m_nShellCommand = FileNew;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  std::string m_strFileName;
};

class CWinApp : public CObject {
public:
  CWinApp();
  ~CWinApp() override;
  virtual BOOL InitInstance() { return TRUE; }
  // Serves the user-interface thread (posted calls, the windows' messages
  // and painting), then returns ExitInstance: headless once the application
  // is idle (IsIdle), on a display once the main window is closed or Exit
  // was chosen.
  virtual int Run();
  virtual bool IsIdle() { return true; }
  virtual int ExitInstance() { return 0; }

  void SetCommandLine(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // Embedding and Automation switches ("/Embedding", "-Automation", any
  // case); the first other argument is a file to open.
  void ParseCommandLine(CCommandLineInfo& info);
  // New, or the file opened as OnFileOpen (path) opens it (reported when it
  // cannot be opened, put in the recent-file list when it is). A file that
  // cannot be opened still leaves the window up: only a frame that could not
  // be made is FALSE.
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // Whether the file named on the command line could not be opened.
  bool CommandLineOpenFailed() const { return commandLineOpenFailed_; }
  void AddDocTemplate(CSingleDocTemplate* docTemplate);
  // Closes the main frame and deletes the document with the template.
  void CloseDocTemplate();
  CSingleDocTemplate* DocTemplate() const { return template_.get(); }
  // The framework's commands for a single-document program: New, Open,
  // Save, Save As, the recent files and Exit; FALSE for any other command,
  // which a program's override handles (the About box).
  virtual BOOL OnCommand(UINT command);
  // Whether OnCommand does something with the command now (menus and tool
  // bars gray the others): the commands above (a recent file only when the
  // list has that entry).
  virtual bool IsCommandHandled(UINT command) const;
  void OnFileNew();
  // Opens the file into the document; on success it heads the recent-file
  // list and names the document; a file that cannot be opened is reported in
  // a message box (kOpenFailedText, the program's name as caption).
  BOOL OnFileOpen(const char* path);
  // Saves to the document's file, or asks for one (Save As) when it has none.
  BOOL OnFileSave();
  // Ends the program: the run loop returns after this.
  void OnAppExit() { exitRequested_ = true; }
  // The wait cursor while the program is busy, counted: shown from the first
  // Begin until the last End (then the arrow again).
  void BeginWaitCursor();
  void EndWaitCursor();
  int WaitCursorCount() const { return waitCursorCount_; }
  bool ExitRequested() const { return exitRequested_; }
  // The File menu's Open and Save As: the path comes from a file dialog
  // (answered by a test, see mfc::test::AnswerFileDialog); nothing happens
  // when it is cancelled. Save As returns what the document's save gave.
  void OnFileOpen();
  BOOL OnFileSaveAs();

  // Recorded settings.
  void EnableControlContainer();
  void Enable3dControls();
  void SetRegistryKey(const char* key);
  // Reads the recent-file list (of at most recentFiles entries) from the
  // settings file.
  void LoadStdProfileSettings(int recentFiles);
  // Puts the file (made absolute) at the head of the recent-file list and
  // writes the settings file.
  void AddToRecentFileList(const std::string& path);
  // The file system's paths, and how the File menu shows the entry (in the
  // system's text, "?" for what Latin-1 cannot show).
  const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
  std::string RecentFileShown(size_t entry) const;
  // The settings file of the program: $XDG_CONFIG_HOME (else ~/.config),
  // then "velto", the registry key and the program's name with ".ini". It
  // stands for the registry key of the program's settings.
  std::string SettingsPath() const;

  CFrameWnd* m_pMainWnd = nullptr;
  // The program's name (the settings file's name).
  std::string m_pszAppName = "App";
  // The filter of the File menu's file dialogs ("Label|*.ext|...||").
  std::string m_fileFilter;

private:
  std::string registryKey_;
  int recentFileCount_ = 0;
  std::vector<std::string> recentFiles_;
  bool exitRequested_ = false;
  bool commandLineOpenFailed_ = false;
  int waitCursorCount_ = 0;

  std::vector<std::string> arguments_;
  std::unique_ptr<CSingleDocTemplate> template_;
};

CWinApp* AfxGetApp();

// The message box of an open that failed: this text, then the file's name as
// shown, then ".".
inline constexpr const char kOpenFailedText[] = "No se puede abrir el archivo ";

// Starts the framework's automation support; a test may make it fail.
BOOL AfxOleInit();

class COleTemplateServer {
public:
  void ConnectTemplate(const char* classId, CSingleDocTemplate* docTemplate, BOOL multiInstance);
  void UpdateRegistry(int type);
};
class COleObjectFactory {
public:
  static BOOL RegisterAll();
  static void UpdateRegistryAll();
};
constexpr int OAT_DISPATCH_OBJECT = 1;

// A dialog resource: caption, client size and items, each at its place (a
// button's rectangle is its face; its focus frame lies one pixel outside).
struct DialogItem {
  enum Kind { kStatic, kIcon, kButton } kind = kStatic;
  std::string text;
  CRect rect;
  UINT id = 0;  // a button's result
};
struct DialogTemplate {
  std::string caption;
  int width = 0, height = 0;
  std::vector<DialogItem> items;
};
namespace mfc {
void RegisterDialog(UINT id, DialogTemplate dialog);
const DialogTemplate* FindDialog(UINT id);
}  // namespace mfc

class CDialog : public CObject {
public:
  CDialog(UINT resource, CWnd* parent) : resource_(resource) {}
  // Recorded. On a display, the registered dialog in a modal window made of
  // the window system's controls (its texts statics, its buttons push
  // buttons, the first the default one with the focus) until a button ends
  // it: that button's result. Enter presses the focused button, Tab moves to
  // the next, Esc and the close button give IDCANCEL. The window is owned by
  // the main frame (above it; no minimise or maximise button, not
  // resizable), and the frame takes no input while it is up; -1 when the
  // window cannot be made. Headless (or without a registered dialog): IDOK.
  virtual int DoModal();
  UINT Resource() const { return resource_; }

private:
  UINT resource_;
};

// The caption "Vtex" of the application's message boxes is the caller's.
int AfxMessageBox(const char* text, const char* caption);


// What a file dialog shows and how its controls change it, apart from its
// window: the folder, its entries (the parent folder "..", folders,
// then the files the filter lets through, each group by name), the
// selected entry, the file name field and the focus (the list, the field,
// OK, Cancel).
// Names cross here between the file system (UTF-8) and the system's text
// (Latin-1): entries and the folder are shown in Latin-1, with "?" where a
// character does not fit (platform/text/latin1.h), and are opened by their
// own bytes; a name typed into the field is Latin-1 and is written to the
// file system in UTF-8. Path() gives the file system's bytes.
class CFileDialogState {
public:
  enum Focus { kList, kName, kOk, kCancel };
  enum Result { kPending, kChosen, kCancelled };
  // filter: "Label|*.ext|Label|*.*||" as the framework writes it; the first
  // pair is used.
  CFileDialogState(bool open, const std::string& folder, const std::string& filter);
  struct Entry {
    std::string name;  // as shown (Latin-1)
    bool folder;
    std::string fileName;  // the file system's bytes
  };
  // The folder as shown (Latin-1), and its path in the file system.
  std::string Folder() const;
  const std::string& FolderPath() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  const std::string& Name() const { return name_; }
  Focus GetFocus() const { return focus_; }
  const std::string& FilterLabel() const { return filterLabel_; }
  // A line that says why OK was refused (empty: none).
  const std::string& Problem() const { return problem_; }
  Result GetResult() const { return result_; }
  // The path chosen with OK.
  const std::string& Path() const { return path_; }

  void Open(const std::string& folder);
  void Select(int entry);
  void SetFocus(Focus focus) { focus_ = focus; }
  // Enter on the list or the field: a folder is entered, a file chosen.
  void Accept();
  void Cancel() { result_ = kCancelled; }
  // The chosen file was not taken after all (a replacement declined): the
  // dialog goes on with the name as it stands.
  void Reconsider() { result_ = kPending; }
  // The field's text replaced (its control characters dropped, cut to
  // kNameLimit); a changed name clears the problem.
  void SetName(const std::string& latin1);
  static constexpr size_t kNameLimit = 255;

private:
  bool Matches(const std::string& name) const;
  void Choose(const std::string& path);
  // The file system's name of what the field holds: the listed entry it
  // shows (the selected one first), else the typed text in UTF-8.
  std::string FileNameOfField() const;

  bool open_;
  std::string folder_;
  std::string filterLabel_, pattern_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  std::string name_;
  Focus focus_ = kName;
  std::string problem_;
  Result result_ = kPending;
  std::string path_;
};

// A file dialog: on a display, a modal window made of the window system's
// controls (the folder, its list box, the file name's edit control, the
// filter, OK and Cancel; Tab between them), owned by the main frame as
// CDialog's are; a save onto a file that is there asks first. Headless,
// DoModal gives IDOK with the path a test queued, or IDCANCEL (also when
// nothing was queued).
class CFileDialog {
public:
  explicit CFileDialog(BOOL openFileDialog, const std::string& filter = "")
      : open_(openFileDialog), filter_(filter) {}
  int DoModal();
  std::string GetPathName() const { return path_; }

private:
  BOOL open_;
  std::string filter_;
  std::string path_;
};

// --- worker threads ----------------------------------------------------------------

typedef unsigned int (*AFX_THREADPROC)(void* parameter);

// A thread the framework started; it keeps the object until the process
// ends, so a pointer to it stays valid.
class CWinThread {
public:
  explicit CWinThread(std::thread thread) : thread_(std::move(thread)) {}
  ~CWinThread() { Join(); }
  // Waits for the thread to end (at once when it was joined before).
  void Join();

private:
  std::mutex lock_;
  std::thread thread_;
};

// Starts proc(parameter) on a new thread at once; null when no thread could
// be started.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* parameter);
// Waits for every thread the framework started.
void AfxJoinAllThreads();

// --- the user-interface thread ------------------------------------------------

// Makes the calling thread the user-interface thread.
void AfxSetUiThread();
bool AfxIsUiThread();
// Hands the call to the user-interface thread; it runs inside AfxPumpMessages.
void AfxPostCall(std::function<void()> call);
// Runs the posted calls and serves pending sends; the number of calls run.
int AfxPumpMessages();
// Calls posted and not yet run.
int AfxPendingCalls();

namespace mfc::test {
// What the framework was asked to record, oldest first; cleared by Take.
std::vector<std::string> TakeEvents();
void SetOleInitResult(BOOL result);
// The answer of the next file dialog: a path, or nullopt for Cancel.
void AnswerFileDialog(std::optional<std::string> path);
// Every later AfxBeginThread fails while set.
void FailThreadStarts(bool fail);

// --- a person at a top-level frame: what tests do and see -----------------------
// Points are in the frame's snapshot (the whole window as shown, menu bar
// at the top); modifiers are FSHIFT, FCONTROL and FALT. Each action goes to
// the frame's windows as their messages, as the frame's thread's loop hands
// them on (the accelerators included), and the commands it gives are run.
// Keys and text come from the window system's keyboard as a person's come
// from the display (win32::test::PostKeyPress): the modifiers' keys go down
// before the key and up after it, a lock key's press toggles its lock, and
// the thread's loop (AfxPumpMessages) translates and dispatches them.

// A key pressed and released, by virtual key, to the focus window (the
// frame without one); typed text (UTF-8, as the keyboard brings it). A key
// that opens a menu runs the menu until it closes: keys for an open menu go
// with PressKeys.
void PressKey(CFrameWnd& frame, UINT key, BYTE modifiers = 0);
void TypeText(CFrameWnd& frame, const std::string& utf8);
// Keys pressed one after the other: those after a key that opens a menu go
// to the menu while it is open. Returns OpenMenuIndex after each key.
struct KeyPress {
  UINT key;
  BYTE modifiers = 0;
};
std::vector<int> PressKeys(CFrameWnd& frame, const std::vector<KeyPress>& keys);
// The left button pressed or released at a point, or the mouse moved there
// (dragging while the button is held); clicks 2 for a double-click.
enum class MouseAction { Down, Up, Move };
void Mouse(CFrameWnd& frame, MouseAction action, int x, int y, int clicks = 1);
// A click (down and up) at a point.
void Click(CFrameWnd& frame, int x, int y);
// The whole window as it shows now (painted first; shown if it was hidden).
const CBitmap& Snapshot(CFrameWnd& frame);
// Where a window of the frame (a pane, the list) is in the snapshot.
CRect RectInSnapshot(CFrameWnd& frame, const CWnd& window);
// Where the menu bar, the tool bar's button of that index (separators
// count) and the status bar are in the snapshot; empty when not shown.
CRect MenuBarRect(CFrameWnd& frame);
CRect ToolButtonRect(CFrameWnd& frame, size_t index);
CRect StatusBarRect(CFrameWnd& frame);
// The file dialog as it shows for that state (a dialog window made for it,
// shown while it is painted, the focus where the state has it, then given
// back), and its OK button there.
CBitmap FileDialogPicture(const CFileDialogState& state);
CRect FileDialogOkButton();
// The menu bar's pop-up open or highlighted now (-1: none), and the items
// of one as shown.
int OpenMenuIndex(const CFrameWnd& frame);
std::vector<MenuItem> MenuItems(const CFrameWnd& frame, int popup);
}  // namespace mfc::test
