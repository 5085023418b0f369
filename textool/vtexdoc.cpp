// The document: job records, the bitmap list, saving and loading packs.
// The processing jobs that run on it are in processing.cpp.
#include "textool/vtexdoc.h"

#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "platform/crt/crt.h"
#include "resources/resourcefile.h"
#include "textool/mainwindow.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using crt::kBinary;

const char* BitmapFormatName(int bitmapType) {
  switch (bitmapType) {
    case 1: return "Palette";
    case 2: return "Alpha";
    case 3: return "PaletteAlpha";
    case 4: return "TrueColour";
    case 5: return "TrueColourAlpha";
    default: return "Unknown";
  }
}

CVtexDoc::CVtexDoc() : busy(0), nRecords(0), records(nullptr), bitmaps(16, 1) {
  // Packs are read with the bitmap record reader, unless the program chose
  // another one for that type.
  if (!GetResourceReader(V_BitmapResource::kType)) {
    SetResourceReader(V_BitmapResource::kType, ReadBitmapRecord);
  }
  ClearColourTable(colourTable);
}

CVtexDoc::~CVtexDoc() {
  JoinWorker();
  FreeRecords();
}

// --- texture packs --------------------------------------------------------

int CVtexDoc::SaveFile(const char* path) {
  // The worker may append while the file is written: write the list as it
  // stands now, so that the count in the file matches the records after it.
  std::vector<V_BitmapResource*> snapshot;
  {
    std::lock_guard<std::mutex> lock(bitmapsLock);
    snapshot.assign(bitmaps.elements, bitmaps.elements + bitmaps.nelements);
  }
  V_ODataFile file(path, kBinary);
  if (!file.OK()) {
    mout << vararg("CVtexDoc::SaveFile() -> Error creating file %s.\n", path);
    return 0;
  }
  file << static_cast<uint32_t>(snapshot.size());
  for (V_BitmapResource* resource : snapshot) {
    WriteResource(file, *resource);
  }
  // Commit here rather than in the destructor, so that a failure to write
  // the pack is seen here; the old pack stays whole then.
  if (!file.Commit()) {
    mout << vararg("CVtexDoc::SaveFile() -> Error writing file %s.\n", path);
    return 0;
  }
  return 1;
}

int CVtexDoc::LoadFile(const char* path) {
  V_IDataFile file(path, kBinary);
  if (!file.OK()) return 0;
  if (file.BytesLeft() < 4) {
    mout << vararg("CVtexDoc::LoadFile() -> %s is not a texture pack.\n", path);
    return 0;
  }
  uint32_t count = 0;
  file >> count;
  // The count is not trusted: a record that is not there, or is damaged,
  // ends the load. All or nothing: the textures are added only once every
  // one of them was read.
  std::vector<std::unique_ptr<V_Resource>> read;
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<V_Resource> resource(
        file.BytesLeft() > 0 ? ReadResource(file, V_BitmapResource::kType) : nullptr);
    if (!resource || resource->GetType() != V_BitmapResource::kType) {
      mout << vararg("CVtexDoc::LoadFile() -> %s: texture %u of %u is missing or damaged.\n",
                     path, i + 1, count);
      return 0;
    }
    read.push_back(std::move(resource));
  }
  for (std::unique_ptr<V_Resource>& resource : read) {
    AddBitmap(static_cast<V_BitmapResource*>(resource.release()));
  }
  return 1;
}

// --- job records ------------------------------------------------------------

int CVtexDoc::BeginProcessing(int n, BitmapData** list) {
  if (busy.exchange(1, std::memory_order_acq_rel)) {
    mout << "Sorry, wait untill processing is done.\n";
    return 0;
  }
  // Direct callers may hand anything: refuse what the worker could not read.
  bool complete = n >= 0 && (n == 0 || list);
  for (int i = 0; complete && i < n; ++i) {
    complete = list[i] && list[i]->InternalName && list[i]->BMPName;
  }
  if (!complete) {
    mout << "CVtexDoc::BeginProcessing() -> Incomplete job refused.\n";
    busy.store(0, std::memory_order_release);
    return 0;
  }

  records = static_cast<BitmapData**>(std::calloc(n > 0 ? n : 1, sizeof(BitmapData*)));
  nRecords = records ? n : 0;
  bool failed = !records;
  for (int i = 0; !failed && i < n; ++i) {
    const BitmapData& given = *list[i];
    records[i] = NewBitmapData(given.InternalName, given.BMPName, given.Weight, given.BMPName2);
    failed = !records[i];
  }
  if (failed) return DropJob("CVtexDoc::BeginProcessing() -> Out of memory.\n");
  return 1;
}

void CVtexDoc::FreeRecords() {
  if (records) {
    for (int32_t i = 0; i < nRecords; ++i) FreeBitmapData(records[i]);
    std::free(records);
  }
  nRecords = 0;
  records = nullptr;
}

// --- the bitmap list ---------------------------------------------------------

int CVtexDoc::AddBitmap(V_BitmapResource* resource) {
  std::lock_guard<std::mutex> lock(bitmapsLock);
  AppendBitmap(resource);
  return 1;
}

void CVtexDoc::AppendBitmap(V_BitmapResource* resource) {
  bitmaps.Add(resource);
  // Announced under the lock, so that the list view's rows keep the order of
  // the list when both threads add.
  if (VtexMainWindow* window = GetVtexMainWindow()) {
    window->PostNewBitmap(static_cast<const char*>(resource->Id()),
                          BitmapFormatName(resource->GetBitmap().type));
  }
}

void CVtexDoc::EndJob(V_BitmapResource* last) {
  // A script waits for a job by counting bitmaps and then starts the next
  // one: the job's last bitmap and its end are seen together.
  std::lock_guard<std::mutex> lock(bitmapsLock);
  if (last) AppendBitmap(last);
  FreeRecords();
  busy.store(0, std::memory_order_release);
}

int CVtexDoc::GetBitmapCount() {
  std::lock_guard<std::mutex> lock(bitmapsLock);
  return static_cast<int>(bitmaps.nelements);
}

V_BitmapResource* CVtexDoc::GetBitmap(int index) {
  std::lock_guard<std::mutex> lock(bitmapsLock);
  if (index < 0 || static_cast<uint32_t>(index) >= bitmaps.nelements) return nullptr;
  return bitmaps[static_cast<unsigned int>(index)];
}

int CVtexDoc::RenameBitmap(int index, const char* name) {
  std::lock_guard<std::mutex> lock(bitmapsLock);
  if (index < 0 || static_cast<uint32_t>(index) >= bitmaps.nelements || !name) return 0;
  // The named-object part alone: the bitmap stays as it is.
  static_cast<V_NamedObj&>(*bitmaps[static_cast<unsigned int>(index)]) = V_NamedObj(V_Name(name));
  return 1;
}

// --- workers ----------------------------------------------------------------

int CVtexDoc::StartJob(int n, BitmapData** list, WorkerFunction function) {
  if (!BeginProcessing(n, list)) return 0;
  // Nothing will end a job without its worker: drop it, or the document
  // stays busy.
  if (!StartWorker(function))
    return DropJob("CVtexDoc::StartJob() -> Error starting the processing thread.\n");
  return 1;
}

int CVtexDoc::DropJob(const char* message) {
  mout << message;
  FreeRecords();
  busy.store(0, std::memory_order_release);
  return 0;
}

int CVtexDoc::ProcessPalette(int n, BitmapData** list) { return StartJob(n, list, PaletteThread); }
int CVtexDoc::ProcessPaletteAlpha(int n, BitmapData** list) {
  return StartJob(n, list, PaletteAlphaThread);
}
int CVtexDoc::ProcessAlpha(int n, BitmapData** list) { return StartJob(n, list, AlphaThread); }
int CVtexDoc::ProcessTrueColour(int n, BitmapData** list) {
  return StartJob(n, list, TrueColourThread);
}
int CVtexDoc::ProcessTrueColourAlpha(int n, BitmapData** list) {
  return StartJob(n, list, TrueColourAlphaThread);
}

bool CVtexDoc::StartWorker(WorkerFunction function) {
  std::lock_guard<std::mutex> lock(workerLock);
  // A new job is only accepted once the last one has cleared the busy flag,
  // so the last worker has ended or is about to.
  if (worker) worker->Join();
  worker = AfxBeginThread(function, this);
  return worker != nullptr;
}

void CVtexDoc::JoinWorker() {
  std::lock_guard<std::mutex> lock(workerLock);
  if (worker) worker->Join();
}
