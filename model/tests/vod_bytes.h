// VOD files built field by field in the tests: a writer of little-endian
// fields, and small models that the writer and reader tests share.
#pragma once

#include "model/matrix.h"
#include "model/tests/stream_util.h"
#include "model/vector.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace velto::model_test {

class FileBytes {
public:
  template <class T>
  FileBytes& Raw(T v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    bytes.insert(bytes.end(), b, b + sizeof v);
    return *this;
  }
  FileBytes& U32(uint32_t v) { return Raw(v); }
  FileBytes& I32(int32_t v) { return Raw(v); }
  FileBytes& F32(float v) { return Raw(v); }
  FileBytes& F64(double v) { return Raw(v); }
  FileBytes& U8(uint8_t v) { return Raw(v); }
  FileBytes& Name(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  FileBytes& Vec(double x, double y, double z) { return F64(x).F64(y).F64(z); }
  FileBytes& Vec(const V_Vector& v) { return Vec(v.x, v.y, v.z); }
  FileBytes& Mat(const V_Matrix& m) {
    for (const auto& row : m.m) {
      for (double v : row) F64(v);
    }
    return *this;
  }

  Bytes bytes;
};

}  // namespace velto::model_test
