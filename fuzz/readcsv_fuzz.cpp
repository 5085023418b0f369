// Arbitrary bytes as a parameter table: every record read has a name and a
// text of at most 255 characters (fewer when a word holds a zero byte, which
// ends the name as in any C string), and the count returned is the number
// of records appended.
#include "base/DEBUG/message.h"
#include "fuzz/fuzz_file.h"
#include "model/objparam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const unsigned int logClosed = mout.CloseChannel("DefaultChannel");
  (void)logClosed;
  static FuzzFile file;
  NamedPtrArray<V_ObjParam> params(16, 1);
  const unsigned int count = ReadCSV(file.Hold(data, size), &params);
  if (count != params.nelements) __builtin_trap();
  for (uint32_t i = 0; i < params.nelements; ++i) {
    const V_ObjParam& p = *params[i];
    if (p.Id().Length() > kV_ObjParamWordMax || p.Text.Length() > kV_ObjParamWordMax) {
      __builtin_trap();
    }
  }
  return 0;
}
