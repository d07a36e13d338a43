// Opening an entity on its page and saving it, through each way a save is
// made, leaves every stored row as it was; one edit changes that value alone.
// The model is the example receptor_ligand.dbf with every column the editors
// write holding a distinct text or number (short, long and non-Latin texts,
// a bond's annotation, states' colours, accessions).
#include "modeler/complex/cpx_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// ---------------------------------------------------------------- the rows

// table -> row key -> column -> value.
using StoredRow = QMap<QString, QString>;
using StoredTable = QMap<QString, StoredRow>;
using StoredModel = QMap<QString, StoredTable>;

// The columns that name a row; a table not listed is keyed by its orvixId.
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
  };
  return keys.value(table, {QStringLiteral("orvixId")});
}

// A stored drawing compared as its elements with their attributes in name
// order: the writer's attribute order depends on the process.
QString comparableDrawing(const QString& value) {
  if (!value.startsWith(QLatin1String("<!DOCTYPE doc>"))) return value;
  QDomDocument document;
  if (!document.setContent(value)) return value;
  QStringList lines;
  std::function<void(const QDomElement&, int)> add = [&](const QDomElement& element, int depth) {
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes << map.item(i).toAttr().name() + QLatin1Char('=') + map.item(i).toAttr().value();
    attributes.sort();
    lines << QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      add(child, depth + 1);
  };
  add(document.documentElement(), 0);
  return lines.join(QLatin1Char('\n'));
}

// Every row of every table, read with plain SQL. The rendered icons are
// left out: a save draws the entity's icon anew. (The one other value a
// save derives, the ids of a molecule's parts in a drawing of an earlier
// version that left them empty, does not arise: the example names them.)
StoredModel readModel(const QString& path) {
  StoredModel model;
  const QString connection = QStringLiteral("roundTripRows");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) return model;
    for (const QString& table : db.tables()) {
      if (table == QLatin1String("iconImage")) continue;
      StoredTable& rows = model[table];
      QSqlQuery query(QStringLiteral("select * from ") + table, db);
      while (query.next()) {
        StoredRow row;
        for (int i = 0; i < query.record().count(); ++i)
          row.insert(query.record().fieldName(i), comparableDrawing(query.value(i).toString()));
        QStringList key;
        for (const QString& column : keyColumns(table)) key << row.value(column);
        rows.insert(key.join(QLatin1Char('/')), row);
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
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

// ---------------------------------------------------------------- the fixture

QString longText(const QString& seed, int size) {
  QString text;
  while (text.size() < size) text += seed + QLatin1Char(' ') + QString::number(text.size()) + QLatin1Char('\n');
  return text.left(size);
}

// The example with a distinct value in every column the editors write: made
// once per test program, copied for each case.
const QString& fixtureFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("every_column.dbf"));
    QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("roundTripFixture");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(file);
      db.open();
      const QList<QPair<QString, QStringList>> updates = {
          {"update mol set fullName = ?, type = ?, diffCoeff = ?, annotation = ?, color = ? where orvixId = 'mol-000001'",
           {"Ligand peptide", "Small Molecule", "12.5", longText("ligand note", 3000), "#123456"}},
          {"update mol set fullName = ?, annotation = ?, color = ? where orvixId = 'mol-000002'",
           {QString::fromUtf8("Rezeptor \u00fcber die Membran"), "receptor note", "#654321"}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000001'", {"ligand body", "body note"}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000002'", {"kinase domain", "kinase note"}},
          {"update mcp set fullName = ?, annotation = ? where orvixId = 'mcp-000003'", {"ecto domain", "ecto note"}},
          {"update bst set fullName = ?, annotation = ? where orvixId = 'bst-000001'", {"ligand site", "site one note"}},
          {"update bst set fullName = ?, annotation = ? where orvixId = 'bst-000002'", {"receptor site", "site two note"}},
          {"update mcpState set color = ? where state = 'u'", {"#010203"}},
          {"update mcpState set color = ? where state = 'p'", {"#040506"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000001'", {"ligand alone", "L note"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000002'", {"receptor alone", "R note"}},
          {"update cpx set fullName = ?, annotation = ? where orvixId = 'cps-000003'",
           {"ligand on receptor", longText("complex note", 500)}},
          {"update cpxBstBst set annotation = ? where cpxOrvixId = 'cps-000003'", {"the bond L-R, noted"}},
          {"update cpxAlias set annotation = orvixId || ' alias note'", {}},
          {"update mli set fullName = ?, annotation = ?", {"L binds R", "interaction note"}},
          {"update cxi set fullName = ?, annotation = ?", {"binding of L", "association note"}},
          {"update cad set fullName = ?, annotation = ?", {"release of L", "dissociation note"}},
          {"update trn set fullName = ?, annotation = ?", {"phosphorylation of R", "transformation note"}},
          // Written on a machine with other fonts than this one's.
          {"update modelMeta set valueContent = ? where keyName = '1'",
           {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
            "<html><head><meta name=\"qrichtext\" content=\"1\" /></head><body style=\" font-family:'Lucida "
            "Grande'; font-size:13pt;\"><p>A ligand and its <b>receptor</b>.</p></body></html>"}},
          {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
           "('mol', 'mol-000002', 'Accession', 'P00533'), ('cpx', 'cps-000003', 'Accession', 'Q12345')",
           {}},
      };
      for (const auto& [sql, values] : updates) {
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QString& value : values) query.addBindValue(value);
        if (!query.exec()) ADD_FAILURE() << sql.toStdString();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return file;
  }();
  return path;
}

// ---------------------------------------------------------------- the cases

enum class Route { PageSave, ModelSave, SaveAs, CloseWithSave };

struct Edit {
  const char* widget;  // object name of the field typed into, inside the page
  const char* text;
  Change expected;     // key and column, the value after
};

struct PageCase {
  const char* name;
  const char* row;  // the summary row that opens the page: "kind;id"
  Edit edit;
};

const PageCase kPages[] = {
    {"Molecule", "mol;mol-000002",
     {"lineEdit_molFullName", "R typed", {"mol", "mol-000002", "fullName", "", "R typed"}}},
    {"Interaction", "mli;mli-000001",
     {"lineEdit_mliFullName", "mli typed", {"mli", "mli-000001", "fullName", "", "mli typed"}}},
    {"Complex", "cpx;cps-000003",
     {"lineEdit_cpxFullName", "LR typed", {"cpx", "cps-000003", "fullName", "", "LR typed"}}},
    {"Alias", "cpa;cpx-000005",
     {"textEdit_annotation", "alias typed", {"cpxAlias", "cpx-000005", "annotation", "", "alias typed"}}},
    {"Association", "cai;cpi-000001",
     {"lineEdit_assocName", "cai typed", {"cxi", "cpi-000001", "shortName", "", "cai typed"}}},
    {"Dissociation", "cad;cpd-000001",
     {"lineEdit_fullName", "cad typed", {"cad", "cpd-000001", "fullName", "", "cad typed"}}},
    {"Transformation", "trn;trn-000001",
     {"lineEdit_fullName", "trn typed", {"trn", "trn-000001", "fullName", "", "trn typed"}}},
};

struct RoundTripCase {
  const PageCase* page;
  Route route;
  bool edited;
};

std::string caseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  static const char* routes[] = {"PageSave", "ModelSave", "SaveAs", "CloseWithSave"};
  return std::string(info.param.page->name) + routes[static_cast<int>(info.param.route)] +
         (info.param.edited ? "OneEdit" : "NoEdit");
}

std::vector<RoundTripCase> allCases() {
  std::vector<RoundTripCase> cases;
  for (const PageCase& page : kPages) {
    for (Route route : {Route::PageSave, Route::ModelSave, Route::SaveAs, Route::CloseWithSave})
      cases.push_back({&page, route, false});
    // One edit through the page's own Save and through the model's.
    cases.push_back({&page, Route::PageSave, true});
    cases.push_back({&page, Route::ModelSave, true});
  }
  return cases;
}

class RoundTripTest : public tes::test::ModelFileTest {
 protected:
  QString copyOfFixture() {
    const QString copy = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
    EXPECT_TRUE(QFile::copy(fixtureFile(), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
  }

  TesMainWindow& openWindow(const QString& path) {
    Tes::clearIconCache();
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1600, 1000);
    window->show();
    window->openModelFile(path);
    return *window;
  }

  // Types into a field as a user does, its signals firing.
  static void typeInto(QWidget* field, const QString& text) {
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

  // Saves the page through the route; the file that then holds the model.
  QString save(TesWidget& page, Route route, const QString& path) {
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
    }
    return path;
  }
};

class PageRoundTrip : public RoundTripTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PageRoundTrip, SavingChangesOnlyWhatWasEdited) {
  const RoundTripCase c = GetParam();
  const QString path = copyOfFixture();
  const StoredModel before = readModel(path);
  ASSERT_FALSE(before.isEmpty());
  openWindow(path);
  openInMainWindow(summaryOpenRequest(QString::fromLatin1(c.page->row), Tes::dbModel));
  TesWidget* page = window->getCurrentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->toModelSummary()) << "the row opened no page";
  QCoreApplication::processEvents();

  QList<Change> expected;
  if (c.edited) {
    const Edit& edit = c.page->edit;
    QWidget* field = nullptr;
    for (QWidget* found : page->findChildren<QWidget*>(QString::fromLatin1(edit.widget)))
      if (found->isVisible()) field = found;
    ASSERT_NE(field, nullptr) << edit.widget;
    typeInto(field, QString::fromUtf8(edit.text));
    page->setContentChanged(true);
    Change change = edit.expected;
    change.before = before.value(change.table).value(change.key).value(change.column);
    expected << change;
  }
  const QString saved = save(*page, c.route, path);
  if (c.route != Route::CloseWithSave) window->closeCurrentModel(false);

  EXPECT_EQ(differences(before, readModel(saved)), expected);
  EXPECT_EQ(messageTexts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PagesAndRoutes, PageRoundTrip, ::testing::ValuesIn(allCases()), caseName);

// The rule pages' Save Complex stores a complex they hold through its own
// store, not the complex page: the same rows come back.
class ComplexStoreRoundTrip : public tes::test::ModelFileTest {};

TEST_F(ComplexStoreRoundTrip, StoringALoadedComplexKeepsItsRows) {
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(fixtureFile(), path));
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
  const QString path = copyOfFixture();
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
