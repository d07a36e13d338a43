#pragma once

#include <array>

namespace tes {

// One RGBA colour of the designer's palette, components in [0, 1].
struct CellColor {
  double r;
  double g;
  double b;
  double a;
};

// The palette shared by the cell panels and the 3-D view: entries 0 to 11
// are the base cell colours, entry 12 + i is entry i lightened halfway to
// white.
constexpr int kBaseCellColors = 12;
constexpr int kCellColors = 2 * kBaseCellColors;

extern const std::array<CellColor, kCellColors> CellColorTable;

// The base entry (0 to 11) for a cell's colour index. Cells the designer
// makes have 0 to 11; an index read from a hand-edited file may be any int,
// so it is taken modulo the base colours (negative ones too).
int baseColorEntry(int colorIndex);

}  // namespace tes
