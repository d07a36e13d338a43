// Molecules (table mol): the save, the record, the lists, what refers to a
// molecule, and the deletion of a molecule with the rows that hang on it.
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/stored_codes.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQueryModel>
#include <Qt>

using tes::db::Statement;
using namespace tes::db::entity;

// Saves a molecule row, by insert or by molUpdate, depending on what the table already holds for
// the id. The parts of the molecule in other tables are not written here.
bool TesDbSqliteModel::insertMol(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& category, const QString& diffCoeff, const QString& type,
                                 const QString& memAssocStatus, const QString& annotation, const QString& color,
                                 const QString& graphicsInfo) {
  return insertOrUpdate(
      *this, QStringLiteral("mol"), orvixId,
      QStringLiteral("Error found at bool TesSqlite::insertMol: ") +
          QStringLiteral(" multiple records find in table mol with orvixId ") + orvixId,
      [&] {
        // Ten columns, ten placeholders and ten values, matched by position alone.
        return statement(QStringLiteral("insert into mol (orvixId, shortName, fullName, category, diffCoeff, type, "
                                        "memAssocStatus, annotation, color, graphicsInfo) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, shortName, fullName, category, diffCoeff, type, memAssocStatus, annotation, color,
                      graphicsInfo})
            .run();
      },
      [&] {
        return molUpdate(orvixId, shortName, fullName, category, diffCoeff, type, memAssocStatus, annotation, color,
                         graphicsInfo);
      });
}

// The column that %1 brings in must carry one placeholder, as annotation is bound seventh, between
// memAssocStatus and color. The id comes last because the where clause ends the statement.
bool TesDbSqliteModel::molUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& category, const QString& diffCoeff, const QString& type,
                                 const QString& memAssocStatus, const QString& annotation, const QString& color,
                                 const QString& graphicsInfo) {
  return statement(QStringLiteral("update mol set shortName = ?, fullName = ?, category = ?, diffCoeff = ?, "
                                  "type = ?, memAssocStatus = ?, %1, color = ?, graphicsInfo = ? "
                                  "where orvixId = ?").arg(annotationAssignment()))
      .bindAll({shortName, fullName, category, diffCoeff, type, memAssocStatus, annotation, color, graphicsInfo,
                orvixId})
      .run();
}

// The keys must stand in the order of the selected columns, since a value gets its key by
// position. The id is passed separately as it is not among the columns.
QHash<int, QString> TesDbSqliteModel::molHashInfo(const QString& orvixId) {
  return entityRecord(
      statement(QStringLiteral("select shortName, fullName, category, diffCoeff, type, memAssocStatus, annotation, "
                               "color, graphicsInfo from mol where orvixId = ?"))
          .bind(orvixId),
      orvixId,
      {TesDbField::shortName, TesDbField::fullName, TesDbField::category, TesDbField::diffCoeff, TesDbField::type,
       TesDbField::memAssocStatus, TesDbField::annotation, TesDbField::color, TesDbField::graphicsInfo});
}

// The record is checked first, so a molecule that is not found counts as not associated and its
// missing codes are never interpreted. Status and category are both needed for the decision.
bool TesDbSqliteModel::molIsMembraneAssociated(const QString& orvixId) {
  const QHash<int, QString> record = molHashInfo(orvixId);
  return !record.isEmpty() && tes::db::isMembraneAssociated(record.value(TesDbField::memAssocStatus),
                                                            record.value(TesDbField::category));
}

QList<QStringList> TesDbSqliteModel::molGetList() {
  return statement(QStringLiteral("select distinct orvixId, shortName from mol")).rows();
}

// The model is created without a parent and the caller takes ownership. It is returned even when
// the query could not run, so a caller cannot tell failure from a null pointer.
QSqlQueryModel* TesDbSqliteModel::molGetQueryModel() {
  auto* model = new QSqlQueryModel();
  const QString sql = QStringLiteral("select orvixId, shortName, fullName, type, graphicsInfo from mol");
  // Without an open connection Qt would run the statement on its default one.
  const QSqlDatabase db = connection();
  if (db.isValid() && db.isOpen()) {
    model->setQuery(sql, db);
    if (model->lastError().isValid()) tes::diag::queryError(sql, model->lastError().text());
  } else {
    tes::diag::queryError(sql, QStringLiteral("Driver not loaded"));
  }
  const QStringList headers = {QStringLiteral("TessID"), QStringLiteral("Short Name"), QStringLiteral("Full Name"),
                               QStringLiteral("Type"), QStringLiteral("Graphics Info")};
  // Has to come after setQuery: QSqlQueryModel accepts a header only for a column that its query
  // has. The titles follow the order of the selected columns.
  for (int section = 0; section < headers.size(); ++section)
    model->setHeaderData(section, Qt::Horizontal, headers.at(section), Qt::EditRole);
  return model;
}

QStringList TesDbSqliteModel::molGetBstOrvixIds(const QString& orvixId) {
  // Runs for an empty id too: sites without a molecule are listed then.
  return uniqueIds(statement(QStringLiteral("select orvixId from bst where molOrvixId = ?")).bind(orvixId).firstColumn(),
                   true);
}

// The molecule may be either partner, hence the two bindings of one id. An interaction of the
// molecule with itself meets both conditions but is still a single row.
QStringList TesDbSqliteModel::molGetMliOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct orvixId from mli where mol1OrvixId = ? or mol2OrvixId = ?"))
                       .bind(orvixId)
                       .bind(orvixId)
                       .firstColumn());
}

// A complex that contains the molecule several times has several cpxMol rows, and the distinct
// reduces them to one id.
QStringList TesDbSqliteModel::molGetCpxOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(
      statement(QStringLiteral("select distinct cpxOrvixId from cpxMol where molOrvixId = ?")).bind(orvixId).firstColumn());
}

// Aliases do not list molecules, so the path runs from the molecule through cpxMol to the complex
// and from there to every alias of it.
QStringList TesDbSqliteModel::molGetCpaOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cpxAlias.orvixId from cpxAlias, cpxMol "
                                            "where cpxMol.molOrvixId = ? and cpxAlias.cpxOrvixId = cpxMol.cpxOrvixId"))
                       .bind(orvixId)
                       .firstColumn());
}

// Extends the path of molGetCpaOrvixIds to the rules that start or end at one of those aliases.
// The brackets around the or are needed: and binds tighter, so without them the second alternative
// would escape the molecule condition.
QStringList TesDbSqliteModel::molGetTrnOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct trn.orvixId from cpxAlias, cpxMol, trn "
                                            "where cpxMol.molOrvixId = ? and cpxAlias.cpxOrvixId = cpxMol.cpxOrvixId "
                                            "and (trn.fromCpxAliasOrvixId = cpxAlias.orvixId "
                                            "or trn.toCpxAliasOrvixId = cpxAlias.orvixId)"))
                       .bind(orvixId)
                       .firstColumn());
}

// A cxi row counts when the molecule is in the complex of either numbered alias or of the result.
// One that matches through several aliases is listed once.
QStringList TesDbSqliteModel::molGetCaiOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cxi.orvixId from cpxAlias, cpxMol, cxi "
                                            "where cpxMol.molOrvixId = ? and cpxAlias.cpxOrvixId = cpxMol.cpxOrvixId "
                                            "and (cxi.cpxAlias1OrvixId = cpxAlias.orvixId "
                                            "or cxi.cpxAlias2OrvixId = cpxAlias.orvixId "
                                            "or cxi.cpxAliasResultOrvixId = cpxAlias.orvixId)"))
                       .bind(orvixId)
                       .firstColumn());
}

// Works like molGetCaiOrvixIds, with the source, R1 and R2 aliases of cad in place of the cxi
// columns.
QStringList TesDbSqliteModel::molGetCadOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cad.orvixId from cpxAlias, cpxMol, cad "
                                            "where cpxMol.molOrvixId = ? and cpxAlias.cpxOrvixId = cpxMol.cpxOrvixId "
                                            "and (cad.cpxAliasSrcOrvixId = cpxAlias.orvixId "
                                            "or cad.cpxAliasR1OrvixId = cpxAlias.orvixId "
                                            "or cad.cpxAliasR2OrvixId = cpxAlias.orvixId)"))
                       .bind(orvixId)
                       .firstColumn());
}

// Membership in a complex or a part in an interaction is enough. The second query is skipped when
// the first has already decided. Binding sites and components do not count, as molDelete removes
// them along with the molecule.
bool TesDbSqliteModel::molIsUsed(const QString& orvixId) {
  if (orvixId.isEmpty()) return false;
  if (!molGetCpxOrvixIds(orvixId).isEmpty()) return true;
  return !molGetMliOrvixIds(orvixId).isEmpty();
}

// Runs one query for each side the molecule can be stored on and merges the rows. The inner joins
// leave out an interaction when one of its molecule or site rows is missing.
QList<QStringList> TesDbSqliteModel::molGetMliDetailList(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  // Each statement puts the given molecule and its site first: interaction
  // id, short and full name, own molecule and site names, partner molecule
  // and site names, own molecule id, own site id.
  Statement asPartner1 = statement(QStringLiteral(
      "select mli.orvixId, mli.shortName, mli.fullName, m1.shortName, b1.shortName, m2.shortName, b2.shortName, "
      "m1.orvixId, b1.orvixId "
      "from mli inner join mol m1 on m1.orvixId = mli.mol1OrvixId inner join mol m2 on m2.orvixId = mli.mol2OrvixId "
      "inner join bst b1 on b1.orvixId = mli.bst1OrvixId inner join bst b2 on b2.orvixId = mli.bst2OrvixId "
      "where mli.mol1OrvixId = ?"));
  // The same joins as above with m1, b1 and m2, b2 exchanged in the select list, so that the own
  // side comes first here too. The two column lists must stay mirror images, because the merge
  // below reads both by the same positions.
  Statement asPartner2 = statement(QStringLiteral(
      "select mli.orvixId, mli.shortName, mli.fullName, m2.shortName, b2.shortName, m1.shortName, b1.shortName, "
      "m2.orvixId, b2.orvixId "
      "from mli inner join mol m1 on m1.orvixId = mli.mol1OrvixId inner join mol m2 on m2.orvixId = mli.mol2OrvixId "
      "inner join bst b1 on b1.orvixId = mli.bst1OrvixId inner join bst b2 on b2.orvixId = mli.bst2OrvixId "
      "where mli.mol2OrvixId = ?"));
  // Keyed by interaction, own molecule and own site: an interaction of a
  // molecule with itself is listed once per own site.
  QMap<QString, QStringList> rows;
  for (Statement* select : {&asPartner1, &asPartner2}) {
    // A failure in either query discards everything, so the caller never receives the interactions
    // of one side as if they were the full list.
    if (!select->bind(orvixId).run()) return {};
    while (select->next()) {
      const QStringList row = select->row();
      rows.insert(row.value(0) + row.value(7) + row.value(8), row);
    }
  }
  // QMap hands its values out in key order, so the list is sorted by the text of the joined ids
  // and not by name.
  return rows.values();
}

bool TesDbSqliteModel::molDeleteBsts(const QString& orvixId) {
  return statement(QStringLiteral("delete from bst where molOrvixId = ?")).bind(orvixId).run();
}

// Keeps the listed sites and removes the molecule's others: with S1, S2 and S3 stored and S2 kept,
// S1 and S3 go. An empty list keeps nothing, so it becomes a plain molDeleteBsts.
bool TesDbSqliteModel::molDeleteBstsExcept(const QString& orvixId, const QStringList& keptBstOrvixIds) {
  if (keptBstOrvixIds.isEmpty()) return molDeleteBsts(orvixId);
  // The rowid is fetched along with the id so that each deletion hits exactly the row that was
  // examined, even if an id occurs more than once.
  Statement select = statement(QStringLiteral("select rowid, orvixId from bst where molOrvixId = ?"));
  if (!select.bind(orvixId).run()) return false;
  // All rows are read before the first deletion, because SQLite does not define what a running
  // select returns once rows of its table are being deleted.
  QList<QStringList> sites;
  while (select.next()) sites << select.row();
  for (const QStringList& site : sites)
    if (!keptBstOrvixIds.contains(site.value(1)) &&
        !statement(QStringLiteral("delete from bst where rowid = ?")).bind(site.value(0)).run())
      return false;
  return true;
}

bool TesDbSqliteModel::molDeleteMcpMcps(const QString& orvixId) {
  return statement(QStringLiteral("delete from mcpmcp where molOrvixId = ?")).bind(orvixId).run();
}

namespace {

// The part tables a molecule's save writes anew.
bool isPartTable(const QString& table) { return table == QLatin1String("mcp") || table == QLatin1String("bst"); }

}  // namespace

// Collects the parts whose annotation is null as opposed to empty text. Ask before the parts are
// rewritten and pass the result to keepAnnotationsMissing afterwards. A table name cannot be bound
// as a value and is put into the SQL text, hence the check against the two known tables.
QStringList TesDbSqliteModel::molPartsWithoutAnnotation(const QString& table, const QString& orvixId) {
  if (!isPartTable(table)) return {};
  return statement(QStringLiteral("select orvixId from %1 where molOrvixId = ? and annotation is null").arg(table))
      .bind(orvixId)
      .firstColumn();
}

// Turns an empty annotation back into null for the given ids. The condition annotation = ''
// protects a text that has been entered meanwhile. An unknown table is refused even when the list
// is empty.
bool TesDbSqliteModel::keepAnnotationsMissing(const QString& table, const QStringList& orvixIds) {
  if (!isPartTable(table)) return false;
  for (const QString& id : orvixIds)
    if (!statement(QStringLiteral("update %1 set annotation = null where orvixId = ? and annotation = ''").arg(table))
             .bind(id)
             .run())
      return false;
  return true;
}

// Each row has three fields: the table's name as a tag, the id and the state. A state row needs
// both the component id and the state to be found again; for a site the third field is left empty
// to fit the union. keepPositionsMissing reads this layout.
QList<QStringList> TesDbSqliteModel::molPartsWithoutPosition(const QString& orvixId) {
  return statement(QStringLiteral("select 'mcpState', mcpOrvixId, state from mcpState where posIndex is null and "
                                  "mcpOrvixId in (select orvixId from mcp where molOrvixId = ?) "
                                  "union all select 'bst', orvixId, '' from bst where molOrvixId = ? and "
                                  "posIndex is null"))
      .bind(orvixId)
      .bind(orvixId)
      .rows();
}

// Counterpart of molPartsWithoutPosition, to be run after the parts are written again. A position
// that is no longer empty is left alone.
bool TesDbSqliteModel::keepPositionsMissing(const QList<QStringList>& parts) {
  for (const QStringList& part : parts) {
    // The tag selects the statement; any tag other than mcpState is handled as a site.
    const bool state = part.value(0) == QLatin1String("mcpState");
    Statement update = statement(
        state ? QStringLiteral("update mcpState set posIndex = null where mcpOrvixId = ? and state = ? and posIndex = ''")
              : QStringLiteral("update bst set posIndex = null where orvixId = ? and posIndex = ''"));
    update.bind(part.value(1));
    // The site statement has one placeholder and the state statement two, so the state is bound
    // for the latter alone.
    if (state) update.bind(part.value(2));
    if (!update.run()) return false;
  }
  return true;
}

// Finds the states through the mcp rows, so it has to run while those still exist.
bool TesDbSqliteModel::molDeleteMcpStates(const QString& orvixId) {
  // Every component of the molecule, also those that share a position (the
  // position-ordered list keeps only one of them).
  return statement(QStringLiteral("delete from mcpState where mcpOrvixId in "
                                  "(select orvixId from mcp where molOrvixId = ?)"))
      .bind(orvixId)
      .run();
}

// States go before components, since molDeleteMcpStates looks them up through the components. Both
// steps share one transaction, and a failed step returns before the commit.
bool TesDbSqliteModel::molDeleteMcps(const QString& orvixId) {
  tes::db::Transaction transaction(connection());
  if (!molDeleteMcpStates(orvixId)) return false;
  if (!statement(QStringLiteral("delete from mcp where molOrvixId = ?")).bind(orvixId).run()) return false;
  // Without an active transaction there is nothing to commit here, and the result rests on the two
  // deletions alone.
  return !transaction.isActive() || transaction.commit();
}

bool TesDbSqliteModel::molDelete(const QString& orvixId) {
  // All or nothing: a failed step leaves the molecule with every row it had.
  // Interactions, complex memberships and icons are the caller's (it deletes
  // only a molecule that molIsUsed calls unused).
  tes::db::Transaction transaction(connection());
  // The chain stops at the first step that fails. molDeleteMcps clears the states again itself and
  // then finds none left. The molecule's own row goes after its parts.
  const bool deleted = molDeleteBsts(orvixId) && molDeleteMcpMcps(orvixId) && molDeleteMcpStates(orvixId) &&
                       molDeleteMcps(orvixId) && deleteByOrvixId(QStringLiteral("mol"), orvixId) &&
                       dbrDelete(QStringLiteral("mol"), orvixId);
  // Commits only when every step succeeded; a failed commit makes the whole deletion count as
  // failed.
  return deleted && (!transaction.isActive() || transaction.commit());
}
