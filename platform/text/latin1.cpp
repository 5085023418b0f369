// Latin-1 and UTF-8: one strict UTF-8 reader serves typed text and file
// names; they differ only in what becomes of a character Latin-1 lacks.
#include "platform/text/latin1.h"

#include <cstdint>

namespace velto::text {
namespace {

constexpr uint32_t kInvalid = 0xFFFFFFFFu;

// The character that starts at utf8[i] and its length in bytes; kInvalid
// with length 1 for a byte that does not start valid UTF-8 (a stray
// continuation byte, a cut or overlong sequence, a surrogate, a value above
// U+10FFFF).
uint32_t Decode(std::string_view utf8, size_t i, size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(utf8[i]);
  *length = 1;
  if (lead < 0x80) return lead;
  size_t n;
  uint32_t code, least;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return kInvalid;
  }
  if (i + n > utf8.size()) return kInvalid;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  *length = n;
  return code;
}

// What becomes of a byte that is not part of valid UTF-8.
enum class InvalidByte { Mark, Latin1 };

// Each character of utf8 that fits in Latin-1, and `mark` (when not 0) for
// every other character; an invalid byte gets the mark too, or stands for
// its Latin-1 character.
std::string ToLatin1(std::string_view utf8, char mark, InvalidByte invalid = InvalidByte::Mark) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    const uint32_t code = Decode(utf8, i, &length);
    if (code <= 0xFF) {
      out += static_cast<char>(code);
    } else if (code == kInvalid && invalid == InvalidByte::Latin1) {
      out += utf8[i];
    } else if (mark) {
      out += mark;
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(std::string_view utf8) { return ToLatin1(utf8, 0); }

std::string FileNameToLatin1(std::string_view name) { return ToLatin1(name, kReplacementMark); }

std::string ReadTextToLatin1(std::string_view text) {
  return ToLatin1(text, kReplacementMark, InvalidByte::Latin1);
}

}  // namespace velto::text
