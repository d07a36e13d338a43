/*
 * Reads a model database for one program and one scope, judges the stored values by the schema's
 * column rules, and gathers the refusals and the records that come of it. The constructor does all
 * the work through run(), which walks the scope's tables and hands the rows to readRow().
 * RowReading judges a row column by column and gives an empty optional for a refused value. Tables
 * load whole on first use through table(), which also sizes the marks for rows read and columns
 * refused. At the end run() sorts the refusals and, for a whole model, copies the records into the
 * maps that the accessors return.
 */
#include "modeldb/db/model_reading_impl.h"

#include "modeldb/db/stored_name.h"
#include "modeldb/db/stored_position.h"
#include "modeldb/db/stored_rate.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <QColor>

#include <algorithm>

namespace tes::db {

// The four texts go in with one arg() call, which fills the places in a single pass. A "%1" inside
// a stored text quoted in the problem therefore stays as it is; chained calls would take it for a
// place to fill.
QString StoredValueFault::reason() const {
  return QStringLiteral("table %1, %2, column %3: %4").arg(table, row, column, problem);
}

// Keeps a message readable where the id is missing: an empty id with the word "site" gives "(no
// site id)".
QString orNone(const QString& id, const char* what) {
  return id.isEmpty() ? QStringLiteral("(no %1 id)").arg(QLatin1String(what)) : id;
}

// No text gives an empty string and one text gives it in quotes. The last text is split off for
// the "and", so no, cis and trans become "no", "cis" and "trans".
QString quotedList(const QStringList& texts) {
  QStringList quoted;
  for (const QString& text : texts) quoted << QLatin1Char('"') + text + QLatin1Char('"');
  if (quoted.size() < 2) return quoted.join(QString());
  const QString last = quoted.takeLast();
  return quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The position counts the columns selected for this program, not those of the schema, and the
// cells of a row stand in the same order. -1 means the column was left out of the select;
// Impl::reads() rests on that.
int StoredTable::columnOf(const char* column) const {
  for (std::size_t c = 0; c < rules.size(); ++c)
    if (qstrcmp(rules[c]->column, column) == 0) return static_cast<int>(c);
  return -1;
}

namespace {

// The enumerators of Table must stand in the order of ModelSchema::tableNames(), since the one is
// used as an index into the other. tableOf() goes the opposite way and relies on the same order.
const QString& nameOf(Table which) { return ModelSchema::tableNames().at(static_cast<int>(which)); }

// The row as a refusal names it, from its own columns.
QString rowWords(ModelReading::Impl& impl, RowAt at) {
  const auto text = [&](const char* column) { return impl.cell(at, column).text; };
  // Tables whose rows are told apart by other columns than their own id get wording of their own;
  // the rest fall to the default and are named by orvixId. A column used here must also be
  // accepted by namesTheRow(), or the select may leave its text out and the refusal would name the
  // row with a gap.
  switch (at.table) {
    case Table::tableKey:
      return QStringLiteral("the counter of %1.%2").arg(text("tableName"), text("col"));
    case Table::modelMeta:
      return QStringLiteral("the row of key \"%1\"").arg(text("keyName"));
    case Table::iconImage:
      return QStringLiteral("the icon of %1 %2 at size %3")
          .arg(text("tesType"), orNone(text("orvixId"), "entity"), text("size"));
    case Table::dbReference:
      return QStringLiteral("the reference row of %1 %2").arg(text("tableName"), orNone(text("orvixId"), "entity"));
    case Table::mcpState:
      return QStringLiteral("the row of component %1 for state \"%2\"")
          .arg(orNone(text("mcpOrvixId"), "component"), text("state"));
    case Table::mcpMcp:
      return QStringLiteral("a row of molecule %1").arg(orNone(text("molOrvixId"), "molecule"));
    case Table::cpxMol:
      return QStringLiteral("the row of complex %1 for molecule %2")
          .arg(orNone(text("cpxOrvixId"), "complex"), orNone(text("molOrvixId"), "molecule"));
    case Table::cpxBstBst:
      return QStringLiteral("the bond row of complex %1 between sites %2 and %3")
          .arg(orNone(text("cpxOrvixId"), "complex"), orNone(text("bst1OrvixId"), "site"),
               orNone(text("bst2OrvixId"), "site"));
    case Table::inaCpt:
      return QStringLiteral("the compartment %1 of initial assignment %2")
          .arg(orNone(text("cptOrvixId"), "compartment"), orNone(text("inaOrvixId"), "assignment"));
    case Table::inaCpa:
      return QStringLiteral("the concentration of complex alias %1 in initial assignment %2")
          .arg(orNone(text("cpaOrvixId"), "alias"), orNone(text("inaOrvixId"), "assignment"));
    default:
      return QStringLiteral("row ") + orNone(text("orvixId"), "row");
  }
}

// The columns that name a row, which every program that reads the table
// reads with it.
bool namesTheRow(Table which, const char* column) {
  // Holds the naming columns that rowWords() puts together for the tables without a plain id. A
  // table given its own wording there needs its columns here too.
  static const std::vector<std::pair<Table, const char*>> naming = {
      {Table::tableKey, "tableName"},    {Table::tableKey, "col"},         {Table::modelMeta, "keyName"},
      {Table::iconImage, "orvixId"},     {Table::iconImage, "tesType"},    {Table::iconImage, "size"},
      {Table::dbReference, "tableName"}, {Table::dbReference, "orvixId"},  {Table::mcpState, "mcpOrvixId"},
      {Table::mcpState, "state"},        {Table::mcpMcp, "molOrvixId"},    {Table::cpxMol, "cpxOrvixId"},
      {Table::cpxMol, "molOrvixId"},     {Table::cpxBstBst, "cpxOrvixId"}, {Table::cpxBstBst, "bst1OrvixId"},
      {Table::cpxBstBst, "bst2OrvixId"}, {Table::inaCpt, "inaOrvixId"},    {Table::inaCpt, "cptOrvixId"},
      {Table::inaCpa, "inaOrvixId"},     {Table::inaCpa, "cpaOrvixId"},
  };
  // An orvixId names its row in whatever table has one, so it needs no entry in the list.
  if (qstrcmp(column, "orvixId") == 0) return true;
  return std::any_of(naming.cbegin(), naming.cend(),
                     [&](const auto& entry) { return entry.first == which && qstrcmp(entry.second, column) == 0; });
}

// Kinds whose texts are all values and no program judges: never selected
// for their own sake (an annotation, a drawing kept or a picture may be
// megabytes).
bool judgesNothing(ValueKind kind) {
  // table() skips columns of these kinds unless they name the row, so reads() is false for them
  // and their text comes back empty.
  return kind == ValueKind::text || kind == ValueKind::derived || kind == ValueKind::image;
}

// The table of an "@column" reference: the row's other column names it.
QString targetOf(const ColumnRule& rule, ModelReading::Impl& impl, RowAt at) {
  // A plain target is the table's name itself. With "@tableName" the row's own tableName cell is
  // read and must name a table; "@tesType" goes through the icon types instead. An empty result
  // means there is no table to look in, and reference() then lets the id pass.
  const QString target = QLatin1String(rule.target);
  if (!target.startsWith(QLatin1Char('@'))) return target;
  const QString named = impl.cell(at, rule.target + 1).text;
  if (target == QLatin1String("@tesType")) return ModelSchema::tableOfIconType(named);
  // The table of the schema named exactly so whose rows have ids.
  if (ModelSchema::table(named) != named) return QString();
  // Having an orvixId column is not enough: its kind must be rowId, because in other tables that
  // column can hold the id of a row elsewhere.
  const ColumnRule* id = ModelSchema::rule(named, QStringLiteral("orvixId"));
  return id && id->kind == ValueKind::rowId ? named : QString();
}

// The name must be one of the schema's tables. indexOf() gives -1 for another name, which is no
// valid Table, so reference() returns on an empty target before it comes here.
Table tableOf(const QString& name) {
  return static_cast<Table>(ModelSchema::tableNames().indexOf(name));
}

// "\"up\" is none of the orientations \"no\", \"cis\" and \"trans\" (or an
// empty text for none)"; empty when the text is one of the words.
QString codeProblem(const CodeWords& codes, const QString& text, bool isNull) {
  // A text passes when it equals one of the words exactly, or when it is empty and the rule gives
  // the empty text a meaning (codes.empty is set).
  QStringList words;
  for (const char* word : codes.words) words << QLatin1String(word);
  if (words.contains(text) || (text.isEmpty() && codes.empty)) return QString();
  const QString what = QLatin1String(codes.what);
  const QString none = what.isEmpty() ? QString() : what + QLatin1Char(' ');
  // NULL and an empty text both arrive here as empty, so isNull decides which of the two the
  // message shows.
  if (text.isEmpty())
    return QStringLiteral("%1 is none of %2%3, one of which the row must hold")
        .arg(isNull ? QStringLiteral("NULL") : QStringLiteral("\"\""), none, quotedList(words));
  // Without a meaning for the empty text, the message must not offer it as a choice; the last
  // return does offer it.
  if (!codes.empty) return QStringLiteral("\"%1\" is none of %2%3").arg(text, none, quotedList(words));
  return QStringLiteral("\"%1\" is none of %2%3 (or an empty text for %4)")
      .arg(text, none, quotedList(words), QLatin1String(codes.empty));
}

}  // namespace

// ---------------------------------------------------------------- the values of a row

bool RowReading::nameText(const char* column) const {
  // A column this program does not read counts as good. The other methods follow the same rule, so
  // a reader can ask for a column without first testing whether the program has it.
  if (!reads(column)) return true;
  const StoredCell& value = cell(column);
  const QString problem = storedNameProblem(value.bytes, value.text);
  if (problem.isEmpty()) return true;
  refuse(column, problem, Facet::value);
  return false;
}

// Gives the id when it is neither empty nor shared. An unread column gives its empty text
// unjudged.
std::optional<QString> RowReading::id(const char* column) const {
  const QString id = text(column);
  if (!reads(column)) return id;
  if (id.isEmpty()) {
    refuse(column,
           QStringLiteral("%1 is no id, and each row of the table has one of its own")
               .arg(cell(column).isNull ? QStringLiteral("NULL") : QStringLiteral("\"\"")),
           Facet::value);
    return std::nullopt;
  }
  // The row finds itself in this list, so one entry means the id is unique. With two rows of id
  // "m1", each finds two entries when it is judged, and both are refused rather than the later one
  // alone.
  const std::vector<int>& same = impl_.rowsWhere(at_.table, column, id);
  if (same.size() < 2) return id;
  refuse(column, QStringLiteral("\"%1\" is also the id of another row of the table, and a table's ids are unique").arg(id),
         Facet::value);
  return std::nullopt;
}

// The checks go from cheap to costly: no table to look in, then an empty id, then the lookup.
// Faults carry Facet::reference, which refuse() turns into namesNoRow.
std::optional<QString> RowReading::reference(const char* column) const {
  const ColumnRule* rule = ModelSchema::rule(nameOf(at_.table), QLatin1String(column));
  const QString id = text(column);
  if (!reads(column) || !rule) return id;
  const QString target = targetOf(*rule, impl_, at_);
  // The row's other column is named for itself; an id of no table cannot
  // be looked up.
  if (target.isEmpty()) return id;
  if (id.isEmpty()) {
    // emptyMeans says that the schema gives an empty reference a meaning; without it the row has
    // to name something.
    if (rule->emptyMeans) return id;
    refuse(column,
           QStringLiteral("%1 names no row of table %2, and the row must name one")
               .arg(cell(column).isNull ? QStringLiteral("NULL") : QStringLiteral("\"\""), target),
           Facet::reference);
    return std::nullopt;
  }
  // goneMeans says that an id whose row is gone still has a meaning. It is tested first, so the
  // target table is not loaded just for such a column.
  if (rule->goneMeans || impl_.hasRow(tableOf(target), id)) return id;
  refuse(column, QStringLiteral("\"%1\" is the id of no row of table %2").arg(id, target), Facet::reference);
  return std::nullopt;
}

// The text itself is judged before uniqueness, so a name with bad text is refused for that and not
// compared with others.
std::optional<QString> RowReading::name(const char* column) const {
  if (!nameText(column)) return std::nullopt;
  const ColumnRule* rule = ModelSchema::rule(nameOf(at_.table), QLatin1String(column));
  const QString name = text(column);
  // The shared mark was worked out by SQLite in the select of table(), so a name that occurs once
  // costs no lookup. Rows with a shared name have their text selected in either program, so the
  // index below finds them all.
  if (!reads(column) || !rule || rule->unique == Unique::no || !cell(column).shared) return name;
  // The first other row in stored order is named. If rows 0, 3 and 5 share a name, row 0 points to
  // row 3, and rows 3 and 5 point to row 0.
  for (int other : impl_.rowsWhere(at_.table, column, name)) {
    if (other == at_.row) continue;
    refuse(column,
           QStringLiteral("\"%1\" is also the name of row %2, and the names of the table are unique")
               .arg(name, orNone(impl_.cell({at_.table, other}, "orvixId").text, "row")),
           Facet::value);
    return std::nullopt;
  }
  return name;
}

// A state's name has to be unique within its component, not within the table, so the shared mark
// is of no use here and the component's rows are counted instead.
std::optional<QString> RowReading::stateName(const char* column) const {
  if (!nameText(column)) return std::nullopt;
  const QString state = text(column);
  if (!reads(column)) return state;
  // A state named twice gives its component two states that no alias and no
  // species tells apart.
  const QString component = text("mcpOrvixId");
  // The row counts itself, so 1 is the good result and 2 or more refuses the name on each of the
  // rows concerned.
  int named = 0;
  for (int other : impl_.rowsWhere(at_.table, "mcpOrvixId", component))
    if (impl_.cell({at_.table, other}, column).text == state) ++named;
  if (named < 2) return state;
  refuse(column,
         QStringLiteral("\"%1\" is also the name of another state of component %2, and a component names each of its "
                        "states once")
             .arg(state, orNone(component, "component")),
         Facet::value);
  return std::nullopt;
}

// An unread column gives 0.0, which a caller cannot tell from a stored zero; only an empty
// optional means a refusal.
std::optional<double> RowReading::rate(const char* column) const {
  const ColumnRule* rule = ModelSchema::rule(nameOf(at_.table), QLatin1String(column));
  if (!reads(column) || !rule) return 0.0;
  // The two kinds of rate column have rules of their own. Whatever is not ValueKind::rate is
  // judged as a rate of an interaction, so a new kind of rate needs its own case here.
  const RateColumn kind = rule->kind == ValueKind::rate ? RateColumn::ofNetwork : RateColumn::ofInteraction;
  const StoredCell& value = cell(column);
  if (const std::optional<double> rate = storedRate(value.text, kind)) return rate;
  refuse(column, rateProblem(value.text, kind, value.isNull), Facet::value);
  return std::nullopt;
}

std::optional<int> RowReading::position(const char* column) const {
  if (!reads(column)) return 0;
  const QString value = text(column);
  if (const std::optional<int> number = storedPositionNumber(value)) return number;
  refuse(column, positionProblem(value), Facet::value);
  return std::nullopt;
}

// The result is the place of the word in the rule's list: with no, cis and trans, "trans" gives 2.
// Reordering the words in the schema changes what callers receive for the same stored text.
std::optional<int> RowReading::code(const char* column) const {
  const ColumnRule* rule = ModelSchema::rule(nameOf(at_.table), QLatin1String(column));
  if (!reads(column) || !rule || !rule->words) return reading::kNoWord;
  const StoredCell& value = cell(column);
  const QString problem = codeProblem(*rule->words, value.text, value.isNull);
  if (!problem.isEmpty()) {
    refuse(column, problem, Facet::value);
    return std::nullopt;
  }
  const auto& words = rule->words->words;
  for (std::size_t word = 0; word < words.size(); ++word)
    if (value.text == QLatin1String(words[word])) return static_cast<int>(word);
  // Reached for an empty text that the rule allows, since codeProblem() has refused any other text
  // outside the list. An unread column gives the same kNoWord.
  return reading::kNoWord;
}

// The whole code is judged before it is split, so one bad entry refuses the column and no partial
// list is returned.
std::optional<QVector<int>> RowReading::mapCode(const char* column) const {
  if (!reads(column)) return QVector<int>();
  const QString code = text(column);
  const QString problem = mapCodeProblem(code);
  if (!problem.isEmpty()) {
    refuse(column, problem, Facet::value);
    return std::nullopt;
  }
  // An empty entry is position 0, as an empty position is: '' and NULL are
  // the one entry 0.
  QVector<int> entries;
  // Empty parts are kept by this split, so the entries stay in their places: "3;;1" gives 3, 0 and
  // 1.
  for (const QString& entry : code.split(QLatin1Char(';'))) entries << storedPositionNumber(entry).value_or(0);
  return entries;
}

// Splits the stored text into state names by position and refuses a name that stands there twice.
std::optional<QStringList> RowReading::complexStates(const char* column) const {
  const QString states = text(column);
  // Splitting an empty text would give one empty name, so it is turned into an empty list first.
  // Inside a text empty parts are kept: "a;;b" gives three names, the middle one empty.
  const QStringList names = states.isEmpty() ? QStringList() : states.split(QLatin1Char(';'), Qt::KeepEmptyParts);
  if (!reads(column)) return names;
  for (const QString& name : names) {
    // Empty names may repeat, since they name no state. For "p;u;p" the loop stops at the first
    // "p" with one refusal.
    if (name.isEmpty() || names.count(name) < 2) continue;
    refuse(column,
           QStringLiteral("the states \"%1\" name \"%2\" twice, and an alias names a state of its complex by its name")
               .arg(states, name),
           Facet::value);
    return std::nullopt;
  }
  return names;
}

// targetOf() puts a "@tableName" reference to the same test and gives no table for a name that
// fails it. The row's id then passes in reference(), and the refusal stands on this column.
void RowReading::tableName(const char* column) const {
  if (!reads(column)) return;
  const QString name = text(column);
  if (ModelSchema::table(name) == name) {
    const ColumnRule* id = ModelSchema::rule(name, QStringLiteral("orvixId"));
    if (id && id->kind == ValueKind::rowId) return;
  }
  refuse(column, QStringLiteral("\"%1\" names no table of the model file whose rows have ids").arg(name), Facet::value);
}

void RowReading::drawing(const char* column) const {
  // When the reading was made without drawings, table() leaves the column out of the select, so
  // this returns before any drawing is parsed.
  if (!reads(column)) return;
  const QString problem = TesModelXml::drawingProblem(text(column));
  if (!problem.isEmpty()) refuse(column, problem, Facet::value);
}

void RowReading::colour(const char* column) const {
  if (!reads(column)) return;
  const QString name = text(column);
  // QColor takes names such as "red" as well as "#" forms, so both are accepted here. The empty
  // text is let through first because it stands for the default.
  if (name.isEmpty() || QColor(name).isValid()) return;
  refuse(column, QStringLiteral("\"%1\" is no colour name such as \"#c0c0c0\" (or an empty text for the default)").arg(name),
         Facet::value);
}

void RowReading::counter(const char* column) const {
  if (!reads(column)) return;
  const QString problem = positionProblem(text(column));
  if (!problem.isEmpty()) refuse(column, problem, Facet::value);
}

// A counter is named by its table and column: judged once, on the table's
// column.
void RowReading::counterKey(const char* column) const {
  // A reader may call this for either of the two key columns; the "col" call returns at once, so
  // one doubled counter is not refused twice on the same row.
  if (!reads(column) || qstrcmp(column, "tableName") != 0) return;
  int rows = 0;
  for (int other : impl_.rowsWhere(at_.table, "tableName", text("tableName")))
    if (impl_.cell({at_.table, other}, "col").text == text("col")) ++rows;
  if (rows == 1) return;
  refuse(column,
         QStringLiteral("the counter of \"%1\" and column \"%2\" has %3 rows, and a counter hands out each number once "
                        "from its one row")
             .arg(text("tableName"), text("col"))
             .arg(rows),
         Facet::value);
}

// A key read twice (as a number: "0" and "0.0" are one key) gives one of its
// rows no meaning.
void RowReading::metaKey(const char* column) const {
  // The key must read as a number before it is compared. In the count below, a row whose key does
  // not read gives an empty optional, which equals no number.
  if (!reads(column)) return;
  const QString key = text(column);
  const QString problem = positionProblem(key);
  if (!problem.isEmpty()) {
    refuse(column, problem, Facet::value);
    return;
  }
  const StoredTable& rows = impl_.table(at_.table);
  // Not negative here, because reads(column) has just held.
  const int at = rows.columnOf(column);
  // rowsWhere() cannot serve, as it matches texts and would keep "0" and "0.0" apart. The rows are
  // gone through instead; the row counts itself, hence the limit of 2.
  const auto same = std::count_if(rows.rows.cbegin(), rows.rows.cend(), [&](const std::vector<StoredCell>& other) {
    return storedPositionNumber(other[static_cast<std::size_t>(at)].text) == storedPositionNumber(key);
  });
  if (same < 2) return;
  refuse(column, QStringLiteral("\"%1\" is the key of %2 rows, and a key has one row").arg(key).arg(same), Facet::value);
}

// ---------------------------------------------------------------- the stored rows

ModelReading::Impl::Impl(TesDbSqliteModel& database, Program program, Scope scope, bool drawings)
    : db(database), program(program), scope(std::move(scope)), drawings(drawings) {}

// Loads the table if need be. A column counts as read when it went into the select, so the
// program, the drawings switch and judgesNothing() all have their say.
bool ModelReading::Impl::reads(Table which, const char* column) { return table(which).columnOf(column) >= 0; }

// Loads a table once, with all its rows, and returns the kept one from then on. The StoredTable
// lives on the heap, so a reference to it stays good while other tables load.
const StoredTable& ModelReading::Impl::table(Table which) {
  std::unique_ptr<StoredTable>& slot = tables_[static_cast<std::size_t>(which)];
  if (slot) return *slot;
  slot = std::make_unique<StoredTable>();
  StoredTable& stored = *slot;
  stored.name = nameOf(which);
  // The rowid comes first for two uses: run() sorts refusals by it and complexDrawing() finds its
  // row with it. It also keeps the select valid for a table with no column to read.
  QStringList selected{QStringLiteral("rowid")};
  for (const ColumnRule& rule : ModelSchema::rules(stored.name)) {
    if (!ModelSchema::reads(program, rule)) continue;
    if (rule.kind == ValueKind::drawing && !drawings) continue;
    if (judgesNothing(rule.kind) && !namesTheRow(which, rule.column)) continue;
    // Only a pointer to the rule is kept, so the schema's list has to outlive this object. The
    // order of these entries is the order of the cells in a row.
    stored.rules.push_back(&rule);
    const QString column = QLatin1String(rule.column);
    // Other kinds take one place in the select, names take three: text, bytes and shared mark. The
    // loop that reads the result below has to step through the places in the same way.
    if (!isNameKind(rule.kind)) {
      selected << column;
      continue;
    }
    // A name is judged by its bytes as stored (text in UTF-8 or not), read
    // beside the text where it holds more than printable ASCII. Runwright
    // reads every name it reads into its records; Netwright's reading only
    // those it must judge or that name their row.
    const QString notPlain = notPlainAsciiTest(column);
    // The inner select lists the names held by more than one row, leaving out empty ones. For a
    // NULL name the test gives NULL, which is read below as not shared.
    const QString shared =
        rule.unique == Unique::inTable
            ? QStringLiteral("%1 in (select %1 from %2 where %1 <> '' group by %1 having count(*) > 1)")
                  .arg(column, stored.name)
            : QStringLiteral("0");
    // For Netwright a name that is plain, not shared and names no row comes back as NULL, so its
    // cell has an empty text although the file holds a name. Code that needs the name itself
    // cannot take it from such a cell. The cast to blob hands over the stored bytes without a
    // conversion to text.
    selected << (program == Program::runwright || namesTheRow(which, rule.column)
                     ? column
                     : QStringLiteral("case when %1 or %2 then %3 end").arg(notPlain, shared, column))
             << QStringLiteral("case when %1 then cast(%2 as blob) end").arg(notPlain, column) << shared;
  }
  // The order by rowid makes a row's index follow the stored order, which "the first row" means in
  // rowsWhere() and rowOfId().
  tes::db::Statement select =
      db.statement(QStringLiteral("select %1 from %2 order by rowid").arg(selected.join(QStringLiteral(", ")), stored.name));
  if (select.run()) {
    while (select.next()) {
      stored.rowids.push_back(select.query().value(0).toLongLong());
      std::vector<StoredCell> cells(stored.rules.size());
      // Place 0 is the rowid; from here each column moves the place on by one, or by three for a
      // name.
      int at = 1;
      for (std::size_t c = 0; c < stored.rules.size(); ++c) {
        const QVariant value = select.query().value(at++);
        StoredCell& cell = cells[c];
        cell.isNull = value.isNull();
        cell.text = value.toString();
        if (!isNameKind(stored.rules[c]->kind)) continue;
        const QVariant bytes = select.query().value(at++);
        // NULL bytes mean that the text passed the plain ASCII test, and then its UTF-8 form is
        // the same as the stored bytes.
        cell.bytes = bytes.isNull() ? cell.text.toUtf8() : bytes.toByteArray();
        cell.shared = select.query().value(at++).toInt() == 1;
      }
      stored.rows.push_back(std::move(cells));
    }
  }
  const std::size_t index = static_cast<std::size_t>(which);
  // Both lists of marks get one entry per row here and nowhere else. A table must therefore be
  // loaded before its rows are marked as read or refused; record() sees to that by calling
  // rowOfId() first.
  read_[index].assign(stored.rows.size(), 0);
  refusedColumns_[index].assign(stored.rows.size(), {});
  return stored;
}

// An unread column or a row out of range, such as the -1 of rowOfId(), gives a shared empty cell,
// so callers can take its text without a test of their own.
const StoredCell& ModelReading::Impl::cell(RowAt at, const char* column) {
  static const StoredCell none;
  const StoredTable& rows = table(at.table);
  const int c = rows.columnOf(column);
  if (c < 0 || at.row < 0 || at.row >= rows.size()) return none;
  return rows.rows[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(c)];
}

// Answers which rows hold a text in a column, in stored order. The match is exact, and an unread
// column gives no rows.
const std::vector<int>& ModelReading::Impl::rowsWhere(Table which, const char* column, const QString& text) {
  // The whole column is indexed at once, on first use.
  const QString key = nameOf(which) + QLatin1Char('.') + QLatin1String(column);
  auto index = rowsWhere_.find(key);
  if (index == rowsWhere_.end()) {
    // The entry is made even when the column is not read, so the next question about it finds the
    // empty index at once.
    index = rowsWhere_.insert(key, {});
    const StoredTable& rows = table(which);
    const int c = rows.columnOf(column);
    for (int row = 0; c >= 0 && row < rows.size(); ++row)
      (*index)[rows.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)].text].push_back(row);
  }
  static const std::vector<int> none;
  const auto found = index->constFind(text);
  return found == index->cend() ? none : *found;
}

// Where an id is doubled the first stored row stands for it. -1 means that no row has the id, or
// that the program does not read the table's orvixId.
int ModelReading::Impl::rowOfId(Table which, const QString& id) {
  const std::vector<int>& rows = rowsWhere(which, "orvixId", id);
  return rows.empty() ? -1 : rows.front();
}

// Gives a complex's drawing even when the reading was made without drawings: the one text is then
// fetched by its rowid and kept, so a second call for the same row runs no query. The row must be
// a valid index into the cpx table.
QString ModelReading::Impl::complexDrawing(int cpxRow) {
  if (reads(Table::cpx, "graphicsInfo")) return cell({Table::cpx, cpxRow}, "graphicsInfo").text;
  auto found = complexDrawings_.find(cpxRow);
  if (found == complexDrawings_.end())
    found = complexDrawings_.insert(
        cpxRow, db.statement(QStringLiteral("select graphicsInfo from cpx where rowid = ?"))
                    .bind(QString::number(table(Table::cpx).rowids[static_cast<std::size_t>(cpxRow)]))
                    .firstColumn()
                    .value(0));
  return *found;
}

// ---------------------------------------------------------------- refusals

bool ModelReading::Impl::inScope(RowAt at) {
  // Compares the stored texts, refused or not, so a row belongs to the scope by what the file
  // says.
  const auto is = [&](const char* column, const QString& id) { return cell(at, column).text == id; };
  const QString& id = scope.id;
  switch (scope.of) {
    case Scope::Of::model:
      return true;
    case Scope::Of::molecule:
      switch (at.table) {
        case Table::mol:
          return is("orvixId", id);
        case Table::mcp:
        case Table::bst:
        case Table::mcpMcp:
          return is("molOrvixId", id);
        case Table::mcpState: {
          // A state's row names its component but not the molecule, so the molecule is found
          // through the component's row. A state whose component is missing belongs to no
          // molecule's scope.
          const int component = rowOfId(Table::mcp, cell(at, "mcpOrvixId").text);
          return component >= 0 && cell({Table::mcp, component}, "molOrvixId").text == id;
        }
        default:
          return false;
      }
    case Scope::Of::interaction:
      return at.table == Table::mli && is("orvixId", id);
    case Scope::Of::complex:
      if (at.table == Table::cpx) return is("orvixId", id);
      return (at.table == Table::cpxMol || at.table == Table::cpxBstBst) && is("cpxOrvixId", id);
    case Scope::Of::alias:
      return at.table == Table::cpxAlias && is("orvixId", id);
    case Scope::Of::association:
      return at.table == Table::cxi && is("orvixId", id);
    case Scope::Of::dissociation:
      return at.table == Table::cad && is("orvixId", id);
    case Scope::Of::transformation:
      return at.table == Table::trn && is("orvixId", id);
  }
  // Each enumerator returns above; this covers a value outside them.
  return false;
}

// Takes down one fault of a column. The row must be a valid row of a loaded table, since the marks
// are indexed without a test.
void ModelReading::Impl::refuse(RowAt at, const char* column, const QString& problem, Facet facet) {
  QSet<int>& refused = refusedColumns_[static_cast<std::size_t>(at.table)][static_cast<std::size_t>(at.row)];
  const StoredTable& rows = table(at.table);
  const int c = rows.columnOf(column);
  // A column is refused once, for its first fault; one the program does not
  // read, never.
  if (c < 0 || refused.contains(c)) return;
  // The mark is set before the scope is tested. Reading one entity can read rows of another, as
  // complexOfAlias() does; a fault there is not reported for this scope, but isRefused() still
  // tells the reader that the value cannot be used.
  refused.insert(c);
  if (!inScope(at)) return;
  const ColumnRule& rule = *rows.rules[static_cast<std::size_t>(c)];
  // A row named by a name (a state's) shows its control characters by their
  // pictures, as the problem quotes them.
  StoredValueFault fault{rows.name, textWithControlPictures(rowWords(*this, at)), QLatin1String(rule.column), problem};
  fault.facet = facet;
  fault.isRate = rule.kind == ValueKind::rate || rule.kind == ValueKind::interactionRate;
  fault.isName = rule.kind == ValueKind::name;
  // Tells a name whose text is at fault from one that is merely doubled. Both come with
  // Facet::value, so the stored name is judged again: a good name used twice leaves this false
  // while isName is true.
  fault.isNameText = isNameKind(rule.kind) && facet == Facet::value &&
                     !storedNameProblem(cell(at, column).bytes, cell(at, column).text).isEmpty();
  fault.namesNoRow = facet == Facet::reference || (rule.kind == ValueKind::position && facet == Facet::place);
  fault.isColour = rule.kind == ValueKind::colour;
  faults << fault;
  // Grows in step with faults, one entry for each, so that run() can sort the one by the other.
  faultOrder_.push_back({static_cast<qint64>(at.table), rows.rowids[static_cast<std::size_t>(at.row)], c});
}

// Without a column the question is whether the row has any refusal at all. Refusals outside the
// scope count too.
bool ModelReading::Impl::isRefused(RowAt at, const char* column) const {
  const auto& rows = refusedColumns_[static_cast<std::size_t>(at.table)];
  // For a table not yet loaded the list of marks is empty, so this returns before the table's
  // pointer is used below.
  if (at.row < 0 || static_cast<std::size_t>(at.row) >= rows.size()) return false;
  const QSet<int>& refused = rows[static_cast<std::size_t>(at.row)];
  if (!column) return !refused.isEmpty();
  const int c = tables_[static_cast<std::size_t>(at.table)]->columnOf(column);
  return refused.contains(c);
}

bool ModelReading::Impl::anyRefused(RowAt at, std::initializer_list<const char*> columns) const {
  return std::any_of(columns.begin(), columns.end(), [&](const char* column) { return isRefused(at, column); });
}

// ---------------------------------------------------------------- records, each row once

template <typename Record>
const Record* ModelReading::Impl::record(Table which, const QString& id, std::vector<std::unique_ptr<Record>>& read,
                                         std::unique_ptr<Record> (Impl::*reader)(int)) {
  // Looking up the row loads the table, which gives the marks fetched next their size.
  const int row = rowOfId(which, id);
  if (row < 0) return nullptr;
  std::vector<char>& done = read_[static_cast<std::size_t>(which)];
  if (read.size() < done.size()) read.resize(done.size());
  if (!done[static_cast<std::size_t>(row)]) {
    // Marked before the reader runs: should reading this record lead back to the same id, the
    // inner call returns null instead of going round for ever. readRow() uses the same marks, so a
    // row is read once whichever of the two comes first.
    done[static_cast<std::size_t>(row)] = 1;
    read[static_cast<std::size_t>(row)] = (this->*reader)(row);
  }
  // Null when the reader gave no record, and also while the record is still being read.
  return read[static_cast<std::size_t>(row)].get();
}

const reading::Component* ModelReading::Impl::component(const QString& id) {
  return record(Table::mcp, id, mcpRecords_, &Impl::readComponent);
}
const reading::Complex* ModelReading::Impl::complex(const QString& id) {
  return record(Table::cpx, id, cpxRecords_, &Impl::readComplex);
}

// Follows the alias's row to its complex. Null when the alias has no row, when its complex has
// none, or when the complex gave no record.
const reading::Complex* ModelReading::Impl::complexOfAlias(const QString& aliasId) {
  const int aliasRow = rowOfId(Table::cpxAlias, aliasId);
  return aliasRow < 0 ? nullptr : complex(cell({Table::cpxAlias, aliasRow}, "cpxOrvixId").text);
}

void ModelReading::Impl::readRow(RowAt at) {
  std::vector<char>& done = read_[static_cast<std::size_t>(at.table)];
  if (done[static_cast<std::size_t>(at.row)]) return;
  const int row = at.row;
  // Rows of an entity are read as its record (which reads its parts);
  // a part's row whose entity is not there is read alone.
  done[static_cast<std::size_t>(row)] = 1;
  // Stores a record at the index of its row, where record() looks for it later. Readers that
  // return nothing are called directly in the switch.
  const auto keep = [&](auto& records, auto (Impl::*reader)(int)) {
    auto record = (this->*reader)(row);
    if (records.size() < done.size()) records.resize(done.size());
    records[static_cast<std::size_t>(row)] = std::move(record);
  };
  switch (at.table) {
    case Table::tableKey: readCounter(row); break;
    case Table::modelMeta: readModelText(row); break;
    case Table::iconImage: readIcon(row); break;
    case Table::dbReference: readDatabaseReference(row); break;
    case Table::mol: keep(molRecords_, &Impl::readMolecule); break;
    case Table::mcp: keep(mcpRecords_, &Impl::readComponent); break;
    case Table::mcpState: readComponentState(row); break;
    case Table::mcpMcp: readNeighbours(row); break;
    case Table::bst: keep(bstRecords_, &Impl::readSite); break;
    case Table::mli: keep(mliRecords_, &Impl::readInteraction); break;
    case Table::cpx: keep(cpxRecords_, &Impl::readComplex); break;
    case Table::cpxMol: readComplexMolecule(row, nullptr); break;
    case Table::cpxBstBst: readBond(row, nullptr); break;
    case Table::cpxAlias: keep(cpaRecords_, &Impl::readAlias); break;
    case Table::cxi: keep(cxiRecords_, &Impl::readAssociation); break;
    case Table::cad: keep(cadRecords_, &Impl::readDissociation); break;
    case Table::trn: keep(trnRecords_, &Impl::readTransformation); break;
    case Table::ina: readInitialAssignment(row); break;
    case Table::inaCpt: readAssignedCompartment(row); break;
    case Table::inaCpa: readAssignedConcentration(row); break;
    // Not a table but the number of them; the case lets the switch name all enumerators.
    case Table::count: break;
  }
}

namespace {

// The records of every entity whose row reads, by id.
template <typename Record>
void keepRecords(const std::vector<std::unique_ptr<Record>>& read, std::map<QString, Record>& byId) {
  // Rows without a record are passed over. emplace() keeps the first record of an id and ignores a
  // later one with the same id.
  for (const std::unique_ptr<Record>& record : read)
    if (record) byId.emplace(record->id, *record);
}

// The tables a scope reads rows of.
std::vector<Table> tablesOf(ModelReading::Scope::Of of) {
  using Of = ModelReading::Scope::Of;
  // A table of entities stands before the tables of their parts, so an entity's record is read
  // first and has taken in its parts when run() reaches their rows. The other way round, those
  // rows would be read as parts without an entity.
  switch (of) {
    case Of::model: {
      std::vector<Table> every;
      for (int t = 0; t < kTableCount; ++t) every.push_back(static_cast<Table>(t));
      return every;
    }
    case Of::molecule: return {Table::mol, Table::mcp, Table::mcpState, Table::mcpMcp, Table::bst};
    case Of::interaction: return {Table::mli};
    case Of::complex: return {Table::cpx, Table::cpxMol, Table::cpxBstBst};
    case Of::alias: return {Table::cpxAlias};
    case Of::association: return {Table::cxi};
    case Of::dissociation: return {Table::cad};
    case Of::transformation: return {Table::trn};
  }
  return {};
}

}  // namespace

// Reads the rows in scope, puts the refusals in order and, for a whole model, fills the maps.
void ModelReading::Impl::run() {
  // A table the program reads no column of is not read at all.
  for (Table which : tablesOf(scope.of)) {
    if (table(which).rules.empty()) continue;
    for (int row = 0; row < table(which).size(); ++row)
      if (inScope({which, row})) readRow({which, row});
  }
  // Table by table in the schema's order, each in stored order, each row's
  // refusals in its columns' order.
  std::vector<int> order(static_cast<std::size_t>(faults.size()));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Refusals come up in reading order, where the parts of one entity are judged before the next
  // entity. Sorting indexes by table, rowid and column moves them to stored order: (3, 12, 0),
  // then (3, 12, 4), then (4, 1, 0).
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return faultOrder_[static_cast<std::size_t>(a)] < faultOrder_[static_cast<std::size_t>(b)];
  });
  QList<StoredValueFault> sorted;
  for (int i : order) sorted << faults.at(i);
  faults = sorted;
  // For a single entity the maps stay empty; such a reading serves for its refusals.
  if (scope.of != Scope::Of::model) return;
  keepRecords(molRecords_, molecules);
  keepRecords(mcpRecords_, components);
  keepRecords(bstRecords_, sites);
  keepRecords(mliRecords_, interactions);
  keepRecords(cpxRecords_, complexes);
  keepRecords(cpaRecords_, aliases);
  keepRecords(cxiRecords_, associations);
  keepRecords(cadRecords_, dissociations);
  keepRecords(trnRecords_, transformations);
}

// ---------------------------------------------------------------- the reading

ModelReading::ModelReading(TesDbSqliteModel& db, Program program, Scope scope, bool drawings)
    : impl_(std::make_unique<Impl>(db, program, std::move(scope), drawings)) {
  // Everything is read before the constructor returns, so the accessors below only hand out what
  // is there.
  impl_->run();
}

// Defined here, where Impl is a complete type, as the unique_ptr that holds it needs for deleting
// it.
ModelReading::~ModelReading() = default;

// This and the accessors below return references into the Impl, which are good as long as the
// ModelReading lives.
const QList<StoredValueFault>& ModelReading::refusals() const { return impl_->faults; }
const std::map<QString, reading::Molecule>& ModelReading::molecules() const { return impl_->molecules; }
const std::map<QString, reading::Component>& ModelReading::components() const { return impl_->components; }
const std::map<QString, reading::Site>& ModelReading::sites() const { return impl_->sites; }
const std::map<QString, reading::Interaction>& ModelReading::interactions() const { return impl_->interactions; }
const std::map<QString, reading::Complex>& ModelReading::complexes() const { return impl_->complexes; }
const std::map<QString, reading::Alias>& ModelReading::aliases() const { return impl_->aliases; }
const std::map<QString, reading::Association>& ModelReading::associations() const { return impl_->associations; }
const std::map<QString, reading::Dissociation>& ModelReading::dissociations() const { return impl_->dissociations; }
const std::map<QString, reading::Transformation>& ModelReading::transformations() const {
  return impl_->transformations;
}

}  // namespace tes::db
