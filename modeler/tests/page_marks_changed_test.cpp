// Every control that changes what a page stores leaves the page unsaved:
// the model's Save then writes the value (read back with plain SQL) and
// closing the program warns that unsaved changes will be lost. One row per
// control, changed through the page's widgets and dialogs as a user does.
#include "modeler/details/tes_color_chooser.h"
#include "modeler/details/tes_details_mcp_dialog_states.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/molecule_drawing.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

using tes::test::ModelFileTest;

// The one value a query answers from the file, or "(no row)".
QString storedValue(const QString& path, const QString& sql) {
  QString value = QStringLiteral("(no row)");
  const QString connection = QStringLiteral("marksChangedRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (db.open()) {
      QSqlQuery query(sql, db);
      if (query.next()) value = query.value(0).toString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return value;
}

bool execOn(const QString& path, const QString& sql) {
  bool ok = false;
  const QString connection = QStringLiteral("marksChangedSetup");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    ok = db.open() && QSqlQuery(db).exec(sql);
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return ok;
}

// A molecule Z that no other item uses: one 40 by 40 component z (mcp-000009)
// with the given states, sites s1, s2, ... (bst-000009, bst-000010, ...) on
// its right edge at the given heights.
void storeLoneMolecule(const QStringList& states, const QList<int>& siteHeights = {15}) {
  TesDbSqliteModel& db = *Tes::dbModel;
  const QString mol = QStringLiteral("mol-000009");
  const QString mcpId = QStringLiteral("mcp-000009");
  TesScene scene;
  tes::test::MoleculeDrawing draw(scene);
  SdcMol drawn;
  drawn.setProperty(SdcKey::orvixId, mol);
  SdcMcp* mcp = draw.addComponent(&drawn, QRectF(0, 0, 40, 40));
  mcp->setProperty(SdcKey::orvixId, mcpId);
  for (int k = 0; k < siteHeights.size(); ++k)
    draw.addSite(mcp, QRectF(QPointF(30, siteHeights.at(k)), QSizeF(10, 10)))
        ->setProperty(SdcKey::orvixId, QStringLiteral("bst-%1").arg(9 + k, 6, 10, QLatin1Char('0')));
  ASSERT_TRUE(db.insertMol(mol, "Z", "", "Other", "1", "", "Freely Diffusing", "", "#ffd700", drawn.getGraphicsInfo()));
  ASSERT_TRUE(db.mcpInsert(mcpId, mol, "0", "z", "", "", ""));
  for (int k = 0; k < states.size(); ++k) ASSERT_TRUE(db.mcpStateInsert(mcpId, states.at(k), QString::number(k), ""));
  for (int k = 0; k < siteHeights.size(); ++k)
    ASSERT_TRUE(db.bstInsert(QStringLiteral("bst-%1").arg(9 + k, 6, 10, QLatin1Char('0')), mol, "0",
                             QString::number(k), QStringLiteral("s%1").arg(k + 1), "", ""));
}

// A dimer of Z, the second molecule mirrored against the first, bound at the
// listed sites (each to the same site of the partner).
QString storeDimer(const QStringList& boundSites) {
  const QString mol = QStringLiteral("mol-000009");
  const QStringList sites{QStringLiteral("bst-000009"), QStringLiteral("bst-000010")};
  TesScene scene;
  tes::test::ComplexDrawing draw(scene);
  SdcCpx dimer;
  SdcMol* first = draw.addMolecule(dimer, mol, QPointF(300, 300), sites, {QPointF(30, 5), QPointF(30, 25)});
  SdcMol* second = draw.addMolecule(dimer, mol, QPointF(340, 300), sites, {QPointF(0, 5), QPointF(0, 25)});
  for (const QString& site : boundSites) draw.bond(dimer, first, site, second, site);
  dimer.sortListMol(false);
  EXPECT_TRUE(dimer.saveToDb());
  return dimer.getOrvixId();
}

// Z with two sites; ZZ bound at both, and ZZ bound at the second only. The
// transformation trn-000009 opens the first bond: the partners are alike,
// so it can map them either way.
void storeBondOpeningTransformation() {
  storeLoneMolecule({}, {5, 25});
  if (::testing::Test::HasFatalFailure()) return;
  TesDbSqliteModel& db = *Tes::dbModel;
  const QString mol = QStringLiteral("mol-000009");
  for (const char* site : {"bst-000009", "bst-000010"})
    ASSERT_TRUE(db.mliInsert(QStringLiteral("mli-%1").arg(QLatin1String(site).right(6)), "s-s", "", mol, site, mol,
                             site, "no", "1", "1", "", ""));
  const QString closed = storeDimer({QStringLiteral("bst-000009"), QStringLiteral("bst-000010")});
  const QString open = storeDimer({QStringLiteral("bst-000010")});
  ASSERT_FALSE(::testing::Test::HasFailure());
  const QString code = QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol>"
                                      "<mol pos=\"2\"><mcp pos=\"1\" states=\"\"/></mol></cpx>");
  ASSERT_TRUE(db.cpaInsert("cpx-000009", "ZZ closed", closed, "", code, ""));
  ASSERT_TRUE(db.cpaInsert("cpx-000010", "ZZ open", open, "", code, ""));
  ASSERT_TRUE(db.trnInsert("trn-000009", "zz", "", "cpx-000009", "cpx-000010", "0;1", "0.5", "N", "no", ""));
}

// The visible widget of that name and class inside the page.
template <typename Widget>
Widget* visibleChild(QWidget* page, const char* name) {
  for (Widget* found : page->findChildren<Widget*>(QString::fromLatin1(name)))
    if (found->isVisible()) return found;
  return nullptr;
}

// Types into a field as a user does, its signals firing.
void typeInto(QWidget* field, const QString& text) {
  field->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
  if (auto* edit = qobject_cast<QTextEdit*>(field)) edit->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

class MarksChangedTest;

// What a row adds to the model before its page opens: SQL run on the file,
// or code run on the opened model (for drawings that SQL cannot make).
struct Setup {
  Setup(const char* sql) : sql(sql) {}
  Setup(void (*onOpenModel)()) : onOpenModel(onOpenModel) {}
  const char* sql = "";
  void (*onOpenModel)() = nullptr;
};

struct ControlCase {
  const char* name;
  const char* row;  // the summary row that opens the page ("kind;id"); empty: the summary itself
  Setup setup;
  std::function<void(MarksChangedTest&, QWidget& page)> change;
  const char* query;  // the stored value after the model's Save
  const char* expected;
};

class MarksChangedTest : public ModelFileTest, public ::testing::WithParamInterface<ControlCase> {
 public:
  // Types into the visible field of that name (a line edit or text edit).
  void type(QWidget& page, const char* field, const char* text) {
    QWidget* widget = visibleChild<QWidget>(&page, field);
    ASSERT_NE(widget, nullptr) << field;
    typeInto(widget, QString::fromUtf8(text));
  }

  void click(QWidget& page, const char* button) {
    auto* widget = visibleChild<QAbstractButton>(&page, button);
    ASSERT_NE(widget, nullptr) << button;
    ASSERT_TRUE(widget->isEnabled()) << button;
    widget->click();
  }

  // Picks an entry of the visible combo box with the arrow keys, as a user
  // does without opening the list.
  void choose(QWidget& page, const char* combo, const char* text) {
    auto* box = visibleChild<QComboBox>(&page, combo);
    ASSERT_NE(box, nullptr) << combo;
    ASSERT_TRUE(box->isEnabled()) << combo;
    const int target = box->findText(QString::fromUtf8(text));
    ASSERT_GE(target, 0) << text;
    box->setFocus();
    for (int step = 0; step < box->count() && box->currentIndex() != target; ++step)
      QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), target) << combo;
  }

  // Selects a component or site of the molecule page's molecule, as a click
  // on it does, so that its panel shows.
  void select(QWidget& page, const char* id) {
    MolEdit* molEdit = static_cast<TesWidget&>(page).toMolEdit();
    ASSERT_NE(molEdit, nullptr);
    SdcMol* mol = molEdit->getSdcMol();
    Sdc* part = mol->getSdcBstByOrvixId(QString::fromLatin1(id));
    for (SdcMcp* mcp : mol->getListSdcMcp())
      if (mcp->getOrvixId() == QLatin1String(id)) part = mcp;
    ASSERT_NE(part, nullptr) << id;
    molEdit->slot_highlightSdc(part);
    QCoreApplication::processEvents();
  }

  // Opens the component's states dialog from the component panel and lets
  // the handler work the dialog; the handler answers whether it did.
  void workStatesDialog(QWidget& page, const char* componentId,
                        const std::function<bool(TesDetailsMcpDialogStates&)>& handler) {
    select(page, componentId);
    if (HasFatalFailure()) return;
    bool worked = false;
    prompter.setDialogHandler([&](QDialog& dialog) {
      auto* states = dynamic_cast<TesDetailsMcpDialogStates*>(&dialog);
      if (!states) return 0;
      worked = handler(*states);
      return int(QDialog::Accepted);
    });
    click(page, "pushButton_mcpStatesAddRemove");
    prompter.setDialogHandler({});
    EXPECT_TRUE(worked);
  }

  // A changed definition of a stored rule is saved only when the user
  // answers the confirmation: this answers "Update current <noun>", during
  // the model's Save too.
  void answerUpdateCurrent(const char* noun) {
    const QString option = QStringLiteral("Update current %1").arg(QString::fromLatin1(noun));
    prompter.setDialogHandler([option](QDialog& dialog) {
      auto* update = dialog.findChild<QAbstractButton*>(QStringLiteral("radioButton_1"));
      auto* ok = dialog.findChild<QAbstractButton*>(QStringLiteral("pushButton_ok"));
      if (!update || !ok || update->text() != option) return 0;
      update->click();
      ok->click();
      return dialog.result();
    });
  }

  // Picks the state in the states dialog's list as a click does.
  static bool pickState(TesDetailsMcpDialogStates& dialog, const QString& state) {
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    const QList<QStandardItem*> rows = dialog.getStateModel()->findItems(state);
    if (!list || rows.size() != 1) return false;
    const QModelIndex index = rows.first()->index();
    list->setCurrentIndex(index);
    QMetaObject::invokeMethod(list, "clicked", Qt::DirectConnection, Q_ARG(QModelIndex, index));
    return true;
  }

  static bool press(QDialog& dialog, const char* button) {
    auto* widget = dialog.findChild<QAbstractButton*>(QString::fromLatin1(button));
    if (!widget || !widget->isEnabled()) return false;
    widget->click();
    return true;
  }

  // Opens the component's states dialog from the molecule page's component
  // panel, picks the state in the dialog's list, presses Change Color and
  // answers the colour dialog.
  void recolourState(QWidget& page, const QString& componentId, const QString& state, const QColor& colour) {
    MolEdit* molEdit = static_cast<TesWidget&>(page).toMolEdit();
    ASSERT_NE(molEdit, nullptr);
    SdcMcp* component = nullptr;
    for (SdcMcp* mcp : molEdit->getSdcMol()->getListSdcMcp())
      if (mcp->getOrvixId() == componentId) component = mcp;
    ASSERT_NE(component, nullptr);
    molEdit->slot_highlightSdc(component);  // as a click on the component does
    QCoreApplication::processEvents();
    bool pickedState = false;
    prompter.setDialogHandler([&](QDialog& dialog) {
      auto* states = dynamic_cast<TesDetailsMcpDialogStates*>(&dialog);
      if (!states) return 0;
      auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
      const QList<QStandardItem*> rows = states->getStateModel()->findItems(state);
      if (!list || rows.size() != 1) return 0;
      const QModelIndex index = rows.first()->index();
      list->setCurrentIndex(index);
      QMetaObject::invokeMethod(list, "clicked", Qt::DirectConnection, Q_ARG(QModelIndex, index));
      auto* changeColor = dialog.findChild<QAbstractButton*>(QStringLiteral("pushButton_changeColor"));
      if (!changeColor || !changeColor->isEnabled()) return 0;
      changeColor->click();
      pickedState = true;
      return int(QDialog::Accepted);
    });
    colourAnswer = colour;
    click(page, "pushButton_mcpStatesAddRemove");
    prompter.setDialogHandler({});
    EXPECT_TRUE(pickedState);
    EXPECT_EQ(colourTitles, QStringList{QStringLiteral("Select Color for Molecule Component State Tag")});
  }

  QColor colourAnswer;
  QStringList colourTitles;

 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    tes::setEditorColorChooser([this](const QColor&, QWidget*, const QString& title) {
      colourTitles << title;
      return colourAnswer;
    });
  }
  void TearDown() override {
    tes::setEditorColorChooser({});
    ModelFileTest::TearDown();
  }
};

// An annotation is stored as typed, blanks at its ends too (but the association's, below).
const ControlCase kControls[] = {
    // ---- molecule, its component and site panels and the states dialog
    {"MoleculeFullName", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_molFullName", "R typed"); },
     "select fullName from mol where orvixId = 'mol-000002'", "R typed"},
    {"MoleculeAnnotation", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_molAnnotation", " receptor typed "); },
     "select annotation from mol where orvixId = 'mol-000002'", " receptor typed "},
    {"MoleculeShortNameEmptied", "mol;mol-000002", "update mol set fullName = 'R long' where orvixId = 'mol-000002'",
     // Emptied, the short name is stored as the molecule's id.
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_molShortName", ""); },
     "select shortName from mol where orvixId = 'mol-000002'", "mol-000002"},
    {"ComponentStateColour", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.recolourState(page, QStringLiteral("mcp-000002"), QStringLiteral("p"), QColor(0x12, 0x3a, 0xbc));
     },
     "select color from mcpState where mcpOrvixId = 'mcp-000002' and state = 'p'", "#123abc"},
    {"MoleculeDiffusionCoefficient", "mol;mol-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_molDiffCoeffs", "2.5"); },
     "select diffCoeff from mol where orvixId = 'mol-000001'", "2.5"},
    {"MoleculeAccession", "mol;mol-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_accession", "P12345"); },
     "select referenceText from dbReference where tableName = 'mol' and orvixId = 'mol-000001'", "P12345"},
    {"MoleculeType", "mol;mol-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.choose(page, "comboBox_molType", "DNA"); },
     "select type from mol where orvixId = 'mol-000001'", "DNA"},
    {"MoleculeCategory", "mol;mol-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.choose(page, "comboBox_molCategory", "Kinase"); },
     "select category from mol where orvixId = 'mol-000001'", "Kinase"},
    {"MoleculeMembraneAssociated", "mol;mol-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "radioButton_membraneAssociated"); },
     "select memAssocStatus from mol where orvixId = 'mol-000001'", "Membrane Associated"},
    {"MoleculeFreelyDiffusing", "mol;mol-000001", "update mol set memAssocStatus = 'Membrane Associated' where orvixId = 'mol-000001'",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "radioButton_freelyDiffusing"); },
     "select memAssocStatus from mol where orvixId = 'mol-000001'", "Freely Diffusing"},
    {"ComponentFullName", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.select(page, "mcp-000002"); t.type(page, "lineEdit_mcpFullName", "kinase typed"); },
     "select fullName from mcp where orvixId = 'mcp-000002'", "kinase typed"},
    {"ComponentAnnotation", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.select(page, "mcp-000002"); t.type(page, "textEdit_annotation", " kinase notes "); },
     "select annotation from mcp where orvixId = 'mcp-000002'", " kinase notes "},
    {"ComponentLocation", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.select(page, "mcp-000002"); t.choose(page, "comboBox_location", "Outside-membrane"); },
     "select location from mcp where orvixId = 'mcp-000002'", "Outside-membrane"},
    // Z's only component state, removed: no other item uses Z, so its states may go.
    {"ComponentLastStateRemoved", "mol;mol-000009", +[] { storeLoneMolecule({"s"}); },
     [](MarksChangedTest& t, QWidget& page) { t.workStatesDialog(page, "mcp-000009", [](TesDetailsMcpDialogStates& dialog) {
         return MarksChangedTest::pickState(dialog, "s") && MarksChangedTest::press(dialog, "pushButton_remove");
       }); },
     "select count(*) from mcpState where mcpOrvixId = 'mcp-000009'", "0"},
    {"SiteFullName", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.select(page, "bst-000002"); t.type(page, "lineEdit_bstFullName", "site typed"); },
     "select fullName from bst where orvixId = 'bst-000002'", "site typed"},
    {"SiteAnnotation", "mol;mol-000002", "",
     [](MarksChangedTest& t, QWidget& page) { t.select(page, "bst-000002"); t.type(page, "textEdit_bstAnnotation", " site notes "); },
     "select annotation from bst where orvixId = 'bst-000002'", " site notes "},
    // ---- interaction
    {"InteractionFullName", "mli;mli-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_mliFullName", "mli typed"); },
     "select fullName from mli where orvixId = 'mli-000001'", "mli typed"},
    {"InteractionAnnotation", "mli;mli-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_mliAnnotation", " mli notes "); },
     "select annotation from mli where orvixId = 'mli-000001'", " mli notes "},
    // ---- complex
    {"ComplexFullName", "cpx;cps-000003", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_cpxFullName", "LR typed"); },
     "select fullName from cpx where orvixId = 'cps-000003'", "LR typed"},
    {"ComplexAnnotation", "cpx;cps-000003", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_cpxAnnotation", " LR notes "); },
     "select annotation from cpx where orvixId = 'cps-000003'", " LR notes "},
    {"ComplexAccession", "cpx;cps-000003", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_accession", "Q99999"); },
     "select referenceText from dbReference where tableName = 'cpx' and orvixId = 'cps-000003'", "Q99999"},
    // ---- alias
    {"AliasAnnotation", "cpa;cpx-000005", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_annotation", " alias typed "); },
     "select annotation from cpxAlias where orvixId = 'cpx-000005'", " alias typed "},
    {"AliasName", "cpa;cpx-000005", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_aliasName", "LR typed"); },
     "select alias from cpxAlias where orvixId = 'cpx-000005'", "LR typed"},
    // ---- association
    {"AssociationName", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_assocName", "cai typed"); },
     "select shortName from cxi where orvixId = 'cpi-000001'", "cai typed"},
    {"AssociationRate", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_assocRate", "2e6"); },
     "select assocRate from cxi where orvixId = 'cpi-000001'", "2e6"},
    {"AssociationRateUnit", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "radioButton_rateUnit2D"); },
     "select assocType from cxi where orvixId = 'cpi-000001'", "2D"},
    {"AssociationOrientation", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.answerUpdateCurrent("association");
       t.click(page, "radioButton_transOrientation");
     },
     "select orientation from cxi where orvixId = 'cpi-000001'", "trans"},
    {"AssociationAnnotation", "cai;cpi-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_annotation", " cai notes "); },
     // The association alone stores its typed note trimmed.
     "select annotation from cxi where orvixId = 'cpi-000001'", "cai notes"},
    // ---- dissociation
    {"DissociationFullName", "cad;cpd-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_fullName", "cad typed"); },
     "select fullName from cad where orvixId = 'cpd-000001'", "cad typed"},
    {"DissociationRate", "cad;cpd-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_dissocRate", "0.3"); },
     "select dissocRate from cad where orvixId = 'cpd-000001'", "0.3"},
    {"DissociationIntraComplex", "cad;cpd-000001", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.answerUpdateCurrent("dissociation");
       t.click(page, "checkBox_intraCpx");
     },
     "select dissocType from cad where orvixId = 'cpd-000001'", "Intra Complex"},
    {"DissociationAnnotation", "cad;cpd-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_annotation", " cad notes "); },
     "select annotation from cad where orvixId = 'cpd-000001'", " cad notes "},
    // ---- transformation
    {"TransformationFullName", "trn;trn-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_fullName", "trn typed"); },
     "select fullName from trn where orvixId = 'trn-000001'", "trn typed"},
    // The orientation is offered for a transformation stored as between two species.
    {"TransformationOrientation", "trn;trn-000001", "update trn set isSameCpxSpecies = 'N'",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "radioButton_cisOrientation"); },
     "select orientation from trn where orvixId = 'trn-000001'", "cis"},
    {"TransformationRate", "trn;trn-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "lineEdit_trnRate", "0.75"); },
     "select transformationRate from trn where orvixId = 'trn-000001'", "0.75"},
    {"TransformationAnnotation", "trn;trn-000001", "",
     [](MarksChangedTest& t, QWidget& page) { t.type(page, "textEdit_trnAnnotation", " trn notes "); },
     "select annotation from trn where orvixId = 'trn-000001'", " trn notes "},
    // The dimer's partners are alike: the stored mapping 0;1 is one of two.
    {"TransformationMapping", "trn;trn-000009", storeBondOpeningTransformation,
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "checkBox_molMapping");
       // The other of the two mappings, whichever way it lies.
       auto* next = visibleChild<QAbstractButton>(&page, "pushButton_changeMappingNext");
       t.click(page, next && next->isEnabled() ? "pushButton_changeMappingNext" : "pushButton_changeMappingPrev"); },
     "select toCpxMolMapCode from trn where orvixId = 'trn-000009'", "1;0"},
    // ---- the model summary (its Edit button first)
    {"ModelName", "", "",
     [](MarksChangedTest& t, QWidget& page) {
       t.click(page, "pushButton_editControl");
       t.type(page, "lineEdit_ModelName", "name typed");
     },
     "select valueContent from modelMeta where keyName = '0'", "name typed"},
    // The annotation is stored as rich text.
    {"ModelAnnotation", "", "",
     [](MarksChangedTest& t, QWidget& page) { t.click(page, "pushButton_editControl"); t.type(page, "textEdit", "annotation typed"); },
     "select valueContent like '%>annotation typed</p>%' from modelMeta where keyName = '1'", "1"},
};

std::string caseName(const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; }

TEST_P(MarksChangedTest, ChangeIsUnsavedAskedAboutAndSavedByTheModel) {
  const ControlCase& c = GetParam();
  const QString path = QFileInfo(dir.filePath(QStringLiteral("model.dbf"))).absoluteFilePath();
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  if (*c.setup.sql) {
    ASSERT_TRUE(execOn(path, QString::fromUtf8(c.setup.sql)));
  }

  Tes::clearIconCache();
  makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1600, 1000);
  window->show();
  window->openModelFile(path);
  if (c.setup.onOpenModel) {
    c.setup.onOpenModel();
    ASSERT_FALSE(HasFatalFailure());
  }
  TesWidget* page = nullptr;
  if (*c.row) {
    openInMainWindow(summaryOpenRequest(QString::fromLatin1(c.row), Tes::dbModel));
    page = window->getCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->toModelSummary()) << "the row opened no page";
  } else {
    page = window->showPage(ModelSummaryPage);
    ASSERT_NE(page, nullptr);
  }
  QCoreApplication::processEvents();
  ASSERT_FALSE(page->isContentChanged()) << "unsaved before any change";

  c.change(*this, *page);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(page->isContentChanged());

  // Closing the program asks, and says what would be lost; No keeps it open.
  const int asked = prompter.messages().size();
  prompter.answerButtons({tes::Prompter::No});
  window->close();
  ASSERT_EQ(prompter.messages().size(), asked + 1);
  EXPECT_EQ(prompter.messages().last().text,
            QStringLiteral("Are you sure you want to exit the tessura modeler application?"));
  EXPECT_EQ(prompter.messages().last().informativeText, QStringLiteral("All unsaved changes will be lost."));
  ASSERT_TRUE(Tes::dbModel && Tes::dbModel->isOpen());

  auto* save = window->findChild<QAction*>(QStringLiteral("actionSave"));
  ASSERT_NE(save, nullptr);
  save->trigger();  // Model > Save
  EXPECT_FALSE(page->isContentChanged());
  window->closeCurrentModel(false);
  EXPECT_EQ(storedValue(path, QString::fromUtf8(c.query)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(EditingControls, MarksChangedTest, ::testing::ValuesIn(kControls), caseName);

}  // namespace
