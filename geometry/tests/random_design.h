#pragma once
// Small random designs for comparing ways of working out voxel ownership:
// overlapping cells with protrusions of either sign and of radius 0, cells
// reaching out of the box, one cell far outside it (it owns nothing), and on
// request equal cells at equal places (ties), cells placed far away whose
// protrusions reach back into the box, and nuclei.

#include "geometry/compartment.h"

#include <string>

namespace tes::test {

struct RandomDesign {
  const char* what;
  unsigned seed;
  int width;
  int length;
  int height;
  int cells;
  float threshold;
  bool equalCells = false;
  bool farCells = false;
  bool nuclei = false;
};

void PrintTo(const RandomDesign& design, std::ostream* out);

// The same design for the same seed; the threshold is set through a file,
// the only way to set it.
Compartment makeRandomDesign(const RandomDesign& design);

}  // namespace tes::test
