// The module's function table: 56 functions, 47 of them also under a short
// name, in registration order.
#pragma once

#include "base/script/python.h"

#include <cstddef>

namespace cartox {

inline constexpr size_t kRowCount = 103;

// kRowCount rows and the closing empty row; the same table on every call.
PyMethodDef* MethodTable();

}  // namespace cartox
