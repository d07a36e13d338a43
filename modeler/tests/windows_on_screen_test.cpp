// Netwright's windows and dialogs open inside the screen's free area on the
// smallest screen the program is made for, 1280 x 800: the main window at
// its stored sizes (the menu bar never above the top edge), the help window
// and every dialog that opens without a drawn entity, each run through the
// program's own prompter. Registered a second time to run on such a screen
// under Xvfb; on a smaller screen (the offscreen platform) it is skipped.
#include "common/testsupport/screen_check.h"
#include "common/widgets/message_box_prompter.h"
#include "common/widgets/screen_fit.h"
#include "modeler/alias/cpa_info_dialog.h"
#include "modeler/browser/tes_mli_show_mol_related.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/browser/tes_related_item_details.h"
#include "modeler/browser/tes_related_item_details_tree_dialog.h"
#include "modeler/browser/tes_side_cpx_alias_dialog_new.h"
#include "modeler/export/tes_initial_assignment_sbml.h"
#include "modeler/model_test/tes_model_test_gui.h"
#include "modeler/molecule/mol_edit_mcp_configuration_dialog.h"
#include "modeler/shell/tes_help_dialog.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_preferences_dialog.h"
#include "modeler/transformation/trn_select_equivalent_cpx_alias.h"
#include "modeler/tests/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using tes::test::outsideOfScreen;

// The real screen: the fixture's fixed desktop is taken away again.
class WindowsOnScreen : public tes::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    tes::setDesktopSizeSource({});
    tes::setAvailableAreaSource({});
  }

  // Opens the example model in a fresh main window.
  TesMainWindow& windowWithExample() {
    const QString copy = dir.filePath(QStringLiteral("receptor_ligand.dbf"));
    if (!QFile::exists(copy)) {
      EXPECT_TRUE(QFile::copy(QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/receptor_ligand.dbf"), copy));
      QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    }
    TesMainWindow& w = makeWindow();
    w.openModelFile(copy);
    return w;
  }

  // Runs the dialog as the program does, through the real prompter, and
  // notes where it opened before closing it.
  void runAndNote(QDialog& dialog, const QString& name) {
    dialog.setObjectName(name);
    QTimer::singleShot(0, &dialog, [&] {
      if (QTest::qWaitForWindowExposed(&dialog)) {
        const QString outside = outsideOfScreen(dialog);
        if (!outside.isEmpty()) misplaced << outside;
        ++opened;
      }
      dialog.reject();
    });
    tes::MessageBoxPrompter().runDialog(dialog);
  }

  QTemporaryDir dir;
  QStringList misplaced;
  int opened = 0;
};

TEST_F(WindowsOnScreen, TheMainWindowOpensInsideAtEveryStartSize) {
  if (!tes::test::smallestScreenHere()) GTEST_SKIP() << "needs a screen of at least 1280 x 800";
  const QSize screen = QGuiApplication::primaryScreen()->size();
  struct Case {
    const char* what;
    int type;
    QSize last;
  };
  const QList<Case> cases = {
      {"the default 1440 x 900, larger than the screen", 1, QSize(1440, 900)},
      {"as large as the screen", 1, screen},
      {"a little smaller than the screen", 1, screen - QSize(40, 40)},
      {"the fixed 1400 x 900", 0, QSize()},
      {"full screen", 2, QSize()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TesModelerSettings::setStartScreenSizeType(c.type);
    if (c.last.isValid()) TesModelerSettings::setLastScreenSize(c.last);
    TesMainWindow& w = makeWindow();
    w.setObjectName(QStringLiteral("main window"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(outsideOfScreen(w).toStdString(), "");
    const QRect area = w.screen()->availableGeometry();
    EXPECT_GE(w.menuBar()->mapToGlobal(QPoint(0, 0)).y(), area.top());
    window.reset();
  }
}

TEST_F(WindowsOnScreen, EveryPageFitsTheMainWindowOnTheScreen) {
  if (!tes::test::smallestScreenHere()) GTEST_SKIP() << "needs a screen of at least 1280 x 800";
  TesMainWindow& w = windowWithExample();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QList<std::pair<const char*, std::function<void()>>> pages = {
      {"model summary", [&] { w.showModelSummary(); }},
      {"molecules", [&] { w.showMolEdit(); }},
      {"interactions", [&] { w.showMliEdit(); }},
      {"complexes", [&] { w.showCpxEdit(); }},
      {"aliases", [&] { w.showCpaEdit(); }},
      {"transformations", [&] { w.showTrnEdit(); }},
      {"associations", [&] { w.showCaiEdit(false); }},
      {"dissociations", [&] { w.showCadEdit(); }},
  };
  const QRect area = w.screen()->availableGeometry();
  for (const auto& [name, show] : pages) {
    SCOPED_TRACE(name);
    show();
    QTest::qWait(50);
    EXPECT_EQ(outsideOfScreen(w).toStdString(), "");
    const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
    EXPECT_LE(least.width(), area.width());
    EXPECT_LE(least.height(), area.height());
  }
}

TEST_F(WindowsOnScreen, HelpAndEveryDialogOpenInside) {
  if (!tes::test::smallestScreenHere()) GTEST_SKIP() << "needs a screen of at least 1280 x 800";
  TesMainWindow& w = windowWithExample();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  // The help window, at the program's own collection, then again at a
  // position stored past the screen's corner.
  w.findChild<QAction*>(QStringLiteral("actionHelp_Content"))->trigger();
  TesHelpDialog* help = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TesHelpDialog*>(top)) help = found;
  ASSERT_NE(help, nullptr);
  help->setObjectName(QStringLiteral("help"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  EXPECT_EQ(outsideOfScreen(*help).toStdString(), "");
  help->move(help->screen()->availableGeometry().bottomRight() - QPoint(100, 100));
  help->hide();
  w.findChild<QAction*>(QStringLiteral("actionHelp_Content"))->trigger();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  EXPECT_EQ(outsideOfScreen(*help).toStdString(), "");
  help->hide();

  // Every dialog the pages open from an id of the model, with the page as parent.
  const QString mol = QStringLiteral("mol-000002");
  QString chosen;
  struct Entry {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  };
  const QList<Entry> dialogs = {
      {"preferences", [&] { return std::make_unique<TesPreferencesDialog>(&w); }},
      {"initial assignments", [&] { return std::make_unique<TesInitialAssignmentSbml>(&w); }},
      {"model test", [&] { return std::make_unique<TesModelTestGui>(QStringLiteral("A line"), &w); }},
      {"component configuration", [&] { return std::make_unique<MolEditMcpConfigurationDialog>(Qt::yellow, &w); }},
      {"alias info", [&] { return std::make_unique<CpaInfoDialog>(QStringLiteral("cpx-000001"), &w); }},
      {"equivalent alias", [&] { return std::make_unique<TrnSelectEquivalentCpxAlias>(&w); }},
      {"molecule related items", [&] { return std::make_unique<MolRelatedItemCheck>(mol, &w); }},
      {"related item details", [&] { return std::make_unique<RelatedItemDetails>(&w); }},
      {"related item tree", [&] { return std::make_unique<RelatedItemDetailsTreeDialog>(mol, 2, &chosen, &w); }},
      {"molecule's complexes", [&] { return std::make_unique<MliShowMolRelatedCpx>(mol, &w); }},
      {"molecule's interactions", [&] { return std::make_unique<MliShowMolRelatedMli>(mol, &w); }},
      {"new alias", [&] { return std::make_unique<TesSideCpxAliasDialogNew>(4, QStringLiteral("cps-000001"), &w); }},
  };
  for (const Entry& entry : dialogs) {
    std::unique_ptr<QDialog> dialog = entry.make();
    runAndNote(*dialog, QString::fromLatin1(entry.name));
  }
  // A dialog whose form asks for more than the screen has shrinks to it.
  QDialog tall(&w);
  tall.resize(900, 1000);
  runAndNote(tall, QStringLiteral("a tall form"));
  EXPECT_EQ(opened, dialogs.size() + 1);
  EXPECT_EQ(misplaced.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
