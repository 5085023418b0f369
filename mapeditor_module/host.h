// The map editor's exports, bound by name when the module loads.
//
// The module never links the editor: it looks each export up in the process
// (the editor program, or a library it loaded into the global scope) and
// calls it through the pointers below. Each pointer has the type of the
// editor's declaration, so a call is checked like a direct one.
#pragma once

#include "platform/carto/carto.h"

namespace cartox {

struct HostApi {
  decltype(&::Sector) Sector = nullptr;
  decltype(&::SectorI) SectorI = nullptr;
  decltype(&::GetIntPropertyBySerial) GetIntPropertyBySerial = nullptr;
  decltype(&::SetIntPropertyBySerial) SetIntPropertyBySerial = nullptr;
  decltype(&::GetTextPropertyBySerial) GetTextPropertyBySerial = nullptr;
  decltype(&::GetFloatPropertyBySerial) GetFloatPropertyBySerial = nullptr;
  decltype(&::SetFloatPropertyBySerial) SetFloatPropertyBySerial = nullptr;
  decltype(&::SelectSectorBySerial) SelectSectorBySerial = nullptr;
  decltype(&::SetSurfacePlane) SetSurfacePlane = nullptr;
  decltype(&::SelectSector) SelectSector = nullptr;
  decltype(&::SelectSectorsInRect) SelectSectorsInRect = nullptr;
  decltype(&::SelectLastSector) SelectLastSector = nullptr;
  decltype(&::SelectAllSectors) SelectAllSectors = nullptr;
  decltype(&::SelectSectorsByTexture) SelectSectorsByTexture = nullptr;
  decltype(&::SelectEdgesByTexture) SelectEdgesByTexture = nullptr;
  decltype(&::NumSectors) NumSectors = nullptr;
  decltype(&::NumSelectedSectors) NumSelectedSectors = nullptr;
  decltype(&::GetIndexSelectedSector) GetIndexSelectedSector = nullptr;
  decltype(&::AddVertex) AddVertex = nullptr;
  decltype(&::CloseSector) CloseSector = nullptr;
  decltype(&::PurgeSector) PurgeSector = nullptr;
  decltype(&::AddSpot) AddSpot = nullptr;
  decltype(&::AddAtmosphere) AddAtmosphere = nullptr;
  decltype(&::SubstituteAtmosphere) SubstituteAtmosphere = nullptr;
  decltype(&::SetRootName) SetRootName = nullptr;
  decltype(&::ReadBitMap) ReadBitMap = nullptr;
  decltype(&::AddParticleGType) AddParticleGType = nullptr;
  decltype(&::SetParticleGVal) SetParticleGVal = nullptr;
  decltype(&::SetGammaCorrection) SetGammaCorrection = nullptr;
  decltype(&::CenterMapView) CenterMapView = nullptr;
  decltype(&::SetZoomMapView) SetZoomMapView = nullptr;
  decltype(&::UpdateViews) UpdateViews = nullptr;
  decltype(&::ShowTexturesWindow) ShowTexturesWindow = nullptr;
  decltype(&::ShowAtmospheresWindow) ShowAtmospheresWindow = nullptr;
  decltype(&::ShowOpenGLWindow) ShowOpenGLWindow = nullptr;
  decltype(&::ShowMapWindow) ShowMapWindow = nullptr;
  decltype(&::MoveTexturesWindow) MoveTexturesWindow = nullptr;
  decltype(&::MoveAtmospheresWindow) MoveAtmospheresWindow = nullptr;
  decltype(&::MoveOpenGLWindow) MoveOpenGLWindow = nullptr;
  decltype(&::MoveMapWindow) MoveMapWindow = nullptr;
  decltype(&::NumberOfMapWindows) NumberOfMapWindows = nullptr;
  decltype(&::ViewGrid) ViewGrid = nullptr;
  decltype(&::ActivateGrid) ActivateGrid = nullptr;
  decltype(&::GridSize) GridSize = nullptr;
  decltype(&::MoveGrid) MoveGrid = nullptr;
  decltype(&::ViewSpots) ViewSpots = nullptr;
  decltype(&::UseSelectionRadius) UseSelectionRadius = nullptr;
  decltype(&::SetSelectionSize) SetSelectionSize = nullptr;
  decltype(&::GetSelectionSize) GetSelectionSize = nullptr;
  decltype(&::SelectTool) SelectTool = nullptr;
  decltype(&::SetToolBarState) SetToolBarState = nullptr;
  decltype(&::NumberOfDocs) NumberOfDocs = nullptr;
  decltype(&::ActivateDoc) ActivateDoc = nullptr;
  decltype(&::GetDocumentTitle) GetDocumentTitle = nullptr;
  decltype(&::GetDocumentPath) GetDocumentPath = nullptr;
  decltype(&::GetInitialDirectory) GetInitialDirectory = nullptr;
  decltype(&::SetScript) SetScript = nullptr;
  decltype(&::RunScript) RunScript = nullptr;
  decltype(&::Input) Input = nullptr;
  decltype(&::CartoMessageBox) CartoMessageBox = nullptr;
  decltype(&::About) About = nullptr;
  decltype(&::SaveINISettings) SaveINISettings = nullptr;
  decltype(&::LoadINISettings) LoadINISettings = nullptr;
};

// Looks up every export. On success the table is published and null is
// returned; otherwise the table stays as it was and the name of the first
// missing export is returned.
const char* BindHost();

// The bound table; valid once BindHost has succeeded.
const HostApi& Host();

}  // namespace cartox
