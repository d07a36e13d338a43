#pragma once
// Display points of simulation elements for the cell objects of the view.

#include "tesSimulator/gui/view3d/surface_point.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace Tessura {

class CubicGridCell;
class SpatialRegion;
class VolumeElement;

// One new point per volume element of the cell that carries membrane, in
// element order; the caller owns the points. With membraneMean the value is
// the mean concentration of the complex over the element's faces in the
// cell's membrane (1.0 when that is 0), otherwise the element's own
// concentration (1 / fallback when that is 0).
QList<SurfacePoint*> makeCellSurfacePoints(CubicGridCell* cell, const QString& complexName, bool membraneMean,
                                           double fallback);

// Integer grid position of each element's centre (see gridIndexOf).
using GridIndex = std::array<int, 3>;
std::vector<GridIndex> makeGridPoints(VolumeElement* const* elements, int count, double gridConstant);
std::vector<GridIndex> makeGridPoints(const SpatialRegion* region, double gridConstant);

}  // namespace Tessura
