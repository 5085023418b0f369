// Names, scalars and a NamedPtrArray read from arbitrary bytes.
#include "base/datafile.h"
#include "base/ptrarray.h"
#include "fuzz/fuzz_file.h"

namespace {

struct Element : V_NamedObj {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file;
  V_IDataFile in(file.Hold(data, size), 0x8000);
  if (!in.OK()) __builtin_trap();
  V_Name name;
  short s = 0;
  double d = 0;
  // Peeked before any read, the first byte chooses the array's starting size (1 when it is a
  // multiple of 4, else 16) and, by its remainder by 3, the second argument of the later Seek.
  unsigned char first = in.Peek();
  in >> name >> s >> d;
  NamedPtrArray<Element> array(first % 4 == 0 ? 1 : 16, 1);
  in >> array;
  for (uint32_t i = 0; i < array.nelements; ++i) {
    // Each name read into the array must hold a NUL exactly at its stated length.
    if (array[i]->Id().String()[array[i]->Id().Length()] != '\0') __builtin_trap();
  }
  // The short read earlier, possibly negative, becomes the seek offset, and the name read
  // afterwards must cope with any position that results.
  in.Seek(static_cast<int32_t>(s), first % 3);
  in >> name;
  return 0;
}
