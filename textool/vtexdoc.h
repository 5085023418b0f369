// The texture tool's document: the bitmap resources that processing jobs
// made or that were loaded from texture packs, the copy of the running job,
// the busy flag that lets one job run at a time, and the quantizer's colour
// table. Saved as a texture pack; loading a pack appends its bitmaps.
//
// Threads: the user-interface thread and at most one processing worker share
// the document. The busy flag is taken by one atomic exchange and guards the
// job records and the colour table; the bitmap list has a lock of its own,
// because the worker appends while the user-interface thread counts, reads,
// renames, saves and loads. Resources are never removed, so a pointer from
// GetBitmap stays valid for the document's lifetime.
#pragma once

#include "base/ptrarray.h"
#include "platform/mfc/mfc.h"
#include "resources/resource.h"
#include "textool/bitmapdata.h"
#include "textool/quantizer.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class V_BitMap;
class V_BitMap24;
class V_Pal;

// The five output formats of a processing job, numbered as their BitMapType.
enum class JobFormat {
  kPalette = 1,
  kAlpha = 2,
  kPaletteAlpha = 3,
  kTrueColour = 4,
  kTrueColourAlpha = 5,
};

// "Palette", "Alpha", "PaletteAlpha", "TrueColour", "TrueColourAlpha" for
// the bitmap types 1 to 5, "Unknown" for any other.
const char* BitmapFormatName(int bitmapType);

class CVtexDoc : public CDocument {
public:
  CVtexDoc();
  // Waits for a running worker first: it works on this document.
  ~CVtexDoc() override;
  CVtexDoc(const CVtexDoc&) = delete;
  CVtexDoc& operator=(const CVtexDoc&) = delete;

  // The framework's Open appends a pack; its Save writes one. The document
  // is never emptied by New or Open.
  BOOL OnOpenDocument(const char* path) override { return LoadFile(path); }
  BOOL OnSaveDocument(const char* path) override { return SaveFile(path); }

  // Writes the bitmap resources as a texture pack: 1 saved, 0 when the file
  // cannot be created or a write failed (with a message either way).
  int SaveFile(const char* path);
  // Appends the bitmaps of a texture pack: 1 when the whole pack was read; 0
  // when the file cannot be opened (no message), or, after a message, when a
  // record is missing or damaged (the records before it stay appended).
  int LoadFile(const char* path);

  // Copies the job (n records) into the document and sets the busy flag; 0
  // with a message when a job is running. The caller keeps its own records.
  int BeginProcessing(int n, BitmapData** list);
  // Frees the copied records; the busy flag is left as it is.
  void FreeRecords();

  // Appends the resource, takes it over, and announces it to the list view.
  int AddBitmap(V_BitmapResource* resource);
  int GetBitmapCount();
  // Null when index is outside 0 .. count - 1.
  V_BitmapResource* GetBitmap(int index);
  // 0 when index is outside 0 .. count - 1; else renames the resource.
  int RenameBitmap(int index, const char* name);

  // The processing operations: copy the job and start its worker. 1 when the
  // worker was started; 0 when a job is running or no thread could be
  // started (the job is then dropped and the document is idle again).
  int ProcessPalette(int n, BitmapData** list);
  int ProcessPaletteAlpha(int n, BitmapData** list);
  int ProcessAlpha(int n, BitmapData** list);
  int ProcessTrueColour(int n, BitmapData** list);
  int ProcessTrueColourAlpha(int n, BitmapData** list);

  // The job's palette over n records (every image and its mip levels, each
  // colour counted Weight times), cut with the colour table; the caller owns
  // it. Entries beyond the colours used are black.
  V_Pal* CreatePalette(int n, BitmapData** records);
  // The two halves of CreatePalette: counting the records' colours into the
  // cleared colour table, and cutting it into the palette (the number of
  // colours used).
  void CountColours(int n, BitmapData** records);
  int CutPalette(V_Pal& palette);
  // A type-1 bitmap of the image's size with that palette, texel k being the
  // colour table's index for image texel k; null when it cannot be allocated.
  V_BitMap* ConvertToPalette(const V_BitMap24& image, const V_Pal* palette);

  // 1 while a job runs.
  int IsBusy() const { return busy.load(std::memory_order_acquire); }
  // Waits until the last worker started has ended (at once when none).
  void JoinWorker();

protected:
  using WorkerFunction = AFX_THREADPROC;
  // Runs worker(this) on a new thread of the framework; false when no thread
  // could be started.
  virtual bool StartWorker(WorkerFunction worker);

private:
  int StartJob(int n, BitmapData** list, WorkerFunction worker);
  // Drops a job that cannot run: writes message, frees the records and
  // clears the busy flag. Returns 0.
  int DropJob(const char* message);
  // Appends and announces; the caller holds bitmapsLock.
  void AppendBitmap(V_BitmapResource* resource);
  // The worker's last step: appends its last result (when there is one),
  // frees the records and clears the busy flag, all in one hold of the list.
  void EndJob(V_BitmapResource* last);

  std::atomic<unsigned char> busy;
  int32_t nRecords;
  BitmapData** records;
  // Guards bitmaps: appends and reads from both threads.
  std::mutex bitmapsLock;
  ObjPtrArray<V_BitmapResource> bitmaps;
  ColourTable colourTable;

  std::mutex workerLock;
  CWinThread* worker = nullptr;  // the framework's; the last one started

  friend unsigned int RunJob(CVtexDoc& doc, JobFormat format);
};

// The workers of the five formats (the document is the parameter); each
// returns 0 once the job has ended.
unsigned int PaletteThread(void* document);
unsigned int PaletteAlphaThread(void* document);
unsigned int AlphaThread(void* document);
unsigned int TrueColourThread(void* document);
unsigned int TrueColourAlphaThread(void* document);

// Reads a BMP file into image: false, with a message, when the file cannot be
// opened or holds no image (image then stays as it was).
bool LoadBitmap24(const char* path, V_BitMap24& image);
// Hands copies of the source and the result to the top pane view (hint 1000)
// when there is a main window; always true.
bool ShowResult(V_BitMap24* source, V_BitMap* result);
