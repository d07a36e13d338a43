#pragma once
// The small rules of the 3-D view that need no display: colour scales,
// rotation angles and image file names.

#include <QString>

namespace Tessura {

struct RgbColor {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

// Fully saturated hue scale in whole degrees: 0 blue, 0.5 green, 1 red
// (values outside 0..1 are clamped).
RgbColor hueColor(double value);

// The muted scale of the cell colours (saturation 0.3, brightness 0.5):
// 0 gives (0.35, 0.35, 0.5), 1 gives (0.5, 0.35, 0.35).
RgbColor mutedValueColor(double value);

// Rotation angles are sixteenths of a degree, 5760 a full turn.
constexpr int kFullTurn = 5760;
// Brings an angle into 0..5760, both ends included.
int normalizeAngle(int angle);

// "name" followed by the counter padded to four digits and ".png"; a
// negative counter gives the name unchanged.
QString frameFileName(const QString& name, int counter);
// The same padding, but a negative counter is padded like one below 10.
QString pixmapFileName(const QString& name, int counter);

// Grid index of a coordinate in grid constants: values a rounding error
// below a whole number count as that number; otherwise the next lower whole
// number (also below zero, so the two centre cubes of a centred grid keep
// different indices).
int gridIndexOf(double coordinate, double gridConstant);

}  // namespace Tessura
