#include "modeldb/db/stored_value_check.h"

#include "modeldb/db/stored_codes.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace tes::db {

namespace {

enum class Kind { position, mapCode, rate, interactionRate, code };

// The texts a column of codes holds: the words Netwright writes, or an
// empty text (and NULL), and what each means for the user told of another.
struct CodeWords {
  const char* what;  // "orientations"
  std::vector<const char*> words;
  const char* empty;  // what an empty text stands for
};

struct CheckedColumn {
  const char* name;
  Kind kind;
  const CodeWords* codes = nullptr;  // for Kind::code
};

const CodeWords kOrientations{"the orientations", {"no", "cis", "trans"}, "none"};
const CodeWords kCategories{"the categories", {kMoleculeCategories.begin(), kMoleculeCategories.end()}, "none"};
const CodeWords kAssocTypes{"the association types", {"2D", "3D", "Intra Complex"}, "none"};
const CodeWords kDissocTypes{"the dissociation types", {"Intra Complex"}, "one between complexes"};
const CodeWords kSameSpecies{"", {"Y", "N"}, "not stated"};

// The columns of one table that hold rates, positions and codes, with the columns
// that name a row of it and the condition that picks the rows of one entity.
struct CheckedTable {
  const char* table;
  const char* rowColumns;
  std::function<QString(const QStringList&)> rowName;  // from the row columns' texts
  std::vector<CheckedColumn> columns;
  const char* ofEntity;  // "where ..." with one placeholder for the entity's id
};

QString orNone(const QString& id, const char* what) {
  return id.isEmpty() ? QStringLiteral("(no %1 id)").arg(QLatin1String(what)) : id;
}

QString rowOfId(const QStringList& ids) { return QStringLiteral("row ") + orNone(ids.value(0), "row"); }

const CheckedTable kMol{"mol",
                        "orvixId",
                        rowOfId,
                        {{"diffCoeff", Kind::rate}, {"category", Kind::code, &kCategories}},
                        "where orvixId = ?"};
const CheckedTable kMcp{"mcp", "orvixId", rowOfId, {{"posIndex", Kind::position}}, "where molOrvixId = ?"};
const CheckedTable kMcpState{
    "mcpState", "mcpOrvixId, state",
    [](const QStringList& ids) {
      return QStringLiteral("the row of component %1 for state \"%2\"").arg(orNone(ids.value(0), "component"),
                                                                              ids.value(1));
    },
    {{"posIndex", Kind::position}},
    "where mcpOrvixId in (select orvixId from mcp where molOrvixId = ?)"};
const CheckedTable kMcpMcp{
    "mcpMcp", "molOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("a row of molecule %1").arg(orNone(ids.value(0), "molecule"));
    },
    {{"mcp1PosIndex", Kind::position}, {"mcp2PosIndex", Kind::position}},
    "where molOrvixId = ?"};
const CheckedTable kBst{"bst",
                        "orvixId",
                        rowOfId,
                        {{"mcpPosIndex", Kind::position}, {"posIndex", Kind::position}},
                        "where molOrvixId = ?"};
const CheckedTable kMli{"mli",
                        "orvixId",
                        rowOfId,
                        {{"assocRate", Kind::interactionRate},
                         {"dissocRate", Kind::interactionRate},
                         {"orientation", Kind::code, &kOrientations}},
                        "where orvixId = ?"};
const CheckedTable kCpxMol{
    "cpxMol", "cpxOrvixId, molOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the row of complex %1 for molecule %2")
          .arg(orNone(ids.value(0), "complex"), orNone(ids.value(1), "molecule"));
    },
    {{"molPosIndex", Kind::position}},
    "where cpxOrvixId = ?"};
const CheckedTable kCpxBstBst{
    "cpxBstBst", "cpxOrvixId, bst1OrvixId, bst2OrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the bond row of complex %1 between sites %2 and %3")
          .arg(orNone(ids.value(0), "complex"), orNone(ids.value(1), "site"), orNone(ids.value(2), "site"));
    },
    {{"bst1MolPosIndex", Kind::position}, {"bst2MolPosIndex", Kind::position}},
    "where cpxOrvixId = ?"};
const CheckedTable kCxi{"cxi",
                        "orvixId",
                        rowOfId,
                        {{"bst1MolPosIndex", Kind::position},
                         {"cpx1MolMapCode", Kind::mapCode},
                         {"bst2MolPosIndex", Kind::position},
                         {"cpx2MolMapCode", Kind::mapCode},
                         {"assocRate", Kind::rate},
                         {"assocType", Kind::code, &kAssocTypes},
                         {"orientation", Kind::code, &kOrientations}},
                        "where orvixId = ?"};
const CheckedTable kCad{"cad",
                        "orvixId",
                        rowOfId,
                        {{"bst1MolPosIndex", Kind::position},
                         {"cpx1MolMapCode", Kind::mapCode},
                         {"cpx2MolMapCode", Kind::mapCode},
                         {"dissocRate", Kind::rate},
                         {"dissocType", Kind::code, &kDissocTypes},
                         {"orientation", Kind::code, &kOrientations}},
                        "where orvixId = ?"};
const CheckedTable kTrn{"trn",
                        "orvixId",
                        rowOfId,
                        {{"toCpxMolMapCode", Kind::mapCode},
                         {"transformationRate", Kind::rate},
                         {"isSameCpxSpecies", Kind::code, &kSameSpecies},
                         {"orientation", Kind::code, &kOrientations}},
                        "where orvixId = ?"};

// "\"up\" is none of the orientations \"no\", \"cis\" and \"trans\" (or an
// empty text for none)"; empty when the text is one of the words.
QString codeProblem(const CodeWords& codes, const QString& text) {
  if (text.isEmpty()) return QString();
  QStringList quoted;
  for (const char* word : codes.words) {
    if (text == QLatin1String(word)) return QString();
    quoted << QLatin1Char('"') + QLatin1String(word) + QLatin1Char('"');
  }
  const QString last = quoted.takeLast();
  const QString list = quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  const QString what = QLatin1String(codes.what);
  return QStringLiteral("\"%1\" is none of %2%3 (or an empty text for %4)")
      .arg(text, what.isEmpty() ? QString() : what + QLatin1Char(' '), list, QLatin1String(codes.empty));
}

QString problemOf(const CheckedColumn& column, const QString& text, bool isNull) {
  switch (column.kind) {
    case Kind::position:
      return positionProblem(text);
    case Kind::mapCode:
      return mapCodeProblem(text);
    case Kind::rate:
      return rateProblem(text, RateColumn::ofNetwork, isNull);
    case Kind::interactionRate:
      return rateProblem(text, RateColumn::ofInteraction, isNull);
    case Kind::code:
      return codeProblem(*column.codes, text);
  }
  return QString();
}

bool isRateKind(Kind kind) { return kind == Kind::rate || kind == Kind::interactionRate; }

// The faults of the table's rows, of one entity when `entityId` is given,
// in stored order; at most `limit` of them.
QList<StoredValueFault> faultsOf(TesDbSqlite& db, const CheckedTable& table, const std::optional<QString>& entityId,
                                 int limit = -1) {
  QStringList columns;
  for (const CheckedColumn& column : table.columns) columns << QLatin1String(column.name);
  const int idCount = QString::fromLatin1(table.rowColumns).split(QLatin1Char(',')).size();
  QString sql = QStringLiteral("select %1, %2 from %3 ")
                    .arg(QLatin1String(table.rowColumns), columns.join(QStringLiteral(", ")),
                         QLatin1String(table.table));
  if (entityId) sql += QLatin1String(table.ofEntity) + QLatin1Char(' ');
  Statement select = db.statement(sql + QStringLiteral("order by rowid"));
  if (entityId) select.bind(*entityId);
  QList<StoredValueFault> faults;
  if (!select.run()) return faults;
  while (select.next() && faults.size() != limit) {
    const QStringList row = select.row();
    for (int c = 0; c < static_cast<int>(table.columns.size()) && faults.size() != limit; ++c) {
      const CheckedColumn& column = table.columns[static_cast<std::size_t>(c)];
      const QString problem =
          problemOf(column, row.value(idCount + c), select.query().value(idCount + c).isNull());
      if (problem.isEmpty()) continue;
      faults << StoredValueFault{QLatin1String(table.table), table.rowName(row.mid(0, idCount)),
                                 QLatin1String(column.name), problem, isRateKind(column.kind)};
    }
  }
  return faults;
}

QList<StoredValueFault> faultsOfEntity(TesDbSqlite& db, std::initializer_list<const CheckedTable*> tables,
                                       const QString& entityId) {
  QList<StoredValueFault> faults;
  for (const CheckedTable* table : tables) faults << faultsOf(db, *table, entityId);
  return faults;
}

}  // namespace

QString StoredValueFault::reason() const {
  return QStringLiteral("table %1, %2, column %3: %4").arg(table, row, column, problem);
}

std::optional<StoredValueFault> StoredValueCheck::firstFaultOfModel() {
  // The neighbour pairs (mcpMcp) only place components in a drawing; the
  // loader does not read them.
  for (const CheckedTable* table :
       {&kMol, &kMcp, &kMcpState, &kBst, &kMli, &kCpxMol, &kCpxBstBst, &kCxi, &kCad, &kTrn}) {
    const QList<StoredValueFault> faults = faultsOf(db_, *table, std::nullopt, 1);
    if (!faults.isEmpty()) return faults.first();
  }
  return std::nullopt;
}

QList<StoredValueFault> StoredValueCheck::ofMolecule(const QString& molOrvixId) {
  return faultsOfEntity(db_, {&kMol, &kMcp, &kMcpState, &kBst, &kMcpMcp}, molOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofInteraction(const QString& mliOrvixId) {
  return faultsOfEntity(db_, {&kMli}, mliOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofComplex(const QString& cpxOrvixId) {
  return faultsOfEntity(db_, {&kCpxMol, &kCpxBstBst}, cpxOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofAssociation(const QString& cxiOrvixId) {
  return faultsOfEntity(db_, {&kCxi}, cxiOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofDissociation(const QString& cadOrvixId) {
  return faultsOfEntity(db_, {&kCad}, cadOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofTransformation(const QString& trnOrvixId) {
  return faultsOfEntity(db_, {&kTrn}, trnOrvixId);
}

}  // namespace tes::db
