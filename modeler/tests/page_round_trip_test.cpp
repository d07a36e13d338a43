// Opening an entity on its page and saving it, through each way a save is
// made, leaves every stored row as it was; one edit changes that value alone.
// Two models, both the example receptor_ligand.dbf:
// - every column the editors write holding a distinct text or number (short,
//   long and non-Latin texts, a bond's annotation, states' colours,
//   accessions), the annotations with lines ending in CR LF as a file
//   written on another system has them (one of 20,000 characters, the
//   longest a field shows whole), a complex stored away from the page's
//   centre (as the example has it), and a molecule drawing with numbers of more digits than this
//   program writes; references of other kinds beside the accessions, and
//   icons of a size the program does not draw whose bytes are no picture;
// - a file of an earlier version: molecules without a colour, every
//   annotation missing (NULL), a molecule drawing that leaves its parts'
//   ids empty, the accession rows an earlier version added at every save.
// - a file of a later version (or one a lab added to): a column this
//   program does not declare in every table, holding texts, numbers,
//   fractions and bytes, and another of texts with a default.
// A drawing is compared element by element with each element's attributes
// in name order: the order in which a save writes them is not kept (as for
// the icons, which closing the model draws anew and which are left out,
// apart from those of sizes it does not draw).
#include "modeldb/db/model_schema.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/details/tes_color_chooser.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/stored_model_rows.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// ---------------------------------------------------------------- the rows

// table -> row key -> column -> value.
using StoredRow = QMap<QString, QString>;
using StoredTable = QMap<QString, StoredRow>;
using StoredModel = QMap<QString, StoredTable>;

// The columns that name a row; a table not listed is keyed by its orvixId.
// Rows with the same key are told apart by their order ("#1" for the
// second).
QStringList keyColumns(const QString& table) {
  static const QMap<QString, QStringList> keys = {
      {"cpxBstBst", {"cpxOrvixId", "bst1MolPosIndex", "bst1OrvixId", "bst2MolPosIndex", "bst2OrvixId"}},
      {"cpxMol", {"cpxOrvixId", "molPosIndex"}},
      {"mcpState", {"mcpOrvixId", "state"}},
      {"mcpMcp", {"molOrvixId", "mcp1PosIndex", "mcp2PosIndex"}},
      {"modelMeta", {"keyName"}},
      {"tableKey", {"tableName", "col"}},
      {"dbReference", {"tableName", "orvixId", "referenceType"}},
      {"inaCpa", {"inaOrvixId", "cpaOrvixId"}},
      {"inaCpt", {"inaOrvixId", "cptOrvixId"}},
      {"iconImage", {"orvixId", "tesType", "size"}},
  };
  return keys.value(table, {QStringLiteral("orvixId")});
}

// Every row of every table, read with plain SQL, a NULL apart from an empty
// text. The rendered icons are left out: closing the model draws them anew.
StoredModel readModel(const QString& path) {
  StoredModel model;
  const QMap<QString, QList<tes::test::ColumnTexts>> tables = tes::test::storedRows(path);
  for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
    StoredTable& rows = model[table.key()];
    for (const StoredRow& row : table.value()) {
      QStringList columns;
      for (const QString& column : keyColumns(table.key())) columns << row.value(column);
      const QString key = columns.join(QLatin1Char('/'));
      QString unique = key;
      for (int repeat = 1; rows.contains(unique); ++repeat) unique = key + QLatin1Char('#') + QString::number(repeat);
      rows.insert(unique, row);
    }
  }
  return model;
}

// One difference: table, key, column, before, after.
struct Change {
  QString table, key, column, before, after;
  bool operator==(const Change& o) const {
    return table == o.table && key == o.key && column == o.column && before == o.before && after == o.after;
  }
};
std::ostream& operator<<(std::ostream& out, const Change& c) {
  auto cut = [](const QString& text) { return (text.size() > 80 ? text.left(80) + "..." : text).toStdString(); };
  // Of a drawing (one element a line), the first line that differs.
  QStringList before = c.before.split(QLatin1Char('\n')), after = c.after.split(QLatin1Char('\n'));
  while (before.size() > 1 && after.size() > 1 && before.first() == after.first()) {
    before.removeFirst();
    after.removeFirst();
  }
  return out << c.table.toStdString() << " [" << c.key.toStdString() << "] " << c.column.toStdString() << ": \""
             << cut(before.first()) << "\" -> \"" << cut(after.first()) << "\"";
}

// A removed or added row is one change with the column "(row)".
QList<Change> differences(const StoredModel& before, const StoredModel& after) {
  QList<Change> changes;
  QStringList tables = before.keys() + after.keys();
  tables.removeDuplicates();
  for (const QString& table : tables) {
    const StoredTable a = before.value(table), b = after.value(table);
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      if (!a.contains(key) || !b.contains(key)) {
        changes.append({table, key, QStringLiteral("(row)"), a.contains(key) ? "present" : "", b.contains(key) ? "present" : ""});
        continue;
      }
      for (const QString& column : a.value(key).keys())
        if (a.value(key).value(column) != b.value(key).value(column))
          changes.append({table, key, column, a.value(key).value(column), b.value(key).value(column)});
    }
  }
  return changes;
}

// ---------------------------------------------------------------- the fixtures

QString longText(const QString& seed, int size) {
  QString text;
  while (text.size() < size) text += seed + QLatin1Char(' ') + QString::number(text.size()) + QLatin1Char('\n');
  return text.left(size);
}

// Lines ending in CR LF, as a file written on another system holds them.
QString crlfText(const QString& seed, int size) {
  QString text;
  while (text.size() < size) text += seed + QLatin1Char(' ') + QString::number(text.size()) + QStringLiteral("\r\n");
  return text.left(size);
}

using Updates = QList<QPair<QString, QStringList>>;

// A copy of the example changed by the statements, made once per test
// program; each statement of `schema` must run (it may change no row: a
// column added), then each of `updates` must change a row, and a text it
// puts in place with replace() must be found (`checks`: queries that count
// 1 row).
QString makeFixture(const QString& name, const Updates& updates, const QStringList& checks,
                    const QStringList& schema = {}) {
  static QTemporaryDir dir;
  const QString file = dir.filePath(name);
  QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), file);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  const QString connection = QStringLiteral("roundTripFixture");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    db.open();
    for (const QString& sql : schema)
      if (!QSqlQuery(db).exec(sql)) ADD_FAILURE() << sql.toStdString();
    for (const auto& [sql, values] : updates) {
      QSqlQuery query(db);
      query.prepare(sql);
      for (const QString& value : values) query.addBindValue(value);
      if (!query.exec() || query.numRowsAffected() < 1) ADD_FAILURE() << sql.toStdString();
    }
    for (const QString& check : checks) {
      QSqlQuery query(check, db);
      if (!query.next() || query.value(0).toInt() != 1) ADD_FAILURE() << check.toStdString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return file;
}

// The example with a distinct value in every column the editors write.
const QString& everyColumnFile() {
  static const QString path = makeFixture(
      QStringLiteral("every_column.dbf"),
      {
          {"update mol set fullName = ?, type = ?, diffCoeff = ?, annotation = ?, color = ? where orvixId = 'mol-000001'",
           {"Ligand peptide", "Small Molecule", "12.5", longText("ligand note", 3000), "#123456"}},
          {"update mol set fullName = ?, annotation = ?, color = ? where orvixId = 'mol-000002'",
           {QString::fromUtf8("Rezeptor \u00fcber die Membran"), crlfText("receptor note", 20000), "#654321"}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000001'", {"ligand body", "body note"}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000002'",
           {"kinase domain", crlfText("kinase note", 900)}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000003'",
           {"ecto domain", crlfText("ecto note", 120)}},
          {"update bst set fullName = ?, annotation = ? where orvixId = 'bst-000001'", {"ligand site", "site one note"}},
          {"update bst set fullName = ?, annotation = ? where orvixId = 'bst-000002'",
           {"receptor site", crlfText("site two note", 300)}},
          {"update mcpState set color = ? where state = 'u'", {"#010203"}},
          {"update mcpState set color = ? where state = 'p'", {"#040506"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000001'", {"ligand alone", "L note"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000002'", {"receptor alone", "R note"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000003'",
           {"ligand on receptor", crlfText("complex note", 5000)}},
          {"update cpxBstBst set annotation = ? where cpxOrvixId = 'cps-000003'", {"the bond L-R,\r\nnoted"}},
          {"update cpxAlias set annotation = orvixId || ' alias note' || char(13, 10) || 'second line'", {}},
          {"update mli set fullName = ?, annotation = ?", {"L binds R", crlfText("interaction note", 700)}},
          {"update cxi set fullName = ?, annotation = ?", {"binding of L", crlfText("association note", 600)}},
          {"update cad set fullName = ?, annotation = ?", {"release of L", crlfText("dissociation note", 500)}},
          {"update trn set fullName = ?, annotation = ?",
           {"phosphorylation of R", crlfText("transformation note", 400)}},
          // Written on a machine with other fonts than this one's.
          {"update modelMeta set valueContent = ? where keyName = '1'",
           {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
            "<html><head><meta name=\"qrichtext\" content=\"1\" /></head><body style=\" font-family:'Lucida "
            "Grande'; font-size:13pt;\"><p>A ligand and its <b>receptor</b>.</p></body></html>"}},
          // Two accessions of each (the page shows the last) among references
          // of other kinds.
          {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
           "('mol', 'mol-000002', 'Accession', 'P00533'), ('cpx', 'cps-000003', 'Accession', 'Q12345'), "
           "('mol', 'mol-000002', 'GO', 'GO:0004714'), ('cpx', 'cps-000003', 'Pfam', 'PF07714'), "
           "('mol', 'mol-000002', 'Accession', 'P00534'), ('cpx', 'cps-000003', 'Accession', 'Q12346')",
           {}},
          // Icons of a size the program does not draw whose bytes are no
          // picture: a PNG cut short, a text.
          {"insert into iconImage values ('mol-000002', 'mol', '160x120', x'89504e470d0a1a0a0000000d')", {}},
          {"insert into iconImage values ('cps-000003', 'cpx', '160x120', 'no picture')", {}},
          // Drawn by a program that writes more digits than this one (attribute by
          // attribute: their order in the text is the writer's).
          {"update mol set graphicsInfo = replace(replace(replace(replace(replace(replace(replace(graphicsInfo, "
           "'h=\"77.2846\"', 'h=\"77.28462\"'), 'x=\"-70.2846\"', 'x=\"-70.28462\"'), "
           "'y=\"-57.2846\"', 'y=\"-57.28462\"'), 'w=\"100.285\"', 'w=\"100.28462\"'), "
           "'x=\"40.2846\"', 'x=\"40.28462\"'), 'y=\"37.2846\"', 'y=\"37.28462\"'), "
           "'x=\"7.514\"', 'x=\"7.51398\"') where orvixId = 'mol-000002'",
           {}},
      },
      {"select count(*) from mol where orvixId = 'mol-000002' and graphicsInfo like '%h=\"77.28462\"%' "
       "and graphicsInfo like '%w=\"100.28462\"%' and graphicsInfo like '%x=\"40.28462\"%' "
       "and graphicsInfo like '%y=\"37.28462\"%' and graphicsInfo like '%x=\"7.51398\"%'",
       // Stored away from the centre (x -69.4315), as a complex made on an association's result page is.
       "select count(*) from cpx where orvixId = 'cps-000003' and graphicsInfo like '%x=\"-184.005\"%'"});
  return path;
}

// The example as a file of an earlier version holds it: molecules without
// a colour, no annotation anywhere, a molecule drawing without its parts' ids.
const QString& earlierVersionFile() {
  static const QString path = makeFixture(
      QStringLiteral("earlier_version.dbf"),
      {
          {"update mol set color = ''", {}},
          {"update mol set annotation = NULL", {}},
          {"update mcp set annotation = NULL", {}},
          {"update bst set annotation = NULL", {}},
          {"update cpx set annotation = NULL", {}},
          {"update cpxBstBst set annotation = NULL", {}},
          {"update cpxAlias set annotation = NULL", {}},
          {"update mli set annotation = NULL", {}},
          {"update cxi set annotation = NULL", {}},
          {"update cad set annotation = NULL", {}},
          {"update trn set annotation = NULL", {}},
          {"update mol set graphicsInfo = replace(replace(replace(graphicsInfo, 'orvixId=\"mcp-000002\"', "
           "'orvixId=\"\"'), 'orvixId=\"mcp-000003\"', 'orvixId=\"\"'), 'orvixId=\"bst-000002\"', 'orvixId=\"\"') "
           "where orvixId = 'mol-000002'",
           {}},
          // An earlier version added an accession row at every save: one typed
          // anew, one saved twice as it was.
          {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
           "('mol', 'mol-000002', 'Accession', 'P00533'), ('mol', 'mol-000002', 'Accession', 'P00534'), "
           "('cpx', 'cps-000003', 'Accession', 'Q12345'), ('cpx', 'cps-000003', 'Accession', 'Q12345')",
           {}},
      },
      {"select count(*) from mol where orvixId = 'mol-000002' and graphicsInfo not like '%mcp-0%' "
       "and graphicsInfo not like '%bst-0%'"});
  return path;
}

// The example as a file of a later version, or one a lab added to, holds
// it: in every table of the schema a column this program does not declare
// whose rows hold a text, a whole number, a fraction or bytes, and a column
// of texts with a default that every row holds otherwise.
const QString& laterVersionFile() {
  static const QString path = [] {
    QStringList schema, checks;
    for (const QString& table : tes::db::ModelSchema::tableNames()) {
      schema << QStringLiteral("alter table %1 add column labNote").arg(table)
             << QStringLiteral("alter table %1 add column labFlag text default 'default'").arg(table)
             << QStringLiteral("update %1 set labNote = case rowid % 4 when 0 then 'lab ' || rowid when 1 then rowid * 7 "
                               "when 2 then rowid + 0.5 else x'00ff' end, labFlag = 'flag ' || rowid")
                    .arg(table);
      checks << QStringLiteral("select count(*) = 2 from pragma_table_info('%1') where name in ('labNote', 'labFlag')")
                    .arg(table);
    }
    return makeFixture(QStringLiteral("later_version.dbf"), {}, checks, schema);
  }();
  return path;
}

// ---------------------------------------------------------------- the cases

enum class Fixture { EveryColumn, EarlierVersion, LaterVersion };
enum class Route { PageSave, ModelSave, SaveAs, CloseWithSave, PrevNext, Undo, OpenRecent, LeaveWithSave };

struct Edit {
  const char* name;
  const char* widget;     // object name of the field typed into, inside the page
  const char* text;
  Change expected;        // key and column, the value after
  const char* highlight;  // the part of a molecule whose panel holds the field
};

struct PageCase {
  const char* name;
  const char* row;         // the summary row that opens the page: "kind;id"
  const char* annotation;  // object name of the page's annotation field
  Edit edit;
};

const PageCase kPages[] = {
    {"Molecule", "mol;mol-000002", "textEdit_molAnnotation",
     {"", "lineEdit_molFullName", "R typed", {"mol", "mol-000002", "fullName", "", "R typed"}, nullptr}},
    {"Interaction", "mli;mli-000001", "textEdit_mliAnnotation",
     {"", "lineEdit_mliFullName", "mli typed", {"mli", "mli-000001", "fullName", "", "mli typed"}, nullptr}},
    {"Complex", "cpx;cps-000003", "textEdit_cpxAnnotation",
     {"", "lineEdit_cpxFullName", "LR typed", {"cpx", "cps-000003", "fullName", "", "LR typed"}, nullptr}},
    {"Alias", "cpa;cpx-000005", "textEdit_annotation",
     {"", "textEdit_annotation", "alias typed", {"cpxAlias", "cpx-000005", "annotation", "", "alias typed"}, nullptr}},
    {"Association", "cai;cpi-000001", "textEdit_annotation",
     {"", "lineEdit_assocName", "cai typed", {"cxi", "cpi-000001", "shortName", "", "cai typed"}, nullptr}},
    {"Dissociation", "cad;cpd-000001", "textEdit_annotation",
     {"", "lineEdit_fullName", "cad typed", {"cad", "cpd-000001", "fullName", "", "cad typed"}, nullptr}},
    {"Transformation", "trn;trn-000001", "textEdit_trnAnnotation",
     {"", "lineEdit_fullName", "trn typed", {"trn", "trn-000001", "fullName", "", "trn typed"}, nullptr}},
};
const PageCase& pageNamed(const char* name) {
  for (const PageCase& page : kPages)
    if (std::string(page.name) == name) return page;
  return kPages[0];
}

// Edits of the values a save used to write anew: each is stored as typed,
// through the page's Save or through every route.
struct FixtureEdit {
  const char* page;
  Fixture fixture;
  Edit edit;
  bool everyRoute = false;
};
const FixtureEdit kValueEdits[] = {
    {"Molecule", Fixture::EveryColumn,
     {"CrLfAnnotation", "textEdit_molAnnotation", "R note typed",
      {"mol", "mol-000002", "annotation", "", "R note typed"}, nullptr}},
    {"Molecule", Fixture::EveryColumn,
     {"CrLfComponentAnnotation", "textEdit_annotation", "ecto typed",
      {"mcp", "mcp-000003", "annotation", "", "ecto typed"}, "mcp-000003"}},
    {"Complex", Fixture::EveryColumn,
     {"CrLfAnnotation", "textEdit_cpxAnnotation", "LR note typed",
      {"cpx", "cps-000003", "annotation", "", "LR note typed"}, nullptr}},
    {"Transformation", Fixture::EarlierVersion,
     {"NullAnnotation", "textEdit_trnAnnotation", "trn note typed",
      {"trn", "trn-000001", "annotation", "", "trn note typed"}, nullptr}},
    {"Interaction", Fixture::EarlierVersion,
     {"NullAnnotation", "textEdit_mliAnnotation", "mli note typed",
      {"mli", "mli-000001", "annotation", "", "mli note typed"}, nullptr}},
    // The accession shown is the entity's last "Accession" row: the one an
    // edit changes, the other rows staying as stored.
    {"Molecule", Fixture::EveryColumn,
     {"Accession", "lineEdit_accession", "P99999", {"dbReference", "mol/mol-000002/Accession#1", "referenceText", "",
                                                    "P99999"}, nullptr},
     true},
    {"Complex", Fixture::EveryColumn,
     {"Accession", "lineEdit_accession", "Q99999", {"dbReference", "cpx/cps-000003/Accession#1", "referenceText", "",
                                                    "Q99999"}, nullptr},
     true},
    {"Molecule", Fixture::EarlierVersion,
     {"Accession", "lineEdit_accession", "P99999", {"dbReference", "mol/mol-000002/Accession#1", "referenceText", "",
                                                    "P99999"}, nullptr}},
    {"Complex", Fixture::EarlierVersion,
     {"Accession", "lineEdit_accession", "Q99999", {"dbReference", "cpx/cps-000003/Accession#1", "referenceText", "",
                                                    "Q99999"}, nullptr}},
    // The molecule's Save writes its parts' rows anew: the one edited value
    // changes, and the columns no page writes keep theirs.
    {"Molecule", Fixture::LaterVersion,
     {"ComponentAnnotation", "textEdit_annotation", "ecto typed", {"mcp", "mcp-000003", "annotation", "", "ecto typed"},
      "mcp-000003"},
     true},
    {"Molecule", Fixture::LaterVersion,
     {"SiteFullName", "lineEdit_bstFullName", "site typed", {"bst", "bst-000002", "fullName", "", "site typed"},
      "bst-000002"}},
};

struct RoundTripCase {
  const PageCase* page;
  Route route;
  Fixture fixture;
  const Edit* edit;  // null: saved without an edit
};

const char* const kRouteNames[] = {"PageSave", "ModelSave", "SaveAs",     "CloseWithSave",
                                   "PrevNext", "Undo",      "OpenRecent", "LeaveWithSave"};

std::string caseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  const RoundTripCase& c = info.param;
  return std::string(c.page->name) + kRouteNames[static_cast<int>(c.route)] +
         (c.fixture == Fixture::EarlierVersion ? "EarlierVersion"
          : c.fixture == Fixture::LaterVersion ? "LaterVersion"
                                               : "") +
         (c.edit ? std::string("Edit") + c.edit->name : std::string("NoEdit"));
}

std::vector<RoundTripCase> allCases() {
  std::vector<RoundTripCase> cases;
  for (const PageCase& page : kPages) {
    for (Route route : {Route::PageSave, Route::ModelSave, Route::SaveAs, Route::CloseWithSave, Route::PrevNext,
                        Route::Undo, Route::OpenRecent, Route::LeaveWithSave})
      cases.push_back({&page, route, Fixture::EveryColumn, nullptr});
    for (Route route : {Route::PageSave, Route::ModelSave})
      cases.push_back({&page, route, Fixture::EarlierVersion, nullptr});
    for (Route route : {Route::PageSave, Route::ModelSave, Route::CloseWithSave})
      cases.push_back({&page, route, Fixture::LaterVersion, nullptr});
    // One edit through the page's own Save and through the model's.
    cases.push_back({&page, Route::PageSave, Fixture::EveryColumn, &page.edit});
    cases.push_back({&page, Route::ModelSave, Fixture::EveryColumn, &page.edit});
  }
  for (const FixtureEdit& edit : kValueEdits) {
    cases.push_back({&pageNamed(edit.page), Route::PageSave, edit.fixture, &edit.edit});
    if (!edit.everyRoute) continue;
    for (Route route : {Route::ModelSave, Route::SaveAs, Route::CloseWithSave, Route::OpenRecent, Route::LeaveWithSave})
      cases.push_back({&pageNamed(edit.page), route, edit.fixture, &edit.edit});
  }
  return cases;
}

class RoundTripTest : public tes::test::ModelFileTest {
 protected:
  QString copyOf(Fixture fixture, const QString& name = QStringLiteral("model.dbf")) {
    const QString copy = QFileInfo(dir.filePath(name)).absoluteFilePath();
    EXPECT_TRUE(QFile::copy(fixture == Fixture::EveryColumn      ? everyColumnFile()
                            : fixture == Fixture::EarlierVersion ? earlierVersionFile()
                                                                 : laterVersionFile(),
                            copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
  }

  TesMainWindow& openWindow(const QString& path) { return openWithTheProgramsPages(path); }

  // The page of the summary row, shown.
  TesWidget* openPage(const char* row) {
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(row), Tes::dbModel));
    TesWidget* page = window->getCurrentPage();
    if (page && page->toModelSummary()) return nullptr;
    QCoreApplication::processEvents();
    return page;
  }

  // The visible field of that name inside the page.
  template <typename Field = QWidget>
  static Field* visibleField(TesWidget& page, const char* name) {
    Field* field = nullptr;
    for (Field* found : page.findChildren<Field*>(QString::fromLatin1(name)))
      if (found->isVisible()) field = found;
    return field;
  }

  // Shows the panel of every part of the molecule, as clicking each does,
  // and ends on the part of that id (the molecule itself when none).
  static void showEveryPanel(MolEdit& page, const QString& last = QString()) {
    Sdc* target = page.getSdcMol();
    for (SdcMcp* mcp : page.getSdcMol()->getListSdcMcp()) {
      page.slot_highlightSdc(mcp);
      if (mcp->getOrvixId() == last) target = mcp;
      for (SdcBst* site : mcp->getListSdcBst()) {
        page.slot_highlightSdc(site);
        if (site->getOrvixId() == last) target = site;
      }
    }
    page.slot_highlightSdc(target);
    QCoreApplication::processEvents();
  }

  // Types into a field as a user does, its signals firing.
  static void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

  void triggerRecentEntry(const QString& path) {
    for (QAction* entry : window->findChild<QMenu*>("menuRecent_Models")->actions())
      if (entry->isVisible() && entry->data().toString() == path) return entry->trigger();
    ADD_FAILURE() << "no recent entry for " << path.toStdString();
  }

  // Saves the page through the route; the file that then holds the model.
  QString save(TesWidget& page, const PageCase& pageCase, Route route, const QString& path) {
    switch (route) {
      case Route::PageSave:
        EXPECT_TRUE(page.saveData(false));
        return path;
      case Route::ModelSave:
        page.setContentChanged(true);  // as a visit by Prev and Next leaves it
        window->saveModel();
        return path;
      case Route::SaveAs: {
        const QString target = QFileInfo(dir.filePath(QStringLiteral("saved_as.dbf"))).absoluteFilePath();
        page.setContentChanged(true);
        prompter.answerFiles({target});
        window->modelSaveAs();
        return target;
      }
      case Route::CloseWithSave:
        page.setContentChanged(true);
        EXPECT_TRUE(window->closeCurrentModel(true));
        return path;
      case Route::PrevNext:
        window->prevPage();
        EXPECT_NE(window->getCurrentPage(), &page);
        window->nextPage();
        EXPECT_EQ(window->getCurrentPage(), &page);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.saveData(false));
        return path;
      case Route::Undo: {
        // A letter typed at the end of the annotation and taken back.
        auto* field = visibleField<QTextEdit>(page, pageCase.annotation);
        EXPECT_NE(field, nullptr) << pageCase.annotation;
        if (field) {
          field->setFocus();
          field->moveCursor(QTextCursor::End);
          QTest::keyClicks(field, QStringLiteral("x"));
          field->undo();
        }
        page.setContentChanged(true);
        EXPECT_TRUE(page.saveData(false));
        return path;
      }
      case Route::OpenRecent: {
        const QString other = copyOf(Fixture::EveryColumn, QStringLiteral("other.dbf"));
        window->addToRecentFiles(other);
        window->addToRecentFiles(path);
        page.setContentChanged(true);
        triggerRecentEntry(other);  // "save the current model and then open the recent model?": Yes
        EXPECT_EQ(openPath(), other);
        return path;
      }
      case Route::LeaveWithSave:
        // Back to the summary; the page's question answered Save.
        page.setContentChanged(true);
        prompter.answerButtons({tes::Prompter::Save});
        window->prevPage();
        EXPECT_NE(window->getCurrentPage(), &page);
        return path;
    }
    return path;
  }
};

class PageRoundTrip : public RoundTripTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PageRoundTrip, SavingChangesOnlyWhatWasEdited) {
  const RoundTripCase c = GetParam();
  const QString path = copyOf(c.fixture);
  const StoredModel before = readModel(path);
  ASSERT_FALSE(before.isEmpty());
  openWindow(path);
  TesWidget* page = openPage(c.page->row);
  ASSERT_NE(page, nullptr) << "the row opened no page";
  if (MolEdit* molecule = page->toMolEdit())
    showEveryPanel(*molecule, c.edit && c.edit->highlight ? QString::fromLatin1(c.edit->highlight) : QString());

  QList<Change> expected;
  if (c.edit) {
    QWidget* field = visibleField(*page, c.edit->widget);
    ASSERT_NE(field, nullptr) << c.edit->widget;
    typeInto(field, QString::fromUtf8(c.edit->text));
    page->setContentChanged(true);
    Change change = c.edit->expected;
    change.before = before.value(change.table).value(change.key).value(change.column);
    expected << change;
  }
  const QString saved = save(*page, *c.page, c.route, path);
  if (c.route != Route::CloseWithSave) window->closeCurrentModel(false);

  EXPECT_EQ(differences(before, readModel(saved)), expected);
  // No page names the icons that are no pictures (no program reads their
  // bytes). Open Recent asks whether to save first (no title, the answer
  // Yes) and opens the other file; leaving the page asks its own question.
  const QList<tes::Prompter::Message> messages = prompter.messages();
  QStringList texts;
  for (const tes::Prompter::Message& message : messages) texts << message.text;
  if (c.route == Route::LeaveWithSave) {
    ASSERT_EQ(messages.size(), 1) << texts.join('\n').toStdString();
    EXPECT_EQ(messages[0].icon, tes::Prompter::Icon::Question);
  } else if (c.route == Route::OpenRecent) {
    EXPECT_EQ(texts, QStringList{QString()});
  } else {
    EXPECT_EQ(texts, QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(PagesAndRoutes, PageRoundTrip, ::testing::ValuesIn(allCases()), caseName);

// The drawing and the colour change only as the user changes them.
class DrawingAndColourEdits : public RoundTripTest {
 protected:
  void TearDown() override {
    tes::setEditorColorChooser({});
    RoundTripTest::TearDown();
  }
  // The attribute of the boundingRect of the element of that id in a drawing.
  static QString rectAttribute(const QString& drawing, const QString& id, const QString& name) {
    QDomDocument document;
    document.setContent(drawing);
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("mcp"));
    for (int i = 0; i < elements.count(); ++i) {
      const QDomElement element = elements.item(i).toElement();
      if (element.attribute(QStringLiteral("orvixId")) == id)
        return element.firstChildElement(QStringLiteral("boundingRect")).attribute(name);
    }
    return QStringLiteral("(none)");
  }
  static QString storedDrawing(const QString& path, const QString& table, const QString& id) {
    QString drawing;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drawingRead"));
      db.setDatabaseName(path);
      db.open();
      QSqlQuery query(db);
      query.prepare(QStringLiteral("select graphicsInfo from %1 where orvixId = ?").arg(table));
      query.addBindValue(id);
      if (query.exec() && query.next()) drawing = query.value(0).toString();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drawingRead"));
    return drawing;
  }
};

TEST_F(DrawingAndColourEdits, AMovedComponentIsStoredWhereItWasMoved) {
  const QString path = copyOf(Fixture::EveryColumn);
  const StoredModel before = readModel(path);
  openWindow(path);
  TesWidget* page = openPage("mol;mol-000002");
  ASSERT_NE(page, nullptr);
  MolEdit* molecule = page->toMolEdit();
  ASSERT_NE(molecule, nullptr);
  SdcMcp* moved = nullptr;
  for (SdcMcp* mcp : molecule->getSdcMol()->getListSdcMcp())
    if (mcp->getOrvixId() == QLatin1String("mcp-000002")) moved = mcp;
  ASSERT_NE(moved, nullptr);
  moved->getTesEllipseItemMcp()->moveBy(10, 0);
  page->setContentChanged(true);
  ASSERT_TRUE(page->saveData(false));
  window->closeCurrentModel(false);

  const QList<Change> changes = differences(before, readModel(path));
  ASSERT_EQ(changes.size(), 1) << ::testing::PrintToString(changes);
  EXPECT_EQ(changes[0].table + "/" + changes[0].column, "mol/graphicsInfo");
  // 40.28462 + 10, written with this program's six digits.
  EXPECT_EQ(rectAttribute(storedDrawing(path, "mol", "mol-000002"), "mcp-000002", "x"), "50.2846");
}

TEST_F(DrawingAndColourEdits, AColourPickedForAMoleculeWithoutOneIsStored) {
  const QString path = copyOf(Fixture::EarlierVersion);
  const StoredModel before = readModel(path);
  openWindow(path);
  TesWidget* page = openPage("mol;mol-000002");
  ASSERT_NE(page, nullptr);
  tes::setEditorColorChooser([](const QColor&, QWidget*, const QString&) { return QColor(QStringLiteral("#00aa00")); });
  ASSERT_TRUE(QMetaObject::invokeMethod(page, "slot_changeColor"));
  page->setContentChanged(true);
  ASSERT_TRUE(page->saveData(false));
  window->closeCurrentModel(false);
  EXPECT_EQ(differences(before, readModel(path)), QList<Change>({{"mol", "mol-000002", "color", "", "#00aa00"}}));
}

// The rule pages' Save Complex stores a complex they hold through its own
// store, not the complex page: the same rows come back.
class ComplexStoreRoundTrip : public tes::test::ModelFileTest {};

TEST_F(ComplexStoreRoundTrip, StoringALoadedComplexKeepsItsRows) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(everyColumnFile(), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  const StoredModel before = readModel(path);
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->openModelFile(path);
  for (const char* id : {"cps-000001", "cps-000002", "cps-000003"}) {
    SCOPED_TRACE(id);
    std::unique_ptr<SdcCpx> complex(SdcCpx::loadSdcCpxFromDb(QString::fromLatin1(id)));
    ASSERT_TRUE(complex);
    EXPECT_TRUE(complex->saveToDb());
  }
  window->closeCurrentModel(false);
  EXPECT_EQ(differences(before, readModel(path)), QList<Change>());
}

// The model's name and annotation, saved from the summary's Edit and Save
// buttons: an untouched annotation is stored as it was, not as this
// machine's HTML of it.
class SummaryRoundTrip : public RoundTripTest {};

TEST_F(SummaryRoundTrip, SavingTheSummaryKeepsTheStoredAnnotation) {
  const QString path = copyOf(Fixture::EveryColumn);
  const StoredModel before = readModel(path);
  openWindow(path);
  ModelSummary* summary = window->showPage(ModelSummaryPage)->toModelSummary();
  ASSERT_NE(summary, nullptr);
  auto* editControl = summary->findChild<QPushButton*>(QStringLiteral("pushButton_editControl"));
  ASSERT_NE(editControl, nullptr);
  QTest::mouseClick(editControl, Qt::LeftButton);  // Edit
  QTest::mouseClick(editControl, Qt::LeftButton);  // Save
  window->closeCurrentModel(false);
  EXPECT_EQ(differences(before, readModel(path)), QList<Change>());
  EXPECT_EQ(messageTexts(), QStringList());
}

}  // namespace
