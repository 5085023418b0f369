// The texture tool's application object: start-up, the start script, the
// About box, and the end of a run.
#include "textool/app.h"

#include "base/DEBUG/message.h"
#include "base/script/pyref.h"
#include "console/console.h"
#include "textool/vtexdoc.h"
#include "textool/views.h"

#include <Python.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

using velto::script::PyRef;

CVtexApp* theVtexApp = nullptr;

// The automation class of the program; nothing else refers to it.
constexpr char kClassId[] = "{6A0F3C52-9D1E-4E87-B2C4-71D5E08A93F1}";
constexpr char kConsoleName[] = "Salida";

void PrependToModulePath(const std::string& folder) {
  PyObject* path = PySys_GetObject("path");  // borrowed
  PyObject* entry = PyUnicode_DecodeFSDefault(folder.c_str());
  if (path && entry && PyList_Check(path)) PyList_Insert(path, 0, entry);
  Py_XDECREF(entry);
  PyErr_Clear();
}

// time.sleep of the tool's scripts. A worker's log lines reach the console
// by a send that the user-interface thread serves, and scripts run on that
// thread: a script that waits for a job by sleeping serves the sends while it
// sleeps, so the job goes on. On any other thread it is the interpreter's own
// sleep, which the function holds as its self.
PyObject* ServingSleep(PyObject* ownSleep, PyObject* argument) {
  if (!AfxIsUiThread()) return PyObject_CallOneArg(ownSleep, argument);
  const double seconds = PyFloat_AsDouble(argument);
  if (seconds == -1.0 && PyErr_Occurred()) return nullptr;
  // Negative, not a number, or beyond any wait worth serving: the
  // interpreter's own sleep gives its error (or simply sleeps).
  if (!(seconds >= 0.0 && seconds < 1e9)) return PyObject_CallOneArg(ownSleep, argument);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    AfxPumpMessages();
    const Clock::time_point now = Clock::now();
    if (now >= end) break;
    const Clock::duration slice =
        std::min<Clock::duration>(end - now, std::chrono::milliseconds(1));
    Py_BEGIN_ALLOW_THREADS
    std::this_thread::sleep_for(slice);
    Py_END_ALLOW_THREADS
    if (PyErr_CheckSignals() < 0) return nullptr;
  }
  Py_RETURN_NONE;
}

PyMethodDef kServingSleep = {"sleep", ServingSleep, METH_O, nullptr};

bool IsServingSleep(PyObject* function) {
  return PyCFunction_Check(function) && PyCFunction_GET_FUNCTION(function) == ServingSleep;
}

// Puts ServingSleep in place of time.sleep (once), or the interpreter's own
// sleep back.
void ServeWhileScriptsSleep(bool serve) {
  PyRef time(PyImport_ImportModule("time"));
  PyRef current(time ? PyObject_GetAttrString(time.get(), "sleep") : nullptr);
  if (current && serve != IsServingSleep(current.get())) {
    PyRef replacement(serve ? PyCFunction_New(&kServingSleep, current.get())
                            : Py_NewRef(PyCFunction_GET_SELF(current.get())));
    if (replacement) PyObject_SetAttrString(time.get(), "sleep", replacement.get());
  }
  PyErr_Clear();
}

// Runs an open script file in the main module, as the interpreter runs a
// main script (with __file__ set while it runs, a raised error printed), but
// a SystemExit only ends the script: exiting the process from inside the
// interpreter would skip the tool's own end (jobs joined, console released).
void RunMainScript(FILE* file, const char* fileName) {
  PyObject* main = PyImport_AddModule("__main__");  // borrowed
  PyObject* globals = main ? PyModule_GetDict(main) : nullptr;  // borrowed
  if (!globals) {
    PyErr_Clear();
    return;
  }
  bool setFile = false;
  if (!PyDict_GetItemString(globals, "__file__")) {
    PyRef name(PyUnicode_DecodeFSDefault(fileName));
    setFile = name && PyDict_SetItemString(globals, "__file__", name.get()) == 0;
  }
  PyRef result(PyRun_FileExFlags(file, fileName, Py_file_input, globals, globals, 0, nullptr));
  if (!result) {
    if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
      PyErr_Clear();
    } else {
      PyErr_Print();
    }
  }
  if (setFile && PyDict_DelItemString(globals, "__file__") != 0) PyErr_Clear();
}

}  // namespace

CVtexApp* GetVtexApp() { return theVtexApp; }

unsigned char VtexShowBitmaps() { return theVtexApp ? theVtexApp->GetShowBitmaps() : 1; }

CVtexApp::CVtexApp() { theVtexApp = this; }

CVtexApp::~CVtexApp() {
  if (theVtexApp == this) theVtexApp = nullptr;
}

BOOL CVtexApp::InitInstance() {
  if (!AfxOleInit()) {
    AfxMessageBox(kOleInitFailed, "Vtex");
    return FALSE;
  }
  EnableControlContainer();
  Enable3dControls();
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);

  auto* docTemplate = new CSingleDocTemplate(
      128, [] { return new CVtexDoc; }, [] { return new CMainFrame; },
      [] { return new CVtexView; });
  AddDocTemplate(docTemplate);
  server.ConnectTemplate(kClassId, docTemplate, FALSE);

  CCommandLineInfo info;
  ParseCommandLine(info);
  if (info.m_bRunEmbedded || info.m_bRunAutomated) {
    // Started by an automation client: no console and no start script.
    COleObjectFactory::RegisterAll();
    return TRUE;
  }
  server.UpdateRegistry(OAT_DISPATCH_OBJECT);
  COleObjectFactory::UpdateRegistryAll();
  if (!ProcessShellCommand(info)) return FALSE;
  ShowWindow(m_pMainWnd->m_hWnd, SW_SHOWNORMAL);
  UpdateWindow(m_pMainWnd->m_hWnd);

  console = CreateConsole(m_pMainWnd->m_hWnd, kConsoleName, 655, 0, 300, 400);
  if (console) {
    mout.Add(console);
    mout.OpenChannel(V_Name(kConsoleName));
  }

  // The start script needs the interpreter, with the tool's folder (and its
  // library folder, where the module Vtexxc lies) on the module path. A host
  // that already runs one keeps it.
  if (!Py_IsInitialized()) {
    Py_InitializeEx(0);
    startedInterpreter = true;
  }
  if (!programFolder.empty()) {
    PrependToModulePath(programFolder + "/../lib");
    PrependToModulePath(programFolder);
  }
  ServeWhileScriptsSleep(true);
  RunScript("VtexStart.py");
  return TRUE;
}

bool CVtexApp::RunScript(const char* fileName) {
  FILE* file = std::fopen(fileName, "r");
  if (!file) {
    mout << vararg("No se ha podido encontrar %s \n", fileName);
    return false;
  }
  RunMainScript(file, fileName);
  // A script that raised does not stop the tool.
  PyErr_Clear();
  std::fclose(file);
  return true;
}

void CVtexApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

bool CVtexApp::IsIdle() {
  CSingleDocTemplate* docTemplate = DocTemplate();
  auto* doc = docTemplate ? dynamic_cast<CVtexDoc*>(docTemplate->Document()) : nullptr;
  return !doc || !doc->IsBusy();
}

bool CVtexApp::SaveSnapshots(const std::string& folder) {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (!frame) return false;
  frame->Paint();
  bool saved = frame->GetTopView()->Surface().SaveBmp(folder + "/top.bmp");
  CCurrentBitmapsFrame* bottom = frame->GetBitmapsFrame();
  saved = bottom->GetBitmapView()->Surface().SaveBmp(folder + "/picked.bmp") && saved;
  std::ofstream rows(folder + "/bitmaps.txt", std::ios::binary);
  CListCtrl& list = bottom->GetListView()->GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    rows << list.GetItemText(i, 0) << '\t' << list.GetItemText(i, 1) << '\n';
  }
  rows.close();
  return saved && !rows.fail();
}

int CVtexApp::ExitInstance() {
  // A running worker may wait for this thread (its log lines go to the
  // console by a synchronous send): serve it until the job ends.
  while (!IsIdle()) {
    AfxPumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  CSingleDocTemplate* docTemplate = DocTemplate();
  if (auto* doc = docTemplate ? dynamic_cast<CVtexDoc*>(docTemplate->Document()) : nullptr) {
    doc->JoinWorker();
  }
  AfxJoinAllThreads();
  AfxPumpMessages();  // the last hints reach the views
  int status = 0;
  if (!snapshotFolder.empty() && !SaveSnapshots(snapshotFolder)) {
    mout << vararg("CVtexApp::ExitInstance() -> Error saving the views in %s.\n",
                   snapshotFolder.c_str());
    status = 1;
  }
  CloseDocTemplate();
  if (Py_IsInitialized()) ServeWhileScriptsSleep(false);
  if (startedInterpreter) {
    Py_FinalizeEx();
    startedInterpreter = false;
  }
  // The early base library deletes the channels still in `mout` when it
  // unloads, after the console's library is gone: take it out now.
  if (console) {
    mout.DisconnectChannel(V_Name(kConsoleName));
    DestroyConsole(console);
    console = nullptr;
  }
  return status;
}
