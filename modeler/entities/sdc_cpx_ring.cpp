// Rings of a complex (bonds whose molecules stay joined without them), the
// stored complexes reached by opening rings, and the molecule mappings of
// association, dissociation and transformation.
#include "modeler/entities/sdc_cpx.h"

#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mol.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_row_helpers.h"

#include <QMap>
#include <QSet>

#include <memory>

namespace {

// A null site gives null, so callers can test the result once for both a missing site and a site
// without a molecule.
SdcMol* molOf(SdcBst* site) { return site ? site->getSdcMol() : nullptr; }

// Breadth first from `from` over `pairs`; true when `to` is reached.
bool joinedThrough(SdcMol* from, SdcMol* to, const QList<SdcBstBst*>& pairs) {
  // The start is tested like the others, so a molecule reaches itself even when there are no
  // pairs.
  QList<SdcMol*> queue{from};
  QSet<SdcMol*> visited;
  while (!queue.isEmpty()) {
    SdcMol* m = queue.takeFirst();
    if (m == to) return true;
    // Rings lead back to molecules already handled, and the test at the append looks only at the
    // queue. Without this check a ring would keep the loop running.
    if (visited.contains(m)) continue;
    visited.insert(m);
    for (SdcBst* site : m->getListSdcBst())
      for (SdcBstBst* pair : pairs)
        if (pair->containsSdcBst(site)) {
          SdcMol* p = molOf(pair->getPartnerSdcBst(site));
          if (p && !queue.contains(p)) queue.append(p);
        }
  }
  return false;
}

// Bonds work both ways, so it is enough that the first molecule reaches each of the others. A lone
// molecule counts as joined.
bool allJoined(const QList<SdcMol*>& molecules, const QList<SdcBstBst*>& pairs) {
  if (molecules.isEmpty()) return true;
  for (SdcMol* m : molecules)
    if (!joinedThrough(molecules.first(), m, pairs)) return false;
  return true;
}

}  // namespace

// Leaves the bond out and asks whether its two molecules still reach each other. With bonds A-B,
// B-C and C-A, dropping A-B leaves the way A-C-B, so the answer is true; in the chain A-B, B-C it
// is false. Two bonds between the same two molecules form a ring as well.
bool SdcCpx::isBstBstPartOfRing(SdcBstBstCpx* sbbc) {
  if (!listSdcBstBstCpx.contains(sbbc)) return false;
  SdcMol* m1 = molOf(sbbc->getSdcBst1());
  SdcMol* m2 = molOf(sbbc->getSdcBst2());
  if (!m1 || !m2) return false;
  // The search would report a molecule as joined to itself, so a bond within one molecule has to
  // be turned away before it.
  if (m1 == m2) {
    tes::diag::line(QStringLiteral("Error found at bool SdcCpx::isBstBstPartOfRing(SdcBstBstCpx * sbbc)"));
    return false;
  }
  QList<SdcBstBst*> others = toListSdcBstBst(listSdcBstBstCpx);
  others.removeAll(sbbc);
  return joinedThrough(m1, m2, others);
}

QList<SdcBstBstCpx*> SdcCpx::getListSplittableSdcBstBstCpx() {
  QList<SdcBstBstCpx*> result;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (!isBstBstPartOfRing(pair)) result.append(pair);
  return result;
}

bool SdcCpx::hasSplittableSdcBstBstCpx() { return !getListSplittableSdcBstBstCpx().isEmpty(); }

bool SdcCpx::hasSdcBstBstCpxInRing() {
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (isBstBstPartOfRing(pair)) return true;
  return false;
}

bool SdcCpx::areAllSdcBstBstCpxInRing() {
  // Without this line a complex with no bonds would pass the loop and count as all ring.
  if (listSdcBstBstCpx.isEmpty()) return false;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx)
    if (!isBstBstPartOfRing(pair)) return false;
  return true;
}

namespace {

// Collects each stored complex once by id; `seen` keeps the walk from
// loading a complex twice.
void collectSplitRing(const QString& cpxOrvixId, QMap<QString, SdcCpx*>& found) {
  // Different orders of opening bonds lead to the same complex; this check stops the second visit
  // before anything is loaded.
  if (found.contains(cpxOrvixId)) return;
  SdcCpx* complex = SdcCpx::loadSdcCpxFromDb(cpxOrvixId);
  if (!complex) return;
  // Entered before the recursion, so deeper calls already see this id. The map's complexes are
  // handed on to the caller, who has to delete them.
  found.insert(cpxOrvixId, complex);
  const int bonds = complex->getListSdcBstBstCpx().size();
  for (int i = 0; i < bonds; ++i) {
    // Removing a bond changes the complex, so each bond is tried on a fresh load and the one kept
    // in the map stays whole. The copy goes at the end of each round.
    std::unique_ptr<SdcCpx> copy(SdcCpx::loadSdcCpxFromDb(cpxOrvixId));
    copy->removeSdcBstBstCpx(copy->getSdcBstBstCpxAt(i));
    // A bond outside any ring falls apart here and is skipped; only ring openings go on to the
    // lookup.
    if (!copy->isAllConnected()) continue;
    // The fingerprint is taken over the molecules in their order, so they are sorted again now
    // that a bond is gone.
    copy->sortListMol(false);
    const QString id = Tes::dbModel->getCpxOrvixIdFromFingerPrint(copy->getFingerPrint());
    // Only stored forms are followed: an opened form without an id ends its branch, and forms
    // beyond it are found only by another way.
    if (!id.isEmpty()) collectSplitRing(id, found);
  }
}

}  // namespace

// The result includes the complex asked for, if it loads. The caller owns every complex in the
// list.
QList<SdcCpx*> SdcCpx::getListSplitRingSdcCpx(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty() || !Tes::dbModel) return {};
  QMap<QString, SdcCpx*> found;
  collectSplitRing(cpxOrvixId, found);
  return found.values();  // ascending orvixId
}

QStringList SdcCpx::getSplitRingCpxOrvixIds(const QString& cpxOrvixId, bool includeSelf) {
  QStringList ids;
  if (cpxOrvixId.isEmpty()) return ids;
  for (SdcCpx* complex : getListSplitRingSdcCpx(cpxOrvixId)) {
    // The id is read before the complex is deleted; only ids leave this method.
    const QString id = complex->getOrvixId();
    delete complex;
    if (id == cpxOrvixId && !includeSelf) continue;
    ids.append(id);
  }
  return ids;
}

// Looks both ways: first the complexes reached by opening rings of this one, then those of the
// same molecule code from which this one is reached by opening theirs.
QStringList SdcCpx::getEquivalentCpxOrvixIds(const QString& cpxOrvixId, bool includeSelf) {
  QStringList ids = getSplitRingCpxOrvixIds(cpxOrvixId, includeSelf);
  if (!Tes::dbModel) return ids;
  for (const QString& other : Tes::dbModel->cpxGetOrvixIdsOfSameMolCode(cpxOrvixId, includeSelf))
    if (getSplitRingCpxOrvixIds(other, true).contains(cpxOrvixId)) ids.append(other);
  ids.removeDuplicates();
  if (!includeSelf) ids.removeAll(cpxOrvixId);
  return ids;
}

namespace {

const char* const kSplitSignature =
    "void SdcCpx::generateMolMapping(SdcCpx * sdcCpx12, SdcBstBstCpx * splitSbbc, SdcCpx * sdcCpx1, SdcCpx * "
    "sdcCpx2)";

// One side of the cut complex. The molecules are in the order of the walk until the caller sorts
// them by signature.
struct Fragment {
  QList<SdcMol*> molecules;
  QList<SdcBst*> sites;
  QList<SdcBstBst*> pairs;
};

// Breadth first from the queue's molecule over `others`. False when a
// molecule was found outside the unassigned list (and checkRemoval).
bool walkFragment(SdcMol* start, const QList<SdcBstBst*>& others, QList<SdcMol*>& unassigned, bool checkRemoval,
                  Fragment& fragment) {
  QList<SdcMol*> queue{start};
  while (!queue.isEmpty()) {
    SdcMol* m = queue.takeFirst();
    for (SdcBst* s : m->getListSdcBst()) {
      if (!fragment.sites.contains(s)) fragment.sites.append(s);
      for (SdcBstBst* pair : others) {
        if (!pair->containsSdcBst(s)) continue;
        SdcMol* p = molOf(pair->getPartnerSdcBst(s));
        // A partner already waiting or finished has left the unassigned list before; going on with
        // it would make the removal count 0 and raise a false error.
        if (!p || queue.contains(p) || fragment.molecules.contains(p) || p == m) continue;
        queue.append(p);
        fragment.pairs.append(pair);
        const int removed = unassigned.removeAll(p);
        if (checkRemoval && removed != 1) {
          tes::diag::line(QStringLiteral("Error 5 found at ") + QString::fromLatin1(kSplitSignature) +
                          QLatin1Char(' ') + QString::number(removed));
          return false;
        }
      }
    }
    fragment.molecules.append(m);
  }
  // The walk keeps only the bond that first led to each molecule. With A-B, A-C and B-C, starting
  // at A, it takes A-B and A-C; B-C is added here, as the fingerprint needs it too.
  for (SdcBstBst* pair : others) {
    const QList<SdcBst*> sites = pair->getListSdcBst();
    if (sites.size() == 2 && fragment.sites.contains(sites.at(0)) && fragment.sites.contains(sites.at(1)) &&
        !fragment.pairs.contains(pair))
      fragment.pairs.append(pair);
  }
  return true;
}

}  // namespace

// Gives each molecule of the two parts its index in the whole complex. If the whole is A, B, C and
// bond B-C is cut, the molecules of part A-B get 0 and 1 and C gets 2. On a reported error, except
// a leftover molecule, it returns before setting any index.
void SdcCpx::generateMolMapping(SdcCpx* sdcCpx12, SdcBstBstCpx* splitSbbc, SdcCpx* sdcCpx1, SdcCpx* sdcCpx2) {
  // Has to come before the molecule list is read, since the map indices are places in this sorted
  // order.
  sdcCpx12->sortListMol(false);
  QList<SdcBstBst*> others = toListSdcBstBst(sdcCpx12->getListSdcBstBstCpx());
  const int occurrences = others.removeAll(splitSbbc);
  if (occurrences != 1) {
    tes::diag::line(QStringLiteral("Error 1 found at ") + QString::fromLatin1(kSplitSignature) + QLatin1Char(' ') +
                    QString::number(occurrences));
    return;
  }
  const QList<SdcMol*> molecules = sdcCpx12->getListSdcMol();
  if (molecules.isEmpty()) return;
  QList<SdcMol*> unassigned = molecules;
  Fragment f1, f2;
  if (!walkFragment(unassigned.takeFirst(), others, unassigned, true, f1)) return;
  if (unassigned.isEmpty()) {
    // A bond inside a ring leaves the complex whole: there is no second fragment to map.
    tes::diag::line(QStringLiteral("Error 2 found at ") + QString::fromLatin1(kSplitSignature) +
                    QStringLiteral(" the bond is part of a ring"));
    return;
  }
  // No removal check here: molecules that this walk does not reach show up as leftovers just
  // below.
  walkFragment(unassigned.takeFirst(), others, unassigned, false, f2);
  if (!unassigned.isEmpty())
    tes::diag::line(QStringLiteral("Error 3 found at ") + QString::fromLatin1(kSplitSignature));
  // Sorting by signature makes the fingerprints comparable and lines each fragment up, place by
  // place, with the order used in assign.
  f1.molecules = sortListMolBySignature(f1.molecules, f1.molecules, f1.pairs);
  f2.molecules = sortListMolBySignature(f2.molecules, f2.molecules, f2.pairs);
  const QString fp1 = getFingerPrint(f1.molecules, f1.pairs);
  const QString fp2 = getFingerPrint(f2.molecules, f2.pairs);
  const QString own1 = sdcCpx1->getFingerPrint();
  const QString own2 = sdcCpx2->getFingerPrint();
  // The walk cannot tell which part is which, so the fingerprints decide. When both parts are
  // alike this branch wins and the fragments stay as walked.
  if (own1 == fp1 && own2 == fp2) {
  } else if (own1 == fp2 && own2 == fp1) {
    std::swap(f1, f2);
  } else {
    tes::diag::line(QStringLiteral("Error 4 found at ") + QString::fromLatin1(kSplitSignature));
    return;
  }
  const auto assign = [&](SdcCpx* fragmentCpx, const Fragment& f) {
    // Equal fingerprints let the i-th molecule in signature order stand for the i-th of the
    // fragment; its index is then looked up in the whole complex.
    const QList<SdcMol*> ordered = fragmentCpx->getListSdcMolInSignatureOrder();
    for (int i = 0; i < ordered.size() && i < f.molecules.size(); ++i)
      ordered.at(i)->setMapIndex(molecules.indexOf(f.molecules.at(i)));
  };
  assign(sdcCpx1, f1);
  assign(sdcCpx2, f2);
}

// The joining direction: the molecules and bonds of both parts plus the linking bond are sorted as
// one complex, and each molecule's place in that order becomes its map index. If the fingerprint
// differs from that of the whole, no index is set.
void SdcCpx::generateMolMapping(SdcCpx* sdcCpx12, SdcBstBstCxi* linkSbbc, SdcCpx* sdcCpx1, SdcCpx* sdcCpx2) {
  sdcCpx1->sortListMol(false);
  sdcCpx2->sortListMol(false);
  QList<SdcBstBst*> pairs{linkSbbc};
  pairs += toListSdcBstBst(sdcCpx1->getListSdcBstBstCpx());
  pairs += toListSdcBstBst(sdcCpx2->getListSdcBstBstCpx());
  QList<SdcMol*> joined = sdcCpx1->getListSdcMol() + sdcCpx2->getListSdcMol();
  joined = sortListMolBySignature(joined, joined, pairs);
  const QString cpx12F = sdcCpx12->getFingerPrint();
  const QString list12F = getFingerPrint(joined, pairs);
  if (cpx12F != list12F) {
    tes::diag::line(QStringLiteral("Error 1 found at void SdcCpx::generateMolMapping(SdcCpx * sdcCpx12, "
                                   "SdcBstBstCxi * linkSbbc, SdcCpx * sdcCpx1, SdcCpx * sdcCpx2)"));
    tes::diag::line(QStringLiteral("cpx12F") + cpx12F);
    tes::diag::line(QStringLiteral("list12F") + list12F);
    return;
  }
  for (int i = 0; i < joined.size(); ++i) joined.at(i)->setMapIndex(i);
}

QList<int> SdcCpx::getListMapIndex() {
  QList<int> result;
  for (SdcMol* mol : getListSdcMol()) result.append(mol->getMapIndex());
  return result;
}

// Indices 2, 0 and 1 give "2;0;1", in the order of the molecule list.
QString SdcCpx::getMappingCode() {
  QStringList parts;
  for (int index : getListMapIndex()) parts.append(QString::number(index));
  return parts.join(QLatin1Char(';'));
}

namespace {

void searchMappings(const QList<SdcMol*>& molecules, const QList<SdcBstBst*>& pairs, int budget,
                    const QString& target, QStringList& codes) {
  // Each level drops one bond, so the recursion ends at the latest when none is left. The full set
  // itself is never compared.
  if (pairs.isEmpty() || budget == 0) return;
  for (int i = 0; i < pairs.size(); ++i) {
    QList<SdcBstBst*> reduced = pairs;
    reduced.removeAt(i);
    int b = budget;
    if (allJoined(molecules, reduced)) {
      // A symmetric complex can be ordered from more than one front molecule with the same
      // fingerprint, and each such order is a mapping of its own.
      for (SdcMol* front : SdcCpx::getListFrontMolCandidates(molecules, reduced)) {
        const QList<SdcMol*> order = SdcCpx::sortListMolFromFront(molecules, molecules, reduced, front);
        if (SdcCpx::getFingerPrint(order, reduced) != target) continue;
        --b;
        QStringList indices;
        // The text lists, for each place in the target's order, the map index of the molecule put
        // there: "2;0;1" means that molecule 2 takes place 0. It is inverted before it is kept.
        for (SdcMol* m : order) indices.append(QString::number(m->getMapIndex()));
        const QString code = tes::invertMapping(indices.join(QLatin1Char(';')));
        // Dropping bond 1 then 2 or 2 then 1 ends in the same set, so a code can turn up again.
        if (!codes.contains(code)) codes.append(code);
      }
    }
    searchMappings(molecules, reduced, b, target, codes);
  }
}

}  // namespace

QStringList SdcCpx::getListMappingCode(SdcCpx* fromCpx, SdcCpx* toCpx) {
  // The codes are built from the map indices, so values left by an earlier mapping would end up in
  // them.
  for (SdcMol* m : fromCpx->getListSdcMol()) m->resetMapIndex();
  for (SdcMol* m : toCpx->getListSdcMol()) m->resetMapIndex();
  if (fromCpx->getOrvixId() == toCpx->getOrvixId()) return {fromCpx->getMappingCode()};
  QStringList codes;
  searchMappings(fromCpx->getListSdcMol(), toListSdcBstBst(fromCpx->getListSdcBstBstCpx()), 1,
                 toCpx->getFingerPrint(), codes);
  return codes;
}

void SdcCpx::showMappingCode(bool show, const QString& mappingCode, int allCodeSzie) {
  // Part i belongs to molecule i of the current list, so a code with another count is reported and
  // no label changes.
  const QStringList parts = mappingCode.split(QLatin1Char(';'));
  const QList<SdcMol*> molecules = getListSdcMol();
  if (parts.size() != molecules.size()) {
    tes::diag::line(QStringLiteral("Error found at void SdcCpx::showMappingCode(bool show, const QString & "
                                   "mappingCode, int allCodeSzie) ") +
                    mappingCode + QLatin1Char(' ') + QString::number(molecules.size()) + QLatin1Char(' ') +
                    QString::number(allCodeSzie));
    return;
  }
  // A count of 0 means that the code stands alone and its own number of parts is used.
  const int total = allCodeSzie != 0 ? allCodeSzie : parts.size();
  for (int i = 0; i < molecules.size(); ++i) molecules.at(i)->showMappingLabel(show, parts.at(i), total);
}

// The numbers shown are 0-based places in signature order, which can differ from the order of the
// molecule list.
void SdcCpx::showMolIndexLabels() {
  const QList<SdcMol*> ordered = getListSdcMolInSignatureOrder();
  for (int i = 0; i < ordered.size(); ++i) ordered.at(i)->showMappingLabel(true, QString::number(i), ordered.size());
}

void SdcCpx::clearMolIndexLabels() {
  for (SdcMol* mol : getListSdcMol()) mol->removeMappingLabel();
}
