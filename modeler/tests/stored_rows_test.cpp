// Rows written by SQL or by another version of the program: positions that
// repeat, are no whole number or are missing, neighbour pairs stored twice,
// complex aliases without a complex state, rules without names or rates.
// Each page shows every row, and its Save without an edit writes every row
// back as read, or names its reason. Each fixture is the example
// receptor_ligand.dbf changed by plain SQL.
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/stored_model_rows.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tes::test::changedRows;
using tes::test::StoredTables;
using tes::test::storedTables;

// The receptor's drawing with a second site beside bst-000002, at the same
// position 0 of component mcp-000003.
const char* const kSecondSiteInDrawing =
    "update mol set graphicsInfo = replace(graphicsInfo, '<bst posIndex=\"0\" orvixId=\"bst-000002\"', "
    "'<bst posIndex=\"0\" orvixId=\"bst-000003\" sdcType=\"0\"><boundingRect h=\"10\" x=\"40\" w=\"10\" "
    "y=\"-5\"/></bst><bst posIndex=\"0\" orvixId=\"bst-000002\"') where orvixId = 'mol-000002'";

class StoredRowsTest : public tes::test::ModelFileTest {
 protected:
  // A copy of the example in the test's folder, changed by the statements;
  // each must change a row.
  QString fixture(const QStringList& statements) {
    const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
    EXPECT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("storedRowsFixture");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(path);
      EXPECT_TRUE(db.open());
      for (const QString& sql : statements) {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql) && query.numRowsAffected() > 0) << sql.toStdString();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return path;
  }

  // The model opened in a main window with the page of the summary row shown.
  TesWidget* openPage(const QString& path, const char* row) {
    Tes::clearIconCache();
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1600, 1000);
    window->show();
    window->openModelFile(path);
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(row), Tes::dbModel));
    QCoreApplication::processEvents();
    TesWidget* page = window->getCurrentPage();
    return page && !page->toModelSummary() ? page : nullptr;
  }

  static QStringList column(const QString& path, const QString& sql) {
    QStringList values;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedRowsColumn"));
      db.setDatabaseName(path);
      db.open();
      QSqlQuery query(sql, db);
      while (query.next()) values << (query.value(0).isNull() ? QStringLiteral("(NULL)") : query.value(0).toString());
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("storedRowsColumn"));
    return values;
  }
};

// ---------------------------------------------------------------- a Save without an edit

enum class Route { PageSave, ModelSave };

struct SaveCase {
  const char* name;
  QStringList statements;
  const char* row;          // the summary row that opens the page
  QString refusal;          // the reason the page's Save names; empty when it saves
  bool modelSave = false;   // through the model's Save as well
};

const SaveCase kSaveCases[] = {
    // Molecule page: states, components, sites and neighbour pairs.
    {"StatesShareAPosition", {"update mcpState set posIndex = '0'"}, "mol;mol-000002", {}},
    {"StateAtADecimalPosition", {"update mcpState set posIndex = '1.0' where state = 'p'"}, "mol;mol-000002", {},
     true},
    {"StatesWithoutPosition", {"update mcpState set posIndex = NULL"}, "mol;mol-000002", {}},
    {"ComponentsShareAPosition",
     {"update mcp set posIndex = '0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '0' where orvixId = 'bst-000002'"},
     "mol;mol-000002", {}, true},
    {"ComponentAtADecimalPosition",
     {"update mcp set posIndex = '1.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '1.0' where orvixId = 'bst-000002'",
      "update mcpMcp set mcp2PosIndex = '1.0' where molOrvixId = 'mol-000002'"},
     "mol;mol-000002", {}},
    {"SitesShareAPosition",
     {"insert into bst values ('bst-000003', 'mol-000002', '1', '0', 'm', 'm', NULL)", kSecondSiteInDrawing},
     "mol;mol-000002", {}},
    {"SiteWithoutPosition", {"update bst set posIndex = NULL where orvixId = 'bst-000002'"}, "mol;mol-000002", {}},
    {"NeighbourPairsStoredTwiceAndTurned",
     {"insert into mcpMcp values ('mol-000002', '0', '1'), ('mol-000002', '1', '0')"}, "mol;mol-000002", {}},
    // Complex page: molecule and bond rows.
    {"ComplexMoleculeAtADecimalPosition",
     {"update cpxMol set molPosIndex = '1.0' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"},
     "cpx;cps-000003", {}},
    {"ComplexMoleculesShareAPosition", {"update cpxMol set molPosIndex = '0' where cpxOrvixId = 'cps-000003'"},
     "cpx;cps-000003", {}},
    {"ComplexMoleculeWithoutPosition",
     {"update cpxMol set molPosIndex = NULL where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000001'"},
     "cpx;cps-000003", {}},
    {"ComplexBondAtADecimalPosition", {"update cpxBstBst set bst2MolPosIndex = '1.0'"}, "cpx;cps-000003", {}},
    {"ComplexBondStoredTwice", {"insert into cpxBstBst select * from cpxBstBst"}, "cpx;cps-000003", {}, true},
    // Complex aliases without a complex state, on the alias page and the rule pages.
    {"AliasWithoutComplexState", {"update cpxAlias set cpxState = NULL"}, "cpa;cpx-000005", {}, true},
    {"AssociationOfAliasesWithoutState", {"update cpxAlias set cpxState = NULL"}, "cai;cpi-000001", {}},
    {"DissociationOfAliasesWithoutState", {"update cpxAlias set cpxState = NULL"}, "cad;cpd-000001", {}},
    {"TransformationOfAliasesWithoutState", {"update cpxAlias set cpxState = NULL"}, "trn;trn-000001", {}},
    // Rules without names, type, orientation or site positions are written
    // back so; without a rate or the bond to break they cannot be saved, and
    // the Save says why.
    {"AssociationWithoutNames", {"update cxi set shortName = NULL, fullName = NULL"}, "cai;cpi-000001", {}, true},
    {"DissociationWithoutNames", {"update cad set shortName = NULL, fullName = NULL, dissocType = NULL"},
     "cad;cpd-000001", {}, true},
    {"TransformationWithoutNames", {"update trn set shortName = NULL, fullName = NULL, orientation = NULL"},
     "trn;trn-000001", {}, true},
    {"AssociationWithoutSitePositions", {"update cxi set bst1MolPosIndex = NULL, bst2MolPosIndex = NULL"},
     "cai;cpi-000001", {}},
    {"DissociationWithoutSitePosition", {"update cad set bst1MolPosIndex = NULL"}, "cad;cpd-000001", {}},
    {"AssociationWithoutNamesAndRate", {"update cxi set shortName = NULL, fullName = NULL, assocRate = NULL"},
     "cai;cpi-000001", "Association Rate is empty or not in number format, please modify and save again.", true},
    {"DissociationWithoutNamesAndRate", {"update cad set shortName = NULL, fullName = NULL, dissocRate = NULL"},
     "cad;cpd-000001", "Dissociation Rate is empty or not in number format, please modify and save again.", true},
    {"TransformationWithoutRate", {"update trn set transformationRate = NULL"}, "trn;trn-000001",
     "Transformation Rate is empty or not in number format, please modify and save again.", true},
    {"StateNamedTwice", {"insert into mcpState values ('mcp-000002', 'u', '2', '#123456')"}, "mol;mol-000002",
     "Component 'k' has the state 'u' more than once, please remove one and save again.", true},
    {"DissociationOfASiteNotInItsSource", {"update cad set bst1OrvixId = 'bst-000009'"}, "cad;cpd-000001",
     "No bond of the source complex is chosen to break. Can't save.", true},
};

struct SaveRouteCase {
  const SaveCase* save;
  Route route;
};

std::vector<SaveRouteCase> allSaveCases() {
  std::vector<SaveRouteCase> cases;
  for (const SaveCase& c : kSaveCases) {
    cases.push_back({&c, Route::PageSave});
    if (c.modelSave) cases.push_back({&c, Route::ModelSave});
  }
  return cases;
}

class SaveWithoutEdit : public StoredRowsTest, public ::testing::WithParamInterface<SaveRouteCase> {};

TEST_P(SaveWithoutEdit, KeepsEveryRowOrNamesItsReason) {
  const SaveCase& c = *GetParam().save;
  const QString path = fixture(c.statements);
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, c.row);
  ASSERT_NE(page, nullptr);
  if (GetParam().route == Route::PageSave) {
    EXPECT_EQ(page->saveData(false), c.refusal.isEmpty());
    EXPECT_EQ(messageTexts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
  } else {
    page->setContentChanged(true);  // as a visit by Prev and Next leaves it
    window->saveModel();
    // The model's Save names the page's reason in its box.
    QString shown;
    for (const tes::Prompter::Message& message : prompter.messages())
      shown += message.text + QLatin1Char('\n') + message.informativeText + QLatin1Char('\n');
    if (c.refusal.isEmpty())
      EXPECT_EQ(shown, QString());
    else
      EXPECT_TRUE(shown.contains(c.refusal)) << shown.toStdString();
  }
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveWithoutEdit, ::testing::ValuesIn(allSaveCases()),
                         [](const ::testing::TestParamInfo<SaveRouteCase>& info) {
                           return std::string(info.param.save->name) +
                                  (info.param.route == Route::PageSave ? "PageSave" : "ModelSave");
                         });

// ---------------------------------------------------------------- what the molecule page shows

struct ShownCase {
  const char* name;
  QStringList statements;
  QStringList components;  // "component: states; sites" in the page's order
};

const ShownCase kShownCases[] = {
    {"Example", {}, {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    // In position order, one position in row order.
    {"StatesShareAPosition", {"update mcpState set posIndex = '0'"}, {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    {"StatesTurned", {"update mcpState set posIndex = '1.0' where state = 'u'", "update mcpState set posIndex = '0' where state = 'p'"},
     {"mcp-000002: p u;", "mcp-000003: ; bst-000002"}},
    {"StateAtADecimalPosition", {"update mcpState set posIndex = '1.0' where state = 'p'"},
     {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    {"StatesWithoutPosition", {"update mcpState set posIndex = NULL"}, {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    {"StateNamedTwice", {"insert into mcpState values ('mcp-000002', 'u', '0', '#123456')"},
     {"mcp-000002: u u p;", "mcp-000003: ; bst-000002"}},
    {"ComponentsShareAPosition",
     {"update mcp set posIndex = '0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '0' where orvixId = 'bst-000002'"},
     {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    {"SitesShareAPosition",
     {"insert into bst values ('bst-000003', 'mol-000002', '1', '0', 'm', 'm', NULL)", kSecondSiteInDrawing},
     {"mcp-000002: u p;", "mcp-000003: ; bst-000002 bst-000003"}},
};

class MoleculePageShows : public StoredRowsTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(MoleculePageShows, EveryComponentStateAndSite) {
  TesWidget* page = openPage(fixture(GetParam().statements), "mol;mol-000002");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->toMolEdit(), nullptr);
  QStringList shown;
  for (SdcMcp* mcp : page->toMolEdit()->getSdcMol()->getListSdcMcp()) {
    QStringList states, sites;
    for (TesRectItemMcpSticky* tag : mcp->getListTesRectItemMcpSticky()) states << tag->getStateName();
    for (SdcBst* site : mcp->getListSdcBst()) sites << site->getOrvixId();
    shown << (mcp->getOrvixId() + QStringLiteral(": ") + states.join(' ') + QStringLiteral("; ") + sites.join(' '))
                 .trimmed();
  }
  EXPECT_EQ(shown, GetParam().components);
  window->closeCurrentModel(false);
}

INSTANTIATE_TEST_SUITE_P(Rows, MoleculePageShows, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the alias page

class AliasWithoutComplexState : public StoredRowsTest {};

TEST_F(AliasWithoutComplexState, SavesTwiceAddNoAliasAndATypedNameGoesToIt) {
  const QString path = fixture({"update cpxAlias set cpxState = NULL"});
  TesWidget* page = openPage(path, "cpa;cpx-000005");
  ASSERT_NE(page, nullptr);
  auto* shownId = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"));
  ASSERT_NE(shownId, nullptr);
  EXPECT_EQ(shownId->text(), QStringLiteral("cpx-000005"));
  EXPECT_TRUE(page->saveData(false));
  EXPECT_TRUE(page->saveData(false));

  auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasName"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClick(name, Qt::Key_Delete);
  QTest::keyClicks(name, QStringLiteral("LR u typed"));
  EXPECT_TRUE(page->saveData(false));
  window->closeCurrentModel(false);

  EXPECT_EQ(column(path, "select orvixId || ' ' || alias || ' ' || ifnull(cpxState, '(NULL)') from cpxAlias "
                         "order by orvixId"),
            (QStringList{"cpx-000001 L (NULL)", "cpx-000002 R u (NULL)", "cpx-000003 R (NULL)",
                         "cpx-000004 LR (NULL)", "cpx-000005 LR u typed (NULL)", "cpx-000006 LR p (NULL)"}));
  EXPECT_EQ(messageTexts(), QStringList());
}

}  // namespace
