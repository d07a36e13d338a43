/*
 * Cuts one side off a complex at one of its splittable bonds. A breadth-first walk first collects
 * the molecules and bonds on that side without changing anything. The cut then drops those bonds,
 * the molecules and finally the bonds left with a missing end. What is taken out passes to the
 * caller's CadDiscards, which keeps it alive until it is cleared, so the pointers gathered by the
 * walk stay usable during the whole cut.
 */
#include "modeler/dissociation/cad_split.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_line_item_mcp_mcp.h"
#include "modeler/scenes/tes_scene.h"

#include <QGraphicsScene>

#include <algorithm>

CadDiscards::CadDiscards() = default;
// Members would be destroyed in reverse order of declaration, entities first; the explicit clear()
// frees the items before them.
CadDiscards::~CadDiscards() { clear(); }

// The halves of a link between two components of one molecule are listed by
// both components: each is freed once.
void CadDiscards::addItem(QGraphicsItem* item) {
  const auto held = [item](const std::unique_ptr<QGraphicsItem>& kept) { return kept.get() == item; };
  if (item && std::none_of(items.cbegin(), items.cend(), held)) items.emplace_back(item);
}

void CadDiscards::addSdc(Sdc* sdc) {
  const auto held = [sdc](const std::unique_ptr<Sdc>& kept) { return kept.get() == sdc; };
  if (sdc && std::none_of(sdcs.cbegin(), sdcs.cend(), held)) sdcs.emplace_back(sdc);
}

void CadDiscards::clear() {
  items.clear();
  sdcs.clear();
}

namespace cad_split {

namespace {

// An index outside the bond's site list gives null, which findFragment turns into an empty
// fragment.
SdcBst* siteOf(SdcBstBstCpx* bond, int siteIndex) {
  const QList<SdcBst*> sites = bond->getListSdcBst();
  return siteIndex >= 0 && siteIndex < sites.size() ? sites.at(siteIndex) : nullptr;
}

// Takes the bond's line out of its scene and the bond out of the complex;
// both are freed with the discards.
void dropBond(SdcCpx* complex, SdcBstBstCpx* bond, CadDiscards& discards) {
  if (TesLineItemBstBst* line = bond->getTesLineItemBstBst()) {
    if (line->scene()) line->scene()->removeItem(line);
    // A parent item deletes its children, so only a line without a parent is taken over; otherwise
    // it would be freed twice.
    if (!line->parentItem()) discards.addItem(line);
  }
  complex->removeSdcBstBstCpx(bond);
  discards.addSdc(bond);
}

// Takes the molecule's component items out of the scene, then the molecule
// out of the complex.
void dropMolecule(SdcMol* mol, TesScene* scene, CadDiscards& discards) {
  for (SdcMcp* mcp : mol->getListSdcMcp()) {
    TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
    // Gathered before the scene removal but tested after it: only halves that are then outside a
    // scene and without a parent are taken over. The same half may be listed twice, since addItem
    // skips repeats.
    QList<QGraphicsItem*> halves;
    if (ellipse)
      for (TesLineItemMcpMcp* half : ellipse->getListTesLineItemMcpMcp()) {
        if (half) halves << half;
        if (half && half->getPartner()) halves << half->getPartner();
      }
    if (scene) scene->removeSdcMcp(mcp);
    if (ellipse && !ellipse->scene() && !ellipse->parentItem()) discards.addItem(ellipse);
    for (QGraphicsItem* half : halves)
      if (!half->scene() && !half->parentItem()) discards.addItem(half);
  }
  mol->detachFromParent();
  discards.addSdc(mol);
}

}  // namespace

// In a chain A-B-C split at the bond A-B, starting from the site on B, the walk collects molecules
// B and C and bonds A-B and B-C, so A is what a cut leaves. A bad index or a site without a
// molecule gives an empty fragment.
Fragment findFragment(SdcCpx* complex, int splittableIndex, int siteIndex) {
  Fragment fragment;
  const QList<SdcBstBstCpx*> splittable = complex->getListSplittableSdcBstBstCpx();
  if (splittableIndex < 0 || splittableIndex >= splittable.size()) return fragment;
  SdcBstBstCpx* splitBond = splittable.at(splittableIndex);
  SdcBst* startSite = siteOf(splitBond, siteIndex);
  SdcMol* startMol = startSite ? startSite->getSdcMol() : nullptr;
  if (!startMol) return fragment;

  fragment.molecules << startMol;
  fragment.bonds << splitBond;
  QList<SdcBst*> queue = startMol->getListSdcBst();
  queue.removeAll(startSite);
  while (!queue.isEmpty()) {
    SdcBst* site = queue.takeFirst();
    queue.removeAll(site);
    for (SdcBstBstCpx* bond : complex->getListSdcBstBstCpx()) {
      // The split bond was entered in the list before the walk, so this test also keeps the walk
      // from crossing it.
      if (fragment.bonds.contains(bond) || !bond->containsSdcBst(site)) continue;
      SdcBst* partner = bond->getPartnerSdcBst(site);
      SdcMol* mol = partner ? partner->getSdcMol() : nullptr;
      if (mol && !fragment.molecules.contains(mol)) {
        fragment.molecules << mol;
        queue += mol->getListSdcBst();
      }
      // Recorded even if the partner's molecule was already collected, so that a bond closing a
      // ring is dropped too.
      fragment.bonds << bond;
    }
  }
  return fragment;
}

bool cutFragment(SdcCpx* complex, int splittableIndex, int siteIndex, TesScene* scene, CadDiscards& discards) {
  if (!complex) return false;
  // Must come before any removal: the index counts within the splittable bonds of the uncut
  // complex.
  const Fragment fragment = findFragment(complex, splittableIndex, siteIndex);
  if (fragment.molecules.isEmpty()) return false;

  for (SdcBstBstCpx* bond : fragment.bonds) dropBond(complex, bond, discards);
  for (SdcMol* mol : fragment.molecules) dropMolecule(mol, scene, discards);
  // A bond that closed a ring inside the fragment was never passed.
  const QList<SdcBst*> remainingSites = complex->getListSdcBst();
  // The site list was read after the molecules were dropped, so a bond with even one end on a
  // removed molecule fails the test.
  for (SdcBstBstCpx* bond : complex->getListSdcBstBstCpx()) {
    const QList<SdcBst*> sites = bond->getListSdcBst();
    const bool kept = std::all_of(sites.cbegin(), sites.cend(),
                                  [&remainingSites](SdcBst* site) { return remainingSites.contains(site); });
    if (!kept) dropBond(complex, bond, discards);
  }

  // The fragment left is another species, with an alias still to be found.
  for (int key : {SdcKey::orvixId, SdcKey::shortName, SdcKey::fullName, SdcKey::annotation, SdcKey::cpxAliasName,
                  SdcKey::cpxAliasOrvixId})
    complex->setProperty(key, QString());
  complex->sortListMol(false);
  return true;
}

}  // namespace cad_split
