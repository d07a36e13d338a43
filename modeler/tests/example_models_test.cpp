// The example models (examples/*.dbf): they are what make_example_models
// writes through the editor pages, and each opens in Netwright's main window
// with every entity's page showing its drawing, without error or warning
// lines and without a box.
#include "modeler/tests/example_models.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/page_screenshot.h"
#include "modeler/transformation/trn_edit.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tes::test::DiagnosticCapture;

// TES_EXAMPLES_DIR has to be defined as a string literal, because it is joined with the slash at
// compile time.
QString examplePath(const QString& name) { return QStringLiteral(TES_EXAMPLES_DIR "/") + name; }

// --- a model file as text that does not depend on the run that wrote it

// An element with its attributes in name order (the writer's order depends
// on the process), its children after it.
void appendElement(const QDomElement& element, int depth, QStringList& lines) {
  // Only elements and their attributes reach the text. Character data between tags is not written,
  // so a difference there would go unnoticed.
  QStringList attributes;
  const QDomNamedNodeMap map = element.attributes();
  for (int i = 0; i < map.count(); ++i) {
    const QDomAttr attribute = map.item(i).toAttr();
    attributes << attribute.name() + QLatin1Char('=') + attribute.value();
  }
  // Sorting the finished name=value texts gives one order for every run. An element a at depth 1
  // with y="2" and x="1" becomes " a x=1 y=2", whichever attribute came first in the map.
  attributes.sort();
  lines << QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
  // Children keep their document order, so two drawings with the same elements in another order
  // still count as different.
  for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    appendElement(child, depth + 1, lines);
}

// The start of the value decides how it is normalised: a drawing's XML becomes sorted element
// lines, rich text becomes plain text, and other values are compared exactly as stored.
QString comparableValue(const QString& value) {
  if (value.startsWith(QLatin1String("<!DOCTYPE doc>"))) {
    QDomDocument document;
    // Text that has the drawing's doctype but does not parse is compared raw, so damaged XML shows
    // up as a difference instead of vanishing.
    if (!document.setContent(value)) return value;
    QStringList lines;
    appendElement(document.documentElement(), 0, lines);
    return lines.join(QLatin1Char('\n'));
  }
  // Rich text carries the fonts of the machine that wrote it.
  if (value.startsWith(QLatin1String("<!DOCTYPE HTML"))) {
    QTextDocument text;
    // Going through plain text drops all formatting along with the fonts, so a change of bold or
    // colour in a description is not seen by the comparison.
    text.setHtml(value);
    return text.toPlainText();
  }
  return value;
}

// Every table but the rendered icons, row by row in text order.
QStringList modelRows(const QString& path) {
  QStringList rows;
  // The connection has a name of its own, so the application's default database connection is left
  // alone. The inner block ends before removeDatabase because Qt requires that no QSqlDatabase or
  // QSqlQuery still uses a connection when it is removed.
  const QString connection = QStringLiteral("exampleModelRows");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // The path is part of the returned row, so two different files that both fail to open cannot
    // compare as equal.
    if (!db.open()) return {QStringLiteral("cannot open ") + path};
    for (const QString& table : db.tables()) {
      if (table == QLatin1String("iconImage")) continue;
      QSqlQuery query(QStringLiteral("select * from ") + table, db);
      QStringList tableRows;
      while (query.next()) {
        QStringList values;
        // A null column and an empty string both turn into an empty text here, so the comparison
        // does not tell them apart.
        for (int i = 0; i < query.record().count(); ++i) values << comparableValue(query.value(i).toString());
        tableRows << table + QStringLiteral(": ") + values.join(QStringLiteral(" | "));
      }
      // A select without an order clause promises no row order, so the rows are sorted within
      // their table. Duplicate rows stay in the list and count.
      tableRows.sort();
      rows << tableRows;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return rows;
}

// Each model is built afresh in a temporary folder and both files are reduced to text rows by
// modelRows, so the comparison is about content and not about the bytes of the database file.
TEST(ExampleModels, TheCheckedInModelsAreWhatTheMakerWrites) {
  QTemporaryDir dir;
  tes::test::SettingsSandbox settings;
  const struct {
    const char* name;
    bool (*make)(const QString&, QString*);
  } cases[] = {{"abc_model.dbf", &tes::test::makeAbcModel},
               {"receptor_ligand.dbf", &tes::test::makeReceptorLigandModel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString made = dir.filePath(QString::fromLatin1(c.name));
    QString error;
    ASSERT_TRUE(c.make(made, &error)) << error.toStdString();
    const QStringList madeRows = modelRows(made);
    const QStringList keptRows = modelRows(examplePath(QString::fromLatin1(c.name)));
    // Two empty lists would be equal, so without this check the test could pass with nothing
    // compared.
    ASSERT_FALSE(madeRows.isEmpty());
    EXPECT_EQ(madeRows, keptRows) << c.name << " differs: run make_example_models on examples/";
  }
}

// --- every page of an example

// Whether every component of every molecule has an ellipse in a scene.
bool drawn(const QList<SdcMol*>& molecules) {
  // An empty list counts as not drawn. The loop alone would return true for it, and a page that
  // lost its molecules would pass.
  if (molecules.isEmpty()) return false;
  for (SdcMol* mol : molecules) {
    const QList<SdcMcp*> components = mol->getListSdcMcp();
    if (components.isEmpty()) return false;
    for (SdcMcp* mcp : components)
      if (!mcp->getTesEllipseItemMcp() || !mcp->getTesEllipseItemMcp()->scene()) return false;
  }
  return true;
}
// Accepts null, so missingDrawing can hand over the complexes its pages return without testing
// each one first.
bool drawn(SdcCpx* complex) { return complex && drawn(complex->getListSdcMol()); }

// What the page that opened for a summary row ("kind;id") fails to show;
// empty when it shows everything.
QString missingDrawing(const QString& kind, TesWidget* page) {
  // The returned text names the first thing found missing and is completed by "is not shown" in
  // the test's message. Each branch converts the page to the class its kind calls for, and a null
  // conversion is reported like a missing drawing.
  if (!page) return QStringLiteral("no page");
  if (kind == QLatin1String("mol")) {
    MolEdit* mol = page->toMolEdit();
    return mol && drawn({mol->getSdcMol()}) ? QString() : QStringLiteral("the molecule");
  }
  if (kind == QLatin1String("mli")) {
    MliEdit* mli = page->toMliEdit();
    // The page is tested for null before its interaction is used, and the count before the
    // drawings: an interaction needs exactly two molecules, and below exactly one pair of sites.
    if (!mli || mli->getSdcMli()->getListSdcMol().size() != 2 || !drawn(mli->getSdcMli()->getListSdcMol()))
      return QStringLiteral("the two molecules");
    return mli->getSdcMli()->getListSdcBstBstMli().size() == 1 ? QString() : QStringLiteral("the site pair");
  }
  if (kind == QLatin1String("cpx")) {
    CpxEdit* cpx = page->toCpxEdit();
    return cpx && drawn(cpx->getSdcCpx()) ? QString() : QStringLiteral("the complex");
  }
  if (kind == QLatin1String("cpa")) {
    CpaEdit* cpa = page->toCpaEdit();
    return cpa && drawn(cpa->getSdcCpx()) ? QString() : QStringLiteral("the alias's complex");
  }
  if (kind == QLatin1String("cai")) {
    CaiEdit* cai = page->toCaiEdit();
    if (!cai || !drawn(cai->getSdcCpx1()) || !drawn(cai->getSdcCpx2())) return QStringLiteral("the two complexes");
    if (!cai->getSbbc()) return QStringLiteral("the site pair");
    return drawn(cai->getSdcCpxResult()) ? QString() : QStringLiteral("the result complex");
  }
  if (kind == QLatin1String("cad")) {
    CadEdit* cad = page->toCadEdit();
    // The cut is checked together with the source, before the two complexes that result from it.
    if (!cad || !drawn(cad->getSrcSdcCpx()) || !cad->getSplitSbbc()) return QStringLiteral("the source and its cut");
    return drawn(cad->getR1SdcCpx()) && drawn(cad->getR2SdcCpx()) ? QString() : QStringLiteral("the two results");
  }
  if (kind == QLatin1String("trn")) {
    TRN_Edit* trn = page->toTrnEdit();
    return trn && drawn(trn->getFromSdcCpx()) && drawn(trn->getToSdcCpx()) ? QString()
                                                                           : QStringLiteral("both sides");
  }
  // A kind without a branch above is reported as a failure, so a new kind of entity needs its own
  // check here.
  return QStringLiteral("a page for ") + kind;
}

// The rows of the summary tree that open an entity's page.
void collectRows(QStandardItem* parent, QList<QStandardItem*>& rows) {
  for (int r = 0; r < parent->rowCount(); ++r) {
    QStandardItem* row = parent->child(r);
    // Rows whose data has no semicolon are not collected, but their children are still visited. A
    // parent is added before its children, which gives the order of the tree from top to bottom.
    if (row->data(Qt::UserRole).toString().contains(QLatin1Char(';'))) rows << row;
    collectRows(row, rows);
  }
}
QList<QStandardItem*> entityRows(ModelSummary& summary) {
  QList<QStandardItem*> rows;
  collectRows(summary.summaryModel()->invisibleRootItem(), rows);
  return rows;
}

struct ExampleCase {
  const char* file;
  int entities;           // rows of the summary that open a page
  QStringList kinds;      // of the pages they open
  QStringList rateTexts;  // as typed, in the summary rows
};

// ModelFileTest is already the fixture, so the parameter comes in through WithParamInterface
// instead of a second fixture base.
class ExampleModelPages : public tes::test::ModelFileTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(ExampleModelPages, EveryEntityOpensWithItsDrawingAndNothingIsReported) {
  const ExampleCase c = GetParam();
  const QString copy = dir.filePath(QString::fromLatin1(c.file));
  ASSERT_TRUE(QFile::copy(examplePath(QString::fromLatin1(c.file)), copy));
  // QFile::copy carries over the permissions of the source, so a copy of a read-only example would
  // be read-only too.
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

  // Capturing starts before the window is made, so what is reported while it is built and while
  // the file opens is also examined at the end.
  DiagnosticCapture diagnostics;
  // Icons of an earlier test's model with the same ids would be shown.
  Tes::clearIconCache();
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  openThroughDialog(copy);
  ASSERT_EQ(openPath(), QFileInfo(copy).absoluteFilePath());

  TesWidget* home = window->showPage(ModelSummaryPage);
  ModelSummary* summary = home ? home->toModelSummary() : nullptr;
  ASSERT_NE(summary, nullptr);
  summary->refresh();
  QStringList rowData, rowTexts;
  // Texts are kept instead of item pointers, because the items are gone once the summary rebuilds
  // its tree.
  for (const QStandardItem* row : entityRows(*summary)) {
    rowData << row->data(Qt::UserRole).toString();
    rowTexts << row->text();
  }
  EXPECT_EQ(rowData.size(), c.entities) << rowTexts.join('\n').toStdString();
  // The rates must appear as typed: a page that stored 1e6 as 1000000 would fail here.
  for (const QString& rate : c.rateTexts)
    EXPECT_TRUE(rowTexts.join(QLatin1Char('\n')).contains(rate)) << rate.toStdString() << " in\n"
                                                                   << rowTexts.join('\n').toStdString();

  // Each row double-clicked on a fresh summary (showing it rebuilds the tree).
  QSet<QString> kinds;
  for (const QString& data : rowData) {
    // The kind is the part before the first semicolon, so "mol;3" gives "mol".
    const QString kind = data.section(QLatin1Char(';'), 0, 0);
    SCOPED_TRACE(data.toStdString());
    window->showPage(ModelSummaryPage);
    const QList<QStandardItem*> rows = entityRows(*summary);
    // The row is found again by its data in the new tree. An index from the earlier tree would be
    // stale.
    const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                  [&data](QStandardItem* item) { return item->data(Qt::UserRole).toString() == data; });
    ASSERT_NE(row, rows.cend());
    summary->on_treeView_doubleClicked((*row)->index());
    TesWidget* page = window->getCurrentPage();
    ASSERT_NE(page, summary) << "the row opened no page";
    EXPECT_EQ(missingDrawing(kind, page), QString()) << "is not shown";
    // Only the first row of each kind gets a picture, with a name such as example_abc_model_mol.
    if (!kinds.contains(kind))
      tes::test::savePageScreenshot(*window, QStringLiteral("example_%1_%2").arg(QFileInfo(copy).baseName(), kind));
    kinds.insert(kind);
  }
  // Comparing sets catches a kind that is missing as well as one that was not expected.
  EXPECT_EQ(kinds, QSet<QString>(c.kinds.cbegin(), c.kinds.cend()));
  EXPECT_TRUE(prompter.messages().isEmpty()) << messageTexts().join('\n').toStdString();
  for (const QString& line : diagnostics.lines())
    EXPECT_FALSE(line.contains(QLatin1String("Error found at")) || line.contains(QLatin1String("Warning at")))
        << line.toStdString();
}

// The last argument names each case after its file without the suffix, because a test name may
// hold only letters, digits and underscores: "abc_model.dbf" becomes abc_model.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleModelPages,
    ::testing::Values(ExampleCase{"abc_model.dbf", 22, {"mol", "mli", "cpx", "cpa", "cai", "cad"},
                                  {"rate:1e6 l/mol", "rate:0.1/s"}},
                      ExampleCase{"receptor_ligand.dbf", 25, {"mol", "mli", "cpx", "cpa", "cai", "cad", "trn"},
                                  {"rate:1e6 l/mol", "rate:0.1/s", "rate:0.5/s"}}),
    [](const ::testing::TestParamInfo<ExampleCase>& info) { return QFileInfo(info.param.file).baseName().toStdString(); });

}  // namespace
