// A texture tool document that saves a pack of generated bitmaps, as a
// program of its own: the texture tool links the early base library, which
// cannot share a process with the later one that the other writers link.
//
//   texture_pack_saver <path> <count> <side>
//
// Saves count true-colour bitmaps of side x side texels to path with
// CVtexDoc::SaveFile and prints what the tool reported, then the result.
#include "base/DEBUG/message.h"
#include "textool/vtexdoc.h"

#include <cstdio>
#include <cstdlib>

namespace {

class StdoutChannel : public V_MessageChannel {
public:
  StdoutChannel() : V_MessageChannel(V_Name("Stdout")) { closed = 0; }
  unsigned int Message(const char* text) override {
    std::fputs(text, stdout);
    return 1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const unsigned count = static_cast<unsigned>(std::atoi(argv[2]));
  const unsigned side = static_cast<unsigned>(std::atoi(argv[3]));
  mout.Add(new StdoutChannel);
  int result = 0;
  {
    CVtexDoc doc;
    for (unsigned i = 0; i < count; ++i) {
      V_BitMap b(V_BMT_TrueColour, side, side, nullptr);
      for (unsigned t = 0; t < side * side * 3; ++t) b.pixels[t] = static_cast<unsigned char>(t + i);
      doc.AddBitmap(new V_BitmapResource(b, V_Name(vararg("t%u", i))));
    }
    result = doc.SaveFile(argv[1]);
  }
  std::printf("%d\n", result);
  std::fflush(stdout);
  return 0;
}
