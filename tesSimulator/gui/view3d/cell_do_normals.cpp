/*
 * Turns the membrane elements of one grid cell into a coloured quad mesh with smoothed vertex
 * normals. Either build function clears the previous result, then fills flat arrays of positions,
 * normals and colours with three doubles per vertex; draw() packs these into VTK arrays on its
 * first call after a build and keeps the result. Elements do not share vertices: each stores its
 * own copy of its corners, so a colour belongs to one element while the summed normals smooth the
 * shading across edges. Species, scale and colour mode are read only during a build, so changing
 * them has no visible effect until the next one.
 */
#include "tesSimulator/gui/view3d/cell_do_normals.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/grid_vertex.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QColor>

#include <vtkDoubleArray.h>
#include <vtkPointData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Tessura {

namespace {

using Direction = std::array<double, 3>;

// The polygon's fitted normal; a faceted membrane fits none, so its face
// direction stands in.
Direction normalOf(const MembranePolygon& polygon) {
  const tes::Vector3D<double>& n = polygon.normal;
  if (n.x() != 0.0 || n.y() != 0.0 || n.z() != 0.0) return {n.x(), n.y(), n.z()};
  // A polygon without an owner yields the zero vector, which adds nothing to a corner sum.
  if (polygon.owner == nullptr) return {0.0, 0.0, 0.0};
  const tes::Vector3D<double>& d = polygon.owner->direction;
  return {d.x(), d.y(), d.z()};
}

// Wraps the edge index into the neighbour list, so negative values work too: with four neighbours,
// edge -1 gives ((-1 % 4) + 4) % 4 = 3. The result is null for an empty list or an empty slot, and
// callers must check it.
const MembranePolygon* neighbourAcross(const MembranePolygon& polygon, int edge) {
  const int n = static_cast<int>(polygon.edgeNeighbours.size());
  if (n == 0) return nullptr;
  return polygon.edgeNeighbours[static_cast<std::size_t>(((edge % n) + n) % n)];
}

// The element across both edges that meet at the corner between `a` and
// `b`: among the neighbours of each, not the element itself; the last one
// found counts.
const MembranePolygon* diagonalNeighbour(const MembranePolygon& self, const MembranePolygon* a,
                                         const MembranePolygon* b) {
  const MembranePolygon* found = nullptr;
  if (a == nullptr || b == nullptr) return found;
  // Both lists can contain the element itself, since it borders a and b; without the last test it
  // would match as its own diagonal and be counted twice in the corner sum.
  for (const MembranePolygon* x : a->edgeNeighbours)
    for (const MembranePolygon* y : b->edgeNeighbours)
      if (x != nullptr && x == y && x != &self) found = x;
  return found;
}

// Sum of the normals of the element and its neighbours around corner k.
Direction summedCornerNormal(const MembranePolygon& polygon, int k) {
  const int n = polygon.cornerCount();
  const MembranePolygon* after = neighbourAcross(polygon, k);
  // Corner k lies between edges k - 1 and k. Adding n keeps the index non-negative: for k = 0 and
  // n = 4 it is edge 3.
  const MembranePolygon* before = neighbourAcross(polygon, (k - 1 + n) % n);
  Direction sum = normalOf(polygon);
  // Missing neighbours are skipped, so at the rim of a membrane the sum holds fewer than four
  // normals. It is not averaged here; callers normalise it.
  for (const MembranePolygon* other : {after, before, diagonalNeighbour(polygon, after, before)}) {
    if (other == nullptr) continue;
    const Direction d = normalOf(*other);
    for (std::size_t c = 0; c < 3; ++c) sum[c] += d[c];
  }
  return sum;
}

// A zero vector gives 0 / 0, hence NaN in all three components. Each build function replaces that
// with its own fallback.
Direction normalised(const Direction& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / length, v[1] / length, v[2] / length};
}

bool hasNaN(const Direction& v) { return std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]); }

// The coordinates of a linked grid point take precedence over the corner's own. Scaling happens
// here, so stored positions are already in scene units.
void appendCorner(const PolygonCorner& corner, double scale, std::vector<double>& positions) {
  const double x = corner.gridPoint != nullptr ? corner.gridPoint->x : corner.x;
  const double y = corner.gridPoint != nullptr ? corner.gridPoint->y : corner.y;
  const double z = corner.gridPoint != nullptr ? corner.gridPoint->z : corner.z;
  positions.insert(positions.end(), {x * scale, y * scale, z * scale});
}

// Returns null when the cell, its structure or its network is missing.
MoleculeComplex* complexOf(const CubicGridCell* cell, const QString& name) {
  if (cell == nullptr || cell->structure == nullptr) return nullptr;
  const ReactionNetwork* network = cell->structure->network();
  if (network == nullptr) return nullptr;
  return network->getComplex(name);
}

}  // namespace

CellDONormals::CellDONormals(CubicGridCell* cell_, const QString& speciesName_, int speciesType_)
    : cell(cell_), speciesType(speciesType_), speciesName(speciesName_) {}

void CellDONormals::setSpecies(const QString& speciesName_, int speciesType_) {
  speciesName = speciesName_;
  speciesType = speciesType_;
}

// The colour is kept in a member and applies while the uniform flag is set; a later
// useValueColors() only clears the flag.
void CellDONormals::useDefaultColor() {
  uniformColor = true;
  color = mutedValueColor(0.0);
}

void CellDONormals::clearArrays() {
  vertices.clear();
  normals.clear();
  colors.clear();
  vertexCount = 0;
  // Dropping the cached geometry makes draw() convert the new arrays; otherwise it would go on
  // returning the previous surface.
  geometry = nullptr;
}

void CellDONormals::buildSurface() {
  clearArrays();
  if (cell == nullptr) return;
  MoleculeComplex* complex = complexOf(cell, speciesName);
  std::vector<double> values;
  double maximum = -1.0;
  for (const VolumeElement* element : cell->volumeElements) {
    double value = 1.0;
    if (!uniformColor)
      value = StandardCocentration::getVolumeElementQuantity(element, speciesName, complex, speciesType, SliceXY,
                                                            ExcludeNone, SurfaceConcentration);
    // Volume elements without any membrane element count towards the maximum too, so colours can
    // only be worked out after the loop.
    maximum = std::max(maximum, value);
    for (const MembraneElement* membrane : element->membraneElementSlots()) {
      if (membrane == nullptr) continue;
      const MembranePolygon& polygon = membrane->polygon;
      for (int k = 0; k < polygon.cornerCount(); ++k) {
        // The value is stored three times per vertex to keep this array parallel to the positions;
        // the colour loop below therefore steps by three.
        values.insert(values.end(), {value, value, value});
        ++vertexCount;
        appendCorner(polygon.corners[static_cast<std::size_t>(k)], scale, vertices);
        Direction normal = normalised(summedCornerNormal(polygon, k));
        // Normals that cancel out become the zero vector here, whereas the membrane build uses the
        // x axis.
        for (double& c : normal)
          if (std::isnan(c)) c = 0.0;
        normals.insert(normals.end(), normal.begin(), normal.end());
      }
    }
  }
  // Avoids dividing by zero when no value is positive. With a maximum of 4, a value of 2 maps to 2
  // / 5.2, about 0.38, and 4 to about 0.77.
  if (maximum <= 0.0) maximum = 1.0;
  // The highest value of the cell reaches 1 / 1.3 of the scale, never its top.
  colors.resize(values.size());
  for (std::size_t i = 0; i < values.size(); i += 3) {
    const RgbColor c = uniformColor ? color : mutedValueColor(values[i] / (1.3 * maximum));
    colors[i] = c.red;
    colors[i + 1] = c.green;
    colors[i + 2] = c.blue;
  }
}

void CellDONormals::buildSurfaceFromMembrane() {
  clearArrays();
  if (cell == nullptr || !cell->membrane) return;
  MoleculeComplex* complex = complexOf(cell, speciesName);
  // Must stay alive through the loop, because constData() points into this buffer.
  const QByteArray name = modelTextBytes(speciesName);
  struct Face {
    const MembraneElement* element;
    double value;
  };
  std::vector<Face> faces;
  double maximum = -1.0;
  for (const MembraneElement* element : cell->membrane->elementList()) {
    double value = 1.0;
    switch (speciesType) {
      case SpeciesComplex: value = element->getMoleculeComplexConc(complex); break;
      case SpeciesMolecules: value = element->getMoleculeConc(name.constData()); break;
      case SpeciesComplexWithMolecule: value = element->getComplexesWithMoleculeConc(name.constData()); break;
      case SpeciesPattern: value = element->getPatternConc(name.constData()); break;
      default: break;
    }
    // An unknown type keeps the value 1 but adds 0 to the maximum, which then falls back to 1, so
    // every face gets hue 1 / 1.3. The range test relies on the numeric order of the species
    // constants.
    const bool knownType = speciesType >= SpeciesMolecules && speciesType <= SpeciesPattern;
    maximum = std::max(maximum, knownType ? value : 0.0);
    faces.push_back({element, value});
  }
  if (maximum <= 1e-200) maximum = 1.0;
  for (const Face& face : faces) {
    // A slightly negative concentration from the integrator stays at the
    // start of the hue circle instead of giving an invalid colour.
    const double hue = std::clamp(face.value / (1.3 * maximum), 0.0, 1.0);
    // std::clamp passes NaN through because its comparisons are false, so NaN is mapped to hue 0
    // separately.
    const QColor pale = QColor::fromHsvF(std::isnan(hue) ? 0.0 : hue, 0.2, 1.0, 1.0);
    const RgbColor c = uniformColor ? color : RgbColor{pale.redF(), pale.greenF(), pale.blueF()};
    const MembranePolygon& polygon = face.element->polygon;
    for (int k = 0; k < polygon.cornerCount(); ++k) {
      ++vertexCount;
      appendCorner(polygon.corners[static_cast<std::size_t>(k)], scale, vertices);
      Direction normal = normalised(summedCornerNormal(polygon, k));
      if (hasNaN(normal)) normal = {1.0, 0.0, 0.0};
      normals.insert(normals.end(), normal.begin(), normal.end());
      colors.insert(colors.end(), {c.red, c.green, c.blue});
    }
  }
}

vtkSmartPointer<vtkPolyData> CellDONormals::draw() {
  // Repeated calls return the same object until the next build, so a change made to it by one
  // caller is seen by the others.
  if (geometry) return geometry;
  auto positions = vtkSmartPointer<vtkDoubleArray>::New();
  positions->SetNumberOfComponents(3);
  // The tuple count must be set before copying, as it allocates the storage GetPointer(0) writes
  // to. The arrays below follow the same order.
  positions->SetNumberOfTuples(vertexCount);
  std::copy(vertices.begin(), vertices.end(), positions->GetPointer(0));
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetData(positions);

  auto normalArray = vtkSmartPointer<vtkFloatArray>::New();
  normalArray->SetName("Normals");
  normalArray->SetNumberOfComponents(3);
  normalArray->SetNumberOfTuples(vertexCount);
  std::copy(normals.begin(), normals.end(), normalArray->GetPointer(0));

  auto colorArray = vtkSmartPointer<vtkUnsignedCharArray>::New();
  colorArray->SetName("Colors");
  colorArray->SetNumberOfComponents(3);
  colorArray->SetNumberOfTuples(vertexCount);
  std::transform(colors.begin(), colors.end(), colorArray->GetPointer(0), PolyDataBuilder::colorByte);

  // Four vertices per quad, each quad wound about the mean of its vertex
  // normals (see PolyDataBuilder::addQuad).
  auto quads = vtkSmartPointer<vtkCellArray>::New();
  quads->AllocateExact(vertexCount / 4, vertexCount);
  // Grouping by four relies on each polygon having added exactly four corners in sequence.
  for (vtkIdType v = 0; v + 3 < vertexCount; v += 4) {
    vtkIdType ids[4] = {v, v + 1, v + 2, v + 3};
    const double* n = &normals[static_cast<std::size_t>(3 * v)];
    double mean[3] = {0.0, 0.0, 0.0};
    // Adds the x, y and z parts of the four normals separately; the sum is not divided by four.
    for (int k = 0; k < 12; ++k) mean[k % 3] += n[k];
    const double* p = &vertices[static_cast<std::size_t>(3 * v)];
    // Swapping the second and fourth index reverses the winding, from 0 1 2 3 to 0 3 2 1, while
    // each vertex keeps its position, normal and colour.
    if (PolyDataBuilder::turnsAgainst(p, p + 3, p + 6, mean)) std::swap(ids[1], ids[3]);
    quads->InsertNextCell(4, ids);
  }
  geometry = vtkSmartPointer<vtkPolyData>::New();
  geometry->SetPoints(points);
  geometry->SetPolys(quads);
  geometry->GetPointData()->SetNormals(normalArray);
  geometry->GetPointData()->SetScalars(colorArray);
  return geometry;
}

}  // namespace Tessura
