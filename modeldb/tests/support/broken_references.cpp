/*
 * Builds test cases as SQL text: the model file is only queried here, and the updates are left for
 * the caller to run. valuesOverEveryColumn walks a table's column rules and makes an update per
 * column and sample; brokenReferences runs it over the schema's tables and keeps the reference
 * cases that name no row. The other two public functions return fixed statements tied to the
 * example's ids.
 */
#include "modeldb/tests/support/broken_references.h"

#include "modeldb/db/model_schema.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <tuple>

namespace tes::test {

namespace {

using tes::db::ModelSchema;
using tes::db::ValueKind;

// The table a reference of the first row names.
QString targetOfFirstRow(const QString& modelFile, const QString& table, const tes::db::ColumnRule& rule) {
  // A target starting with "@" names a column of the same table, whose value tells which table the
  // reference means. The first row is asked because it is the row the cases overwrite.
  const QString target = QLatin1String(rule.target);
  if (!target.startsWith(QLatin1Char('@'))) return target;
  const QString named = queryFile(modelFile, QStringLiteral("select %1 from %2 order by rowid limit 1")
                                                 .arg(target.mid(1), table))
                            .value(0)
                            .value(0);
  // tesType holds an icon type, so it is mapped to its table; the value of another "@" column is
  // used as the table name itself.
  return target == QLatin1String("@tesType") ? ModelSchema::tableOfIconType(named) : named;
}

// The id of the first row of the first table with ids, other than `table`,
// that holds one.
QString idOfAnotherTable(const QString& modelFile, const QString& table) {
  for (const QString& other : ModelSchema::tableNames()) {
    const tes::db::ColumnRule* id = ModelSchema::rule(other, QStringLiteral("orvixId"));
    // A table may lack orvixId or declare it as some other kind than a row's own id; both are
    // passed over.
    if (other == table || !id || id->kind != ValueKind::rowId) continue;
    const QString first =
        queryFile(modelFile, QStringLiteral("select orvixId from %1 order by rowid limit 1").arg(other)).value(0).value(0);
    if (!first.isEmpty()) return first;
  }
  // With no id found, the caller's sample becomes '' and repeats the empty one, hence the need for
  // rows in the tables.
  return QString();
}

// A subquery, resolved when the update runs. It picks the same row as the "order by rowid limit 1"
// reads, so the ids read there describe the row written.
QString firstRow(const QString& table) { return QStringLiteral("(select min(rowid) from %1)").arg(table); }

// Whether the file's table lets the column hold NULL.
bool mayBeNull(const QString& modelFile, const QString& table, const QString& column) {
  // In table_info's output, field 1 is the column's name and field 3 its NOT NULL flag.
  for (const QStringList& info : queryFile(modelFile, QStringLiteral("pragma table_info(%1)").arg(table)))
    if (info.value(1) == column) return info.value(3) == QLatin1String("0");
  return true;
}

}  // namespace

// The ina row comes before the two rows that carry its id, ina000001.
QStringList rowsOfTheTablesTheExampleLeavesEmpty() {
  return {
      "insert into dbReference values ('mol', 'mol-000001', 'Accession', 'P01133')",
      "insert into ina values ('ina000001', 'start', '3', '')",
      "insert into inaCpt values ('ina000001', 'ict000001', 'cell', '')",
      "insert into inaCpa values ('ina000001', 'cpx-000001', '1.0', 'uM', '')",
  };
}

std::vector<StoredValueCase> valuesOverEveryColumn(const QString& modelFile, const QString& table) {
  std::vector<StoredValueCase> cases;
  // The lookup gives null for a table without the column, so it is tested before its kind is read.
  const bool hasIds = ModelSchema::rule(table, QStringLiteral("orvixId")) &&
                      ModelSchema::rule(table, QStringLiteral("orvixId"))->kind == ValueKind::rowId;
  // Read before any update, so a case that overwrites orvixId itself still carries the old id.
  const QString rowId =
      hasIds ? queryFile(modelFile, QStringLiteral("select orvixId from %1 order by rowid limit 1").arg(table))
                   .value(0)
                   .value(0)
             : QString();
  // quoted makes an SQL literal and named the form a refusal prints. Neither escapes quotes, so
  // the texts must hold none.
  const auto quoted = [](const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); };
  const auto named = [](const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
  for (const tes::db::ColumnRule& rule : ModelSchema::rules(table)) {
    const QString column = QLatin1String(rule.column);
    struct Sample {
      StoredSample sample;
      const char* what;
      QString sql;
      QString named;
    };
    std::vector<Sample> samples = {
        {StoredSample::empty, "empty", QStringLiteral("''"), named(QString())},
        {StoredSample::null, "null", QStringLiteral("NULL"), QStringLiteral("NULL")},
    };
    // The numbers are written as quoted text too; bare, word and NaN would be parsed as column
    // names.
    for (const auto& [sample, what, text] :
         {std::tuple{StoredSample::word, "word", "word"}, std::tuple{StoredSample::minusOne, "minusOne", "-1"},
          std::tuple{StoredSample::pastTheLargestDouble, "pastTheLargestDouble", "1e400"},
          std::tuple{StoredSample::notANumber, "notANumber", "NaN"}})
      samples.push_back({sample, what, quoted(QLatin1String(text)), named(QLatin1String(text))});
    if (rule.kind == ValueKind::reference) {
      const QString target = targetOfFirstRow(modelFile, table, rule);
      // For a reference to mol this gives mol-gone, which follows the look of an id but has no
      // number.
      const QString gone = QStringLiteral("%1-gone").arg(target);
      // The table left out is the one referred to, not the one being written, so the id may come
      // from the written table itself.
      const QString other = idOfAnotherTable(modelFile, target);
      samples.push_back({StoredSample::idOfNoRow, "gone", quoted(gone), named(gone)});
      samples.push_back({StoredSample::idOfAnotherTable, "ofAnotherTable", quoted(other), named(other)});
    }
    for (const Sample& sample : samples) {
      if (sample.sample == StoredSample::null && !mayBeNull(modelFile, table, column)) continue;
      // The four texts are filled in by one arg call, so a "%" inside one of them is not taken for
      // a placeholder.
      cases.push_back({(table + QLatin1Char('_') + column + QLatin1Char('_') + QLatin1String(sample.what)).toStdString(),
                       table, column, rowId, sample.named,
                       {QStringLiteral("update %1 set %2 = %3 where rowid = %4")
                            .arg(table, column, sample.sql, firstRow(table))},
                       sample.sample});
    }
  }
  return cases;
}

std::vector<StoredValueCase> brokenReferences(const QString& modelFile) {
  std::vector<StoredValueCase> cases;
  for (const QString& table : ModelSchema::tableNames())
    for (StoredValueCase& c : valuesOverEveryColumn(modelFile, table)) {
      // The case's column came from the schema's own rules, so the lookup is used without a null
      // test.
      const tes::db::ColumnRule* rule = ModelSchema::rule(c.table, c.column);
      const bool namesNoRow = c.sample == StoredSample::empty || c.sample == StoredSample::null ||
                              c.sample == StoredSample::idOfNoRow || c.sample == StoredSample::idOfAnotherTable;
      if (rule->kind == ValueKind::reference && namesNoRow) cases.push_back(std::move(c));
    }
  return cases;
}

// These updates have no where clause and change all rows of cad or cxi, while rowId and value
// describe a single row. The sample field stays at its default, empty, and says nothing about the
// value written.
std::vector<StoredValueCase> selfReferencingRules() {
  return {
      {"cad_sourceAsFirstProduct", "cad", "cpxAliasR1OrvixId", "cpd-000001", "\"cpx-000004\"",
       {"update cad set cpxAliasR1OrvixId = cpxAliasSrcOrvixId"}},
      {"cad_sourceAsBothProducts", "cad", "cpxAliasR1OrvixId", "cpd-000001", "\"cpx-000004\"",
       {"update cad set cpxAliasR1OrvixId = cpxAliasSrcOrvixId, cpxAliasR2OrvixId = cpxAliasSrcOrvixId"}},
      {"cxi_firstPartnerAsResult", "cxi", "cpxAliasResultOrvixId", "cpi-000001", "\"cpx-000001\"",
       {"update cxi set cpxAliasResultOrvixId = cpxAlias1OrvixId"}},
  };
}

}  // namespace tes::test
