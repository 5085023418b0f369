// A spatial hash over the object exporter's welded positions.
//
// The exporter asks two questions of its welded positions: which one lies
// nearest to a point (lowest index among equally near ones), and whether any
// lies within the weld tolerance. Scanning every position for each of them
// makes an export quadratic in its vertices; the grid answers both with the
// same result as the scan, looking only at the cells a query can reach.
//
// The grid indexes an outside table (the caller keeps the positions) and
// catches up with it at each query: positions appended since the last query
// are added; after the caller reorders the table it calls Invalidate, and
// the next query rebuilds the grid. Non-finite positions are never nearest
// to anything (their distances do not compare), so they are not indexed.
#pragma once

#include "model/vector.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class WeldGrid {
public:
  WeldGrid();

  // The index of the position of table[0 .. count) nearest to p, the lowest
  // index among equally near ones, among those whose distance from p is at
  // most radius; -1 when none is. Distances are V_Vector::Length of the
  // difference, as the plain scan computes them.
  int Nearest(const V_Vector& p, const V_Vector* table, uint32_t count, double radius);

  // The table was reordered or shrunk: rebuild at the next query.
  void Invalidate() { dirty = true; }

  // Cells the last query looked at, or -1 when it scanned the whole table
  // (for tests and the benchmark).
  int64_t LastCellsVisited() const { return lastCells; }

private:
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };

  void Sync(const V_Vector* table, uint32_t count);
  void Rebuild(const V_Vector* table, uint32_t count);
  void Insert(const V_Vector& p, uint32_t index);
  int64_t Cell(double v) const;
  // Looks at every position in the cells that the box around p with half
  // side reach covers; false when that box has too many cells.
  bool VisitBox(const V_Vector& p, double reach, const V_Vector* table, int* best,
                double* bestDistance);
  static void Consider(const V_Vector& p, const V_Vector* table, uint32_t i, int* best,
                       double* bestDistance);

  std::unordered_map<Key, std::vector<uint32_t>, KeyHash> cells;
  double cellSize;
  uint32_t indexedCount;
  uint32_t builtCount;
  bool dirty;
  int64_t lastCells;
};
