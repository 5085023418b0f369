/*
 * Registers Cartox once as a built-in module during static initialisation, resets the editor
 * before each test imports it, and turns results or exceptions into comparable strings.
 */
#include "mapeditor_module/tests/cartox_fixture.h"

#include "mapeditor_module/cartox.h"

namespace cartox::testing {
namespace {

// Holds only whether registration succeeded; SetUp asserts it.
const bool kRegistered = velto::testing::AddBuiltinModule("Cartox", PyInit_Cartox);

}  // namespace

void CartoxTest::SetUp() {
  EmbeddedPythonTest::SetUp();
  ASSERT_TRUE(kRegistered);
  // The reset comes before the import, so Cartox starts against a fresh editor.
  CartoTest_Reset();
  ASSERT_TRUE(Run("import Cartox"));
}

std::string CartoxTest::Outcome(const std::string& expression) {
  return Described(Eval(expression));
}

std::string CartoxTest::Described(const velto::testing::PyRef& result) {
  if (!result) return "!" + velto::testing::TakeError();
  return velto::testing::Repr(result.get());
}

std::vector<std::string> CartoxTest::TakeCalls() {
  std::vector<std::string> calls = carto::testing::CallLines();
  CartoTest_ClearCallLog();
  return calls;
}

}  // namespace cartox::testing
