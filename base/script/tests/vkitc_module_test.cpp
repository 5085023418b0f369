// The module Vkitc's functions called directly through its function table,
// so that under the sanitizer preset their own allocations are checked for
// leaks (see testing/embedded_python.h); the scripts' view is vkitc_test.py.
#include "base/script/python.h"
#include "testing/embedded_python.h"

#include <gtest/gtest.h>

#include <string>

// The module's init function is declared with C linkage so it can be registered as a built-in
// here.
extern "C" PyObject* PyInit_Vkitc();

namespace {

using velto::testing::PyRef;
using velto::testing::TakeError;

// Registration happens during static initialization, before any test runs, and the fixture is
// given the result.
const bool kVkitcRegistered = velto::testing::AddBuiltinModule("Vkitc", PyInit_Vkitc);

class VkitcModuleTest : public velto::testing::ModuleFunctionTest {
protected:
  VkitcModuleTest() : ModuleFunctionTest("Vkitc", kVkitcRegistered) {}
};

TEST_F(VkitcModuleTest, NewDimensionDelete) {
  // The constructor is called through its table entry. Its pointer string is then bound to the
  // global b so the Call strings below can name it.
  PyRef bitmap = CallDirect(Function("new_V_BitMap24"), "(4, 2)");
  ASSERT_TRUE(bitmap) << TakeError();
  ASSERT_EQ(PyDict_SetItemString(globals(), "b", bitmap.get()), 0);
  EXPECT_EQ(Call("V_BitMap24_GetDimension", "(b,)"), "(4, 2)");
  EXPECT_EQ(Call("V_BitMap24_ChangeRGBOrder", "(b,)"), "None");
  EXPECT_EQ(Call("V_BitMap24_SaveToBMP", "(b, 'x.bmp')"), "1");
  EXPECT_EQ(Call("V_BitMap24_ReadFromBMP", "(b, 'x.bmp')"), "1");
  // Deleting here leaves no bitmap allocated at the end of the test.
  EXPECT_EQ(Call("delete_V_BitMap24", "(b,)"), "None");
}

TEST_F(VkitcModuleTest, ErrorsLeaveNothingBehind) {
  const std::string not_bitmap =
      "TypeError: Type error in argument 1 of V_BitMap24_GetDimension. Expected _V_BitMap24_p.";
  // The default null handling refuses "NULL", so it fails just like a foreign tag.
  EXPECT_EQ(Call("V_BitMap24_GetDimension", "('NULL',)"), not_bitmap);
  EXPECT_EQ(Call("V_BitMap24_GetDimension", "('_10_V_Widget_p',)"), not_bitmap);
  EXPECT_EQ(Call("new_V_BitMap24", "(-1, 2)"),
            "ValueError: new_V_BitMap24() size must not be negative (-1 x 2)");
  // (2^31-1)^2 x 3 bytes, about 1.4e19, is above PTRDIFF_MAX, so New allocates nothing.
  EXPECT_EQ(Call("new_V_BitMap24", "(2**31-1, 2**31-1)"),
            "MemoryError: new_V_BitMap24() cannot hold 2147483647 x 2147483647 texels");
  // Argument 2 fails its conversion before the 'NULL' bitmap is looked at.
  EXPECT_EQ(Call("V_BitMap24_SaveToBMP", "('NULL', '\\u20ac')"),
            "UnicodeEncodeError: 'latin-1' codec can't encode character '\\u20ac' in position "
            "0: V_BitMap24_SaveToBMP() argument 2 takes characters up to U+00FF only");
  // delete and GetData both accept "NULL": nothing is deleted and the address is 0.
  EXPECT_EQ(Call("delete_V_BitMap24", "('NULL',)"), "None");
  EXPECT_EQ(Call("V_BitMap24_GetData", "('NULL',)"), "0");
}

TEST_F(VkitcModuleTest, GlobalVariablesAreKeptAside) {
  EXPECT_TRUE(Run("assert not [v for v in vars(Vkitc).values()\n"
                  "            if type(v).__name__ == 'varlink']\n"));
}

}  // namespace
