// A program of another project that includes every installed header of the
// later family and the stand-ins, and uses what each declares, so that it
// links only when the installed libraries export that code. It runs
// headless and prints a few values computed by the libraries.
#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/channelwindow.h"
#include "base/DEBUG/message.h"
#include "base/DEBUG/vassert.h"
#include "base/api.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "base/datafile.h"
#include "base/list.h"
#include "base/name.h"
#include "base/ptrarray.h"
#include "base/version.h"
#include "console/console.h"
#include "input/api.h"
#include "input/dinputhandles.h"
#include "input/dinputkeyb.h"
#include "input/inputaction.h"
#include "input/inputbindings.h"
#include "input/inputdevice.h"
#include "input/inputmanager.h"
#include "input/scripthooks.h"
#include "input/winmouse.h"
#include "platform/carto/carto.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_display.h"
#include "platform/display/display.h"
#include "platform/maxsdk/maxsdk.h"
#include "platform/raster/raster.h"
#include "platform/raster/softdevice.h"
#include "platform/win32/win32.h"
#include "resources/resource.h"
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"
#include "scorer/api.h"
#include "scorer/barwidget.h"
#include "scorer/bitmapwidget.h"
#include "scorer/font.h"
#include "scorer/fontserver.h"
#include "scorer/framewidget.h"
#include "scorer/gridwidget.h"
#include "scorer/rasterdevice.h"
#include "scorer/rectwidget.h"
#include "scorer/textwidget.h"
#include "scorer/widget.h"

#include <cstdio>

// Never called: it only makes the linker find what the headers declare.
void UseEveryLibrary(const char* file) {
  // Base library and resource manager (Vkitc_d).
  V_ChannelWindow channel(V_Name("window"), nullptr, 0, 0, 10, 10);
  V_IDataFile data(file, V_IDataFile::kBinary);
  V_List list;
  V_BitMap bitmap;
  V_BitMap24 image;
  image.ReadFromBMP(file);
  V_Pal palette;
  ReadResource(data, 2, V_Name(file));
  V_ResourceManager manager;
  manager.LocateResourcesIn(V_Name(file));
  V_BitmapResource resource(bitmap, V_Name(file));
  mout << "used\n";
  // Widgets (Vhudxc_d) and the renderer device (Raster_d).
  V_FontServer fonts;
  V_FrameWidget frame(nullptr, "frame", 10, 10);
  V_RectWidget* rect = CreateRectWidgetFromPtr(0);
  V_GridWidget::Create(&frame, "grid", 0, 0, 2, 2);
  V_BarWidget bar(&frame, "bar", 4, 4);
  V_BitmapWidget picture(&frame, "picture", 4, 4, 0);
  V_TextWidget text(&frame, "text", V_Name(file), &fonts, V_Name("font"), V_Name("bmp"), 8);
  fonts.GetBFont(V_Name("font"))->GetTextWidth(V_Name(file));
  Draw(rect, 0, 0, 0.0f);
  DeleteWidget(CreateNULLWidget());
  SoftRasterDevice device(8, 8);
  V_3D_raster_device = &device;
  VRaster_InstallSoftwareDevice();
  // Input (Vctrlc_d) and the stand-ins it exposes.
  V_InputManager input;
  V_DInputKeyb keyboard(nullptr, nullptr);
  V_WinMouse mouse(false, nullptr, nullptr);
  keyboard.Bind("A", nullptr, 1, 1);
  DInputHandles handles;
  handles.Acquire();
  V_InputAction action("action", 0);
  SetScriptHooks(GetScriptHooks());
  InputStrDup(file);
  IDirectInputA* directInput = nullptr;
  DirectInputCreateA(nullptr, 0x0300, &directInput, nullptr);
  DInput_SetDisplayWindow(nullptr, 0);
  MessageBoxA(nullptr, file, file, MB_OK);
  display::Start();
  // Script console (Console_d), modeller SDK and map editor stand-ins.
  DestroyConsole(CreateConsole(nullptr, file, 0, 0, 10, 10, 0));
  Inverse(MakeTranslation(Point3(1, 2, 3)));
  NumSectors();
}

int main() {
  V_ASSERT(TimeDistance(5, 3) == 2);
  const Point3 moved = Point3(1, 2, 3) * Inverse(MakeTranslation(Point3(1, 1, 1)));
  std::printf("Velto %s: %s %g %g %g, %d sectors, %s\n", VELTO_VERSION,
              static_cast<const char*>(V_Name("libraries")), moved.x, moved.y, moved.z, NumSectors(),
              DInput_SourceName());
  return 0;
}
