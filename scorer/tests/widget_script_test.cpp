// Script objects of widgets: draw and size-changed functions, data, errors.
#include "scorer/framewidget.h"
#include "testing/embedded_python.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velto::testing::EmbeddedPythonTest;
using velto::testing::PyRef;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using W = V_Widget;

// Fixture for script tests: the embedded interpreter defines `record`, which appends each call's
// argument tuple to the list `calls`, and sends stderr to the StringIO `err` so printed tracebacks
// can be searched as text.
class WidgetScriptTest : public EmbeddedPythonTest {
protected:
  void SetUp() override {
    EmbeddedPythonTest::SetUp();
    // Setup has to succeed before any test body runs, because every later Eval or Text call relies
    // on `record`, `calls` and `err` existing.
    ASSERT_TRUE(Run("import sys, io\n"
                    "calls = []\n"
                    "def record(*args):\n"
                    "    calls.append(args)\n"
                    "err = io.StringIO()\n"
                    "saved_stderr = sys.stderr\n"
                    "sys.stderr = err\n"));
  }
  void TearDown() override {
    // The old stderr is put back while the interpreter set up by the base class is still in use,
    // which is why this runs before the base TearDown.
    ASSERT_TRUE(Run("sys.stderr = saved_stderr\n"));
    EmbeddedPythonTest::TearDown();
  }
  // Text returns the repr of the evaluated expression; a failed Eval gives a null PyRef, which
  // becomes "<error>" so the comparison fails with a readable value.
  std::string Text(const std::string& expression) {
    PyRef r = Eval(expression);
    return r ? velto::testing::Repr(r.get()) : "<error>";
  }

  // Members are built in declaration order and destroyed in reverse, so the recording device
  // exists before the guard installs it and outlives the guard.
  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
};

TEST_F(WidgetScriptTest, DrawFunctionTakesOverTheDrawing) {
  V_RectWidget w(nullptr, "W", 10, 10);
  w.SetSolid(1);
  V_RectWidget label(nullptr, "L", 2, 2);
  label.SetSolid(1);
  // The label is there to show that a draw function replaces label drawing too: the device log
  // stays empty.
  w.AddLabel(&label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft,
             W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  PyRef record = Eval("record");
  w.SetDrawFunc(record.get());
  // The function gets (x, y, time) exactly as passed, so Draw(3, -4, 1.5f) is recorded as the
  // tuple (3, -4, 1.5).
  w.Draw(3, -4, 1.5f);
  EXPECT_EQ("[(3, -4, 1.5)]", Text("calls"));
  EXPECT_EQ(std::vector<std::string>{}, device.Calls());
  // The data object changes nothing of the call.
  PyRef data = Eval("{'hp': 3}");
  w.SetData(data.get());
  w.Draw(0, 0, 0.0f);
  EXPECT_EQ("[(3, -4, 1.5), (0, 0, 0.0)]", Text("calls"));
  // GetData hands back the very object that was set, not a copy.
  EXPECT_EQ(data.get(), w.GetData());
  // Invisible: no call.
  w.SetVisible(0);
  w.Draw(0, 0, 0.0f);
  EXPECT_EQ("2", Text("len(calls)"));
}

// Exceptions raised by draw and size-changed functions, SystemExit included, are printed to the
// redirected stderr and the error indicator is cleared afterwards.
TEST_F(WidgetScriptTest, ErrorsArePrintedAndClearedAndNeverEndTheHost) {
  V_FrameWidget frame(nullptr, "F", 100, 100);
  PyRef bad = Eval("lambda x, y, t: 1 / 0");
  frame.SetDrawFunc(bad.get());
  frame.Draw(0, 0, 0.0f);
  EXPECT_EQ(nullptr, PyErr_Occurred());
  EXPECT_NE(std::string::npos, Text("err.getvalue()").find("ZeroDivisionError"));
  PyRef leave = Eval("lambda sx, sy: sys.exit(3)");
  frame.SetSizeChangedFunc(leave.get());
  // SetSize still reports 1 because the size did change, even though the callback raised.
  EXPECT_EQ(1u, frame.SetSize(200, 100));
  EXPECT_EQ(nullptr, PyErr_Occurred());
  EXPECT_NE(std::string::npos, Text("err.getvalue()").find("SystemExit: 3"));
}

TEST_F(WidgetScriptTest, SizeChangedFunctionReceivesTheRatios) {
  V_FrameWidget frame(nullptr, "F", 100, 50);
  PyRef record = Eval("record");
  frame.SetSizeChangedFunc(record.get());
  EXPECT_EQ(0u, frame.SetSize(100, 50));
  // The ratios are new size over old: 200 / 100 = 2.0 and 50 / 50 = 1.0; the call at the unchanged
  // size returned 0 and recorded nothing.
  EXPECT_EQ(1u, frame.SetSize(200, 50));
  EXPECT_EQ("[(2.0, 1.0)]", Text("calls"));
  // The script replaces the default rule: nothing was scaled.
  frame.SetAutoScale(1);
  frame.SetSize(400, 100);
  float fw, fh;
  frame.GetSize(fw, fh);
  EXPECT_EQ(400.0f, fw);
  EXPECT_EQ("[(2.0, 1.0), (2.0, 2.0)]", Text("calls"));
  // A rectangle's SetSize calls nothing.
  V_RectWidget r(nullptr, "R", 1, 1);
  r.SetSizeChangedFunc(record.get());
  r.SetSize(5, 5);
  EXPECT_EQ("2", Text("len(calls)"));
}

TEST_F(WidgetScriptTest, ReferencesAreHeldAndReleased) {
  ASSERT_TRUE(Run("class Thing: pass\nthing = Thing()\n"));
  PyRef thing = Eval("thing");
  // The baseline count is taken first, so each assertion checks only the references the widget
  // itself takes.
  const Py_ssize_t before = Py_REFCNT(thing.get());
  {
    V_Widget w(nullptr, "W", 1, 1, 0, 0);
    w.SetData(thing.get());
    w.SetDrawFunc(thing.get());
    w.SetSizeChangedFunc(thing.get());
    // Data, draw function and size-changed function each hold their own reference, so one object
    // set three times gains three.
    EXPECT_EQ(before + 3, Py_REFCNT(thing.get()));
    // Setting the object already held keeps it alive.
    w.SetData(w.GetData());
    EXPECT_EQ(before + 3, Py_REFCNT(thing.get()));
    // Clearing one slot releases exactly one reference, and the widget's destructor releases the
    // other two.
    w.SetDrawFunc(nullptr);
    EXPECT_EQ(before + 2, Py_REFCNT(thing.get()));
  }
  EXPECT_EQ(before, Py_REFCNT(thing.get()));
}

TEST_F(WidgetScriptTest, ScriptThatEmptiesTheFrameWhileItIsDrawn) {
  V_FrameWidget frame(nullptr, "F", 100, 100);
  V_Widget a(nullptr, "A", 1, 1, 0, 0), b(nullptr, "B", 1, 1, 0, 0);
  frame.AddWidget(&a, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  frame.AddWidget(&b, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  // B (drawn first) removes both slots through a C++ callable.
  static V_FrameWidget* target = nullptr;
  target = &frame;
  static PyMethodDef def = {"empty",
                            [](PyObject*, PyObject*) -> PyObject* {
                              target->RemoveWidget("A", 1);
                              target->RemoveWidget("B", 1);
                              Py_RETURN_NONE;
                            },
                            METH_VARARGS, nullptr};
  // With a null self, the callable receives null as its first argument, which the lambda ignores.
  PyRef empty(PyCFunction_New(&def, nullptr));
  b.SetDrawFunc(empty.get());
  PyRef record = Eval("record");
  a.SetDrawFunc(record.get());
  // Children are drawn last-added first, so B's function runs first and empties the frame; A's
  // function must then never be called.
  frame.Draw(0, 0, 0.0f);
  EXPECT_EQ(0, frame.nWidgets());
  EXPECT_EQ("[]", Text("calls"));
}

}  // namespace
