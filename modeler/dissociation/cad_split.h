#pragma once

#include <QList>

#include <memory>
#include <vector>

class QGraphicsItem;
class Sdc;
class SdcCpx;
class SdcBstBstCpx;
class SdcMol;
class TesScene;

// What a cut took out of a result complex: the scene no longer shows these
// items and the complex no longer holds these entities, so they are freed
// here, items first, since they point at the entities.
class CadDiscards {
 public:
  CadDiscards();
  ~CadDiscards();
  CadDiscards(const CadDiscards&) = delete;
  CadDiscards& operator=(const CadDiscards&) = delete;
  void addItem(QGraphicsItem* item);
  void addSdc(Sdc* sdc);
  void clear();

 private:
  std::vector<std::unique_ptr<QGraphicsItem>> items;
  std::vector<std::unique_ptr<Sdc>> sdcs;
};

// Cutting a copy of a dissociation's source at one bond.
namespace cad_split {

// The molecules reached from one site of a splittable bond without crossing
// it (breadth-first, in the order they are found), the start site's
// molecule first; the bonds passed, the split bond first.
struct Fragment {
  QList<SdcMol*> molecules;
  QList<SdcBstBstCpx*> bonds;
};
Fragment findFragment(SdcCpx* complex, int splittableIndex, int siteIndex);

// Removes from the complex the fragment reached from site siteIndex (0
// first, 1 second) of its splittable bond splittableIndex, with the bonds it
// leaves dangling, empties the complex's species and alias identity and
// puts the remaining molecules in canonical order. False, nothing changed,
// when there is no such bond.
bool cutFragment(SdcCpx* complex, int splittableIndex, int siteIndex, TesScene* scene, CadDiscards& discards);

}  // namespace cad_split
