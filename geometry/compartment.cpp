/*
 * Keeps the list of cells in a voxel box and evaluates the density their protrusions add up to.
 * The compartment owns its cells, and adding, copying, assigning and removing them keep the list
 * and each cell's pointer back to the compartment in step. A copied cell is placed by scanning the
 * box for its lowest density, while centring moves all cells by one common shift.
 */
#include "geometry/compartment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tes {

Compartment::Compartment() = default;

Compartment::Compartment(int width, int length, int height) { setSize(width, length, height); }

// The default member values are already in place here, so the assignment finds an empty cell list
// to delete.
Compartment::Compartment(const Compartment& other) { *this = other; }

Compartment& Compartment::operator=(const Compartment& other) {
  // Without this test, self-assignment would delete the very cells it is about to copy.
  if (&other == this) return *this;
  width = other.width;
  length = other.length;
  height = other.height;
  threshold = other.threshold;
  gridConstant = other.gridConstant;
  deleteCells();
  Cells.reserve(other.Cells.size());
  for (const Cell* cell : other.Cells) {
    Cells.push_back(new Cell(*cell));
    // The copied cell still holds the other compartment's address, which may not outlive this one.
    Cells.back()->theCompartment = this;
  }
  return *this;
}

Compartment::~Compartment() { deleteCells(); }

void Compartment::deleteCells() {
  for (Cell* cell : Cells) delete cell;
  Cells.clear();
}

// Sizes (0, 5, -2) become (1, 5, 1). There is no upper limit here; findInvalidContent refuses a
// box with too many voxels when a file is saved or loaded.
void Compartment::setSize(int newWidth, int newLength, int newHeight) {
  width = newWidth > 0 ? newWidth : 1;
  length = newLength > 0 ? newLength : 1;
  height = newHeight > 0 ? newHeight : 1;
}

void Compartment::setGridConstant(float microns) { gridConstant = microns * 1e-6f; }

float Compartment::getGridConstant() const { return gridConstant * 1e6f; }

Cell* Compartment::getCell(int index) const {
  if (index < 0 || index >= getNumberOfCells()) return nullptr;
  return Cells[static_cast<std::size_t>(index)];
}

// A cell that is not held gives the end position, for example 3 in a list of three, which getCell
// answers with nullptr.
int Compartment::getCellIndex(const Cell* cell) const {
  const auto found = std::find(Cells.begin(), Cells.end(), cell);
  return static_cast<int>(found - Cells.begin());
}

Cell* Compartment::getCellById(const GeometryId& id) const {
  for (Cell* cell : Cells) {
    if (cell->getId() == id) return cell;
  }
  return nullptr;
}

Cell* Compartment::addCell(const Vector3D<float>& position) {
  // The colour is chosen before the new cell joins the list, so the cell does not count itself.
  Cells.push_back(new Cell(position, getLeastUsedColorIndex(), this));
  return Cells.back();
}

Cell* Compartment::copyCell(const Cell* original) {
  if (original == nullptr) return nullptr;
  // Place and colour are worked out while the copy is still outside the list, so its own
  // protrusions do not affect the density scan.
  auto* copy = new Cell(getEmptiestPoint(), getLeastUsedColorIndex(), this);
  copy->name = "Copy of " + original->name;
  copy->relativeRelaxedSurface = original->relativeRelaxedSurface;
  copy->relativeRelaxedVolume = original->relativeRelaxedVolume;
  // Clones: same shape, new source ids.
  for (const SourceTerm* source : original->Protrusions) copy->Protrusions.push_back(source->clone());
  for (const LabeledSourceTerm* region : original->Regions) copy->Regions.push_back(region->clone());
  for (const SourceTerm* source : original->NucleusSource) copy->NucleusSource.push_back(source->clone());
  Cells.push_back(copy);
  return copy;
}

// The cells behind the removed one move up, so their indices drop by one. Pointers to the cell and
// its sources are invalid afterwards.
void Compartment::removeCell(Cell* cell) {
  const auto before = Cells.size();
  Cells.erase(std::remove(Cells.begin(), Cells.end(), cell), Cells.end());
  if (cell != nullptr && Cells.size() != before) delete cell;
}

// Looks only for nucleus sources; whether one really marks a voxel is what cellsWithNucleus
// answers.
bool Compartment::hasNucleus() const {
  return std::any_of(Cells.begin(), Cells.end(), [](const Cell* cell) { return !cell->NucleusSource.empty(); });
}

int Compartment::getLeastUsedColorIndex() const {
  std::array<int, Cell::kColorCount> uses{};
  for (const Cell* cell : Cells) {
    // Colours outside the palette can only come from foreign files; they
    // take no palette entry.
    if (cell->colorIndex >= 0 && cell->colorIndex < Cell::kColorCount) ++uses[cell->colorIndex];
  }
  // The first minimum wins, so ties go to the lowest index: no cells give 0, and cells coloured 0,
  // 0 and 1 give 2.
  return static_cast<int>(std::min_element(uses.begin(), uses.end()) - uses.begin());
}

float Compartment::getDensity(int x, int y, int z, bool compact) const {
  const Vector3D<float> point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  float density = 0.0f;
  for (const Cell* cell : Cells) {
    const Vector3D<float> relative = point - cell->position;
    for (const SourceTerm* protrusion : cell->Protrusions) density += protrusion->valueAt(relative, compact);
  }
  return density;
}

Vector3D<float> Compartment::getEmptiestPoint() const {
  // One z row at a time, each protrusion over the whole row: every voxel gets
  // getDensity's long-range sum with the same operations added in the same
  // order, without the per-voxel walk over every cell that made New Cell
  // take seconds with a hundred cells in a large box.
  Vector3D<float> result(-1.0f, -1.0f, -1.0f);
  // Any finite sum below this maximum replaces the starting (-1, -1, -1). With no cells every sum
  // is 0, and the strict comparison below keeps the first voxel, (0, 0, 0).
  float best = std::numeric_limits<float>::max();
  std::vector<float> row(static_cast<std::size_t>(height));
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < length; ++y) {
      // The row buffer is reused for each (x, y) column, so sums from the previous column must be
      // cleared.
      std::fill(row.begin(), row.end(), 0.0f);
      for (const Cell* cell : Cells) {
        const Vector3D<float>& cellAt = cell->position;
        // Protrusion positions are relative to their cell, so the voxel is moved into the cell's
        // frame first.
        const float relativeX = static_cast<float>(x) - cellAt.x();
        const float relativeY = static_cast<float>(y) - cellAt.y();
        for (const SourceTerm* protrusion : cell->Protrusions) {
          const Vector3D<float>& at = protrusion->getPosition();
          const float radius = protrusion->getRadius();
          // Squares the radius but keeps its sign: a radius of -2 weighs -4 and lowers the density
          // around it.
          const float weight = std::fabs(radius) * radius;
          const float dx = at.x() - relativeX;
          const float dy = at.y() - relativeY;
          const float dxy = dx * dx + dy * dy;
          for (int z = 0; z < height; ++z) {
            const float dz = at.z() - (static_cast<float>(z) - cellAt.z());
            const float d = std::sqrt(dxy + dz * dz);
            // The 0.001 keeps the quotient finite at the protrusion's own centre, where a radius
            // of 2 adds about 4000. Squaring the root again can round differently from using dxy +
            // dz * dz directly, so simplifying it could change the sums.
            row[static_cast<std::size_t>(z)] += static_cast<float>(weight / (d * d + 0.001));
          }
        }
      }
      for (int z = 0; z < height; ++z) {
        const float density = row[static_cast<std::size_t>(z)];
        if (density < best) {
          best = density;
          result = Vector3D<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        }
      }
    }
  }
  return result;
}

void Compartment::centerCells() {
  const Vector3D<float> target(static_cast<float>(width) / 2.0f, static_cast<float>(length) / 2.0f,
                               static_cast<float>(height) / 2.0f);
  // For a width of 10 the target is 5, so a centre at 3.2 gives a shift of 1.8, rounded to 2. One
  // whole-number shift for all cells keeps their arrangement and their alignment to the grid.
  Vector3D<float> shift = target - getDensityWeightedCenter();
  shift.round();
  // A shift that is not finite would spoil every position at once, and findInvalidContent would
  // then refuse to save the geometry.
  if (!std::isfinite(shift.x()) || !std::isfinite(shift.y()) || !std::isfinite(shift.z())) return;
  for (Cell* cell : Cells) cell->position += shift;
}

}  // namespace tes
