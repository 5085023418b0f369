// The first load of a texture pack in a new process, as a game or the
// texture tool meets it: locates every resource of the pack given on the
// command line and loads each texture once, then exits. The side-by-side
// script times the whole process beside cp of the same file.
#include "resources/resourcemanager.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pack_first_load PACK\n");
    return 2;
  }
  V_ResourceManager manager;
  manager.LocateResourcesIn(argv[1]);
  int loaded = 0;
  while (manager.GetResourceByIndex(2, loaded)) ++loaded;
  if (loaded == 0) {
    std::fprintf(stderr, "pack_first_load: no texture loaded from %s\n", argv[1]);
    return 1;
  }
  return 0;
}
