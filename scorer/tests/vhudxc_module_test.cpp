// The module Vhudxc's functions called directly through its function table,
// so that under the sanitizer preset their own allocations (and the
// library's behind them) are checked for leaks; the scripts' view is
// vhudxc_test.py. Built once per family (VELTO_EARLIER_HUD: the earlier
// module over the earlier library).
#include "base/script/python.h"
#include "scorer/tests/font_fixture.h"
#include "testing/embedded_python.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <string>

// The init function is declared here so it can be registered as a built-in module before the
// interpreter imports it.
extern "C" PyObject* PyInit_Vhudxc();

namespace {

using velto::testing::EmbeddedPythonTest;
using velto::testing::PyRef;
using velto::testing::ReprOrError;
using velto::testing::TakeError;

// Registration runs during static initialisation, before any test's SetUp. SetUp asserts the
// result, so a failed registration stops each test before the import.
const bool kVhudxcRegistered = velto::testing::AddBuiltinModule("Vhudxc", PyInit_Vhudxc);

class VhudxcModuleTest : public EmbeddedPythonTest {
protected:
  void SetUp() override {
    EmbeddedPythonTest::SetUp();
    ASSERT_TRUE(kVhudxcRegistered);
    ASSERT_TRUE(Run("import Vhudxc"));
  }

  // This reads the attribute from the imported module and unwraps it to its C function pointer, so
  // calls go straight to that function. It returns nullptr when the attribute is missing, and Call
  // then reports the error through TakeError.
  PyCFunction Function(const char* name) {
    PyRef function = Eval(std::string("Vhudxc.") + name);
    return function ? PyCFunction_GetFunction(function.get()) : nullptr;
  }

  // The result is either the repr of the return value or the raised error's text, so the
  // expectations compare strings such as "None" or a TypeError message.
  std::string Call(const char* name, const std::string& arguments) {
    PyCFunction function = Function(name);
    if (!function) return TakeError();
    return ReprOrError(CallDirect(function, arguments));
  }

  // Calls a function and keeps its result under a name in the namespace.
  void Keep(const char* variable, const char* name, const std::string& arguments) {
    // The result is stored in the globals so later argument strings can refer to it by name, such
    // as frame and server in the text widget's arguments.
    PyRef result = CallDirect(Function(name), arguments);
    ASSERT_TRUE(result) << TakeError();
    ASSERT_EQ(0, PyDict_SetItemString(globals(), variable, result.get()));
  }

  // The recording device stays installed for the whole test, so the frame's Draw has a device to
  // draw on.
  velto::testing::RecordingRasterDevice device;
  velto::testing::ScopedRasterDevice guard{&device};
};

TEST_F(VhudxcModuleTest, ATreeMadeUsedAndDeleted) {
  // This writes a 64 x 32 font image with one row of three glyphs, each 4 pixels wide and 12 high.
  ASSERT_TRUE(velto::testing::SaveFontImage("font.bmp", 64, 32, {{12, {4, 4, 4}}}));
  Keep("server", "new_V_FontServer", "()");
  // The 300-character name lets the __str__ check below confirm that the full name comes back.
  Keep("frame", "new_V_FrameWidget", "('NULL', 'F' * 300, 200, 100)");
  Keep("text", "new_V_TextWidget", "(frame, 'T', 'ab\\ncd', server, 'font.bmp')");
  Keep("bar", "new_V_BarWidget", "(frame, 'B', 100, 10)");
  Keep("stack", "new_V_StackBarWidget", "(frame, 'S', 100, 10)");
  Keep("layer", "new_V_BarWidget", "('NULL', 'L', 1, 1)");
  EXPECT_EQ("None", Call("V_StackBarWidget_AddBar", "(stack, layer)"));
  EXPECT_EQ("None", Call("V_FrameWidget_AddWidget", "(frame, text, 1.0, 2.0)"));
  EXPECT_EQ("None", Call("V_FrameWidget_AddWidget", "(frame, bar, 1.0, 20.0)"));
  EXPECT_EQ("None", Call("V_Widget_AddLabel", "(bar, stack, 2.0, 0.0)"));
  EXPECT_EQ("None", Call("V_Widget_SetDrawFunc", "(stack, lambda x, y, t: None)"));
  EXPECT_EQ("None", Call("V_Widget_SetData", "(frame, [1, 2])"));
  EXPECT_EQ("'[ Widget " + std::string(300, 'F') + "]'", Call("V_Widget___str__", "(frame,)"));
  EXPECT_EQ("\"[ Text Widget 'T' with text 'ab\\ncd']\"", Call("V_TextWidget___str__", "(text,)"));
#ifdef VELTO_EARLIER_HUD
  // In the earlier family GetLimits takes two more arguments. An argument tagged '_long_p' where
  // '_int_p' is expected is refused with a TypeError.
  EXPECT_EQ("(0, 100)", Call("V_BarWidget_GetLimits", "(bar, 'NULL', '_10_int_p')"));
  EXPECT_EQ("TypeError: Type error in argument 3 of V_BarWidget_GetLimits. Expected _int_p.",
            Call("V_BarWidget_GetLimits", "(bar, 'NULL', '_10_long_p')"));
  Keep("list", "new_V_ListWidget", "(frame, 'L')");
  EXPECT_EQ("None", Call("V_ListWidget_AddWidget", "(list, layer)"));
  EXPECT_EQ("None", Call("V_FrameWidget_AddWidget", "(frame, list, 0.0, 0.0)"));
  EXPECT_EQ("1", Call("V_FrameWidget_SetFocus", "(frame, 'L')"));
  EXPECT_EQ("'L'", Call("V_Widget_Name", "(Vhudxc.V_FrameWidget_GetFocus(frame),)"));
  // The earlier family reports the size as ints. The other family gives floats, as its branch
  // shows.
  EXPECT_EQ("(200, 100)", Call("V_Widget_GetSize", "(frame,)"));
#else
  EXPECT_EQ("(0, 100)", Call("V_BarWidget_GetLimits", "(bar,)"));
  EXPECT_EQ("(1, 1.0, 20.0)", Call("V_FrameWidget_GetWidgetPosition", "(frame, 'B')"));
  EXPECT_EQ("(200.0, 100.0)", Call("V_Widget_GetSize", "(frame,)"));
#endif
  EXPECT_EQ("None", Call("Draw", "(frame, 0, 0, 0.0)"));
  // A font server passed where a widget is expected is refused by the type check.
  EXPECT_EQ("TypeError: Type error in argument 1 of V_Widget_GetSize. Expected _V_Widget_p.",
            Call("V_Widget_GetSize", "(server,)"));
  EXPECT_EQ("None", Call("delete_V_TextWidget", "(text,)"));
  // After the text widget is deleted, the frame no longer finds it by name and gives the string
  // 'NULL'.
  EXPECT_EQ("'NULL'", Call("V_FrameWidget_GetWidget", "(frame, 'T')"));
#ifdef VELTO_EARLIER_HUD
  EXPECT_EQ("None", Call("delete_V_ListWidget", "(list,)"));
  EXPECT_EQ("'NULL'", Call("V_FrameWidget_GetFocus", "(frame,)"));
#else
  EXPECT_EQ("1", Call("V_FrameWidget_nWidgets", "(frame,)"));
#endif
  // The remaining widgets are deleted before their frame, and the server last. Under the sanitizer
  // preset, any block left behind is reported as a leak.
  EXPECT_EQ("None", Call("delete_V_StackBarWidget", "(stack,)"));
  EXPECT_EQ("None", Call("delete_V_BarWidget", "(bar,)"));
  EXPECT_EQ("None", Call("delete_V_FrameWidget", "(frame,)"));
  EXPECT_EQ("None", Call("delete_V_FontServer", "(server,)"));
}

}  // namespace
