#pragma once
// The smooth-shaded surface of one cell: one quad per membrane element,
// vertex normals averaged over the neighbouring elements and vertex colours
// from the concentration of a chosen species. All geometry and colour work
// happens in the build; the arrays stay flat (three doubles per vertex) and
// the geometry handed to the view is made from them once per build.

#include "tesSimulator/gui/view3d/draw_object.h"

#include <QString>

#include <vector>

namespace Tessura {

class CubicGridCell;

class CellDONormals : public DrawObject {
 public:
  CellDONormals(CubicGridCell* cell, const QString& speciesName, int speciesType);

  void setScale(double value) { scale = value; }
  void setSpecies(const QString& speciesName, int speciesType);
  void setTypeMolecules() { speciesType = 0; }
  void setTypeComplex() { speciesType = 1; }
  void setTypeComplexWithMolecule() { speciesType = 2; }
  void setTypePattern() { speciesType = 3; }
  void useValueColors() { uniformColor = false; }
  // Every vertex in the low end of the muted scale.
  void useDefaultColor();

  // From the cell's volume elements and the membrane elements on their
  // faces, coloured by each element's surface concentration.
  void buildSurface();
  // From the elements of the cell's membrane, each coloured by its own
  // concentration on a pale hue circle.
  void buildSurfaceFromMembrane();

  vtkSmartPointer<vtkPolyData> draw() override;

  int getVertexCount() const { return vertexCount; }
  const std::vector<double>& getVertices() const { return vertices; }
  const std::vector<double>& getNormals() const { return normals; }
  const std::vector<double>& getColors() const { return colors; }
  int getSpeciesType() const { return speciesType; }
  const QString& getSpeciesName() const { return speciesName; }
  bool isUniformColor() const { return uniformColor; }

  // Re-assigned by the main window before each rebuild.
  CubicGridCell* cell;

 private:
  void clearArrays();

  int speciesType;
  QString speciesName;
  std::vector<double> vertices;
  std::vector<double> normals;
  std::vector<double> colors;
  int vertexCount = 0;
  double scale = 1.0;
  bool uniformColor = false;
  RgbColor color{0.3, 0.3, 0.3};
  // The geometry made from the arrays of the last build.
  vtkSmartPointer<vtkPolyData> geometry;
};

}  // namespace Tessura
