// The per-object parameter table and its reader.
#include "model/objparam.h"

#include "base/DEBUG/message.h"
#include "platform/crt/crt.h"

#include <charconv>
#include <cstdio>
#include <string>

V_ObjParamTable V_obj_param_table;

V_ObjParam::~V_ObjParam() = default;

namespace {

// The fields of a record, read from a text file one character at a time as
// the C library's formatted input reads "%s %s %f %d %s": each field skips
// white space and then takes the longest prefix that fits its conversion.
class FieldReader {
public:
  explicit FieldReader(std::FILE* file) : f(file) {}

  // A word: the characters up to the next white space. False at the end of
  // the file, and for a word longer than kV_ObjParamWordMax (overlong set).
  bool Word(std::string& word) {
    SkipSpace();
    word.clear();
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
      if (IsSpace(c)) {
        std::ungetc(c, f);
        break;
      }
      if (word.size() == kV_ObjParamWordMax) {
        overlong = true;
        return false;
      }
      word.push_back(static_cast<char>(c));
    }
    return !word.empty();
  }

  // A decimal number: sign, digits, an optional fraction and exponent.
  bool Number(float& value) {
    SkipSpace();
    std::string text;
    TakeSign(text);
    const size_t digitsBefore = TakeDigits(text);
    size_t digitsAfter = 0;
    if (Accept('.')) {
      text.push_back('.');
      digitsAfter = TakeDigits(text);
    }
    if (digitsBefore + digitsAfter == 0) return false;
    if (Accept('e') || Accept('E')) {
      text.push_back('e');
      TakeSign(text);
      if (TakeDigits(text) == 0) return false;
    }
    return Convert(text, value);
  }

  // A decimal integer: sign and digits.
  bool Integer(int& value) {
    SkipSpace();
    std::string text;
    TakeSign(text);
    if (TakeDigits(text) == 0) return false;
    return Convert(text, value);
  }

  bool overlong = false;

private:
  static bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }

  void SkipSpace() {
    int c = std::getc(f);
    while (c != EOF && IsSpace(c)) c = std::getc(f);
    if (c != EOF) std::ungetc(c, f);
  }

  bool Accept(char wanted) {
    const int c = std::getc(f);
    if (c == wanted) return true;
    if (c != EOF) std::ungetc(c, f);
    return false;
  }

  void TakeSign(std::string& text) {
    if (Accept('-')) {
      text.push_back('-');
    } else {
      Accept('+');
    }
  }

  size_t TakeDigits(std::string& text) {
    size_t n = 0;
    for (int c = std::getc(f); c != EOF; c = std::getc(f), ++n) {
      if (c < '0' || c > '9') {
        std::ungetc(c, f);
        break;
      }
      text.push_back(static_cast<char>(c));
    }
    return n;
  }

  // Independent of the locale; a value out of range does not match.
  template <class T>
  static bool Convert(const std::string& text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
  }

  std::FILE* f;
};

}  // namespace

unsigned int ReadCSV(const char* fileName, NamedPtrArray<V_ObjParam>* params) {
  // A directory opens for reading too, and would read as an empty table.
  std::FILE* file = crt::OpenForReading(fileName, "rt");
  if (!file) {
    mout << vararg("ReadCSV() -> No se ha podido abrir el archivo %s.\n", fileName);
    return 0;
  }
  FieldReader fields(file);
  unsigned int count = 0;
  std::string ignored, name, text;
  float mass = 0.0f;
  int number = 0;
  while (fields.Word(ignored) && fields.Word(name) && fields.Number(mass) &&
         fields.Integer(number) && fields.Word(text)) {
    params->Add(new V_ObjParam(V_Name(name.c_str()), mass, V_Name(text.c_str())));
    ++count;
  }
  if (fields.overlong) {
    mout << vararg("ReadCSV() -> A word of more than %u characters in %s ends the table.\n",
                   kV_ObjParamWordMax, fileName);
  }
  std::fclose(file);
  return count;
}
