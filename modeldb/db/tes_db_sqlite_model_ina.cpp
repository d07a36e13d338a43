// Initial assignments (tables ina, inaCpt, inaCpa): named sets of starting
// concentrations of complex aliases in a compartment, kept for the export.
#include "common/diagnostics.h"
#include "modeldb/db/stored_values_kept.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/transaction.h"

#include <algorithm>
#include <optional>

using tes::db::Statement;

namespace {

// Stores named initial assignments as one ina row plus child rows in inaCpt and inaCpa that point
// back to it through inaOrvixId. A change goes through inaReplace, which deletes the old rows and
// inserts the new ones inside one transaction. The single inserts and the two child deletes open
// no transaction, so a caller that combines them has to hold one. Failures travel up as false, and
// the readers that take an id answer an empty id with an empty result.
QStringList sortedAscending(QStringList ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Deletes the initial assignment but for its concentrations of the complex
// aliases given: those rows stay as they are.
bool deleteAssignmentKeeping(TesDbSqliteModel& db, const QString& orvixId, const QStringList& cpaOrvixIds) {
  // One placeholder per id keeps the ids bound as values instead of pasted into the SQL: two ids
  // give "not in (?, ?)".
  QStringList placeholders;
  for (qsizetype i = 0; i < cpaOrvixIds.size(); ++i) placeholders << QStringLiteral("?");
  // In SQL a null compared through "not in" yields null, not true, so without ifnull a row lacking
  // its alias id would survive the delete. The && chain stops at the first failure and nothing
  // here undoes the earlier deletes; that is left to the transaction inaReplace holds.
  return db.statement(QStringLiteral("delete from inaCpa where inaOrvixId = ? and ifnull(cpaOrvixId, '') not in (%1)")
                          .arg(placeholders.join(QStringLiteral(", "))))
             .bind(orvixId)
             .bindAll(cpaOrvixIds)
             .run() &&
         db.inaCptDelete(orvixId) && db.deleteRecords(QStringLiteral("ina"), QStringLiteral("orvixId"), orvixId);
}

}  // namespace

// Refuses an id that is already stored, so inaReplace has to delete the old assignment before it
// calls this.
bool TesDbSqliteModel::inaInsert(const QString& orvixId, const QString& name, const QString& maxComplexSize,
                                 const QString& annotation) {
  // A stored assignment is changed by replacing it, never by updating it.
  if (recordCount(QStringLiteral("ina"), orvixId) != 0) return false;
  return statement(QStringLiteral("insert into ina (orvixId, name, maxComplexSize, annotation) values (?, ?, ?, ?)"))
      .bindAll({orvixId, name, maxComplexSize, annotation})
      .run();
}

// An empty oldOrvixId makes this a plain insert. With two different ids the old assignment is
// deleted whole and the new one holds only what is passed in; unshownCpaOrvixIds counts only when
// both ids are equal.
bool TesDbSqliteModel::inaReplace(const QString& oldOrvixId, const QString& orvixId, const QString& name,
                                  const QString& maxComplexSize, const QString& annotation,
                                  const QList<InaCompartment>& compartments,
                                  const QList<InaConcentration>& concentrations,
                                  const QStringList& unshownCpaOrvixIds) {
  // Every early return below leaves before commit. inaDelete opens a Transaction of its own on the
  // same connection while this one is open, so a replace depends on the class allowing that.
  tes::db::Transaction transaction(connection());
  if (!transaction.isActive()) return false;
  // A record written anew under its own id is its rows as read plus what
  // the caller writes: every column this program does not declare keeps its
  // value, and so does every value written back as it was shown (the row of
  // an alias no longer chosen goes whole). Its compartment gets a new id, so
  // the record's compartment rows pair off in the order stored.
  const bool sameId = !oldOrvixId.isEmpty() && oldOrvixId == orvixId;
  const QStringList ids{oldOrvixId};
  std::optional<tes::db::StoredValuesKept> kept;
  if (sameId) {
    // The old rows have to be read here, before the deletes below remove them. The last entry of
    // each set names the column by which old and new rows are matched: concentrations by alias,
    // compartments by the assignment id they all share.
    kept.emplace(*this, QList<tes::db::StoredValuesKept::Rows>{
                            {QStringLiteral("ina"), QStringLiteral("orvixId = ?"), ids, {QStringLiteral("orvixId")}},
                            {QStringLiteral("inaCpt"), QStringLiteral("inaOrvixId = ?"), ids,
                             {QStringLiteral("inaOrvixId")}},
                            {QStringLiteral("inaCpa"), QStringLiteral("inaOrvixId = ?"), ids,
                             {QStringLiteral("cpaOrvixId")}}});
    if (!kept->isRead()) return false;
  }
  // The concentrations the caller could not show stay as stored.
  if (sameId && !unshownCpaOrvixIds.isEmpty()) {
    // With aliases a, b and c stored and c unshown, the rows of a and b go and c stays. The caller
    // then passes only a and b, because inaCpaInsert does not look for an existing row and would
    // add a second one for c.
    if (!deleteAssignmentKeeping(*this, oldOrvixId, unshownCpaOrvixIds)) return false;
  } else if (!oldOrvixId.isEmpty() && !inaDelete(oldOrvixId)) {
    return false;
  }
  // If the new id differs from the old one and already belongs to another assignment, this fails
  // and the replace ends uncommitted.
  if (!inaInsert(orvixId, name, maxComplexSize, annotation)) return false;
  for (const InaCompartment& compartment : compartments)
    if (!inaCptInsert(orvixId, compartment.cptOrvixId, compartment.name, compartment.annotation)) return false;
  for (const InaConcentration& concentration : concentrations)
    if (!inaCpaInsert(orvixId, concentration.cpaOrvixId, concentration.concentration, concentration.unitType,
                      concentration.annotation))
      return false;
  // Runs after the inserts, since it needs the new rows in place, and before the commit, so that a
  // failed restore also abandons the replace.
  if (kept && !kept->restore()) return false;
  return transaction.commit();
}

QStringList TesDbSqliteModel::inaGetOrvixIds() {
  // The query sets no order, so callers should not rely on one.
  return statement(QStringLiteral("select distinct orvixId from ina")).firstColumn();
}

// Returns the whole ina record keyed by TesDbField, not just the name. An empty id, a failed query
// and an unknown id all give an empty hash.
QHash<int, QString> TesDbSqliteModel::inaGetName(const QString& orvixId) {
  QHash<int, QString> record;
  if (orvixId.isEmpty()) return record;
  Statement select = statement(QStringLiteral("select name, maxComplexSize, annotation from ina where orvixId = ?"));
  if (!select.bind(orvixId).run() || !select.next()) return record;
  record.insert(TesDbField::orvixId, orvixId);
  record.insert(TesDbField::name, select.text(0));
  record.insert(TesDbField::maxComplexSize, select.text(1));
  record.insert(TesDbField::annotation, select.text(2));
  // A second row means the id is not unique. The record is then emptied, so the caller sees the
  // same result as for a missing id and only the diagnostic tells them apart.
  if (select.next()) {
    TES_ERROR_AT(QStringLiteral("more than one name found to orvixId ") + orvixId);
    record.clear();
  }
  return record;
}

bool TesDbSqliteModel::inaDelete(const QString& orvixId) {
  // The three tables go together: a failure part-way leaves the assignment whole.
  tes::db::Transaction transaction(connection());
  if (!transaction.isActive()) return false;
  // The child rows go before the ina row they refer to, and the first failure skips the commit.
  if (!inaCpaDelete(orvixId) || !inaCptDelete(orvixId) ||
      !deleteRecords(QStringLiteral("ina"), QStringLiteral("orvixId"), orvixId))
    return false;
  return transaction.commit();
}

bool TesDbSqliteModel::inaCpaDelete(const QString& inaOrvixId) {
  return deleteRecords(QStringLiteral("inaCpa"), QStringLiteral("inaOrvixId"), inaOrvixId);
}

bool TesDbSqliteModel::inaCptDelete(const QString& inaOrvixId) {
  return deleteRecords(QStringLiteral("inaCpt"), QStringLiteral("inaOrvixId"), inaOrvixId);
}

// Values are stored as the text given: neither the number nor the unit is checked, and a repeated
// alias is not refused here.
bool TesDbSqliteModel::inaCpaInsert(const QString& inaOrvixId, const QString& cpaOrvixId,
                                    const QString& concentration, const QString& unitType,
                                    const QString& annotation) {
  return statement(QStringLiteral("insert into inaCpa (inaOrvixId, cpaOrvixId, concentration, unitType, annotation) "
                                  "values (?, ?, ?, ?, ?)"))
      .bindAll({inaOrvixId, cpaOrvixId, concentration, unitType, annotation})
      .run();
}

QStringList TesDbSqliteModel::inaGetCpaOrvixIds(const QString& inaOrvixId) {
  if (inaOrvixId.isEmpty()) return {};
  // The order is that of plain text, so "10" comes before "9"; it does not depend on how the rows
  // are stored.
  return sortedAscending(statement(QStringLiteral("select distinct cpaOrvixId from inaCpa where inaOrvixId = ?"))
                             .bind(inaOrvixId)
                             .firstColumn());
}

// The field list follows the order of the selected columns, so a column added to one must be added
// at the same place in the other.
QHash<int, QString> TesDbSqliteModel::inaCpaHashInfo(const QString& inaOrvixId, const QString& cpaOrvixId) {
  if (inaOrvixId.isEmpty() || cpaOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select inaOrvixId, cpaOrvixId, concentration, unitType, annotation from inaCpa "
                                  "where inaOrvixId = ? and cpaOrvixId = ?"))
      .bind(inaOrvixId)
      .bind(cpaOrvixId)
      .record({TesDbField::inaOrvixId, TesDbField::cpaOrvixId, TesDbField::concentration, TesDbField::unitType,
               TesDbField::annotation});
}

bool TesDbSqliteModel::inaCptInsert(const QString& inaOrvixId, const QString& cptOrvixId, const QString& name,
                                    const QString& annotation) {
  return statement(QStringLiteral("insert into inaCpt (inaOrvixId, cptOrvixId, name, annotation) values (?, ?, ?, ?)"))
      .bindAll({inaOrvixId, cptOrvixId, name, annotation})
      .run();
}

QHash<int, QString> TesDbSqliteModel::inaCptHashInfo(const QString& inaOrvixId, const QString& cptOrvixId) {
  if (inaOrvixId.isEmpty() || cptOrvixId.isEmpty()) return {};
  return statement(QStringLiteral("select inaOrvixId, cptOrvixId, name, annotation from inaCpt "
                                  "where inaOrvixId = ? and cptOrvixId = ?"))
      .bind(inaOrvixId)
      .bind(cptOrvixId)
      .record({TesDbField::inaOrvixId, TesDbField::cptOrvixId, TesDbField::name, TesDbField::annotation});
}

QStringList TesDbSqliteModel::inaGetCptOrvixIds(const QString& inaOrvixId) {
  if (inaOrvixId.isEmpty()) return {};
  return sortedAscending(statement(QStringLiteral("select distinct cptOrvixId from inaCpt where inaOrvixId = ?"))
                             .bind(inaOrvixId)
                             .firstColumn());
}
