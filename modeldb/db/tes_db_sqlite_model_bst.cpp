// Binding sites of the components of a molecule (table bst). A site names
// its component by molecule and component position.
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"

using namespace tes::db::entity;

bool TesDbSqliteModel::bstInsert(const QString& orvixId, const QString& molOrvixId, const QString& mcpPosIndex,
                                 const QString& posIndex, const QString& shortName, const QString& fullName,
                                 const QString& annotation) {
  return insertOrUpdate(
      *this, QStringLiteral("bst"), orvixId,
      QStringLiteral("Error: multiple records find in table moleculeBindingSite with orvixId ") + orvixId,
      [&] {
        return statement(QStringLiteral("insert into bst (orvixId, molOrvixId, mcpPosIndex, posIndex, shortName, "
                                        "fullName, annotation) values (?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation})
            .run();
      },
      [&] { return bstUpdate(orvixId, molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation); });
}

bool TesDbSqliteModel::bstUpdate(const QString& orvixId, const QString& molOrvixId, const QString& mcpPosIndex,
                                 const QString& posIndex, const QString& shortName, const QString& fullName,
                                 const QString& annotation) {
  return statement(QStringLiteral("update bst set molOrvixId = ?, mcpPosIndex = ?, posIndex = ?, shortName = ?, "
                                  "fullName = ?, %1 where orvixId = ?").arg(annotationAssignment()))
      .bindAll({molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation, orvixId})
      .run();
}

QHash<int, QString> TesDbSqliteModel::bstHashInfo(const QString& orvixId) {
  return entityRecord(
      statement(QStringLiteral("select molOrvixId, mcpPosIndex, posIndex, shortName, fullName, annotation "
                               "from bst where orvixId = ?"))
          .bind(orvixId),
      orvixId,
      {TesDbField::molOrvixId, TesDbField::mcpPosIndex, TesDbField::posIndex, TesDbField::shortName,
       TesDbField::fullName, TesDbField::annotation});
}

QStringList TesDbSqliteModel::bstGetOrvixIdsOfMcpIndex(const QString& molOrvixId, const QString& mcpPosIndex) {
  // The component position is compared as a number: "1.0" is the component at "1".
  QList<QStringList> ofComponent;
  for (const QStringList& site :
       statement(QStringLiteral("select orvixId, posIndex, mcpPosIndex from bst where molOrvixId = ? order by rowid"))
           .bind(molOrvixId)
           .rows())
    if (samePosition(site.value(2), mcpPosIndex)) ofComponent << site;
  const QList<QStringList> sites = inPositionOrder(ofComponent, 1);
  // The editor numbers sites 0, 1, 2, ...; a file with gaps in the
  // positions still lists every site, in position order, and says so.
  // (Distinct sorted positions are 0..n-1 exactly when first and last are.)
  // A position that cannot be read counts as a gap.
  QList<std::optional<int>> positions;
  for (const QStringList& site : sites) {
    const std::optional<int> position = storedPositionNumber(site.value(1));
    if (positions.isEmpty() || positions.last() != position) positions << position;
  }
  if (!positions.isEmpty() && (positions.first() != 0 || positions.last() != positions.size() - 1)) {
    QStringList texts;
    for (const std::optional<int>& position : positions)
      texts << (position ? QString::number(*position) : QStringLiteral("?"));
    TES_WARNING_AT(QStringLiteral("binding site positions of component %1 of molecule %2 have gaps (%3); "
                                  "listing the sites in position order")
                       .arg(mcpPosIndex, molOrvixId, texts.join(QStringLiteral(", "))));
  }
  QStringList ids;
  for (const QStringList& site : sites) ids << site.value(0);
  return ids;
}
