// Complexes: the cpx row, the molecule at each position (cpxMol), the bonds
// between sites of those molecules (cpxBstBst), and the queries that start
// from a complex.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <QSet>
#include <QSqlQueryModel>
#include <QVariant>


using tes::db::Statement;
using namespace tes::db::entity;

// Hands insertOrUpdate both ways of writing the same nine values, so cpxSave can call it without
// knowing whether the complex has a row yet. The error text is for an id that more than one row
// carries.
bool TesDbSqliteModel::cpxInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& states, const QString& annotation, const QString& fingerPrint,
                                 const QString& graphicsInfo, const QString& molCode, const QString& ringType) {
  return insertOrUpdate(
      *this, QStringLiteral("cpx"), orvixId,
      QStringLiteral("Error: multiple records find in table complex with orvixId ") + orvixId,
      [&] {
        // The values are bound by position, so the list given to bindAll must keep the order of
        // the column list.
        return statement(QStringLiteral("insert into cpx (orvixId, shortName, fullName, states, annotation, "
                                        "fingerPrint, graphicsInfo, molCode, ringType) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, shortName, fullName, states, annotation, fingerPrint, graphicsInfo, molCode, ringType})
            .run();
      },
      [&] {
        return cpxUpdate(orvixId, shortName, fullName, states, annotation, fingerPrint, graphicsInfo, molCode,
                         ringType);
      });
}

// The id is bound last because its placeholder stands in the where clause. The text from
// annotationAssignment() takes the place of %1 and has to hold exactly one placeholder, for the
// annotation bound fourth. An id without a row changes nothing, which SQL does not count as an
// error.
bool TesDbSqliteModel::cpxUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& states, const QString& annotation, const QString& fingerPrint,
                                 const QString& graphicsInfo, const QString& molCode, const QString& ringType) {
  return statement(QStringLiteral("update cpx set shortName = ?, fullName = ?, states = ?, %1, "
                                  "fingerPrint = ?, graphicsInfo = ?, molCode = ?, ringType = ? where orvixId = ?")
                       .arg(annotationAssignment()))
      .bindAll({shortName, fullName, states, annotation, fingerPrint, graphicsInfo, molCode, ringType, orvixId})
      .run();
}

// Writes the complex row first, then replaces its molecule and bond rows, but only when
// cpxPartsAreStored finds that they differ from what is given. Every step runs before the one
// commit that ends its path, so an early return leaves the work uncommitted.
bool TesDbSqliteModel::cpxSave(const QString& orvixId, const QString& shortName, const QString& fullName,
                               const QString& states, const QString& annotation, const QString& fingerPrint,
                               const QString& graphicsInfo, const QString& molCode, const QString& ringType,
                               const QStringList& molOrvixIds, const QList<QStringList>& bonds,
                               const QStringList& molPositions) {
  // A complex is only meaningful with its molecules and bonds: a failure in
  // any step leaves the complex as it was.
  tes::db::Transaction transaction(connection());
  // Rows that already say what is given stay as they are: a position another
  // program wrote ("1.0", none, one two molecules share) or a bond stored
  // twice is not rewritten by a save that changed nothing of them, and the
  // columns the complex's make-up gives (finger print, molecule code, ring
  // type) keep what is stored, a missing value too.
  const bool partsStored = cpxPartsAreStored(orvixId, molOrvixIds, bonds);
  // Starts with the caller's values; the stored ones replace them only when the parts are
  // unchanged. The order here (finger print, molecule code, ring type) is the order of the select
  // below and of the at() calls in cpxInsert's arguments.
  QStringList madeUp{fingerPrint, molCode, ringType};
  if (partsStored)
    statement(QStringLiteral("select fingerPrint, molCode, ringType from cpx where orvixId = ?"))
        .bind(orvixId)
        .singleRow(&madeUp);
  // The at() calls below need exactly three entries. If the read left any other number, for
  // example because the complex has no row yet, the caller's values are used.
  if (madeUp.size() != 3) madeUp = QStringList{fingerPrint, molCode, ringType};
  if (!cpxInsert(orvixId, shortName, fullName, states, annotation, madeUp.at(0), graphicsInfo, madeUp.at(1),
                 madeUp.at(2)))
    return false;
  // With the parts unchanged only the cpx row was written. The given molPositions were not
  // compared, so the stored positions stay even where the given ones differ.
  if (partsStored) return transaction.commit();
  // What the save writes back as the page showed it keeps its stored form
  // (a value stored missing by a file of an earlier version and written
  // again empty stays missing), and the columns no page writes their values.
  tes::db::StoredValuesKept kept(
      *this, {{QStringLiteral("cpxMol"), QStringLiteral("cpxOrvixId = ?"), {orvixId}, {}},
              {QStringLiteral("cpxBstBst"), QStringLiteral("cpxOrvixId = ?"), {orvixId},
               {QStringLiteral("bst1MolPosIndex"), QStringLiteral("bst1OrvixId"), QStringLiteral("bst2MolPosIndex"),
                QStringLiteral("bst2OrvixId")}}});
  // The old rows are removed as a whole, not matched one by one with the new. This must come after
  // `kept` is set up, which needs the rows still in place, and before the inserts, which would
  // otherwise add to the old ones.
  if (!deleteRecords(QStringLiteral("cpxMol"), QStringLiteral("cpxOrvixId"), orvixId) ||
      !deleteRecords(QStringLiteral("cpxBstBst"), QStringLiteral("cpxOrvixId"), orvixId))
    return false;
  // A molecule without an entry in molPositions gets its 0-based place in the list: with three
  // molecules and positions "0" and "1", the third is stored at "2". An entry that is present is
  // written as given, even an empty one.
  for (int position = 0; position < molOrvixIds.size(); ++position)
    if (!cpxMolInsert(orvixId, molOrvixIds.at(position), molPositions.value(position, QString::number(position))))
      return false;
  // A bond lists position, site, position, site, annotation. A list that is too short gives null
  // strings for the fields it lacks, not an error.
  for (const QStringList& bond : bonds)
    if (!cpxBstBstInsert(orvixId, bond.value(0), bond.value(1), bond.value(2), bond.value(3), bond.value(4)))
      return false;
  // Has to run after the inserts, since it works on the new rows, and before the commit, so that
  // the restored values are saved or dropped together with them.
  if (!kept.restore()) return false;
  return transaction.commit();
}

namespace {

// A molecule's position as a bond names it: the number, or the text as
// stored when it is no position (it names none, and no other text alike).
QString bondEndPosition(const QString& position) {
  // "1" and "1.0" both become 1, so they name the same molecule. A text that is no position, such
  // as x, becomes "x" with its quotes and so cannot equal a number.
  const std::optional<int> number = storedPositionNumber(position);
  return number ? QString::number(*number) : QLatin1Char('"') + position + QLatin1Char('"');
}

// A bond as its row names it: both ends (the molecule's position, the site)
// in either order, and the annotation.
QString bondKey(const QString& position1, const QString& site1, const QString& position2, const QString& site2,
                const QString& annotation) {
  QStringList ends{bondEndPosition(position1) + QLatin1Char('/') + site1,
                   bondEndPosition(position2) + QLatin1Char('/') + site2};
  // Sorting makes the key independent of which end was stored first: site A at "1.0" with site B
  // at "0" gives "0/B 1/A", and so does the same bond written from B to A.
  ends.sort();
  return ends.join(QLatin1Char(' ')) + QLatin1Char('\n') + annotation;
}

}  // namespace

// Tells cpxSave whether the molecule and bond rows can stay untouched. For an id without any rows
// it is true only when no molecules and no bonds are given.
bool TesDbSqliteModel::cpxPartsAreStored(const QString& orvixId, const QStringList& molOrvixIds,
                                         const QList<QStringList>& bonds) {
  // The comparison depends on order and counts repeats: the same molecules in another order are a
  // change, because bonds refer to molecules by position.
  if (cpxGetMolOrvixIdsByPosIndex(orvixId) != molOrvixIds) return false;
  // Sets ignore the order of the bonds and count a bond stored twice as one, so such a duplicate
  // alone does not cause a rewrite.
  QSet<QString> stored, given;
  // Stored rows start with the complex id, which cpxGetBstBstList puts in front, so their fields
  // are 1 to 5 where the given bonds use 0 to 4.
  for (const QStringList& row : cpxGetBstBstList(orvixId))
    stored.insert(bondKey(row.value(1), row.value(2), row.value(3), row.value(4), row.value(5)));
  for (const QStringList& bond : bonds)
    given.insert(bondKey(bond.value(0), bond.value(1), bond.value(2), bond.value(3), bond.value(4)));
  return stored == given;
}

// The columns of the select and the list of field keys are matched by order, so change both
// together. The finger print is not part of this record; cpxGetFingerPrint reads it.
QHash<int, QString> TesDbSqliteModel::cpxHashInfo(const QString& orvixId) {
  return entityRecord(statement(QStringLiteral("select shortName, fullName, states, annotation, graphicsInfo, "
                                               "molCode, ringType from cpx where orvixId = ?"))
                          .bind(orvixId),
                      orvixId,
                      {TesDbField::shortName, TesDbField::fullName, TesDbField::states, TesDbField::annotation,
                       TesDbField::graphicsInfo, TesDbField::molCode, TesDbField::ringType});
}

bool TesDbSqliteModel::cpxDelete(const QString& orvixId) {
  // Molecule and bond rows without their complex row (or the reverse) would
  // be a broken complex: all three go, or none.
  tes::db::Transaction transaction(connection());
  if (!deleteRecords(QStringLiteral("cpxMol"), QStringLiteral("cpxOrvixId"), orvixId) ||
      !deleteRecords(QStringLiteral("cpxBstBst"), QStringLiteral("cpxOrvixId"), orvixId) ||
      !deleteByOrvixId(QStringLiteral("cpx"), orvixId))
    return false;
  // Where no transaction is active there is nothing to commit, and the success of the three
  // deletes is the result.
  return !transaction.isActive() || transaction.commit();
}

bool TesDbSqliteModel::cpxDeleteList(const QStringList& orvixIds) {
  // Each complex is deleted by its own cpxDelete call and no transaction is opened around the
  // list. If the second of three fails, the first is not brought back here and the third is not
  // tried.
  for (const QString& id : orvixIds)
    if (!cpxDelete(id)) return false;
  return true;
}

// A query that fails also gives false, so false does not prove that the finger print is absent.
bool TesDbSqliteModel::cpxFingerPrintExists(const QString& fingerPrint) {
  Statement select = statement(QStringLiteral("select orvixId from cpx where fingerPrint = ?"));
  return select.bind(fingerPrint).run() && select.next();
}

QString TesDbSqliteModel::getCpxOrvixIdFromFingerPrint(const QString& fingerPrint) {
  Statement select = statement(QStringLiteral("select orvixId from cpx where fingerPrint = ?"));
  select.bind(fingerPrint);
  return singleValue(select, QString::fromUtf8(Q_FUNC_INFO));
}

// The complex's own row is left out, so one being edited does not clash with itself. A failed
// query gives false, which reads as not unique.
bool TesDbSqliteModel::cpxIsUniqueFingerPrint(const QString& orvixId, const QString& fingerPrint) {
  Statement select = statement(QStringLiteral("select orvixId from cpx where fingerPrint = ? and orvixId <> ?"));
  return select.bind(fingerPrint).bind(orvixId).run() && !select.next();
}

QString TesDbSqliteModel::cpxGetFingerPrint(const QString& orvixId) {
  Statement select = statement(QStringLiteral("select fingerPrint from cpx where orvixId = ?"));
  select.bind(orvixId);
  return singleValue(select, QString::fromUtf8(Q_FUNC_INFO));
}

QStringList TesDbSqliteModel::cpxGetOrvixIdsOfMolCode(const QString& molCode) {
  // An empty code would otherwise match every complex stored with an empty code.
  if (molCode.isEmpty()) return {};
  return statement(QStringLiteral("select distinct orvixId from cpx where molCode = ?")).bind(molCode).firstColumn();
}

QStringList TesDbSqliteModel::cpxGetOrvixIdsOfSameMolCode(const QString& orvixId, bool includeSelf) {
  if (orvixId.isEmpty()) return {};
  // In SQL a null never equals a null, so ifnull turns a missing code into an empty one. Complexes
  // without a code therefore count as having the same code here, while cpxGetOrvixIdsOfMolCode
  // returns none for an empty code.
  QStringList ids = statement(QStringLiteral("select distinct other.orvixId from cpx other, cpx self "
                                             "where self.orvixId = ? and ifnull(other.molCode, '') = ifnull(self.molCode, '')"))
                        .bind(orvixId)
                        .firstColumn();
  // The self row always matches itself in the join, so it is taken out afterwards.
  if (!includeSelf) ids.removeAll(orvixId);
  return ids;
}

QList<QStringList> TesDbSqliteModel::cpxGetList() {
  return statement(QStringLiteral("select distinct orvixId, shortName from cpx")).rows();
}

// The model is created without a parent, so the caller has to delete it or give it one. The header
// numbers follow the column order of the select.
QSqlQueryModel* TesDbSqliteModel::cpxGetQueryModel() {
  auto* model = new QSqlQueryModel();
  model->setQuery(QStringLiteral("select orvixId, shortName, fullName from cpx"), connection());
  model->setHeaderData(0, Qt::Horizontal, QStringLiteral("TessID"));
  model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Short Name"));
  model->setHeaderData(2, Qt::Horizontal, QStringLiteral("Full Name"));
  return model;
}

// Adds one row without looking for another molecule at the same position; cpxSave clears the old
// rows first.
bool TesDbSqliteModel::cpxMolInsert(const QString& cpxOrvixId, const QString& molOrvixId, const QString& molPosIndex) {
  return statement(QStringLiteral("insert into cpxMol (cpxOrvixId, molOrvixId, molPosIndex) values (?, ?, ?)"))
      .bindAll({cpxOrvixId, molOrvixId, molPosIndex})
      .run();
}

// Gives no sign of a failed delete. cpxSave and cpxDelete call deleteRecords themselves because
// they have to stop on one.
void TesDbSqliteModel::cpxMolDelete(const QString& cpxOrvixId) {
  deleteRecords(QStringLiteral("cpxMol"), QStringLiteral("cpxOrvixId"), cpxOrvixId);
}

bool TesDbSqliteModel::cpxBstBstInsert(const QString& cpxOrvixId, const QString& bst1MolPosIndex,
                                       const QString& bst1OrvixId, const QString& bst2MolPosIndex,
                                       const QString& bst2OrvixId, const QString& annotation) {
  return statement(QStringLiteral("insert into cpxBstBst (cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, "
                                  "bst2OrvixId, annotation) values (?, ?, ?, ?, ?, ?)"))
      .bindAll({cpxOrvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, bst2OrvixId, annotation})
      .run();
}

void TesDbSqliteModel::cpxBstBstDelete(const QString& cpxOrvixId) {
  deleteRecords(QStringLiteral("cpxBstBst"), QStringLiteral("cpxOrvixId"), cpxOrvixId);
}

// Ordering by rowid gives the rows a fixed starting order before inPositionOrder arranges them by
// the position in column 1.
QList<QStringList> TesDbSqliteModel::cpxGetMolRows(const QString& cpxOrvixId) {
  return inPositionOrder(
      statement(QStringLiteral("select molOrvixId, molPosIndex from cpxMol where cpxOrvixId = ? order by rowid"))
          .bind(cpxOrvixId)
          .rows(),
      1);
}

// The place in this list is the rank, not always the stored position: molecules stored at 0 and 2
// come back at places 0 and 1. A molecule that occurs twice is listed twice; cpxGetMolOrvixIds
// lists it once.
QStringList TesDbSqliteModel::cpxGetMolOrvixIdsByPosIndex(const QString& cpxOrvixId) {
  QStringList ids;
  for (const QStringList& row : cpxGetMolRows(cpxOrvixId)) ids << row.value(0);
  return ids;
}

QStringList TesDbSqliteModel::cpxGetMolOrvixIds(const QString& cpxOrvixId) {
  return uniqueIds(cpxGetMolOrvixIdsByPosIndex(cpxOrvixId));
}

// Positions are compared as numbers, as every reader of a position reads
// them: "1.0" is the molecule at "1".
QString TesDbSqliteModel::cpxGetMolOrvixIdAtIndex(const QString& cpxOrvixId, int index) {
  return singleValueAtPosition(cpxGetMolRows(cpxOrvixId), QString::number(index), errorFoundAt(Q_FUNC_INFO));
}

// Takes the position as text, as bond rows hold it, where cpxGetMolOrvixIdAtIndex takes a number.
// It runs its own query instead of using cpxGetMolRows so that it can order the error lines
// itself.
QString TesDbSqliteModel::getMolOrvixIdFromMolPosIndex_Cpx(const QString& cpxOrvixId, const QString& molPosIndex) {
  Statement select =
      statement(QStringLiteral("select molOrvixId, molPosIndex from cpxMol where cpxOrvixId = ? order by rowid"));
  // A failure is reported as this lookup's error first, then the query's lines.
  if (!select.bind(cpxOrvixId).runQuietly()) {
    tes::diag::line(errorFoundAt(Q_FUNC_INFO));
    tes::diag::queryError(select.sql(), select.errorText());
    return QString();
  }
  // The rows have the shape singleValueAtPosition is given elsewhere: molecule id, then position.
  QList<QStringList> rows;
  while (select.next()) rows << select.row();
  return singleValueAtPosition(rows, molPosIndex, errorFoundAt(Q_FUNC_INFO));
}

QString TesDbSqliteModel::cpxGetCpxOrvixIdOfSingleMol(const QString& molOrvixId) {
  // A complex holds one molecule exactly when it has one molecule row (its
  // second may be stored at "1.0" or at 2).
  Statement select = statement(QStringLiteral(
      "select cpxOrvixId from cpxMol where cpxOrvixId in (select cpxOrvixId from cpxMol where molOrvixId = ?) "
      "group by cpxOrvixId having count(*) = 1"));
  // The inner select finds the complexes that contain the molecule, and the outer one counts all
  // their molecule rows. Filtering the outer rows by molecule would count 1 for A in a complex of
  // A and B; here it counts 2 and is left out, as is a complex of A with A.
  select.bind(molOrvixId);
  return singleValue(select, errorFoundAt(Q_FUNC_INFO) + QStringLiteral(": multipe cpx id found."));
}

QList<QStringList> TesDbSqliteModel::cpxGetBstBstList(const QString& cpxOrvixId) {
  QList<QStringList> rows = statement(QStringLiteral("select bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, "
                                                     "bst2OrvixId, annotation from cpxBstBst where cpxOrvixId = ?"))
                                .bind(cpxOrvixId)
                                .rows();
  // Puts the complex id at 0, which moves the positions to 1 and 3, the sites to 2 and 4 and the
  // annotation to 5. Callers read the fields by these numbers.
  for (QStringList& row : rows) row.prepend(cpxOrvixId);
  return rows;
}

QStringList TesDbSqliteModel::cpxGetCpaOrvixIds(const QString& cpxOrvixId) {
  // Without this, an empty id would match aliases whose complex id is stored empty.
  if (cpxOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct orvixId from cpxAlias where cpxOrvixId = ?"))
      .bind(cpxOrvixId)
      .firstColumn();
}

bool TesDbSqliteModel::cpxHasCpa(const QString& cpxOrvixId) { return !cpxGetCpaOrvixIds(cpxOrvixId).isEmpty(); }

// Reaches the transitions through the aliases of the complex, on either side. One that leads from
// one alias of the complex to another matches twice in the join, and distinct lists it once.
QStringList TesDbSqliteModel::cpxGetTrnOrvixIds(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct trn.orvixId from cpxAlias, trn where cpxAlias.cpxOrvixId = ? and "
                                  "(trn.fromCpxAliasOrvixId = cpxAlias.orvixId or "
                                  "trn.toCpxAliasOrvixId = cpxAlias.orvixId)"))
      .bind(cpxOrvixId)
      .firstColumn();
}

// An alias counts in any of the three roles, so the rules that form the complex are found along
// with those that use it up.
QStringList TesDbSqliteModel::cpxGetCaiOrvixIds(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct cxi.orvixId from cpxAlias, cxi where cpxAlias.cpxOrvixId = ? and "
                                  "(cxi.cpxAlias1OrvixId = cpxAlias.orvixId or "
                                  "cxi.cpxAlias2OrvixId = cpxAlias.orvixId or "
                                  "cxi.cpxAliasResultOrvixId = cpxAlias.orvixId)"))
      .bind(cpxOrvixId)
      .firstColumn();
}

// Covers the source alias and both other alias columns, so a rule is found whether the complex is
// what it splits or one of the parts.
QStringList TesDbSqliteModel::cpxGetCadOrvixIds(const QString& cpxOrvixId) {
  if (cpxOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select distinct cad.orvixId from cpxAlias, cad where cpxAlias.cpxOrvixId = ? and "
                                  "(cad.cpxAliasSrcOrvixId = cpxAlias.orvixId or "
                                  "cad.cpxAliasR1OrvixId = cpxAlias.orvixId or "
                                  "cad.cpxAliasR2OrvixId = cpxAlias.orvixId)"))
      .bind(cpxOrvixId)
      .firstColumn();
}

QStringList TesDbSqliteModel::cpxGetMliOrvixIds(const QString& cpxOrvixId) {
  QStringList ids;
  for (const QStringList& bond : cpxGetBstBstList(cpxOrvixId)) {
    // Fields 2 and 4 are the two sites of the bond. A pair without an interaction gives an empty
    // id and is skipped, and several bonds of the same kind give one entry.
    const QString interaction = mliGetOrvixIdOfBstPair(bond.value(2), bond.value(4));
    if (!interaction.isEmpty()) ids << interaction;
  }
  return uniqueIds(ids);
}

// One membrane-associated molecule is enough, and the search stops there. A complex without
// molecule rows gives false.
bool TesDbSqliteModel::cpxIsMembraneAssociated(const QString& cpxOrvixId) {
  for (const QString& molOrvixId : cpxGetMolOrvixIdsByPosIndex(cpxOrvixId))
    if (molIsMembraneAssociated(molOrvixId)) return true;
  return false;
}
