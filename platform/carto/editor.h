// Internal: the in-memory map editor behind the stand-in's exports.
//
// A map is a list of sectors. A sector is a closed polygon of vertices; edge i
// runs from vertex i to vertex i + 1 (the last one back to vertex 0). Each
// sector has a floor and a roof surface, each surface and edge a texture
// mapping. Sectors are made by adding vertices and closing them, and carry a
// serial number that is never reused while the editor lives.
//
// Indexes: an edge or vertex index equal to the vertex count names vertex or
// edge 0 again (the polygon is closed); any other index out of range reads as
// 0, 0.0 or null and is not written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace carto {

struct TextureMapping {
  std::string name;
  double angle = 0.0;
  double x = 0.0;
  double y = 0.0;
  double zoom = 1.0;
};

struct Vertex {
  double x = 0.0;
  double y = 0.0;
  bool selected = false;
};

struct Edge {
  TextureMapping texture;
  int32_t inc_floor = 0;
  int32_t inc_roof = 0;
  bool selected = false;
};

struct Surface {
  double height = 0.0;
  TextureMapping texture;
  std::string section;
  std::array<double, 3> normal{};
  std::array<double, 6> plane{};  // point and normal given by SetSurfacePlane
  int32_t plane_flag = 0;
};

struct Spot {
  double x = 0.0, y = 0.0, z = 0.0;
  std::array<int32_t, 3> color{};
  int32_t kind = 0;
  double intensity = 0.0;
};

struct MapSector {
  int32_t serial = 0;
  std::string name;
  std::string atmosphere;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  Surface floor;
  Surface roof;
  std::vector<Spot> spots;
  std::array<int32_t, 3> ambient{};
  std::array<int32_t, 3> external{};
  std::array<int32_t, 3> plane{};
  uint32_t groups = 0;
  bool selected = false;
  bool hidden = false;
};

struct Document {
  std::string title;
  std::string path;
  std::vector<MapSector> sectors;
  std::vector<Vertex> open_polygon;  // vertices added since the last close
};

struct Atmosphere {
  std::string name;
  std::array<int32_t, 3> color{};
  float density = 1.0f;
};

struct ParticleType {
  std::string name;
  std::string texture;
  int32_t count = 0;
  int32_t kind = 0;
  std::array<int32_t, 5> values{};
  double value = 0.0;
};

struct ToolWindow {
  int32_t show_mode = 1;  // window show mode; 0 hides
  std::array<int32_t, 4> rect{};
};

class Editor {
public:
  Editor();

  // Sector access.
  int32_t SerialByName(const char* name) const;
  int32_t SerialByIndex(int32_t index) const;
  int32_t GetInt(int32_t code, int32_t serial, int32_t index) const;
  int32_t SetInt(int32_t code, int32_t value, int32_t serial, int32_t index);
  const char* GetText(int32_t code, int32_t serial, int32_t index) const;
  double GetFloat(int32_t code, int32_t serial, int32_t index) const;
  int32_t SetFloat(int32_t code, double value, int32_t serial, int32_t index);
  int32_t SelectBySerial(int32_t serial, int32_t select, int32_t keep_others);
  int32_t SetSurfacePlane(int32_t serial, int32_t which, const std::array<double, 6>& plane,
                          int32_t flag);
  // Test hooks: ambient, external and plane values (codes 3 to 11); taking
  // a sector's last vertex away.
  int32_t SetSectorValue(int32_t serial, int32_t code, int32_t value);
  int32_t RemoveLastVertex(int32_t serial);

  // Selection.
  int32_t SelectByName(const char* name, bool select);
  int32_t SelectInRect(double x0, double y0, double x1, double y1, bool select);
  int32_t SelectLast(bool select);
  int32_t SelectAll(bool select);
  int32_t SelectByTexture(int32_t surface, const char* texture, bool select);
  int32_t SelectEdgesByTexture(const char* texture, bool select);
  int32_t SectorCount() const;
  int32_t SelectedCount() const;
  int32_t NextSelected(int32_t* index) const;

  // Editing.
  int32_t AddVertex(double x, double y);
  int32_t CloseSector();
  int32_t PurgeSelected();
  int32_t AddSpot(int32_t serial, const Spot& spot);
  int32_t AddAtmosphere(const Atmosphere& atmosphere);
  int32_t SubstituteAtmosphere(const char* old_name, const char* new_name);
  int32_t SetRootName(const char* root);
  int32_t ReadBitmap(const char* file_name, const char* internal_name);
  int32_t AddParticleType(const ParticleType& type);
  int32_t SetParticleValues(const char* name, const std::array<int32_t, 5>& values,
                            double value);
  int32_t SetGamma(double gamma);

  // Views.
  int32_t CenterMapView(double x, double y);
  int32_t SetZoom(double zoom);
  int32_t UpdateViews();
  int32_t ShowTexturesWindow(int32_t mode) { return Show(textures_window_, mode); }
  int32_t ShowAtmospheresWindow(int32_t mode) { return Show(atmospheres_window_, mode); }
  int32_t ShowOpenGLWindow(int32_t mode) { return Show(opengl_window_, mode); }
  int32_t ShowMapWindow(int32_t mode) { return Show(map_window_, mode); }
  int32_t MoveTexturesWindow(const std::array<int32_t, 4>& rect) {
    return Move(textures_window_, rect);
  }
  int32_t MoveAtmospheresWindow(const std::array<int32_t, 4>& rect) {
    return Move(atmospheres_window_, rect);
  }
  int32_t MoveOpenGLWindow(const std::array<int32_t, 4>& rect) {
    return Move(opengl_window_, rect);
  }
  int32_t MoveMapWindow(const std::array<int32_t, 4>& rect) { return Move(map_window_, rect); }
  int32_t MapWindowCount() const { return 1; }
  int32_t ViewGrid(int32_t show);
  int32_t ActivateGrid(int32_t active);
  int32_t SetGridSize(float size);
  int32_t MoveGrid(double x, double y);
  int32_t ViewSpots(int32_t show);
  int32_t UseSelectionRadius(int32_t use);
  int32_t SetSelectionSize(int32_t size);
  int32_t SelectionSize() const { return selection_size_; }
  int32_t SelectTool(int32_t tool);
  int32_t SetToolBarState(const std::array<int32_t, 8>& state);

  // Documents and settings.
  int32_t DocumentCount() const { return static_cast<int32_t>(documents_.size()); }
  int32_t ActivateDocument(int32_t index);
  int32_t AddDocument(const char* title, const char* path);
  const char* DocumentTitle() const;
  const char* DocumentPath() const;
  const char* InitialDirectory();
  int32_t SetScript(int32_t slot, const char* text);
  int32_t RunScript(int32_t slot);
  const char* Input(const char* prompt, const char* initial, const char* caption);
  int32_t MessageBox(const char* text, int32_t type);
  int32_t SaveSettings();
  int32_t LoadSettings();

private:
  Document& Active() { return documents_[active_]; }
  const Document& Active() const { return documents_[active_]; }
  MapSector* Find(int32_t serial);
  const MapSector* Find(int32_t serial) const;
  static int32_t Show(ToolWindow& window, int32_t mode);
  static int32_t Move(ToolWindow& window, const std::array<int32_t, 4>& rect);

  std::vector<Document> documents_;
  size_t active_ = 0;
  int32_t next_serial_ = 1;
  std::string root_name_ = "Sector";
  std::vector<Atmosphere> atmospheres_;
  std::map<std::string, std::string> bitmaps_;  // internal name -> file name
  std::vector<ParticleType> particle_types_;
  double gamma_ = 1.0;

  double view_x_ = 0.0, view_y_ = 0.0, zoom_ = 1.0;
  int32_t view_updates_ = 0;
  ToolWindow textures_window_, atmospheres_window_, opengl_window_, map_window_;
  bool grid_visible_ = true, grid_active_ = false, spots_visible_ = true;
  bool selection_radius_ = false;
  float grid_size_ = 1.0f;
  double grid_x_ = 0.0, grid_y_ = 0.0;
  int32_t selection_size_ = 4;
  int32_t tool_ = 0;
  std::array<int32_t, 8> toolbar_{};

  std::map<int32_t, std::string> scripts_;
  std::string initial_directory_;
  std::string input_answer_;
  int32_t settings_saved_ = 0;
};

}  // namespace carto
