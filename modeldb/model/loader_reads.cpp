/*
 * Gives model loading a read-only view of the database: single records as hashes from field key to
 * text, and relations between objects as lists. The HashInfo methods and cpxGraphicsInfo() each
 * name a table and its columns and leave the query to record(), which binds the id. The remaining
 * methods pass their arguments on to the database object db_ unchanged. Nothing is cached here, so
 * each call reads the current state of the database.
 */
#include "modeldb/model/loader_reads.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QStringList>
#include <QVector>

namespace tes::model {

namespace F = TesDbField;

// Reads one row by its id. Each pair joins a column name to the key under which its text is filed,
// so {"shortName", F::shortName} puts that column's text under F::shortName. Table and column
// names go into the SQL text as they are and must be fixed names from the code; only the id is
// bound.
QHash<int, QString> LoaderReads::record(const char* table, const QString& orvixId,
                                        std::initializer_list<std::pair<const char*, int>> columns) const {
  // An empty id refers to no record, so no query is made. Callers can pass on the result of a
  // failed id lookup without testing it.
  if (orvixId.isEmpty()) return {};
  QStringList names;
  QVector<int> keys;
  // Both lists grow in the same step, which keeps column n of the select matched with key n.
  for (const auto& [name, key] : columns) {
    names << QLatin1String(name);
    keys << key;
  }
  QHash<int, QString> found =
      db_.statement(QStringLiteral("select %1 from %2 where orvixId = ?")
                        .arg(names.join(QStringLiteral(", ")), QLatin1String(table)))
          .bind(orvixId)
          .record(keys);
  // The id is not among the selected columns and is added from the argument. This happens only
  // when a row was found: otherwise a missing record would come back as a hash with just an id,
  // and callers could no longer test for an empty one.
  if (!found.isEmpty()) found.insert(F::orvixId, orvixId);
  return found;
}

QStringList LoaderReads::getOrvixIdList(const QString& table) const { return db_.getOrvixIdList(table); }

QHash<int, QString> LoaderReads::bstHashInfo(const QString& orvixId) const {
  return record("bst", orvixId,
                {{"shortName", F::shortName}, {"posIndex", F::posIndex}, {"mcpPosIndex", F::mcpPosIndex}});
}

QHash<int, QString> LoaderReads::mcpHashInfo(const QString& orvixId) const {
  return record("mcp", orvixId, {{"shortName", F::shortName}, {"location", F::location}});
}

QHash<int, QString> LoaderReads::molHashInfo(const QString& orvixId) const {
  return record("mol", orvixId,
                {{"shortName", F::shortName},
                 {"diffCoeff", F::diffCoeff},
                 {"category", F::category},
                 {"memAssocStatus", F::memAssocStatus}});
}

// Leaves out graphicsInfo, which cpxGraphicsInfo() reads on its own when it is needed.
QHash<int, QString> LoaderReads::cpxHashInfo(const QString& orvixId) const {
  return record("cpx", orvixId, {{"shortName", F::shortName}, {"states", F::states}});
}

// The table is cpxAlias, although the method's prefix is cpa. The hash has the alias under
// F::alias and no F::shortName.
QHash<int, QString> LoaderReads::cpaHashInfo(const QString& orvixId) const {
  return record("cpxAlias", orvixId,
                {{"alias", F::alias},
                 {"cpxOrvixId", F::cpxOrvixId},
                 {"cpxState", F::cpxState},
                 {"mcpStateCode", F::mcpStateCode}});
}

// Reads the table cxi, not one named after the method. The two sides have separate columns
// numbered 1 and 2, and the result alias has its own key.
QHash<int, QString> LoaderReads::caiHashInfo(const QString& orvixId) const {
  return record("cxi", orvixId,
                {{"cpxAlias1OrvixId", F::cpxAlias1OrvixId},
                 {"bst1OrvixId", F::bst1OrvixId},
                 {"bst1MolPosIndex", F::bst1MolPosIndex},
                 {"cpx1MolMapCode", F::cpx1MolMapCode},
                 {"cpxAlias2OrvixId", F::cpxAlias2OrvixId},
                 {"bst2OrvixId", F::bst2OrvixId},
                 {"bst2MolPosIndex", F::bst2MolPosIndex},
                 {"cpx2MolMapCode", F::cpx2MolMapCode},
                 {"assocRate", F::assocRate},
                 {"assocType", F::assocType},
                 {"cpxAliasResultOrvixId", F::cpxAliasResultOrvixId},
                 {"orientation", F::orientation}});
}

// Several keys, such as F::bst1OrvixId and F::orientation, also occur in the hash of
// caiHashInfo(). A hash doesn't say which table it came from, so the caller has to keep track of
// that.
QHash<int, QString> LoaderReads::cadHashInfo(const QString& orvixId) const {
  return record("cad", orvixId,
                {{"cpxAliasSrcOrvixId", F::cpxAliasSrcOrvixId},
                 {"bst1OrvixId", F::bst1OrvixId},
                 {"bst1MolPosIndex", F::bst1MolPosIndex},
                 {"cpxAliasR1OrvixId", F::cpxAliasR1OrvixId},
                 {"cpx1MolMapCode", F::cpx1MolMapCode},
                 {"cpxAliasR2OrvixId", F::cpxAliasR2OrvixId},
                 {"cpx2MolMapCode", F::cpx2MolMapCode},
                 {"dissocRate", F::dissocRate},
                 {"dissocType", F::dissocType},
                 {"orientation", F::orientation}});
}

// The values are text here as in the other records, including isSameCpxSpecies and
// transformationRate; converting them is up to the caller.
QHash<int, QString> LoaderReads::trnHashInfo(const QString& orvixId) const {
  return record("trn", orvixId,
                {{"fromCpxAliasOrvixId", F::fromCpxAliasOrvixId},
                 {"toCpxAliasOrvixId", F::toCpxAliasOrvixId},
                 {"toCpxMolMapCode", F::toCpxMolMapCode},
                 {"transformationRate", F::transformationRate},
                 {"isSameCpxSpecies", F::isSameCpxSpecies},
                 {"orientation", F::orientation}});
}

// Works in two steps: the database finds the id of the mli record for the pair, then record()
// reads it. If the lookup gives an empty id, the result is an empty hash. Otherwise F::orvixId
// holds the id that was found, so the caller needn't look it up again.
QHash<int, QString> LoaderReads::mliHashInfoOfBstPair(const QString& bstA, const QString& bstB) const {
  return record("mli", db_.mliGetOrvixIdOfBstPair(bstA, bstB),
                {{"orientation", F::orientation}, {"assocRate", F::assocRate}, {"dissocRate", F::dissocRate}});
}

// Gives an empty text both when there is no such record and when its column is empty.
QString LoaderReads::cpxGraphicsInfo(const QString& orvixId) const {
  return record("cpx", orvixId, {{"graphicsInfo", F::graphicsInfo}}).value(F::graphicsInfo);
}

QStringList LoaderReads::bstGetPartnerBstOrvixIds(const QString& bstOrvixId) const {
  return db_.bstGetPartnerBstOrvixIds(bstOrvixId);
}

QStringList LoaderReads::mcpGetStateNames(const QString& mcpOrvixId) const { return db_.mcpGetStateNames(mcpOrvixId); }

QStringList LoaderReads::mcpGetBstOrvixIds(const QString& mcpOrvixId) const { return db_.mcpGetBstOrvixIds(mcpOrvixId); }

QStringList LoaderReads::molGetMcpOrvixIdsByIndex(const QString& molOrvixId) const {
  return db_.molGetMcpOrvixIdsByIndex(molOrvixId);
}

// Rows come as plain lists, so a cell is known by its position and not by a field key. A change to
// the column order in the database method reaches the callers through here.
QList<QStringList> LoaderReads::cpxGetMolRows(const QString& cpxOrvixId) const { return db_.cpxGetMolRows(cpxOrvixId); }

// Goes by another name in the database class, cpxGetBondSites().
QList<QStringList> LoaderReads::cpxGetBstBstList(const QString& cpxOrvixId) const {
  return db_.cpxGetBondSites(cpxOrvixId);
}

QStringList LoaderReads::cpxGetBstPartners(const QString& cpxOrvixId, const QString& bstOrvixId,
                                           const QString& molPosIndex) const {
  return db_.cpxGetBstPartners(cpxOrvixId, bstOrvixId, molPosIndex);
}

QString LoaderReads::getCpxOrvixIdFromAlias(const QString& orvixId) const { return db_.getCpxOrvixIdFromAlias(orvixId); }

// Takes the same four texts in the same order as cpxMapMolPosIndex() below, so the compiler can't
// notice if one is called in place of the other or if two ids are swapped.
QString LoaderReads::cpxMapMolPosIndexAcrossBond(const QString& sourceCpxOrvixId, const QString& bstOrvixId,
                                                 const QString& molPosIndex, const QString& targetCpxOrvixId) const {
  return db_.cpxMapMolPosIndexAcrossBond(sourceCpxOrvixId, bstOrvixId, molPosIndex, targetCpxOrvixId);
}

QString LoaderReads::cpxMapMolPosIndex(const QString& sourceCpxOrvixId, const QString& bstOrvixId,
                                       const QString& molPosIndex, const QString& targetCpxOrvixId) const {
  return db_.cpxMapMolPosIndex(sourceCpxOrvixId, bstOrvixId, molPosIndex, targetCpxOrvixId);
}

}  // namespace tes::model
