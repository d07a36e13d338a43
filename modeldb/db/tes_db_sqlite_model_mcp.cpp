// Components of a molecule (table mcp), their states (mcpState) and the
// neighbour pairs of components (mcpMcp).
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

using tes::db::Statement;
using namespace tes::db::entity;

// Stores the components of molecules with their states and neighbour pairs, and reads them back in
// position order. States refer to a component by its id, while neighbour pairs and binding sites
// refer to it by molecule and position. Positions are kept as text, so the ordered readers fetch
// rows by rowid and leave ordering and comparing to shared helpers that work on numbers. For a
// component, insertOrUpdate is handed both an insert and a call to mcpUpdate, so writing a known
// id need not be an error.
bool TesDbSqliteModel::mcpInsert(const QString& orvixId, const QString& molOrvixId, const QString& posIndex,
                                 const QString& shortName, const QString& fullName, const QString& location,
                                 const QString& annotation) {
  return insertOrUpdate(
      *this, QStringLiteral("mcp"), orvixId,
      QStringLiteral("Error: multiple records find in table moleculeComponent with orvixId ") + orvixId,
      [&] {
        return statement(QStringLiteral("insert into mcp (orvixId, molOrvixId, posIndex, shortName, fullName, "
                                        "location, annotation) values (?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, molOrvixId, posIndex, shortName, fullName, location, annotation})
            .run();
      },
      [&] { return mcpUpdate(orvixId, molOrvixId, posIndex, shortName, fullName, location, annotation); });
}

// Only the mcp row changes. Pairs in mcpmcp and sites in bst name the component by position, so
// after a new posIndex they no longer point to it unless the caller rewrites them as well.
bool TesDbSqliteModel::mcpUpdate(const QString& orvixId, const QString& molOrvixId, const QString& posIndex,
                                 const QString& shortName, const QString& fullName, const QString& location,
                                 const QString& annotation) {
  // Seven values are bound but the text shows six placeholders: the fragment put in for %1 has to
  // bring exactly one, for the annotation, just before the id.
  return statement(QStringLiteral("update mcp set molOrvixId = ?, posIndex = ?, shortName = ?, fullName = ?, "
                                  "location = ?, %1 where orvixId = ?").arg(annotationAssignment()))
      .bindAll({molOrvixId, posIndex, shortName, fullName, location, annotation, orvixId})
      .run();
}

QHash<int, QString> TesDbSqliteModel::mcpHashInfo(const QString& orvixId) {
  // The id is not among the selected columns; it is passed separately, and the field list matches
  // the columns in order.
  return entityRecord(
      statement(QStringLiteral("select molOrvixId, posIndex, shortName, fullName, location, annotation "
                               "from mcp where orvixId = ?"))
          .bind(orvixId),
      orvixId,
      {TesDbField::molOrvixId, TesDbField::posIndex, TesDbField::shortName, TesDbField::fullName,
       TesDbField::location, TesDbField::annotation});
}

// Each row is the id followed by its position, the layout valuesInPositionOrder is given here and
// in mcpGetBstOrvixIds.
QStringList TesDbSqliteModel::molGetMcpOrvixIdsByIndex(const QString& molOrvixId) {
  return valuesInPositionOrder(
      statement(QStringLiteral("select orvixId, posIndex from mcp where molOrvixId = ? order by rowid"))
          .bind(molOrvixId)
          .rows());
}

QString TesDbSqliteModel::molGetMcpOrvixIdAtIndex(const QString& molOrvixId, int index) {
  // Compared as a number, as every reader of a position reads it: "1.0" is position 1.
  return singleValueAtPosition(
      statement(QStringLiteral("select orvixId, posIndex from mcp where molOrvixId = ? order by rowid"))
          .bind(molOrvixId)
          .rows(),
      QString::number(index),
      QStringLiteral("Error found at QString\tTesDbSqliteModel::molGetMcpOrvixIdAtIndex("
                     "const QString & molOrvixId, int index)"));
}

QStringList TesDbSqliteModel::mcpGetBstOrvixIds(const QString& mcpOrvixId) {
  // A site names its component by molecule and position, not by id; the
  // positions are compared as numbers ("1.0" is the component at "1").
  const QList<QStringList> sites =
      statement(QStringLiteral("select bst.orvixId, bst.posIndex, bst.mcpPosIndex, mcp.posIndex from bst, mcp "
                               "where mcp.orvixId = ? and mcp.molOrvixId = bst.molOrvixId order by bst.rowid"))
          .bind(mcpOrvixId)
          .rows();
  // The join returns every site of the molecule, with the site's component position in column 2
  // and the component's own in column 3. For a component at "1", sites naming "1.0", "2" and "1"
  // leave the first and third. Columns 0 and 1 remain the site's id and position for the ordering
  // below.
  QList<QStringList> ofComponent;
  for (const QStringList& site : sites)
    if (samePosition(site.value(2), site.value(3))) ofComponent << site;
  return valuesInPositionOrder(ofComponent);
}

// False means either that no such state is stored or that the query failed.
bool TesDbSqliteModel::mcpStateExists(const QString& mcpOrvixId, const QString& state) {
  Statement select = statement(QStringLiteral("select mcpOrvixId from mcpState where mcpOrvixId = ? and state = ?"));
  return select.bind(mcpOrvixId).bind(state).run() && select.next();
}

// Nothing here updates a stored state, so changing its position or colour means calling
// mcpDeleteStates and inserting the component's states again.
bool TesDbSqliteModel::mcpStateInsert(const QString& mcpOrvixId, const QString& state, const QString& posIndex,
                                      const QString& color) {
  // Each state name once per component; an existing state keeps its position and colour.
  if (mcpStateExists(mcpOrvixId, state)) return false;
  return statement(QStringLiteral("insert into mcpState (mcpOrvixId, state, posIndex, color) values (?, ?, ?, ?)"))
      .bindAll({mcpOrvixId, state, posIndex, color})
      .run();
}

QList<QStringList> TesDbSqliteModel::mcpGetStateList(const QString& mcpOrvixId) {
  // The trailing 1 is the column holding posIndex; it has to move if the select list changes.
  return inPositionOrder(
      statement(QStringLiteral("select state, posIndex, color from mcpState where mcpOrvixId = ? order by rowid"))
          .bind(mcpOrvixId)
          .rows(),
      1);
}

// Reads and orders the rows just as mcpGetStateList does, so the name at an index belongs to the
// row at the same index there.
QStringList TesDbSqliteModel::mcpGetStateNames(const QString& mcpOrvixId) {
  QStringList names;
  for (const QStringList& row :
       inPositionOrder(statement(QStringLiteral("select state, posIndex from mcpState where mcpOrvixId = ? "
                                                "order by rowid"))
                           .bind(mcpOrvixId)
                           .rows(),
                       1))
    names << row.value(0);
  return names;
}

bool TesDbSqliteModel::mcpDeleteStates(const QString& mcpOrvixId) {
  return deleteRecords(QStringLiteral("mcpState"), QStringLiteral("mcpOrvixId"), mcpOrvixId);
}

// Turns the positions into plain decimal text, so 2 is stored as "2"; the text overload stores
// what it is given unchanged.
bool TesDbSqliteModel::mcpMcpInsert(const QString& molOrvixId, int mcp1PosIndex, int mcp2PosIndex) {
  return mcpMcpInsert(molOrvixId, QString::number(mcp1PosIndex), QString::number(mcp2PosIndex));
}

// Adds one row per call, in the order given, without checking that the pair is new or that
// components exist at these positions.
bool TesDbSqliteModel::mcpMcpInsert(const QString& molOrvixId, const QString& mcp1PosIndex,
                                    const QString& mcp2PosIndex) {
  return statement(QStringLiteral("insert into mcpmcp (molOrvixId, mcp1PosIndex, mcp2PosIndex) values (?, ?, ?)"))
      .bindAll({molOrvixId, mcp1PosIndex, mcp2PosIndex})
      .run();
}

// Each pair is filed under its first position only: a row 1, 2 is found under 1 and not under 2,
// so a caller looking for all neighbours has to check both sides. Repeated rows stay repeated in
// the multi-hash.
QMultiHash<int, int> TesDbSqliteModel::molGetMcpMcpPairs(const QString& molOrvixId) {
  QMultiHash<int, int> pairs;
  const QList<QStringList> rows =
      statement(QStringLiteral("select mcp1PosIndex, mcp2PosIndex from mcpmcp where molOrvixId = ?"))
          .bind(molOrvixId)
          .rows();
  // A pair naming a position that cannot be read links no component.
  for (const QStringList& row : rows) {
    const std::optional<int> first = storedPositionNumber(row.value(0));
    const std::optional<int> second = storedPositionNumber(row.value(1));
    // Both optionals are tested before either is dereferenced, so one unreadable side drops the
    // whole pair.
    if (first && second) pairs.insert(*first, *second);
  }
  return pairs;
}

// Gives the stored texts untouched in rowid order, including pairs that molGetMcpMcpPairs leaves
// out because a position cannot be read as a number.
QList<QStringList> TesDbSqliteModel::molGetMcpMcpRows(const QString& molOrvixId) {
  return statement(QStringLiteral("select mcp1PosIndex, mcp2PosIndex from mcpmcp where molOrvixId = ? order by rowid"))
      .bind(molOrvixId)
      .rows();
}
