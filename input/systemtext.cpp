/*
 * Turns a system failure code into its message text and writes it to the message stream.
 */
#include "input/systemtext.h"

#include "base/DEBUG/message.h"

#include <string>

void WriteSystemText(DWORD code) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
                     0x800, reinterpret_cast<LPSTR>(&text), 128, nullptr);
  if (length && text) mout << std::string(text, length < 128 ? length : 128).c_str();
  // The system allocated the buffer, so LocalFree releases it.
  if (text) LocalFree(text);
}
