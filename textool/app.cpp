// The texture tool's application object: start-up, the start script, the
// About box, and the end of a run.
#include "textool/app.h"

#include "base/DEBUG/message.h"
#include "base/script/pyref.h"
#include "base/script/scriptfile.h"
#include "console/console.h"
#include "textool/queuedchannel.h"
#include "textool/resources.h"
#include "textool/vtexdoc.h"
#include "textool/views.h"

#include <sys/stat.h>

#include <Python.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using velto::script::PyRef;

CVtexApp* theVtexApp = nullptr;

constexpr char kConsoleName[] = "Salida";

// Whether a thread that a script started with the module threading, other
// than a daemon thread, is still alive: the tool ends only after such
// threads, as the interpreter itself would. Takes the interpreter for the
// check (the caller may hold it or not).
bool ScriptThreadsRunning() {
  if (!Py_IsInitialized()) return false;
  const PyGILState_STATE gil = PyGILState_Ensure();
  bool running = false;
  {  // the references go before the interpreter is given back
    // Only a script that imported threading can have started such a thread.
    PyRef name(PyUnicode_FromString("threading"));
    PyRef threading(name ? PyImport_GetModule(name.get()) : nullptr);
    PyRef mainThread(threading ? PyObject_CallMethod(threading.get(), "main_thread", nullptr)
                               : nullptr);
    PyRef all(mainThread ? PyObject_CallMethod(threading.get(), "enumerate", nullptr) : nullptr);
    PyRef items(all ? PySequence_Fast(all.get(), "") : nullptr);
    for (Py_ssize_t i = 0; items && !running && i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
      PyObject* thread = PySequence_Fast_GET_ITEM(items.get(), i);  // borrowed
      if (thread == mainThread.get()) continue;
      PyRef daemon(PyObject_GetAttrString(thread, "daemon"));
      PyRef alive(PyObject_CallMethod(thread, "is_alive", nullptr));
      running = daemon && alive && !PyObject_IsTrue(daemon.get()) && PyObject_IsTrue(alive.get()) == 1;
    }
  }
  PyErr_Clear();
  PyGILState_Release(gil);
  return running;
}

// A rest between two rounds of serving the user-interface thread, until
// something arrives for it (a posted call, an event) or a short while has
// passed (a script's threads end unannounced), with the interpreter given up
// meanwhile so that script threads run.
void Rest() {
  constexpr DWORD kLongestRestMs = 20;
  if (Py_IsInitialized() && PyGILState_Check()) {
    Py_BEGIN_ALLOW_THREADS
    win32::WaitMessageFor(kLongestRestMs);
    Py_END_ALLOW_THREADS
  } else {
    win32::WaitMessageFor(kLongestRestMs);
  }
}

// Runs an open script file in the main module, as the interpreter runs a
// main script (read and compiled whole first, with __file__ set while it
// runs, a raised error printed), but a SystemExit only ends the script:
// exiting the process from inside the interpreter would skip the tool's own
// end (jobs joined, console released). Returns the status python3 would have
// ended with: 0 when the script ran to its end, the code of sys.exit(), 1
// when it could not be read or compiled or raised an error.
int RunMainScript(FILE* file, const char* fileName) {
  PyObject* main = PyImport_AddModule("__main__");  // borrowed
  PyObject* globals = main ? PyModule_GetDict(main) : nullptr;  // borrowed
  if (!globals) {
    PyErr_Print();
    return 1;
  }
  bool setFile = false;
  if (!PyDict_GetItemString(globals, "__file__")) {
    PyRef name(PyUnicode_DecodeFSDefault(fileName));
    setFile = name && PyDict_SetItemString(globals, "__file__", name.get()) == 0;
  }
  PyRef result(velto::script::RunScriptFile(file, fileName, globals));
  int status = 0;
  if (!result) {
    if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
      status = velto::script::TakeExitStatus();
    } else {
      PyErr_Print();
      status = 1;
    }
  }
  if (setFile && PyDict_DelItemString(globals, "__file__") != 0) PyErr_Clear();
  return status;
}

// --- the interpreter's output in Salida ------------------------------------------

// sys.stdout and sys.stderr before the tool connected them to `mout` (owned
// references; null while not connected).
PyObject* g_earlierStdout = nullptr;
PyObject* g_earlierStderr = nullptr;

// _write(text): the text to `mout`, Latin-1 ("?" for what it lacks). Any
// thread, holding the interpreter; it is given up while `mout` takes the
// text, so that a logging thread waiting for it never waits for `mout`.
PyObject* WriteToMout(PyObject*, PyObject* text) {
  if (!PyUnicode_Check(text)) {
    PyErr_Format(PyExc_TypeError, "write() argument must be str, not %s", Py_TYPE(text)->tp_name);
    return nullptr;
  }
  PyRef bytes(PyUnicode_AsEncodedString(text, "latin-1", "replace"));
  if (!bytes) return nullptr;
  const std::string latin1(PyBytes_AS_STRING(bytes.get()),
                           static_cast<size_t>(PyBytes_GET_SIZE(bytes.get())));
  Py_BEGIN_ALLOW_THREADS
  mout << latin1.c_str();
  Py_END_ALLOW_THREADS
  return PyLong_FromSsize_t(PyUnicode_GET_LENGTH(text));
}

PyMethodDef g_writeToMout = {"_write", WriteToMout, METH_O, nullptr};

const char kConnectOutput[] =
    "class _ToMout:\n"
    "    encoding = 'latin-1'\n"
    "    errors = 'replace'\n"
    "    def write(self, text):\n"
    "        return _write(text)\n"
    "    def flush(self):\n"
    "        pass\n"
    "    def isatty(self):\n"
    "        return False\n"
    "sys.stdout = sys.stderr = _ToMout()\n";

// What the interpreter prints (the start script, lines typed into Salida,
// the script's threads, every error report) goes to `mout`, so Salida shows
// it, and headless its echo on standard output. With the interpreter held.
void ConnectOutputToMout() {
  if (g_earlierStdout) return;
  PyRef write(PyCFunction_New(&g_writeToMout, nullptr));
  PyRef scope(PyDict_New());
  PyObject* sys = PyImport_AddModule("sys");  // borrowed
  if (!write || !scope || !sys || PyDict_SetItemString(scope.get(), "_write", write.get()) < 0 ||
      PyDict_SetItemString(scope.get(), "sys", sys) < 0 ||
      PyDict_SetItemString(scope.get(), "__builtins__", PyEval_GetBuiltins()) < 0) {
    PyErr_Print();
    return;
  }
  PyObject* earlierStdout = PySys_GetObject("stdout");  // borrowed
  PyObject* earlierStderr = PySys_GetObject("stderr");  // borrowed
  Py_XINCREF(earlierStdout);
  Py_XINCREF(earlierStderr);
  PyRef ran(PyRun_String(kConnectOutput, Py_file_input, scope.get(), scope.get()));
  if (!ran) {
    PyErr_Print();
    Py_XDECREF(earlierStdout);
    Py_XDECREF(earlierStderr);
    return;
  }
  g_earlierStdout = earlierStdout ? earlierStdout : Py_NewRef(Py_None);
  g_earlierStderr = earlierStderr ? earlierStderr : Py_NewRef(Py_None);
}

// Gives the interpreter back the streams it had. With the interpreter held.
void DisconnectOutput() {
  if (!g_earlierStdout) return;
  PySys_SetObject("stdout", g_earlierStdout);
  PySys_SetObject("stderr", g_earlierStderr);
  Py_CLEAR(g_earlierStdout);
  Py_CLEAR(g_earlierStderr);
}

}  // namespace

CVtexApp* GetVtexApp() { return theVtexApp; }

unsigned char VtexShowBitmaps() { return theVtexApp ? theVtexApp->GetShowBitmaps() : 1; }

CVtexApp::CVtexApp() {
  theVtexApp = this;
  m_pszAppName = "Vtex";
  m_fileFilter = kTexturePackFilter;
}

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

  RegisterVtexResources();
  auto* docTemplate = new CSingleDocTemplate(
      kVtexResource, [] { return new CVtexDoc; }, [] { return new CMainFrame; },
      [] { return new CVtexView; });
  AddDocTemplate(docTemplate);
  server.ConnectTemplate(kVtexRegistration.classId, docTemplate, FALSE);

  CCommandLineInfo info;
  ParseCommandLine(info);
  if (info.m_bRunEmbedded || info.m_bRunAutomated) {
    // Started by an automation client: no console and no start script.
    COleObjectFactory::RegisterAll();
    ReportRegistration(stdout);
    return TRUE;
  }
  server.UpdateRegistry(OAT_DISPATCH_OBJECT);
  COleObjectFactory::UpdateRegistryAll();
  if (!ProcessShellCommand(info)) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOWNORMAL);

  console = CreateConsole(m_pMainWnd->m_hWnd, kConsoleName, 655, 0, 300, 400);
  if (console) {
    // `mout` reaches the console through the queue, so no thread that logs
    // ever waits for this one.
    salida = new CQueuedChannel(console, echoSalida ? stdout : nullptr);
    mout.Add(salida);
    mout.OpenChannel(V_Name(kConsoleName));
  }

  // The start script needs the interpreter, with the tool's folder and the
  // folder of the module Vtexxc on the module path. A host that already runs
  // one keeps it.
  if (!Py_IsInitialized()) {
    Py_InitializeEx(0);
    startedInterpreter = true;
  }
  if (!moduleFolder.empty()) velto::script::PrependToModulePath(moduleFolder.c_str());
  if (!programFolder.empty()) velto::script::PrependToModulePath(programFolder.c_str());
  if (salida) {
    const PyGILState_STATE gil = PyGILState_Ensure();
    ConnectOutputToMout();
    PyGILState_Release(gil);
  }
  RunScript("VtexStart.py");
  // The threads the script left running need the interpreter while this
  // thread serves the window; ExitInstance takes it back.
  if (startedInterpreter) mainThreadState = PyEval_SaveThread();
  return TRUE;
}

bool CVtexApp::RunScript(const char* fileName) {
  FILE* file = std::fopen(fileName, "rb");
  // The tool runs on without a start script; one that is there but cannot
  // be opened has failed.
  scriptStatus = !file && errno != ENOENT ? 1 : 0;
  // A folder opens for reading here but holds no script.
  struct stat status;
  if (file && (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    mout << vararg("No se ha podido encontrar %s \n", fileName);
    return false;
  }
  const PyGILState_STATE gil = PyGILState_Ensure();
  scriptStatus = RunMainScript(file, fileName);
  // A script that raised does not stop the tool.
  PyErr_Clear();
  PyGILState_Release(gil);
  std::fclose(file);
  return true;
}

void CVtexApp::ReportRegistration(std::FILE* out) const {
  std::fprintf(out,
               "Vtex: automation server \"%s\" (\"%s\"), class %s, dispatch interface %s\n",
               kVtexRegistration.progId, kVtexRegistration.typeName, kVtexRegistration.classId,
               kVtexRegistration.dispatchId);
  std::fflush(out);
}

bool CVtexApp::IsCommandHandled(UINT command) const {
  return command == ID_APP_ABOUT || CWinApp::IsCommandHandled(command);
}

BOOL CVtexApp::OnCommand(UINT command) {
  if (command == ID_APP_ABOUT) {
    OnAppAbout();
    return TRUE;
  }
  return CWinApp::OnCommand(command);
}

void CVtexApp::OnAppAbout() {
  CAboutDlg about;
  about.DoModal();
}

bool CVtexApp::IsIdle() {
  CSingleDocTemplate* docTemplate = DocTemplate();
  auto* doc = docTemplate ? dynamic_cast<CVtexDoc*>(docTemplate->Document()) : nullptr;
  return (!doc || !doc->IsBusy()) && !ScriptThreadsRunning();
}

bool CVtexApp::SaveSnapshots(const std::string& folder) {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  if (!frame) return false;
  bool saved = frame->WindowPicture().SaveBmp(folder + "/window.bmp");
  saved = frame->GetTopView()->WindowPicture().SaveBmp(folder + "/top.bmp") && saved;
  CCurrentBitmapsFrame* bottom = frame->GetBitmapsFrame();
  saved = bottom->GetBitmapView()->WindowPicture().SaveBmp(folder + "/picked.bmp") && saved;
  std::ofstream rows(folder + "/bitmaps.txt", std::ios::binary);
  CListCtrl& list = bottom->GetListView()->GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    rows << list.GetItemText(i, 0) << '\t' << list.GetItemText(i, 1) << '\n';
  }
  rows.close();
  return saved && !rows.fail();
}

int CVtexApp::ExitInstance() {
  // First every thread a script left running and the running job end (they
  // may still use the document); this thread serves the window meanwhile,
  // which shows that it waits and takes no more commands: an edit made now
  // would be lost.
  if (!IsIdle()) {
    if (m_pMainWnd) {
      m_pMainWnd->SetMessageText(kClosingWaitText);
      m_pMainWnd->EnableWindow(FALSE);
    }
    BeginWaitCursor();
    while (!IsIdle()) {
      AfxPumpMessages();
      Rest();
    }
    EndWaitCursor();
  }
  CSingleDocTemplate* docTemplate = DocTemplate();
  if (auto* doc = docTemplate ? dynamic_cast<CVtexDoc*>(docTemplate->Document()) : nullptr) {
    doc->JoinWorker();
  }
  AfxJoinAllThreads();
  AfxPumpMessages();  // the last hints reach the views
  int status = 0;
  if (!snapshotFolder.empty() && !SaveSnapshots(snapshotFolder)) {
    const char* text = vararg("CVtexApp::ExitInstance() -> Error saving the views in %s.\n",
                              snapshotFolder.c_str());
    mout << text;
    std::fputs(text, stderr);
    status = 1;
  }
  // The interpreter goes before the document: a daemon thread of a script
  // can then no longer reach the document through the exports. What it
  // prints while it ends still reaches Salida; a host's interpreter gets its
  // own streams back.
  if (startedInterpreter) {
    if (mainThreadState) PyEval_RestoreThread(static_cast<PyThreadState*>(mainThreadState));
    mainThreadState = nullptr;
    Py_FinalizeEx();
    g_earlierStdout = g_earlierStderr = nullptr;  // gone with the interpreter
    startedInterpreter = false;
  } else if (Py_IsInitialized()) {
    const PyGILState_STATE gil = PyGILState_Ensure();
    DisconnectOutput();
    PyGILState_Release(gil);
  }
  CloseDocTemplate();
  // The early base library deletes the channels still in `mout` when it
  // unloads, after the console's library is gone: take the console out now,
  // once the queue has handed it every text.
  AfxPumpMessages();
  if (salida) {
    salida->Drain();
    mout.DisconnectChannel(V_Name(kConsoleName));
    delete salida;
    salida = nullptr;
  }
  if (console) {
    DestroyConsole(console);
    console = nullptr;
  }
  return status;
}
