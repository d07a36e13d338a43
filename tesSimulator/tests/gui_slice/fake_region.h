/*
 * Lets a test decide what the slice selection window reads and look at what it draws. The region
 * answers from tables keyed by element pointer, and an element without an entry counts as 0 or as
 * having no membrane faces. The window's questions go into a log, while the preview keeps copies
 * of its points. Elements live as long as the region, so pointers held by a test stay good across
 * a resize.
 */
#pragma once
// A fake region for the slice selection window: an n x n x n block of
// elements with edge 2 (centres 0, 2, 4, ...), each holding a value from a
// table, and a preview that records what the window draws.
#include "fake_slice.h"
#include "tesSimulator/gui/slice/slice_preview.h"
#include "tesSimulator/gui/slice/slice_region.h"
#include "tesSimulator/spatial/volume_element.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace Tessura::test {

class FakeRegion : public SliceRegion {
 public:
  explicit FakeRegion(int n, double edge = 2.0) : edge_(edge) { resize(n); }

  // Elements of an n x n x n block, x fastest; existing ones are kept.
  void resize(int n) {
    // Only the list of current elements is emptied. Going from 3 to 2 and back to 3 brings back
    // the same elements, with their table values still attached.
    block.clear();
    for (int z = 0; z < n; ++z)
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          // Position (3, 2, 1) gets 3 + 200 + 10000 = 10203. The ids are distinct as long as n is
          // at most 100, and at() builds the same key.
          const int id = x + 100 * y + 10000 * z;
          if (!made.contains(id)) {
            owned.push_back(std::make_unique<VolumeElement>(edge_ * edge_ * edge_, edge_ * x, edge_ * y, edge_ * z, id));
            made.insert(id, owned.back().get());
          }
          block.push_back(made.value(id));
        }
  }

  std::vector<SliceElement> elements() const override {
    std::vector<SliceElement> list;
    for (VolumeElement* e : block) list.push_back({e, e->x, e->y, e->z, edge_, edge_, edge_, true});
    return list;
  }
  SpatialStructure* structure() const override { return nullptr; }
  SliceQuantities* pixelQuantities() const override { return &pixel; }
  QStringList moleculeNames() const override { return {QStringLiteral("A"), QStringLiteral("B")}; }
  QStringList complexNames() const override { return {QStringLiteral("A.B")}; }
  QStringList patternNames() const override { return {QStringLiteral("P1")}; }
  MoleculeComplex* complexNamed(const QString&) const override { return nullptr; }
  double elementQuantity(const VolumeElement* element, const QString& name, MoleculeComplex*, int, int, int,
                         int) const override {
    // Logs each call, repeats included, in the order asked.
    asked << name;
    return value.value(element, 0.0);
  }
  double faceQuantity(const VolumeElement* element, int face, const QString&, MoleculeComplex*, int) const override {
    // The count stands for the lowest face numbers: with 2, faces 0 and 1 have an area of 4 and
    // the others 0.
    return face < membraneFaces.value(element, 0) ? 4.0 : 0.0;
  }
  QString elementInfo(const VolumeElement* element, const QString& pattern) const override {
    return QStringLiteral("\nelement %1 [%2]").arg(element->id).arg(pattern) + elementReport;
  }
  QStringList membraneInfos(const VolumeElement* element, const QString&) const override {
    QStringList list;
    for (int face = 0; face < membraneFaces.value(element, 0); ++face) list << QStringLiteral("\nface %1").arg(face);
    return list;
  }

  // The same value for the window's evaluation and the pixel widget's.
  void setValue(VolumeElement* element, double v) {
    // Both tables must change together, or the window and the pixel widget would disagree about
    // the element.
    value.insert(element, v);
    pixel.value.insert(element, v);
  }
  void clearValues() {
    value.clear();
    pixel.value.clear();
  }

  // Null for a position that was never made; one that a smaller size left out is still found.
  VolumeElement* at(int x, int y, int z) const { return made.value(x + 100 * y + 10000 * z); }

  QHash<const VolumeElement*, double> value;
  QHash<const VolumeElement*, int> membraneFaces;
  // More information text for every element.
  QString elementReport;
  mutable QStringList asked;
  mutable FakeQuantities pixel;
  std::vector<VolumeElement*> block;

 private:
  double edge_;
  QHash<int, VolumeElement*> made;
  // The elements are held by pointer, so they do not move when this vector grows and the plain
  // pointers in the block and the hash stay valid.
  std::vector<std::unique_ptr<VolumeElement>> owned;
};

// Records the preview's last drawings (copies of the points drawn).
class RecordingPreview : public SlicePreviewSink {
 public:
  // Numbers are copied, so later changes to a point do not reach the record; the element is still
  // the shared one.
  struct Drawn {
    VolumeElement* element;
    double x, y, z, value;
  };
  QWidget* widget() override { return nullptr; }
  double showCell(const std::vector<Point*>& points, bool faceColors) override {
    ++cellDrawings;
    cell = copy(points);
    cellFaceColors = faceColors;
    return 1.0;
  }
  void showSlice(const std::vector<Point*>& points, double) override {
    ++sliceDrawings;
    slice = copy(points);
  }
  void showPlane(double a, double b, double c, double d, double, double) override {
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
  }

  static std::vector<Drawn> copy(const std::vector<Point*>& points) {
    std::vector<Drawn> list;
    for (const Point* p : points) list.push_back({p->element, p->posX, p->posY, p->posZ, p->value});
    return list;
  }

  // The counters add up over all calls, whereas the lists hold only the latest drawing.
  int cellDrawings = 0, sliceDrawings = 0;
  bool cellFaceColors = false;
  std::vector<Drawn> cell, slice;
  double plane[4] = {0, 0, 0, 0};
};

}  // namespace Tessura::test
