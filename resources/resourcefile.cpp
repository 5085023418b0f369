#include "resources/resourcefile.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "resources/resourcefile_internal.h"

namespace {

// One reader per type id below 256; constant-initialised, so a reader may be
// registered from any static initialiser.
constexpr unsigned int kReaderSlots = 256;
constexpr int32_t kHeadBytes = 2 + 4 + 4;  // type, checksum, size
V_ResourceReader readers[kReaderSlots];

}  // namespace

V_ResourceReader SetResourceReader(unsigned short type, V_ResourceReader reader) {
  if (type >= kReaderSlots) return nullptr;
  V_ResourceReader previous = readers[type];
  readers[type] = reader;
  return previous;
}

V_ResourceReader GetResourceReader(unsigned short type) {
  return type < kReaderSlots ? readers[type] : nullptr;
}

void WriteResource(V_ODataFile& file, V_Resource& r) {
  const unsigned short type = r.GetType();
  file << type << r.GetChecksum() << r.GetSize();
  if (type == V_BitmapResource::kType) {
    V_BitmapResource::Write(file, static_cast<V_BitmapResource&>(r));
  }
}

V_Resource* ReadResource(V_IDataFile& file, unsigned short type, const V_Name& name) {
  V_ResourceReader reader = GetResourceReader(type);
  return reader ? reader(file, name) : nullptr;
}

// --- the walk over records ------------------------------------------------------

V_RecordFault ReadRecordHead(V_IDataFile& file, V_RecordHead& head) {
  head.position = file.Tell();
  if (file.BytesLeft() == 0) return V_RecordFault::kMissing;
  if (file.BytesLeft() < kHeadBytes) return V_RecordFault::kCutShort;
  file >> head.type >> head.checksum >> head.size;
  // Only bitmap records carry a name and a body; any other record is its
  // head alone in some files and not in others, so nothing after it can be
  // found with certainty.
  if (head.type != V_BitmapResource::kType) return V_RecordFault::kUnskippable;
  uint32_t length = 0;
  if (file.BytesLeft() < 4) return V_RecordFault::kCutShort;
  file >> length;
  if (length > file.BytesLeft()) return V_RecordFault::kCutShort;
  head.name = V_Name(length);
  file.Read(head.name.String(), length);
  if (head.size > file.BytesLeft()) return V_RecordFault::kCutShort;
  const int32_t body = file.Tell();
  uint32_t type = 0, width = 0, height = 0;
  file >> type >> width >> height;
  head.bitmapBytes = BitmapStreamSize(type, width, height);
  file.Seek(body, 0);
  return head.bitmapBytes == head.size ? V_RecordFault::kNone : V_RecordFault::kMismatched;
}

const char* DescribeFault(V_RecordFault fault, const V_RecordHead& head) {
  switch (fault) {
    case V_RecordFault::kNone: return "is whole.\n";
    case V_RecordFault::kMissing: return "is missing.\n";
    case V_RecordFault::kCutShort: return "is cut short.\n";
    case V_RecordFault::kUnskippable:
      return vararg("has type %u and cannot be read past.\n", static_cast<unsigned int>(head.type));
    case V_RecordFault::kMismatched:
      return vararg("holds a bitmap of %llu bytes where its head says %u.\n",
                    static_cast<unsigned long long>(head.bitmapBytes), head.size);
  }
  return "\n";
}

// --- readers ------------------------------------------------------------------------

namespace {

// Opens the line that reports a damaged record; the caller adds the reason.
V_MessageManager& ReportDamagedRecord(V_IDataFile& file, int32_t position) {
  return mout << "ReadResource() -> ERROR: damaged pack " << file.GetFileName()
              << vararg(": the record at byte %d ", static_cast<int>(position));
}

}  // namespace

V_Resource* ReadBitmapRecord(V_IDataFile& file, const V_Name&) {
  V_RecordHead head;
  const V_RecordFault fault = ReadRecordHead(file, head);
  if (fault != V_RecordFault::kNone) {
    ReportDamagedRecord(file, head.position) << DescribeFault(fault, head);
    return nullptr;
  }
  // The record is sound: back to the name, read with the resource's own form.
  file.Seek(head.position + kHeadBytes, 0);
  auto* r = new V_BitmapResource;
  V_BitmapResource::Read(file, *r);
  return r;
}

V_Resource* ReadBitmapFile(V_IDataFile& file, const V_Name& name) {
  V_BitMap24 image;
  file >> image;
  const V_BitMap bitmap(V_BMT_TrueColour, image);
  if (!bitmap.pixels) {
    mout << "ReadResource() -> ERROR: no BMP image could be read from " << file.GetFileName()
         << "\n";
    return nullptr;
  }
  return new V_BitmapResource(bitmap, name);
}
