// Texts of Netwright's trees, fields and property panels read whole on a
// 1440 x 900 screen, at the default font, at 11 and at 13 points: the
// dissociation page's complex trees, the help window's content tree, the
// fields of the summary and of every editor page, the complex page's list and
// read-only molecule panel, over the example model.
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_details.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/shell/tes_help_dialog.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/clipped_texts.h"
#include "modeler/tests/shell_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

struct CutTexts {
  QStringList elided;     // narrower than the text: shown with an ellipsis
  QStringList pastEdge;   // whole, but beyond the view's right edge
};

// Every shown item of the tree whose text the user cannot read whole.
CutTexts cutTexts(const QTreeView& view) {
  CutTexts cut;
  const QAbstractItemModel* model = view.model();
  const int visibleRight = view.viewport()->width();
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row) {
      for (int column = 0; column < model->columnCount(parent); ++column) {
        if (view.isColumnHidden(column)) continue;
        const QModelIndex index = model->index(row, column, parent);
        const QString text = index.data().toString();
        const QRect rect = view.visualRect(index);
        if (text.isEmpty() || !rect.isValid()) continue;
        const int needed = view.sizeHintForIndex(index).width();
        const QString note = QStringLiteral("%1 (%2/%3)").arg(text).arg(rect.width()).arg(needed);
        if (rect.width() < needed)
          cut.elided << note;
        else if (rect.left() + needed > visibleRight)
          cut.pastEdge << note;
      }
      walk(model->index(row, 0, parent));
    }
  };
  walk(QModelIndex());
  return cut;
}

// The size of the font Qt gives widgets on X11 without a desktop's settings
// (the offscreen platform's own default is larger).
constexpr int kDefaultPointSize = 9;

// The program's font at a point size.
class WholeTexts : public tes::test::ShellTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    defaultFont = QApplication::font();
    QFont font = defaultFont;
    font.setPointSize(GetParam());
    QApplication::setFont(font);
    desktop = QSize(1440, 900);
    TesModelerSettings::setStartScreenSizeType(1);
    TesModelerSettings::setLastScreenSize(desktop);
  }
  void TearDown() override {
    ShellTest::TearDown();
    QApplication::setFont(defaultFont);
  }

  // The example model, its receptor's components named as in a real model
  // (a kinase domain inside, the extracellular domain outside).
  TesMainWindow& windowWithExample() {
    const QString copy = dir.filePath(QStringLiteral("receptor_ligand.dbf"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/receptor_ligand.dbf"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("renaming"));
      db.setDatabaseName(copy);
      EXPECT_TRUE(db.open());
      for (const char* statement : {"update mcp set shortName = 'kinase' where orvixId = 'mcp-000002'",
                                    "update mcp set shortName = 'ecd' where orvixId = 'mcp-000003'"})
        EXPECT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(statement)));
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("renaming"));
    TesMainWindow& w = makeWindow();
    w.openModelFile(copy);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), desktop);
    return w;
  }

  // Shown texts at the default size may not scroll sideways; at 11 and 13
  // points the panels may.
  bool mayScroll() const { return GetParam() > kDefaultPointSize; }

  QFont defaultFont;
  QTemporaryDir dir;
};

TEST_P(WholeTexts, DissociationTreesNameEveryComponentWhole) {
  TesMainWindow& w = windowWithExample();
  CadEdit* page = w.showCadEdit();
  ASSERT_NE(page, nullptr);
  page->loadCad(QStringLiteral("cpd-000001"));
  QCoreApplication::processEvents();
  int trees = 0;
  for (const char* name : {"treeView_srcAliasStates", "treeView_r1AliasStates", "treeView_r2AliasStates"}) {
    SCOPED_TRACE(name);
    auto* tree = page->findChild<QTreeView*>(QString::fromLatin1(name));
    ASSERT_NE(tree, nullptr);
    if (!tree->isVisible() || tree->model()->rowCount() == 0) continue;
    ++trees;
    const CutTexts cut = cutTexts(*tree);
    EXPECT_EQ(cut.elided, QStringList());
    if (!mayScroll()) {
      EXPECT_EQ(cut.pastEdge, QStringList());
    }
  }
  // The source and both results.
  EXPECT_EQ(trees, 3);
}

TEST_P(WholeTexts, HelpContentsNameEveryPageWhole) {
  for (const char* name : {"tes.qhc", "tes.qch"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_HELP_DIR "/") + name, dir.filePath(name)));
  TesHelpDialog help(nullptr);
  ASSERT_TRUE(help.setHelpCollection(dir.filePath("tes.qhc")));
  QHelpContentModel* contents = help.getHelpEngine()->contentModel();
  if (contents->rowCount() == 0) QSignalSpy(contents, &QHelpContentModel::contentsCreated).wait(10000);
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  QTreeView* tree = nullptr;
  for (QTreeView* found : help.findChildren<QTreeView*>())
    if (found->isVisible()) tree = found;
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(tree->model()->rowCount(), 0);
  const CutTexts cut = cutTexts(*tree);
  EXPECT_EQ(cut.elided, QStringList());
  EXPECT_EQ(cut.pastEdge, QStringList());
}

// Every page opened on an entity of the example as the summary opens it: no
// field shows its text cut (the model's name, the TessIDs, names and rates).
TEST_P(WholeTexts, EveryPageShowsItsFieldsWhole) {
  TesMainWindow& w = windowWithExample();
  const char* const rows[] = {"mol;mol-000002", "mli;mli-000001", "cpx;cps-000003", "cpa;cpx-000006",
                              "trn;trn-000001", "cai;cpi-000001", "cad;cpd-000001"};
  w.showModelSummary();
  QCoreApplication::processEvents();
  EXPECT_EQ(tes::test::cutFields(w.getCurrentPage()), QStringList()) << "the summary";
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(row), Tes::dbModel));
    QCoreApplication::processEvents();
    EXPECT_EQ(tes::test::cutFields(w.getCurrentPage()), QStringList());
  }
}

// Edit in the complex page's list loads the chosen species; the page, wider
// then (its notes and relations), scrolls sideways and keeps the Complexes
// list in its full width, its tab and species named whole.
TEST_P(WholeTexts, EditOnTheComplexPageKeepsTheComplexesListWhole) {
  TesMainWindow& w = windowWithExample();
  CpxEdit* page = w.showCpxEdit();
  ASSERT_NE(page, nullptr);
  TesSideCpxTree* list = page->getSideCpxTree();
  QCoreApplication::processEvents();
  const QList<QStandardItem*> found = list->itemModel()->findItems(QStringLiteral("Species: LR"));
  ASSERT_EQ(found.size(), 1);
  list->treeView()->setCurrentIndex(found.first()->index());
  auto* edit = list->findChild<QPushButton*>(QStringLiteral("pushButton_edit"));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible());
  QTest::mouseClick(edit, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(page->getSdcCpx()->getOrvixId(), "cps-000003");

  auto* tabs = qobject_cast<QTabWidget*>(list->parentWidget() ? list->parentWidget()->parentWidget() : nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_GE(tabs->width(), tabs->minimumSizeHint().width()) << "the side list is squeezed";
  const QTabBar* bar = tabs->tabBar();
  for (int tab = 0; tab < bar->count(); ++tab) {
    SCOPED_TRACE(bar->tabText(tab).toStdString());
    const QRect shown = bar->tabRect(tab);
    EXPECT_TRUE(bar->rect().contains(shown)) << shown.left() << ".." << shown.right() << " of " << bar->width();
    EXPECT_GT(shown.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(tab))) << "the tab's text is cut";
  }
  EXPECT_EQ(cutTexts(*list->treeView()).elided, QStringList());
  EXPECT_EQ(tes::test::cutFields(page), QStringList());
}

TEST_P(WholeTexts, ComplexPageShowsTheMoleculesTypeAndCategory) {
  TesMainWindow& w = windowWithExample();
  CpxEdit* page = w.showCpxEdit();
  ASSERT_NE(page, nullptr);
  // The receptor bound to its ligand.
  page->loadCpx(QStringLiteral("cps-000003"));
  SdcMol* receptor = nullptr;
  for (SdcMol* mol : page->getSdcCpx()->getListSdcMol())
    if (mol->getProperty(SdcKey::shortName) == QLatin1String("R")) receptor = mol;
  ASSERT_NE(receptor, nullptr);
  page->getDetails()->highlight(receptor);
  QCoreApplication::processEvents();
  auto* type = page->getDetails()->findChild<QComboBox*>(QStringLiteral("comboBox_molType"));
  auto* category = page->getDetails()->findChild<QComboBox*>(QStringLiteral("comboBox_molCategory"));
  ASSERT_NE(type, nullptr);
  ASSERT_NE(category, nullptr);
  EXPECT_TRUE(category->isVisible());
  EXPECT_FALSE(category->isEnabled());
  EXPECT_EQ(category->currentText(), "Receptor");
  // The stored type is empty: the list's first entry stands for it, as on the molecule page.
  EXPECT_EQ(type->currentText(), "Protein");
}

INSTANTIATE_TEST_SUITE_P(Fonts, WholeTexts, ::testing::Values(kDefaultPointSize, 11, 13),
                         [](const ::testing::TestParamInfo<int>& info) {
                           if (info.param == kDefaultPointSize) return std::string("DefaultSize");
                           return info.param == 11 ? std::string("ElevenPoints") : std::string("ThirteenPoints");
                         });

}  // namespace
