#include "platform/carto/editor.h"

#include "base/runtimefolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace carto {
namespace {

// A null text becomes an empty string, so every name or texture lookup treats null and "" alike.
std::string Text(const char* text) { return text ? text : ""; }

// Index of a vertex or edge: the vertex count itself names the first one again.
const Vertex* VertexAt(const MapSector& sector, int32_t index) {
  // For a 4-vertex sector, index 4 maps to 4 % 4 = 0 and index 5 gives null; an empty sector gives
  // null even for index 0, which also keeps the modulo away from zero.
  const auto count = static_cast<int32_t>(sector.vertices.size());
  if (index < 0 || index > count || count == 0) return nullptr;
  return &sector.vertices[index % count];
}

// The cast only removes the const that this overload itself added, because the sector passed in is
// not const.
Vertex* VertexAt(MapSector& sector, int32_t index) {
  return const_cast<Vertex*>(VertexAt(static_cast<const MapSector&>(sector), index));
}

// CloseSector gives a sector one edge per vertex and RemoveLastVertex drops one of each, so edge
// indexes keep the same range as vertex indexes.
const Edge* EdgeAt(const MapSector& sector, int32_t index) {
  const auto count = static_cast<int32_t>(sector.edges.size());
  if (index < 0 || index > count || count == 0) return nullptr;
  return &sector.edges[index % count];
}

Edge* EdgeAt(MapSector& sector, int32_t index) {
  return const_cast<Edge*>(EdgeAt(static_cast<const MapSector&>(sector), index));
}

// Only -1 (floor) and -2 (roof) name a surface; every other value gives null.
const Surface* SurfaceAt(const MapSector& sector, int32_t which) {
  if (which == -1) return &sector.floor;
  if (which == -2) return &sector.roof;
  return nullptr;
}

// Texture index: -1 the floor's, -2 the roof's, 0 or more an edge's.
const TextureMapping* TextureAt(const MapSector& sector, int32_t index) {
  // A negative index other than -1 or -2 falls through to EdgeAt, which rejects it and so yields
  // null.
  if (const Surface* surface = SurfaceAt(sector, index)) return &surface->texture;
  const Edge* edge = EdgeAt(sector, index);
  return edge ? &edge->texture : nullptr;
}

TextureMapping* TextureAt(MapSector& sector, int32_t index) {
  return const_cast<TextureMapping*>(TextureAt(static_cast<const MapSector&>(sector), index));
}

// Turns a setting on or off; answers whether it was on.
int32_t Switch(bool& setting, int32_t on) {
  // The old value is read before the write. With the grid visible, ViewGrid(0) hides it and
  // returns 1.
  const int32_t before = setting;
  setting = on != 0;
  return before;
}

// The bounds are inclusive. A sector with no vertices left, which RemoveLastVertex can cause,
// passes all_of vacuously and counts as inside any rectangle.
bool Inside(const MapSector& sector, double x0, double y0, double x1, double y1) {
  return std::all_of(sector.vertices.begin(), sector.vertices.end(), [&](const Vertex& v) {
    return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1;
  });
}

}  // namespace

// Active() needs a document from the start, and CloseSector takes its atmosphere from
// atmospheres_.front(), so both lists begin non-empty.
Editor::Editor() {
  documents_.push_back({"Mapa 1", "", {}, {}});
  atmospheres_.push_back({"Default", {0, 0, 0}, 1.0f});
}

MapSector* Editor::Find(int32_t serial) {
  return const_cast<MapSector*>(static_cast<const Editor*>(this)->Find(serial));
}

const MapSector* Editor::Find(int32_t serial) const {
  // Serials start at 1, so 0 always means no sector; SerialByName and SerialByIndex return 0 on a
  // miss. Only the active document is searched.
  if (serial == 0) return nullptr;
  for (const MapSector& sector : Active().sectors) {
    if (sector.serial == serial) return &sector;
  }
  return nullptr;
}

// ---------------------------------------------------------------- sectors

int32_t Editor::SerialByName(const char* name) const {
  const std::string wanted = Text(name);
  // When several sectors share a name, the first in map order wins.
  for (const MapSector& sector : Active().sectors) {
    if (sector.name == wanted) return sector.serial;
  }
  return 0;
}

int32_t Editor::SerialByIndex(int32_t index) const {
  const auto& sectors = Active().sectors;
  if (index < 0 || index >= static_cast<int32_t>(sectors.size())) return 0;
  return sectors[index].serial;
}

int32_t Editor::GetInt(int32_t code, int32_t serial, int32_t index) const {
  const MapSector* sector = Find(serial);
  if (!sector) return 0;
  switch (code) {
    case 0: return sector->selected;
    case 1: return static_cast<int32_t>(sector->vertices.size());
    case 2: return static_cast<int32_t>(sector->spots.size());
    // Three-value arrays map to consecutive codes: code 4 reads ambient[1], code 10 reads
    // plane[1].
    case 3: case 4: case 5: return sector->ambient[code - 3];
    case 6: case 7: case 8: return sector->external[code - 6];
    case 9: case 10: case 11: return sector->plane[code - 9];
    case 16: return static_cast<int32_t>(sector->groups);
    case 17: return sector->hidden;
  }
  // Only codes 12 to 15 use the index: 12 to 14 read an edge, 15 a vertex. Every other code
  // ignores it.
  if (code >= 12 && code <= 14) {
    const Edge* edge = EdgeAt(*sector, index);
    if (!edge) return 0;
    return code == 12 ? edge->inc_floor : code == 13 ? edge->inc_roof : edge->selected;
  }
  if (code == 15) {
    const Vertex* vertex = VertexAt(*sector, index);
    return vertex ? vertex->selected : 0;
  }
  return 0;
}

int32_t Editor::SetInt(int32_t code, int32_t value, int32_t serial, int32_t index) {
  MapSector* sector = Find(serial);
  if (!sector) return 0;
  // Only codes 0, 12 to 17 (16 and 17 here, 12 to 15 below) can be written. Counts and the
  // ambient, external and plane values stay read-only here; SetSectorValue writes those.
  switch (code) {
    case 0: sector->selected = value != 0; return 1;
    // The bits are kept as stored: -1 becomes 0xFFFFFFFF, and GetInt code 16 casts it back to -1.
    case 16: sector->groups = static_cast<uint32_t>(value); return 1;
    case 17: sector->hidden = value != 0; return 1;
  }
  if (code >= 12 && code <= 14) {
    Edge* edge = EdgeAt(*sector, index);
    if (!edge) return 0;
    if (code == 12) edge->inc_floor = value;
    if (code == 13) edge->inc_roof = value;
    if (code == 14) edge->selected = value != 0;
    return 1;
  }
  if (code == 15) {
    Vertex* vertex = VertexAt(*sector, index);
    if (!vertex) return 0;
    vertex->selected = value != 0;
    return 1;
  }
  return 0;  // read-only or unknown
}

// The returned pointers point into the sector's strings. They stay valid only until the sector
// changes, is purged, or the sector vector reallocates when CloseSector adds a sector.
const char* Editor::GetText(int32_t code, int32_t serial, int32_t index) const {
  const MapSector* sector = Find(serial);
  if (!sector) return nullptr;
  switch (code) {
    case 0: return sector->floor.texture.name.c_str();
    case 1: return sector->roof.texture.name.c_str();
    case 2: return sector->atmosphere.c_str();
    case 3: return sector->name.c_str();
    case 4: return sector->floor.section.c_str();
    case 5: return sector->roof.section.c_str();
    case 6: {
      // Code 6 takes a texture index: -1 the floor, -2 the roof, 0 or more an edge.
      const TextureMapping* texture = TextureAt(*sector, index);
      return texture ? texture->name.c_str() : nullptr;
    }
  }
  return nullptr;
}

double Editor::GetFloat(int32_t code, int32_t serial, int32_t index) const {
  const MapSector* sector = Find(serial);
  if (!sector) return 0.0;
  if (code == 0) return sector->floor.height;
  if (code == 1) return sector->roof.height;
  if (code >= 2 && code <= 5) {
    const TextureMapping* t = TextureAt(*sector, index);
    if (!t) return 0.0;
    // Codes 2 to 5 pick angle, x, y and zoom in that order; code 5 reads zoom.
    return code == 2 ? t->angle : code == 3 ? t->x : code == 4 ? t->y : t->zoom;
  }
  if (code == 6 || code == 7) {
    const Vertex* vertex = VertexAt(*sector, index);
    if (!vertex) return 0.0;
    return code == 6 ? vertex->x : vertex->y;
  }
  // Here the index picks a surface (-1 floor, -2 roof), and codes 8 to 10 pick the x, y and z of
  // its normal.
  if (code >= 8 && code <= 10) {
    const Surface* surface = SurfaceAt(*sector, index);
    return surface ? surface->normal[code - 8] : 0.0;
  }
  return 0.0;
}

int32_t Editor::SetFloat(int32_t code, double value, int32_t serial, int32_t index) {
  MapSector* sector = Find(serial);
  if (!sector) return 0;
  if (code == 0) sector->floor.height = value;
  else if (code == 1) sector->roof.height = value;
  else if (code >= 2 && code <= 5) {
    TextureMapping* t = TextureAt(*sector, index);
    if (!t) return 0;
    (code == 2 ? t->angle : code == 3 ? t->x : code == 4 ? t->y : t->zoom) = value;
  } else {
    return 0;  // vertex positions and normals are read-only
  }
  return 1;
}

int32_t Editor::SelectBySerial(int32_t serial, int32_t select, int32_t keep_others) {
  MapSector* sector = Find(serial);
  if (!sector) return 0;
  // With keep_others 0, every other sector is cleared first, so a call with select 0 leaves
  // nothing selected at all.
  if (!keep_others) {
    for (MapSector& other : Active().sectors) other.selected = false;
  }
  sector->selected = select != 0;
  return 1;
}

int32_t Editor::SetSurfacePlane(int32_t serial, int32_t which,
                                const std::array<double, 6>& plane, int32_t flag) {
  MapSector* sector = Find(serial);
  if (!sector) return 0;
  // The cast is valid because the sector found here is not const.
  Surface* surface = const_cast<Surface*>(SurfaceAt(*sector, which));
  // Only the direction part plane[3..5] is measured. A zero length or a NaN fails `length > 0`.
  // For (0, 0, 2), length is 2 and the stored normal is (0, 0, 1).
  const double length = std::sqrt(plane[3] * plane[3] + plane[4] * plane[4] + plane[5] * plane[5]);
  if (!surface || !(length > 0.0)) return 0;
  surface->plane = plane;
  surface->plane_flag = flag;
  surface->normal = {plane[3] / length, plane[4] / length, plane[5] / length};
  return 1;
}

int32_t Editor::SetSectorValue(int32_t serial, int32_t code, int32_t value) {
  MapSector* sector = Find(serial);
  // Codes 3 to 5 are ambient, 6 to 8 external, 9 to 11 plane, matching GetInt's reads.
  if (!sector || code < 3 || code > 11) return 0;
  if (code <= 5) sector->ambient[code - 3] = value;
  else if (code <= 8) sector->external[code - 6] = value;
  else sector->plane[code - 9] = value;
  return 1;
}

int32_t Editor::RemoveLastVertex(int32_t serial) {
  MapSector* sector = Find(serial);
  if (!sector || sector->vertices.empty()) return 0;
  // The edge is popped together with the vertex to keep the two counts equal; the emptiness check
  // on vertices therefore covers edges too.
  sector->vertices.pop_back();
  sector->edges.pop_back();
  return 1;
}

// ---------------------------------------------------------------- selection

int32_t Editor::SelectByName(const char* name, bool select) {
  const std::string wanted = Text(name);
  int32_t found = 0;
  // Unlike SerialByName, this changes every sector with the name, not only the first.
  for (MapSector& sector : Active().sectors) {
    if (sector.name == wanted) {
      sector.selected = select;
      found = 1;
    }
  }
  return found;
}

int32_t Editor::SelectInRect(double x0, double y0, double x1, double y1, bool select) {
  int32_t count = 0;
  for (MapSector& sector : Active().sectors) {
    // Normalizing the corners makes (5, 5, 0, 0) select the same sectors as (0, 0, 5, 5).
    if (Inside(sector, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
               std::max(y0, y1))) {
      sector.selected = select;
      ++count;
    }
  }
  return count;
}

int32_t Editor::SelectLast(bool select) {
  auto& sectors = Active().sectors;
  if (sectors.empty()) return 0;
  sectors.back().selected = select;
  return 1;
}

int32_t Editor::SelectAll(bool select) {
  for (MapSector& sector : Active().sectors) sector.selected = select;
  // The answer is the total sector count, not the number whose state changed.
  return SectorCount();
}

// surface 0 matches the floor texture, 1 the roof texture, anything else either.
int32_t Editor::SelectByTexture(int32_t surface, const char* texture, bool select) {
  const std::string wanted = Text(texture);
  int32_t count = 0;
  for (MapSector& sector : Active().sectors) {
    const bool floor = sector.floor.texture.name == wanted;
    const bool roof = sector.roof.texture.name == wanted;
    // Surface 0 tests the floor only, 1 the roof only; any other value matches a sector when
    // either surface matches.
    if (surface == 0 ? floor : surface == 1 ? roof : floor || roof) {
      sector.selected = select;
      ++count;
    }
  }
  return count;
}

int32_t Editor::SelectEdgesByTexture(const char* texture, bool select) {
  const std::string wanted = Text(texture);
  int32_t count = 0;
  for (MapSector& sector : Active().sectors) {
    for (Edge& edge : sector.edges) {
      if (edge.texture.name == wanted) {
        edge.selected = select;
        ++count;
      }
    }
  }
  return count;
}

int32_t Editor::SectorCount() const { return static_cast<int32_t>(Active().sectors.size()); }

int32_t Editor::SelectedCount() const {
  const auto& sectors = Active().sectors;
  return static_cast<int32_t>(
      std::count_if(sectors.begin(), sectors.end(), [](const MapSector& s) { return s.selected; }));
}

int32_t Editor::NextSelected(int32_t* index) const {
  const auto& sectors = Active().sectors;
  // The search starts after *index, so a caller starts at -1 and feeds each answer back in. 64-bit
  // arithmetic keeps INT32_MAX + 1 from overflowing, and values below -1 clamp to 0. *index is
  // left unchanged when nothing more is selected.
  for (int64_t i = std::max<int64_t>(int64_t{*index} + 1, 0);
       i < static_cast<int64_t>(sectors.size()); ++i) {
    if (sectors[i].selected) {
      *index = static_cast<int32_t>(i);
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- editing

int32_t Editor::AddVertex(double x, double y) {
  // The open polygon belongs to the active document, so switching documents keeps each one's
  // unfinished vertices. The answer is the count of open vertices.
  Active().open_polygon.push_back({x, y, false});
  return static_cast<int32_t>(Active().open_polygon.size());
}

int32_t Editor::CloseSector() {
  Document& document = Active();
  // With fewer than 3 vertices, nothing is made and the open polygon stays as it was.
  if (document.open_polygon.size() < 3) return 0;
  MapSector sector;
  sector.serial = next_serial_++;
  // With the default root "Sector", serial 7 is named "Sector7".
  sector.name = root_name_ + std::to_string(sector.serial);
  sector.atmosphere = atmospheres_.front().name;
  sector.vertices = std::move(document.open_polygon);
  // Clearing puts the moved-from vector into a known empty state for the next polygon.
  document.open_polygon.clear();
  // One edge per vertex, each textured "wall", matching the vertex-index rule of VertexAt and
  // EdgeAt.
  sector.edges.assign(sector.vertices.size(), Edge{{"wall"}});
  sector.floor.texture.name = "floor";
  sector.floor.normal = {0.0, 0.0, 1.0};
  sector.roof.texture.name = "roof";
  sector.roof.height = 4.0;
  sector.roof.normal = {0.0, 0.0, -1.0};
  sector.ambient = {128, 128, 128};
  document.sectors.push_back(std::move(sector));
  return document.sectors.back().serial;
}

int32_t Editor::PurgeSelected() {
  auto& sectors = Active().sectors;
  // Removed serials are not handed out again, because next_serial_ only grows.
  const auto removed = std::erase_if(sectors, [](const MapSector& s) { return s.selected; });
  return static_cast<int32_t>(removed);
}

int32_t Editor::AddSpot(int32_t serial, const Spot& spot) {
  MapSector* sector = Find(serial);
  if (!sector) return 0;
  sector->spots.push_back(spot);
  return static_cast<int32_t>(sector->spots.size());
}

int32_t Editor::AddAtmosphere(const Atmosphere& atmosphere) {
  // A known name is overwritten in place. Either way the answer is the total number of
  // atmospheres.
  for (Atmosphere& known : atmospheres_) {
    if (known.name == atmosphere.name) {
      known = atmosphere;
      return static_cast<int32_t>(atmospheres_.size());
    }
  }
  atmospheres_.push_back(atmosphere);
  return static_cast<int32_t>(atmospheres_.size());
}

int32_t Editor::SubstituteAtmosphere(const char* old_name, const char* new_name) {
  const std::string from = Text(old_name);
  int32_t count = 0;
  for (MapSector& sector : Active().sectors) {
    if (sector.atmosphere == from) {
      // The new name is not checked against the known atmospheres.
      sector.atmosphere = Text(new_name);
      ++count;
    }
  }
  return count;
}

int32_t Editor::SetRootName(const char* root) {
  root_name_ = Text(root);
  return 1;
}

int32_t Editor::ReadBitmap(const char* file_name, const char* internal_name) {
  // Only the first two bytes are checked. Reading a bitmap under an existing internal name
  // replaces its file name.
  std::FILE* file = file_name ? std::fopen(file_name, "rb") : nullptr;
  if (!file) return 0;
  char magic[2] = {};
  const bool is_bmp = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'B' && magic[1] == 'M';
  std::fclose(file);
  if (!is_bmp) return 0;
  bitmaps_[Text(internal_name)] = file_name;
  return 1;
}

int32_t Editor::AddParticleType(const ParticleType& type) {
  particle_types_.push_back(type);
  return static_cast<int32_t>(particle_types_.size());
}

int32_t Editor::SetParticleValues(const char* name, const std::array<int32_t, 5>& values,
                                  double value) {
  const std::string wanted = Text(name);
  // Only the first type with the name is updated.
  for (ParticleType& type : particle_types_) {
    if (type.name == wanted) {
      type.values = values;
      type.value = value;
      return 1;
    }
  }
  return 0;
}

int32_t Editor::SetGamma(double gamma) {
  // The negated test rejects zero, negative values and NaN.
  if (!(gamma > 0.0)) return 0;
  gamma_ = gamma;
  return 1;
}

// ---------------------------------------------------------------- views

int32_t Editor::CenterMapView(double x, double y) {
  view_x_ = x;
  view_y_ = y;
  return 1;
}

int32_t Editor::SetZoom(double zoom) {
  if (!(zoom > 0.0)) return 0;
  zoom_ = zoom;
  return 1;
}

// Each call returns the running count of updates, starting at 1.
int32_t Editor::UpdateViews() { return ++view_updates_; }

// As the window system's show call: whether the window was visible before.
int32_t Editor::Show(ToolWindow& window, int32_t mode) {
  // The previous mode is collapsed to visible or hidden; the mode itself is not returned.
  const int32_t was_visible = window.show_mode != 0;
  window.show_mode = mode;
  return was_visible;
}

int32_t Editor::Move(ToolWindow& window, const std::array<int32_t, 4>& rect) {
  // A negative third or fourth value is rejected, and the window keeps its old rect.
  if (rect[2] < 0 || rect[3] < 0) return 0;
  window.rect = rect;
  return 1;
}

int32_t Editor::ViewGrid(int32_t show) { return Switch(grid_visible_, show); }

int32_t Editor::ActivateGrid(int32_t active) { return Switch(grid_active_, active); }

int32_t Editor::SetGridSize(float size) {
  if (!(size > 0.0f)) return 0;
  grid_size_ = size;
  return 1;
}

int32_t Editor::MoveGrid(double x, double y) {
  grid_x_ = x;
  grid_y_ = y;
  return 1;
}

int32_t Editor::ViewSpots(int32_t show) { return Switch(spots_visible_, show); }

int32_t Editor::UseSelectionRadius(int32_t use) { return Switch(selection_radius_, use); }

int32_t Editor::SetSelectionSize(int32_t size) {
  // The stored size starts at 4 and only positive values replace it, so the 0 returned on
  // rejection cannot be mistaken for a previous size.
  if (size <= 0) return 0;
  const int32_t before = selection_size_;
  selection_size_ = size;
  return before;
}

int32_t Editor::SelectTool(int32_t tool) {
  // Any tool number is accepted; the old one is returned so the caller can restore it.
  const int32_t before = tool_;
  tool_ = tool;
  return before;
}

int32_t Editor::SetToolBarState(const std::array<int32_t, 8>& state) {
  toolbar_ = state;
  return 1;
}

// ---------------------------------------------------------------- documents

int32_t Editor::ActivateDocument(int32_t index) {
  // A rejected index leaves the active document unchanged.
  if (index < 0 || index >= DocumentCount()) return 0;
  active_ = static_cast<size_t>(index);
  return 1;
}

int32_t Editor::AddDocument(const char* title, const char* path) {
  documents_.push_back({Text(title), Text(path), {}, {}});
  // The new document becomes active, and its index is the last position in the list.
  active_ = documents_.size() - 1;
  return static_cast<int32_t>(active_);
}

const char* Editor::DocumentTitle() const { return Active().title.c_str(); }

const char* Editor::DocumentPath() const { return Active().path.c_str(); }

// The folder of the program the editor runs in.
const char* Editor::InitialDirectory() {
  // An empty program folder gives null. Otherwise the pointer stays valid until the next call,
  // which overwrites the stored text.
  const std::filesystem::path program = velto::ProgramFolder();
  if (program.empty()) return nullptr;
  initial_directory_ = program.string();
  return initial_directory_.c_str();
}

int32_t Editor::SetScript(int32_t slot, const char* text) {
  // Negative slots are refused; writing to a slot that already holds text replaces that text.
  if (slot < 0) return 0;
  scripts_[slot] = Text(text);
  return 1;
}

// The stand-in never runs a script: it answers whether the slot holds one.
int32_t Editor::RunScript(int32_t slot) { return scripts_.count(slot) ? 1 : 0; }

// Nobody types: the answer is the text the dialog starts with.
const char* Editor::Input(const char* prompt, const char* initial, const char* caption) {
  // The answer points into a member, valid until the next Input call.
  input_answer_ = Text(initial);
  return input_answer_.c_str();
}

// Nobody clicks: the box is answered with its first button (IDOK).
int32_t Editor::MessageBox(const char* text, int32_t type) { return 1; }

// The counter only grows, so each save returns 1, and LoadSettings answers 1 only once some save
// has happened.
int32_t Editor::SaveSettings() { return ++settings_saved_ > 0; }

int32_t Editor::LoadSettings() { return settings_saved_ > 0; }

}  // namespace carto
