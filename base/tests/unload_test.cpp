// Loading and unloading a build of the base library keeps nothing of it in
// the process: its log file and the C runtime stand-in's committing thread
// (with its wake-up descriptor) go with it. The program links no build of the
// library, so that each dlclose really unloads it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <string>

namespace {

int OpenDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count;
}

// Loads the library, logs a line through its mout (which starts the
// committing thread of the later builds) and unloads it.
void LoadLogUnload(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  void* mout = dlsym(handle, "mout");
  using Stream = void* (*)(void*, const char*);
  auto stream = reinterpret_cast<Stream>(dlsym(handle, "_ZlsR16V_MessageManagerPKc"));
  ASSERT_NE(mout, nullptr);
  ASSERT_NE(stream, nullptr);
  stream(mout, "loaded\n");
  ASSERT_EQ(dlclose(handle), 0);
}

TEST(Unload, EachLoadAndUnloadKeepsNoDescriptor) {
  for (const char* library : {VELTO_LATER_BASE_LIBRARY, VELTO_EARLY_BASE_LIBRARY}) {
    SCOPED_TRACE(library);
    LoadLogUnload(library);  // what loads once and stays (the system's own libraries)
    const int before = OpenDescriptors();
    for (int i = 0; i < 3; ++i) LoadLogUnload(library);
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
