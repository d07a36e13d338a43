/*
 * Keeps an interaction's molecules as children and, in a list apart from them, the one site pair
 * that joins them. Loading has an order: loadFromDb builds the molecules, then loadBstBstFromDb
 * finds sites by molecule position and has the scene connect them, for which the orvixId must
 * already be set. Once a pair is held, loadInfoOfBstPair looks up names and rates by the ids of
 * its two sites. Moves of the molecules' ellipses come back through updateBstBstPos, which redraws
 * the pair's line.
 */
#include "modeler/entities/sdc_mli.h"

#include "modeler/app/tes.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_line_item_bst_bst.h"
#include "modeler/scenes/tes_scene_mli.h"

#include "common/diagnostics.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QDomElement>

SdcMli::SdcMli(QObject* parent) : Sdc(parent) {
  setSdcType(tesSdcType::mli);
  setItemTitle(QStringLiteral("Molecule Interaction"));
}

SdcMli::~SdcMli() = default;

// Only ellipses that exist at this moment are connected, so a molecule must have its components
// and sites before it is added. A child that is no molecule is added without connections; null is
// not allowed.
void SdcMli::addChildSdc(Sdc* child, bool addRow) {
  Sdc::addChildSdc(child, addRow);
  SdcMol* mol = child->toSdcMol();
  if (!mol) return;
  for (SdcMcp* mcp : mol->getListSdcMcp()) {
    if (TesEllipseItemMcp* e = mcp->getTesEllipseItemMcp())
      connect(e, &TesEllipseItem::posChanged, this, &SdcMli::updateBstBstPos);
    for (SdcBst* site : mcp->getListSdcBst())
      if (TesEllipseItemBst* e = site->getTesEllipseItemBst())
        connect(e, &TesEllipseItem::posChanged, this, &SdcMli::updateBstBstPos);
  }
}

void SdcMli::clear() {
  // The pairs are forgotten, not deleted. Emptying the list first means that whatever the base's
  // clear sets off finds no pair to work on.
  listSdcBstBstMli.clear();
  Sdc::clear();
}

SdcMli* SdcMli::toSdcMli() { return this; }
bool SdcMli::isSdcMli() { return true; }

// A second pair is refused even if its sites differ, and the signal is sent only for a pair that
// was taken. The pair must not be null, as its sites are read first.
bool SdcMli::addSdcBstBstMli(SdcBstBstMli* pair) {
  if (hasSdcBstBstMli(pair) || !listSdcBstBstMli.isEmpty()) return false;
  listSdcBstBstMli.append(pair);
  emit sdcBstBstMliAdded(pair);
  return true;
}

// Compares by sites, not by address: another object joining the same two sites counts as held. A
// pair without exactly two sites never does.
bool SdcMli::hasSdcBstBstMli(SdcBstBstMli* pair) {
  const QList<SdcBst*> sites = pair->getListSdcBst();
  return sites.size() == 2 && hasSdcBstBstMli(sites.at(0), sites.at(1));
}

bool SdcMli::hasSdcBstBstMli(SdcBst* site1, SdcBst* site2) {
  for (SdcBstBstMli* pair : listSdcBstBstMli)
    if (pair->getListSdcBst().size() == 2 && pair->containsSdcBst(site1) && pair->containsSdcBst(site2)) return true;
  return false;
}

// Takes the pair off the list without deleting it, and returns how many entries went, 0 if it was
// not held.
int SdcMli::removeSdcBstBstMli(SdcBstBstMli* pair) { return listSdcBstBstMli.removeAll(pair); }

// An index out of range, negative ones included, gives null.
SdcBstBstMli* SdcMli::getSdcBstBstMliAt(int index) { return listSdcBstBstMli.value(index, nullptr); }

int SdcMli::getSdcBstBstMliIndex(SdcBstBstMli* pair) { return listSdcBstBstMli.indexOf(pair); }

SdcBstBstMli* SdcMli::getSdcBstBstMli(SdcBst* site1, SdcBst* site2) {
  for (SdcBstBstMli* pair : listSdcBstBstMli) {
    // A pair without exactly two sites ends the search instead of being skipped, so null can mean
    // this as well as "not found"; only the diagnostic line tells them apart. getBstBstIndex does
    // the same with -1.
    if (pair->getListSdcBst().size() != 2) {
      tes::diag::line(
          QStringLiteral("Error found at SdcBstBstMli * SdcMli::getSdcBstBstMli(SdcBst * sdcBst1, SdcBst * sdcBst2)"));
      return nullptr;
    }
    if (pair->isPairOf(site1, site2)) return pair;
  }
  return nullptr;
}

int SdcMli::getBstBstIndex(SdcBst* site1, SdcBst* site2) const {
  for (int i = 0; i < listSdcBstBstMli.size(); ++i) {
    SdcBstBstMli* pair = listSdcBstBstMli.at(i);
    if (pair->getListSdcBst().size() != 2) {
      tes::diag::line(
          QStringLiteral("Error found at int SdcMli::getBstBstIndex(SdcBst * sdcBst1, SdcBst * sdcBst2) const"));
      return -1;
    }
    if (pair->isPairOf(site1, site2)) return i;
  }
  return -1;
}

TesLineItemBstBstMli* SdcMli::getTesLineItemBstBstMli(SdcBst* site1, SdcBst* site2) {
  SdcBstBstMli* pair = getSdcBstBstMli(site1, site2);
  return pair ? pair->getTesLineItemBstBstMli() : nullptr;
}

TesLineItemBstBstMli* SdcMli::getTesLineItemBstBstMliAt(int index) {
  SdcBstBstMli* pair = getSdcBstBstMliAt(index);
  return pair ? pair->getTesLineItemBstBstMli() : nullptr;
}

int SdcMli::getTesLineItemBstBstMliIndex(TesLineItemBstBstMli* line) {
  for (int i = 0; i < listSdcBstBstMli.size(); ++i)
    if (listSdcBstBstMli.at(i)->getTesLineItemBstBst() == line) return i;
  return -1;
}

QList<SdcBstBstMli*> SdcMli::getListSdcBstBstMliWithBst(const QList<SdcBst*>& sites) {
  QList<SdcBstBstMli*> result;
  for (SdcBstBstMli* pair : listSdcBstBstMli)
    for (SdcBst* site : sites)
      if (pair->containsSdcBst(site)) {
        if (!result.contains(pair)) result.append(pair);
        // One matching site is enough; stopping here keeps a pair whose two sites are both in the
        // list from being handled twice. The result follows the order of the held pairs, not of
        // the sites.
        break;
      }
  return result;
}

QList<TesLineItemBstBstMli*> SdcMli::getListTesLineItemBstBstMliWithBst(const QList<SdcBst*>& sites) {
  QList<TesLineItemBstBstMli*> result;
  for (SdcBstBstMli* pair : getListSdcBstBstMliWithBst(sites)) result.append(pair->getTesLineItemBstBstMli());
  return result;
}

// These are the same keys that loadInfoOfBstPair fills; a key added there belongs here too, or its
// old value would outlast a failed lookup.
void SdcMli::clearProperties() {
  for (int key : {SdcKey::orvixId, SdcKey::assocRate, SdcKey::dissocRate, SdcKey::shortName, SdcKey::fullName,
                  SdcKey::annotation})
    setProperty(key, QString());
}

bool SdcMli::loadInfoOfBstPair() {
  // Without exactly one pair nothing is looked up and the properties stay as they are, unlike the
  // two failures below, which clear them.
  if (listSdcBstBstMli.size() != 1) return false;
  SdcBstBstMli* pair = listSdcBstBstMli.first();
  const QList<SdcBst*> sites = pair ? pair->getListSdcBst() : QList<SdcBst*>();
  if (sites.size() != 2 || !sites.at(0) || !sites.at(1)) {
    clearProperties();
    return false;
  }
  const QString id1 = sites.at(0)->getOrvixId();
  const QString id2 = sites.at(1)->getOrvixId();
  if (id1.isEmpty() || id2.isEmpty() || !Tes::dbModel) {
    clearProperties();
    return false;
  }
  const QHash<int, QString> record = Tes::dbModel->mliHashInfoOfBstPair(id1, id2);
  setProperty(SdcKey::orvixId, record.value(TesDbField::orvixId));
  // No stored interaction for these sites: the orvixId is now empty, while rates, names and
  // annotation keep their values.
  if (getOrvixId().isEmpty()) return false;
  setProperty(SdcKey::assocRate, record.value(TesDbField::assocRate));
  setProperty(SdcKey::dissocRate, record.value(TesDbField::dissocRate));
  setProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  setProperty(SdcKey::fullName, record.value(TesDbField::fullName));
  setProperty(SdcKey::annotation, record.value(TesDbField::annotation));
  return true;
}

// The rates need only be filled in: "0" counts, and so does text that is no number. The number of
// molecules is not checked.
bool SdcMli::isComplete() {
  return !getProperty(SdcKey::assocRate).isEmpty() && !getProperty(SdcKey::dissocRate).isEmpty() &&
         listSdcBstBstMli.size() == 1;
}

void SdcMli::loadFromDb(const QString& /*orvixId*/, const QDomNode& mliNode, TesScene* scene) {
  const QDomElement rect = mliNode.firstChildElement(QStringLiteral("boundingRect"));
  // Molecule rectangles are stored relative to the interaction's corner, so this is added to each:
  // with the interaction at x 50, a molecule stored at x 10 is drawn at 60.
  const QPointF refPos(TesShareXml::readCoordinate(rect, QStringLiteral("x")),
                       TesShareXml::readCoordinate(rect, QStringLiteral("y")));
  QDomElement e = mliNode.firstChildElement(QStringLiteral("mol"));
  for (int loaded = 0; loaded < 2 && !e.isNull(); ++loaded, e = e.nextSiblingElement(QStringLiteral("mol"))) {
    auto* mol = new SdcMol();
    // The interaction page shows a molecule's annotation only when it is clicked.
    mol->loadDom(e.attribute(QStringLiteral("orvixId")), e, scene, refPos, false, Tes::dbModel,
                 EntityTexts::AnnotationWhenAsked);
    // Added only after loadDom, because addChildSdc connects the ellipses that loadDom creates.
    addChildSdc(mol, true);
  }
}

SdcBst* SdcMli::getSdcBst(const QString& molPosIndex, const QString& bstOrvixId) {
  if (bstOrvixId.isEmpty()) return nullptr;
  // As every stored position is read; one that cannot be read names no molecule.
  Sdc* child = getChildSdcAt(tes::db::storedPositionNumber(molPosIndex).value_or(-1));
  if (!child || !child->isSdcMol()) return nullptr;
  for (SdcMcp* mcp : child->getListSdcMcp()) {
    SdcBst* found = nullptr;
    for (SdcBst* site : mcp->getListSdcBst())
      if (site->getProperty(SdcKey::orvixId) == bstOrvixId) found = site;
    if (found) return found;
  }
  return nullptr;
}

void SdcMli::loadBstBstFromDb(TesSceneMli* scene) {
  const QString id = getProperty(SdcKey::orvixId);
  if (id.isEmpty() || !scene || !Tes::dbModel) return;
  for (const QStringList& row : Tes::dbModel->mliGetBstBstList(id)) {
    // Columns 2 and 3 hold one site's molecule position and id, 4 and 5 the other's; a shorter row
    // is skipped because at() must not go past the end.
    if (row.size() < 6) continue;
    SdcBst* siteA = getSdcBst(row.at(2), row.at(3));
    SdcBst* siteB = getSdcBst(row.at(4), row.at(5));
    if (!siteA || !siteB) continue;
    scene->addBstConnection(siteA->getTesEllipseItemBst(), siteB->getTesEllipseItemBst());
  }
}

void SdcMli::updateBstBstPos() {
  for (SdcBstBstMli* pair : listSdcBstBstMli)
    if (TesLineItemBstBst* line = pair->getTesLineItemBstBst()) line->updateBstPos();
}

void SdcMli::setHighlight(bool status, bool extendable) {
  Sdc::setHighlight(status, extendable);
  // The pairs are not children, so they need a pass of their own beside the base's.
  for (SdcBstBstMli* pair : listSdcBstBstMli) pair->setHighlight(status, extendable);
}
