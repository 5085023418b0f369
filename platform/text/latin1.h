// The system's text and the names of the file system.
//
// Text inside the system is Latin-1, one character per byte; the file system
// and the display speak UTF-8. These are the conversions at that boundary,
// shared by the display back end (titles, typed text) and the framework
// stand-in (file names shown and typed).
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

// What a file name shows in place of a character that Latin-1 cannot hold,
// and of each byte that is not valid UTF-8.
inline constexpr char kReplacementMark = '?';

// Each Latin-1 character as UTF-8 (one or two bytes).
std::string Latin1ToUtf8(std::string_view latin1);

// Typed text: the characters of valid UTF-8 that Latin-1 holds; anything
// else (characters above U+00FF, bytes that are not valid UTF-8) is dropped.
std::string Utf8ToLatin1(std::string_view utf8);

// A name read from the file system, as the system shows it: valid UTF-8
// whose characters all fit becomes those Latin-1 bytes; a character above
// U+00FF becomes one kReplacementMark, and so does each byte that is not
// part of valid UTF-8. Only for showing: the file is opened by its own
// bytes.
std::string FileNameToLatin1(std::string_view name);

// Text read from a file or a pipe, as the system shows it: valid UTF-8
// becomes its Latin-1 characters, with one kReplacementMark for a character
// above U+00FF; a byte that is not part of valid UTF-8 is taken as the
// Latin-1 character it is (a file written in Latin-1 reads as it was).
std::string ReadTextToLatin1(std::string_view text);

// A name the user typed (Latin-1), as the file system stores it: UTF-8.
inline std::string Latin1ToFileName(std::string_view typed) { return Latin1ToUtf8(typed); }

}  // namespace velto::text
