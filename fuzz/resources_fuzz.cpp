// Arbitrary bytes as a texture pack: located with LocateResourcesIn and every
// location loaded through GetResource and released; read record by record
// with the bitmap record reader as a loader does; and one record located by
// name. Whatever is read must agree with its own record: written out again,
// it takes its head, its name and exactly the size it states.
#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "fuzz/fuzz_file.h"
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"

#include <memory>

namespace {

void CheckAndWrite(V_Resource& r) {
  if (r.GetType() != 2) __builtin_trap();
  auto& bitmap = static_cast<V_BitmapResource&>(r);
  if (bitmap.GetSize() < 12) __builtin_trap();
  static FuzzFile written;
  {
    V_ODataFile out(written.PathToWrite(), 0x8000);
    WriteResource(out, bitmap);
    if (!out.OK()) __builtin_trap();
  }
  // Type, checksum and size; the name's length and characters; the body.
  const uint64_t record = 2 + 4 + 4 + 4 + uint64_t{bitmap.Id().Length()} + bitmap.GetSize();
  if (written.Size() != record) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged packs are reported to the log, which commits each line to disk:
  // the log is closed for the run.
  static const unsigned int logClosed = mout.CloseChannel("DefaultChannel");
  (void)logClosed;
  static FuzzFile file;
  const char* path = file.Hold(data, size);

  {
    V_ResourceManager manager;
    manager.LocateResourcesIn(path);
    const unsigned int count = manager.GetResourceCount(2);
    for (unsigned int i = 0; i < count; ++i) {
      V_Resource* r = manager.GetResourceByIndex(2, i);
      if (!r) __builtin_trap();  // a located record is whole: it always loads
      CheckAndWrite(*r);
      if (manager.GetResource(2, r->Id()) == nullptr) __builtin_trap();
      manager.FreeResource(r);
    }
    if (count) {
      const V_Name first(manager.GetLocation(2, 0)->Id());
      V_ResourceManager single;
      if (!single.LocateResourceIn(path, &first, 2)) __builtin_trap();
    }
  }

  V_IDataFile in(path, 0x8000);
  uint32_t records = 0;
  in >> records;
  for (uint32_t i = 0; i < records; ++i) {
    std::unique_ptr<V_Resource> r(ReadResource(in, 2));
    if (!r) break;
    CheckAndWrite(*r);
  }
  return 0;
}
