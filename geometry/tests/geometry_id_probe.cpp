// A separate run of the geometry model, for tests that compare the ids of two
// processes: loads the given ".geo" file when it exists, adds one cell, saves
// the file again and prints the new cell's id.
#include "geometry/compartment.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: geometry_id_probe <file.geo>\n";
    return 2;
  }
  const std::string path = argv[1];
  tes::Compartment box(8, 8, 8);
  // The cells all sit at one place: the later ones own no voxel.
  if (std::ifstream(path).good() && !box.load(path, tes::Compartment::EmptyCells::Accept)) return 1;
  tes::Cell* cell = box.addCell(tes::Vector3D<float>(4.0f, 4.0f, 4.0f));
  cell->addProtrusion(tes::Vector3D<float>(0.0f, 0.0f, 0.0f));
  if (!box.save(path)) return 1;
  std::cout << tes::geometryIdText(cell->getId()) << std::endl;
  return 0;
}
