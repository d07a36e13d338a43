/*
 * Models three kinds of reaction on complexes: an association through site pairs, a change of one
 * complex into another, and a split into two. An association takes its names from the database and
 * its complexes from the drawing; getSdcBst then walks complex, molecule and site list to find a
 * site. A transformation tells its complexes apart only by slot in childSdcs, 0 for from and 1 for
 * to, so both setters rebuild the list in that order. A dissociation holds plain pointers and
 * compares their aliases with its stored record.
 */
#include "modeler/entities/sdc_rules.h"

#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/tes_share_xml.h"

#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QDomElement>

SdcCxi::SdcCxi(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::cxi);
  setItemTitle(QStringLiteral("Complex Interaction"));
}

SdcCxi::~SdcCxi() = default;

void SdcCxi::clear() {
  Sdc::clear();
  // The qualified call runs only the base reset, even where the pair's class overrides clear. The
  // list then drops the pointers without deleting the pairs.
  for (SdcBstBstCxi* pair : listSdcBstBstCxi) pair->Sdc::clear();
  listSdcBstBstCxi.clear();
}

SdcCxi* SdcCxi::toSdcCxi() { return this; }
bool SdcCxi::isSdcCxi() { return true; }

void SdcCxi::addSdcBstBstCxi(SdcBstBstCxi* pair) { listSdcBstBstCxi.append(pair); }

// Returns how many entries went: 0 for an unlisted pair, 2 for one that was added twice, as adding
// does not check for repeats.
int SdcCxi::removeSdcBstBstCxi(SdcBstBstCxi* pair) { return listSdcBstBstCxi.removeAll(pair); }

SdcBstBstCxi* SdcCxi::getSdcBstBstCxiAt(int index) { return listSdcBstBstCxi.value(index, nullptr); }

int SdcCxi::getSdcBstBstCxiIndex(SdcBstBstCxi* pair) { return pair ? listSdcBstBstCxi.indexOf(pair) : -1; }

QList<SdcBstBstCxi*> SdcCxi::getListSdcBstBstCxiWithBst(const QList<SdcBst*>& sites) {
  QList<SdcBstBstCxi*> result;
  for (SdcBstBstCxi* pair : listSdcBstBstCxi)
    for (SdcBst* site : sites)
      if (pair->containsSdcBst(site)) {
        // The break takes a pair once when it joins two of the given sites; the contains check
        // does the same for a pair that is listed twice.
        if (!result.contains(pair)) result.append(pair);
        break;
      }
  return result;
}

SdcCpx* SdcCxi::getSdcCpxAt(int index) {
  Sdc* child = getChildSdcAt(index);
  return child ? child->toSdcCpx() : nullptr;
}

SdcBst* SdcCxi::getSdcBst(const QString& bstOrvixId, const QString& innerIndex, const QString& outerIndex) {
  // A position that cannot be read names no complex or molecule.
  Sdc* complex = getChildSdcAt(tes::db::storedPositionNumber(outerIndex).value_or(-1));
  // An empty id is turned away because it would equal that of the first site without an id.
  if (!complex || bstOrvixId.isEmpty()) return nullptr;
  Sdc* mol = complex->getChildSdcAt(tes::db::storedPositionNumber(innerIndex).value_or(-1));
  if (!mol) return nullptr;
  for (SdcBst* site : mol->getListSdcBst())
    if (site->getOrvixId() == bstOrvixId) return site;
  return nullptr;
}

void SdcCxi::loadFromDb(const QString& orvixId, const QDomNode& cxiNode, TesScene* scene) {
  // Without a database the record is empty, so the three names become empty texts, while the
  // complexes are still read from the drawing.
  const QHash<int, QString> record = Tes::dbModel ? Tes::dbModel->caiHashInfo(orvixId) : QHash<int, QString>();
  setProperty(SdcKey::orvixId, record.value(TesDbField::orvixId));
  setProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  setProperty(SdcKey::fullName, record.value(TesDbField::fullName));
  const QDomElement rect = cxiNode.firstChildElement(QStringLiteral("boundingRect"));
  const QPointF refPos(TesShareXml::readCoordinate(rect, QStringLiteral("x")),
                       TesShareXml::readCoordinate(rect, QStringLiteral("y")));
  QDomElement e = cxiNode.firstChildElement(QStringLiteral("cpx"));
  // Stops after two complexes; further "cpx" elements are ignored.
  for (int loaded = 0; loaded < 2 && !e.isNull(); ++loaded, e = e.nextSiblingElement(QStringLiteral("cpx"))) {
    auto* complex = new SdcCpx(nullptr);
    complex->loadFromDb(e.attribute(QStringLiteral("orvixId")), e, scene, refPos, false, Tes::dbModel);
    complex->updateBstBstCpx(scene, Tes::dbModel);
    addChildSdc(complex, true);
  }
}

void SdcCxi::setHighlight(bool status, bool extendable) {
  Sdc::setHighlight(status, extendable);
  for (SdcBstBstCxi* pair : listSdcBstBstCxi) pair->setHighlight(status, extendable);
}

SdcTrn::SdcTrn(QObject* parent) : Sdc(parent) {
  childSdcs.append(nullptr);
  childSdcs.append(nullptr);
}

SdcTrn::~SdcTrn() = default;

SdcTrn* SdcTrn::toSdcTrn() { return this; }
bool SdcTrn::isSdcTrn() { return true; }

SdcCpx* SdcTrn::getFromSdcCpx() {
  Sdc* from = childSdcs.value(0, nullptr);
  return from ? from->toSdcCpx() : nullptr;
}

SdcCpx* SdcTrn::getToSdcCpx() {
  Sdc* to = childSdcs.value(1, nullptr);
  return to ? to->toSdcCpx() : nullptr;
}

namespace {

// Appends a null as well, so that the other complex keeps its slot. A real child is in the list
// and has its parent before its display is updated.
void placeChild(Sdc* parent, QList<Sdc*>& children, Sdc* child) {
  children.append(child);
  if (!child) return;
  child->setParentSdc(parent);
  child->updateDisplay();
}

}  // namespace

void SdcTrn::setFromSdcCpx(SdcCpx* complex) {
  if (!complex) return;
  // Read before the list is emptied, or the to complex would be lost. With entries A and B,
  // setting C gives C and B; A is not deleted here.
  Sdc* to = childSdcs.value(1, nullptr);
  childSdcs.clear();
  // Null entries cannot go through addChildSdc, so both are placed alike.
  placeChild(this, childSdcs, complex);
  placeChild(this, childSdcs, to);
  notifyChanged();
}

void SdcTrn::setToSdcCpx(SdcCpx* complex) {
  if (!complex) return;
  Sdc* from = childSdcs.value(0, nullptr);
  childSdcs.clear();
  placeChild(this, childSdcs, from);
  placeChild(this, childSdcs, complex);
  notifyChanged();
}

SdcCad::SdcCad() : Sdc(nullptr) {}

SdcCad::~SdcCad() = default;

bool SdcCad::isSameAsDb() {
  const QString id = getOrvixId();
  if (id.isEmpty()) return true;
  // With an id but a part missing or empty, the answer is false before the database is asked.
  if (!srcSdcCpx || !r1SdcCpx || !r2SdcCpx || !sdcBstBstCpx) return false;
  if (srcSdcCpx->isEmpty() || r1SdcCpx->isEmpty() || r2SdcCpx->isEmpty()) return false;
  if (!Tes::dbModel) return false;
  const QHash<int, QString> r = Tes::dbModel->cadHashInfo(id);
  // The values are compared as texts, so a rate of "1.0" differs from a stored "1". A field absent
  // from the record reads as empty and equals an empty property.
  return getProperty(SdcKey::shortName) == r.value(TesDbField::shortName) &&
         getProperty(SdcKey::fullName) == r.value(TesDbField::fullName) &&
         getProperty(SdcKey::dissocRate) == r.value(TesDbField::dissocRate) &&
         getProperty(SdcKey::dissocType) == r.value(TesDbField::dissocType) &&
         getProperty(SdcKey::annotation) == r.value(TesDbField::annotation) &&
         srcSdcCpx->getProperty(SdcKey::cpxAliasOrvixId) == r.value(TesDbField::cpxAliasSrcOrvixId) &&
         r1SdcCpx->getProperty(SdcKey::cpxAliasOrvixId) == r.value(TesDbField::cpxAliasR1OrvixId) &&
         r2SdcCpx->getProperty(SdcKey::cpxAliasOrvixId) == r.value(TesDbField::cpxAliasR2OrvixId);
}
