// texpaklist file.mmp: lists a texture pack and writes its paletted, alpha and
// true-colour textures as BMP files in the current directory.
#include "texpaklist/lister.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("Format: texpaklist file.mmp\n");
    return 1;
  }
  // A file size limit then fails the write (reported, exit status 1) instead
  // of ending the program silently halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  return texpaklist::ListTexturePack(argv[1], stdout);
}
