// The texture tool's application: start-up (the framework, the automation
// server's registration, the document template, the console "Salida", the
// interpreter and the start script "VtexStart.py"), the show-bitmaps flag,
// and the orderly end (workers joined, interpreter finalised, console gone).
#pragma once

#include "platform/mfc/mfc.h"

#include <atomic>
#include <cstdio>
#include <string>

class V_Console;
class CQueuedChannel;
class CVtexDoc;

// The status bar while the tool, closing, waits for a job or a script's
// threads to end.
inline constexpr const char kClosingWaitText[] = "Esperando a que terminen los trabajos en curso...";

// The message box text when the automation support cannot start.
inline constexpr const char kOleInitFailed[] =
    "Error de inicializaci\xF3n OLE. Cerci\xF3rese de tener la versi\xF3n correcta de las "
    "bibliotecas OLE.";

class CVtexApp : public CWinApp {
public:
  CVtexApp();
  ~CVtexApp() override;

  BOOL InitInstance() override;
  // Runs a script file; false (with a message) when it cannot be opened.
  // Sets scriptStatus.
  bool RunScript(const char* fileName);
  void OnAppAbout();
  // The About command, then the framework's commands.
  BOOL OnCommand(UINT command) override;
  bool IsCommandHandled(UINT command) const override;
  // One line on out: the automation server's registration records.
  void ReportRegistration(std::FILE* out) const;

  // A script's thread may set it while the views read it.
  void SetShowBitmaps(unsigned char show) { showBitmaps.store(show); }
  unsigned char GetShowBitmaps() const { return showBitmaps.load(); }

  // Idle once the start script and every non-daemon thread it started have
  // ended and no job runs.
  bool IsIdle() override;
  // Waits until idle (serving the user-interface thread, with the main
  // window showing that it waits and taking no input), joins the worker,
  // saves the snapshots (when a folder was given), finalises the interpreter
  // (when the application started it), closes the window and the document,
  // and hands the console its last texts before it is destroyed.
  int ExitInstance() override;

  // Headless runs: where the views are saved as BMP files before the end
  // (empty: nowhere).
  std::string snapshotFolder;
  // The folder of the program and the folder of the module Vtexxc (the
  // build tree's lib folder, or the installed module folder), both put on the
  // interpreter's module path, the program's first (empty: left out).
  std::string programFolder;
  std::string moduleFolder;
  // Saves the whole window as "window.bmp", the two picture views as
  // "top.bmp" and "picked.bmp" and the list as "bitmaps.txt" in folder;
  // false when one cannot be written.
  bool SaveSnapshots(const std::string& folder);

  V_Console* console = nullptr;
  // Stands for the console in `mout`: text from other threads is queued for
  // this one (see CQueuedChannel).
  CQueuedChannel* salida = nullptr;
  // Set before InitInstance by a program without a display: the console's
  // text goes to standard output too.
  bool echoSalida = false;
  // How the last script run by RunScript ended, as python3 would exit for
  // it: 0 when it ran to its end (or there was none, or a folder stood in
  // its place), the code of sys.exit(), 1 when it could not be opened, read
  // or compiled or raised an error.
  // A program without a display ends with it.
  int scriptStatus = 0;
  std::atomic<unsigned char> showBitmaps{1};
  COleTemplateServer server;

private:
  bool startedInterpreter = false;
  // This thread's interpreter state while it serves the window without
  // holding the interpreter (only when the application started it).
  void* mainThreadState = nullptr;
};

// The one application object of the process, or null.
CVtexApp* GetVtexApp();

// The About box (dialog 100): the caption, the application's icon, the
// version line and one button.
class CAboutDlg : public CDialog {
public:
  static constexpr UINT kResource = 100;
  static constexpr const char kCaption[] = "&Acerca de Vtex...";
  static constexpr const char kVersion[] = "Vtex Versi\xF3n 1.0";
  static constexpr const char kButton[] = "Aceptar";
  CAboutDlg() : CDialog(kResource, nullptr) {}
};
