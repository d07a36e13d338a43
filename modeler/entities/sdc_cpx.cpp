// The complex as a graph: its bonds, the queries over them, connectivity,
// the molecule signatures, the two canonical orders and the texts built on
// them (order code, finger print, molecule code).
#include "modeler/entities/sdc_cpx.h"

#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_text_item_label_cpx.h"

#include "common/diagnostics.h"

#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <tuple>

SdcCpx::SdcCpx(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::cpx);
  setItemTitle(QStringLiteral("Complex Species"));
}

SdcCpx::~SdcCpx() = default;

void SdcCpx::addChildSdc(Sdc* child, bool addRow) { Sdc::addChildSdc(child, addRow); }

void SdcCpx::removeChildSdc(Sdc* child) { Sdc::removeChildSdc(child); }

void SdcCpx::clear() {
  // The pairs are only forgotten, not deleted, since the complex does not own them. Emptying
  // loadedId together with the lists read from the database makes isTheLoadedComplex false.
  listSdcBstBstCpx.clear();
  loadedId.clear();
  loadedMolecules.clear();
  readMolPositions.clear();
  readMolIds.clear();
  unshownMolRows.clear();
  unrowedMols.clear();
  unshownBondRows.clear();
  keptAccession.clear();
  Sdc::clear();
}

bool SdcCpx::isEmpty() { return Sdc::isEmpty() && listSdcBstBstCpx.isEmpty(); }

SdcCpx* SdcCpx::toSdcCpx() { return this; }
bool SdcCpx::isSdcCpx() { return true; }

void SdcCpx::setHighlight(bool status, bool extendable) {
  Sdc::setHighlight(status, extendable);
  for (SdcBstBstCpx* pair : listSdcBstBstCpx) pair->setHighlight(status, extendable);
}

// ---------------------------------------------------------------- bonds

bool SdcCpx::addSdcBstBstCpx(SdcBstBstCpx* pair) {
  // Equality is judged by the two sites, not by the pointer. A pair with fewer than two sites
  // matches nothing and would be accepted each time, so both sites should be in place before the
  // call.
  if (hasSdcBstBstCpx(pair)) return false;
  listSdcBstBstCpx.append(pair);
  pair->setSdcCpx(this);
  return true;
}

// Removal goes by pointer, unlike the test in addSdcBstBstCpx: another pair object over the same
// two sites removes nothing.
void SdcCpx::removeSdcBstBstCpx(SdcBstBstCpx* pair) { listSdcBstBstCpx.removeAll(pair); }

bool SdcCpx::hasSdcBstBstCpx(SdcBstBstCpx* pair) { return getSdcBstBstCpxIndex(pair) >= 0; }

int SdcCpx::getSdcBstBstCpxIndex(SdcBstBstCpx* pair) {
  for (int i = 0; i < listSdcBstBstCpx.size(); ++i)
    if (listSdcBstBstCpx.at(i)->isSameSdcBstBst(pair)) return i;
  return -1;
}

SdcBstBstCpx* SdcCpx::getSdcBstBstCpxAt(int index) { return listSdcBstBstCpx.value(index, nullptr); }

QList<SdcBstBstCpx*> SdcCpx::getListSdcBstBstCpx() { return listSdcBstBstCpx; }

QList<SdcBstBstCpx*> SdcCpx::getListSdcBstBstCpxWithBst(const QList<SdcBst*>& sites) {
  QList<SdcBstBstCpx*> result;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx) {
    // Each bond is tested once against the whole list, so a bond with both of its sites asked for
    // still appears once, in the order of the bond list.
    const bool uses = std::any_of(sites.cbegin(), sites.cend(), [pair](SdcBst* s) { return pair->containsSdcBst(s); });
    if (uses && !result.contains(pair)) result.append(pair);
  }
  return result;
}

SdcBstBstCpx* SdcCpx::getSdcBstBstCpx(SdcBst* site1, SdcBst* site2) {
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (pair->isPairOf(site1, site2)) return pair;
  return nullptr;
}

SdcBst* SdcCpx::getPartnerSdcBst(SdcBst* site) {
  // The first bond that yields a partner decides, so for a site in two bonds the earlier bond
  // wins.
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (SdcBst* partner = pair->getPartnerSdcBst(site)) return partner;
  return nullptr;
}

bool SdcCpx::isSdcBstBound(SdcBst* site) {
  return std::any_of(listSdcBstBstCpx.cbegin(), listSdcBstBstCpx.cend(),
                     [site](SdcBstBstCpx* pair) { return pair->containsSdcBst(site); });
}

bool SdcCpx::hasBoundSdcBst(Sdc* sdc) { return !getListBoundSdcBst(sdc).isEmpty(); }

QList<SdcBst*> SdcCpx::getListBoundSdcBst(Sdc* sdc) {
  QList<SdcBst*> result;
  for (SdcBst* site : sdc->getListSdcBst())
    if (isSdcBstBound(site)) result.append(site);
  return result;
}

int SdcCpx::getNumFreeSdcBst() {
  // A set counts a site once however many bonds use it. With molecules of 3 and 2 sites joined by
  // one bond, two sites are bound and 5 - 2 = 3 are free.
  QSet<SdcBst*> bound;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx) {
    if (SdcBst* s = pair->getSdcBst1()) bound.insert(s);
    if (SdcBst* s = pair->getSdcBst2()) bound.insert(s);
  }
  int free = 0;
  for (SdcBst* site : getListSdcBst())
    if (!bound.contains(site)) ++free;
  return free;
}

bool SdcCpx::isSdcMolBoundOnce(SdcMol* mol) { return getListBoundSdcBst(mol).size() == 1; }

bool SdcCpx::isSdcMcpBoundOnce(SdcMcp* mcp) {
  // This counts uses of sites in bonds, whereas isSdcMolBoundOnce counts bound sites. A site in
  // two bonds gives 2 here, and so does a bond between two sites of the same component.
  int count = 0;
  for (SdcBst* site : mcp->getListSdcBst())
    for (SdcBstBstCpx* pair : listSdcBstBstCpx)
      if (pair->containsSdcBst(site)) ++count;
  return count == 1;
}

namespace {

// Depth-first over component links; a component already on the walk is not
// entered again, so linked components that form a cycle end the search.
bool reachesBound(SdcCpx* complex, SdcMcp* mcp, SdcMcp* fromMcp, QSet<SdcMcp*>& seen) {
  const QList<SdcMcp*> adjacent = mcp->getListAdjacentSdcMcp();
  // The walk may enter a component only over a real link, so a pair of components that are not
  // adjacent gives false at once.
  if (!adjacent.contains(fromMcp)) return false;
  // A component bound twice or not at all does not end the walk, which passes through to its
  // neighbours. In a chain A, B, C entered from A, with B unbound and C bound once, the answer is
  // true.
  if (complex->isSdcMcpBoundOnce(mcp)) return true;
  seen.insert(mcp);
  for (SdcMcp* next : adjacent) {
    if (next == fromMcp || seen.contains(next)) continue;
    if (reachesBound(complex, next, mcp, seen)) return true;
  }
  return false;
}

}  // namespace

bool SdcCpx::reachesBoundSdcMcp(SdcMcp* mcp, SdcMcp* fromMcp) {
  QSet<SdcMcp*> seen;
  // The start is marked as seen so that a cycle cannot lead the walk back through it and out on
  // its other side.
  seen.insert(fromMcp);
  return reachesBound(this, mcp, fromMcp, seen);
}

bool SdcCpx::isAllConnected() {
  if (!QStandardItem::hasChildren() && childSdcs.isEmpty()) return false;
  const QList<SdcMcp*> components = getListSdcMcp();
  // Molecules without any components count as connected, while a complex without children was
  // refused above.
  if (components.isEmpty()) return true;
  QList<SdcMcp*> reached{components.first()};
  QList<SdcMcp*> unreached = components.mid(1);
  // Every pass that makes progress reaches at least one more component, so this bound is enough. A
  // chain of four has three unreached components and needs three passes, within the limit of four.
  const int passes = unreached.size() + 1;
  for (int pass = 0; pass < passes && !unreached.isEmpty(); ++pass) {
    // The loop runs over a copy because reached grows inside it. Components found in this pass are
    // expanded in the next one.
    const QList<SdcMcp*> current = reached;
    for (SdcMcp* mcp : current) {
      QList<SdcMcp*> neighbours = mcp->getListAdjacentSdcMcp();
      for (SdcBst* site : mcp->getListSdcBst())
        for (SdcBstBstCpx* pair : listSdcBstBstCpx)
          if (pair->containsSdcBst(site))
            if (SdcBst* partner = pair->getPartnerSdcBst(site)) neighbours.append(partner->getSdcMcp());
      for (SdcMcp* n : neighbours) {
        if (!n || reached.contains(n)) continue;
        reached.append(n);
        unreached.removeAll(n);
      }
    }
  }
  return unreached.isEmpty();
}

SdcBst* SdcCpx::getCorrespondingSdcBst(SdcBst* site) {
  SdcMcp* mcp = site->getSdcMcp();
  SdcMol* mol = site->getSdcMol();
  if (!mcp || !mol) return nullptr;
  // The indices are taken from the site's own parents and applied level by level here, so the
  // result is meaningful only when both complexes hold their molecules, components and sites in
  // the same order.
  Sdc* myMol = getChildSdcAt(mol->getIndexInParent());
  Sdc* myMcp = myMol ? myMol->getChildSdcAt(mcp->getIndexInParent()) : nullptr;
  Sdc* mySite = myMcp ? myMcp->getChildSdcAt(site->getIndexInParent()) : nullptr;
  return mySite ? mySite->toSdcBst() : nullptr;
}

void SdcCpx::appendSdcCpx(SdcCpx* other) {
  for (SdcMol* mol : other->getListSdcMol()) {
    if (childSdcs.contains(mol)) continue;
    childSdcs.append(mol);
    mol->setParentSdc(this);
    if (other->hasChildRow(mol)) {
      // A QStandardItem can sit under one parent only. takeRow releases the row without deleting
      // its items, and it has to come before appendRow.
      const QList<QStandardItem*> row = other->takeRow(static_cast<QStandardItem*>(mol)->row());
      appendRow(row);
    }
    mol->updateDisplay();
  }
  for (SdcBstBstCpx* pair : other->getListSdcBstBstCpx())
    if (!listSdcBstBstCpx.contains(pair)) listSdcBstBstCpx.append(pair);
}

QRectF SdcCpx::getBoundingRect(bool withSites) {
  QRectF result;
  bool first = true;
  auto unite = [&](const QRectF& r) {
    result = first ? r : result.united(r);
    first = false;
  };
  for (SdcMcp* mcp : getListSdcMcp()) {
    TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp();
    // A component that is not drawn is skipped together with its sites.
    if (!ellipse) continue;
    unite(ellipse->sceneBoundingRect());
    if (!withSites) continue;
    for (SdcBst* site : mcp->getListSdcBst())
      if (TesEllipseItemBst* e = site->getTesEllipseItemBst()) unite(e->sceneBoundingRect());
  }
  // The flag tells that nothing was drawn at all, which gives a zero rectangle.
  return first ? QRectF(0, 0, 0, 0) : result;
}

void SdcCpx::updateBstBstPos() {
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (TesLineItemBstBst* line = pair->getTesLineItemBstBst()) line->updateBstPos();
}

void SdcCpx::updateTesTextItemLabelCpx(bool show, QGraphicsScene* scene) {
  if (!label && !scene) return;
  // A label already shown in one scene is not moved to another; the call is refused and the label
  // stays unchanged.
  if (label && label->scene() && scene && label->scene() != scene) {
    tes::diag::line(QStringLiteral("Error found at void SdcCpx::updateTesTextItemLabelCpx(QGraphicsScene * scene) "));
    return;
  }
  if (label && !label->scene() && scene) scene->addItem(label);
  if (!label) {
    label = new TesTextItemLabelCpx(this);
    if (scene) scene->addItem(label);
  }
  label->setVisible(show);
  // Text and position are refreshed for a hidden label too.
  label->updateText();
  label->updatePosition();
}

void SdcCpx::swapSdcMol(int index1, int index2) {
  if (index1 < 0 || index2 < 0 || index1 >= childSdcs.size() || index2 >= childSdcs.size()) return;
  // Only the child list is swapped here. The displays of all children are refreshed afterwards
  // because two of them now have another index.
  childSdcs.swapItemsAt(index1, index2);
  for (Sdc* child : childSdcs) child->updateDisplay();
}

void SdcCpx::setAllMcpStateMode(int mode) {
  for (SdcMcp* mcp : getListSdcMcp()) mcp->setAllStateMode(mode);
}

// ---------------------------------------------------------------- canonical order

namespace {

const char* const kSignatureError =
    "Error found at QString SdcCpx::getMolSignature(SdcMol * sdcMol, const QList<SdcMol *> & listMol, "
    "const QList<SdcBstBst *> & listSbb)";

// Trailing don't-care entries do not count; a don't-care entry followed by
// another state stays.
QString trimmedStates(SdcMcp* mcp) {
  const QString states = mcp->getProperty(SdcKey::states);
  if (states.isEmpty()) return states;
  // With states a(1);b(0);c(2);d(0) the result is a(1);b(0);c(2), since b is followed by a state
  // that counts. A list of nothing but (0) entries becomes empty, the same as no states.
  QStringList parts = states.split(QLatin1Char(';'));
  while (!parts.isEmpty() && parts.last().endsWith(QLatin1String("(0)"))) parts.removeLast();
  return parts.join(QLatin1Char(';'));
}

}  // namespace

// Describes a molecule by its id and, for each site, what is bound there, following bonds
// recursively into the partner molecules. For A and B joined at sites a and b, the signature of A
// is [A(2): a--b[B(2): b--a]]. An unbound site ends in --0.
QString SdcCpx::getMolSignature(SdcMol* sdcMol, const QList<SdcMol*>& molSet, const QList<SdcMol*>& rankedMols,
                                const QList<SdcBstBst*>& listSbb, SdcMol* firstMol, bool* failed) {
  // This ends the recursion. A molecule already described on the current path is no longer in the
  // set and adds no text, so rings terminate as well.
  if (!molSet.contains(sdcMol)) return QString();
  QList<SdcMol*> rest = molSet;
  // Each level hands on a set without its own molecule, so the depth cannot exceed the number of
  // molecules.
  rest.removeAll(sdcMol);
  // The marker stands behind the id, so a first molecule with 1 sorts ahead of molecules with the
  // same id only.
  QString text = QLatin1Char('[') + sdcMol->getOrvixId() + QLatin1Char('(') +
                 QLatin1String(firstMol && firstMol == sdcMol ? "1" : "2") + QLatin1String("): ");
  // Sites are written in the order of their ids, so the text does not simply follow the order in
  // which the molecule holds them.
  const QList<SdcBst*> sites = sortListSdcBstByOrvixId(sdcMol->getListSdcBst());
  for (int i = 0; i < sites.size(); ++i) {
    SdcBst* site = sites.at(i);
    text += site->getOrvixId() + QLatin1String("--");
    SdcBstBst* found = nullptr;
    // The loop runs on after a match in order to notice a second bond. The first match stays in
    // use for the text, so a caller that needs to know has to pass failed and check it.
    for (SdcBstBst* pair : listSbb) {
      if (!pair->containsSdcBst(site)) continue;
      if (found) {
        // A site with two partners: the drawing names no species. Said once
        // and handed back to the caller, who refuses what it was doing.
        if (failed && !*failed) tes::diag::line(QString::fromLatin1(kSignatureError));
        if (failed) *failed = true;
        break;
      }
      found = pair;
    }
    if (found) {
      SdcBst* partner = found->getPartnerSdcBst(site);
      SdcMol* partnerMol = partner ? partner->getSdcMol() : nullptr;
      text += partner ? partner->getOrvixId() : QString();
      // A ranked partner is written by its rank instead of its own signature. If B has rank 0, the
      // example above becomes [A(2): a--b[rankedNeighborMol-0]]. This separates equal molecules
      // whose neighbours were ranked differently.
      const int rank = rankedMols.indexOf(partnerMol);
      if (partnerMol && rank >= 0)
        text += QLatin1String("[rankedNeighborMol-") + QString::number(rank) + QLatin1Char(']');
      else if (partnerMol)
        text += getMolSignature(partnerMol, rest, rankedMols, listSbb, firstMol, failed);
    } else {
      text += QLatin1Char('0');
    }
    if (i + 1 < sites.size()) text += QLatin1Char(';');
  }
  return text + QLatin1Char(']');
}

SdcMol* SdcCpx::getFrontMol(SdcMol* sdcMol1, SdcMol* sdcMol2, QList<SdcMol*>& molSet,
                            const QList<SdcMol*>& rankedMols, const QList<SdcBstBst*>& listSbb, SdcMol* firstMol) {
  if (molSet.isEmpty() || (!sdcMol1 && !sdcMol2)) return nullptr;
  if (!sdcMol1) return sdcMol2;
  if (!sdcMol2) return sdcMol1;
  const QString s1 = getMolSignature(sdcMol1, molSet, rankedMols, listSbb, firstMol);
  const QString s2 = getMolSignature(sdcMol2, molSet, rankedMols, listSbb, firstMol);
  // Two different molecules with one signature cannot be told apart by structure, so the tie is
  // reported and the first argument wins.
  if (s1 == s2 && sdcMol1 != sdcMol2) {
    tes::diag::line(QStringLiteral(
        "Possible error at SdcMol * SdcCpx::getFrontMol(SdcMol * sdcMol1, SdcMol * sdcMol2, QList<SdcMol *> & "
        "molSet, const QList<SdcBstBst *> & listSbb, SdcMol * firstMol)"));
    tes::diag::line(s1);
    tes::diag::line(s2);
  }
  // Equal signatures keep the running choice, so each molecule is still placed once.
  return s2 < s1 ? sdcMol2 : sdcMol1;
}

QList<SdcMol*> SdcCpx::sortListMolBySignature(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                              const QList<SdcBstBst*>& listSbb) {
  QList<SdcMol*> remaining = listMol;
  QList<SdcMol*> ranked;
  // Each pass signs all remaining molecules again, because the molecule just ranked changes the
  // text of its neighbours. For A bound to B, A is taken first, and B is then described by its
  // link to rank 0.
  for (int pass = 0; pass < listMol.size() && !remaining.isEmpty(); ++pass) {
    int best = 0;
    QString bestSignature = getMolSignature(remaining.at(0), molSet, ranked, listSbb, nullptr);
    for (int i = 1; i < remaining.size(); ++i) {
      const QString s = getMolSignature(remaining.at(i), molSet, ranked, listSbb, nullptr);
      // The strict comparison keeps the earlier molecule on a tie, so among equal signatures the
      // order of the input decides.
      if (s < bestSignature) {
        best = i;
        bestSignature = s;
      }
    }
    ranked.append(remaining.takeAt(best));
  }
  return ranked;
}

QList<SdcMol*> SdcCpx::sortListMolBySignature(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                              const QList<SdcBstBstCpx*>& listSbb) {
  return sortListMolBySignature(listMol, molSet, toListSdcBstBst(listSbb));
}

QList<SdcMol*> SdcCpx::sortListMolFromFront(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                            const QList<SdcBstBst*>& listSbb, SdcMol* firstMol) {
  QList<SdcMol*> remaining = listMol;
  QList<SdcMol*> ranked;
  QList<SdcMol*> set = molSet;
  for (int pass = 0; pass < listMol.size() && !remaining.isEmpty(); ++pass) {
    SdcMol* choice = remaining.first();
    // The running choice is compared with each remaining molecule in turn. Unlike
    // sortListMolBySignature, this passes on firstMol and reports ties.
    for (int i = 1; i < remaining.size(); ++i) choice = getFrontMol(choice, remaining.at(i), set, ranked, listSbb, firstMol);
    // The fallback guarantees that each pass takes exactly one molecule out, so the result holds
    // the same molecules as the input.
    if (!choice || !remaining.contains(choice)) choice = remaining.first();
    remaining.removeOne(choice);
    ranked.append(choice);
  }
  return ranked;
}

QList<SdcMol*> SdcCpx::getListFrontMolCandidates(const QList<SdcMol*>& listMol, const QList<SdcBstBst*>& listSbb) {
  QList<SdcMol*> candidates;
  QString best;
  for (SdcMol* mol : listMol) {
    const QString s = getMolSignature(mol, listMol, {}, listSbb, nullptr);
    // The test for an empty list must come first: best starts as empty text, and no signature is
    // smaller than that.
    if (candidates.isEmpty() || s < best) {
      candidates = {mol};
      best = s;
    } else if (s == best) {
      candidates.append(mol);
    }
  }
  return candidates;
}

int SdcCpx::getNumFrontMolCandidates() {
  // A result above 1 means that signatures alone do not settle which molecule comes first.
  return getListFrontMolCandidates(getListSdcMol(), toListSdcBstBst(listSdcBstBstCpx)).size();
}

bool SdcCpx::hasSiteInTwoBonds() {
  QSet<SdcBst*> seen;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx) {
    for (SdcBst* site : pair->getListSdcBst()) {
      // The set spans all bonds, so the second appearance of a site is caught whichever bonds it
      // is in. The search stops at the first such site, with one diagnostic line.
      if (!seen.contains(site)) {
        seen.insert(site);
        continue;
      }
      tes::diag::line(QString::fromLatin1(kSignatureError) + QStringLiteral(" site ") + site->getOrvixId() +
                      QStringLiteral(" is in two bonds of complex ") + getOrvixId());
      return true;
    }
  }
  return false;
}

void SdcCpx::sortListMol(bool useFront) {
  const QList<SdcMol*> children = getListSdcMol();
  // With a site in two bonds there is no clear signature, so the children keep their present
  // order.
  if (children.isEmpty() || hasSiteInTwoBonds()) return;
  const QList<SdcBstBst*> bonds = toListSdcBstBst(listSdcBstBstCpx);
  QList<SdcMol*> order;
  if (!useFront) {
    order = sortListMolBySignature(children, children, bonds);
  } else {
    QList<SdcMol*> candidates = getListFrontMolCandidates(children, bonds);
    // Equal structures may still differ in their states. Each candidate is tried as the front
    // molecule, and those whose resulting order gives the smallest state code are kept.
    if (candidates.size() >= 2) {
      QStringList codes;
      for (SdcMol* c : candidates) codes.append(getListMolStateCode(sortListMolFromFront(children, children, bonds, c)));
      const QString smallest = *std::min_element(codes.cbegin(), codes.cend());
      QList<SdcMol*> kept;
      // codes runs parallel to candidates, so the index links a code to its molecule.
      for (int i = 0; i < candidates.size(); ++i)
        if (codes.at(i) == smallest) kept.append(candidates.at(i));
      candidates = kept;
    }
    // Candidates that are still tied are settled by the present child order: the one standing
    // earliest becomes the front.
    SdcMol* front = candidates.value(0, nullptr);
    for (SdcMol* c : candidates)
      if (children.indexOf(c) < children.indexOf(front)) front = c;
    order = sortListMolFromFront(children, children, bonds, front);
  }
  // The list can be emptied and refilled because order holds each of the molecules once.
  childSdcs.clear();
  for (SdcMol* mol : order) childSdcs.append(mol);
  for (Sdc* child : childSdcs) child->updateDisplay();
}

// Computes the order without applying it, so unlike sortListMol it leaves the children where they
// are.
QList<SdcMol*> SdcCpx::getListSdcMolInSignatureOrder() {
  const QList<SdcMol*> molecules = getListSdcMol();
  return sortListMolBySignature(molecules, molecules, toListSdcBstBst(listSdcBstBstCpx));
}

QString SdcCpx::getListMolStateCode(const QList<SdcMol*>& listMol) {
  QString code;
  for (int i = 0; i < listMol.size(); ++i) {
    SdcMol* mol = listMol.at(i);
    // Positions start at 1 in this text, while the finger print counts molecules from 0.
    code += QLatin1String("<mol id=\"") + mol->getOrvixId() + QLatin1String("\" pos=\"") + QString::number(i + 1) +
            QLatin1String("\">");
    const QList<SdcMcp*> components = mol->getListSdcMcp();
    for (int j = 0; j < components.size(); ++j)
      code += QLatin1String("<mcp pos=\"") + QString::number(j + 1) + QLatin1String("\" states=\"") +
              trimmedStates(components.at(j)) + QLatin1String("\"/>");
    code += QLatin1String("</mol>");
  }
  return code;
}

QString SdcCpx::getFingerPrint() {
  // An empty text means that there is no finger print, and callers have to treat it so.
  if (hasSiteInTwoBonds()) return QString();
  return getFingerPrint(getListSdcMolInSignatureOrder(), toListSdcBstBst(listSdcBstBstCpx));
}

// For molecules A and B joined at sites a and b the text is Mols[A, B];
// Interactions[(mol-0)a-(mol-1)b]. Molecules are written in the order given, so the caller has to
// sort them first for two equal complexes to agree.
QString SdcCpx::getFingerPrint(const QList<SdcMol*>& listMol, const QList<SdcBstBst*>& listSbb) {
  QStringList molIds;
  for (SdcMol* mol : listMol) molIds.append(mol->getOrvixId());
  QStringList pairTexts;
  for (SdcBstBst* pair : listSbb) {
    QStringList siteTexts;
    for (SdcBst* site : pair->getListSdcBst()) {
      // A site whose molecule is not in the list gets position -1.
      const int pos = listMol.indexOf(site->getSdcMol());
      siteTexts.append(QLatin1String("(mol-") + QString::number(pos) + QLatin1Char(')') + site->getOrvixId());
    }
    // Sorting the sites here and the pairs below removes the influence of the order in which bonds
    // and sites were added. It compares text, so (mol-10) comes before (mol-2);
    // setResultCpxAliasOrvixId compares whole finger prints with stored ones, so a numeric order
    // would break the match.
    siteTexts.sort();
    pairTexts.append(siteTexts.join(QLatin1Char('-')));
  }
  pairTexts.sort();
  return QLatin1String("Mols[") + molIds.join(QLatin1String(", ")) + QLatin1String("]; Interactions[") +
         pairTexts.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString SdcCpx::getMolCode() {
  QStringList ids;
  for (SdcMol* mol : getListSdcMol()) ids.append(mol->getOrvixId());
  // Repeated ids stay, so two molecules A and one B give A;A;B. Bonds play no part, and complexes
  // joined differently can share a code.
  ids.sort();
  return ids.join(QLatin1Char(';'));
}

QList<SdcMol*> SdcCpx::getSortedListMol() {
  // An empty list is the answer for a complex that falls apart into pieces, as well as for one
  // without molecules.
  if (!isAllConnected()) {
    tes::diag::line(QStringLiteral("Error found at QList<SdcMol *> SdcCpx::getSortedListMol() "));
    return {};
  }
  // Grouped by type; inside a group by the number of bound sites, then by
  // the ids of the bound sites.
  auto key = [this](SdcMol* mol) {
    QStringList ids;
    for (SdcBst* s : getListBoundSdcBst(mol)) ids.append(s->getOrvixId());
    // The count is compared as a number, so 2 bound sites come before 10. The ids are joined in
    // the molecule's own site order, not sorted.
    return std::make_tuple(mol->getOrvixId(), ids.size(), ids.join(QLatin1Char(';')));
  };
  QList<SdcMol*> result = getListSdcMol();
  // The stable sort leaves molecules with equal keys in child order, and it works on a copy, so
  // the complex itself is not rearranged.
  std::stable_sort(result.begin(), result.end(), [&](SdcMol* a, SdcMol* b) { return key(a) < key(b); });
  return result;
}
