// Arbitrary bytes as a VOD file, read with the renderer library's software
// device installed (it knows no texture name, so every name gives the unknown
// handle). A file the reader accepts must hold only indices the computations
// can follow, and written out again it must read back with the same counts;
// a damaged one must leave the descriptor as it was.
#include "base/DEBUG/message.h"
#include "fuzz/fuzz_file.h"
#include "model/objdscr.h"

#include <cstring>
#include <vector>

namespace {

void CheckSound(const V_ObjDscr& d) {
  const uint32_t vertices = d.Vertices.count;
  for (uint32_t i = 0; i < d.Faces.count; ++i) {
    const V_ObjFace& f = d.Faces[i];
    if (f.V0 >= vertices || f.V1 >= vertices || f.V2 >= vertices) __builtin_trap();
    if (f.E0 >= d.MeshEdges.count || f.E1 >= d.MeshEdges.count || f.E2 >= d.MeshEdges.count) {
      __builtin_trap();
    }
  }
  for (uint32_t p = 0; p < d.Parts.nelements; ++p) {
    const V_ObjPart& part = *d.Parts[p];
    if (part.Parent < -1 || part.Parent >= static_cast<int64_t>(p)) __builtin_trap();
    if (uint64_t{part.FirstVertex} + part.VertexCount > vertices) __builtin_trap();
  }
  if (d.Smoothing.count != d.Faces.count) __builtin_trap();
  if (d.MutilationMasks.count != 0 && d.MutilationMasks.count != d.Faces.count) __builtin_trap();
}

}  // namespace

// Crafted files of a megabyte and more are where a reader's time can grow
// faster than its input (part ranges, face look-ups, the BSP tree), so the
// inputs may grow to 1 MB unless the command line says otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  }
  static std::vector<char*> args;
  static char maxLen[] = "-max_len=1048576";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, maxLen);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged files are reported to the log, which commits each line to disk:
  // the log is closed for the run.
  static const unsigned int logClosed = mout.CloseChannel("DefaultChannel");
  (void)logClosed;
  static FuzzFile file;
  static FuzzFile written;

  V_ObjDscr d("Before");
  {
    V_IDataFile in(file.Hold(data, size), 0x8000);
    in >> d;
  }
  if (d.ReadFailed()) {
    if (d.Id() != "Before" || d.Vertices.count != 0 || d.Parts.nelements != 0) __builtin_trap();
    return 0;
  }
  CheckSound(d);

  {
    V_ODataFile out(written.PathToWrite(), 0x8000);
    out << d;
  }
  V_ObjDscr back;
  {
    V_IDataFile in(written.Path(), 0x8000);
    in >> back;
  }
  // A one-part model's BSP tree depends on the trees built before it, so
  // only its refusal may differ between the two reads.
  if (back.ReadFailed()) {
    if (d.Parts.nelements != 1) __builtin_trap();
    return 0;
  }
  if (back.Vertices.count != d.Vertices.count || back.Faces.count != d.Faces.count ||
      back.Parts.nelements != d.Parts.nelements || back.MeshEdges.count != d.MeshEdges.count ||
      back.Trails.nelements != d.Trails.nelements) {
    __builtin_trap();
  }
  return 0;
}
