// The cell membranes as a Wavefront OBJ file (one object per cell, one quad
// per membrane element, corners in grid units) with a library of twelve
// materials given to the cells in turn.

#include "tesSimulator/spatial/cubic_grid_region.h"

#include "common/complete_file_writer.h"
#include "common/diagnostics.h"
#include "tesSimulator/spatial/membrane.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/simulation_geometry.h"

#include <QByteArray>
#include <QDir>
#include <algorithm>
#include <sstream>
#include <string>

namespace Tessura {

namespace {
constexpr int kMaterialCount = 12;
// r, g, b and an opacity that the file does not carry.
constexpr double kMaterialColours[kMaterialCount][4] = {
    {0.5, 0.8, 0.8, 1.0}, {1.0, 1.0, 0.6, 1.0}, {0.6, 0.6, 0.9, 1.0}, {1.0, 0.5, 0.3, 1.0},
    {0.4, 0.7, 0.8, 1.0}, {1.0, 0.7, 0.3, 1.0}, {0.7, 0.9, 0.3, 1.0}, {1.0, 0.7, 0.9, 1.0},
    {0.8, 0.8, 0.8, 1.0}, {0.7, 0.4, 0.7, 1.0}, {0.7, 0.9, 0.7, 1.0}, {1.0, 0.9, 0.3, 1.0},
};
constexpr const char* kHeader = "# Tessura 2.0";

// The path of `name` inside `folder`, or empty when the name is absolute or
// climbs out of the folder.
QString pathInside(const QString& folder, const QString& name) {
  if (name.isEmpty() || QDir::isAbsolutePath(name)) return QString();
  const QString base = QDir::cleanPath(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
  const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
  return path.startsWith(prefix) ? path : QString();
}

// Puts the text in place whole or not at all: a full disk leaves no file cut
// off, and an older file of that name stays as it was.
bool writeWholeFile(const QString& path, const std::string& text, const QString& kind) {
  tes::CompleteFileWriter file(path);
  if (file.open() && file.write(QByteArray::fromStdString(text)) && file.commit()) return true;
  tes::diag::warningLine(QStringLiteral("cannot write the %1 %2: %3").arg(kind, path, file.errorString()));
  return false;
}

void writeMaterials(std::ostream& out) {
  out << kHeader << "\n";
  for (int m = 0; m < kMaterialCount; ++m) {
    out << "newmtl Material" << m << "\n";
    out << "Ns 100\n";
    out << "Ka 0.000000 0.000000 0.000000\n";
    out << "Kd " << kMaterialColours[m][0] << " " << kMaterialColours[m][1] << " " << kMaterialColours[m][2] << "\n";
    out << "Ks 0.300000 0.300000 0.300000\n";
    out << "\n";
  }
}
}  // namespace

bool CubicFileBasedGeometry::exportObj(const QString& folder, const QString& fileName,
                                       const QString& materialText) const {
  const QString path = pathInside(folder, fileName);
  if (path.isEmpty()) {
    tes::diag::warningLine(
        QStringLiteral("cannot export OBJ file: the name must lead to a file inside the export folder"));
    return false;
  }
  const bool withMaterials = materialText.isEmpty();
  std::ostringstream obj;
  obj << kHeader << "\n";
  if (withMaterials) obj << "mtllib " << fileName.toLocal8Bit().constData() << ".mtl\n";
  long long base = 0;
  // A refused second initialisation leaves a compartment with other cells
  // than the grid: only cells that have a region are written.
  const int cells = std::min(getNumberOfCells(), static_cast<int>(cellRegionList.size()));
  for (int i = 0; i < cells; ++i) {
    const SpatialRegion* cell = getCellRegions()[static_cast<std::size_t>(i)];
    obj << "o " << cell->name.toLocal8Bit().constData() << "\n";
    const std::vector<MembraneElement*>& elements = cell->membrane->elementList();
    for (const MembraneElement* element : elements)
      for (const PolygonCorner& corner : element->polygon.corners)
        obj << "v " << corner.i << " " << corner.j << " " << corner.k << "\n";
    if (withMaterials) obj << "usemtl Material" << i % kMaterialCount << "\n";
    obj << "s off\n";
    for (std::size_t k = 0; k < elements.size(); ++k) {
      const long long a = 4 * (base + static_cast<long long>(k)) + 1;
      obj << "f " << a << " " << a + 1 << " " << a + 2 << " " << a + 3 << "\n";
    }
    base += static_cast<long long>(elements.size());
  }
  if (!writeWholeFile(path, obj.str(), QStringLiteral("OBJ file"))) return false;
  if (!withMaterials) return true;

  std::ostringstream mtl;
  writeMaterials(mtl);
  return writeWholeFile(path + QStringLiteral(".mtl"), mtl.str(), QStringLiteral("material file"));
}

}  // namespace Tessura
