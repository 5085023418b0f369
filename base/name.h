// Names and named objects.
//
// V_Name is the string type of the whole system: an owned heap buffer that is
// always NUL-terminated, with a length that may include NUL bytes (names read
// from files or built with V_Name(unsigned)). Comparisons follow the C
// library's strcmp and therefore stop at the first NUL; the equality with
// another V_Name also compares the lengths.
#pragma once

#include "base/api.h"

#include <cstdint>

class V_IDataFile;

class VELTO_BASE_API V_Name {
public:
  V_Name();
  V_Name(const char* text);  // NOLINT: names convert from C strings everywhere
  V_Name(const V_Name& other);
  // A name of n characters, all zero, for the caller to fill.
  explicit V_Name(unsigned int n);
  ~V_Name();

  operator const char*() const { return text; }
  char* String() const { return text; }
  unsigned int Length() const { return length; }

  unsigned int operator==(const V_Name& other) const;
  unsigned int operator==(const char* s) const;
  unsigned int operator!=(const V_Name& other) const;
  unsigned int operator!=(const char* s) const;
  unsigned int operator<(const V_Name& other) const;
  unsigned int operator>(const V_Name& other) const;
  unsigned int CompareNoCase(const V_Name& other) const;
  unsigned int CompareNoCase(const char* s) const;

#ifdef VELTO_EARLY_BUILD
  const V_Name& operator=(const V_Name& other);
#else
  V_Name& operator=(const V_Name& other);
#endif

  V_Name Left(unsigned int n) const;
  V_Name Right(unsigned int n) const;

#ifndef VELTO_EARLY_BUILD
  const V_Name& operator+=(const char* s);
  const V_Name& operator+=(char c);
  const V_Name& operator+=(const V_Name& other);
#endif

private:
  friend V_IDataFile& operator>>(V_IDataFile& file, V_Name& name);

  // Replaces the contents with n bytes of data (zero bytes where data is null).
  void Assign(const char* data, unsigned int n);
#ifndef VELTO_EARLY_BUILD
  void Append(const char* data, unsigned int n);
#endif

  char* text;
  uint32_t length;
};

class VELTO_BASE_API V_NamedObj {
public:
  V_NamedObj() = default;
  explicit V_NamedObj(const V_Name& name) : id(name) {}
  V_NamedObj(const V_NamedObj& other) = default;
  V_NamedObj& operator=(const V_NamedObj& other) {
    id = other.id;
    return *this;
  }
  virtual ~V_NamedObj();

  const V_Name& Id() const { return id; }

protected:
  friend V_IDataFile& operator>>(V_IDataFile& file, V_NamedObj& object);

  V_Name id;
};
