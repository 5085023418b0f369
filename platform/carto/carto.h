// The functions the map editor Carto exports to its scripting module.
//
// C linkage, caller-cleans calls. Integers are 32-bit signed; reals are
// doubles except the grid size and the last value of AddAtmosphere, which are
// single precision; a character travels widened to an int. Texts passed in
// are NUL-terminated and only lent for the call; a returned text stays the
// editor's and is valid until the next call, so the caller copies it at once
// (null means no text). A sector is named by its serial number, never 0; 0
// means no sector.
//
// The module binds to these names at load time (it never links the editor),
// so each signature here is the contract of one exported symbol.
#pragma once

#include <cstdint>

#define CARTO_API extern "C" __attribute__((visibility("default")))

// Sector access. Property codes and indexes:
//   int   0 selected, 1 vertex count, 2 spot count, 3-5 ambient, 6-8 external,
//         9-11 plane, 12 edge IncFloor, 13 edge IncRoof, 14 edge selected,
//         15 vertex selected, 16 group bits, 17 hidden
//   text  0 floor texture (null: no sector with that serial), 1 roof texture,
//         2 atmosphere, 3 name, 4 floor section, 5 roof section,
//         6 edge texture (index -1/-2: floor/roof texture)
//   float 0 floor height, 1 roof height, 2 texture angle, 3 texture X,
//         4 texture Y, 5 texture zoom (texture index -1 floor, -2 roof, else
//         the edge), 6 vertex X, 7 vertex Y, 8-10 surface normal (-1/-2)
CARTO_API int32_t Sector(const char* name);
CARTO_API int32_t SectorI(int32_t index);
CARTO_API int32_t GetIntPropertyBySerial(int32_t code, int32_t serial, int32_t index);
CARTO_API int32_t SetIntPropertyBySerial(int32_t code, int32_t value, int32_t serial,
                                         int32_t index);
CARTO_API const char* GetTextPropertyBySerial(int32_t code, int32_t serial, int32_t index);
CARTO_API double GetFloatPropertyBySerial(int32_t code, int32_t serial, int32_t index);
CARTO_API int32_t SetFloatPropertyBySerial(int32_t code, double value, int32_t serial,
                                           int32_t index);
CARTO_API int32_t SelectSectorBySerial(int32_t serial, int32_t select, int32_t keep_others);
CARTO_API int32_t SetSurfacePlane(int32_t serial, int32_t which, double px, double py,
                                  double pz, double nx, double ny, double nz, int32_t flag);

// Selection.
CARTO_API int32_t SelectSector(const char* name, int32_t select);
CARTO_API int32_t SelectSectorsInRect(double x0, double y0, double x1, double y1,
                                      int32_t select);
CARTO_API int32_t SelectLastSector(int32_t select);
CARTO_API int32_t SelectAllSectors(int32_t select);
CARTO_API int32_t SelectSectorsByTexture(int32_t surface, const char* texture, int32_t select);
CARTO_API int32_t SelectEdgesByTexture(const char* texture, int32_t select);
CARTO_API int32_t NumSectors();
CARTO_API int32_t NumSelectedSectors();
CARTO_API int32_t GetIndexSelectedSector(int32_t* index);

// Editing.
CARTO_API int32_t AddVertex(double x, double y);
CARTO_API int32_t CloseSector();
CARTO_API int32_t PurgeSector();
CARTO_API int32_t AddSpot(int32_t serial, double x, double y, double z, int32_t r, int32_t g,
                          int32_t b, int32_t kind, double intensity);
CARTO_API int32_t AddAtmosphere(const char* name, int32_t r, int32_t g, int32_t b,
                                float density);
CARTO_API int32_t SubstituteAtmosphere(const char* old_name, const char* new_name);
CARTO_API int32_t SetRootName(const char* root);
CARTO_API int32_t ReadBitMap(const char* file_name, const char* internal_name);
CARTO_API int32_t AddParticleGType(const char* name, const char* texture, int32_t count,
                                   int32_t kind);
CARTO_API int32_t SetParticleGVal(const char* name, int32_t v0, int32_t v1, int32_t v2,
                                  int32_t v3, int32_t v4, double value);
CARTO_API int32_t SetGammaCorrection(double gamma);

// Views.
CARTO_API int32_t CenterMapView(double x, double y);
CARTO_API int32_t SetZoomMapView(double zoom);
CARTO_API int32_t UpdateViews();
CARTO_API int32_t ShowTexturesWindow(int32_t mode);
CARTO_API int32_t ShowAtmospheresWindow(int32_t mode);
CARTO_API int32_t ShowOpenGLWindow(int32_t mode);
CARTO_API int32_t ShowMapWindow(int32_t view, int32_t mode);
CARTO_API int32_t MoveTexturesWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t repaint);
CARTO_API int32_t MoveAtmospheresWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t repaint);
CARTO_API int32_t MoveOpenGLWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t repaint);
CARTO_API int32_t MoveMapWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t view,
                                int32_t repaint);
CARTO_API int32_t NumberOfMapWindows();
CARTO_API int32_t ViewGrid(int32_t show);
CARTO_API int32_t ActivateGrid(int32_t active);
CARTO_API int32_t GridSize(float size);
CARTO_API int32_t MoveGrid(double x, double y);
CARTO_API int32_t ViewSpots(int32_t show);
CARTO_API int32_t UseSelectionRadius(int32_t use);
CARTO_API int32_t SetSelectionSize(int32_t size);
CARTO_API int32_t GetSelectionSize();
CARTO_API int32_t SelectTool(int32_t tool);
CARTO_API int32_t SetToolBarState(int32_t s0, int32_t s1, int32_t s2, int32_t s3, int32_t s4,
                                  int32_t s5, int32_t s6, int32_t s7);

// Documents and settings.
CARTO_API int32_t NumberOfDocs();
CARTO_API int32_t ActivateDoc(int32_t index);
CARTO_API const char* GetDocumentTitle();
CARTO_API const char* GetDocumentPath();
CARTO_API const char* GetInitialDirectory();
CARTO_API int32_t SetScript(int32_t slot, const char* text);
CARTO_API int32_t RunScript(int32_t slot);
CARTO_API const char* Input(const char* prompt, const char* initial, const char* caption);
CARTO_API int32_t CartoMessageBox(const char* text, int32_t type);
CARTO_API int32_t About();
CARTO_API int32_t SaveINISettings();
CARTO_API int32_t LoadINISettings();
