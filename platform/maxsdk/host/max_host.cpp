// max_host: the modeller host program around the plug-in stand-in.
//
//   max_host [PLUGIN [FOLDER]]
//
// Loads the export plug-in PLUGIN (by default lib/1999/libVmaxplug.so beside
// the program's bin folder, or 1999/libVmaxplug.so in the installed library
// folder; --help names the one it uses), lists its classes, and exports the
// demo scenes into FOLDER (by default the current one): the crate as
// crate.vod, the arm as arm.vod and its wave as wave.vmv. An old file is
// replaced only by a whole new one: an export that fails (a name that is a
// folder, no room, a file size limit) is reported once, by the exporter's own
// box, and leaves the old file as it was, mode and all. Exit status 0 when
// every file was written, 1 otherwise; 2 for a bad command line (an empty
// PLUGIN among them).
#include "base/commandline.h"
#include "base/runtimefolder.h"
#include "platform/maxsdk/host/demo_scenes.h"
#include "platform/maxsdk/host/host.h"
#include "platform/win32/win32_test.h"

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::filesystem::path DefaultPlugin() {
#ifdef VELTO_INSTALLED_LIBRARY_FOLDER
  const char* installed = VELTO_INSTALLED_LIBRARY_FOLDER;
#else
  const char* installed = nullptr;
#endif
  const std::filesystem::path plugin = std::filesystem::path("1999") / "libVmaxplug.so";
  return (velto::RuntimeFolder(plugin, installed) / plugin).lexically_normal();
}

bool Export(const maxsdk::host::Plugin& plugin, const char* ext, IScene& scene,
            const std::filesystem::path& file) {
  ClassDesc* exporter = plugin.ExporterFor(ext);
  if (!exporter) {
    std::fprintf(stderr, "max_host: the plug-in has no exporter for .%s\n", ext);
    return false;
  }
  // The exporter replaces an old file only with a whole new one, and reports
  // what it could not write with a box of its own (shown, or echoed on
  // standard error without a display): that box is the report of a failure.
  win32::test::TakeMessageBoxes();
  maxsdk::host::ExportScene(exporter, &scene, file.string());
  for (const win32::test::MessageBoxRecord& box : win32::test::TakeMessageBoxes()) {
    if (box.caption == "Error") return false;
  }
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

// The usage, with the plug-in this program loads by default.
std::string Usage(const std::filesystem::path& defaultPlugin) {
  return "usage: max_host [PLUGIN [FOLDER]]\n"
         "Loads the export plug-in PLUGIN (by default " + defaultPlugin.string() + "),\n"
         "lists its classes and exports the demo scenes into FOLDER (by default the\n"
         "current one): crate.vod, arm.vod and wave.vmv.\n"
         "An export that fails leaves the old file as it was. Exit status 0 when every\n"
         "file was written, 1 otherwise. \"--\" ends the options.\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  const std::string usage = Usage(DefaultPlugin());
  if (const int status =
          velto::ReadOperands(argc, argv, "max_host", usage.c_str(), 0, 2, &operands);
      status >= 0) {
    return status;
  }
  if (!operands.empty() && operands[0].empty()) {
    std::fprintf(stderr, "max_host: the plug-in's file name is empty\n");
    return 2;
  }
  const std::filesystem::path pluginFile =
      !operands.empty() ? std::filesystem::path(operands[0]) : DefaultPlugin();
  const std::filesystem::path folder = operands.size() == 2 ? operands[1] : std::string(".");

  // A file size limit then fails the write (reported, the old file kept)
  // instead of ending the program halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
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
