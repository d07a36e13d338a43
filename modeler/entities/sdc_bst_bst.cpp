/*
 * Holds up to two sites in a list and answers questions about the pair by comparing pointers, so a
 * pair matches in either order. Both sites have to be added before the partner, rate and finger
 * print lookups give anything, since these return an empty result for an incomplete pair. A site's
 * move arrives as a signal from its ellipse and is handed on to the line item. The association
 * pair goes further: it reaches the two complexes through the parents of its sites, describes the
 * complex that the join would give, and compares that with the database before it takes over a
 * result alias.
 */
#include "modeler/entities/sdc_bst_bst.h"

#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>

SdcBstBst::SdcBstBst() : Sdc(nullptr) {}

SdcBstBst::~SdcBstBst() = default;

QList<SdcBst*> SdcBstBst::getListSdcBst() { return sites; }

SdcBstBst* SdcBstBst::toSdcBstBst() { return this; }
bool SdcBstBst::isSdcBstBst() { return true; }

void SdcBstBst::setTesLineItemBstBst(TesLineItemBstBst* item) {
  lineItem = item;
  // An item that already names a pair keeps it. The test also ends the mutual binding, because the
  // pointer is stored here before the item is told.
  if (!item->getSdcBstBst()) item->setSdcBstBst(this);
}

TesLineItemBstBst* SdcBstBst::getTesLineItemBstBst() { return lineItem; }

void SdcBstBst::addSdcBst(SdcBst* sdcBst) {
  if (sites.size() >= 2) {
    tes::diag::warningLine(QStringLiteral("Warning at void SdcBstBst::addSdcBst(SdcBst * sdcBst) "
                                          "Already 2 SdcBst in this relation"));
    return;
  }
  sites.append(sdcBst);
  // The connection is made only when the site has its ellipse at this moment, so the ellipse has
  // to exist before the site is added.
  if (TesEllipseItemBst* ellipse = sdcBst->getTesEllipseItemBst())
    connect(ellipse, &TesEllipseItem::posChanged, this, &SdcBstBst::updateBstPos);
}

// Returns the number of entries taken out, 0 for a site not in the pair. Removing the first site
// moves the second to index 0, so getSdcBst1 then returns the former second site.
int SdcBstBst::removeSdcBst(SdcBst* sdcBst) { return sites.removeAll(sdcBst); }

bool SdcBstBst::containsSdcBst(SdcBst* sdcBst) { return sites.contains(sdcBst); }

bool SdcBstBst::isPairOf(SdcBst* sdcBst1, SdcBst* sdcBst2) {
  if (!sdcBst1 || !sdcBst2 || sites.size() != 2) return false;
  return (sites.at(0) == sdcBst1 && sites.at(1) == sdcBst2) || (sites.at(0) == sdcBst2 && sites.at(1) == sdcBst1);
}

bool SdcBstBst::isSameSdcBstBst(SdcBstBst* other) {
  const QList<SdcBst*> others = other->getListSdcBst();
  // An incomplete pair equals nothing, not even itself, because both sides need two sites.
  return others.size() == 2 && isPairOf(others.at(0), others.at(1));
}

SdcBst* SdcBstBst::getPartnerSdcBst(SdcBst* sdcBst) {
  if (!sdcBst || sites.size() != 2) return nullptr;
  if (sdcBst == sites.at(0)) return sites.at(1);
  if (sdcBst == sites.at(1)) return sites.at(0);
  return nullptr;
}

namespace {

QString storedMliField(const QList<SdcBst*>& sites, int field) {
  if (sites.size() != 2 || !Tes::dbModel) return QString();
  // The ids go to the database in the order in which the sites were added.
  return Tes::dbModel->mliHashInfoOfBstPair(sites.at(0)->getOrvixId(), sites.at(1)->getOrvixId()).value(field);
}

}  // namespace

QString SdcBstBst::getMliAssocRate() { return storedMliField(sites, TesDbField::assocRate); }

QString SdcBstBst::getMliDissocRate() { return storedMliField(sites, TesDbField::dissocRate); }

bool SdcBstBst::isMliDefined() {
  if (sites.size() != 2 || !Tes::dbModel) return false;
  return Tes::dbModel->mliExistsOfBstPair(sites.at(0)->getOrvixId(), sites.at(1)->getOrvixId());
}

// value() gives null for a missing entry where at() would assert, so both getters work on an
// incomplete pair.
SdcBst* SdcBstBst::getSdcBst1() { return sites.value(0); }

SdcBst* SdcBstBst::getSdcBst2() { return sites.value(1); }

void SdcBstBst::setHighlight(bool status, bool /*extendable*/) {
  if (lineItem) lineItem->setHighlighted(status);
}

void SdcBstBst::updateBstPos() {
  if (lineItem) lineItem->updateBstPos();
}

SdcBstBstCpx::SdcBstBstCpx() = default;
SdcBstBstCpx::~SdcBstBstCpx() = default;
SdcBstBstCpx* SdcBstBstCpx::toSdcBstBstCpx() { return this; }
bool SdcBstBstCpx::isSdcBstBstCpx() { return true; }

void SdcBstBstCpx::setHighlight(bool status, bool extendable) {
  // The base version changes the line alone; here the sites follow too and receive the extendable
  // flag.
  for (SdcBst* site : sites) site->setHighlight(status, extendable);
  if (lineItem) lineItem->setHighlighted(status);
}

int SdcBstBstCpx::getIndexInSdcCpx() {
  if (!sdcCpx) return -1;
  // A pair that was taken out of its complex still refers to it, and then gets -1 from indexOf.
  return sdcCpx->getListSdcBstBstCpx().indexOf(this);
}

SdcBstBstMli::SdcBstBstMli() = default;
SdcBstBstMli::~SdcBstBstMli() = default;
SdcBstBstMli* SdcBstBstMli::toSdcBstBstMli() { return this; }
bool SdcBstBstMli::isSdcBstBstMli() { return true; }

TesLineItemBstBstMli* SdcBstBstMli::getTesLineItemBstBstMli() { return lineItem->toTesLineItemBstBstMli(); }

SdcBstBstCxi::SdcBstBstCxi() { setItemTitle(QStringLiteral("CXI Binding Site Interaction")); }
SdcBstBstCxi::~SdcBstBstCxi() = default;
SdcBstBstCxi* SdcBstBstCxi::toSdcBstBstCxi() { return this; }
bool SdcBstBstCxi::isSdcBstBstCxi() { return true; }

QString SdcBstBstCxi::getResultCpxFingerPrint() {
  if (sites.size() != 2) {
    tes::diag::line(QStringLiteral("Error found at QString SdcBstBstCxi::getResultCpxFingerPrint() "));
    return QString();
  }
  SdcCpx* cpx1 = sites.at(0)->getParentSdcCpx();
  SdcCpx* cpx2 = sites.at(1)->getParentSdcCpx();
  QList<SdcMol*> molecules;
  QList<SdcBstBst*> bonds;
  for (SdcCpx* complex : {cpx1, cpx2}) {
    // A site outside a complex adds no molecules or bonds, and the other side is still gathered.
    if (!complex) continue;
    molecules += complex->getListSdcMol();
    bonds += toListSdcBstBst(complex->getListSdcBstBstCpx());
  }
  // A pair of the moment, owned by nobody else and dropped at the end.
  SdcBstBstCpx link;
  // The link is never given to a complex, so the bond lists of both complexes stay as they are. It
  // has to live until the return, because bonds holds its address.
  link.addSdcBst(sites.at(0));
  link.addSdcBst(sites.at(1));
  bonds.append(&link);
  // The join must be among the bonds before the sort. Signatures follow bonds, so without it the
  // two halves would be ranked as if they were unconnected.
  const QList<SdcMol*> ordered = SdcCpx::sortListMolBySignature(molecules, molecules, bonds);
  return SdcCpx::getFingerPrint(ordered, bonds);
}

void SdcBstBstCxi::setResultCpxAliasOrvixId(const QString& cpxAliasOrvixId) {
  const QString fp = getResultCpxFingerPrint();
  if (fp.isEmpty()) {
    tes::diag::line(QStringLiteral("Error found at void SdcBstBstCxi::setResultCpxAliasOrvixId(const QString & "
                                   "cpxAliasOrvixId): empty finger print"));
    return;
  }
  if (!Tes::dbModel) return;
  const QString cpxId = Tes::dbModel->getCpxOrvixIdFromAlias(cpxAliasOrvixId);
  // An alias without a complex ends quietly, while a differing finger print below writes both
  // texts to the diagnostics. In either case the property keeps its earlier value.
  if (cpxId.isEmpty()) return;
  const QString stored = Tes::dbModel->cpxGetFingerPrint(cpxId);
  if (stored != fp) {
    tes::diag::line(QStringLiteral("Error found at void SdcBstBstCxi::setResultCpxAliasOrvixId(const QString & "
                                   "cpxAliasOrvixId): finger print not match"));
    tes::diag::line(QStringLiteral("fingerPrintCpx:"));
    tes::diag::line(stored);
    tes::diag::line(QStringLiteral("fingerPrintSbbc:"));
    tes::diag::line(fp);
    return;
  }
  setProperty(SdcKey::cpxAliasResolvedOrvixId, cpxAliasOrvixId);
}

void SdcBstBstCxi::loadCaiInfoFromDb() {
  if (sites.size() != 2 || !Tes::dbModel) return;
  QString alias[2], bst[2], pos[2];
  for (int i = 0; i < 2; ++i) {
    SdcBst* site = sites.at(i);
    SdcCpx* complex = site->getParentSdcCpx();
    alias[i] = complex ? complex->getProperty(SdcKey::cpxAliasOrvixId) : QString();
    // One side without an alias is enough to stop, as the lookup identifies each partner by alias,
    // site and molecule position.
    if (alias[i].isEmpty()) return;
    bst[i] = site->getOrvixId();
    SdcMol* mol = site->getSdcMol();
    pos[i] = QString::number(mol ? mol->getIndexInParent() : -1);
  }
  const QString caiId =
      Tes::dbModel->caiGetOrvixId(alias[0], bst[0], pos[0], alias[1], bst[1], pos[1],
                                  getProperty(SdcKey::assocType), getProperty(SdcKey::orientation), false);
  // Nothing has been written up to here, so a failed lookup leaves the properties untouched. After
  // it, a field absent from the record overwrites its property with empty text.
  if (caiId.isEmpty()) return;
  const QHash<int, QString> record = Tes::dbModel->caiHashInfo(caiId);
  setProperty(SdcKey::orvixId, caiId);
  setProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  setProperty(SdcKey::fullName, record.value(TesDbField::fullName));
  setProperty(SdcKey::assocRate, record.value(TesDbField::assocRate));
  setProperty(SdcKey::cpxAliasResolvedOrvixId, record.value(TesDbField::cpxAliasResultOrvixId));
  setProperty(SdcKey::annotation, record.value(TesDbField::annotation));
}

QString SdcBstBstCxi::getGraphicsInfo() {
  // These complexes come from the setters and are not derived from the sites, so they have to be
  // set separately.
  if (!sdcCpx1 || !sdcCpx2) return QString();
  QDomDocument doc(QStringLiteral("doc"));
  QDomElement root = doc.createElement(QStringLiteral("schema"));
  doc.appendChild(root);
  const auto appendComplex = [&](const QString& tag, SdcCpx* complex) {
    QDomElement holder = doc.createElement(tag);
    root.appendChild(holder);
    const QDomDocument own = TesModelXml::read(complex->getGraphicsInfo());
    const QDomElement cpxElement = own.documentElement().firstChildElement(QStringLiteral("cpx"));
    // A DOM node belongs to its document, so the element is imported as a deep copy before it is
    // attached. A complex text without that element leaves its holder empty but present.
    if (!cpxElement.isNull()) holder.appendChild(doc.importNode(cpxElement, true));
  };
  appendComplex(QStringLiteral("cpx1"), sdcCpx1);
  appendComplex(QStringLiteral("cpx2"), sdcCpx2);
  return doc.toString(1);
}
