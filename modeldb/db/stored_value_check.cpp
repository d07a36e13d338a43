#include "modeldb/db/stored_value_check.h"

#include "modeldb/db/model_schema.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace tes::db {

namespace {

// The tables whose rows the programs read, with the columns that name a row
// and the condition that picks the rows of one entity. What each column may
// hold comes from the model file's declared table (model_schema.h).
struct CheckedTable {
  const char* table;
  const char* rowColumns;
  std::function<QString(const QStringList&)> rowName;  // from the row columns' texts
  const char* ofEntity;  // "where ..." with one placeholder for the entity's id
};

QString orNone(const QString& id, const char* what) {
  return id.isEmpty() ? QStringLiteral("(no %1 id)").arg(QLatin1String(what)) : id;
}

QString rowOfId(const QStringList& ids) { return QStringLiteral("row ") + orNone(ids.value(0), "row"); }

const CheckedTable kMol{"mol", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kMcp{"mcp", "orvixId", rowOfId, "where molOrvixId = ?"};
const CheckedTable kMcpState{
    "mcpState", "mcpOrvixId, state",
    [](const QStringList& ids) {
      return QStringLiteral("the row of component %1 for state \"%2\"").arg(orNone(ids.value(0), "component"),
                                                                              ids.value(1));
    },
    "where mcpOrvixId in (select orvixId from mcp where molOrvixId = ?)"};
const CheckedTable kMcpMcp{
    "mcpMcp", "molOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("a row of molecule %1").arg(orNone(ids.value(0), "molecule"));
    },
    "where molOrvixId = ?"};
const CheckedTable kBst{"bst", "orvixId", rowOfId, "where molOrvixId = ?"};
const CheckedTable kMli{"mli", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kCpx{"cpx", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kCpxMol{
    "cpxMol", "cpxOrvixId, molOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the row of complex %1 for molecule %2")
          .arg(orNone(ids.value(0), "complex"), orNone(ids.value(1), "molecule"));
    },
    "where cpxOrvixId = ?"};
const CheckedTable kCpxBstBst{
    "cpxBstBst", "cpxOrvixId, bst1OrvixId, bst2OrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the bond row of complex %1 between sites %2 and %3")
          .arg(orNone(ids.value(0), "complex"), orNone(ids.value(1), "site"), orNone(ids.value(2), "site"));
    },
    "where cpxOrvixId = ?"};
const CheckedTable kCpxAlias{"cpxAlias", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kCxi{"cxi", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kCad{"cad", "orvixId", rowOfId, "where orvixId = ?"};
const CheckedTable kTrn{"trn", "orvixId", rowOfId, "where orvixId = ?"};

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

bool isRateKind(ValueKind kind) { return kind == ValueKind::rate || kind == ValueKind::interactionRate; }

// One stored row as the check reads it: every declared column's text, and
// whether it is NULL.
struct StoredRow {
  QHash<QString, QString> texts;
  QSet<QString> nulls;
  QString operator[](const char* column) const { return texts.value(QLatin1String(column)); }
};

class RowChecker {
 public:
  explicit RowChecker(TesDbSqliteModel& db) : db_(db) {}

  // Why the row's value of the column cannot be read; empty when it can.
  QString problemOf(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    const QString text = row[rule.column];
    const bool isNull = row.nulls.contains(QLatin1String(rule.column));
    switch (rule.kind) {
      case ValueKind::position:
        return positionProblem(text);
      case ValueKind::mapCode:
        return mapCodeProblem(text);
      case ValueKind::rate:
        return rateProblem(text, RateColumn::ofNetwork, isNull);
      case ValueKind::interactionRate:
        return rateProblem(text, RateColumn::ofInteraction, isNull);
      case ValueKind::code:
        return codeProblem(*rule.words, text);
      case ValueKind::name:
        return rule.unique == Unique::inTable ? nameProblem(table, rule, row) : QString();
      case ValueKind::stateCode:
        return stateCodeProblem(text, row["cpxOrvixId"]);
      default:
        return QString();
    }
  }

 private:
  // A name another row of the table has as well. The row's select tells
  // whether its name is shared (kSharedName), so that the name itself is
  // read only then: a name may be long, and the page reads it once.
  QString nameProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    if (row[rule.column] != QLatin1String("1")) return QString();
    const QString rowId = row.texts.value(QStringLiteral("rowid"));
    const QString name = db_.statement(QStringLiteral("select %1 from %2 where rowid = cast(? as integer)")
                                           .arg(QLatin1String(rule.column), table))
                             .bind(rowId)
                             .firstColumn()
                             .value(0);
    const QStringList others =
        db_.statement(QStringLiteral("select orvixId from %1 where %2 = ? and rowid <> cast(? as integer) "
                                     "order by rowid")
                          .arg(table, QLatin1String(rule.column)))
            .bind(name)
            .bind(rowId)
            .firstColumn();
    if (others.isEmpty()) return QString();
    return QStringLiteral("\"%1\" is also the name of row %2, and the names of the table are unique")
        .arg(name, orNone(others.first(), "row"));
  }

  // An entry of a component's state list that names another state than the
  // component's at its place: the programs read the entries by place.
  QString stateCodeProblem(const QString& code, const QString& complexId) {
    if (code.isEmpty() || !TesModelXml::stateCodeProblem(code).isEmpty()) return QString();
    const QList<QStringList> molecules = db_.cpxGetMolRows(complexId);
    const QDomDocument document = TesModelXml::read(code);
    int n = 0;
    for (const auto& [molPos, molElement] :
         TesModelXml::childrenByPosition(document.documentElement(), QStringLiteral("mol"))) {
      if (n >= molecules.size()) break;
      const QStringList components = db_.molGetMcpOrvixIdsByIndex(molecules.at(n).value(0));
      int r = 0;
      for (const auto& [mcpPos, mcpElement] : TesModelXml::childrenByPosition(molElement, QStringLiteral("mcp"))) {
        if (r >= components.size()) break;
        const QString list = mcpElement.attribute(QStringLiteral("states"));
        const QStringList names = db_.mcpGetStateNames(components.at(r));
        const QStringList entries = list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
        for (int k = 0; k < entries.size(); ++k) {
          const QString state = TesModelXml::stateEntryName(entries.at(k));
          if (k < names.size() && state == names.at(k)) continue;
          const QString has = k < names.size() ? QStringLiteral("its state at that place is \"%1\"").arg(names.at(k))
                                               : QStringLiteral("it has %1 state(s)").arg(names.size());
          return QStringLiteral("the states \"%1\" of component %2 (molecule %3 of complex %4) name \"%5\" at "
                                "place %6, but %7")
              .arg(list, components.at(r), molecules.at(n).value(0), complexId, state)
              .arg(k + 1)
              .arg(has);
        }
        ++r;
      }
      ++n;
    }
    return QString();
  }

  TesDbSqliteModel& db_;
};

bool isChecked(const ColumnRule& rule) {
  switch (rule.kind) {
    case ValueKind::position:
    case ValueKind::mapCode:
    case ValueKind::rate:
    case ValueKind::interactionRate:
    case ValueKind::code:
    case ValueKind::stateCode:
      return true;
    case ValueKind::name:
      return rule.unique != Unique::no;
    default:
      return false;
  }
}

// The faults of the table's rows, of one entity when `entityId` is given,
// in stored order; at most `limit` of them.
QList<StoredValueFault> faultsOf(TesDbSqliteModel& db, const CheckedTable& table,
                                 const std::optional<QString>& entityId, int limit = -1) {
  const QString tableName = QLatin1String(table.table);
  // The checked columns and those a check reads beside them; never a whole
  // annotation or drawing, which may hold megabytes.
  // A unique name's column is selected as whether its name is shared.
  QStringList columns{QStringLiteral("rowid")};
  QStringList selected = columns;
  for (const ColumnRule& rule : ModelSchema::rules(tableName)) {
    if (!isChecked(rule) && rule.kind != ValueKind::rowId && qstrcmp(rule.column, "cpxOrvixId") != 0) continue;
    const QString column = QLatin1String(rule.column);
    columns << column;
    selected << (rule.kind == ValueKind::name
                     ? QStringLiteral("%1 in (select %1 from %2 where %1 <> '' group by %1 having count(*) > 1)")
                           .arg(column, tableName)
                     : column);
  }
  const int idCount = QString::fromLatin1(table.rowColumns).split(QLatin1Char(',')).size();
  QString sql = QStringLiteral("select %1, %2 from %3 ")
                    .arg(QLatin1String(table.rowColumns), selected.join(QStringLiteral(", ")), tableName);
  if (entityId) sql += QLatin1String(table.ofEntity) + QLatin1Char(' ');
  Statement select = db.statement(sql + QStringLiteral("order by rowid"));
  if (entityId) select.bind(*entityId);
  QList<StoredValueFault> faults;
  if (!select.run()) return faults;
  RowChecker checker(db);
  while (select.next() && faults.size() != limit) {
    const QStringList texts = select.row();
    StoredRow row;
    for (int c = 0; c < columns.size(); ++c) {
      row.texts.insert(columns.at(c), texts.value(idCount + c));
      if (select.query().value(idCount + c).isNull()) row.nulls.insert(columns.at(c));
    }
    for (const ColumnRule& rule : ModelSchema::rules(tableName)) {
      if (faults.size() == limit) break;
      if (!isChecked(rule)) continue;
      const QString problem = checker.problemOf(tableName, rule, row);
      if (problem.isEmpty()) continue;
      faults << StoredValueFault{tableName, table.rowName(texts.mid(0, idCount)), QLatin1String(rule.column),
                                 problem, isRateKind(rule.kind), rule.kind == ValueKind::name};
    }
  }
  return faults;
}

QList<StoredValueFault> faultsOfEntity(TesDbSqliteModel& db, std::initializer_list<const CheckedTable*> tables,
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
       {&kMol, &kMcp, &kMcpState, &kBst, &kMli, &kCpx, &kCpxMol, &kCpxBstBst, &kCpxAlias, &kCxi, &kCad, &kTrn}) {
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
  return faultsOfEntity(db_, {&kCpx, &kCpxMol, &kCpxBstBst}, cpxOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofAlias(const QString& cpaOrvixId) {
  return faultsOfEntity(db_, {&kCpxAlias}, cpaOrvixId);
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
