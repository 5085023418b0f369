// Value arrays and geometry records of the model library read from
// arbitrary bytes: no allocation beyond what the file can hold, the array
// invariants kept, and no not-a-number made from finite stored values.
#include "fuzz/fuzz_file.h"
#include "model/matrix.h"
#include "model/plane.h"
#include "model/quaternion.h"
#include "model/sphere.h"
#include "model/valuearray.h"

#include <cmath>

namespace {

template <class T>
void CheckInvariants(const ValueArray<T>& a, uint32_t bytesBefore) {
  if (a.count > a.capacity || a.capacity % a.step != 0) __builtin_trap();
  if ((a.items == nullptr) != (a.capacity == 0) || (a.count == 0) != (a.capacity == 0)) {
    __builtin_trap();
  }
  // Every element takes at least one byte of the file.
  if (a.capacity > bytesBefore + a.step - 1) __builtin_trap();
}

template <class T>
void ReadArray(V_IDataFile& in, unsigned int step) {
  ValueArray<T> a(step);
  a.Add(T());
  const int64_t left = in.BytesLeft();
  in >> a;
  CheckInvariants(a, static_cast<uint32_t>(left > 4 ? left - 4 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file;
  V_IDataFile in(file.Hold(data, size), 0x8000);
  if (!in.OK()) __builtin_trap();
  const unsigned char first = in.Peek();

  // A quaternion made of finite values reads back finite.
  float stored[4] = {0, 0, 0, 0};
  const int32_t at = in.Tell();
  for (float& v : stored) in >> v;
  in.Seek(at, 0);
  V_Quaternion q{};
  in >> q;
  if (std::isfinite(stored[0]) && std::isfinite(stored[1]) && std::isfinite(stored[2]) &&
      std::isfinite(stored[3])) {
    if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) {
      __builtin_trap();
    }
  }

  V_Matrix m;
  V_Plane plane;
  V_Sphere sphere;
  in >> m >> plane >> sphere;

  switch (first % 4) {
    case 0: ReadArray<V_Quaternion>(in, 1); break;
    case 1: ReadArray<V_Vector>(in, 1); break;
    case 2: ReadArray<uint32_t>(in, 128); break;
    default: ReadArray<V_Plane>(in, 128); break;
  }
  ReadArray<unsigned char>(in, 1);
  return 0;
}
