// Helpers for the stream-form tests of the model library: write a value
// through V_ODataFile and get the file's bytes, or read a value back from
// hand-written bytes.
#pragma once

#include "base/datafile.h"
#include "testing/scratch.h"

#include <initializer_list>
#include <vector>

namespace velto::model_test {

constexpr int kBinary = 0x8000;

using Bytes = std::vector<unsigned char>;

template <class T>
Bytes WrittenBytes(const T& value) {
  {
    V_ODataFile out("written.bin", kBinary);
    out << value;
  }
  return velto::testing::ReadFileBytes("written.bin");
}

template <class T>
void ReadFromBytes(const Bytes& bytes, T& value) {
  velto::testing::WriteFileBytes("stored.bin", bytes);
  V_IDataFile in("stored.bin", kBinary);
  in >> value;
}

// Concatenates byte groups, so that expected bytes can be written field by
// field.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Little-endian IEEE bytes of the few values the tests store.
inline const Bytes kD0 = {0, 0, 0, 0, 0, 0, 0x00, 0x00};       // 0.0
inline const Bytes kD1 = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};       // 1.0
inline const Bytes kD2 = {0, 0, 0, 0, 0, 0, 0x00, 0x40};        // 2.0
inline const Bytes kDm2 = {0, 0, 0, 0, 0, 0, 0x00, 0xc0};      // -2.0
inline const Bytes kDHalf = {0, 0, 0, 0, 0, 0, 0xe0, 0x3f};    // 0.5
inline const Bytes kD3 = {0, 0, 0, 0, 0, 0, 0x08, 0x40};       // 3.0
inline const Bytes kDm5 = {0, 0, 0, 0, 0, 0, 0x14, 0xc0};      // -5.0
inline const Bytes kF0 = {0, 0, 0x00, 0x00};                   // 0.0f
inline const Bytes kF1 = {0, 0, 0x80, 0x3f};                   // 1.0f
inline const Bytes kF2 = {0, 0, 0x00, 0x40};                   // 2.0f
inline const Bytes kFHalf = {0, 0, 0x00, 0x3f};                // 0.5f
inline const Bytes kFmHalf = {0, 0, 0x00, 0xbf};               // -0.5f

}  // namespace velto::model_test
