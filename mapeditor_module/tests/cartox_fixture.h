// A script environment inside the editor stand-in: the module Cartox is a
// built-in module of the test program's interpreter, and each test starts
// with a fresh editor and an empty call log.
#pragma once

#include "platform/carto/carto_test.h"
#include "testing/embedded_python.h"

#include <string>
#include <vector>

namespace cartox::testing {

class CartoxTest : public velto::testing::EmbeddedPythonTest {
protected:
  void SetUp() override;

  // The outcome of an expression: repr() of its value, or "!Type: text" of
  // the exception it raised (which is then cleared).
  std::string Outcome(const std::string& expression);

  // The same for a result already had: repr() of it, or "!Type: text" of the
  // pending exception for null.
  static std::string Described(const velto::testing::PyRef& result);

  // The editor calls since the last look, which is then forgotten.
  std::vector<std::string> TakeCalls();
};

}  // namespace cartox::testing
