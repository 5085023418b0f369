// Arbitrary pointer strings and expected tags through the type table, with
// the equivalences of a module registered (one of them with a cast).
//
// Input: the expected tag, a NUL byte, then the pointer string; without a NUL
// the whole input is the pointer string, looked up for any tag and for
// "_V_BitMap24_p".
#include "base/script/typetable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Addresses here are made up, so the cast shifts the number, not a pointer.
void* Shift(void* p) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) + 16); }

velto::script::TypeTable& Table() {
  static velto::script::TypeTable table = [] {
    velto::script::TypeTable t;
    t.Register("_signed_long", "_long");
    t.Register("_long", "_unsigned_long");
    t.Register("_long", "_signed_long");
    t.Register("_V_BitMap24", "_class_V_BitMap24");
    t.Register("_class_V_BitMap24", "_V_BitMap24");
    t.Register("_V_Widget", "_V_TextWidget", Shift);
    t.Register("_V_Widget", "_class_V_Widget");
    t.Register("_", "_x");
    t.Register("", "_empty");
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  void* p = nullptr;
  if (split == std::string::npos) {
    Table().Parse(input.c_str(), &p, nullptr);
    Table().Parse(input.c_str(), &p, "_V_BitMap24_p");
    return 0;
  }
  const std::string expected = input.substr(0, split);
  const std::string text = input.substr(split + 1);  // may hold more NULs: the C string ends there
  const char* rejected = Table().Parse(text.c_str(), &p, expected.c_str());
  // A rejected part is always a tail of the text.
  if (rejected) {
    const char* begin = text.c_str();
    if (rejected < begin || rejected > begin + std::strlen(begin)) __builtin_trap();
  }
  // A second look-up gives the same answer (through the cache when accepted).
  void* again = nullptr;
  const char* rejected_again = Table().Parse(text.c_str(), &again, expected.c_str());
  if ((rejected == nullptr) != (rejected_again == nullptr) || p != again) __builtin_trap();
  return 0;
}
