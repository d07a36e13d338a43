#pragma once
// The unit of display of the slice viewer: one volume element of a cell, one
// element of a cut, or one pixel into which the slice pixel widget merges
// several elements. Also the viewer's one colour scale.

#include <QMap>
#include <QMetaType>
#include <QString>
#include <vector>

namespace Tessura {

class VolumeElement;

// Maps a display value in [0, 1] to a muted, half-bright colour from blue (0)
// through cyan, green and yellow to red (1). Values outside [0, 1] are clamped;
// a value that is not a number gives black.
void valueToColor(double v, double& red, double& green, double& blue);

class Point {
 public:
  Point();
  Point(int x, int y, int z);

  void getColor(double& red, double& green, double& blue) const;
  // Clamp the stored value to [0, 1] and colour the point; nothing until a
  // value has been set.
  void updateColor();
  void updateFaceColors();
  // Lower bounds inclusive, upper bounds exclusive.
  bool contains(double x, double y, double z) const;
  bool intersectsPlane(double a, double b, double c, double d, double scale) const;
  // Position, size, element and value; not the colours nor the containers.
  void copyFrom(const Point& other);
  bool elementsShareRegions() const;

  int gridX = 0, gridY = 0, gridZ = 0;
  double posX = 0.0, posY = 0.0, posZ = 0.0;
  double sizeX = 0.0, sizeY = 0.0, sizeZ = 0.0;
  int gridSizeX = 0, gridSizeY = 0, gridSizeZ = 0;
  VolumeElement* element = nullptr;  // not owned
  double faceColor[6][3] = {};
  double faceValue[6] = {};
  double color[3] = {};
  bool valueSet = false;
  double value = 0.0;
  double rawValue = 0.0;
  QMap<QString, double> speciesValues;
  std::vector<VolumeElement*> elements;  // merged into a pixel point; not owned
};

}  // namespace Tessura

// Signals of the slice widgets carry points.
Q_DECLARE_METATYPE(Tessura::Point*)
