// Widget trees as scripts build them, for both builds of the library: cycles
// through frames, labels and stacked bars; widgets shared by many frames;
// widgets deleted by a script while a walk of the tree (drawing, a size
// change, layout) still holds them; grids too large to make.
#include "scorer/barwidget.h"
#include "scorer/gridwidget.h"
#include "testing/embedded_python.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::EmbeddedPythonTest;
using velto::testing::PyRef;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using W = V_Widget;

// A script function that runs a C++ action (as a script calling the
// module's functions would), whatever arguments it is given.
using Action = std::function<void()>;

PyObject* RunAction(PyObject* self, PyObject*) {
  (*static_cast<Action*>(PyCapsule_GetPointer(self, "action")))();
  Py_RETURN_NONE;
}

PyMethodDef kAction = {"action", RunAction, METH_VARARGS, nullptr};

// The action must outlive the function.
PyRef ScriptFunction(Action* action) {
  PyRef capsule(PyCapsule_New(action, "action", nullptr));
  return PyRef(PyCFunction_New(&kAction, capsule.get()));
}

void RunActionOnRelease(PyObject* capsule) {
  (*static_cast<Action*>(PyCapsule_GetPointer(capsule, "released")))();
}

// A script object that runs the action when its last reference goes (as a
// data object with a __del__ would). The action must outlive the object.
PyRef ScriptDataObject(Action* action) {
  return PyRef(PyCapsule_New(action, "released", RunActionOnRelease));
}

unsigned AddAt00(V_FrameWidget& frame, V_Widget* w) {
  return frame.AddWidget(w, 0, 0, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop,
                         W::V_FR_Top);
}

void Label(V_Widget& w, V_Widget* label) {
  w.AddLabel(label, 0, 0, W::V_LAB_HCenter, W::V_LAB_VCenter, W::V_FR_AbsoluteLeft, W::V_FR_Left,
             W::V_FR_AbsoluteTop, W::V_FR_Top);
}

// A frame that counts its destructions.
class CountedFrame : public V_FrameWidget {
public:
  CountedFrame(const char* name, int* destroyed)
      : V_FrameWidget(nullptr, name, 100, 100), destroyed_(destroyed) {}
  ~CountedFrame() override { ++*destroyed_; }

private:
  int* destroyed_;
};

class WidgetTreeTest : public EmbeddedPythonTest {
protected:
  RecordingRasterDevice device;
  ScopedRasterDevice guard{&device};
  CapturedMessages messages;
};

struct CycleCase {
  const char* what;
  // Builds the widgets, makes the refused call and gives what Draw starts from.
  std::function<V_Widget*(V_StackBarWidget& stack, V_BarWidget* bar, V_FrameWidget& frame)> make;
  const char* message;
};

TEST_F(WidgetTreeTest, CyclesThroughAStackedBarAreRefused) {
  const CycleCase cases[] = {
      {"the stack labelled onto its own bar",
       [](V_StackBarWidget& s, V_BarWidget* b, V_FrameWidget&) {
         s.AddBar(b);
         Label(*b, &s);
         return &s;
       },
       "V_Widget::AddLabel() -> Error: label S holds widget B.\n"},
      {"a frame holding the stack labelled onto the bar",
       [](V_StackBarWidget& s, V_BarWidget* b, V_FrameWidget& f) {
         s.AddBar(b);
         AddAt00(f, &s);
         Label(*b, &f);
         return &f;
       },
       "V_Widget::AddLabel() -> Error: label F holds widget B.\n"},
      {"a bar whose label holds the stack",
       [](V_StackBarWidget& s, V_BarWidget* b, V_FrameWidget& f) {
         AddAt00(f, &s);
         Label(*b, &f);
         s.AddBar(b);
         return &f;
       },
       "V_StackBarWidget::AddBar() -> Error: bar B holds stack S.\n"},
      {"the stack added to a frame that labels its bar",
       [](V_StackBarWidget& s, V_BarWidget* b, V_FrameWidget& f) {
         s.AddBar(b);
         Label(*b, &f);
         AddAt00(f, &s);
         return &s;
       },
       "V_FrameWidget::AddWidget() -> Error: widget S holds frame F.\n"},
  };
  for (const CycleCase& c : cases) {
    V_FrameWidget frame(nullptr, "F", 100, 10);
    V_StackBarWidget stack(nullptr, "S", 100, 10);
    auto* bar = new V_BarWidget(nullptr, "B", 100, 10);
    std::unique_ptr<V_BarWidget> unowned(bar);
    messages.Take();
    V_Widget* root = c.make(stack, bar, frame);
    if (stack.GetnBars() == 1) unowned.release();  // the stack took it
    EXPECT_EQ(c.message, messages.Take()) << c.what;
    // Drawing ends: the refused call made no cycle.
    Draw(root, 0, 0, 0.0f);
  }
}

TEST_F(WidgetTreeTest, SharedWidgetsAreCheckedOncePerCheck) {
  // Forty frames, each added twice to the one before: drawing the first
  // draws the last 2^39 times (once per holder, kept), but the cycle check
  // visits each frame once (it used to walk every path, and never ended).
  constexpr int kLevels = 40;
  std::vector<std::unique_ptr<V_FrameWidget>> frames;
  for (int i = 0; i < kLevels; ++i) {
    frames.push_back(
        std::make_unique<V_FrameWidget>(nullptr, ("F" + std::to_string(i)).c_str(), 10, 10));
    if (i > 0) {
      ASSERT_EQ(1u, AddAt00(*frames[i - 1], frames[i].get()));
      ASSERT_EQ(1u, AddAt00(*frames[i - 1], frames[i].get()));
    }
  }
  EXPECT_EQ(0u, AddAt00(*frames.back(), frames.front().get()));
  EXPECT_EQ("V_FrameWidget::AddWidget() -> Error: widget F0 holds frame F39.\n", messages.Take());
  Label(*frames.back(), frames.front().get());
  EXPECT_EQ("V_Widget::AddLabel() -> Error: label F0 holds widget F39.\n", messages.Take());
  V_RectWidget leaf(nullptr, "Leaf", 1, 1);
  EXPECT_EQ(1u, AddAt00(*frames.back(), &leaf));
  EXPECT_EQ(1u, AddAt00(*frames.front(), frames.back().get()));
  EXPECT_EQ("", messages.Take());
}

TEST_F(WidgetTreeTest, HoldsFollowsEveryKindOfLinkBothWays) {
  // F holds the stack S, S its bar B, B its label frame and in it the label
  // L; G stands apart. The check searches down from one end and up from the
  // other at once, so each link is followed both ways.
  V_FrameWidget f(nullptr, "F", 100, 100), g(nullptr, "G", 10, 10);
  V_StackBarWidget s(nullptr, "S", 100, 10);
  auto* b = new V_BarWidget(nullptr, "B", 100, 10);
  V_RectWidget l(nullptr, "L", 5, 5);
  s.AddBar(b);
  AddAt00(f, &s);
  Label(*b, &l);
  const V_Widget* labelFrame = b->GetLabelFrame(4);
  ASSERT_NE(nullptr, labelFrame);
  struct Case {
    const V_Widget* from;
    const V_Widget* to;
    bool holds;
  };
  const Case cases[] = {
      {&f, &l, true},  {&l, &f, false},         {&s, &l, true},         {b, &s, false},
      {b, labelFrame, true}, {labelFrame, b, false}, {&f, &f, true},    {&f, &g, false},
      {&g, &f, false}, {&f, nullptr, false},    {labelFrame, &l, true}, {&l, labelFrame, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.holds, c.from->Holds(c.to))
        << (c.from ? c.from->Id().String() : "null") << " " << (c.to ? c.to->Id().String() : "null");
  }
  EXPECT_EQ("", messages.Take());
}

TEST_F(WidgetTreeTest, AStackEmptiedByItsBarsDrawFunctionDrawsNoMore) {
  // Full stack of two: the lower bar is drawn first and its script deletes
  // both bars; the stack looks at its bars again before the upper one.
  V_StackBarWidget stack(nullptr, "S", 100, 10);
  auto* lower = new V_BarWidget(nullptr, "Lower", 1, 1);
  auto* upper = new V_BarWidget(nullptr, "Upper", 1, 1);
  upper->SetLimits(0, 50);
  stack.AddBar(lower);
  stack.AddBar(upper);
  ASSERT_EQ(1, stack.GetCurrentBar());
  Action empty = [&] {
    DeleteWidget(lower);
    DeleteWidget(upper);
  };
  PyRef function = ScriptFunction(&empty);
  lower->SetDrawFunc(function.get());
  device.Clear();
  stack.Draw(0, 0, 0.0f);
  EXPECT_EQ(std::vector<std::string>{}, device.CallsNamed("FillRect"));
  EXPECT_EQ(0, stack.GetnBars());
  EXPECT_EQ(0, stack.GetTotal());
  // Drawn again: nothing, and no bar is read.
  stack.Draw(0, 0, 0.0f);
  EXPECT_EQ(std::vector<std::string>{}, device.CallsNamed("FillRect"));
}

struct WalkCase {
  const char* what;
  std::function<void(V_FrameWidget& root)> walk;
  bool sizeFunction;  // the script is the child's size-changed function, not its draw function
};

TEST_F(WidgetTreeTest, AnAncestorDeletedByAScriptGoesWhenTheWalkEnds) {
  // root -> F -> A, B; B's script deletes F while the walk is inside F.
  const WalkCase cases[] = {
      {"drawing", [](V_FrameWidget& root) { Draw(&root, 0, 0, 0.0f); }, false},
      {"drawing from DefDraw", [](V_FrameWidget& root) { root.DefDraw(0, 0, 0.0f); }, false},
#ifndef VELTO_EARLIER_HUD
      {"a size change", [](V_FrameWidget& root) { root.SetSize(200.0f, 50.0f); }, true},
      {"a size change from DefSizeChanged",
       [](V_FrameWidget& root) { root.DefSizeChanged(2.0f, 0.5f); }, true},
      {"RecalcLayout", [](V_FrameWidget& root) { root.RecalcLayout(); }, true},
#endif
  };
  for (const WalkCase& c : cases) {
    int destroyed = 0;
    int destroyedInScript = -1;
    V_FrameWidget root(nullptr, "Root", 100, 100);
    auto* f = new CountedFrame("F", &destroyed);
    V_RectWidget a(nullptr, "A", 5, 5), b(nullptr, "B", 5, 5);
    a.SetSolid(1);
    AddAt00(root, f);
    AddAt00(*f, &a);
    AddAt00(*f, &b);
#ifndef VELTO_EARLIER_HUD
    root.SetAutoScale(1);
    f->SetAutoScale(1);
#endif
    Action deleteF = [&] {
      DeleteWidget(f);
      DeleteWidget(f);  // twice in one walk: deleted once
      destroyedInScript = destroyed;
    };
    PyRef function = ScriptFunction(&deleteF);
    if (c.sizeFunction) b.SetSizeChangedFunc(function.get());
    else b.SetDrawFunc(function.get());
    device.Clear();
    c.walk(root);
    EXPECT_EQ(0, destroyedInScript) << c.what;
    EXPECT_EQ(1, destroyed) << c.what;
    EXPECT_EQ(nullptr, root.GetWidget("F")) << c.what;
    if (!c.sizeFunction) {
      // F still drew A, after B, in the walk that deleted it.
      EXPECT_EQ(1u, device.CallsNamed("FillRect").size()) << c.what;
    }
    // Outside any walk a widget is deleted at once.
    auto* g = new CountedFrame("G", &destroyed);
    DeleteWidget(g);
    EXPECT_EQ(2, destroyed) << c.what;
  }
}

TEST_F(WidgetTreeTest, ADeletedBarLeavesItsStackAtOnce) {
  // A bar deleted while its stack is being drawn takes its span away before
  // the walk ends; the stack's own script deleting the stack is deferred too.
  V_FrameWidget root(nullptr, "Root", 100, 10);
  auto* stack = new V_StackBarWidget(nullptr, "S", 100, 10);
  auto* lower = new V_BarWidget(nullptr, "Lower", 1, 1);
  auto* upper = new V_BarWidget(nullptr, "Upper", 1, 1);
  upper->SetLimits(0, 50);
  stack->AddBar(lower);
  stack->AddBar(upper);
  AddAt00(root, stack);
  std::vector<int> seen;
  Action deleteUpper = [&] {
    DeleteWidget(upper);
    seen = {stack->GetnBars(), stack->GetTotal()};
    DeleteWidget(stack);
  };
  PyRef function = ScriptFunction(&deleteUpper);
  lower->SetDrawFunc(function.get());
  Draw(&root, 0, 0, 0.0f);
  EXPECT_EQ((std::vector<int>{1, 100}), seen);
  EXPECT_EQ(nullptr, root.GetWidget("S"));
}

TEST_F(WidgetTreeTest, AStackLeavesItsFramesBeforeItsBarsAreFreed) {
  // F -> S (bars B1, B2); B2's data object draws F when it is released,
  // which happens while S's bars are freed. S must be out of F by then:
  // drawing it reached the freed B1.
  struct Case {
    const char* what;
    std::function<void(V_StackBarWidget* stack)> remove;
  };
  const Case cases[] = {
      {"DeleteWidget", [](V_StackBarWidget* stack) { DeleteWidget(stack); }},
      {"delete", [](V_StackBarWidget* stack) { delete stack; }},
  };
  for (const Case& c : cases) {
    V_FrameWidget frame(nullptr, "F", 100, 100);
    auto* stack = new V_StackBarWidget(nullptr, "S", 60, 8);
    auto* b1 = new V_BarWidget(nullptr, "B1", 60, 8);
    auto* b2 = new V_BarWidget(nullptr, "B2", 60, 8);
    stack->AddBar(b1);
    stack->AddBar(b2);
    AddAt00(frame, stack);
    V_Widget* stackSeen = stack;
    Action drawFrame = [&] {
      stackSeen = frame.GetWidget("S");
      Draw(&frame, 0, 0, 0.0f);
    };
    b2->SetData(ScriptDataObject(&drawFrame).get());
    device.Clear();
    c.remove(stack);
    EXPECT_EQ(nullptr, stackSeen) << c.what;
    EXPECT_EQ(std::vector<std::string>{}, device.CallsNamed("FillRect")) << c.what;
  }
}

TEST_F(WidgetTreeTest, AWidgetDeletedDuringAWalkCannotBeAddedAgain) {
  // Inside a draw function: the stack and its bar deleted, then the bar
  // added back to the stack (it was freed twice when the walk ended), to a
  // frame and as a label; a fresh bar is refused by the deleted stack, which
  // would free it behind the script's back.
  V_Widget host(nullptr, "Host", 10, 10, -1, -1);
  V_FrameWidget frame(nullptr, "F", 100, 100);
  V_BarWidget fresh(nullptr, "Fresh", 60, 8);
  auto* stack = new V_StackBarWidget(nullptr, "S", 60, 8);
  auto* bar = new V_BarWidget(nullptr, "B", 60, 8);
  auto* other = new V_BarWidget(nullptr, "Other", 60, 8);
  stack->AddBar(bar);
  std::string refusals;
  Action deleteAndAdd = [&] {
    DeleteWidget(stack);
    DeleteWidget(bar);
    DeleteWidget(other);
    messages.Take();
    EXPECT_TRUE(bar->GivenUp());
    stack->AddBar(bar);
    stack->AddBar(&fresh);
    EXPECT_EQ(0u, AddAt00(frame, other));
    Label(frame, other);
    refusals = messages.Take();
  };
  PyRef function = ScriptFunction(&deleteAndAdd);
  host.SetDrawFunc(function.get());
  Draw(&host, 0, 0, 0.0f);
  EXPECT_EQ(
      "V_StackBarWidget::AddBar() -> Error: bar B has been deleted.\n"
      "V_StackBarWidget::AddBar() -> Error: stack S has been deleted.\n"
      "V_FrameWidget::AddWidget() -> Error: widget Other has been deleted.\n"
      "V_Widget::AddLabel() -> Error: label Other has been deleted.\n",
      refusals);
  EXPECT_EQ(nullptr, frame.GetWidget("Other"));
  EXPECT_EQ(nullptr, frame.GetLabelFrame(4));
  EXPECT_FALSE(fresh.GivenUp());
}

TEST_F(WidgetTreeTest, ManyWidgetsDeletedInOneWalkAreFreedOnceWhenItEnds) {
  // Each given twice; none freed before the walk ends, all of them after.
  constexpr int kCount = 20000;
  int destroyed = 0;
  std::vector<V_Widget*> widgets;
  for (int i = 0; i < kCount; ++i) widgets.push_back(new CountedFrame("W", &destroyed));
  int destroyedInScript = -1;
  Action deleteAll = [&] {
    for (V_Widget* w : widgets) DeleteWidget(w);
    for (V_Widget* w : widgets) DeleteWidget(w);
    destroyedInScript = destroyed;
  };
  V_Widget host(nullptr, "Host", 10, 10, -1, -1);
  PyRef function = ScriptFunction(&deleteAll);
  host.SetDrawFunc(function.get());
  Draw(&host, 0, 0, 0.0f);
  EXPECT_EQ(0, destroyedInScript);
  EXPECT_EQ(kCount, destroyed);
}

struct GridCase {
  int columns, rows;
  const char* message;  // "" for a grid that is made
};

TEST_F(WidgetTreeTest, GridsWithTooManyCellsAreRefused) {
  const GridCase cases[] = {
      {100000, 100000, "V_GridWidget::V_GridWidget() -> Error: grid G of 100000 x 100000 cells "
                       "is too large.\n"},
      {INT_MAX, INT_MAX, "V_GridWidget::V_GridWidget() -> Error: grid G of 2147483647 x "
                         "2147483647 cells is too large.\n"},
      // One cell past the int range of a cell index.
      {46341, 46341, "V_GridWidget::V_GridWidget() -> Error: grid G of 46341 x 46341 cells is "
                     "too large.\n"},
      {2, 3, ""},
  };
  for (const GridCase& c : cases) {
    V_GridWidget* grid = V_GridWidget::Create(nullptr, "G", c.columns, c.rows, 100, 90);
    EXPECT_EQ(c.message, messages.Take()) << c.columns << " x " << c.rows;
    EXPECT_EQ(*c.message == '\0', grid != nullptr) << c.columns << " x " << c.rows;
    if (grid) {
      EXPECT_EQ(static_cast<unsigned>(c.columns), grid->GetColumns());
      EXPECT_NE(nullptr, grid->GetCell(c.columns - 1, c.rows - 1));
    }
    delete grid;
  }
}

}  // namespace
