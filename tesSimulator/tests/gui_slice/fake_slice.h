#pragma once
// A fake simulation for the slice pixel widget: volume elements on a square
// grid whose quantities come from a table, and a record of the concentration
// rules the widget applies.
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/point.h"
#include "tesSimulator/gui/slice/slice_quantities.h"
#include "tesSimulator/spatial/spatial_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

namespace Tessura::test {

class FakeQuantities : public SliceQuantities {
 public:
  struct Call {
    int kind;
    const VolumeElement* element;
  };
  struct Rule {
    SpatialRegion* region;
    QString name;
    double c1, c2;
    VolumeElement* e1;
    VolumeElement* e2;
    bool linear;
  };

  double elementQuantity(const VolumeElement* element, const QString&, MoleculeComplex*, int, int, int, int kind,
                         const CountedElements&) const override {
    calls.push_back({kind, element});
    return value.value(element, 0.0);
  }
  double membraneArea(const VolumeElement* element, int, int) const override { return area.value(element, 0.0); }
  double faceArea(const VolumeElement* element, int face) const override {
    return face < faceCount.value(element, 0) ? 2.0 : -1.0;
  }
  bool isFaceExcluded(int, int face, int exclusion) const override { return exclusion == 0 && face < 2; }
  MoleculeComplex* complexNamed(const QString&) const override { return nullptr; }
  void setConstantConcentration(SpatialRegion* region, const QString& name, double c) override {
    rules.push_back({region, name, c, 0.0, nullptr, nullptr, false});
  }
  void setLinearGradient(SpatialRegion* region, const QString& name, double c1, double c2, VolumeElement* e1,
                         VolumeElement* e2) override {
    rules.push_back({region, name, c1, c2, e1, e2, true});
  }

  QHash<const VolumeElement*, double> value;
  QHash<const VolumeElement*, double> area;
  QHash<const VolumeElement*, int> faceCount;
  mutable std::vector<Call> calls;
  std::vector<Rule> rules;
};

// A columns x rows slice of elements 20 units wide (one unit a pixel at the
// first scale), element (i, j) at (20 i, 20 j) holding the value i + 10 j.
struct FakeSlice {
  FakeSlice(int columns, int rows, double volume = 1e-18) : extracellular(QStringLiteral("ExtraCellular"), nullptr),
                                                             cell(QStringLiteral("Cell1"), nullptr) {
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        elements.push_back(std::make_unique<VolumeElement>(volume, 20.0 * i, 20.0 * j, 0.0, i + 100 * j));
        VolumeElement* e = elements.back().get();
        quantities.value.insert(e, i + 10.0 * j);
        auto point = std::make_unique<Point>();
        point->posX = 20.0 * i;
        point->posY = 20.0 * j;
        point->sizeX = point->sizeY = point->sizeZ = 20.0;
        point->element = e;
        points.push_back(std::move(point));
      }
    }
  }

  QVector<Point*> pointList() const {
    QVector<Point*> list;
    for (const auto& p : points) list.append(p.get());
    return list;
  }

  // Hands the slice to the widget: species "A", molecules, plane XY, given quantity mode.
  void showIn(PixWidget& widget, int quantityMode = 3) {
    widget.setQuantitySource(&quantities);
    widget.setSliceData(pointList(), QStringList{QStringLiteral("A")}, nullptr, 0, 0, 1, quantityMode);
  }

  VolumeElement* at(int i, int j, int columns) const { return elements[static_cast<std::size_t>(i + columns * j)].get(); }

  FakeQuantities quantities;
  SpatialRegion extracellular;
  SpatialRegion cell;
  std::vector<std::unique_ptr<VolumeElement>> elements;
  std::vector<std::unique_ptr<Point>> points;
};

}  // namespace Tessura::test
