/*
 * BindHost looks up each of the editor's exports by name in the process's global symbol scope and
 * fills a local HostApi with the addresses. Only when every lookup succeeds is that table copied
 * into the file's single shared table, which Host() then returns. Callers must wait for BindHost
 * to succeed before calling through Host(); until then its pointers are null.
 */
#include "mapeditor_module/host.h"

#include <dlfcn.h>

#include <type_traits>

namespace cartox {
namespace {

// The published table; every pointer in it stays null until a BindHost call finds all the exports.
HostApi g_host;

}  // namespace

const char* BindHost() {
  // Binding into a local copy is what leaves g_host untouched when any export is missing.
  HostApi api;
  const char* missing = nullptr;
  auto bind = [&missing](auto& slot, const char* name) {
    // After the first miss, later names are not looked up, so missing keeps the first absent name
    // in binding order: if SelectTool and About were both absent, SelectTool is returned.
    if (missing) return;
    // RTLD_DEFAULT searches the program and the libraries loaded into the global scope, not a
    // named library.
    void* address = dlsym(RTLD_DEFAULT, name);
    if (!address) {
      missing = name;
      return;
    }
    // The slot's declared type comes from the editor's declaration, so the cast gives the pointer
    // exactly that function type.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
  };

  bind(api.Sector, "Sector");
  bind(api.SectorI, "SectorI");
  bind(api.GetIntPropertyBySerial, "GetIntPropertyBySerial");
  bind(api.SetIntPropertyBySerial, "SetIntPropertyBySerial");
  bind(api.GetTextPropertyBySerial, "GetTextPropertyBySerial");
  bind(api.GetFloatPropertyBySerial, "GetFloatPropertyBySerial");
  bind(api.SetFloatPropertyBySerial, "SetFloatPropertyBySerial");
  bind(api.SelectSectorBySerial, "SelectSectorBySerial");
  bind(api.SetSurfacePlane, "SetSurfacePlane");
  bind(api.SelectSector, "SelectSector");
  bind(api.SelectSectorsInRect, "SelectSectorsInRect");
  bind(api.SelectLastSector, "SelectLastSector");
  bind(api.SelectAllSectors, "SelectAllSectors");
  bind(api.SelectSectorsByTexture, "SelectSectorsByTexture");
  bind(api.SelectEdgesByTexture, "SelectEdgesByTexture");
  bind(api.NumSectors, "NumSectors");
  bind(api.NumSelectedSectors, "NumSelectedSectors");
  bind(api.GetIndexSelectedSector, "GetIndexSelectedSector");
  bind(api.AddVertex, "AddVertex");
  bind(api.CloseSector, "CloseSector");
  bind(api.PurgeSector, "PurgeSector");
  bind(api.AddSpot, "AddSpot");
  bind(api.AddAtmosphere, "AddAtmosphere");
  bind(api.SubstituteAtmosphere, "SubstituteAtmosphere");
  bind(api.SetRootName, "SetRootName");
  bind(api.ReadBitMap, "ReadBitMap");
  bind(api.AddParticleGType, "AddParticleGType");
  bind(api.SetParticleGVal, "SetParticleGVal");
  bind(api.SetGammaCorrection, "SetGammaCorrection");
  bind(api.CenterMapView, "CenterMapView");
  bind(api.SetZoomMapView, "SetZoomMapView");
  bind(api.UpdateViews, "UpdateViews");
  bind(api.ShowTexturesWindow, "ShowTexturesWindow");
  bind(api.ShowAtmospheresWindow, "ShowAtmospheresWindow");
  bind(api.ShowOpenGLWindow, "ShowOpenGLWindow");
  bind(api.ShowMapWindow, "ShowMapWindow");
  bind(api.MoveTexturesWindow, "MoveTexturesWindow");
  bind(api.MoveAtmospheresWindow, "MoveAtmospheresWindow");
  bind(api.MoveOpenGLWindow, "MoveOpenGLWindow");
  bind(api.MoveMapWindow, "MoveMapWindow");
  bind(api.NumberOfMapWindows, "NumberOfMapWindows");
  bind(api.ViewGrid, "ViewGrid");
  bind(api.ActivateGrid, "ActivateGrid");
  bind(api.GridSize, "GridSize");
  bind(api.MoveGrid, "MoveGrid");
  bind(api.ViewSpots, "ViewSpots");
  bind(api.UseSelectionRadius, "UseSelectionRadius");
  bind(api.SetSelectionSize, "SetSelectionSize");
  bind(api.GetSelectionSize, "GetSelectionSize");
  bind(api.SelectTool, "SelectTool");
  bind(api.SetToolBarState, "SetToolBarState");
  bind(api.NumberOfDocs, "NumberOfDocs");
  bind(api.ActivateDoc, "ActivateDoc");
  bind(api.GetDocumentTitle, "GetDocumentTitle");
  bind(api.GetDocumentPath, "GetDocumentPath");
  bind(api.GetInitialDirectory, "GetInitialDirectory");
  bind(api.SetScript, "SetScript");
  bind(api.RunScript, "RunScript");
  bind(api.Input, "Input");
  bind(api.CartoMessageBox, "CartoMessageBox");
  bind(api.About, "About");
  bind(api.SaveINISettings, "SaveINISettings");
  bind(api.LoadINISettings, "LoadINISettings");
  if (missing) return missing;
  // Reached only when all the lookups succeeded, so a table is never published half-bound.
  g_host = api;
  return nullptr;
}

// Hands out a reference to the shared table, not a copy; it holds null pointers until BindHost has
// succeeded.
const HostApi& Host() { return g_host; }

}  // namespace cartox
