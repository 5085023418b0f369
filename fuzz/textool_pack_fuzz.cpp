// Arbitrary bytes as a texture pack loaded into the texture tool's document.
// Whatever was appended must save and load back whole, as the same number of
// bitmaps.
#include "base/DEBUG/message.h"
#include "fuzz/fuzz_file.h"
#include "textool/vtexdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged packs are reported to the log, which is closed for the run.
  static const unsigned int logClosed = mout.CloseChannel("DefaultChannel");
  (void)logClosed;
  static FuzzFile input;
  static FuzzFile saved;
  CVtexDoc doc;
  doc.LoadFile(input.Hold(data, size));
  if (!doc.SaveFile(saved.PathToWrite())) __builtin_trap();
  CVtexDoc again;
  if (!again.LoadFile(saved.Path())) __builtin_trap();
  if (again.GetBitmapCount() != doc.GetBitmapCount()) __builtin_trap();
  return 0;
}
