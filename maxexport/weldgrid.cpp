#include "maxexport/weldgrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell coordinates are clamped here, so that huge positions cannot overflow
// them; clamping keeps the cells in order, which is all a query relies on.
constexpr double kCellLimit = 1099511627776.0;  // 2^40
// A query that would visit more cells than this scans the table instead.
constexpr int64_t kMaxBoxCells = 4096;

bool Finite(const V_Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

size_t WeldGrid::KeyHash::operator()(const Key& k) const {
  uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
  return static_cast<size_t>(h);
}

WeldGrid::WeldGrid()
    : cellSize(1.0), indexedCount(0), builtCount(0), dirty(false), lastCells(0) {}

int64_t WeldGrid::Cell(double v) const {
  const double c = std::floor(v / cellSize);
  return static_cast<int64_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

void WeldGrid::Insert(const V_Vector& p, uint32_t index) {
  if (!Finite(p)) return;
  cells[Key{Cell(p.x), Cell(p.y), Cell(p.z)}].push_back(index);
}

void WeldGrid::Rebuild(const V_Vector* table, uint32_t count) {
  cells.clear();
  // About one position per cell over the box the positions fill.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (uint32_t i = 0; i < count; ++i) {
    const V_Vector& p = table[i];
    if (!Finite(p)) continue;
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      lo[a] = any ? std::min(lo[a], c[a]) : c[a];
      hi[a] = any ? std::max(hi[a], c[a]) : c[a];
    }
    any = true;
  }
  const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  const double perAxis = std::max(1.0, std::cbrt(static_cast<double>(count)));
  cellSize = std::isfinite(extent) ? std::max(extent / perAxis, 1e-4) : 1e300;
  for (uint32_t i = 0; i < count; ++i) Insert(table[i], i);
  indexedCount = builtCount = count;
  dirty = false;
}

void WeldGrid::Sync(const V_Vector* table, uint32_t count) {
  if (dirty || count < indexedCount || count > 2 * builtCount + 64) {
    Rebuild(table, count);
    return;
  }
  for (uint32_t i = indexedCount; i < count; ++i) Insert(table[i], i);
  indexedCount = count;
}

void WeldGrid::Consider(const V_Vector& p, const V_Vector* table, uint32_t i, int* best,
                        double* bestDistance) {
  const double d = (table[i] - p).Length();
  // The plain scan keeps the first strictly nearer one, so ties go to the
  // lowest index whatever order the cells give.
  if (d < *bestDistance ||
      (*best >= 0 && d == *bestDistance && i < static_cast<uint32_t>(*best))) {
    *best = static_cast<int>(i);
    *bestDistance = d;
  }
}

bool WeldGrid::VisitBox(const V_Vector& p, double reach, const V_Vector* table, int* best,
                        double* bestDistance) {
  // Every position within reach of p has each coordinate within reach of
  // p's; the box is widened by far more than the rounding of p ± reach, and
  // the cell of a coordinate never decreases as the coordinate grows.
  const double c[3] = {p.x, p.y, p.z};
  int64_t lo[3], hi[3];
  int64_t n = 1;
  for (int a = 0; a < 3; ++a) {
    const double widen = reach + 1e-9 * (std::fabs(c[a]) + reach);
    lo[a] = Cell(c[a] - widen);
    hi[a] = Cell(c[a] + widen);
    n *= hi[a] - lo[a] + 1;
    if (n > kMaxBoxCells) return false;
  }
  lastCells = n;
  for (int64_t x = lo[0]; x <= hi[0]; ++x) {
    for (int64_t y = lo[1]; y <= hi[1]; ++y) {
      for (int64_t z = lo[2]; z <= hi[2]; ++z) {
        auto it = cells.find(Key{x, y, z});
        if (it == cells.end()) continue;
        for (uint32_t i : it->second) Consider(p, table, i, best, bestDistance);
      }
    }
  }
  return true;
}

int WeldGrid::Nearest(const V_Vector& p, const V_Vector* table, uint32_t count, double radius) {
  lastCells = 0;
  if (count == 0 || !Finite(p) || !(radius >= 0.0)) return -1;
  Sync(table, count);
  int best = -1;
  double bestDistance = HUGE_VAL;
  // Boxes that grow until one holds a position within its reach: then the
  // nearest position of all lies in that box. A reach of radius ends it.
  // The first box is small, as most lookups find a position right there.
  double reach = std::min(radius, cellSize / 64.0);
  for (;;) {
    best = -1;
    bestDistance = HUGE_VAL;
    if (!VisitBox(p, reach, table, &best, &bestDistance)) break;
    if (best >= 0 && bestDistance <= reach) return bestDistance <= radius ? best : -1;
    if (reach >= radius) return -1;
    reach = std::min(radius, reach * 4.0);
  }
  // Too far for the grid: the plain scan.
  lastCells = -1;
  best = -1;
  bestDistance = HUGE_VAL;
  for (uint32_t i = 0; i < count; ++i) Consider(p, table, i, &best, &bestDistance);
  return best >= 0 && bestDistance <= radius ? best : -1;
}
