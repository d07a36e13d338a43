// Rows written by SQL or by another version of the program: positions that
// repeat, are no whole number or are missing, neighbour pairs stored twice,
// complex aliases without a complex state, rules without names or rates.
// Each page shows every row, and its Save without an edit writes every row
// back as read, or names its reason. Each fixture is the example
// receptor_ligand.dbf changed by plain SQL.
#include "modeler/association/cai_edit.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/stored_model_rows.h"
#include "modeler/transformation/trn_edit.h"
#include "modeldb/model/model_records.h"
#include "modeldb/model/tes_model.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// The receptor's drawing as an earlier version writes it, naming none of its
// parts, with its second component drawn at position 4.
const char* const kReceptorDrawingWithoutPartIdsAtFour =
    "update mol set graphicsInfo = replace(replace(replace(replace(graphicsInfo, ' orvixId=\"mcp-000002\"', ''), "
    "' orvixId=\"mcp-000003\"', ''), ' orvixId=\"bst-000002\"', ''), '<mcp posIndex=\"1\"', "
    "'<mcp posIndex=\"4\"') where orvixId = 'mol-000002'";
// The same drawing with the component still drawn at position 1.
const char* const kReceptorDrawingWithoutPartIds =
    "update mol set graphicsInfo = replace(replace(replace(graphicsInfo, ' orvixId=\"mcp-000002\"', ''), "
    "' orvixId=\"mcp-000003\"', ''), ' orvixId=\"bst-000002\"', '') where orvixId = 'mol-000002'";

// LR's drawing with its molecules drawn otherwise: the receptor's element
// (drawn at position 1) gets the text given.
QString receptorInComplexDrawnAt(const char* position) {
  // SQLite's replace() hands the text back unchanged when it does not find the search string, and
  // the update still counts the row that its where clause matched. The search string must
  // therefore stay in step with the example's drawing down to attribute order and quotes, or a
  // case using it runs on the drawing as it was. With "2" the receptor's element begins '<mol
  // posIndex="2"', and with "1.0" it begins '<mol posIndex="1.0"'.
  return QStringLiteral("update cpx set graphicsInfo = replace(graphicsInfo, '<mol posIndex=\"1\"', "
                        "'<mol posIndex=\"%1\"') where orvixId = 'cps-000003'")
      .arg(QLatin1String(position));
}

// LR's drawing as an earlier version writes it: its molecule elements name
// no molecule, their id attribute is empty or missing (`id` replaces it).
QString complexDrawingWithMoleculeIds(const char* id) {
  // The search strings take in the blank before orvixId, so a replacement attribute has to bring
  // its own leading blank. An empty id turns 'posIndex="0" orvixId="mol-000001"' into
  // 'posIndex="0"', while ' orvixId=""' turns it into 'posIndex="0" orvixId=""'. The placeholder
  // %1 stands in both replacements, and a single arg() fills both, so the ligand's and the
  // receptor's elements are left in the same form.
  return QStringLiteral("update cpx set graphicsInfo = replace(replace(graphicsInfo, 'posIndex=\"0\" "
                        "orvixId=\"mol-000001\"', 'posIndex=\"0\"%1'), 'posIndex=\"1\" orvixId=\"mol-000002\"', "
                        "'posIndex=\"1\"%1') where orvixId = 'cps-000003'")
      .arg(QLatin1String(id));
}
// Objects at namespace scope in one source file are initialized from top to bottom. This string
// and the next one are built at run time, so they have to stand above the case tables that take
// them in; moved below, the tables would be filled from strings not yet constructed.
const QString kComplexDrawingWithoutMoleculeIds = complexDrawingWithMoleculeIds("");
const QString kComplexDrawingWithEmptyMoleculeIds = complexDrawingWithMoleculeIds(" orvixId=\"\"");

// LR with the receptor stored at position 2 in its drawing, rows and bond.
const QStringList kComplexMoleculesAt0And2{
    "update cpxMol set molPosIndex = '2' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'",
    "update cpxBstBst set bst2MolPosIndex = '2'", receptorInComplexDrawnAt("2")};

// LR's molecule rows as an earlier version or SQL may leave them: naming
// no molecule; the drawing's molecules are found by their positions.
const char* const kComplexMoleculeRowsWithoutIds =
    "update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-000003'";

// The rules with the molecule positions and map codes of the example
// written otherwise ("1.0", "1e0", "0.0" for 1, 1 and 0).
const char* const kAssociationPositionsWrittenOtherwise =
    "update cxi set bst1MolPosIndex = '0.0', bst2MolPosIndex = '0e0', cpx1MolMapCode = '0.0', "
    "cpx2MolMapCode = '1e0'";
// The dissociation page has to treat "0.0" as position 0 and "1.0" as 1 to find the bond, and
// RulePageShows checks that it does. SaveWithoutEdit uses the same statement to check that the
// file still holds "0.0" and "1.0" afterwards, since storedTables() compares the stored text and
// not the number it stands for.
const char* const kDissociationPositionsWrittenOtherwise =
    "update cad set bst1MolPosIndex = '0.0', cpx1MolMapCode = '0.0', cpx2MolMapCode = '1.0'";
// One column holds a list here, and its two entries are spelled in different ways. The page is
// expected to offer and choose the mapping "0;1", as RulePageShows states, while the column must
// still read "0.0;1e0" after a Save without an edit.
const char* const kTransformationMapCodeWrittenOtherwise = "update trn set toCpxMolMapCode = '0.0;1e0'";
// The dissociation named by the bond's other site, the receptor's, which LR
// stores at position 2.
QStringList dissociationOfASiteAt2() {
  // The position in the rule has to agree with the complex it breaks: the first three statements
  // move the receptor to position 2 in row, bond and drawing, and the last one names the
  // receptor's site at that same 2. Adding the lists with + builds a new one, so the shared
  // constant stays as it is for its other users.
  return kComplexMoleculesAt0And2 +
         QStringList{"update cad set bst1OrvixId = 'bst-000002', bst1MolPosIndex = '2'"};
}

// The tests here follow one order. fixture() writes a changed copy of the example, storedTables()
// records its rows before the program sees it, and openPage() opens it and hands out the page to
// act on. The model is then closed before storedTables() reads the file again, so that whatever
// closing writes is compared as well. The window, the prompter that collects the message boxes and
// the temporary folder come from ModelFileTest.
class StoredRowsTest : public tes::test::ModelFileTest {
 protected:
  // A copy of the example in the test's folder, changed by the statements;
  // each must change a row.
  QString fixture(const QStringList& statements) {
    // The file name is the same on each call, so one test can hold a single copy at a time. Tests
    // that loop over several cases delete the file between two passes, and a new looping test has
    // to do so as well.
    const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
    // TES_EXAMPLES_DIR has to expand to a string literal, because it is joined with the file name
    // at compile time inside QStringLiteral. An empty list of statements stands for the example
    // without a change, which several case tables use as their point of comparison.
    tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path, statements);
    return path;
  }

  // The model opened in a main window with the page of the summary row shown.
  TesWidget* openPage(const QString& path, const char* row) {
    // The model is opened first, because the request on the next line is built from the summary
    // row and Tes::dbModel. The row text has the form "kind;id", such as "mol;mol-000002" for the
    // receptor or "cai;cpi-000001" for the association.
    openWithTheProgramsPages(path);
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(row), Tes::dbModel));
    // Delivers the events that opening the page has queued, so that the current page is asked for
    // only after they have run.
    QCoreApplication::processEvents();
    TesWidget* page = window->getCurrentPage();
    // A null pointer stands for both ways of not getting a page: there is no current page at all,
    // or the summary is still the current one because the row opened nothing. Callers that go on
    // to use the page assert on it first, since an EXPECT would let them run into a null pointer.
    return page && !page->toModelSummary() ? page : nullptr;
  }

  // Returns the first column of the query's result, one text per row in the order the query gives.
  // A missing value becomes "(NULL)", so that it can be told from an empty text; QVariant's
  // toString() alone would give an empty string for both.
  static QStringList column(const QString& path, const QString& sql) {
    QStringList values;
    {
      // The inner block ends the lives of the database handle and the query before
      // removeDatabase() is called. Qt warns that the connection is still in use, and its queries
      // stop working, when a connection is removed while such objects exist.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedRowsColumn"));
      db.setDatabaseName(path);
      db.open();
      // Constructing a query with both a text and a database runs it at once, so no exec()
      // follows; next() then moves to the first row.
      QSqlQuery query(sql, db);
      while (query.next()) values << (query.value(0).isNull() ? QStringLiteral("(NULL)") : query.value(0).toString());
      db.close();
    }
    // Gives the connection name free again, so that a later call in the same process can register
    // it anew for another file.
    QSqlDatabase::removeDatabase(QStringLiteral("storedRowsColumn"));
    return values;
  }
};

// ---------------------------------------------------------------- a Save without an edit

enum class Route { PageSave, ModelSave };

// One fixture and what a Save without an edit must do with it. The expectation about the file is
// the same for all cases and so is not a field: the rows after closing equal the rows before
// opening, whether the page saved or refused.
struct SaveCase {
  // Becomes part of the test's name. GoogleTest accepts only letters, digits and underscores there
  // and wants names to be unique within the suite, so a blank or a hyphen in it would stop the
  // test program when it registers its tests.
  const char* name;
  QStringList statements;
  const char* row;          // the summary row that opens the page
  QString refusal;          // the reason the page's Save names; empty when it saves
  // A case that leaves this out runs as one test, through the page's Save. A case that sets it
  // runs as two tests, each with a fresh copy of the example, so that neither route sees what the
  // other one wrote.
  bool modelSave = false;   // through the model's Save as well
};

// The values stand in the order of SaveCase's fields, so the {} after the row is the empty
// refusal, meaning that the page saves without a message, and a final true adds the model's Save.
// StateNamedTwice is the one case with a refusal. A value such as '1.0' has to come back as "1.0":
// a Save that wrote the equal number "1" would be reported as a changed row.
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
    // References: of other kinds, two accessions (an earlier version added
    // one at every save), one missing its text.
    {"MoleculeReferenceOfAnotherKind",
     {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
      "('mol', 'mol-000002', 'GO', 'GO:0004714')"},
     "mol;mol-000002", {}, true},
    {"MoleculeTwoAccessions",
     {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
      "('mol', 'mol-000002', 'Accession', 'P00533'), ('mol', 'mol-000002', 'Accession', 'P00533')"},
     "mol;mol-000002", {}, true},
    {"ComplexReferencesOfOtherKindsAndAccessions",
     {"insert into dbReference (tableName, orvixId, referenceType, referenceText) values "
      "('cpx', 'cps-000003', 'Pfam', 'PF07714'), ('cpx', 'cps-000003', 'Accession', 'Q12345'), "
      "('cpx', 'cps-000003', 'Accession', NULL), ('cpx', 'cps-000003', NULL, 'Q1')"},
     "cpx;cps-000003", {}, true},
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
    // Drawings of an earlier version without part ids, positions written otherwise in drawings and rows.
    {"DrawingWithoutPartIdsAndAComponentAtFourPointZero",
     {"update mcp set posIndex = '4.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '4' where orvixId = 'bst-000002'",
      "update mcpMcp set mcp2PosIndex = '4.0' where molOrvixId = 'mol-000002'", kReceptorDrawingWithoutPartIdsAtFour},
     "mol;mol-000002", {}, true},
    {"DrawingWithoutPartIdsAtOtherPositionsThanTheRows",
     {"update mcp set posIndex = '4.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '4.0', posIndex = '2' where orvixId = 'bst-000002'", kReceptorDrawingWithoutPartIds},
     "mol;mol-000002", {}, true},
    {"ComplexMoleculesAt0And2", kComplexMoleculesAt0And2, "cpx;cps-000003", {}, true},
    {"ComplexDrawnAtADecimalPosition", {receptorInComplexDrawnAt("1.0")}, "cpx;cps-000003", {}, true},
    {"ComplexDrawnWithTwoMoleculesAtOnePosition", {receptorInComplexDrawnAt("0")}, "cpx;cps-000003", {}},
    {"ComplexDrawingWithoutMoleculeIds", {kComplexDrawingWithoutMoleculeIds}, "cpx;cps-000003", {}, true},
    {"ComplexDrawingWithEmptyMoleculeIds", {kComplexDrawingWithEmptyMoleculeIds}, "cpx;cps-000003", {}},
    {"ComplexMoleculeRowsWithoutMoleculeIds", {kComplexMoleculeRowsWithoutIds}, "cpx;cps-000003", {}, true},
    {"ComplexReceptorRowWithoutMoleculeId",
     {"update cpxMol set molOrvixId = NULL where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"},
     "cpx;cps-000003", {}},
    {"ComplexMoleculeRowsWithoutMoleculeIdsAt0And2", kComplexMoleculesAt0And2 + QStringList{kComplexMoleculeRowsWithoutIds},
     "cpx;cps-000003", {}},
    // Rules whose positions and map codes are written otherwise.
    {"AssociationWithPositionsWrittenOtherwise", {kAssociationPositionsWrittenOtherwise}, "cai;cpi-000001", {}, true},
    {"DissociationWithPositionsWrittenOtherwise", {kDissociationPositionsWrittenOtherwise}, "cad;cpd-000001", {},
     true},
    {"DissociationOfASiteOnAMoleculeStoredAt2", dissociationOfASiteAt2(), "cad;cpd-000001", {}, true},
    {"TransformationWithAMapCodeWrittenOtherwise", {kTransformationMapCodeWrittenOtherwise}, "trn;trn-000001", {},
     true},
    {"AssociationOfAComplexDrawnWithTwoMoleculesAtOnePosition", {receptorInComplexDrawnAt("0")}, "cai;cpi-000001",
     {}, true},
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
    // (Rules without a rate are named when they open: UnreadableValue.)
    // Rates and coefficients written otherwise, 0 among them, and rule
    // orientations left out (none, as "no"), as Runwright's loader reads them.
    {"DiffusionCoefficientOf0", {"update mol set diffCoeff = '0' where orvixId = 'mol-000002'"}, "mol;mol-000002", {},
     true},
    {"AssociationRateAndOrientationWrittenOtherwise", {"update cxi set assocRate = '1.0', orientation = NULL"},
     "cai;cpi-000001", {}, true},
    {"DissociationRateAndOrientationWrittenOtherwise", {"update cad set dissocRate = '0', orientation = ''"},
     "cad;cpd-000001", {}, true},
    {"TransformationRateWrittenOtherwise", {"update trn set transformationRate = '1e6', orientation = NULL"},
     "trn;trn-000001", {}, true},
    {"InteractionRatesLeftOut", {"update mli set assocRate = NULL, dissocRate = ''"}, "mli;mli-000001", {}, true},
    // A membrane state not stated, or a receptor's stated otherwise: shown
    // as Runwright reads it, kept as stored.
    {"ReceptorWithoutMembraneState", {"update mol set memAssocStatus = '' where orvixId = 'mol-000002'"},
     "mol;mol-000002", {}, true},
    {"ReceptorWithAMissingMembraneState", {"update mol set memAssocStatus = NULL where orvixId = 'mol-000002'"},
     "mol;mol-000002", {}, true},
    {"ReceptorStatedFreelyDiffusing",
     {"update mol set memAssocStatus = 'Freely Diffusing' where orvixId = 'mol-000002'"}, "mol;mol-000002", {}, true},
    {"MoleculeWithoutMembraneState", {"update mol set memAssocStatus = NULL where orvixId = 'mol-000001'"},
     "mol;mol-000001", {}, true},
    {"StateNamedTwice", {"insert into mcpState values ('mcp-000002', 'u', '2', '#123456')"}, "mol;mol-000002",
     "Component 'k' has the state 'u' more than once, please remove one and save again.", true},
    // (A dissociation of a site that is not there is named when it opens:
    // UnreadableValue.)
    // A state's name whose bytes are no UTF-8 or that holds a control
    // character: the molecule's Save writes its parts' rows anew, each as
    // stored.
    {"StateNameOfNoUtf8", {"update mcpState set state = cast(x'70E9' as text) where state = 'p'"}, "mol;mol-000002",
     {}, true},
    {"StateNameWithALineFeed", {"update mcpState set state = cast(x'750A' as text) where state = 'u'"},
     "mol;mol-000002", {}},
    // An alias's state list without its trailing "don't care" entries, as
    // the alias page writes it.
    {"AliasStateListWithoutItsTrailingDontCare",
     {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u(-);p', 'u(-)') where orvixId = 'cpx-000006'"},
     "cpa;cpx-000006", {}, true},
    // R's states u and p are flags of their own: an alias with both off,
    // and rules whose products leave both off, are read as they say.
    {"AliasOfASpeciesWithBothStatesOff",
     {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u(-);p(-)') where orvixId = 'cpx-000002'"},
     "cpa;cpx-000002", {}, true},
    {"TransformationToAStateListOneEntryShort",
     {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u(-);p', 'u(-)') where orvixId = 'cpx-000006'"},
     "trn;trn-000001", {}, true},
    {"AssociationToAStateListOneEntryShort",
     {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
      "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000004'"},
     "cai;cpi-000001", {}, true},
    {"DissociationToAStateListOneEntryShort",
     {"update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"/><mcp pos=\"2\"', "
      "'states=\"u(-)\"/><mcp pos=\"2\"') where orvixId = 'cpx-000003'"},
     "cad;cpd-000001", {}, true},
};

// A case paired with the way it is saved; this, and not SaveCase, is the parameter of the suite,
// so that both routes show up as tests of their own.
struct SaveRouteCase {
  // Points into kSaveCases, which lives as long as the program, so the pointer stays good while
  // the tests run and no case is copied.
  const SaveCase* save;
  Route route;
};

// Spreads the table over the two routes. StatesShareAPosition, which leaves modelSave out, gives a
// single entry, while StateAtADecimalPosition sets it and gives two, the page's Save first.
std::vector<SaveRouteCase> allSaveCases() {
  std::vector<SaveRouteCase> cases;
  // The loop variable has to be a reference, because its address is stored in the list. The
  // address of a copy would be that of a variable that is gone after the pass.
  for (const SaveCase& c : kSaveCases) {
    cases.push_back({&c, Route::PageSave});
    if (c.modelSave) cases.push_back({&c, Route::ModelSave});
  }
  return cases;
}

class SaveWithoutEdit : public StoredRowsTest, public ::testing::WithParamInterface<SaveRouteCase> {};

// Opens the page, saves by the route of the parameter and compares the file. Both branches state
// the same two expectations in the terms their route offers: a case without a refusal saves
// without a box, and a case with one names exactly that reason.
TEST_P(SaveWithoutEdit, KeepsEveryRowOrNamesItsReason) {
  const SaveCase& c = *GetParam().save;
  const QString path = fixture(c.statements);
  // Taken from the copy after the statements have run and before the program opens it. The odd
  // values are thereby the expected state, and a Save that tidied them up would fail the test just
  // as one that lost them would.
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, c.row);
  ASSERT_NE(page, nullptr);
  if (GetParam().route == Route::PageSave) {
    EXPECT_EQ(page->saveData(false), c.refusal.isEmpty());
    // The list holds the boxes since the test began and not just those of the Save, so a case
    // without a refusal also demands that opening the page is silent.
    EXPECT_EQ(messageTexts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
  } else {
    page->setContentChanged(true);  // as a visit by Prev and Next leaves it
    window->saveModel();
    // The model's Save names the page's reason in its box.
    QString shown;
    // The reason may stand in a box's main text or in its further text, so both are gathered into
    // one string before it is searched.
    for (const tes::Prompter::Message& message : prompter.messages())
      shown += message.text + QLatin1Char('\n') + message.informativeText + QLatin1Char('\n');
    // Each box adds at least its two line feeds to the string, so a box without words would fail
    // the comparison with the empty string as well. With a refusal the search is for a part, since
    // the model's box puts words of its own around the page's reason.
    if (c.refusal.isEmpty())
      EXPECT_EQ(shown, QString());
    else
      EXPECT_TRUE(shown.contains(c.refusal)) << shown.toStdString();
  }
  // Closed before the file is read again, so that changes made on closing are compared too. The
  // icons of the sizes drawn anew at that point are left out by storedRows() and do not count as
  // changes.
  window->closeCurrentModel(false);
  // An empty list means that both readings hold the same rows. If the state p had been rewritten
  // from "1.0" to "1", the list would hold two entries for table mcpState: one with "-" and the
  // old text, one with "+" and the new.
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

// The parameters come from a function because the list is derived from the table. The lambda gives
// the tests readable names in place of running numbers, which would shift whenever a case is put
// in.
INSTANTIATE_TEST_SUITE_P(Rows, SaveWithoutEdit, ::testing::ValuesIn(allSaveCases()),
                         [](const ::testing::TestParamInfo<SaveRouteCase>& info) {
                           // The route has to be part of the name: a case with modelSave set
                           // appears twice in the list, and two tests of one name are not
                           // accepted. StateNamedTwice, for example, becomes
                           // StateNamedTwicePageSave and StateNamedTwiceModelSave.
                           return std::string(info.param.save->name) +
                                  (info.param.route == Route::PageSave ? "PageSave" : "ModelSave");
                         });

// ---------------------------------------------------------------- what the molecule page shows

struct ShownCase {
  const char* name;
  QStringList statements;
  // The order within a text counts as well as the order of the texts, since the lists are compared
  // element by element. "mcp-000002: u p;" and "mcp-000002: p u;" are different results.
  QStringList components;  // "component: states; sites" in the page's order
};

// Many of these fixtures also stand in kSaveCases; here they check what is shown and there what is
// written. States are ordered by the number their position stands for: in StatesTurned u lies at
// "1.0" and p at "0", which gives "p u". Equal positions keep the order of the rows: in
// StateNamedTwice the u added at "0" follows the first u at 0 and precedes p at 1, which gives "u
// u p".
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
    {"DrawingWithoutPartIdsAndAComponentAtFourPointZero",
     {"update mcp set posIndex = '4.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '4' where orvixId = 'bst-000002'", kReceptorDrawingWithoutPartIdsAtFour},
     {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
    {"DrawingWithoutPartIdsAtOtherPositionsThanTheRows",
     {"update mcp set posIndex = '4.0' where orvixId = 'mcp-000003'",
      "update bst set mcpPosIndex = '4.0', posIndex = '2' where orvixId = 'bst-000002'", kReceptorDrawingWithoutPartIds},
     {"mcp-000002: u p;", "mcp-000003: ; bst-000002"}},
};

class MoleculePageShows : public StoredRowsTest, public ::testing::WithParamInterface<ShownCase> {};

// Builds a text for each component from the objects the page works with and compares the list with
// the case. The states are read from the tags that belong to the component and the sites from its
// own list, so a row that was read but attached to the wrong component shows up as a difference.
TEST_P(MoleculePageShows, EveryComponentStateAndSite) {
  TesWidget* page = openPage(fixture(GetParam().statements), "mol;mol-000002");
  ASSERT_NE(page, nullptr);
  // The conversion gives a null pointer for a page of another kind, so this stops the test before
  // the molecule is asked for.
  ASSERT_NE(page->toMolEdit(), nullptr);
  QStringList shown;
  for (SdcMcp* mcp : page->toMolEdit()->getSdcMol()->getListSdcMcp()) {
    QStringList states, sites;
    for (TesRectItemMcpSticky* tag : mcp->getListTesRectItemMcpSticky()) states << tag->getStateName();
    for (SdcBst* site : mcp->getListSdcBst()) sites << site->getOrvixId();
    // trimmed() drops the blank after the semicolon when a component has no sites: mcp-000002 with
    // the states u and p gives "mcp-000002: u p;". A component without states keeps the
    // separators, as in "mcp-000003: ; bst-000002", so states and sites cannot be mistaken for
    // each other.
    shown << (mcp->getOrvixId() + QStringLiteral(": ") + states.join(' ') + QStringLiteral("; ") + sites.join(' '))
                 .trimmed();
  }
  EXPECT_EQ(shown, GetParam().components);
  window->closeCurrentModel(false);
}

INSTANTIATE_TEST_SUITE_P(Rows, MoleculePageShows, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// A receptor is in the membrane whatever its row states, in both programs:
// the molecule page shows it so, and Runwright's loader reads it so.
TEST_F(StoredRowsTest, AReceptorIsInTheMembraneInBothProgramsWhateverItsRowStates) {
  for (const char* sql : {"update mol set memAssocStatus = '' where orvixId = 'mol-000002'",
                          "update mol set memAssocStatus = NULL where orvixId = 'mol-000002'",
                          "update mol set memAssocStatus = 'Freely Diffusing' where orvixId = 'mol-000002'"}) {
    // Adds the statement to the message of any failure in this pass, as the three passes run
    // through the same lines.
    SCOPED_TRACE(sql);
    const QString path = fixture({QString::fromLatin1(sql)});
    TesWidget* page = openPage(path, "mol;mol-000002");
    ASSERT_NE(page, nullptr);
    // The button is found by its object name at run time. Renaming it in the page's form makes
    // this a null pointer, which the next line reports, and not an error on compiling.
    auto* membrane = page->findChild<QRadioButton*>(QStringLiteral("radioButton_membraneAssociated"));
    ASSERT_NE(membrane, nullptr);
    EXPECT_TRUE(membrane->isChecked());
    EXPECT_EQ(messageTexts(), QStringList());
    // The window lets go of the file before the second half of the test loads it with TesModel, so
    // the two readings do not share an open model. The loader then sees the row as it is stored,
    // since nothing was saved in between.
    window->closeCurrentModel(false);
    TesModel loaded;
    ASSERT_EQ(loaded.loadFromFile(path), TesModelFileCheck::current);
    // A Qt container's value() gives a null pointer for a missing key, and the lines after this
    // follow the pointer. The assertion ends the test with a message where it would otherwise
    // crash.
    ASSERT_TRUE(loaded.molHash.contains(QStringLiteral("mol-000002")));
    EXPECT_EQ(loaded.molHash.value(QStringLiteral("mol-000002"))->memAssocStatus,
              ModelCode::MembraneAssociated);
    // The ligand is the counterpart: it must still be read as freely diffusing, so a loader that
    // put every molecule into the membrane would fail here.
    EXPECT_EQ(loaded.molHash.value(QStringLiteral("mol-000001"))->memAssocStatus,
              ModelCode::FreelyDiffusing);
    // fixture() uses the same path in each pass, so the copy has to be gone before the next one is
    // made. An assertion is used because the following pass could not start from a clean example
    // otherwise.
    ASSERT_TRUE(QFile::remove(path));
  }
}

// A drawing's coordinate written with a decimal comma is never read as 0:
// the page names the place and keeps the rows.
TEST_F(StoredRowsTest, ADrawingsCoordinateWithADecimalCommaIsNamedNotReadAs0) {
  // The height stands in the search string along with x, so that just the bounding rectangle meant
  // is changed and not another one that also starts at -25. Its x goes from "-25" to "0,5".
  const QString path = fixture({QStringLiteral("update mol set graphicsInfo = replace(graphicsInfo, "
                                               "'<boundingRect h=\"36\" x=\"-25\"', '<boundingRect h=\"36\" "
                                               "x=\"0,5\"') where orvixId = 'mol-000001'")});
  const StoredTables before = storedTables(path);
  // The returned page is not used, since the molecule is expected not to open. What counts is the
  // box found below and the unchanged rows.
  openPage(path, "mol;mol-000001");
  // Named when the model opens (drawn empty in the lists) and by the page.
  const auto box = std::find_if(prompter.messages().cbegin(), prompter.messages().cend(), [](const auto& message) {
    // The box is looked up by its text and not by its place, because opening the model gives a
    // message about the same drawing before the page does.
    return message.text == QStringLiteral("The molecule 'L' (TessID: mol-000001) cannot be opened for editing.");
  });
  // Ends the test before the iterator is followed when no such box was shown, and prints the boxes
  // there were.
  ASSERT_NE(box, prompter.messages().cend()) << messageTexts().join('\n').toStdString();
  // Compared by its beginning, because the box goes on after the blank line. The text must quote
  // the value as stored, with its comma, so that a user can find it in the file.
  EXPECT_TRUE(box->informativeText.startsWith(
      QStringLiteral("The reason: its stored drawing gives \"0,5\" as the x of the mol mol-000001, which is no "
                     "finite number in the C form (a point before the decimals, such as 0.5).\n\n")))
      << box->informativeText.toStdString();
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

// ---------------------------------------------------------------- sites the molecule page cannot show

struct UnshownSiteCase {
  const char* name;
  // Each list is run on a fresh copy, so a case may move the one site the example has or add
  // another beside it.
  QStringList statements;
  const char* notice;  // said once, on opening the molecule
};

// There are two ways for a site to lose its place. In the first two cases its component position
// is 7, while the receptor's components lie at 0 and 1. In the last one the drawing calls its site
// bst-000009 and the row's own position is 3, so that neither the id nor the position leads from
// the row to a place in the drawing.
const UnshownSiteCase kUnshownSiteCases[] = {
    {"BesideAShownSite",
     {"insert into bst values ('bst-000003', 'mol-000002', '7', '0', 'm', 'm', NULL)"},
     "The binding site(s) bst-000003 of molecule 'R' cannot be shown: the molecule has no component at their "
     "position, or its drawing gives them no place. They are kept in the model as stored, and saving the molecule "
     "leaves them unchanged."},
    // Without a site shown the Save is not refused: the molecule keeps its site.
    {"AsTheOnlySite", {"update bst set mcpPosIndex = '7' where orvixId = 'bst-000002'"},
     "The binding site(s) bst-000002 of molecule 'R' cannot be shown: the molecule has no component at their "
     "position, or its drawing gives them no place. They are kept in the model as stored, and saving the molecule "
     "leaves them unchanged."},
    {"WithoutAPlaceInTheDrawing",
     {"update mol set graphicsInfo = replace(graphicsInfo, 'orvixId=\"bst-000002\"', 'orvixId=\"bst-000009\"') "
      "where orvixId = 'mol-000002'",
      "update bst set posIndex = '3' where orvixId = 'bst-000002'"},
     "The binding site(s) bst-000002 of molecule 'R' cannot be shown: the molecule has no component at their "
     "position, or its drawing gives them no place. They are kept in the model as stored, and saving the molecule "
     "leaves them unchanged."},
};

class UnshownSite : public StoredRowsTest, public ::testing::WithParamInterface<UnshownSiteCase> {};

// One opening is followed by three saves. The notice has to appear when the molecule opens and no
// more after that, and the row it speaks of has to outlast all three saves, although the page has
// no object for it.
TEST_P(UnshownSite, IsNamedOnceAndKeptByEverySave) {
  const QString path = fixture(GetParam().statements);
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, "mol;mol-000002");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(messageTexts(), QStringList{GetParam().notice});
  EXPECT_TRUE(page->saveData(false));
  // The second Save starts from whatever the first one left in memory. A page that kept the
  // unshown row for one Save and then forgot it would pass the first and lose the row here.
  EXPECT_TRUE(page->saveData(false));
  page->setContentChanged(true);
  window->saveModel();
  // Still the one message from opening: neither the two saves of the page nor that of the model
  // may repeat the notice.
  EXPECT_EQ(messageTexts(), QStringList{GetParam().notice});
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rows, UnshownSite, ::testing::ValuesIn(kUnshownSiteCases),
                         [](const ::testing::TestParamInfo<UnshownSiteCase>& info) {
                           return std::string(info.param.name);
                         });

// Molecule rows the complex's drawing has no place for, or molecules it
// draws that no row holds: the complex shown is not the one stored, so its
// Save is refused with the reason, which the page gave once on opening, and
// every row stays.
struct ComplexRowsAndDrawingCase {
  // Goes into the name of the test, which is why the cases are called by what is wrong with the
  // rows and contain no blanks.
  const char* name;
  QStringList statements;
  const char* notice;
};

// The example draws LR with molecules at positions 0 and 1. A row at position 2 therefore has no
// place in the drawing; a row whose complex id is taken away leaves a drawn molecule without a
// row; and a row renamed to mol-000009 does both at once, so its notice has two sentences.
// Positions are quoted as texts, as they are stored.
const ComplexRowsAndDrawingCase kComplexRowsAndDrawingCases[] = {
    {"RowWithItsMoleculeId",
     {"insert into cpxMol values ('cps-000003', 'mol-000002', '2')"},
     "The molecule row(s) mol-000002 at position \"2\" of complex 'LR' cannot be shown: its drawing gives them no "
     "place. They are kept in the model as stored, and the complex cannot be saved from this page."},
    {"RowWithoutAMoleculeId",
     {"insert into cpxMol values ('cps-000003', NULL, '2')"},
     "The molecule row(s) (no molecule id) at position \"2\" of complex 'LR' cannot be shown: its drawing gives "
     "them no place. They are kept in the model as stored, and the complex cannot be saved from this page."},
    // Rows that belong to no complex: LR's drawing has molecules, its rows none.
    {"RowsOfNoComplex",
     {"update cpxMol set cpxOrvixId = NULL"},
     "The molecule(s) mol-000001 at position \"0\", mol-000002 at position \"1\" drawn in complex 'LR' have no "
     "molecule row. The rows are kept in the model as stored, and the complex cannot be saved from this page."},
    {"ReceptorRowOfNoComplex",
     {"update cpxMol set cpxOrvixId = NULL where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"},
     "The molecule(s) mol-000002 at position \"1\" drawn in complex 'LR' have no molecule row. The rows are kept "
     "in the model as stored, and the complex cannot be saved from this page."},
    {"RowOfAnotherMolecule",
     {"update cpxMol set molOrvixId = 'mol-000009' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"},
     "The molecule row(s) mol-000009 at position \"1\" of complex 'LR' cannot be shown: its drawing gives them no "
     "place. The molecule(s) mol-000002 at position \"1\" drawn in complex 'LR' have no molecule row. They are "
     "kept in the model as stored, and the complex cannot be saved from this page."},
};

class ComplexRowsAndDrawingDisagree : public StoredRowsTest,
                                      public ::testing::WithParamInterface<ComplexRowsAndDrawingCase> {};

// Follows the count of the boxes through three steps: one on opening, a second when the page's
// Save refuses, a third when the model's Save does. As opposed to UnshownSite, where saving goes
// on around the unshown row, the page must not write anything here.
TEST_P(ComplexRowsAndDrawingDisagree, TheRowsAreNamedAndKept) {
  const QString path = fixture(GetParam().statements);
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, "cpx;cps-000003");
  ASSERT_NE(page, nullptr);
  const QString notice = QString::fromUtf8(GetParam().notice);
  EXPECT_EQ(messageTexts(), QStringList{notice});
  EXPECT_FALSE(page->saveData(false));
  // The page's refusal is the notice of the opening with " Can't save." added, so the user reads
  // the same explanation both times. The extra parentheses are needed because the preprocessor
  // would take the comma within the braces for one between macro arguments.
  EXPECT_EQ(messageTexts(), (QStringList{notice, notice + QStringLiteral(" Can't save.")}));
  page->setContentChanged(true);
  window->saveModel();
  // An assertion, because the next line takes the last box for that of the model's Save. If none
  // or several had been added, it would look at the wrong one.
  ASSERT_EQ(prompter.messages().size(), 3);
  const tes::Prompter::Message& modelSave = prompter.messages().last();
  // The two parts of the box are joined before the search, so the test does not depend on which of
  // them carries the page's reason.
  EXPECT_TRUE((modelSave.text + modelSave.informativeText).contains(notice + QStringLiteral(" Can't save.")))
      << (modelSave.text + modelSave.informativeText).toStdString();
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rows, ComplexRowsAndDrawingDisagree, ::testing::ValuesIn(kComplexRowsAndDrawingCases),
                         [](const ::testing::TestParamInfo<ComplexRowsAndDrawingCase>& info) {
                           return std::string(info.param.name);
                         });

// A bond row the complex's drawing cannot show (its site is gone) beside the
// bond it shows: named once when the complex opens, and every save keeps it.
TEST_F(StoredRowsTest, AComplexBondRowOfASiteGoneIsNamedOnceAndKeptByEverySave) {
  // The added row names bst-000009, a site the model does not have, and writes the second position
  // as "1.0". Its last column holds a word of its own, so a Save that built the row anew without
  // that column would be noticed in the comparison.
  const QString path =
      fixture({"insert into cpxBstBst values ('cps-000003', '0', 'bst-000009', '1.0', 'bst-000002', 'kept')"});
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, "cpx;cps-000003");
  ASSERT_NE(page, nullptr);
  // The positions appear in the notice in the spelling of the row, "0" and "1.0", and not as
  // numbers, so that the text leads to the row in the file.
  const QString notice = QStringLiteral(
      "The bond row(s) bst-000009 at position \"0\" with bst-000002 at position \"1.0\" of complex 'LR' cannot be "
      "shown: a site is gone, or the drawing puts the sites apart. They are kept in the model as stored, and saving "
      "the complex leaves them unchanged.");
  EXPECT_EQ(messageTexts(), QStringList{notice});
  ASSERT_NE(page->toCpxEdit(), nullptr);
  // The page holds just the bond the example came with. The other row has no object on the page
  // and still has to be in the file at the end, so the saves cannot simply write out the bonds
  // shown.
  EXPECT_EQ(page->toCpxEdit()->getSdcCpx()->getListSdcBstBstCpx().size(), 1);
  EXPECT_TRUE(page->saveData(false));
  // Saved twice for the same reason as an unshown site: the first Save must not make the page lose
  // the row it keeps, nor add it a second time. storedTables() keeps repeated rows apart, so a
  // doubled row would be reported.
  EXPECT_TRUE(page->saveData(false));
  page->setContentChanged(true);
  window->saveModel();
  EXPECT_EQ(messageTexts(), QStringList{notice});
  window->closeCurrentModel(false);
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

// ---------------------------------------------------------------- what the complex page shows

struct ComplexShownCase {
  const char* name;
  // There is no field for the expected result, since all cases are other spellings of one complex
  // and have to look like the unchanged example.
  QStringList statements;
};

// Between them the cases vary what ties a row to a drawn molecule: the id in the drawing, the id
// in the row, and the spelling or the value of the position. In the last case the rows have no ids
// and the positions are 0 and 2, so nothing but the position connects the two sides.
const ComplexShownCase kComplexShownCases[] = {
    {"Example", {}},
    {"MoleculesAt0And2", kComplexMoleculesAt0And2},
    {"DrawnAtADecimalPosition", {receptorInComplexDrawnAt("1.0")}},
    {"DrawnWithTwoMoleculesAtOnePosition", {receptorInComplexDrawnAt("0")}},
    {"DrawingWithoutMoleculeIds", {kComplexDrawingWithoutMoleculeIds}},
    {"DrawingWithEmptyMoleculeIds", {kComplexDrawingWithEmptyMoleculeIds}},
    {"MoleculeRowAtADecimalPosition",
     {"update cpxMol set molPosIndex = '1.0' where cpxOrvixId = 'cps-000003' and molOrvixId = 'mol-000002'"}},
    {"MoleculeRowsWithoutMoleculeIds", {kComplexMoleculeRowsWithoutIds}},
    {"MoleculeRowsWithoutMoleculeIdsAt0And2", kComplexMoleculesAt0And2 + QStringList{kComplexMoleculeRowsWithoutIds}},
};

class ComplexPageShows : public StoredRowsTest, public ::testing::WithParamInterface<ComplexShownCase> {};

// Compares the page's objects with the example's two molecules and its one bond, and demands that
// the page opens without a message, as none of the spellings keeps it from being read.
TEST_P(ComplexPageShows, BothMoleculesAndTheBond) {
  TesWidget* page = openPage(fixture(GetParam().statements), "cpx;cps-000003");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->toCpxEdit(), nullptr);
  SdcCpx* complex = page->toCpxEdit()->getSdcCpx();
  QStringList molecules;
  for (SdcMol* mol : complex->getListSdcMol()) molecules << mol->getOrvixId();
  // The molecules are not sorted before the comparison, so their order on the page is checked too:
  // the ligand comes before the receptor in all cases, also where both are drawn at position 0.
  EXPECT_EQ(molecules, (QStringList{"mol-000001", "mol-000002"}));
  QStringList bonds;
  for (SdcBstBstCpx* pair : complex->getListSdcBstBstCpx())
    for (SdcBst* site : pair->getListSdcBst()) bonds << site->getOrvixId();
  // Sorted, because which site of a pair comes first is of no interest here. The number still
  // counts: one bond gives two ids, a lost one gives none, and a doubled one gives four.
  bonds.sort();
  EXPECT_EQ(bonds, (QStringList{"bst-000001", "bst-000002"}));
  EXPECT_EQ(messageTexts(), QStringList());
  window->closeCurrentModel(false);
}

INSTANTIATE_TEST_SUITE_P(Rows, ComplexPageShows, ::testing::ValuesIn(kComplexShownCases),
                         [](const ::testing::TestParamInfo<ComplexShownCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- what the rule pages show

// The sites the association pairs, the bond the dissociation breaks (their
// ids, sorted), the mapping the transformation has chosen.
QStringList shownRule(TesWidget* page) {
  // Reduces three kinds of page to one list of texts. The conversions give a null pointer for a
  // page of another kind, so a single branch runs, and a page that is none of the three gives an
  // empty list. The same happens when a rule page has no bond, which no case expects, so the
  // comparison fails without a crash.
  QList<SdcBst*> sites;
  if (CaiEdit* cai = page->toCaiEdit()) {
    if (cai->getSbbc()) sites = cai->getSbbc()->getListSdcBst();
  } else if (CadEdit* cad = page->toCadEdit()) {
    if (cad->getSplitSbbc()) sites = cad->getSplitSbbc()->getListSdcBst();
  } else if (TRN_Edit* trn = page->toTrnEdit()) {
    // A transformation has no pair of sites, so its chosen mapping stands in the list as the one
    // text. value() gives an empty string when the index fits no entry, which makes a page without
    // a chosen mapping fail the comparison with "0;1" and not read past the list.
    return {trn->getMappingList().value(trn->getMappingIndex())};
  }
  QStringList ids;
  // A missing site is written out as "(none)", so that a bond with one end lost can be told from a
  // bond that is missing altogether.
  for (SdcBst* site : sites) ids << (site ? site->getOrvixId() : QStringLiteral("(none)"));
  // The two sides of a rule may come in either order, depending on which site the row names;
  // sorting lets the cases compare with one fixed list.
  ids.sort();
  return ids;
}

struct RuleShownCase {
  const char* name;
  QStringList statements;
  const char* row;
  QStringList shown;  // as the example shows it
};

// Each kind of rule appears once as the example stores it and then with its positions or map codes
// spelled otherwise. The expected texts of a kind are the same throughout, which is the point: the
// spelling must not change which sites or which mapping the page finds.
const RuleShownCase kRuleShownCases[] = {
    {"Association", {}, "cai;cpi-000001", {"bst-000001", "bst-000002"}},
    {"AssociationWithPositionsWrittenOtherwise", {kAssociationPositionsWrittenOtherwise}, "cai;cpi-000001",
     {"bst-000001", "bst-000002"}},
    {"Dissociation", {}, "cad;cpd-000001", {"bst-000001", "bst-000002"}},
    {"DissociationWithPositionsWrittenOtherwise", {kDissociationPositionsWrittenOtherwise}, "cad;cpd-000001",
     {"bst-000001", "bst-000002"}},
    {"DissociationOfASiteOnAMoleculeStoredAt2", dissociationOfASiteAt2(), "cad;cpd-000001",
     {"bst-000001", "bst-000002"}},
    {"Transformation", {}, "trn;trn-000001", {"0;1"}},
    {"TransformationWithAMapCodeWrittenOtherwise", {kTransformationMapCodeWrittenOtherwise}, "trn;trn-000001",
     {"0;1"}},
};

class RulePageShows : public StoredRowsTest, public ::testing::WithParamInterface<RuleShownCase> {};

// A value that was not understood could show in two ways, as another choice on the page or as a
// message, so both are checked.
TEST_P(RulePageShows, TheRuleAsTheExampleShowsIt) {
  TesWidget* page = openPage(fixture(GetParam().statements), GetParam().row);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shownRule(page), GetParam().shown);
  EXPECT_EQ(messageTexts(), QStringList());
  window->closeCurrentModel(false);
}

INSTANTIATE_TEST_SUITE_P(Rows, RulePageShows, ::testing::ValuesIn(kRuleShownCases),
                         [](const ::testing::TestParamInfo<RuleShownCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- values the pages cannot read

// A rate or a position stored (by SQL) so that it cannot be read: the page
// names it when it opens the entity, in the words Runwright's loader refuses
// the file with, and never saves anything over the rows. A position refuses
// the page's Save and the model's Save with the reason; a rate the page
// shows refuses the Save until a number is typed in its place; one it does
// not show is written back as read.
const QString kNoPosition = QStringLiteral("is no whole number from 0 to 2147483647");
// This text and those below are the ends of the notices and are put behind the quoted value:
// '"0,5" ' + kNoRate. They are kept in one place because several cases expect the same wording,
// and they have to match the program's text letter for letter.
const QString kNoRate =
    QStringLiteral("is no finite number in the C form (a point before the decimals, such as 0.5 or 1.5e6)");
const QString kBelow0 = QStringLiteral("is below 0, which no rate or diffusion coefficient is");
// As opposed to the texts above, this one and the next bring the value along, so a case adds them
// directly behind the column's name. An empty text and a missing value are refused alike for a
// rate but are named differently.
const QString kEmptyRate = QStringLiteral("\"\" is empty, and a rate or diffusion coefficient has no default");
// NULL stands without quotes, which tells a missing value from a stored text that reads "NULL".
const QString kNullRate = QStringLiteral("NULL holds no number, and a rate or diffusion coefficient has no default");
const QString kNoOrientation =
    QStringLiteral("is none of the orientations \"no\", \"cis\" and \"trans\" (or an empty text for none)");

// Builds the notice for values that keep the whole page from saving. The arg() with several texts
// fills the places in one pass, so a % in a reason is not taken for a place, and the kind is used
// twice: "molecule" with "R" gives "The stored value(s) of molecule 'R' cannot be read: ..." and
// ends with "the molecule cannot be saved from this page."
QString positionsRefused(const char* kind, const char* name, const QString& reason) {
  return QStringLiteral("The stored value(s) of %1 '%2' cannot be read: %3. They are kept in the model as stored, and "
                        "the %1 cannot be saved from this page.")
      .arg(QLatin1String(kind), QLatin1String(name), reason);
}

// The notice for a rate, which ends otherwise because the user can do something about it on the
// page: a number typed in the field replaces the stored value. UnreadableRate carries that out for
// the cases that name a field.
QString rateToType(const char* kind, const char* name, const QString& reason) {
  return QStringLiteral("The stored value(s) of %1 '%2' cannot be read: %3. They are kept in the model as stored "
                        "until a number in the C form, such as 0.5, is typed in their place.")
      .arg(QLatin1String(kind), QLatin1String(name), reason);
}

// The notice for a name that another row of the table has too. The name itself can be read, so the
// page shows it, but its Save refuses until a different one is typed.
QString nameToType(const char* kind, const char* name, const QString& reason) {
  return QStringLiteral("The stored value(s) of %1 '%2' cannot be read: %3. They are kept in the model as stored "
                        "until a name no other row of the table has is typed in their place.")
      .arg(QLatin1String(kind), QLatin1String(name), reason);
}

// A name that cannot be read as the text it is: kept until another is
// typed; the page saves it back as stored.
QString nameToTypeAnew(const char* kind, const char* name, const char* reason) {
  // The name and the reason are converted from UTF-8 because they hold replacement characters and
  // the signs that stand in for control characters. Read as Latin-1, as in the functions above,
  // each of those would turn into several characters and the expected text would match nothing.
  return QStringLiteral("The stored value(s) of %1 '%2' cannot be read: %3. They are kept in the model as stored "
                        "until another name is typed in their place.")
      .arg(QLatin1String(kind), QString::fromUtf8(name), QString::fromUtf8(reason));
}

// The words in brackets draw the line between the tables of this file: an empty or missing
// membrane state is accepted, as ReceptorWithoutMembraneState in kSaveCases shows, whereas "-1",
// "nan" or "Elsewhere" refuse the Save.
const QString kNoMembraneState = QStringLiteral(
    "is none of the membrane states \"Freely Diffusing\" and \"Membrane Associated\" (or an empty text for not "
    "stated)");
const QString kNoLocation = QStringLiteral(
    "is none of the locations \"Outside-membrane\", \"Inside-membrane\" and \"In-membrane\" (or an empty text "
    "for not stated)");

// One statement and the two messages it must lead to. The statement is a single text and not a
// list, because UnreadableRate takes the stored value out of it again to find the changed row.
struct UnreadableCase {
  const char* name;
  QString statement;
  const char* row;  // the summary row that opens the page
  QString notice;   // said on opening
  QString refusal;  // the Save's reason; empty when the page saves (as read)
  // Left empty by the cases that have no field to type a number into. unreadableRatesOfAField()
  // picks its cases by this pointer, so giving a case a field name also adds it to the tests of
  // UnreadableRate.
  const char* rateField = nullptr;  // the field a new rate is typed into
};

// A function and not a table, because the texts are put together from parts and two suites take
// their cases from it. Each call builds its own list, so the suite that drops cases does so on a
// copy.
std::vector<UnreadableCase> unreadableCases() {
  // Begins with a blank, since the cases put the kind of rule in front of it: "Association" +
  // rateRefusal reads "Association Rate is empty or not in number format, ...".
  const QString rateRefusal = QStringLiteral(" Rate is empty or not in number format, please modify and save again.");
  // A position refuses the Save with the notice.
  auto position = [](const char* name, const QString& statement, const char* row, const QString& notice) {
    // For the cases where the page's refusal is the notice with " Can't save." behind it. Besides
    // positions these are codes outside their list of words, references to rows that are not
    // there, and states that an alias or complex names wrongly. The field for a rate stays empty.
    return UnreadableCase{name, statement, row, notice, notice + QStringLiteral(" Can't save.")};
  };
  // The positions try the edges of the accepted range: 2147483648 is one above the largest, -1 one
  // below the smallest, and "1.5" lies between two whole numbers. Places, characters and bytes in
  // the notices are counted from 1, so the bytes 52 E9 are reported with the fault "at byte 2". A
  // case whose last text is QString() expects the Save to succeed and to write the odd value back.
  return {
      position("ComponentPosition", "update mcp set posIndex = '0x1' where orvixId = 'mcp-000003'", "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mcp, row mcp-000003, column posIndex: \"0x1\" " + kNoPosition)),
      position("SitePosition", "update bst set posIndex = 'abc' where orvixId = 'bst-000002'", "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table bst, row bst-000002, column posIndex: \"abc\" " + kNoPosition)),
      position("StatePosition", "update mcpState set posIndex = '1.5' where state = 'p'", "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mcpState, the row of component mcp-000002 for state \"p\", column "
                                "posIndex: \"1.5\" " + kNoPosition)),
      position("ComplexMoleculePosition",
               "update cpxMol set molPosIndex = '2147483648' where cpxOrvixId = 'cps-000003' and "
               "molOrvixId = 'mol-000002'",
               "cpx;cps-000003",
               positionsRefused("complex", "LR",
                                "table cpxMol, the row of complex cps-000003 for molecule mol-000002, column "
                                "molPosIndex: \"2147483648\" " + kNoPosition)),
      position("ComplexBondPosition", "update cpxBstBst set bst2MolPosIndex = '-1'", "cpx;cps-000003",
               positionsRefused("complex", "LR",
                                "table cpxBstBst, the bond row of complex cps-000003 between sites bst-000001 "
                                "and bst-000002, column bst2MolPosIndex: \"-1\" " + kNoPosition)),
      position("AssociationSitePosition", "update cxi set bst2MolPosIndex = '1.5'", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column bst2MolPosIndex: \"1.5\" " + kNoPosition)),
      position("DissociationMapCode", "update cad set cpx2MolMapCode = 'abc'", "cad;cpd-000001",
               positionsRefused("dissociation", "release",
                                "table cad, row cpd-000001, column cpx2MolMapCode: \"abc\" holds the entry "
                                "\"abc\", which " + kNoPosition)),
      position("TransformationMapCode", QString::fromUtf8("update trn set toCpxMolMapCode = '0;\xEF\xBC\x91'"),
               "trn;trn-000001",
               positionsRefused("transformation", "phosphorylation",
                                QString::fromUtf8("table trn, row trn-000001, column toCpxMolMapCode: "
                                                  "\"0;\xEF\xBC\x91\" holds the entry \"\xEF\xBC\x91\", which ") +
                                    kNoPosition)),
      {"DiffusionCoefficient", "update mol set diffCoeff = 'nan' where orvixId = 'mol-000002'", "mol;mol-000002",
       rateToType("molecule", "R", "table mol, row mol-000002, column diffCoeff: \"nan\" " + kNoRate),
       "Diff_Coeff is empty or not in number format, please modify and save again."},
      {"AssociationRate", "update cxi set assocRate = '0,5'", "cai;cpi-000001",
       rateToType("association", "binding", "table cxi, row cpi-000001, column assocRate: \"0,5\" " + kNoRate),
       "Association" + rateRefusal, "lineEdit_assocRate"},
      {"DissociationRate", "update cad set dissocRate = 'inf'", "cad;cpd-000001",
       rateToType("dissociation", "release", "table cad, row cpd-000001, column dissocRate: \"inf\" " + kNoRate),
       "Dissociation" + rateRefusal, "lineEdit_dissocRate"},
      {"TransformationRate", "update trn set transformationRate = '1,5e6'", "trn;trn-000001",
       rateToType("transformation", "phosphorylation",
                  "table trn, row trn-000001, column transformationRate: \"1,5e6\" " + kNoRate),
       "Transformation" + rateRefusal, "lineEdit_trnRate"},
      // Below 0, empty and NULL: no rate of the network.
      {"DiffusionCoefficientBelow0", "update mol set diffCoeff = '-1' where orvixId = 'mol-000002'",
       "mol;mol-000002", rateToType("molecule", "R", "table mol, row mol-000002, column diffCoeff: \"-1\" " + kBelow0),
       "Diff_Coeff is below 0, please modify and save again."},
      {"DiffusionCoefficientNull", "update mol set diffCoeff = NULL where orvixId = 'mol-000002'", "mol;mol-000002",
       rateToType("molecule", "R", "table mol, row mol-000002, column diffCoeff: " + kNullRate),
       "Diff_Coeff is empty or not in number format, please modify and save again."},
      {"AssociationRateBelow0", "update cxi set assocRate = '-1'", "cai;cpi-000001",
       rateToType("association", "binding", "table cxi, row cpi-000001, column assocRate: \"-1\" " + kBelow0),
       "Association Rate is below 0, please modify and save again.", "lineEdit_assocRate"},
      {"AssociationRateNull", "update cxi set assocRate = NULL", "cai;cpi-000001",
       rateToType("association", "binding", "table cxi, row cpi-000001, column assocRate: " + kNullRate),
       "Association" + rateRefusal, "lineEdit_assocRate"},
      {"AssociationRateEmpty", "update cxi set assocRate = ''", "cai;cpi-000001",
       rateToType("association", "binding", "table cxi, row cpi-000001, column assocRate: " + kEmptyRate),
       "Association" + rateRefusal, "lineEdit_assocRate"},
      {"DissociationRateNull", "update cad set dissocRate = NULL", "cad;cpd-000001",
       rateToType("dissociation", "release", "table cad, row cpd-000001, column dissocRate: " + kNullRate),
       "Dissociation" + rateRefusal, "lineEdit_dissocRate"},
      {"DissociationRateBelow0", "update cad set dissocRate = '-0.1'", "cad;cpd-000001",
       rateToType("dissociation", "release", "table cad, row cpd-000001, column dissocRate: \"-0.1\" " + kBelow0),
       "Dissociation Rate is below 0, please modify and save again.", "lineEdit_dissocRate"},
      {"TransformationRateBelow0", "update trn set transformationRate = '-1'", "trn;trn-000001",
       rateToType("transformation", "phosphorylation",
                  "table trn, row trn-000001, column transformationRate: \"-1\" " + kBelow0),
       "Transformation Rate is below 0, please modify and save again.", "lineEdit_trnRate"},
      {"TransformationRateNull", "update trn set transformationRate = NULL", "trn;trn-000001",
       rateToType("transformation", "phosphorylation",
                  "table trn, row trn-000001, column transformationRate: " + kNullRate),
       "Transformation" + rateRefusal, "lineEdit_trnRate"},
      {"TransformationRateEmpty", "update trn set transformationRate = ''", "trn;trn-000001",
       rateToType("transformation", "phosphorylation",
                  "table trn, row trn-000001, column transformationRate: " + kEmptyRate),
       "Transformation" + rateRefusal, "lineEdit_trnRate"},
      // A rule's orientation none of the words: the page would show another.
      position("AssociationOrientation", "update cxi set orientation = '1'", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column orientation: \"1\" " + kNoOrientation)),
      position("DissociationOrientation", "update cad set orientation = 'Cis'", "cad;cpd-000001",
               positionsRefused("dissociation", "release",
                                "table cad, row cpd-000001, column orientation: \"Cis\" " + kNoOrientation)),
      position("TransformationOrientation", "update trn set orientation = '1'", "trn;trn-000001",
               positionsRefused("transformation", "phosphorylation",
                                "table trn, row trn-000001, column orientation: \"1\" " + kNoOrientation)),
      // The other codes none of the words Netwright writes: the page would
      // show another one.
      position("MoleculeCategory", "update mol set category = 'kinase' where orvixId = 'mol-000002'",
               "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mol, row mol-000002, column category: \"kinase\" is none of the categories "
                                "\"Other\", \"Receptor\", \"GTPase\", \"Enzyme\", \"Kinase\", \"Phosphatase\", "
                                "\"GEF\", \"GAP\", \"Adaptor\" and \"Small Molecule\" (or an empty text for none)")),
      position("AssociationType", "update cxi set assocType = '2d'", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column assocType: \"2d\" is none of the association "
                                "types \"2D\", \"3D\" and \"Intra Complex\" (or an empty text for none)")),
      position("DissociationType", "update cad set dissocType = '3D'", "cad;cpd-000001",
               positionsRefused("dissociation", "release",
                                "table cad, row cpd-000001, column dissocType: \"3D\" is none of the dissociation "
                                "types \"Intra Complex\" (or an empty text for one between complexes)")),
      position("TransformationSameSpecies", "update trn set isSameCpxSpecies = 'yes'", "trn;trn-000001",
               positionsRefused("transformation", "phosphorylation",
                                "table trn, row trn-000001, column isSameCpxSpecies: \"yes\" is none of \"Y\" and "
                                "\"N\" (or an empty text for not stated)")),
      // The interaction page shows no orientation: it saves the one stored.
      {"InteractionOrientation", "update mli set orientation = 'Trans'", "mli;mli-000001",
       QStringLiteral("The stored value(s) of interaction 'mli-000001' cannot be read: table mli, row mli-000001, "
                      "column orientation: \"Trans\" ") +
           kNoOrientation + QStringLiteral(". They are kept in the model as stored, and saving the interaction leaves "
                                           "them unchanged."),
       QString()},
      {"InteractionRates", "update mli set assocRate = '0,5', dissocRate = 'nan'", "mli;mli-000001",
       QStringLiteral("The stored value(s) of interaction 'mli-000001' cannot be read: table mli, row mli-000001, "
                      "column assocRate: \"0,5\" %1; table mli, row mli-000001, column dissocRate: \"nan\" %1. They "
                      "are kept in the model as stored, and saving the interaction leaves them unchanged.")
           .arg(kNoRate),
       QString()},
      // The declared table's words: a membrane state or location none of
      // them would be shown as another.
      position("MembraneStateMinusOne", "update mol set memAssocStatus = '-1' where orvixId = 'mol-000002'",
               "mol;mol-000002",
               positionsRefused("molecule", "R", "table mol, row mol-000002, column memAssocStatus: \"-1\" " +
                                                     kNoMembraneState)),
      position("MembraneStateNan", "update mol set memAssocStatus = 'nan' where orvixId = 'mol-000002'",
               "mol;mol-000002",
               positionsRefused("molecule", "R", "table mol, row mol-000002, column memAssocStatus: \"nan\" " +
                                                     kNoMembraneState)),
      position("MembraneStateElsewhere", "update mol set memAssocStatus = 'Elsewhere' where orvixId = 'mol-000002'",
               "mol;mol-000002",
               positionsRefused("molecule", "R", "table mol, row mol-000002, column memAssocStatus: \"Elsewhere\" " +
                                                     kNoMembraneState)),
      position("LocationMinusOne", "update mcp set location = '-1' where orvixId = 'mcp-000003'", "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mcp, row mcp-000003, column location: \"-1\" " + kNoLocation)),
      position("LocationNan", "update mcp set location = 'nan' where orvixId = 'mcp-000003'", "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mcp, row mcp-000003, column location: \"nan\" " + kNoLocation)),
      position("LocationElsewhere", "update mcp set location = 'Elsewhere' where orvixId = 'mcp-000003'",
               "mol;mol-000002",
               positionsRefused("molecule", "R",
                                "table mcp, row mcp-000003, column location: \"Elsewhere\" " + kNoLocation)),
      // An alias's state list read by place: "q" at p's place.
      position("AliasStateList",
               "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'u;p(-)', 'u;q(-)') "
               "where orvixId = 'cpx-000002'",
               "cpa;cpx-000002",
               positionsRefused("complex alias", "R u",
                                "table cpxAlias, row cpx-000002, column mcpStateCode: the states \"u;q(-)\" of "
                                "component mcp-000002 (molecule mol-000002 of complex cps-000002) name \"q\" at "
                                "place 2, but its state at that place is \"p\"")),
      // A row naming a row that is not there: the rule or the alias shown
      // is not the one stored.
      position("DissociationOfASiteNotThere", "update cad set bst1OrvixId = 'bst-000009'", "cad;cpd-000001",
               positionsRefused("dissociation", "release",
                                "table cad, row cpd-000001, column bst1OrvixId: \"bst-000009\" is the id of no row "
                                "of table bst")),
      position("AssociationOfAnAliasNotThere", "update cxi set cpxAlias1OrvixId = 'cpx-000099'", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column cpxAlias1OrvixId: \"cpx-000099\" is the id of no "
                                "row of table cpxAlias")),
      position("AssociationOfNoAlias", "update cxi set cpxAliasResultOrvixId = ''", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column cpxAliasResultOrvixId: \"\" names no row of table "
                                "cpxAlias, and the row must name one")),
      position("DissociationOfNoAlias", "update cad set cpxAliasR1OrvixId = NULL", "cad;cpd-000001",
               positionsRefused("dissociation", "release",
                                "table cad, row cpd-000001, column cpxAliasR1OrvixId: NULL names no row of table "
                                "cpxAlias, and the row must name one")),
      position("TransformationToAnAliasNotThere", "update trn set toCpxAliasOrvixId = 'cpx-000099'",
               "trn;trn-000001",
               positionsRefused("transformation", "phosphorylation",
                                "table trn, row trn-000001, column toCpxAliasOrvixId: \"cpx-000099\" is the id of no "
                                "row of table cpxAlias")),
      // A site the rule's molecule does not have.
      position("AssociationOfASiteOfAnotherMolecule", "update cxi set bst1OrvixId = 'bst-000002'", "cai;cpi-000001",
               positionsRefused("association", "binding",
                                "table cxi, row cpi-000001, column bst1MolPosIndex: \"0\" names molecule mol-000001 "
                                "of complex cps-000001 (the complex of alias cpx-000001), and site bst-000002 is not "
                                "on it: it is a site of molecule mol-000002")),
      // States an alias names that its complex or component lacks.
      position("AliasOfAComplexStateNotThere", "update cpxAlias set cpxState = 'bound' where orvixId = 'cpx-000005'",
               "cpa;cpx-000005",
               positionsRefused("complex alias", "LR u",
                                "table cpxAlias, row cpx-000005, column cpxState: \"bound\" names a state of complex "
                                "cps-000003, which has no states (an empty text names none)")),
      position("AliasStateCodeWithAnExtraMolecule",
               "update cpxAlias set mcpStateCode = replace(mcpStateCode, '</cpx>', '<mol pos=\"3\"/></cpx>') "
               "where orvixId = 'cpx-000005'",
               "cpa;cpx-000005",
               positionsRefused("complex alias", "LR u",
                                "table cpxAlias, row cpx-000005, column mcpStateCode: the state code describes 3 "
                                "molecule(s), but complex cps-000003 has 2")),
      position("AliasStateCodeWithAnExtraComponent",
               "update cpxAlias set mcpStateCode = replace(mcpStateCode, '<mcp pos=\"2\" states=\"\"/>', "
               "'<mcp pos=\"2\" states=\"\"/><mcp pos=\"3\"/>') where orvixId = 'cpx-000005'",
               "cpa;cpx-000005",
               positionsRefused("complex alias", "LR u",
                                "table cpxAlias, row cpx-000005, column mcpStateCode: the state code describes 3 "
                                "component(s) of molecule mol-000002 (place 2 of complex cps-000003), but it has 2")),
      position("ComplexStatesNamedTwice", "update cpx set states = 'open;shut;open' where orvixId = 'cps-000003'",
               "cpx;cps-000003",
               positionsRefused("complex", "LR",
                                "table cpx, row cps-000003, column states: the states \"open;shut;open\" name "
                                "\"open\" twice, and an alias names a state of its complex by its name")),
      // A colour that is none: kept until one is picked; the rest saves.
      {"MoleculeColour", "update mol set color = 'greenish' where orvixId = 'mol-000002'", "mol;mol-000002",
       "The stored value(s) of molecule 'R' cannot be read: table mol, row mol-000002, column color: \"greenish\" is "
       "no colour name such as \"#c0c0c0\" (or an empty text for the default). They are kept in the model as stored "
       "until a colour is picked in their place.",
       QString()},
      // A name another row has: kept until another is typed; the page's
      // own check refuses the Save of the name as it stands.
      {"TwoMoleculesNamedL", "update mol set shortName = 'L' where orvixId = 'mol-000002'", "mol;mol-000002",
       nameToType("molecule", "L",
                  "table mol, row mol-000002, column shortName: \"L\" is also the name of row mol-000001, and the "
                  "names of the table are unique"),
       QStringLiteral("Molecule short name 'L' has already been used, please define a new one and save again.")},
      {"TwoAliasesNamedL", "update cpxAlias set alias = 'L' where orvixId = 'cpx-000003'", "cpa;cpx-000003",
       nameToType("complex alias", "L",
                  "table cpxAlias, row cpx-000003, column alias: \"L\" is also the name of row cpx-000001, and the "
                  "names of the table are unique"),
       QStringLiteral("Complex name 'L' has already been used, please define a new one and save again.")},
      {"TwoTransformationsOfOneName",
       "insert into trn select 'trn-000002', shortName, fullName, toCpxAliasOrvixId, fromCpxAliasOrvixId, "
       "toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation, annotation from trn",
       "trn;trn-000001",
       nameToType("transformation", "phosphorylation",
                  "table trn, row trn-000001, column shortName: \"phosphorylation\" is also the name of row "
                  "trn-000002, and the names of the table are unique"),
       QStringLiteral("Transformation short name 'phosphorylation' has already been used, please define a new one "
                      "and save again.")},
      // Names whose bytes are no UTF-8 or that hold a control character, on
      // every page that shows one: named where they show, saved back byte
      // for byte.
      {"MoleculeNameOfNoUtf8", "update mol set shortName = cast(x'52E9' as text) where orvixId = 'mol-000002'",
       "mol;mol-000002",
       nameToTypeAnew("molecule", "R\uFFFD",
                      "table mol, row mol-000002, column shortName: \"R\uFFFD\" holds the byte 0xE9 at byte 2, where "
                      "no character of UTF-8 begins, and a name is a text in UTF-8"),
       QString()},
      {"ComponentNameWithANul", "update mcp set shortName = cast(x'6B006B' as text) where orvixId = 'mcp-000002'",
       "mol;mol-000002",
       nameToTypeAnew("molecule", "R",
                      "table mcp, row mcp-000002, column shortName: \"k\u2400k\" holds a NUL (U+0000) at character "
                      "2, and a name holds no line end or other control character"),
       QString()},
      {"SiteNameWithALineFeed", "update bst set shortName = cast(x'6D0A6D' as text) where orvixId = 'bst-000002'",
       "mol;mol-000002",
       nameToTypeAnew("molecule", "R",
                      "table bst, row bst-000002, column shortName: \"m\u240Am\" holds a line end (U+000A) at "
                      "character 2, and a name holds no line end or other control character"),
       QString()},
      // (The interaction page saves every value it checks as read.)
      {"InteractionNameWithATab", "update mli set shortName = cast(x'4C0952' as text)", "mli;mli-000001",
       "The stored value(s) of interaction 'L\u2409R' cannot be read: table mli, row mli-000001, column shortName: "
       "\"L\u2409R\" holds a tab (U+0009) at character 2, and a name holds no line end or other control character. "
       "They are kept in the model as stored, and saving the interaction leaves them unchanged.",
       QString()},
      {"ComplexNameWithACarriageReturn",
       "update cpx set shortName = cast(x'4C0D0A52' as text) where orvixId = 'cps-000003'", "cpx;cps-000003",
       nameToTypeAnew("complex", "L\u240D\u240AR",
                      "table cpx, row cps-000003, column shortName: \"L\u240D\u240AR\" holds a line end (U+000D) at "
                      "character 2, and a name holds no line end or other control character"),
       QString()},
      {"AliasNameOfALoneContinuationByte",
       "update cpxAlias set alias = cast(x'4C52A975' as text) where orvixId = 'cpx-000005'", "cpa;cpx-000005",
       // As SQLite reads the byte, and the page shows it: the character of its value.
       nameToTypeAnew("complex alias", "LR\u00A9u",
                      "table cpxAlias, row cpx-000005, column alias: \"LR\u00A9u\" holds the byte 0xA9 at byte 3, "
                      "where no character of UTF-8 begins, and a name is a text in UTF-8"),
       QString()},
      {"AssociationNameWithAnEscape", "update cxi set shortName = cast(x'62691B' as text)", "cai;cpi-000001",
       nameToTypeAnew("association", "bi\u241B",
                      "table cxi, row cpi-000001, column shortName: \"bi\u241B\" holds the control character U+001B "
                      "at character 3, and a name holds no line end or other control character"),
       QString()},
      {"DissociationNameWithANextLine", "update cad set shortName = cast(x'72C285' as text)", "cad;cpd-000001",
       nameToTypeAnew("dissociation", "r\uFFFD",
                      "table cad, row cpd-000001, column shortName: \"r\uFFFD\" holds a line end (U+0085) at "
                      "character 2, and a name holds no line end or other control character"),
       QString()},
      {"TransformationNameWithALineSeparator", "update trn set shortName = cast(x'70E280A8' as text)",
       "trn;trn-000001",
       nameToTypeAnew("transformation", "p\uFFFD",
                      "table trn, row trn-000001, column shortName: \"p\uFFFD\" holds a line end (U+2028) at "
                      "character 2, and a name holds no line end or other control character"),
       QString()},
  };
}

class UnreadableValue : public StoredRowsTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Opens the page, tries both ways of saving without an edit, and compares the rows. The comparison
// is the same whether the Save is refused or goes through: in the second case the value that
// cannot be read has to be written back as it was.
TEST_P(UnreadableValue, IsNamedOnOpeningAndNoSaveWritesOverIt) {
  const UnreadableCase& c = GetParam();
  const QString path = fixture({c.statement});
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, c.row);
  ASSERT_NE(page, nullptr);
  // Kept as the starting point for the checks below. The test does not demand that the notice is
  // the one message of the opening, since a value can be named elsewhere as well.
  const QStringList opened = messageTexts();
  // Counted, so that both a missing and a repeated notice fail, while other messages are allowed.
  EXPECT_EQ(opened.count(c.notice), 1) << opened.join('\n').toStdString();

  EXPECT_EQ(page->saveData(false), c.refusal.isEmpty());
  // A Save that goes through adds no box, and a refusal adds exactly one. Comparing the whole list
  // also makes sure that the notice is not given again.
  EXPECT_EQ(messageTexts(), c.refusal.isEmpty() ? opened : opened + QStringList{c.refusal});
  // The model's Save names the page's reason in its box.
  page->setContentChanged(true);
  window->saveModel();
  QString shown;
  for (const tes::Prompter::Message& message : prompter.messages().mid(opened.size()))
    shown += message.text + QLatin1Char('\n') + message.informativeText + QLatin1Char('\n');
  if (!c.refusal.isEmpty()) {
    EXPECT_TRUE(shown.contains(c.refusal)) << shown.toStdString();
  }
  window->closeCurrentModel(false);
  // Holds for the cases that save too. For a colour such as "greenish" the Save returns true, and
  // the column still has to read "greenish" and not the default colour the page may have drawn
  // with.
  EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
}

// A stored icon that is no picture: no page reads one (each draws its
// entity from the model), so none names it.
TEST_F(StoredRowsTest, AnIconThatIsNoPictureIsNamedByNoPage) {
  // The icon is one of the sizes that storedRows() leaves out as drawn anew, so this test looks at
  // the messages and makes no comparison of the rows.
  const QString path =
      fixture({"update iconImage set imageData = x'00' where orvixId = 'mol-000002' and size = '20x15'"});
  ASSERT_NE(openPage(path, "mol;mol-000002"), nullptr);
  EXPECT_EQ(messageTexts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableValue, ::testing::ValuesIn(unreadableCases()),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.name);
                         });

// Takes the cases that name a field for their rate. The cases of the diffusion coefficient have an
// unreadable number as well but name no field, and so drop out with those of positions, names and
// codes.
std::vector<UnreadableCase> unreadableRatesOfAField() {
  std::vector<UnreadableCase> cases = unreadableCases();
  // remove_if moves the kept cases to the front in their order and returns where they end; erase
  // then cuts off the rest. Without the erase the list would keep its old length, with leftover
  // elements behind the kept ones.
  cases.erase(std::remove_if(cases.begin(), cases.end(), [](const UnreadableCase& c) { return !c.rateField; }),
              cases.end());
  return cases;
}

// A class of its own because GoogleTest runs all tests of a parameterized suite with all of its
// parameters. As part of UnreadableValue, the test below would also run for cases without a field.
class UnreadableRate : public StoredRowsTest, public ::testing::WithParamInterface<UnreadableCase> {};

// A rate typed in the place of one that cannot be read is saved, and
// nothing else of the row changes.
TEST_P(UnreadableRate, TypedInItsPlaceIsSaved) {
  const UnreadableCase& c = GetParam();
  const QString path = fixture({c.statement});
  const StoredTables before = storedTables(path);
  TesWidget* page = openPage(path, c.row);
  ASSERT_NE(page, nullptr);
  auto* field = page->findChild<QLineEdit*>(QString::fromLatin1(c.rateField));
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // The whole text is selected so that Delete empties the field. Otherwise the digits would be
  // added to what the page shows in place of the value it could not read.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  // Typed key by key, as a user does it. QLineEdit sends textEdited for key strokes but not for
  // setText(), so this way the page is told of an edit by the same signals as in use.
  QTest::keyClicks(field, QStringLiteral("0.25"));
  EXPECT_TRUE(page->saveData(false)) << messageTexts().join('\n').toStdString();
  window->closeCurrentModel(false);
  const QStringList changed = changedRows(before, storedTables(path));
  // changedRows() reports a row that was altered as two entries, the old one with "-" and the new
  // one with "+". Two entries therefore mean that one row changed, and no other row of any table.
  ASSERT_EQ(changed.size(), 2) << changed.join('\n').toStdString();
  // section() takes the text between the first two single quotes of the statement: for "update cxi
  // set assocRate = '0,5'" that is "0,5", which the removed row must contain. For NULL and '' the
  // result is empty, and each text contains the empty one, so the line asks nothing more of those
  // cases. The removed row comes first because changedRows() lists it before the added one.
  EXPECT_TRUE(changed.at(0).contains(c.statement.section('\'', 1, 1))) << changed.at(0).toStdString();
  // The column may lie within the row, where " |" follows, or at its end. The "=" directly before
  // the number also checks that the rate is stored as text: a number would read "(real) 0.25" in
  // the form comparableValue() gives.
  EXPECT_TRUE(changed.at(1).contains(QStringLiteral("=0.25 |")) || changed.at(1).endsWith(QStringLiteral("=0.25")))
      << changed.at(1).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableRate, ::testing::ValuesIn(unreadableRatesOfAField()),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- the alias page

// ---------------------------------------------------------------- refusals that say why

// An interaction naming a molecule that is not there cannot be drawn: the
// page says so, with the row, instead of showing an empty page; its Save
// (the page's own, the model's) then says why it refuses.
TEST_F(StoredRowsTest, AnInteractionNamingNoMoleculeSaysWhyItIsNeitherShownNorSaved) {
  // The reason for refusing a Save speaks of what the page lacks, not of the row, so it is the
  // same for both cases. The row and its column are named in the box shown on opening.
  const QString notComplete = "The interaction is not complete: it needs two molecules and a line between a binding "
                              "site of each. Can't save.";
  const struct {
    const char* statement;
    QString reason;
  } cases[] = {
      {"update mli set mol1OrvixId = ''",
       "table mli, row mli-000001, column mol1OrvixId: \"\" names no row of table mol, and the row must name one"},
      {"update mli set mol2OrvixId = 'mol-000099'",
       "table mli, row mli-000001, column mol2OrvixId: \"mol-000099\" is the id of no row of table mol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    // Removes the copy of the pass before, as fixture() uses the same path again. In the first
    // pass there is none yet, and the result is not looked at for that reason.
    QFile::remove(dir.filePath(QStringLiteral("model.dbf")));
    const QString path = fixture({c.statement});
    const StoredTables before = storedTables(path);
    // The prompter keeps the boxes of earlier passes, so the pass remembers how many there were
    // and looks just at those that come after.
    const int first = prompter.messages().size();
    TesWidget* page = openPage(path, "mli;mli-000001");
    ASSERT_NE(page, nullptr);
    const QList<tes::Prompter::Message> opened = prompter.messages().mid(first);
    // An assertion, since the next lines use the first element. The number itself matters too: the
    // page has to give its reason in one box and not in several.
    ASSERT_EQ(opened.size(), 1) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(opened[0].text, "The molecule interaction 'mli-000001' (TessID: mli-000001) cannot be opened for editing.");
    EXPECT_TRUE(opened[0].informativeText.startsWith("The reason: " + c.reason + ".\n\n"))
        << opened[0].informativeText.toStdString();

    page->setContentChanged(true);
    EXPECT_FALSE(page->saveData(false));
    window->saveModel();
    // Starts one further on than the list of the opening, which skips the one box that was checked
    // above and leaves those of the two saves.
    const QList<tes::Prompter::Message> saves = prompter.messages().mid(first + 1);
    ASSERT_EQ(saves.size(), 2) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(saves[0].text, notComplete);
    EXPECT_EQ(saves[1].text, "Not all changes were saved.");
    // The colon in front of the reason shows that it stands behind the name of the page, so a user
    // who saved the whole model can tell which page is meant.
    EXPECT_TRUE(saves[1].informativeText.contains(": " + notComplete)) << saves[1].informativeText.toStdString();
    // Takes back the mark set by hand above, so that the model is closed without a page that
    // counts as changed.
    page->setContentChanged(false);
    window->closeCurrentModel(false);
    EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
  }
}

// A rule whose side is changed to states no alias has, under the name of
// another alias: the page's own Save says why in its box, and the model's
// Save, which saves the pages without boxes of their own, names the page
// with the same reason. Nothing is written.
TEST_F(StoredRowsTest, ARuleSideNamedAsAnotherAliasIsRefusedSayingWhyByEverySave) {
  // The three rule pages have fields of different names for the same thing, so a case gives the
  // object names of the side's tree and name field. The reason differs in how the page calls that
  // side, "Complex 2", "Result complex 2" or "'To' complex"; the name 'L' is taken in all of them,
  // because the example's alias cpx-000001 has it.
  const struct {
    const char* row;
    const char* states;  // the side's tree of component states
    const char* nameField;
    QString page;
    QString reason;
  } cases[] = {
      {"cai;cpi-000001", "treeView_cpx2", "lineEdit_alias2Name", "association editor",
       "Complex 2 name 'L' has already been used, please define a new one and save again."},
      {"cad;cpd-000001", "treeView_r2AliasStates", "lineEdit_r2CpxAliasName", "dissociation editor",
       "Result complex 2 name 'L' has already been used, please define a new one and save again."},
      {"trn;trn-000001", "treeView_toMcpStates", "lineEdit_toAliasName", "transformation editor",
       "'To' complex name 'L' has already been used, please define a new one and save again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    QFile::remove(dir.filePath(QStringLiteral("model.dbf")));
    const QString path = fixture({});
    const StoredTables before = storedTables(path);
    TesWidget* page = openPage(path, c.row);
    ASSERT_NE(page, nullptr);
    // The receptor's state u active on the side: no alias of the example
    // has it (each has u or p active, or neither).
    auto* tree = page->findChild<QTreeView*>(QString::fromLatin1(c.states));
    ASSERT_NE(tree, nullptr);
    // findItems() and the change of an item below need a QStandardItemModel. The cast gives a null
    // pointer if the tree has another kind of model, and the next line stops the test.
    auto* states = qobject_cast<QStandardItemModel*>(tree->model());
    ASSERT_NE(states, nullptr);
    // The states lie below the rows of their components, so the search has to go down the tree;
    // without MatchRecursive it would look at the top level only. Matching exactly keeps names
    // that merely contain a u out of the result.
    const QList<QStandardItem*> named = states->findItems("u", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(named.size(), 1);
    // parent() is a null pointer for an item at the top level, and the next line goes through it.
    ASSERT_NE(named.first()->parent(), nullptr);
    // The name of a state stands in the first column, and its setting in the second column of the
    // same row. That neighbour is reached through the parent, by the row of the found item.
    // Setting its text makes the model send itemChanged, as an edit in the tree would.
    named.first()->parent()->child(named.first()->row(), 1)->setText("Active");
    auto* name = page->findChild<QLineEdit*>(QString::fromLatin1(c.nameField));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, QStringLiteral("L"));
    // Without this, saves that had nothing to do could be mistaken for saves that were refused. It
    // makes sure that the page has taken up the edits before the refusals are checked.
    ASSERT_TRUE(page->isContentChanged());

    // Counted after the edits, so that the list below holds the boxes of the two saves and nothing
    // that opening or typing may have shown.
    const int first = prompter.messages().size();
    EXPECT_FALSE(page->saveData(false));
    window->saveModel();
    const QList<tes::Prompter::Message> saves = prompter.messages().mid(first);
    ASSERT_EQ(saves.size(), 2) << messageTexts().join('\n').toStdString();
    // Both sides are turned into std::string, which GoogleTest prints as readable text when they
    // differ.
    EXPECT_EQ(saves[0].text.toStdString(), c.reason.toStdString());
    EXPECT_EQ(saves[1].text.toStdString(), "Not all changes were saved.");
    // The whole text is compared: a first line lists the page that could not be saved, and a
    // second one gives the page with its reason. For the association it reads "Could not be saved:
    // association editor." and then "association editor: Complex 2 name 'L' has already been used,
    // ...".
    EXPECT_EQ(saves[1].informativeText.toStdString(),
              ("Could not be saved: " + c.page + ".\n" + c.page + ": " + c.reason).toStdString());
    page->setContentChanged(false);
    window->closeCurrentModel(false);
    // The refusal has to come before anything is written: a new alias stored first, with the rule
    // refused after it, would show up here as an added row.
    EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
  }
}

// A copy the file can give no new id (its counter holds no number, which
// opening the model names): the page's Save says why and writes nothing.
TEST_F(StoredRowsTest, ACopyForWhichNoIdCanBeHandedOutIsRefusedSayingWhy) {
  const struct {
    const char* counter;
    const char* row;
    QString entity;
  } cases[] = {
      {"mol", "mol;mol-000002", "molecule or one of its parts"},
      {"cpx", "cpx;cps-000003", "complex species"},
  };
  // The copy of a complex is new only where the stored one's make-up is
  // written otherwise (a derived column of another program).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    QFile::remove(dir.filePath(QStringLiteral("model.dbf")));
    // 'x' is no number, so no next id can be made from the counter. The second statement runs for
    // the molecule's case as well and does no harm there, since the rows to compare with are read
    // after both.
    const QString path =
        fixture({QStringLiteral("update tableKey set mKey = 'x' where tableName = '%1'").arg(c.counter),
                 "update cpx set fingerPrint = 'written otherwise' where orvixId = 'cps-000003'"});
    const StoredTables before = storedTables(path);
    TesWidget* page = openPage(path, c.row);
    ASSERT_NE(page, nullptr);
    // Opening such a model shows messages of its own about the counter. They are counted and not
    // checked, so that the Save's box can be expected as the next one.
    const int opened = prompter.messages().size();
    if (MolEdit* molecule = page->toMolEdit()) molecule->slot_createCopy();
    // One of the two conversions gives a null pointer in each pass, so a molecule is copied in the
    // first and a complex in the second. The page then holds an entity that needs a new id, which
    // is what makes the Save ask the counter.
    if (CpxEdit* complex = page->toCpxEdit()) complex->slot_createCopy();
    EXPECT_FALSE(page->saveData(false));
    ASSERT_EQ(prompter.messages().size(), opened + 1) << messageTexts().join('\n').toStdString();
    // The entity differs because a molecule's copy needs ids for its parts too, so the message
    // speaks of the "molecule or one of its parts", while a complex is named alone.
    EXPECT_EQ(prompter.messages().last().text.toStdString(),
              ("No new TessID could be handed out for the " + c.entity +
               ": the model file's counter of such ids cannot be read or written. Can't save.")
                  .toStdString());
    page->setContentChanged(false);
    window->closeCurrentModel(false);
    EXPECT_EQ(changedRows(before, storedTables(path)), QStringList());
  }
}

// Adds nothing to the base class; it gives the test a suite name that says what is being looked
// at.
class AliasWithoutComplexState : public StoredRowsTest {};

// The alias has to be recognised as the stored one although its complex state is missing. A Save
// that took it for a new alias would add a row, and the typed name would go to that row and not to
// cpx-000005.
TEST_F(AliasWithoutComplexState, SavesTwiceAddNoAliasAndATypedNameGoesToIt) {
  // The statement has no where clause, so all six aliases of the example lose their state, and the
  // list at the end expects "(NULL)" for each of them.
  const QString path = fixture({"update cpxAlias set cpxState = NULL"});
  TesWidget* page = openPage(path, "cpa;cpx-000005");
  ASSERT_NE(page, nullptr);
  auto* shownId = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"));
  ASSERT_NE(shownId, nullptr);
  // The id shown tells which row the page believes it is editing, and is checked before the first
  // Save so that a wrong start is not mistaken for a wrong Save.
  EXPECT_EQ(shownId->text(), QStringLiteral("cpx-000005"));
  EXPECT_TRUE(page->saveData(false));
  EXPECT_TRUE(page->saveData(false));

  auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasName"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClick(name, Qt::Key_Delete);
  QTest::keyClicks(name, QStringLiteral("LR u typed"));
  // The third Save is the one with an edit. It must change the name in the row of cpx-000005 and
  // leave the missing state missing, not turn it into an empty text.
  EXPECT_TRUE(page->saveData(false));
  window->closeCurrentModel(false);

  // In SQL, joining a text with NULL gives NULL, so ifnull() is needed to keep the id and the name
  // of such a row visible. The order by makes the result comparable with a fixed list, whose
  // length shows that no alias was added: six before and six after, with "LR u typed" as the one
  // new name.
  EXPECT_EQ(column(path, "select orvixId || ' ' || alias || ' ' || ifnull(cpxState, '(NULL)') from cpxAlias "
                         "order by orvixId"),
            (QStringList{"cpx-000001 L (NULL)", "cpx-000002 R u (NULL)", "cpx-000003 R (NULL)",
                         "cpx-000004 LR (NULL)", "cpx-000005 LR u typed (NULL)", "cpx-000006 LR p (NULL)"}));
  // Looks back over the whole test: neither the opening nor any of the three saves may have shown
  // a box.
  EXPECT_EQ(messageTexts(), QStringList());
}

}  // namespace
