#include "geometry/tests/random_design.h"

#include "common/c_numbers.h"

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>

namespace tes::test {

void PrintTo(const RandomDesign& design, std::ostream* out) { *out << design.what; }

namespace {

// The saved design with its threshold replaced, loaded back; cells that own
// nothing are kept.
Compartment withThreshold(const Compartment& design, float threshold) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("design.geo")).toStdString();
  if (!design.save(path)) throw std::runtime_error("cannot save a random design");
  std::string text;
  {
    std::ifstream in(path);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string tag = "<threshold>";
  const std::size_t start = text.find(tag) + tag.size();
  text.replace(start, text.find("</threshold>", start) - start, tes::cFormat("%f", static_cast<double>(threshold)));
  std::ofstream(path) << text;
  Compartment loaded(1, 1, 1);
  if (!loaded.load(path, Compartment::EmptyCells::Accept)) throw std::runtime_error("cannot load a random design");
  return loaded;
}

}  // namespace

Compartment makeRandomDesign(const RandomDesign& design) {
  std::mt19937 random(design.seed);
  const auto uniform = [&](double from, double to) {
    return static_cast<float>(std::uniform_real_distribution<double>(from, to)(random));
  };
  // Half steps put sources on voxels and half-way between them, where
  // sums tie.
  const auto halfSteps = [&](double from, double to) { return std::round(2.0f * uniform(from, to)) / 2.0f; };
  Compartment box(design.width, design.length, design.height);
  const double reach = design.nuclei ? 7.0 : 4.5;
  for (int n = 0; n < design.cells; ++n) {
    Cell* cell = box.addCell(Vector3D<float>(halfSteps(-2, design.width + 1), halfSteps(-2, design.length + 1),
                                             halfSteps(-2, design.height + 1)));
    const int protrusions = 1 + static_cast<int>(random() % 3);
    for (int p = 0; p < protrusions; ++p) {
      const float radius = random() % 10 == 0 ? 0.0f : uniform(-3.0, reach);
      cell->addProtrusion(Vector3D<float>(halfSteps(-2.5, 2.5), halfSteps(-2.5, 2.5), halfSteps(-2.5, 2.5)))
          ->setRadius(radius);
    }
    if (design.nuclei) {
      // A body round the cell's place gives the nucleus interior voxels.
      cell->addProtrusion(Vector3D<float>(0, 0, 0))->setRadius(uniform(5.5, 7.5));
      cell->addNucleus(Vector3D<float>(halfSteps(-1, 1), 0, 0))->setRadius(uniform(1.5, 3.5));
    }
    if (design.equalCells && n % 2 == 1) {
      // The previous cell's shape at its place: every sum ties.
      const Cell& previous = *box.getCell(n - 1);
      cell->setPosition(previous.getPosition());
      auto source = previous.getProtrusions().begin();
      for (SourceTerm* protrusion : cell->getProtrusions()) {
        if (source == previous.getProtrusions().end()) break;
        protrusion->setPosition((*source)->getPosition());
        protrusion->setRadius((*source)->getRadius());
        ++source;
      }
    }
  }
  if (design.farCells) {
    // Placed far away with protrusions that reach back into the box, where
    // float rounding of the positions matters; the first of a radius far
    // larger than the box, its centre as far beyond the box's side, so that
    // it covers about half of the box.
    const Vector3D<float> far(3.0e7f, -2.5e7f, 1.5e6f);
    constexpr float kHuge = 5.0e6f;
    for (int n = 0; n < 3; ++n) {
      const float x = n == 0 ? -kHuge + 0.5f * static_cast<float>(design.width) : uniform(0, design.width);
      box.addCell(far)
          ->addProtrusion(Vector3D<float>(-far.x() + x, -far.y() + uniform(0, design.length),
                                          -far.z() + uniform(0, design.height)))
          ->setRadius(n == 0 ? kHuge : uniform(2.0, 4.0));
    }
  }
  box.addCell(Vector3D<float>(-30, -30, -30))->addProtrusion(Vector3D<float>(0, 0, 0));  // owns nothing
  return withThreshold(box, design.threshold);
}

}  // namespace tes::test
