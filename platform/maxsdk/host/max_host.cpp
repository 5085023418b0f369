// max_host: the modeller host program around the plug-in stand-in.
//
//   max_host [PLUGIN [FOLDER]]
//
// Loads the export plug-in PLUGIN (by default lib/1999/libVmaxplug.so beside
// the program's bin folder, or in the installed library folder), lists its classes, and exports the demo scenes
// into FOLDER (by default the current one): the crate as crate.vod, the arm
// as arm.vod and its wave as wave.vmv. An output name that is a folder (or
// any name that cannot be cleared) is reported and that file skipped. Exit
// status 0 when every file was written, 1 otherwise.
#include "base/commandline.h"
#include "base/runtimefolder.h"
#include "platform/maxsdk/host/demo_scenes.h"
#include "platform/maxsdk/host/host.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path DefaultPlugin() {
#ifdef VELTO_INSTALLED_LIBRARY_FOLDER
  const char* installed = VELTO_INSTALLED_LIBRARY_FOLDER;
#else
  const char* installed = nullptr;
#endif
  const std::filesystem::path plugin = std::filesystem::path("1999") / "libVmaxplug.so";
  return velto::RuntimeFolder(plugin, installed) / plugin;
}

bool Export(const maxsdk::host::Plugin& plugin, const char* ext, IScene& scene,
            const std::filesystem::path& file) {
  ClassDesc* exporter = plugin.ExporterFor(ext);
  if (!exporter) {
    std::fprintf(stderr, "max_host: the plug-in has no exporter for .%s\n", ext);
    return false;
  }
  // A file left from an earlier run goes first, so that a failed export
  // cannot pass for a written one. Anything else under that name is the
  // user's: it is reported and kept.
  std::error_code removeError;
  if (std::filesystem::is_directory(file, removeError)) {
    std::fprintf(stderr, "max_host: cannot replace %s: it is a directory\n", file.c_str());
    return false;
  }
  if (!std::filesystem::remove(file, removeError) && removeError) {
    std::fprintf(stderr, "max_host: cannot replace %s: %s\n", file.c_str(),
                 removeError.message().c_str());
    return false;
  }
  maxsdk::host::ExportScene(exporter, &scene, file.string());
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) {
    std::fprintf(stderr, "max_host: %s was not written\n", file.c_str());
    return false;
  }
  std::printf("  %-10s %6llu bytes\n", file.filename().c_str(),
              static_cast<unsigned long long>(size));
  return true;
}

}  // namespace

const char kUsage[] =
    "usage: max_host [PLUGIN [FOLDER]]\n"
    "Loads the export plug-in PLUGIN (by default lib/1999/libVmaxplug.so beside the\n"
    "program's bin folder), lists its classes and exports the demo scenes into\n"
    "FOLDER (by default the current one): crate.vod, arm.vod and wave.vmv.\n"
    "Exit status 0 when every file was written, 1 otherwise.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

int main(int argc, char** argv) {
  if (const int answered = velto::AnswerHelpOrVersion(argc, argv, "max_host", kUsage);
      answered >= 0) {
    return answered;
  }
  if (argc > 3) {
    std::fprintf(stderr, "usage: max_host [PLUGIN [FOLDER]]\n");
    return 2;
  }
  const std::filesystem::path pluginFile = argc >= 2 ? argv[1] : DefaultPlugin();
  const std::filesystem::path folder = argc == 3 ? argv[2] : ".";

  maxsdk::host::Plugin plugin;
  if (!plugin.Load(pluginFile.string())) {
    std::fprintf(stderr, "max_host: cannot load %s: %s\n", pluginFile.c_str(),
                 plugin.Error().c_str());
    return 1;
  }
  std::printf("%s: \"%s\", version 0x%08lX, %d classes\n", pluginFile.filename().c_str(),
              plugin.Description(), plugin.Version(), plugin.NumberClasses());
  for (const std::string& line : maxsdk::host::DescribeClasses(plugin)) {
    std::printf("  %s\n", line.c_str());
  }

  std::printf("Exported:\n");
  bool ok = true;
  {
    velto::testing::SceneBuilder crate;
    maxsdk::host::BuildCrateScene(crate);
    ok = Export(plugin, "vod", crate.Scene(), folder / "crate.vod") && ok;
  }
  {
    velto::testing::SceneBuilder arm;
    maxsdk::host::BuildArmScene(arm);
    ok = Export(plugin, "vod", arm.Scene(), folder / "arm.vod") && ok;
    ok = Export(plugin, "vmv", arm.Scene(), folder / "wave.vmv") && ok;
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}
