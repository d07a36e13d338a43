/*
 * Makes copies of example model files in which the names are replaced by ones outside ASCII, to
 * show whether text survives. A case holds lists of old and new names, one list for each kind of
 * thing named; writeRenamedModel copies the file, opens the copy and applies the lists one after
 * another. State names need more than a column update, because alias codes repeat them inside
 * their text. Every helper answers false and puts the reason in the error text, and the first
 * failure ends the work with the copy only partly renamed.
 */
#include "modeldb/tests/support/renamed_examples.h"

#include "modeldb/db/scoped_connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tes::test {

// A name without a pair comes back unchanged: in the "greek" case "R u" gives "β υ", while a name
// not listed there gives itself.
QString RenamedExample::alias(const QString& old) const {
  for (const auto& [from, to] : aliases)
    if (from == old) return to;
  return old;
}

const std::vector<RenamedExample>& renamedExamples() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid. The lists run molecules, components, sites, states, complexes, aliases; the abc_model
  // cases leave the states empty, which renameStates takes as nothing to do.
  static const std::vector<RenamedExample> cases = {
      // α and β are one "?" in Latin-1: they must stay two molecules and two aliases.
      {"greek",
       "receptor_ligand.dbf",
       "receptor_ligand.sdc",
       {{"L", "α"}, {"R", "β"}},
       {{"l", "λ"}, {"k", "κ"}, {"e", "ε"}},
       {{"r", "ρ"}, {"l", "λ"}},
       {{"u", "υ"}, {"p", "π"}},
       {{"L", "α"}, {"R", "β"}, {"LR", "αβ"}},
       {{"L", "α"}, {"R", "β"}, {"R u", "β υ"}, {"LR", "αβ"}, {"LR u", "αβ υ"}, {"LR p", "LRκ²⁺"}}},
      {"accented",
       "receptor_ligand.dbf",
       "receptor_ligand.sdc",
       {{"L", "TNF-α"}, {"R", "IκBα"}},
       {{"l", "liaison"}, {"k", "kinase"}, {"e", "extérieur"}},
       {{"r", "récepteur"}, {"l", "ligand"}},
       {{"u", "libre"}, {"p", "phosphorylé"}},
       {{"L", "TNF-α"}, {"R", "IκBα"}, {"LR", "TNF-α·IκBα"}},
       {{"L", "TNF-α"},
        {"R", "IκBα"},
        {"R u", "IκBα libre"},
        {"LR", "TNF-α·IκBα"},
        {"LR u", "TNF-α·IκBα libre"},
        {"LR p", "TNF-α·IκBα phosphorylé"}}},
      {"superscript",
       "abc_model.dbf",
       "abc_round_cell.sdc",
       {{"A", "Ca²⁺"}, {"B", "β-catenin"}, {"R", "é"}},
       {{"a", "α"}, {"b", "β"}, {"r", "ρ"}},
       {{"s", "sité"}},
       {},
       {{"A", "Ca²⁺"}, {"B", "β-catenin"}, {"R", "é"}, {"C", "Ca²⁺·β-catenin"}},
       {{"A", "Ca²⁺"}, {"B", "β-catenin"}, {"R", "é"}, {"C", "Ca²⁺·β-catenin"}}},
      // 𠀋 lies beyond the 16-bit characters: four bytes of UTF-8, two of UTF-16.
      {"cjk",
       "abc_model.dbf",
       "abc_round_cell.sdc",
       {{"A", "漢字"}, {"B", "受容体"}, {"R", "膜𠀋"}},
       {{"a", "甲"}, {"b", "乙"}, {"r", "丙"}},
       {{"s", "部位"}},
       {},
       {{"A", "漢字"}, {"B", "受容体"}, {"R", "膜𠀋"}, {"C", "漢字受容体"}},
       {{"A", "漢字"}, {"B", "受容体"}, {"R", "膜𠀋"}, {"C", "漢字受容体"}}},
  };
  return cases;
}

// GoogleTest finds this function through the argument's namespace and prints the case by its name,
// so it has to stay in the namespace of RenamedExample.
void PrintTo(const RenamedExample& example, std::ostream* out) { *out << example.caseName; }

namespace {

// Runs one statement with its values bound; false and why in `error`.
bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error, int* changed = nullptr) {
  QSqlQuery query(db);
  if (!query.prepare(sql)) {
    *error = sql + QStringLiteral(": ") + query.lastError().text();
    return false;
  }
  // Values are bound by position, so their order must be that of the question marks in the
  // statement.
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    *error = sql + QStringLiteral(": ") + query.lastError().text();
    return false;
  }
  if (changed) *changed = query.numRowsAffected();
  return true;
}

// The names of one column renamed; a full name equal to the short name
// follows it. Every old name must be found.
bool renameColumn(const QSqlDatabase& db, const QString& table, const QString& column, const QString& fullNameColumn,
                  const Renames& renames, QString* error) {
  // The pairs are applied one after another to the same column, so a new name must not equal an
  // old name further down the list, or it would be renamed a second time.
  for (const auto& [from, to] : renames) {
    int changed = 0;
    if (!run(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {to, from}, error, &changed))
      return false;
    // An update that matches nothing is no error to SQL; the count is what reveals an old name the
    // example does not have.
    if (changed == 0) {
      *error = QStringLiteral("no row of %1 has the %2 \"%3\"").arg(table, column, from);
      return false;
    }
    // No count is asked for here, because a full name may differ from the short one and then stays
    // as it is.
    if (!fullNameColumn.isEmpty() &&
        !run(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, fullNameColumn), {to, from}, error))
      return false;
  }
  return true;
}

// An alias's state code names every state of a component in its order,
// "u;p(-)": each entry is renamed, its mark kept.
QString renamedStateCode(QString code, const Renames& states) {
  static const QRegularExpression attribute(QStringLiteral("states=\"([^\"]*)\""));
  // The name is matched lazily so that a closing mark falls into the second group: "p(-)" gives
  // "p" and "(-)", "u" gives "u" and nothing. A greedy match would take the mark into the name,
  // and no pair would fit.
  static const QRegularExpression entryForm(QStringLiteral("^(.*?)(\\(-\\)|\\(0\\))?$"));
  QString result;
  int last = 0;
  auto matches = attribute.globalMatch(code);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    QStringList entries = match.captured(1).split(QLatin1Char(';'));
    for (QString& entry : entries) {
      const QRegularExpressionMatch parts = entryForm.match(entry);
      // The comparison uses the name captured before any change, so pairs do not chain here; an
      // entry that fits no pair, an empty one included, is kept.
      for (const auto& [from, to] : states)
        if (parts.captured(1) == from) entry = to + parts.captured(2);
    }
    // Text between two matches is copied as it stands, and only what is inside the quotes is
    // replaced: with u to υ and p to π, "u;p(-)" becomes "υ;π(-)".
    result += code.mid(last, match.capturedStart(1) - last) + entries.join(QLatin1Char(';'));
    last = match.capturedEnd(1);
  }
  // The rest after the last match follows; a code without a states attribute comes back whole.
  return result + code.mid(last);
}

// A state's name stands both in its mcpState row and in the alias codes. Both must change, or the
// codes would name states that the component no longer has.
bool renameStates(const QSqlDatabase& db, const Renames& states, QString* error) {
  if (states.empty()) return true;
  if (!renameColumn(db, QStringLiteral("mcpState"), QStringLiteral("state"), QString(), states, error)) return false;
  QSqlQuery select(db);
  if (!select.exec(QStringLiteral("SELECT rowid, mcpStateCode FROM cpxAlias"))) {
    *error = select.lastError().text();
    return false;
  }
  // All codes are read before the first update, so the query is not still stepping through
  // cpxAlias while its rows change.
  QList<std::pair<qlonglong, QString>> codes;
  while (select.next()) codes.append({select.value(0).toLongLong(), select.value(1).toString()});
  for (const auto& [row, code] : codes) {
    if (!run(db, QStringLiteral("UPDATE cpxAlias SET mcpStateCode = ? WHERE rowid = ?"),
             {renamedStateCode(code, states), row}, error))
      return false;
  }
  return true;
}

}  // namespace

bool writeRenamedModel(const QString& source, const QString& target, const RenamedExample& names, QString* error) {
  // QFile::copy does not overwrite, so a target left from an earlier run has to go first. The copy
  // also takes over the source's permissions, and a read-only example would give a copy that
  // cannot be updated, so the owner's write permission is set.
  QFile::remove(target);
  if (!QFile::copy(source, target) || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner)) {
    *error = QStringLiteral("cannot copy %1 to %2").arg(source, target);
    return false;
  }
  tes::db::ScopedConnection connection(QStringLiteral("tesRenamedExample"), target);
  if (!connection.open()) {
    *error = QStringLiteral("cannot open ") + target;
    return false;
  }
  const QSqlDatabase& db = connection.db();
  // The chain stops at the first list that fails, and the error text then tells of that one.
  // Aliases have no full name to follow, hence the empty column name.
  return renameColumn(db, "mol", "shortName", "fullName", names.molecules, error) &&
         renameColumn(db, "mcp", "shortName", "fullName", names.components, error) &&
         renameColumn(db, "bst", "shortName", "fullName", names.sites, error) &&
         renameStates(db, names.states, error) &&
         renameColumn(db, "cpx", "shortName", "fullName", names.complexes, error) &&
         renameColumn(db, "cpxAlias", "alias", QString(), names.aliases, error);
}

}  // namespace tes::test
