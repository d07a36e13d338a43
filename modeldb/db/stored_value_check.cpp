#include "modeldb/db/stored_value_check.h"

#include "modeldb/db/stored_name.h"
#include "modeldb/db/stored_picture.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QColor>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tes::db {

namespace {

// The tables of the model file with the columns that name a row and the
// condition that picks the rows of one entity. What each column may hold
// comes from the model file's declared table (model_schema.h).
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

QString quotedList(const QStringList& texts) {
  QStringList quoted;
  for (const QString& text : texts) quoted << QLatin1Char('"') + text + QLatin1Char('"');
  if (quoted.size() < 2) return quoted.join(QString());
  const QString last = quoted.takeLast();
  return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

const CheckedTable kTableKey{
    "tableKey", "tableName, col",
    [](const QStringList& ids) { return QStringLiteral("the counter of %1.%2").arg(ids.value(0), ids.value(1)); },
    nullptr};
const CheckedTable kModelMeta{
    "modelMeta", "keyName",
    [](const QStringList& ids) { return QStringLiteral("the row of key \"%1\"").arg(ids.value(0)); }, nullptr};
QString iconRow(const QStringList& ids) {
  return QStringLiteral("the icon of %1 %2 at size %3").arg(ids.value(1), orNone(ids.value(0), "entity"), ids.value(2));
}
const CheckedTable kIconImage{"iconImage", "orvixId, tesType, size", iconRow, nullptr};
const CheckedTable kMolIcons{"iconImage", "orvixId, tesType, size", iconRow, "where orvixId = ? and tesType = 'mol'"};
const CheckedTable kCpxIcons{"iconImage", "orvixId, tesType, size", iconRow, "where orvixId = ? and tesType = 'cpx'"};
const CheckedTable kCpaIcons{"iconImage", "orvixId, tesType, size", iconRow, "where orvixId = ? and tesType = 'cpa'"};
const CheckedTable kDbReference{
    "dbReference", "tableName, orvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the reference row of %1 %2").arg(ids.value(0), orNone(ids.value(1), "entity"));
    },
    nullptr};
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
const CheckedTable kIna{"ina", "orvixId", rowOfId, nullptr};
const CheckedTable kInaCpt{
    "inaCpt", "inaOrvixId, cptOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the compartment %1 of initial assignment %2")
          .arg(orNone(ids.value(1), "compartment"), orNone(ids.value(0), "assignment"));
    },
    nullptr};
const CheckedTable kInaCpa{
    "inaCpa", "inaOrvixId, cpaOrvixId",
    [](const QStringList& ids) {
      return QStringLiteral("the concentration of complex alias %1 in initial assignment %2")
          .arg(orNone(ids.value(1), "alias"), orNone(ids.value(0), "assignment"));
    },
    nullptr};

// Every table of the file, in the schema's order.
const std::vector<const CheckedTable*>& everyTable() {
  static const std::vector<const CheckedTable*> tables = {
      &kTableKey, &kModelMeta, &kIconImage, &kDbReference, &kMol, &kMcp,  &kMcpState, &kMcpMcp, &kBst,    &kMli,
      &kCpx,      &kCpxMol,    &kCpxBstBst, &kCpxAlias,    &kCxi, &kCad,  &kTrn,      &kIna,    &kInaCpt, &kInaCpa};
  return tables;
}

// "\"up\" is none of the orientations \"no\", \"cis\" and \"trans\" (or an
// empty text for none)"; empty when the text is one of the words.
QString codeProblem(const CodeWords& codes, const QString& text, bool isNull) {
  QStringList words;
  for (const char* word : codes.words) {
    if (text == QLatin1String(word)) return QString();
    words << QLatin1String(word);
  }
  const QString what = QLatin1String(codes.what);
  const QString none = what.isEmpty() ? QString() : what + QLatin1Char(' ');
  if (text.isEmpty() && codes.empty) return QString();
  if (text.isEmpty())
    return QStringLiteral("%1 is none of %2%3, one of which the row must hold")
        .arg(isNull ? QStringLiteral("NULL") : QStringLiteral("\"\""), none, quotedList(words));
  if (!codes.empty) return QStringLiteral("\"%1\" is none of %2%3").arg(text, none, quotedList(words));
  return QStringLiteral("\"%1\" is none of %2%3 (or an empty text for %4)")
      .arg(text, none, quotedList(words), QLatin1String(codes.empty));
}

bool isRateKind(ValueKind kind) { return kind == ValueKind::rate || kind == ValueKind::interactionRate; }

// One stored row as the check reads it: the declared columns it selected,
// each as its text and whether it is NULL.
struct StoredRow {
  QHash<QString, QString> texts;
  QSet<QString> nulls;
  QByteArray bytes;  // a picture's, read as bytes
  QString operator[](const char* column) const { return texts.value(QLatin1String(column)); }
  bool isNull(const char* column) const { return nulls.contains(QLatin1String(column)); }
};

// The columns of its row a rule's fit reads beside its own.
std::vector<const char*> columnsOfTheFit(RuleFit fit) {
  switch (fit) {
    case RuleFit::none:
      return {};
    case RuleFit::associationResult:
      return {"cpxAlias1OrvixId", "bst1OrvixId", "bst1MolPosIndex", "cpxAlias2OrvixId", "bst2OrvixId",
              "bst2MolPosIndex"};
    case RuleFit::dissociationBond:
      return {"cpxAliasSrcOrvixId", "bst1OrvixId"};
    case RuleFit::dissociationProduct:
      return {"cpxAliasSrcOrvixId", "bst1OrvixId", "bst1MolPosIndex", "cpxAliasR1OrvixId", "dissocType"};
  }
  return {};
}

// The key under which whether a name holds more than printable ASCII is
// selected beside its column.
QString notPlainKey(const QString& column) { return column + QStringLiteral(" not plain"); }

class RowChecker;
using KindCheck = QString (RowChecker::*)(const QString& table, const ColumnRule& rule, const StoredRow& row);

// The check of every kind. A kind without its entry here has no check: the
// loader and the pages would read its texts as they come.
struct KindCheckEntry {
  ValueKind kind;
  KindCheck check;
  bool selectsColumn;  // the check reads the column's text from the row (else it reads what it needs itself)
};
const std::vector<KindCheckEntry>& kindChecks();

class RowChecker {
 public:
  explicit RowChecker(TesDbSqliteModel& db) : db_(db) {}

  // Why the row's value of the column cannot be read; empty when it can.
  QString problemOf(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    for (const KindCheckEntry& entry : kindChecks())
      if (entry.kind == rule.kind) return (this->*entry.check)(table, rule, row);
    return QString();
  }

  // Every text is a value of the kind (free texts, and those written anew
  // from the other columns at every save).
  QString anyText(const QString&, const ColumnRule&, const StoredRow&) { return QString(); }

  QString rowIdProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    // The row's select tells whether another row has its id.
    if (row[rule.column] != QLatin1String("1")) return QString();
    const QString id = textOfRow(table, rule.column, row);
    return QStringLiteral("\"%1\" is also the id of another row of the table, and a table's ids are unique").arg(id);
  }

  QString referenceProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    const QString id = row[rule.column];
    QString target = QLatin1String(rule.target);
    if (target.startsWith(QLatin1Char('@'))) {
      const QString named = row[target.mid(1).toLatin1().constData()];
      target = target == QLatin1String("@tesType") ? ModelSchema::tableOfIconType(named) : entityTable(named);
      // The row's other column is named for itself; an id of no table
      // cannot be looked up.
      if (target.isEmpty()) return QString();
    }
    if (id.isEmpty()) {
      if (rule.emptyNamedByDrawing) return drawnMoleculeProblem(rule, row);
      if (rule.emptyMeans) return QString();
      return QStringLiteral("%1 names no row of table %2, and the row must name one")
          .arg(row.isNull(rule.column) ? QStringLiteral("NULL") : QStringLiteral("\"\""), target);
    }
    if (!rule.goneMeans && !idsOf(target).contains(id))
      return QStringLiteral("\"%1\" is the id of no row of table %2").arg(id, target);
    return fitProblem(table, rule, row);
  }

  QString tableNameProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString name = row[rule.column];
    if (!entityTable(name).isEmpty()) return QString();
    return QStringLiteral("\"%1\" names no table of the model file whose rows have ids").arg(name);
  }

  // A counter is named by its table and column: the check of the pair is
  // made once, on the table's column.
  QString counterKeyProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    if (qstrcmp(rule.column, "tableName") != 0) return QString();
    const QString count = db_.statement(QStringLiteral("select count(*) from %1 where tableName = ? and col = ?")
                                            .arg(table))
                              .bind(row["tableName"])
                              .bind(row["col"])
                              .firstColumn()
                              .value(0);
    if (count == QLatin1String("1")) return QString();
    return QStringLiteral("the counter of \"%1\" and column \"%2\" has %3 rows, and a counter hands out each number "
                          "once from its one row")
        .arg(row["tableName"], row["col"], count);
  }

  // Why the name in the row's column cannot be read as the text it is;
  // its bytes are read only where the row's select found more than
  // printable ASCII.
  QString nameTextProblem(const QString& table, const char* column, const StoredRow& row) {
    if (row.texts.value(notPlainKey(QLatin1String(column))) != QLatin1String("1")) return QString();
    Statement select = db_.statement(QStringLiteral("select cast(%1 as blob), %1 from %2 where rowid = cast(? as integer)")
                                         .arg(QLatin1String(column), table));
    if (!select.bind(row.texts.value(QStringLiteral("rowid"))).run() || !select.next()) return QString();
    return storedNameProblem(select.query().value(0).toByteArray(), select.text(1));
  }

  QString nameProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    if (rule.unique == Unique::no) return QString();
    // The row's select tells whether its name is shared (kSharedValue), so
    // that the name itself is read only then: a name may be long, and the
    // page reads it once.
    if (row[rule.column] != QLatin1String("1")) return QString();
    const QString name = textOfRow(table, rule.column, row);
    const QStringList others =
        db_.statement(QStringLiteral("select orvixId from %1 where %2 = ? and rowid <> cast(? as integer) "
                                     "order by rowid")
                          .arg(table, QLatin1String(rule.column)))
            .bind(name)
            .bind(row.texts.value(QStringLiteral("rowid")))
            .firstColumn();
    if (others.isEmpty()) return QString();
    return QStringLiteral("\"%1\" is also the name of row %2, and the names of the table are unique")
        .arg(name, orNone(others.first(), "row"));
  }

  QString rateProblemOf(const QString&, const ColumnRule& rule, const StoredRow& row) {
    return rateProblem(row[rule.column],
                       rule.kind == ValueKind::rate ? RateColumn::ofNetwork : RateColumn::ofInteraction,
                       row.isNull(rule.column));
  }

  QString positionProblemOf(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    const QString text = row[rule.column];
    QString problem = positionProblem(text);
    if (!problem.isEmpty() || !rule.place) return problem;
    problem = rule.place->of == Place::Of::componentOfMolecule ? componentPlaceProblem(*rule.place, text, row)
                                                               : moleculePlaceProblem(*rule.place, text, row);
    return problem.isEmpty() ? fitProblem(table, rule, row) : problem;
  }

  // One entry per molecule of the alias it maps, each a molecule of the
  // other alias's complex, as the in-memory rules index them.
  QString mapCodeProblemOf(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    const QString code = row[rule.column];
    const QString problem = mapCodeProblem(code);
    if (!problem.isEmpty() || !rule.map || !readAsDeclared(table, row, {rule.map->listed, rule.map->named}))
      return problem;
    const QString listedAlias = row[rule.map->listed];
    const QString namedAlias = row[rule.map->named];
    const QString listed = complexOfAlias(listedAlias);
    const QString named = complexOfAlias(namedAlias);
    if (listed.isEmpty() || named.isEmpty()) return QString();
    const QStringList entries = code.split(QLatin1Char(';'));
    const int listedCount = moleculePositions(listed).size();
    if (entries.size() != listedCount) {
      const QString held = row.isNull(rule.column) ? QStringLiteral("NULL is read as the one entry \"0\"")
                           : entries.size() == 1   ? QStringLiteral("\"%1\" has 1 entry").arg(code)
                                                   : QStringLiteral("\"%1\" has %2 entries").arg(code).arg(entries.size());
      return QStringLiteral("%1, and a map has one per molecule of the alias %2 it maps, whose complex %3 has %4 "
                            "molecule(s)")
          .arg(held, listedAlias, listed)
          .arg(listedCount);
    }
    const int namedCount = moleculePositions(named).size();
    for (const QString& entry : entries) {
      const int molecule = storedPositionNumber(entry).value_or(0);
      if (molecule < namedCount) continue;
      return QStringLiteral("\"%1\" names molecule %2 of %3 %4, whose complex %5 has %6 molecule(s)")
          .arg(code)
          .arg(molecule)
          .arg(QLatin1String(rule.map->role), namedAlias, named)
          .arg(namedCount);
    }
    return QString();
  }

  // Whether the row's columns read as their kinds say: a check that reads
  // them beside its own column judges only then (else they are named on
  // their own columns).
  bool readAsDeclared(const QString& table, const StoredRow& row, const std::vector<const char*>& columns) {
    for (const char* column : columns)
      if (const ColumnRule* other = ModelSchema::rule(table, QLatin1String(column)))
        if (!problemOf(table, *other, row).isEmpty()) return false;
    return true;
  }

  // Why a rule's value does not fit the complexes the rule joins or splits;
  // empty when it fits, or when a value it needs is named on its own column.
  QString fitProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    std::vector<const char*> read = columnsOfTheFit(rule.fit);
    read.erase(std::remove_if(read.begin(), read.end(), [&](const char* column) { return qstrcmp(column, rule.column) == 0; }),
               read.end());
    if (!readAsDeclared(table, row, read)) return QString();
    switch (rule.fit) {
      case RuleFit::none:
        return QString();
      case RuleFit::associationResult:
        return associationResultProblem(rule, row);
      case RuleFit::dissociationBond:
        return dissociationBondProblem(rule, row);
      case RuleFit::dissociationProduct:
        return dissociationProductProblem(rule, row);
    }
    return QString();
  }

  // The result holds each partner, found as the loader finds it: the part on
  // one side of a bond of the result whose branch from that bond is the
  // partner's from its site.
  QString associationResultProblem(const ColumnRule& rule, const StoredRow& row) {
    const QString resultAlias = row[rule.column];
    const QString result = complexOfAlias(resultAlias);
    if (result.isEmpty()) return QString();
    const QStringList positions = moleculePositions(result);
    const struct {
      const char* alias;
      const char* site;
      const char* position;
    } partners[] = {{"cpxAlias1OrvixId", "bst1OrvixId", "bst1MolPosIndex"},
                    {"cpxAlias2OrvixId", "bst2OrvixId", "bst2MolPosIndex"}};
    for (const auto& partner : partners) {
      const QString partnerAlias = row[partner.alias];
      const QString complex = complexOfAlias(partnerAlias);
      if (complex.isEmpty()) continue;
      const QString at = db_.cpxMapMolPosIndexAcrossBond(complex, row[partner.site], row[partner.position], result);
      const int index = indexAtPosition(positions, at);
      if (!at.isEmpty() && index >= 0 && index < positions.size()) continue;
      return QStringLiteral("\"%1\" names an alias of complex %2, which holds complex %3 of the partner alias %4 on no "
                            "side of a bond at site %5, and the result of an association holds both partners bound "
                            "at their sites")
          .arg(resultAlias, result, complex, partnerAlias, row[partner.site]);
    }
    return QString();
  }

  QString dissociationBondProblem(const ColumnRule& rule, const StoredRow& row) {
    const QString sourceAlias = row["cpxAliasSrcOrvixId"];
    const QString source = complexOfAlias(sourceAlias);
    const QString site = row["bst1OrvixId"];
    if (source.isEmpty() || db_.cpxGetBstPartners(source, site, row[rule.column]).size() >= 2) return QString();
    return QStringLiteral("\"%1\" names the molecule of site %2 in complex %3 of the source alias %4, where the site "
                          "is bound to nothing, and a dissociation breaks a bond of its source")
        .arg(row[rule.column], site, source, sourceAlias);
  }

  // Each product of a dissociation between complexes is the part of the
  // source on one side of the broken bond, paired with the ends as the
  // loader pairs them: the first product with the end of the rule's site
  // when it holds that end's part, else with the other end. A bond opened
  // inside a ring leaves one complex, whose states the products give.
  QString dissociationProductProblem(const ColumnRule& rule, const StoredRow& row) {
    if (row["dissocType"] == QLatin1String("Intra Complex")) return QString();
    const QString sourceAlias = row["cpxAliasSrcOrvixId"];
    const QString source = complexOfAlias(sourceAlias);
    const QString site = row["bst1OrvixId"];
    const QString position = row["bst1MolPosIndex"];
    const QStringList partner = db_.cpxGetBstPartners(source, site, position);
    if (source.isEmpty() || partner.size() < 2) return QString();
    const QStringList ends[] = {{site, position}, {partner.at(0), partner.at(1)}};
    const QString first = complexOfAlias(row["cpxAliasR1OrvixId"]);
    const bool takenTheOtherWay = !first.isEmpty() && db_.cpxMapMolPosIndex(source, site, position, first).isEmpty();
    const bool isFirst = qstrcmp(rule.column, "cpxAliasR1OrvixId") == 0;
    const QStringList& end = ends[(isFirst ? 0 : 1) ^ (takenTheOtherWay ? 1 : 0)];
    const QString productAlias = row[rule.column];
    const QString product = complexOfAlias(productAlias);
    if (product.isEmpty()) return QString();
    const QString at = db_.cpxMapMolPosIndex(source, end.at(0), end.at(1), product);
    const QStringList positions = moleculePositions(product);
    const int index = indexAtPosition(positions, at);
    if (!at.isEmpty() && index >= 0 && index < positions.size() &&
        db_.cpxGetBstPartners(product, end.at(0), at).isEmpty())
      return QString();
    return QStringLiteral("\"%1\" names an alias of complex %2, which is not the part of complex %3 of the source "
                          "alias %4 on the side of site %5 at molecule \"%6\" once the bond there is broken")
        .arg(productAlias, product, source, sourceAlias, end.at(0), end.at(1));
  }

  QString codeProblemOf(const QString&, const ColumnRule& rule, const StoredRow& row) {
    return codeProblem(*rule.words, row[rule.column], row.isNull(rule.column));
  }

  // A state named twice gives its component two states that no alias and no
  // species tells apart.
  QString stateNameProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString state = row[rule.column];
    const QString component = row["mcpOrvixId"];
    if (stateNamesOf(component).count(state) < 2) return QString();
    return QStringLiteral("\"%1\" is also the name of another state of component %2, and a component names each of "
                          "its states once")
        .arg(state, orNone(component, "component"));
  }

  QString complexStatesProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString states = row[rule.column];
    const QStringList names = states.split(QLatin1Char(';'));
    for (const QString& name : names)
      if (!name.isEmpty() && names.count(name) > 1)
        return QStringLiteral("the states \"%1\" name \"%2\" twice, and an alias names a state of its complex by its "
                              "name")
            .arg(states, name);
    return QString();
  }

  // As the loader finds it: one of the parts of the complex's states.
  QString complexStateProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString state = row[rule.column];
    const QString complex = row["cpxOrvixId"];
    if (state.isEmpty() || !idsOf(QStringLiteral("cpx")).contains(complex)) return QString();
    const QString states = statesOf(complex);
    if (states.split(QLatin1Char(';')).contains(state)) return QString();
    if (states.isEmpty())
      return QStringLiteral("\"%1\" names a state of complex %2, which has no states (an empty text names none)")
          .arg(state, complex);
    return QStringLiteral("\"%1\" is none of the states \"%2\" of complex %3 (or an empty text for none)")
        .arg(state, states, complex);
  }

  // Each "mol" element describes a molecule of the alias's complex, each
  // "mcp" element in it a component of that molecule, and each entry of its
  // states the component's state at that place (trailing "don't care"
  // entries left out, as the alias page writes them).
  QString stateCodeProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString code = row[rule.column];
    const QString complexId = row["cpxOrvixId"];
    if (code.isEmpty() || !TesModelXml::stateCodeProblem(code).isEmpty()) return QString();
    if (!idsOf(QStringLiteral("cpx")).contains(complexId)) return QString();
    const QList<QStringList> molecules = db_.cpxGetMolRows(complexId);
    const QDomDocument document = TesModelXml::read(code);
    const auto molElements = TesModelXml::childrenByPosition(document.documentElement(), QStringLiteral("mol"));
    if (molElements.size() > static_cast<size_t>(molecules.size()))
      return QStringLiteral("the state code describes %1 molecule(s), but complex %2 has %3")
          .arg(molElements.size())
          .arg(complexId)
          .arg(molecules.size());
    int n = 0;
    for (const auto& [molPos, molElement] : molElements) {
      const QString moleculeId = molecules.at(n).value(0);
      const QStringList components = db_.molGetMcpOrvixIdsByIndex(moleculeId);
      const auto mcpElements = TesModelXml::childrenByPosition(molElement, QStringLiteral("mcp"));
      // A molecule row of an earlier version names no molecule: its
      // components are those of the drawing's, which the loader cannot read.
      if (!moleculeId.isEmpty() && mcpElements.size() > static_cast<size_t>(components.size()))
        return QStringLiteral("the state code describes %1 component(s) of molecule %2 (place %3 of complex %4), but "
                              "it has %5")
            .arg(mcpElements.size())
            .arg(moleculeId)
            .arg(n + 1)
            .arg(complexId)
            .arg(components.size());
      int r = 0;
      for (const auto& [mcpPos, mcpElement] : mcpElements) {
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
              .arg(list, components.at(r), moleculeId, complexId, state)
              .arg(k + 1)
              .arg(has);
        }
        ++r;
      }
      ++n;
    }
    return QString();
  }

  // The drawing is read by rowid, and only here: it may be long.
  QString drawingProblemOf(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    return TesModelXml::drawingProblem(textOfRow(table, rule.column, row));
  }

  QString colourProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    const QString name = row[rule.column];
    if (name.isEmpty() || QColor(name).isValid()) return QString();
    return QStringLiteral("\"%1\" is no colour name such as \"#c0c0c0\" (or an empty text for the default)")
        .arg(name);
  }

  QString imageProblem(const QString&, const ColumnRule&, const StoredRow& row) {
    if (row.bytes.isEmpty() || !storedPicture(row.bytes).isNull()) return QString();
    return QStringLiteral("the %1 byte(s) stored are no PNG picture").arg(row.bytes.size());
  }

  QString counterProblem(const QString&, const ColumnRule& rule, const StoredRow& row) {
    return positionProblem(row[rule.column]);
  }

  // A key read twice (as a number: "0" and "0.0" are one key) gives one of
  // its rows no meaning.
  QString metaKeyProblem(const QString& table, const ColumnRule& rule, const StoredRow& row) {
    const QString key = row[rule.column];
    const QString problem = positionProblem(key);
    if (!problem.isEmpty()) return problem;
    const QStringList keys = db_.statement(QStringLiteral("select %1 from %2").arg(QLatin1String(rule.column), table))
                                 .firstColumn();
    const auto same = std::count_if(keys.cbegin(), keys.cend(), [&](const QString& other) {
      return storedPositionNumber(other) == storedPositionNumber(key);
    });
    if (same < 2) return QString();
    return QStringLiteral("\"%1\" is the key of %2 rows, and a key has one row").arg(key).arg(same);
  }

 private:
  // The whole text of a column of the row, read by rowid.
  QString textOfRow(const QString& table, const char* column, const StoredRow& row) {
    return db_.statement(QStringLiteral("select %1 from %2 where rowid = cast(? as integer)")
                             .arg(QLatin1String(column), table))
        .bind(row.texts.value(QStringLiteral("rowid")))
        .firstColumn()
        .value(0);
  }

  // The table of the schema named exactly so whose rows have ids ("orvixId").
  static QString entityTable(const QString& name) {
    if (ModelSchema::table(name) != name) return QString();
    const ColumnRule* id = ModelSchema::rule(name, QStringLiteral("orvixId"));
    return id && id->kind == ValueKind::rowId ? name : QString();
  }

  const QSet<QString>& idsOf(const QString& table) {
    auto found = ids_.find(table);
    if (found == ids_.end()) {
      const QStringList list = db_.statement(QStringLiteral("select orvixId from %1").arg(table)).firstColumn();
      found = ids_.insert(table, QSet<QString>(list.cbegin(), list.cend()));
    }
    return *found;
  }

  const QStringList& stateNamesOf(const QString& component) {
    auto found = stateNames_.find(component);
    if (found == stateNames_.end())
      found = stateNames_.insert(component, db_.statement(QStringLiteral("select state from mcpState where "
                                                                         "mcpOrvixId = ?"))
                                                .bind(component)
                                                .firstColumn());
    return *found;
  }

  // The complex of an alias the file holds; empty when the alias or its
  // complex is not there (named on its own row).
  QString complexOfAlias(const QString& alias) {
    if (!idsOf(QStringLiteral("cpxAlias")).contains(alias)) return QString();
    const QString complex = db_.statement(QStringLiteral("select cpxOrvixId from cpxAlias where orvixId = ?"))
                                .bind(alias)
                                .firstColumn()
                                .value(0);
    return idsOf(QStringLiteral("cpx")).contains(complex) ? complex : QString();
  }

  // The stored positions of a complex's molecules, in the order the loader
  // reads them.
  QStringList moleculePositions(const QString& complex) {
    QStringList positions;
    for (const QStringList& molecule : db_.cpxGetMolRows(complex)) positions << molecule.value(1);
    return positions;
  }

  QString statesOf(const QString& complex) {
    return db_.statement(QStringLiteral("select states from cpx where orvixId = ?")).bind(complex).firstColumn().value(0);
  }

  // A complex's molecule row that names no molecule takes the one its
  // drawing places at the row's position, as every reader pairs them.
  QString drawnMoleculeProblem(const ColumnRule& rule, const StoredRow& row) {
    const QString complex = row["cpxOrvixId"];
    const QString position = row["molPosIndex"];
    if (!idsOf(QStringLiteral("cpx")).contains(complex)) return QString();
    QStringList ids, positions;
    for (const QStringList& molecule : db_.cpxGetMolRows(complex)) {
      ids << molecule.value(0);
      positions << molecule.value(1);
    }
    const QString drawing = db_.statement(QStringLiteral("select graphicsInfo from cpx where orvixId = ?"))
                                .bind(complex)
                                .firstColumn()
                                .value(0);
    const QStringList drawn = TesModelXml::complexMoleculeIds(drawing, ids, positions);
    for (int i = 0; i < ids.size(); ++i)
      if (ids.at(i).isEmpty() && positions.at(i) == position && drawn.at(i).isEmpty())
        return QStringLiteral("%1 names no molecule, and the drawing of complex %2 places none of its own at the "
                              "row's position \"%3\"")
            .arg(row.isNull(rule.column) ? QStringLiteral("NULL") : QStringLiteral("\"\""), complex, position);
    return QString();
  }

  // A site names its component by the component's position in the site's
  // molecule, compared as a number.
  QString componentPlaceProblem(const Place& place, const QString& position, const StoredRow& row) {
    const QString molecule = row[place.owner];
    if (!idsOf(QStringLiteral("mol")).contains(molecule)) return QString();
    const QStringList positions =
        db_.statement(QStringLiteral("select posIndex from mcp where molOrvixId = ? order by rowid"))
            .bind(molecule)
            .firstColumn();
    for (const QString& stored : positions)
      if (samePosition(stored, position)) return QString();
    return QStringLiteral("\"%1\" is the position of no component of molecule %2, whose components are at %3")
        .arg(position, molecule, positions.isEmpty() ? QStringLiteral("no position") : quotedList(positions));
  }

  // A bond or a rule names the molecule of a site by its place in the
  // complex as the loader reads it (stored_position.h's indexAtPosition),
  // and the molecule there holds the site.
  QString moleculePlaceProblem(const Place& place, const QString& position, const StoredRow& row) {
    QString complex = row[place.owner];
    QString ofAlias;
    if (place.of == Place::Of::moleculeOfAlias) {
      if (!idsOf(QStringLiteral("cpxAlias")).contains(complex)) return QString();
      ofAlias = QStringLiteral(" (the complex of alias %1)").arg(complex);
      complex = db_.statement(QStringLiteral("select cpxOrvixId from cpxAlias where orvixId = ?"))
                    .bind(complex)
                    .firstColumn()
                    .value(0);
    }
    if (!idsOf(QStringLiteral("cpx")).contains(complex)) return QString();
    const QList<QStringList> molecules = db_.cpxGetMolRows(complex);
    QStringList positions;
    for (const QStringList& molecule : molecules) positions << molecule.value(1);
    const int index = indexAtPosition(positions, position);
    if (index < 0 || index >= molecules.size())
      return QStringLiteral("\"%1\" names no molecule of complex %2%3, whose molecules are at %4")
          .arg(position, complex, ofAlias, positions.isEmpty() ? QStringLiteral("no position") : quotedList(positions));
    const QString molecule = molecules.at(index).value(0);
    const QString site = place.site ? row[place.site] : QString();
    if (molecule.isEmpty() || site.isEmpty() || !idsOf(QStringLiteral("bst")).contains(site)) return QString();
    const QString siteMolecule = db_.statement(QStringLiteral("select molOrvixId from bst where orvixId = ?"))
                                     .bind(site)
                                     .firstColumn()
                                     .value(0);
    if (siteMolecule != molecule)
      return QStringLiteral("\"%1\" names molecule %2 of complex %3%4, and site %5 is not on it: it is a site of "
                            "molecule %6")
          .arg(position, molecule, complex, ofAlias, site, orNone(siteMolecule, "molecule"));
    return place.of == Place::Of::moleculeOfComplex ? bondEndsProblem(complex, positions, index, site) : QString();
  }

  // A site of a molecule of a complex holds one bond, to another site: the
  // loader pairs each site with the first bond row that names it, and a
  // second partner would be read as a half bond. A bond stored twice, in
  // either order, is one bond.
  QString bondEndsProblem(const QString& complex, const QStringList& positions, int index, const QString& site) {
    QSet<QPair<QString, int>> partners;
    for (const QStringList& bond : db_.cpxGetBondSites(complex)) {
      if (bond.value(2) == site && indexAtPosition(positions, bond.value(1)) == index)
        partners.insert({bond.value(4), indexAtPosition(positions, bond.value(3))});
      if (bond.value(4) == site && indexAtPosition(positions, bond.value(3)) == index)
        partners.insert({bond.value(2), indexAtPosition(positions, bond.value(1))});
    }
    const QString end = QStringLiteral("site %1 of molecule \"%2\" of complex %3").arg(site, positions.value(index), complex);
    if (partners.contains({site, index})) return end + QStringLiteral(" is bound to itself, and a bond joins two sites");
    if (partners.size() < 2) return QString();
    return end + QStringLiteral(" is bound to %1 sites, and a site holds one bond").arg(partners.size());
  }

  TesDbSqliteModel& db_;
  QHash<QString, QSet<QString>> ids_;
  QHash<QString, QStringList> stateNames_;
};

const std::vector<KindCheckEntry>& kindChecks() {
  using K = ValueKind;
  static const std::vector<KindCheckEntry> checks = {
      {K::rowId, &RowChecker::rowIdProblem, true},
      {K::reference, &RowChecker::referenceProblem, true},
      {K::tableName, &RowChecker::tableNameProblem, true},
      {K::counterKey, &RowChecker::counterKeyProblem, true},
      {K::name, &RowChecker::nameProblem, true},
      {K::text, &RowChecker::anyText, false},
      {K::rate, &RowChecker::rateProblemOf, true},
      {K::interactionRate, &RowChecker::rateProblemOf, true},
      {K::position, &RowChecker::positionProblemOf, true},
      {K::mapCode, &RowChecker::mapCodeProblemOf, true},
      {K::code, &RowChecker::codeProblemOf, true},
      {K::stateName, &RowChecker::stateNameProblem, true},
      {K::complexStates, &RowChecker::complexStatesProblem, true},
      {K::complexState, &RowChecker::complexStateProblem, true},
      {K::stateCode, &RowChecker::stateCodeProblem, true},
      {K::drawing, &RowChecker::drawingProblemOf, false},
      {K::colour, &RowChecker::colourProblem, true},
      {K::image, &RowChecker::imageProblem, true},
      {K::counter, &RowChecker::counterProblem, true},
      {K::metaKey, &RowChecker::metaKeyProblem, true},
      {K::derived, &RowChecker::anyText, false},
  };
  return checks;
}

const KindCheckEntry* checkOf(ValueKind kind) {
  for (const KindCheckEntry& entry : kindChecks())
    if (entry.kind == kind) return &entry;
  return nullptr;
}

bool readsNothing(const ColumnRule& rule) {
  const KindCheckEntry* entry = checkOf(rule.kind);
  return !entry || entry->check == &RowChecker::anyText;
}

// What of a rule a page names in its own words, so that its check leaves
// it out: the whole check, or a position's place (a whole number is still
// checked).
enum class Left { nothing, place, whole };
using LeftToPage = std::function<Left(const ColumnRule&)>;
Left nothingLeft(const ColumnRule&) { return Left::nothing; }

// The columns a check of the table reads, with what the select gives for
// each: a unique name's and an id's column whether another row shares the
// value, never a whole annotation, drawing or name (each may hold megabytes).
struct Selection {
  QStringList columns;  // the declared columns, in the select's order after the row columns
  QStringList selected;
};

Selection selectionOf(const QString& tableName, const LeftToPage& left) {
  Selection selection{{QStringLiteral("rowid")}, {QStringLiteral("rowid")}};
  QSet<QString> read;
  auto add = [&](const QString& column, const QString& expression) {
    if (read.contains(column)) return;
    read.insert(column);
    selection.columns << column;
    selection.selected << expression;
  };
  const auto shared = [&](const QString& column) {
    return QStringLiteral("%1 in (select %1 from %2 where %1 <> '' group by %1 having count(*) > 1)")
        .arg(column, tableName);
  };
  for (const ColumnRule& rule : ModelSchema::rules(tableName)) {
    if (readsNothing(rule) || left(rule) == Left::whole) continue;
    const QString column = QLatin1String(rule.column);
    if ((rule.kind == ValueKind::name && rule.unique == Unique::inTable) || rule.kind == ValueKind::rowId) {
      add(column, shared(column));
    } else if (checkOf(rule.kind)->selectsColumn && rule.kind != ValueKind::name) {
      add(column, column);
    }
    if (isNameKind(rule.kind)) add(notPlainKey(column), notPlainAsciiTest(column));
    // What a check reads beside its column.
    for (const char* other : {rule.target && rule.target[0] == '@' ? rule.target + 1 : nullptr,
                              rule.place && left(rule) == Left::nothing ? rule.place->owner : nullptr,
                              rule.place && left(rule) == Left::nothing ? rule.place->site : nullptr})
      if (other) add(QLatin1String(other), QLatin1String(other));
    if (rule.kind == ValueKind::complexState || rule.kind == ValueKind::stateCode)
      add(QStringLiteral("cpxOrvixId"), QStringLiteral("cpxOrvixId"));
    if (rule.kind == ValueKind::stateName) add(QStringLiteral("mcpOrvixId"), QStringLiteral("mcpOrvixId"));
    if (rule.emptyNamedByDrawing) {
      add(QStringLiteral("cpxOrvixId"), QStringLiteral("cpxOrvixId"));
      add(QStringLiteral("molPosIndex"), QStringLiteral("molPosIndex"));
    }
    if (rule.kind == ValueKind::counterKey) {
      add(QStringLiteral("tableName"), QStringLiteral("tableName"));
      add(QStringLiteral("col"), QStringLiteral("col"));
    }
    if (rule.map) {
      add(QLatin1String(rule.map->listed), QLatin1String(rule.map->listed));
      add(QLatin1String(rule.map->named), QLatin1String(rule.map->named));
    }
    for (const char* other : columnsOfTheFit(rule.fit)) add(QLatin1String(other), QLatin1String(other));
  }
  return selection;
}

StoredValueFault faultOf(const CheckedTable& table, const QStringList& ids, const ColumnRule& rule,
                         const StoredRow& row, const QString& problem) {
  // A row named by a name (a state's) shows its control characters by
  // their pictures, as the problem quotes them.
  StoredValueFault fault{QLatin1String(table.table), textWithControlPictures(table.rowName(ids)),
                         QLatin1String(rule.column), problem};
  fault.isRate = isRateKind(rule.kind);
  fault.isName = rule.kind == ValueKind::name;
  // A whole number that names no part names no row; a text that is no
  // whole number is a position that cannot be read.
  fault.namesNoRow = rule.kind == ValueKind::reference ||
                     (rule.kind == ValueKind::position && positionProblem(row[rule.column]).isEmpty());
  fault.isPicture = rule.kind == ValueKind::image;
  fault.isColour = rule.kind == ValueKind::colour;
  return fault;
}

// The faults of the table's rows, of one entity when `entityId` is given,
// in stored order; at most `limit` of them.
QList<StoredValueFault> faultsOf(TesDbSqliteModel& db, RowChecker& checker, const CheckedTable& table,
                                 const std::optional<QString>& entityId, int limit = -1,
                                 const LeftToPage& left = nothingLeft) {
  const QString tableName = QLatin1String(table.table);
  const Selection selection = selectionOf(tableName, left);
  // A table none of whose columns is checked is not read at all.
  const auto& rules = ModelSchema::rules(tableName);
  if (std::all_of(rules.cbegin(), rules.cend(),
                  [&](const ColumnRule& rule) { return readsNothing(rule) || left(rule) == Left::whole; }))
    return {};
  const int idCount = QString::fromLatin1(table.rowColumns).split(QLatin1Char(',')).size();
  QString sql = QStringLiteral("select %1, %2 from %3 ")
                    .arg(QLatin1String(table.rowColumns), selection.selected.join(QStringLiteral(", ")), tableName);
  if (entityId) sql += QLatin1String(table.ofEntity) + QLatin1Char(' ');
  Statement select = db.statement(sql + QStringLiteral("order by rowid"));
  if (entityId) select.bind(*entityId);
  QList<StoredValueFault> faults;
  if (!select.run()) return faults;
  while (select.next() && faults.size() != limit) {
    const QStringList texts = select.row();
    StoredRow row;
    for (int c = 0; c < selection.columns.size(); ++c) {
      const QVariant value = select.query().value(idCount + c);
      row.texts.insert(selection.columns.at(c), texts.value(idCount + c));
      if (value.isNull()) row.nulls.insert(selection.columns.at(c));
      if (selection.columns.at(c) == QLatin1String("imageData")) row.bytes = value.toByteArray();
    }
    for (const ColumnRule& rule : ModelSchema::rules(tableName)) {
      if (faults.size() == limit) break;
      if (readsNothing(rule) || left(rule) == Left::whole) continue;
      // A name that cannot be read as the text it is has no other value to
      // judge.
      QString problem = isNameKind(rule.kind) ? checker.nameTextProblem(tableName, rule.column, row) : QString();
      const bool nameText = !problem.isEmpty();
      if (!nameText)
        problem = left(rule) == Left::place ? positionProblem(row[rule.column]) : checker.problemOf(tableName, rule, row);
      if (problem.isEmpty()) continue;
      faults << faultOf(table, texts.mid(0, idCount), rule, row, problem);
      faults.last().isNameText = nameText;
    }
  }
  return faults;
}

struct EntityTable {
  const CheckedTable* table;
  LeftToPage left = nothingLeft;
};

QList<StoredValueFault> faultsOfEntity(TesDbSqliteModel& db, std::initializer_list<EntityTable> tables,
                                       const QString& entityId) {
  RowChecker checker(db);
  QList<StoredValueFault> faults;
  for (const EntityTable& entry : tables) faults << faultsOf(db, checker, *entry.table, entityId, -1, entry.left);
  return faults;
}

// Every page shows its entity's drawing through its own reader, which
// names what it cannot show when the entity opens.
Left drawingOnPage(const ColumnRule& rule) { return rule.kind == ValueKind::drawing ? Left::whole : Left::nothing; }

// An entity's icons name the entity the page shows; a page of an entity
// whose row is gone says so itself.
Left iconOfTheEntity(const ColumnRule& rule) {
  return rule.kind == ValueKind::reference ? Left::whole : Left::nothing;
}

}  // namespace

QString StoredValueFault::reason() const {
  return QStringLiteral("table %1, %2, column %3: %4").arg(table, row, column, problem);
}

bool StoredValueCheck::hasCheck(ValueKind kind) { return checkOf(kind) != nullptr; }

QList<StoredValueFault> StoredValueCheck::faultsOfModel(Program program, int limit) {
  RowChecker checker(db_);
  const LeftToPage unread = [program](const ColumnRule& rule) {
    return ModelSchema::reads(program, rule) ? Left::nothing : Left::whole;
  };
  QList<StoredValueFault> faults;
  for (const CheckedTable* table : everyTable()) {
    if (faults.size() == limit) break;
    faults << faultsOf(db_, checker, *table, std::nullopt, limit < 0 ? -1 : limit - faults.size(), unread);
  }
  return faults;
}

std::optional<StoredValueFault> StoredValueCheck::firstFaultOfModel(Program program) {
  const QList<StoredValueFault> faults = faultsOfModel(program, 1);
  if (faults.isEmpty()) return std::nullopt;
  return faults.first();
}

QList<StoredValueFault> StoredValueCheck::faultsOfModel(Program program) { return faultsOfModel(program, -1); }

QList<StoredValueFault> StoredValueCheck::ofMolecule(const QString& molOrvixId) {
  // The page names a site at no component's position (it cannot draw it)
  // and a state named twice (at its Save).
  const LeftToPage sitesAndStates = [](const ColumnRule& rule) {
    if (rule.place) return Left::place;
    return rule.kind == ValueKind::stateName ? Left::whole : Left::nothing;
  };
  return faultsOfEntity(db_,
                        {{&kMol, drawingOnPage},
                         {&kMcp},
                         {&kMcpState, sitesAndStates},
                         {&kBst, sitesAndStates},
                         {&kMcpMcp},
                         {&kMolIcons, iconOfTheEntity}},
                        molOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofInteraction(const QString& mliOrvixId) {
  return faultsOfEntity(db_, {{&kMli, drawingOnPage}}, mliOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofComplex(const QString& cpxOrvixId) {
  // The page pairs the molecule and bond rows with its drawing and names
  // those it cannot place in its own words.
  const LeftToPage rowsOfTheDrawing = [](const ColumnRule& rule) {
    if (rule.place) return Left::place;
    return rule.kind == ValueKind::reference ? Left::whole : Left::nothing;
  };
  return faultsOfEntity(db_,
                        {{&kCpx, drawingOnPage}, {&kCpxMol, rowsOfTheDrawing}, {&kCpxBstBst, rowsOfTheDrawing},
                         {&kCpxIcons, iconOfTheEntity}},
                        cpxOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofAlias(const QString& cpaOrvixId) {
  return faultsOfEntity(db_, {{&kCpxAlias}, {&kCpaIcons, iconOfTheEntity}}, cpaOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofAssociation(const QString& cxiOrvixId) {
  return faultsOfEntity(db_, {{&kCxi, drawingOnPage}}, cxiOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofDissociation(const QString& cadOrvixId) {
  return faultsOfEntity(db_, {{&kCad}}, cadOrvixId);
}

QList<StoredValueFault> StoredValueCheck::ofTransformation(const QString& trnOrvixId) {
  return faultsOfEntity(db_, {{&kTrn}}, trnOrvixId);
}

}  // namespace tes::db
