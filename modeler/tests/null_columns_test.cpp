// Models written by SQL or by an earlier version hold NULL where this
// program writes a text. Two models per column that may be missing, in each
// table a page shows or draws from (the example receptor_ligand.dbf with
// that column NULL in every row, and in the table's last row only): the
// page's Save without an edit leaves every row of the file as stored, byte
// for byte, or names its reason and changes nothing; it asks no
// confirmation unless listed.
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The pages that show a table's rows, by their summary rows ("kind;id");
// the summary shows the model's name and annotation.
struct PageOfTable {
  const char* table;
  const char* row;
  const char* page;  // in the case's name
};
const PageOfTable kPages[] = {
    {"mol", "mol;mol-000002", "Molecule"},       {"mcp", "mol;mol-000002", "Molecule"},
    {"mcpState", "mol;mol-000002", "Molecule"},  {"bst", "mol;mol-000002", "Molecule"},
    {"mol", "mli;mli-000001", "Interaction"},    {"mcp", "mli;mli-000001", "Interaction"},
    {"bst", "mli;mli-000001", "Interaction"},    {"mli", "mli;mli-000001", "Interaction"},
    {"cpx", "cpx;cps-000003", "Complex"},        {"cpxBstBst", "cpx;cps-000003", "Complex"},
    {"cpxMol", "cpx;cps-000003", "Complex"},
    {"cpxAlias", "cpa;cpx-000005", "Alias"},     {"cxi", "cai;cpi-000001", "Association"},
    {"cad", "cad;cpd-000001", "Dissociation"},   {"trn", "trn;trn-000001", "Transformation"},
    {"modelMeta", "summary", "Summary"},
    // Rows a page draws from: the molecules of a complex, the species and
    // states of an alias, the aliases of the rules.
    {"mol", "cpx;cps-000003", "Complex"},        {"mcp", "cpx;cps-000003", "Complex"},
    {"bst", "cpx;cps-000003", "Complex"},        {"cpx", "cpa;cpx-000005", "Alias"},
    {"mcpState", "cpa;cpx-000005", "Alias"},     {"cpxAlias", "cai;cpi-000001", "Association"},
    {"cpxAlias", "cad;cpd-000001", "Dissociation"}, {"cpxAlias", "trn;trn-000001", "Transformation"},
};

// What a Save without an edit gives where it cannot keep the rows as
// stored: the reason it names (or the box of a page that refuses to open or
// names a stored value it cannot read), or the confirmation it asks
// (answered Cancel here).
struct Outcome {
  const char* column;  // "table.column", on the first page that shows it
  std::string message;
  const char* dialog;
};
const char* const kNotConnected = "Complex component are not all connected. Can't save. ";
const char* const kNoPair =
    "The binding sites of the interaction cannot be shown as a pair: a site, its molecule or its position is missing. "
    "Can't save.";
// A bond row the complex cannot draw is named when the complex opens and kept.
const char* const kBondRowWithoutSite1 =
    "The bond row(s) (no site id) at position \"0\" with bst-000002 at position \"1\" of complex 'LR' cannot be "
    "shown: a site is gone, or the drawing puts the sites apart. They are kept in the model as stored, and saving the "
    "complex leaves them unchanged.";
const char* const kBondRowWithoutSite2 =
    "The bond row(s) bst-000001 at position \"0\" with (no site id) at position \"1\" of complex 'LR' cannot be "
    "shown: a site is gone, or the drawing puts the sites apart. They are kept in the model as stored, and saving the "
    "complex leaves them unchanged.";
const char* const kBondRowWithoutPosition2 =
    "The bond row(s) bst-000001 at position \"0\" with bst-000002 at position \"\" of complex 'LR' cannot be "
    "shown: a site is gone, or the drawing puts the sites apart. They are kept in the model as stored, and saving the "
    "complex leaves them unchanged.";
const char* const kBondRowOfAMissingSite =
    "The bond row(s) bst-000001 at position \"0\" with bst-000002 at position \"1\" of complex 'LR' cannot be "
    "shown: a site is gone, or the drawing puts the sites apart. They are kept in the model as stored, and saving the "
    "complex leaves them unchanged.";
const char* const kNoSite = "No binding site defined. One molecule should have at least one binding site. Can't save.";
// What a page says when it opens a row whose column names no row of the
// table it names: "table cxi, row cpi-000001, column bst1OrvixId: NULL ...".
std::string noRowNamed(const char* kind, const char* name, const char* tableAndRow, const char* column,
                       const char* target) {
  return std::string("The stored value(s) of ") + kind + " '" + name + "' cannot be read: table " + tableAndRow +
         ", column " + column + ": NULL names no row of table " + target +
         ", and the row must name one. They are kept in the model as stored, and the " + kind +
         " cannot be saved from this page.";
}
const char* const kCxiRow = "cxi, row cpi-000001";
const char* const kCadRow = "cad, row cpd-000001";
const char* const kTrnRow = "trn, row trn-000001";
const Outcome kOutcomes[] = {
    // A rate or coefficient left out is named when the page opens (a number
    // is to be typed in its place).
    {"Molecule mol.diffCoeff",
     "The stored value(s) of molecule 'R' cannot be read: table mol, row mol-000002, column diffCoeff: "
     "NULL holds no number, and a rate or diffusion coefficient has no default. They are kept in the model as "
     "stored until a number in the C form, such as 0.5, is typed in their place.",
     ""},
    {"Molecule mol.graphicsInfo", "The molecule 'R' (TessID: mol-000002) cannot be opened for editing.", ""},
    {"Molecule mcpState.state", "Component 'k' has the state '' more than once, please remove one and save again.", ""},
    {"Molecule bst.molOrvixId", kNoSite, ""},
    // A site at no component's position is named when the molecule opens and
    // kept as stored.
    {"Molecule bst.mcpPosIndex",
     "The binding site(s) bst-000002 of molecule 'R' cannot be shown: the molecule has no component at their "
     "position, or its drawing gives them no place. They are kept in the model as stored, and saving the molecule "
     "leaves them unchanged.",
     ""},
    {"Interaction bst.molOrvixId", kNoPair, ""},
    {"Interaction bst.mcpPosIndex", kNoPair, ""},
    // A row naming no row of the table it names is named when the page
    // opens, which refuses its Save (Runwright refuses the file).
    {"Interaction mli.bst1OrvixId", noRowNamed("interaction", "mli-000001", "mli, row mli-000001", "bst1OrvixId", "bst"),
     ""},
    {"Interaction mli.bst2OrvixId", noRowNamed("interaction", "mli-000001", "mli, row mli-000001", "bst2OrvixId", "bst"),
     ""},
    {"Complex cpx.graphicsInfo", "The complex species 'LR' (TessID: cps-000003) cannot be opened for editing.", ""},
    {"Complex cpxBstBst.cpxOrvixId", kNotConnected, ""},
    // Molecule rows of no complex: the complex's drawing is not what its
    // rows give, which the page names when it opens, and keeps the rows.
    // (Rows naming no molecule are paired with the drawing by position.)
    {"Complex cpxMol.cpxOrvixId",
     "The molecule(s) mol-000001 at position \"0\", mol-000002 at position \"1\" drawn in complex 'LR' have no "
     "molecule row. The rows are kept in the model as stored, and the complex cannot be saved from this page.",
     ""},
    {"Complex cpxBstBst.bst1OrvixId", kBondRowWithoutSite1, ""},
    {"Complex cpxBstBst.bst2MolPosIndex", kBondRowWithoutPosition2, ""},
    {"Complex cpxBstBst.bst2OrvixId", kBondRowWithoutSite2, ""},
    {"Alias cpxAlias.orvixId", "The complex alias names no complex species. Can't save.", ""},
    {"Alias cpxAlias.cpxOrvixId",
     noRowNamed("complex alias", "LR u", "cpxAlias, row cpx-000005", "cpxOrvixId", "cpx"), ""},
    {"Complex bst.molOrvixId", kBondRowOfAMissingSite, ""},
    {"Complex bst.mcpPosIndex", kBondRowOfAMissingSite, ""},
    {"Alias cpx.graphicsInfo", "The complex alias 'LR u' (TessID: cpx-000005) cannot be opened for editing.", ""},
    // The alias's state list names states its component no longer has at
    // their places: read by place, it would select other states.
    {"Alias mcpState.mcpOrvixId",
     "The stored value(s) of complex alias 'LR u' cannot be read: table cpxAlias, row cpx-000005, column "
     "mcpStateCode: the states \"u;p(-)\" of component mcp-000002 (molecule mol-000002 of complex cps-000003) name "
     "\"u\" at place 1, but it has 0 state(s). They are kept in the model as stored, and the complex alias cannot be "
     "saved from this page.",
     ""},
    {"Alias mcpState.state",
     "The stored value(s) of complex alias 'LR u' cannot be read: table cpxAlias, row cpx-000005, column "
     "mcpStateCode: the states \"u;p(-)\" of component mcp-000002 (molecule mol-000002 of complex cps-000003) name "
     "\"u\" at place 1, but its state at that place is \"\". They are kept in the model as stored, and the complex "
     "alias cannot be saved from this page.",
     ""},
    {"Association cxi.bst1OrvixId", noRowNamed("association", "binding", kCxiRow, "bst1OrvixId", "bst"), ""},
    {"Association cxi.bst2OrvixId", noRowNamed("association", "binding", kCxiRow, "bst2OrvixId", "bst"), ""},
    {"Association cxi.cpxAliasResultOrvixId",
     noRowNamed("association", "binding", kCxiRow, "cpxAliasResultOrvixId", "cpxAlias"), ""},
    {"Association cxi.assocRate",
     "The stored value(s) of association 'binding' cannot be read: table cxi, row cpi-000001, column assocRate: "
     "NULL holds no number, and a rate or diffusion coefficient has no default. They are kept in the model as "
     "stored until a number in the C form, such as 0.5, is typed in their place.",
     ""},
    {"Association cxi.cpxAlias1OrvixId",
     noRowNamed("association", "binding", kCxiRow, "cpxAlias1OrvixId", "cpxAlias"), ""},
    {"Association cxi.cpxAlias2OrvixId",
     noRowNamed("association", "binding", kCxiRow, "cpxAlias2OrvixId", "cpxAlias"), ""},
    {"Dissociation cad.cpxAliasSrcOrvixId",
     noRowNamed("dissociation", "release", kCadRow, "cpxAliasSrcOrvixId", "cpxAlias"), ""},
    {"Dissociation cad.cpxAliasR1OrvixId",
     noRowNamed("dissociation", "release", kCadRow, "cpxAliasR1OrvixId", "cpxAlias"), ""},
    {"Dissociation cad.cpxAliasR2OrvixId",
     noRowNamed("dissociation", "release", kCadRow, "cpxAliasR2OrvixId", "cpxAlias"), ""},
    {"Dissociation cad.bst1OrvixId", noRowNamed("dissociation", "release", kCadRow, "bst1OrvixId", "bst"), ""},
    {"Dissociation cad.dissocRate",
     "The stored value(s) of dissociation 'release' cannot be read: table cad, row cpd-000001, column dissocRate: "
     "NULL holds no number, and a rate or diffusion coefficient has no default. They are kept in the model as "
     "stored until a number in the C form, such as 0.5, is typed in their place.",
     ""},
    {"Dissociation cpxAlias.cpxOrvixId", "No bond of the source complex is chosen to break. Can't save.", ""},
    // Without their species, or with every state open, both sides show the
    // same pattern.
    {"Transformation cpxAlias.cpxOrvixId", "\"From\" complex is the same as \"To\" complex. Can't save transformation.",
     ""},
    {"Transformation cpxAlias.mcpStateCode",
     "\"From\" complex is the same as \"To\" complex. Can't save transformation.", ""},
    {"Transformation trn.fromCpxAliasOrvixId",
     noRowNamed("transformation", "phosphorylation", kTrnRow, "fromCpxAliasOrvixId", "cpxAlias"), ""},
    {"Transformation trn.toCpxAliasOrvixId",
     noRowNamed("transformation", "phosphorylation", kTrnRow, "toCpxAliasOrvixId", "cpxAlias"), ""},
    // A map left out maps one molecule of the two the rule's to-alias has.
    {"Transformation trn.toCpxMolMapCode",
     "The stored value(s) of transformation 'phosphorylation' cannot be read: table trn, row trn-000001, column "
     "toCpxMolMapCode: NULL is read as the one entry \"0\", and a map has one per molecule of the alias cpx-000006 it "
     "maps, whose complex cps-000003 has 2 molecule(s). They are kept in the model as stored, and the transformation "
     "cannot be saved from this page.",
     ""},
    // A map left out is the one entry 0: it would place R on L's place.
    {"Association cxi.cpx2MolMapCode",
     "The stored value(s) of association 'binding' cannot be read: table cxi, row cpi-000001, column cpx2MolMapCode: "
     "NULL is read as the one entry \"0\", which places molecule 0 of the alias cpx-000003 (mol-000002) on molecule 0 "
     "of the result alias cpx-000004 (mol-000001), and a map places each molecule on a molecule of its own kind. They "
     "are kept in the model as stored, and the association cannot be saved from this page.",
     ""},
    {"Dissociation cad.cpx2MolMapCode",
     "The stored value(s) of dissociation 'release' cannot be read: table cad, row cpd-000001, column cpx2MolMapCode: "
     "NULL is read as the one entry \"0\", which places molecule 0 of the alias cpx-000003 (mol-000002) on molecule 0 "
     "of the source alias cpx-000004 (mol-000001), and a map places each molecule on a molecule of its own kind. They "
     "are kept in the model as stored, and the dissociation cannot be saved from this page.",
     ""},
    // Aliases that lost their ids: the rules name no alias of the file.
    {"Association cpxAlias.orvixId",
     "The stored value(s) of association 'binding' cannot be read: table cxi, row cpi-000001, column "
     "cpxAlias1OrvixId: \"cpx-000001\" is the id of no row of table cpxAlias; table cxi, row cpi-000001, column "
     "cpxAlias2OrvixId: \"cpx-000003\" is the id of no row of table cpxAlias; table cxi, row cpi-000001, column "
     "cpxAliasResultOrvixId: \"cpx-000004\" is the id of no row of table cpxAlias. They are kept in the model as "
     "stored, and the association cannot be saved from this page.",
     ""},
    {"Dissociation cpxAlias.orvixId",
     "The stored value(s) of dissociation 'release' cannot be read: table cad, row cpd-000001, column "
     "cpxAliasSrcOrvixId: \"cpx-000004\" is the id of no row of table cpxAlias; table cad, row cpd-000001, column "
     "cpxAliasR1OrvixId: \"cpx-000001\" is the id of no row of table cpxAlias; table cad, row cpd-000001, column "
     "cpxAliasR2OrvixId: \"cpx-000003\" is the id of no row of table cpxAlias. They are kept in the model as "
     "stored, and the dissociation cannot be saved from this page.",
     ""},
    {"Transformation cpxAlias.orvixId",
     "The stored value(s) of transformation 'phosphorylation' cannot be read: table trn, row trn-000001, column "
     "fromCpxAliasOrvixId: \"cpx-000005\" is the id of no row of table cpxAlias; table trn, row trn-000001, column "
     "toCpxAliasOrvixId: \"cpx-000006\" is the id of no row of table cpxAlias. They are kept in the model as "
     "stored, and the transformation cannot be saved from this page.",
     ""},
    {"Transformation trn.transformationRate",
     "The stored value(s) of transformation 'phosphorylation' cannot be read: table trn, row trn-000001, column "
     "transformationRate: NULL holds no number, and a rate or diffusion coefficient has no default. They are kept in the model as "
     "stored until a number in the C form, such as 0.5, is typed in their place.",
     ""},
};

struct NullColumn {
  std::string table, column;
  const PageOfTable* page;
  bool everyRow;  // else the table's last row only
  std::string name() const {
    return std::string(page->page) + "_" + table + "_" + column + (everyRow ? "" : "_LastRow");
  }
  const Outcome* outcome() const {
    const std::string key = std::string(page->page) + " " + table + "." + column;
    for (const Outcome& outcome : kOutcomes)
      if (key == outcome.column) return &outcome;
    return nullptr;
  }
};
void PrintTo(const NullColumn& c, std::ostream* out) {
  *out << c.page->page << ' ' << c.table << '.' << c.column << (c.everyRow ? "" : " (last row)");
}

// Every column of the pages' tables that the schema lets be missing, read
// from the example itself so that a column added later has its case too.
std::vector<NullColumn> nullableColumns() {
  std::vector<NullColumn> columns;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(TES_EXAMPLES_DIR "/receptor_ligand.dbf", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return columns;
  }
  for (const PageOfTable& page : kPages) {
    sqlite3_stmt* info = nullptr;
    const std::string sql = std::string("pragma table_info(") + page.table + ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &info, nullptr);
    // Columns: cid, name, type, notnull, dflt_value, pk.
    while (sqlite3_step(info) == SQLITE_ROW)
      if (sqlite3_column_int(info, 3) == 0 && sqlite3_column_int(info, 5) == 0)
        for (bool everyRow : {true, false})
          columns.push_back({page.table, reinterpret_cast<const char*>(sqlite3_column_text(info, 1)), &page, everyRow});
    sqlite3_finalize(info);
  }
  sqlite3_close(db);
  return columns;
}

// Every row of every table but the icons (a save draws those anew), each
// value as SQL quotes it: NULL, a text, a number and a blob are told apart,
// and a text to the character. Rows in sorted order: a repeated row stays
// repeated, the order a save writes rows in is not compared.
using QuotedTables = QMap<QString, QStringList>;

QuotedTables quotedTables(const QString& path) {
  QuotedTables tables;
  const QString connection = QStringLiteral("nullColumnsRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (db.open()) {
      for (const QString& table : db.tables()) {
        if (table == QLatin1String("iconImage")) continue;
        QStringList columns;
        const QSqlRecord fields = db.record(table);
        for (int i = 0; i < fields.count(); ++i) columns << QStringLiteral("'%1=' || quote(%1)").arg(fields.fieldName(i));
        QSqlQuery query(QStringLiteral("select ") + columns.join(QStringLiteral(" || ' | ' || ")) +
                            QStringLiteral(" from ") + table,
                        db);
        QStringList& rows = tables[table];
        while (query.next()) rows << query.value(0).toString();
        rows.sort();
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return tables;
}

// The rows one file has and the other not: "-" before only, "+" after only;
// a row changed in place (its first column kept) as the columns it changed.
QStringList changedRows(const QuotedTables& before, const QuotedTables& after) {
  QStringList changes;
  QStringList names = before.keys() + after.keys();
  names.removeDuplicates();
  const auto columns = [](const QString& row) { return row.split(QStringLiteral(" | ")); };
  for (const QString& table : names) {
    QStringList gone = before.value(table), added = after.value(table);
    for (int i = gone.size() - 1; i >= 0; --i)
      if (added.removeOne(gone.at(i))) gone.removeAt(i);
    for (int i = gone.size() - 1; i >= 0; --i) {
      const QStringList old = columns(gone.at(i));
      for (int j = 0; j < added.size(); ++j) {
        const QStringList now = columns(added.at(j));
        if (now.size() != old.size() || now.first() != old.first()) continue;
        QStringList changed;
        for (int k = 1; k < old.size(); ++k)
          if (old.at(k) != now.at(k)) changed << old.at(k).left(80) + QStringLiteral(" -> ") + now.at(k).left(80);
        changes << table + QStringLiteral(" ") + old.first() + QStringLiteral(": ") + changed.join(QStringLiteral(", "));
        gone.removeAt(i);
        added.removeAt(j);
        break;
      }
    }
    for (const QString& row : gone) changes << table + QStringLiteral(" - ") + row.left(200);
    for (const QString& row : added) changes << table + QStringLiteral(" + ") + row.left(200);
  }
  return changes;
}

class PageSaveTest : public tes::test::ModelFileTest {
 protected:
  // A copy of the example in the test's folder, changed by the statement.
  QString fixture(const QString& sql, const QString& name = QStringLiteral("model.dbf")) {
    const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
    EXPECT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(execOnFile(path, sql)) << sql.toStdString();
    return path;
  }

  void openWindow(const QString& path) { openWithTheProgramsPages(path); }

  // The summary's Edit and Save, as a user clicks them; whether it left
  // editing (a refused save stays in it).
  bool saveSummary() {
    ModelSummary* summary = window->showPage(ModelSummaryPage)->toModelSummary();
    if (!summary) return false;
    auto* editControl = summary->findChild<QPushButton*>(QStringLiteral("pushButton_editControl"));
    if (!editControl) return false;
    QTest::mouseClick(editControl, Qt::LeftButton);  // Edit
    const QString saveText = editControl->text();
    QTest::mouseClick(editControl, Qt::LeftButton);  // Save
    return editControl->text() != saveText;
  }
};

class NullColumnSave : public PageSaveTest, public ::testing::WithParamInterface<NullColumn> {};

TEST_P(NullColumnSave, KeepsEveryRowOrNamesItsReason) {
  const NullColumn& c = GetParam();
  const Outcome* outcome = c.outcome();
  const QString message = outcome ? QString::fromStdString(outcome->message) : QString();
  const QString dialog = outcome ? QString::fromUtf8(outcome->dialog) : QString();
  const QString path = fixture(QStringLiteral("update %1 set %2 = NULL%3")
                                   .arg(QString::fromStdString(c.table), QString::fromStdString(c.column),
                                        c.everyRow ? QString()
                                                   : QStringLiteral(" where rowid = (select max(rowid) from %1)")
                                                         .arg(QString::fromStdString(c.table))));
  const QuotedTables before = quotedTables(path);
  openWindow(path);
  bool saved = false;
  if (std::string(c.page->row) == "summary") {
    saved = saveSummary();
  } else {
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(c.page->row), Tes::dbModel));
    QCoreApplication::processEvents();
    TesWidget* page = window->getCurrentPage();
    // A page that refused to open has said why: there is nothing to save.
    if (page && !page->toModelSummary() && messageTexts().isEmpty()) saved = page->saveData(false);
  }
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, quotedTables(path)), QStringList());
  if (c.everyRow) {
    EXPECT_EQ(prompter.dialogs(), dialog.isEmpty() ? QStringList() : QStringList{dialog});
    EXPECT_EQ(saved, !outcome);
    EXPECT_EQ(messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
  } else {
    // One row of several: the page saves, or names its one reason, or asks.
    EXPECT_LE(prompter.dialogs().size() + messageTexts().size(), 1) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(saved, prompter.dialogs().isEmpty() && messageTexts().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, NullColumnSave, ::testing::ValuesIn(nullableColumns()),
                         [](const ::testing::TestParamInfo<NullColumn>& info) { return info.param.name(); });

// The model's Save of a page that cannot store its stored entry names the
// page's reason in its box and changes nothing in the file.
class ModelSaveOfAPageThatCannotStore : public PageSaveTest {};

TEST_F(ModelSaveOfAPageThatCannotStore, NamesThePagesReasonAndKeepsTheFile) {
  const struct {
    const char* row;
    const char* sql;
    const char* reason;
  } cases[] = {
      {"mli;mli-000001", "update mli set bst1OrvixId = NULL", kNoPair},
      {"mli;mli-000001", "update bst set molOrvixId = NULL where orvixId = 'bst-000002'", kNoPair},
      {"cpa;cpx-000005", "update cpxAlias set cpxOrvixId = NULL", "The complex alias names no complex species. Can't save."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const QString path = fixture(QString::fromUtf8(c.sql), QStringLiteral("model%1.dbf").arg(++n));
    const QuotedTables before = quotedTables(path);
    openWindow(path);
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(c.row), Tes::dbModel));
    QCoreApplication::processEvents();
    TesWidget* page = window->getCurrentPage();
    ASSERT_TRUE(page && !page->toModelSummary());
    page->setContentChanged(true);  // as a visit by Prev and Next leaves it
    const int shownBefore = prompter.messages().size();
    window->saveModel();
    QString shown;
    for (int i = shownBefore; i < prompter.messages().size(); ++i)
      shown += prompter.messages().at(i).text + QLatin1Char('\n') + prompter.messages().at(i).informativeText;
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
    window->closeCurrentModel(false);
    EXPECT_EQ(changedRows(before, quotedTables(path)), QStringList());
  }
}

// ---------------------------------------------------------------- the alias lookup

// Aliases whose codes a file holds empty or missing: reopened and saved
// again and again, each is found as the stored alias and the file keeps
// every row (no alias is added, no id drawn).
struct AliasCase {
  const char* name;
  const char* sql;
  QStringList aliases;  // opened and saved in turn, three rounds
};

const AliasCase kAliasCases[] = {
    {"StateCodeEmpty", "update cpxAlias set mcpStateCode = '' where orvixId in ('cpx-000001', 'cpx-000004')",
     {"cpx-000001", "cpx-000004"}},
    {"StateCodeMissing", "update cpxAlias set mcpStateCode = NULL where orvixId in ('cpx-000001', 'cpx-000004')",
     {"cpx-000001", "cpx-000004"}},
    // Two aliases of one pattern, the complex state of one empty and of the
    // other missing: each lookup by the pattern finds both.
    {"TwoAliasesOfOnePattern",
     "insert into cpxAlias select 'cpx-000007', 'LR u again', cpxOrvixId, NULL, mcpStateCode, fingerPrint, "
     "annotation from cpxAlias where orvixId = 'cpx-000005'",
     {"cpx-000005", "cpx-000007"}},
};

class AliasCodesSave : public PageSaveTest {};

TEST_F(AliasCodesSave, ReopenedAndSavedAddNoAlias) {
  for (const AliasCase& c : kAliasCases) {
    SCOPED_TRACE(c.name);
    const QString path = fixture(QString::fromUtf8(c.sql), QStringLiteral("%1.dbf").arg(QLatin1String(c.name)));
    const QuotedTables before = quotedTables(path);
    openWindow(path);
    for (int round = 0; round < 3; ++round) {
      for (const QString& alias : c.aliases) {
        openInMainWindow(summaryOpenRequest(QStringLiteral("cpa;") + alias, Tes::dbModel));
        QCoreApplication::processEvents();
        TesWidget* page = window->getCurrentPage();
        ASSERT_TRUE(page && !page->toModelSummary());
        auto* shownId = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"));
        ASSERT_NE(shownId, nullptr);
        EXPECT_EQ(shownId->text(), alias);
        EXPECT_TRUE(page->saveData(false));
        window->showPage(ModelSummaryPage);
      }
    }
    window->closeCurrentModel(false);
    EXPECT_EQ(changedRows(before, quotedTables(path)), QStringList());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_EQ(prompter.dialogs(), QStringList());
  }
}

}  // namespace
