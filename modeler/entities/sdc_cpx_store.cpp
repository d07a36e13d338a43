// The complex in the model database: loading it into a scene, rebuilding
// its bonds, storing it, and the alias state codes of its components.
#include "modeler/entities/sdc_cpx.h"

#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/entities/tes_share_xml.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/scenes/tes_scene_cpx.h"

#include "common/diagnostics.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"
#include "modeldb/share/tes_share.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <functional>

namespace {

// A molecule row or element as the complex page names it.
QString positionedName(const QString& molId, const QString& position) {
  return QStringLiteral("%1 at position \"%2\"")
      .arg(molId.isEmpty() ? QStringLiteral("(no molecule id)") : molId, position);
}

QString trimmedStatesOf(SdcMcp* mcp) {
  const QString states = mcp->getProperty(SdcKey::states);
  if (states.isEmpty()) return states;
  QStringList parts = states.split(QLatin1Char(';'));
  while (!parts.isEmpty() && parts.last().endsWith(QLatin1String("(0)"))) parts.removeLast();
  return parts.join(QLatin1Char(';'));
}

}  // namespace

SdcCpx* SdcCpx::loadSdcCpxFromDb(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty() || !Tes::dbModel) return nullptr;
  const QHash<int, QString> record = Tes::dbModel->cpxHashInfo(cpxOrvixId);
  auto* complex = new SdcCpx(nullptr);
  // The complex's own scene goes with the complex.
  auto* scene = new TesSceneCpx(complex);
  // A text that is refused or cannot be read whole loads no molecules:
  // half a drawing would give a complex that differs from its rows.
  const QDomDocument doc = TesShareXml::parseGraphicsInfo(record.value(TesDbField::graphicsInfo));
  const QDomElement cpxElt = doc.documentElement().firstChildElement(QStringLiteral("cpx"));
  complex->loadFromDb(cpxOrvixId, cpxElt, scene, QPointF(0, 0), false, Tes::dbModel);
  complex->updateBstBstCpx(scene, Tes::dbModel);
  return complex;
}

void SdcCpx::loadFromDb(const QString& cpxOrvixId, const QDomElement& cpxElt, TesScene* scene, const QPointF& refPos,
                        bool atRefPos, TesDbSqliteModel* db, EntityTexts texts) {
  const QHash<int, QString> record = tes::entity_texts::cpxRecord(*db, cpxOrvixId, texts);
  setProperty(SdcKey::orvixId, record.value(TesDbField::orvixId));
  loadedId = getOrvixId();
  setProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  setProperty(SdcKey::fullName, record.value(TesDbField::fullName));
  setProperty(SdcKey::states, record.value(TesDbField::states));
  // Without it the complex page would show no annotation and its save would
  // store the empty one over the stored text.
  setProperty(SdcKey::annotation, record.value(TesDbField::annotation));
  if (texts == EntityTexts::AnnotationWhenAsked) readAnnotationWhenAsked(QStringLiteral("cpx"), cpxOrvixId);
  if (const QString accession = keptAccession.read(*db, QStringLiteral("cpx"), cpxOrvixId); !accession.isEmpty())
    setProperty(SdcKey::reference, accession);

  const QDomElement rect = cpxElt.firstChildElement(QStringLiteral("boundingRect"));
  const QPointF stored(TesShareXml::readCoordinate(rect, QStringLiteral("x")),
                       TesShareXml::readCoordinate(rect, QStringLiteral("y")));
  const QPointF pos = atRefPos ? refPos : stored + refPos;

  // The drawing's molecules in the order of their positions as numbers
  // (drawn at 0 and 2, at "1.0", or two at one position: every one is
  // shown), each with its molecule row: the first one left of its id, else
  // one left that names no molecule at its position; for an element of an
  // earlier version that names none, the first one left at its position,
  // else the first one left. The row gives the position the bond rows name
  // it by, the id the element lacks, and the id a save writes back.
  QList<QDomElement> elements;
  for (QDomElement e = cpxElt.firstChildElement(QStringLiteral("mol")); !e.isNull();
       e = e.nextSiblingElement(QStringLiteral("mol")))
    elements << e;
  std::stable_sort(elements.begin(), elements.end(), [](const QDomElement& a, const QDomElement& b) {
    return tes::db::positionBefore(a.attribute(QStringLiteral("posIndex")), b.attribute(QStringLiteral("posIndex")));
  });
  QList<QStringList> rows = db->cpxGetMolRows(cpxOrvixId);
  auto takeRow = [&rows](const std::function<bool(const QStringList&)>& fits) {
    const auto row = std::find_if(rows.begin(), rows.end(), fits);
    if (row == rows.end()) return QStringList();
    const QStringList taken = *row;
    rows.erase(row);
    return taken;
  };
  for (const QDomElement& e : elements) {
    QString molId = e.attribute(QStringLiteral("orvixId"));
    const QString drawnAt = e.attribute(QStringLiteral("posIndex"));
    QStringList row;
    if (!molId.isEmpty()) row = takeRow([&](const QStringList& r) { return r.value(0) == molId; });
    if (row.isEmpty())
      row = takeRow([&](const QStringList& r) {
        return (molId.isEmpty() || r.value(0).isEmpty()) && tes::db::samePosition(r.value(1), drawnAt);
      });
    if (row.isEmpty() && molId.isEmpty()) row = takeRow([](const QStringList&) { return true; });
    if (molId.isEmpty()) molId = row.value(0);
    auto* mol = new SdcMol();
    mol->loadDom(molId, e, scene, pos, false, db, texts);
    addChildSdc(mol, true);
    loadedMolecules << mol;
    readMolPositions << (row.isEmpty() ? drawnAt : row.value(1));
    readMolIds << (row.isEmpty() ? molId : row.value(0));
    // A stored complex's molecule drawn without a row: the rows give
    // another complex than the drawing.
    if (row.isEmpty() && !getOrvixId().isEmpty()) unrowedMols << positionedName(molId, drawnAt);
  }
  for (const QStringList& row : rows) unshownMolRows << positionedName(row.value(0), row.value(1));
}

QStringList SdcCpx::unshownBonds() const {
  QStringList named;
  for (const QStringList& row : unshownBondRows)
    named << QStringLiteral("%1 at position \"%2\" with %3 at position \"%4\"")
                 .arg(row.value(1).isEmpty() ? QStringLiteral("(no site id)") : row.value(1), row.value(0),
                      row.value(3).isEmpty() ? QStringLiteral("(no site id)") : row.value(3), row.value(2));
  return named;
}

QStringList SdcCpx::moleculeIdsToStore() {
  const QList<SdcMol*> molecules = getListSdcMol();
  // A copy (another id) names its molecules.
  const bool asLoaded = !molecules.isEmpty() && molecules == loadedMolecules && isTheLoadedComplex();
  QStringList ids;
  for (int i = 0; i < molecules.size(); ++i) ids << (asLoaded ? readMolIds.value(i) : molecules.at(i)->getOrvixId());
  return ids;
}

QStringList SdcCpx::moleculePositionsToStore() {
  const QList<SdcMol*> molecules = getListSdcMol();
  const bool asLoaded = !molecules.isEmpty() && molecules == loadedMolecules;
  QStringList positions;
  for (int i = 0; i < molecules.size(); ++i) {
    // A position read for two molecules names the first: rows name the
    // second by its index, as the editor numbers them. One that cannot be
    // read stays as read (the page names it and saves nothing over it).
    const QString read = asLoaded ? readMolPositions.value(i) : QString();
    const bool keepsRead =
        asLoaded && (tes::db::indexAtPosition(readMolPositions, read) == i || !tes::db::storedPositionNumber(read));
    positions << (keepsRead ? read : QString::number(i));
  }
  return positions;
}

QList<QStringList> SdcCpx::bondRowsToStore() {
  const QStringList positions = moleculePositionsToStore();
  const QList<SdcMol*> molecules = getListSdcMol();
  auto position = [&](SdcBst* site) {
    const int index = static_cast<int>(molecules.indexOf(site->getSdcMol()));
    return positions.value(index, QString::number(index));
  };
  QList<QStringList> bonds;
  for (SdcBstBstCpx* pair : listSdcBstBstCpx) {
    const QList<SdcBst*> sites = pair->getListSdcBst();
    if (sites.size() != 2) {
      tes::diag::line(QStringLiteral("Warning at void CpxEdit::saveCpx() ") + QString::number(sites.size()));
      break;
    }
    bonds.append({position(sites.at(0)), sites.at(0)->getOrvixId(), position(sites.at(1)), sites.at(1)->getOrvixId(),
                  pair->getProperty(SdcKey::annotation)});
  }
  // Rows kept as read belong to the complex they were read from, not a copy.
  return isTheLoadedComplex() ? bonds + unshownBondRows : bonds;
}

void SdcCpx::updateBstBstCpx(TesScene* scene, TesDbSqliteModel* db) {
  const QString id = getOrvixId();
  if (id.isEmpty()) return;
  unshownBondRows.clear();
  for (const QStringList& row : db->cpxGetBstBstList(id)) {
    const QString pos1 = row.value(1), bst1 = row.value(2), pos2 = row.value(3), bst2 = row.value(4);
    SdcBst* s1 = getSdcBstByMolIndex(pos1, bst1);
    SdcBst* s2 = getSdcBstByMolIndex(pos2, bst2);
    if (!(s1 && s2 && s1->isCloseTo(s2))) {
      s1 = getSdcBstByMolIndex(pos2, bst1);
      s2 = getSdcBstByMolIndex(pos1, bst2);
      if (s1 && s2 && s1->isCloseTo(s2)) {
        const QStringList positions = moleculePositionsToStore();
        swapSdcMol(tes::db::indexAtPosition(positions, pos1), tes::db::indexAtPosition(positions, pos2));
      } else {
        // A bond of which a site is gone or the drawing disagrees: not drawn
        // rather than made with a missing site, and its row kept as read.
        tes::diag::line(QStringLiteral("Error found at void SdcCpx::updateBstBstCpx(TesScene * scene) ") +
                        row.join(QLatin1Char(' ')));
        unshownBondRows << row.mid(1, 5);
        continue;
      }
    }
    SdcBstBstCpx* pair = scene->addSdcBstBstCpx(s1, s2);
    if (!pair) continue;
    // The bond's annotation lives only in its row: a bond made without it
    // would store the empty text over it at the next save.
    pair->setProperty(SdcKey::annotation, row.value(5));
    addSdcBstBstCpx(pair);
  }
}

SdcBst* SdcCpx::getSdcBstByMolIndex(const QString& molPosIndex, const QString& bstOrvixId) {
  // As stored: "1.0" is 1, none is 0; molecules stored at 0 and 2 are the complex's first and second.
  const int pos = tes::db::indexAtPosition(moleculePositionsToStore(), molPosIndex);
  if (pos < 0 || pos >= childSdcs.size() || bstOrvixId.isEmpty()) return nullptr;
  for (SdcBst* site : childSdcs.at(pos)->getListSdcBst())
    if (site->getOrvixId() == bstOrvixId) return site;
  return nullptr;
}

void SdcCpx::loadMcpStatesFromDb() {
  for (SdcMcp* mcp : getListSdcMcp()) mcp->loadStatesFromDb();
}

void SdcCpx::loadInfoByFingerPrint() {
  if (!Tes::dbModel) return;
  const QString id = Tes::dbModel->getCpxOrvixIdFromFingerPrint(getFingerPrint());
  const QHash<int, QString> record = id.isEmpty() ? QHash<int, QString>() : Tes::dbModel->cpxHashInfo(id);
  setProperty(SdcKey::orvixId, id);
  setProperty(SdcKey::shortName, record.value(TesDbField::shortName));
  setProperty(SdcKey::states, record.value(TesDbField::states));
  setProperty(SdcKey::annotation, record.value(TesDbField::annotation));
}

bool SdcCpx::saveToDb() {
  if (!Tes::dbModel) return false;
  TesDbSqliteModel& db = *Tes::dbModel;
  if (!isAllConnected()) {
    tes::diag::line(
        QStringLiteral("Warning at bool SdcCpx::saveToDb(), Complex component are not all connected. Can't save."));
    return false;
  }
  const QString fp = getFingerPrint();
  if (fp.isEmpty()) return false;  // a site in two bonds, already reported
  if (getOrvixId().isEmpty()) setProperty(SdcKey::orvixId, TesShare::getNewSdcOrvixId(db, tesSdcType::cpx));
  const QString id = getOrvixId();
  if (id.isEmpty()) return false;
  if (getProperty(SdcKey::shortName).isEmpty()) {
    const QList<SdcMol*> molecules = getListSdcMol();
    QString name = id;
    if (molecules.size() == 1) {
      const QString molName = molecules.first()->getProperty(SdcKey::shortName);
      if (!molName.isEmpty() && molName != molecules.first()->getOrvixId()) name = molName;
    }
    setProperty(SdcKey::shortName, name);
  }
  if (getProperty(SdcKey::fullName).isEmpty()) setProperty(SdcKey::fullName, getProperty(SdcKey::shortName));
  if (db.cpxFingerPrintExists(fp) && db.getCpxOrvixIdFromFingerPrint(fp) != id) {
    tes::diag::line(QStringLiteral("Error found at bool SdcCpx::saveToDb() "));
    return false;
  }

  // One transaction: the complex row, and its molecule and bond rows
  // replaced rather than added to, so a second save leaves the same rows.
  return db.cpxSave(id, getProperty(SdcKey::shortName), getProperty(SdcKey::fullName), getProperty(SdcKey::states),
                    getProperty(SdcKey::annotation), fp, getGraphicsInfo(), getMolCode(), QStringLiteral("0"),
                    moleculeIdsToStore(), bondRowsToStore(), moleculePositionsToStore());
}

QString SdcCpx::getAliasMcpStateCode() {
  sortListMol(true);
  QString code = QStringLiteral("<cpx>");
  const QList<SdcMol*> molecules = getListSdcMol();
  for (int i = 0; i < molecules.size(); ++i) {
    code += QLatin1String("<mol pos=\"") + QString::number(i + 1) + QLatin1String("\">");
    const QList<SdcMcp*> components = molecules.at(i)->getListSdcMcp();
    for (int j = 0; j < components.size(); ++j)
      code += QLatin1String("<mcp pos=\"") + QString::number(j + 1) + QLatin1String("\" states=\"") +
              trimmedStatesOf(components.at(j)) + QLatin1String("\"/>");
    code += QLatin1String("</mol>");
  }
  return code + QLatin1String("</cpx>");
}

bool SdcCpx::loadAliasMcpStateCode(const QString& stateCode) {
  // The code comes from the model file: the checked reader keeps deep
  // nesting and entities away from the DOM parser.
  const QDomDocument doc = TesModelXml::read(stateCode);
  if (doc.isNull()) {
    tes::diag::line(QStringLiteral("Error found at void SdcCpx::loadAliasMcpStateCode(const QString & stateCode) ") +
                    getOrvixId() + QLatin1Char(' ') + getProperty(SdcKey::cpxAliasOrvixId) +
                    QStringLiteral(" unreadable code"));
    return false;
  }
  // Every named component is checked before any tag changes, so a code that
  // does not fit this complex (a stale alias) leaves the drawing as it was.
  struct Entry {
    SdcMcp* mcp;
    QString states;
  };
  QList<Entry> entries;
  for (QDomElement molElt = doc.documentElement().firstChildElement(QStringLiteral("mol")); !molElt.isNull();
       molElt = molElt.nextSiblingElement(QStringLiteral("mol"))) {
    // Positions are 1-based: a missing one, or one that cannot be read
    // (TesModelXml::stateCodeProblem names it), names no part.
    const int molPos = tes::db::storedPositionNumber(molElt.attribute(QStringLiteral("pos"))).value_or(0) - 1;
    Sdc* mol = getChildSdcAt(molPos);
    for (QDomElement mcpElt = molElt.firstChildElement(QStringLiteral("mcp")); !mcpElt.isNull();
         mcpElt = mcpElt.nextSiblingElement(QStringLiteral("mcp"))) {
      const int mcpPos = tes::db::storedPositionNumber(mcpElt.attribute(QStringLiteral("pos"))).value_or(0) - 1;
      Sdc* mcp = mol ? mol->getChildSdcAt(mcpPos) : nullptr;
      if (!mcp || !mcp->toSdcMcp()) {
        tes::diag::line(QStringLiteral("Error found at void SdcCpx::loadAliasMcpStateCode(const QString & stateCode)") +
                        QLatin1Char(' ') + getOrvixId() + QLatin1Char(' ') + getProperty(SdcKey::cpxAliasOrvixId) +
                        QLatin1Char(' ') + (mol ? mol->getOrvixId() : QString()) + QLatin1Char(' ') +
                        QString::number(molPos) + QLatin1Char(' ') + QString::number(mcpPos));
        return false;
      }
      entries.append({mcp->toSdcMcp(), mcpElt.attribute(QStringLiteral("states"))});
    }
  }
  setAllMcpStateMode(2);
  for (const Entry& entry : entries) {
    if (entry.states.isEmpty()) continue;
    entry.mcp->setProperty(SdcKey::states, entry.states);
    TesEllipseItemMcp* ellipse = entry.mcp->getTesEllipseItemMcp();
    if (!ellipse) continue;
    for (QString state : entry.states.split(QLatin1Char(';'))) {
      int mode = 0;
      if (state.endsWith(QLatin1String("(-)"))) {
        mode = 1;
        state.chop(3);
      } else if (state.endsWith(QLatin1String("(0)"))) {
        mode = 2;
        state.chop(3);
      }
      if (TesRectItemMcpSticky* tag = ellipse->getTesRectItemMcpSticky(state)) tag->setStateMode(mode);
    }
  }
  return true;
}

bool SdcCpx::isSameAlias(SdcCpx* other) {
  const QString id = getOrvixId();
  if (id.isEmpty() || id != other->getOrvixId()) return false;
  if (getProperty(SdcKey::cpxState) != other->getProperty(SdcKey::cpxState)) return false;
  return getAliasMcpStateCode() == other->getAliasMcpStateCode();
}

QString SdcCpx::getCpaOrvixId() {
  if (!Tes::dbModel) return QString();
  return Tes::dbModel->cpaGetOrvixId(getOrvixId(), getProperty(SdcKey::cpxState), getAliasMcpStateCode());
}

bool SdcCpx::loadAliasInfoFromDb(bool force) {
  const QString aliasId = getCpaOrvixId();
  QString name;
  if (!aliasId.isEmpty())
    name = tes::entity_texts::cpaRecord(*Tes::dbModel, aliasId, EntityTexts::NoAnnotation).value(TesDbField::alias);
  if (!aliasId.isEmpty() || force) {
    setProperty(SdcKey::cpxAliasOrvixId, aliasId);
    setProperty(SdcKey::cpxAliasName, name);
  }
  return !aliasId.isEmpty();
}

bool SdcCpx::updateAliasToDb() {
  const QString id = getOrvixId();
  const QString aliasId = getProperty(SdcKey::cpxAliasOrvixId);
  if (id.isEmpty() || aliasId.isEmpty() || !Tes::dbModel) return false;
  QString name = getProperty(SdcKey::cpxAliasName);
  if (name.isEmpty()) name = aliasId;
  return Tes::dbModel->cpaInsert(aliasId, name, id, getProperty(SdcKey::cpxState), getAliasMcpStateCode(), QString());
}
