// Pictures of the browser panels as the user sees them, saved beside the
// test program for a look by eye.
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/browser/tes_text_edit.h"

#include "modeler/tests/installed_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/tests/settings_sandbox.h"

#include <QDir>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The directory is a compile-time macro, so the build decides where the pictures go.
QString screenshotPath(const QString& name) { return QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(name); }

// The test passes once the picture is written; what it shows is not compared with anything.
class BrowserScreenshots : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    // The cache is reached by a static call and outlives the fixture, so it is emptied before and
    // after each test to keep pictures from passing between models that use the same ids.
    Tes::clearIconCache();
    // Two 40 x 40 molecules side by side, each one component.
    const QString mol = "<mol orvixId=\"mol-00000%1\" posIndex=\"%2\"><boundingRect x=\"%3\" y=\"0\" w=\"40\" h=\"40\"/>"
                        "<mcp posIndex=\"0\"><boundingRect x=\"0\" y=\"0\" w=\"40\" h=\"40\"/></mcp></mol>";
    // The second molecule gets posIndex 1 and x 40, so it starts where the first ends and the pair
    // fills the 80 by 40 box.
    const QString box = "<schema><cpx orvixId=\"cps-000001\"><boundingRect x=\"0\" y=\"0\" w=\"80\" h=\"40\"/>" +
                        mol.arg(1).arg(0).arg(0) + mol.arg(2).arg(1).arg(40) + "</cpx></schema>";
    const QStringList statements = {
        "insert into cpx (orvixId, shortName, graphicsInfo) values ('cps-000001', 'AB', '" + box + "')",
        "insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000001', 'mol-000001', '0')",
        "insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000002', 'mol-000002', '0')",
        "insert into cpxBstBst (cpxOrvixId, bst1OrvixId, bst2OrvixId) values ('cps-000001', 'bst-a', 'bst-b')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000001', 'AB', 'cps-000001')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000002', 'AB*', 'cps-000001')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000001', 'activate', 'cpa-000001', 'cpa-000002')",
    };
    // A statement that fails here ends SetUp with a fatal failure, and the test body is then not
    // run.
    for (const QString& sql : statements) ASSERT_TRUE(model.exec(sql)) << sql.toStdString();
  }
  void TearDown() override {
    Tes::clearIconCache();
    tes::test::InstalledModelDbTest::TearDown();
  }
  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
  // test.
  tes::test::SettingsSandbox settings;
};

TEST_F(BrowserScreenshots, ComplexTreeAliasPanelAndTextEditor) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* tree = new TesSideCpxTree(&window);
  auto* panel = new TesSideCpxAlias(4, nullptr, &window);
  auto* text = new TesTextEdit(&window);
  layout->addWidget(tree);
  layout->addWidget(panel);
  layout->addWidget(text, 1);
  window.resize(1100, 620);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  tree->loadTree(1);
  // Calling the slot stands in for a mouse click on the first row.
  tree->on_treeView_clicked(tree->itemModel()->index(0, 0));
  panel->loadCpx("cps-000001", 1);
  text->setEditable(true);
  text->setHtml("<p>A <b>kinase</b> bound to its adaptor.</p><ul><li>one</li><li>two</li></ul>");
  // The grab comes last, when tree, panel and editor all have their content.
  ASSERT_TRUE(window.grab().save(screenshotPath("netwright_browser_panels.png")));
}

}  // namespace
