#include "base/name.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

char* NewBuffer(uint32_t length) {
  char* buffer = new char[static_cast<size_t>(length) + 1];
  buffer[length] = '\0';
  return buffer;
}

}  // namespace

V_Name::V_Name() : text(NewBuffer(0)), length(0) {}

V_Name::V_Name(const char* s) : text(nullptr), length(static_cast<uint32_t>(std::strlen(s))) {
  text = NewBuffer(length);
  std::memcpy(text, s, length);
}

V_Name::V_Name(const V_Name& other) : text(NewBuffer(other.length)), length(other.length) {
  std::memcpy(text, other.text, length);
}

V_Name::V_Name(unsigned int n) : text(NewBuffer(n)), length(n) { std::memset(text, 0, n); }

V_Name::~V_Name() { delete[] text; }

unsigned int V_Name::operator==(const V_Name& other) const {
  return length == other.length && std::strcmp(text, other.text) == 0;
}

unsigned int V_Name::operator==(const char* s) const { return std::strcmp(text, s) == 0; }

unsigned int V_Name::operator!=(const V_Name& other) const {
  if (length != other.length) return 1;
  return static_cast<unsigned int>(std::strcmp(text, other.text));
}

unsigned int V_Name::operator!=(const char* s) const {
  return static_cast<unsigned int>(std::strcmp(text, s));
}

unsigned int V_Name::operator<(const V_Name& other) const {
  return std::strcmp(text, other.text) < 0;
}

unsigned int V_Name::operator>(const V_Name& other) const {
  return std::strcmp(text, other.text) > 0;
}

unsigned int V_Name::CompareNoCase(const V_Name& other) const {
  return length == other.length && strcasecmp(text, other.text) == 0;
}

unsigned int V_Name::CompareNoCase(const char* s) const { return strcasecmp(text, s) == 0; }

// The buffer is sized from the length, not from strlen, so that a name holding
// NUL bytes is copied whole; the terminator is copied with it.
#ifdef VELTO_EARLY_BUILD
const V_Name& V_Name::operator=(const V_Name& other) {
#else
V_Name& V_Name::operator=(const V_Name& other) {
#endif
  if (this != &other) Assign(other.text, other.length);
  return *this;
}

// data may point into this name's own buffer.
void V_Name::Assign(const char* data, unsigned int n) {
  char* buffer = n == length ? text : NewBuffer(n);
  if (data != nullptr) {
    std::memmove(buffer, data, n);
  } else {
    std::memset(buffer, 0, n);
  }
  buffer[n] = '\0';
  if (buffer != text) {
    delete[] text;
    text = buffer;
    length = n;
  }
}

V_Name V_Name::Left(unsigned int n) const {
  V_Name result(std::min<unsigned int>(n, length));
  std::memcpy(result.text, text, result.length);
  return result;
}

V_Name V_Name::Right(unsigned int n) const {
  V_Name result(std::min<unsigned int>(n, length));
  std::memcpy(result.text, text + (length - result.length), result.length);
  return result;
}

#ifndef VELTO_EARLY_BUILD
// The new buffer is filled before the old one is freed, so a name may be
// appended to itself.
void V_Name::Append(const char* data, unsigned int n) {
  const uint32_t total = length + n;
  char* buffer = NewBuffer(total);
  std::memcpy(buffer, text, length);
  std::memcpy(buffer + length, data, n);
  delete[] text;
  text = buffer;
  length = total;
}

const V_Name& V_Name::operator+=(const char* s) {
  Append(s, static_cast<unsigned int>(std::strlen(s)));
  return *this;
}

const V_Name& V_Name::operator+=(char c) {
  Append(&c, 1);
  return *this;
}

const V_Name& V_Name::operator+=(const V_Name& other) {
  Append(other.text, other.length);
  return *this;
}
#endif

V_NamedObj::~V_NamedObj() = default;
