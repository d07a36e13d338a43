/*
 * Builds the 24-entry palette at compile time from twelve base colours and wraps arbitrary colour
 * indices into the base half.
 */
#include "shapewright/cell_color_table.h"

namespace tes {
namespace {

// Averages each component with 1: 0.5 becomes 0.75. The alpha is set to 1, whatever the input.
constexpr CellColor lighter(const CellColor& c) {
  return CellColor{(c.r + 1.0) / 2.0, (c.g + 1.0) / 2.0, (c.b + 1.0) / 2.0, 1.0};
}

// Colour indices select entries by position, so reordering these recolours existing cells.
constexpr std::array<CellColor, kBaseCellColors> kBase = {{
    {0.5, 0.8, 0.8, 1.0},
    {1.0, 1.0, 0.6, 1.0},
    {0.6, 0.6, 0.9, 1.0},
    {1.0, 0.5, 0.3, 1.0},
    {0.4, 0.7, 0.8, 1.0},
    {1.0, 0.7, 0.3, 1.0},
    {0.7, 0.9, 0.3, 1.0},
    {1.0, 0.7, 0.9, 1.0},
    {0.8, 0.8, 0.8, 1.0},
    {0.7, 0.4, 0.7, 1.0},
    {0.7, 0.9, 0.7, 1.0},
    {1.0, 0.9, 0.3, 1.0},
}};

constexpr std::array<CellColor, kCellColors> makeTable() {
  std::array<CellColor, kCellColors> table{};
  for (int i = 0; i < kBaseCellColors; ++i) {
    table[static_cast<std::size_t>(i)] = kBase[static_cast<std::size_t>(i)];
    // Entry 0 has its light partner at 12, entry 11 at 23.
    table[static_cast<std::size_t>(i + kBaseCellColors)] = lighter(kBase[static_cast<std::size_t>(i)]);
  }
  return table;
}

}  // namespace

const std::array<CellColor, kCellColors> CellColorTable = makeTable();

int baseColorEntry(int colorIndex) {
  // The remainder takes the sign of the dividend: -1 gives -1, then 11; 14 gives 2.
  const int entry = colorIndex % kBaseCellColors;
  return entry < 0 ? entry + kBaseCellColors : entry;
}

}  // namespace tes
