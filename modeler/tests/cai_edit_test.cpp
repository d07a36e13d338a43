// The association editor: two complexes joined at a drawn site pair, the
// result complex found by its finger print, the checks of a save, the
// duplicate handling through the save confirmation (a refused save loses no
// rule), deletion, the form's slots bound by name, and the path through the
// pages that leads to it.
#include "modeler/association/cai_edit.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/browser/page_save_refusal.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_cpx_tree.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_scene_cxi.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "modeldb/db/tes_db_field.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDomDocument>
#include <QSet>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>

#include <cmath>

#include "ui_cpx_edit_control.h"

namespace {

using tes::Prompter;
using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

// Stands for the dissociation page: records how the association started it.
class ReverseDissociationPage : public TesWidget {
  Q_OBJECT

 public:
  using TesWidget::TesWidget;
  QStringList calls;

 public slots:
  bool newFromCai(const QString& src, const QString& cpa1, const QString& cpa2, const QString& orientation,
                  bool intraCpx) {
    calls << src << cpa1 << cpa2 << orientation << (intraCpx ? "true" : "false");
    return true;
  }
};

class ReverseDissociationFactory : public TesDefaultPageFactory {
 public:
  explicit ReverseDissociationFactory(ReverseDissociationPage** made) : made(made) {}
  TesWidget* create(int key, QWidget* parent) override {
    if (key != CadEditPage) return TesDefaultPageFactory::create(key, parent);
    *made = new ReverseDissociationPage(parent);
    return *made;
  }

 private:
  ReverseDissociationPage** made;
};

const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString molC = QStringLiteral("mol-000003");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");
const QString siteC = QStringLiteral("bst-000003");

// Molecules A and B (one component, one site each: A's on the right of its
// component, B's and C's on the left, so that a drawn bond can bring them
// together) with a stored interaction a-b, the one-molecule species A and B,
// the species AB joined at a-b, and a molecule C that no species holds alone. The page is a real association
// page made by the main window's real page factory.
class MoleculesStored : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule(molA, "A", "mcp-000001", "ka", siteA, "a");
    storeMolecule(molB, "B", "mcp-000002", "kb", siteB, "b");
    storeMolecule(molC, "C", "mcp-000003", "kc", siteC, "c");
    window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  }

  TesDbSqliteModel& db() { return model.db(); }

  // Where the molecule's site sits in its 40 by 40 component.
  static QPointF siteOffset(const QString& molId) { return molId == molA ? QPointF(30, 15) : QPointF(0, 15); }

  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& mcpName,
                     const QString& bstId, const QString& bstName) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(siteOffset(molId), QSizeF(10, 10)));
    ASSERT_TRUE(db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, "0", mcpName, "", "", ""));
    ASSERT_TRUE(db().mcpStateInsert(mcpId, "u", "0", ""));
    ASSERT_TRUE(db().bstInsert(bstId, molId, "0", "0", bstName, "", ""));
  }
};

class CaiEditPage : public MoleculesStored {
 protected:
  void SetUp() override {
    MoleculesStored::SetUp();
    ASSERT_TRUE(db().mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));
    cpxA = storeSingle(molA, siteA);
    cpxB = storeSingle(molB, siteB);
    cpxAB = storeJoined();
    ASSERT_FALSE(cpxA.isEmpty());
    ASSERT_FALSE(cpxB.isEmpty());
    ASSERT_FALSE(cpxAB.isEmpty());
    page = window->showCaiEdit(true);
    ASSERT_NE(page, nullptr);
    page->resize(1595, 913);
  }

  QString storeSingle(const QString& molId, const QString& bstId) {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    draw.addMolecule(complex, molId, QPointF(0, 0), {bstId}, {siteOffset(molId)});
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  // A and B side by side, their sites touching as the complex page bonds them.
  QString storeJoined() {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    SdcMol* a = draw.addMolecule(complex, molA, QPointF(0, 0), {siteA}, {siteOffset(molA)});
    SdcMol* b = draw.addMolecule(complex, molB, QPointF(41, 0), {siteB}, {siteOffset(molB)});
    draw.bond(complex, a, siteA, b, siteB);
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  // Complexes A and B on the page, joined at a-b as the scene joins them
  // when the user draws the line.
  void buildPair() {
    page->newFromCpx(cpxA);
    page->slot_add2ndCpx(cpxB);
    connectSites();
  }
  void connectSites() {
    SdcBst* a = page->getSdcCpx1()->getListSdcBst().value(0);
    SdcBst* b = page->getSdcCpx2()->getListSdcBst().value(0);
    ASSERT_TRUE(a && b);
    page->getSceneCxi()->addBstConnection(a->getTesEllipseItemBst(), b->getTesEllipseItemBst());
  }

  template <typename T>
  T* widget(const char* name) const {
    T* found = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QLineEdit* line(const char* name) const { return widget<QLineEdit>(name); }
  QPushButton* button(const char* name) const { return widget<QPushButton>(name); }
  QRadioButton* radio(const char* name) const { return widget<QRadioButton>(name); }

  QList<QStringList> caiRows() {
    return model.query(
        "select orvixId, shortName, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpxAlias2OrvixId, bst2OrvixId, "
        "bst2MolPosIndex, assocRate, assocType, cpxAliasResultOrvixId, orientation from cxi order by orvixId");
  }

  // Saves a new association A-B with the given rate, type button and
  // orientation button; answers its id.
  QString saveNew(const QString& rate, const char* typeButton, const char* orientationButton) {
    page->clear();
    buildPair();
    typeInto(line("lineEdit_assocRate"), rate);
    radio(typeButton)->click();
    radio(orientationButton)->click();
    EXPECT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
    return line("lineEdit_assocID")->text();
  }

  // A dialog answer: optionally clicks a radio button, then OK.
  static std::function<int(QDialog&)> confirm(const char* radioName, QStringList* tableTexts = nullptr) {
    return [radioName, tableTexts](QDialog& dialog) {
      if (radioName) dialog.findChild<QRadioButton*>(QString::fromLatin1(radioName))->click();
      if (tableTexts) {
        QAbstractItemModel* table = dialog.findChild<QTableView*>("tableView")->model();
        for (int r = 0; r < table->rowCount(); ++r)
          for (int c = 0; c < table->columnCount(); ++c) tableTexts->append(table->index(r, c).data().toString());
        for (QLabel* label : dialog.findChildren<QLabel*>()) tableTexts->append(label->text());
      }
      dialog.findChild<QPushButton*>("pushButton_ok")->click();
      return dialog.result();
    };
  }

  QString cpxA, cpxB, cpxAB;
  CaiEdit* page = nullptr;
};

TEST_F(CaiEditPage, TheSlotTableIsDeclaredInOrderAndBoundByName) {
  const QMetaObject* meta = page->metaObject();
  EXPECT_STREQ(meta->className(), "CaiEdit");
  EXPECT_EQ(meta->superClass(), &QWidget::staticMetaObject);
  QStringList declared;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    EXPECT_NE(method.methodType(), QMetaMethod::Signal);
    if (method.methodType() == QMetaMethod::Slot) declared << QString::fromLatin1(method.methodSignature());
  }
  ASSERT_EQ(declared.size(), 52);
  const QStringList expected = {
      "on_pushButton_alias1Save_clicked()", "on_pushButton_alias1Select_clicked()",
      "on_pushButton_alias2Save_clicked()", "on_pushButton_alias2Select_clicked()",
      "on_pushButton_saveCpx2_clicked()", "on_pushButton_cancelCpx2_clicked()", "on_pushButton_cpx2Reset_clicked()",
      "on_pushButton_aliasResultSave_clicked()", "on_pushButton_aliasResultSelect_clicked()",
      "on_lineEdit_assocName_textEdited(QString)", "on_lineEdit_assocRate_textEdited(QString)",
      "on_radioButton_rateUnit2D_toggled(bool)", "on_radioButton_rateUnit3D_toggled(bool)",
      "on_radioButton_rateIntraCpx_toggled(bool)", "on_textEdit_annotation_textChanged()",
      "on_pushButton_delete_clicked()", "on_radioButton_noOrientation_clicked(bool)",
      "on_radioButton_transOrientation_clicked(bool)", "on_radioButton_cisOrientation_clicked(bool)",
      "slot_add2ndCpx(QString)", "slot_add2ndCpa(QString)", "slot_add2ndCpxFromMol(QString)",
      "slot_modelCpxResult_itemChanged(QStandardItem*)", "slot_modelCpx1_itemChanged(QStandardItem*)",
      "slot_modelCpx2_itemChanged(QStandardItem*)", "slot_noTesGItem_clicked()", "slot_tesGItem_clicked(TesGItem*)",
      "slot_tesGItem_doubleClicked(TesGItem*)", "slot_bstConnectionCreated(TesLineItemBstBstCxi*)",
      "on_pushButton_save_clicked()", "on_pushButton_back_clicked()", "on_treeView_cpxResult_clicked(QModelIndex)",
      "on_treeView_cpx1_clicked(QModelIndex)", "on_treeView_cpx2_clicked(QModelIndex)",
      "on_pushButton_defineResultCpx_clicked()", "on_comboBox_aliasResultStates_activated(QString)",
      "on_lineEdit_aliasResultName_textEdited(QString)", "on_comboBox_alias1States_activated(QString)",
      "on_lineEdit_alias1Name_textEdited(QString)", "on_comboBox_alias2States_activated(QString)",
      "on_lineEdit_alias2Name_textEdited(QString)", "on_pushButton_rotatePlus90_clicked()",
      "on_pushButton_rotateMinus90_clicked()", "on_pushButton_flip_clicked()", "on_pushButton_remove_clicked()",
      "on_pushButton_removeResultCpx_clicked()", "on_pushButton_warningContentChange_clicked()",
      "on_checkBox_molMap_clicked(bool)", "on_checkBox_molMap_clicked()", "slot_changed()",
      "on_lineEdit_assocID_textChanged(QString)", "on_pushButton_cad_clicked()"};
  EXPECT_EQ(declared, expected);
  // The page after its construction.
  EXPECT_EQ(page->objectName(), "CaiEditClass");
  EXPECT_EQ(page->windowTitle(), "Complex Association");
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  EXPECT_EQ(button("pushButton_cad")->text(), "Dissociation");
  EXPECT_FALSE(button("pushButton_cad")->isEnabled());
  EXPECT_TRUE(button("pushButton_removeResultCpx")->isHidden());
  EXPECT_TRUE(button("pushButton_warningContentChange")->isHidden());
  EXPECT_EQ(widget<QLabel>("label_22")->text(), TesShare::getUnit(0));
  EXPECT_EQ(widget<QLabel>("label_24")->text(), TesShare::getUnit(2));
  EXPECT_TRUE(line("lineEdit_assocID")->isReadOnly());
  EXPECT_TRUE(radio("radioButton_rateUnit3D")->isChecked());
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget")->currentIndex(), 1);
  EXPECT_FALSE(widget<QComboBox>("comboBox_alias2States")->isEnabled());
  EXPECT_EQ(widget<QComboBox>("comboBox_alias1States")->count(), 1);
  EXPECT_TRUE(widget<QTextEdit>("textEdit")->toPlainText().contains(
      "There is no complex found corresponding to this interaction. Click \"Define\" button to create the result "
      "complex."));
}

TEST_F(CaiEditPage, ASecondComplexRequestIsIgnoredAndTheResultIsFoundByFingerPrint) {
  page->newFromCpx(cpxA);
  EXPECT_EQ(line("lineEdit_alias1CpxOrvixId")->text(), cpxA);
  EXPECT_EQ(line("lineEdit_alias1CpxShortName")->text(), db().cpxHashInfo(cpxA).value(TesDbField::shortName));
  EXPECT_FALSE(button("pushButton_alias1Select")->isEnabled());  // no stored alias yet
  EXPECT_TRUE(button("pushButton_alias1Save")->isEnabled());
  EXPECT_EQ(page->getModel(0)->item(0, 0)->text(), "Complex: undefined");
  page->slot_add2ndCpx(cpxB);
  page->slot_add2ndCpx(cpxAB);
  page->slot_add2ndCpxFromMol(molC);
  EXPECT_EQ(line("lineEdit_alias2CpxOrvixId")->text(), cpxB);
  EXPECT_TRUE(prompter.messages().isEmpty());
  // One free site on each side: "Intra Complex" needs two without a pair.
  EXPECT_FALSE(radio("radioButton_rateIntraCpx")->isEnabled());

  connectSites();
  ASSERT_NE(page->getSbbc(), nullptr);
  EXPECT_EQ(line("lineEdit_aliasResultCpxOrvixId")->text(), cpxAB);
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_resultCpx")->currentWidget()->objectName(), "page_tree");
  EXPECT_TRUE(button("pushButton_remove")->isEnabled());
  // A new association never shows the changed mark.
  EXPECT_EQ(button("pushButton_save")->text(), "Save");

  // "Reset Interaction" takes the pair and the result away.
  page->on_pushButton_remove_clicked();
  EXPECT_EQ(page->getSbbc(), nullptr);
  EXPECT_TRUE(page->getSdcCpxResult()->isEmpty());
}

TEST_F(CaiEditPage, ASpeciesHandedBackIsTakenOnlyWhenItIsTheJoinOfThePair) {
  // No stored join: the note page, then the complex editor hands back a
  // species; only the join's finger print makes it the result.
  page->newFromCpx(cpxA);
  page->slot_add2ndCpx(cpxA);
  ASSERT_TRUE(db().mliInsert("mli-000002", "a-a", "", molA, siteA, molA, siteA, "no", "1", "1", "", ""));
  connectSites();
  ASSERT_NE(page->getSbbc(), nullptr);
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_resultCpx")->currentWidget()->objectName(), "page_msg");
  EXPECT_FALSE(button("pushButton_aliasResultSave")->isEnabled());
  tes::test::DiagnosticCapture diagnostics;
  page->setResultCpx(cpxAB);
  EXPECT_TRUE(page->getSdcCpxResult()->isEmpty());
  EXPECT_TRUE(diagnostics.text().contains("is not the result of the association's site pair"));
}

TEST_F(CaiEditPage, SavingChecksThePairTheNamesAndTheRate) {
  page->saveData(false);
  EXPECT_EQ(prompter.lastText(), "Association is not defined yet. Can't save.");

  // The same pattern under two names.
  page->newFromCpx(cpxA);
  page->slot_add2ndCpx(cpxA);
  ASSERT_TRUE(db().mliInsert("mli-000002", "a-a", "", molA, siteA, molA, siteA, "no", "1", "1", "", ""));
  connectSites();
  typeInto(line("lineEdit_alias1Name"), "one");
  typeInto(line("lineEdit_alias2Name"), " two ");
  EXPECT_EQ(page->getSdcCpx2()->getProperty(SdcKey::cpxAliasName), "two");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(), "Complex 1 and complex 2 are same, but have different names, can not save.");

  // Different patterns: a rate that is missing or not a number.
  page->clear();
  buildPair();
  for (const QString& rate : {QString(), QStringLiteral("-"), QStringLiteral("1,5"), QStringLiteral("1,500")}) {
    typeInto(line("lineEdit_assocRate"), rate);
    EXPECT_EQ(line("lineEdit_assocRate")->text(), rate);  // a comma stays as typed, never another number
    EXPECT_FALSE(page->saveData(false));
    EXPECT_EQ(prompter.lastText(),
              "Association Rate is empty or not in number format, please modify and save again.");
  }
  // A rate below 0, typed or pasted, stays as it came and is never saved.
  typeInto(line("lineEdit_assocRate"), "-1");
  EXPECT_EQ(line("lineEdit_assocRate")->text(), "-1");
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.lastText(), "Association Rate is below 0, please modify and save again.");
  EXPECT_TRUE(caiRows().isEmpty());
  EXPECT_TRUE(model.query("select orvixId from cpxAlias").isEmpty());  // checks come before any write
}

// A pair whose result no stored complex species is: the Save says so and
// writes nothing (not the partners' aliases either); the model's Save, which
// saves the page without its box, is given the same reason.
TEST_F(CaiEditPage, AResultWithoutItsSpeciesIsNamedAndNothingIsWritten) {
  page->newFromCpx(cpxA);
  page->slot_add2ndCpx(cpxA);
  ASSERT_TRUE(db().mliInsert("mli-000002", "a-a", "", molA, siteA, molA, siteA, "no", "1", "1", "", ""));
  connectSites();
  ASSERT_NE(page->getSbbc(), nullptr);
  ASSERT_EQ(widget<QStackedWidget>("stackedWidget_resultCpx")->currentWidget()->objectName(), "page_msg");
  typeInto(line("lineEdit_assocRate"), "1");
  const std::string reason = "No complex species is stored for the result of the site pair: define it with \"Define "
                             "Result Complex Species\" first. Can't save.";
  const int boxes = prompter.messages().size();
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), boxes + 1) << prompter.lastText().toStdString();
  EXPECT_EQ(prompter.lastText().toStdString(), reason);
  EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
  tes::page_save::takeRefusal();
  EXPECT_FALSE(page->saveData(true));
  EXPECT_EQ(prompter.messages().size(), boxes + 1);
  EXPECT_EQ(tes::page_save::takeRefusal().toStdString(), reason);
  EXPECT_TRUE(caiRows().isEmpty());
  EXPECT_TRUE(model.query("select orvixId from cpxAlias").isEmpty());
}

TEST_F(CaiEditPage, ANewAssociationSavesOneRowWithItsAliasesAndShowsItAgain) {
  buildPair();
  typeInto(line("lineEdit_assocName"), "bind");
  typeInto(line("lineEdit_assocRate"), "2.5");
  radio("radioButton_transOrientation")->click();
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QString id = line("lineEdit_assocID")->text();
  ASSERT_FALSE(id.isEmpty());
  const QString alias1 = page->getSdcCpx1()->getProperty(SdcKey::cpxAliasOrvixId);
  const QString alias2 = page->getSdcCpx2()->getProperty(SdcKey::cpxAliasOrvixId);
  const QString aliasR = page->getSdcCpxResult()->getProperty(SdcKey::cpxAliasOrvixId);
  EXPECT_EQ(model.query("select count(*) from cpxAlias").value(0).value(0), "3");
  EXPECT_EQ(caiRows(), (QList<QStringList>{{id, "bind", alias1, siteA, "0", alias2, siteB, "0", "2.5", "3D", aliasR,
                                            "trans"}}));
  // Shown again as stored: delete and the reverse dissociation enabled.
  EXPECT_TRUE(button("pushButton_delete")->isEnabled());
  EXPECT_EQ(button("pushButton_cad")->text(), "Create Reverse Dissociation");
  EXPECT_TRUE(button("pushButton_cad")->isEnabled());
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  // Loaded with its pair: one free site each now suffices for intra.
  EXPECT_TRUE(radio("radioButton_rateIntraCpx")->isEnabled());
  // A programmatic text reaches no textEdited slot; typing does.
  line("lineEdit_assocName")->setText("quiet");
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  typeInto(line("lineEdit_assocName"), "loud");
  EXPECT_EQ(button("pushButton_save")->text(), "Save*");
  EXPECT_EQ(button("pushButton_save")->toolTip(), "There is unsaved content in this window");

  // A click on the mapping box reaches its slot once: it stays ticked.
  QTest::mouseClick(widget<QCheckBox>("checkBox_molMap"), Qt::LeftButton, {},
                    QPoint(5, widget<QCheckBox>("checkBox_molMap")->height() / 2));
  EXPECT_TRUE(widget<QCheckBox>("checkBox_molMap")->isChecked());

  // The reverse dissociation starts on the dissociation page with the
  // rule's aliases and orientation.
  ReverseDissociationPage* cadPage = nullptr;
  window->setPageFactory(std::make_unique<ReverseDissociationFactory>(&cadPage));
  // The typed name is unsaved: leaving asks first, and Discard drops it.
  prompter.answerButtons({tes::Prompter::Discard});
  button("pushButton_cad")->click();
  EXPECT_EQ(prompter.lastText(), "The changed data at current window have not been saved yet.");
  ASSERT_NE(cadPage, nullptr);
  EXPECT_EQ(window->getCurrentPage(), cadPage);
  EXPECT_EQ(cadPage->calls, (QStringList{aliasR, alias1, alias2, "trans", "false"}));
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());

  // Loaded from the model summary's request.
  page->clear();
  openInMainWindow(summaryOpenRequest("cai;" + id, &db()));
  EXPECT_EQ(line("lineEdit_assocID")->text(), id);
  EXPECT_EQ(line("lineEdit_assocName")->text(), "bind");
  EXPECT_TRUE(radio("radioButton_transOrientation")->isChecked());
}

// The page shows no full name: a stored full name that only repeats the
// short name follows a renamed short name; any other full name is kept.
TEST_F(CaiEditPage, RenamingRenamesTheFullNameOnlyWhereItRepeatedTheShortName) {
  const struct {
    const char* label;
    QString storedFullName;  // empty: as the page stored it
    QString expectedFullName;
  } cases[] = {
      {"full name repeats the short name", QString(), "bound"},
      {"a full name of its own", "Binding of A to B", "Binding of A to B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    page->clear();
    buildPair();
    typeInto(line("lineEdit_assocName"), "bind");
    typeInto(line("lineEdit_assocRate"), "2.5");
    ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
    const QString id = line("lineEdit_assocID")->text();
    const QString fullName = QString("select shortName, fullName from cxi where orvixId = '%1'").arg(id);
    ASSERT_EQ(model.query(fullName), (QList<QStringList>{{"bind", "bind"}}));
    if (!c.storedFullName.isEmpty()) {
      ASSERT_TRUE(model.exec(QString("update cxi set fullName = '%1' where orvixId = '%2'").arg(c.storedFullName, id)));
      page->clear();
      openInMainWindow(summaryOpenRequest("cai;" + id, &db()));
      ASSERT_EQ(line("lineEdit_assocID")->text(), id);
    }
    typeInto(line("lineEdit_assocName"), "bound");
    ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
    EXPECT_EQ(model.query(fullName), (QList<QStringList>{{"bound", c.expectedFullName}}));
    ASSERT_TRUE(model.exec(QString("delete from cxi where orvixId = '%1'").arg(id)));
  }
}

TEST_F(CaiEditPage, TheReverseDissociationStartsOnTheRealDissociationPage) {
  buildPair();
  typeInto(line("lineEdit_assocRate"), "2.5");
  radio("radioButton_transOrientation")->click();
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QString aliasR = page->getSdcCpxResult()->getProperty(SdcKey::cpxAliasOrvixId);

  const QString alias1 = page->getSdcCpx1()->getProperty(SdcKey::cpxAliasOrvixId);
  const QString alias2 = page->getSdcCpx2()->getProperty(SdcKey::cpxAliasOrvixId);
  ASSERT_EQ(model.query("select count(*) from cpxAlias").value(0).value(0), "3");

  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  button("pushButton_cad")->click();
  TesWidget* current = window->getCurrentPage();
  ASSERT_NE(current, nullptr);
  CadEdit* cad = current->toCadEdit();
  ASSERT_NE(cad, nullptr);
  EXPECT_EQ(cad->findChild<QLineEdit*>("lineEdit_srcCpxAliasOrvixId")->text(), aliasR);
  // The association's bond is split: each result is one partner's alias.
  ASSERT_NE(cad->getSplitSbbc(), nullptr);
  EXPECT_EQ(cad->getR1SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), alias1);
  EXPECT_EQ(cad->getR2SdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), alias2);
  EXPECT_EQ(cad->findChild<QPushButton*>("pushButton_selectBstBst")->text(), "Reset");
  EXPECT_TRUE(cad->findChild<QRadioButton*>("radioButton_transOrientation")->isChecked());

  typeInto(cad->findChild<QLineEdit*>("lineEdit_dissocRate"), "0.5");
  ASSERT_TRUE(cad->saveData(false)) << prompter.lastText().toStdString();
  const QString cadId = cad->findChild<QLineEdit*>("lineEdit_cadOrvixId")->text();
  ASSERT_FALSE(cadId.isEmpty());
  EXPECT_EQ(model.query("select orvixId, cpxAliasSrcOrvixId, bst1OrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId, "
                        "dissocRate, dissocType, orientation from cad"),
            (QList<QStringList>{{cadId, aliasR, siteA, alias1, alias2, "0.5", "", "trans"}}));
  // The reverse reuses the association's three aliases.
  EXPECT_EQ(model.query("select count(*) from cpxAlias").value(0).value(0), "3");
}

TEST_F(CaiEditPage, ADuplicateOfAStoredAssociationIsOverwrittenAfterConfirmation) {
  const QString stored = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  page->clear();
  buildPair();
  typeInto(line("lineEdit_assocRate"), "7");
  radio("radioButton_rateUnit2D")->click();
  QStringList table;
  prompter.answerDialog(confirm(nullptr, &table));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(prompter.dialogs().size(), 1);
  EXPECT_TRUE(table.contains("There is an association already defined, overwrite?")) << table.join('|').toStdString();
  const QList<QStringList> rows = caiRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.at(0).at(0), stored);
  EXPECT_EQ(rows.at(0).at(8), "7");
  EXPECT_EQ(rows.at(0).at(9), "2D");

  // Cancelled: nothing changes.
  page->clear();
  buildPair();
  typeInto(line("lineEdit_assocRate"), "9");
  prompter.answerDialog([](QDialog&) { return 0; });
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(caiRows(), rows);
}

TEST_F(CaiEditPage, AChangedDefinitionIsStoredAsANewAssociationOnRequest) {
  const QString stored = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  radio("radioButton_cisOrientation")->click();
  QStringList table;
  prompter.answerDialog(confirm("radioButton_2", &table));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_TRUE(table.contains("<TBD>"));
  const QList<QStringList> rows = caiRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.at(0).at(0), stored);
  EXPECT_EQ(rows.at(0).at(11), "no");
  EXPECT_NE(rows.at(1).at(0), stored);
  EXPECT_EQ(rows.at(1).at(11), "cis");
  EXPECT_EQ(line("lineEdit_assocID")->text(), rows.at(1).at(0));
}

TEST_F(CaiEditPage, KeepingOneOfTwoConflictingAssociationsDeletesExactlyTheOther) {
  const QString first = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  const QString second = saveNew("2", "radioButton_rateUnit3D", "radioButton_transOrientation");
  ASSERT_EQ(caiRows().size(), 2);
  page->loadCai(first);
  radio("radioButton_transOrientation")->click();

  // A refused save loses no rule.
  prompter.answerDialog([](QDialog&) { return 0; });
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(caiRows().size(), 2);

  // A save that fails after the choice loses none either: the name is taken.
  ASSERT_TRUE(model.exec(QString("update cxi set shortName = 'taken' where orvixId = '%1'").arg(second)));
  typeInto(line("lineEdit_assocName"), "taken");
  prompter.answerDialog(confirm("radioButton_1"));
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(caiRows().size(), 2);

  // The refused change is still unsaved: loading asks, and Discard drops it.
  prompter.answerButtons({tes::Prompter::Discard});
  page->loadCai(first);
  radio("radioButton_transOrientation")->click();
  prompter.answerDialog(confirm("radioButton_1"));
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QList<QStringList> rows = caiRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.at(0).at(0), first);
  EXPECT_EQ(rows.at(0).at(11), "trans");
}

TEST_F(CaiEditPage, ASingleMoleculeWithoutSpeciesAsksToDefineItFirst) {
  page->newFromCpx(cpxA);
  prompter.answerButtons({Prompter::Ok});
  page->slot_add2ndCpxFromMol(molC);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.lastText(),
            "There is no complex defined yet based on the single molecule 'C'. To proceed, define complex first.");
  EXPECT_EQ(prompter.messages().last().buttons, Prompter::Ok | Prompter::Cancel);
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_cpa2")->currentWidget()->objectName(), "page_cpx2");
  EXPECT_FALSE(page->getSdcCpx2()->isEmpty());
  // A second request while complex 2 is being defined is ignored.
  page->slot_add2ndCpxFromMol(molC);
  page->slot_add2ndCpx(cpxB);
  EXPECT_EQ(prompter.messages().size(), 1);
  EXPECT_TRUE(line("lineEdit_alias2CpxOrvixId")->text().isEmpty());
  // Saved as a new species, it becomes a normal complex 2.
  button("pushButton_saveCpx2")->click();
  EXPECT_EQ(widget<QStackedWidget>("stackedWidget_cpa2")->currentWidget()->objectName(), "page_cpa2");
  const QString newSpecies = db().cpxGetCpxOrvixIdOfSingleMol(molC);
  ASSERT_FALSE(newSpecies.isEmpty());
  EXPECT_EQ(line("lineEdit_alias2CpxOrvixId")->text(), newSpecies);
}

// A complex or a molecule whose stored drawing gives a size that is no
// finite number (rows written by SQL) is placed beside complex 1, never at
// infinity or at no place, where it could be neither seen nor bonded.
TEST_F(CaiEditPage, ASecondComplexWhoseStoredSizeIsNoFiniteNumberIsPlacedWhereItCanBeSeen) {
  const auto storeSize = [this](const QString& table, const QString& id, const QString& size) {
    const QString select = QStringLiteral("select graphicsInfo from %1 where orvixId = '%2'").arg(table, id);
    QDomDocument drawing;
    ASSERT_TRUE(drawing.setContent(model.query(select).value(0).value(0)));
    QDomElement rect = drawing.documentElement().firstChildElement(table).firstChildElement("boundingRect");
    ASSERT_FALSE(rect.isNull());
    rect.setAttribute("w", size);
    rect.setAttribute("h", size);
    ASSERT_TRUE(model.exec(QStringLiteral("update %1 set graphicsInfo = '%2' where orvixId = '%3'")
                               .arg(table, drawing.toString(-1), id)));
  };
  const auto finite = [](const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
  };
  for (const char* size : {"inf", "nan"}) {
    SCOPED_TRACE(size);
    storeSize("cpx", cpxB, size);
    storeSize("mol", molC, size);
    page->clear();
    page->newFromCpx(cpxA);
    page->slot_add2ndCpx(cpxB);
    ASSERT_FALSE(page->getSdcCpx2()->isEmpty());
    const QRectF complex = page->getSdcCpx2()->getBoundingRect(true);
    EXPECT_TRUE(finite(complex)) << complex.x() << ", " << complex.y();

    page->clear();
    page->newFromCpx(cpxA);
    prompter.answerButtons({Prompter::Ok});
    page->slot_add2ndCpxFromMol(molC);
    ASSERT_FALSE(page->getSdcCpx2()->isEmpty());
    const QRectF molecule = page->getSdcCpx2()->getBoundingRect(true);
    EXPECT_TRUE(finite(molecule)) << molecule.x() << ", " << molecule.y();
  }
}

TEST_F(CaiEditPage, IntraComplexIsNeverStoredSilentlyAndSaysSo) {
  const QString id = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  radio("radioButton_rateIntraCpx")->click();
  tes::test::DiagnosticCapture diagnostics;
  EXPECT_FALSE(page->saveData(true));
  EXPECT_TRUE(diagnostics.text().contains("\"Intra Complex\" association " + id + " is not saved"));
  EXPECT_EQ(caiRows().at(0).at(9), "3D");
  // A new one is not dropped without a word either.
  page->clear();
  buildPair();
  typeInto(line("lineEdit_assocRate"), "1");
  radio("radioButton_rateIntraCpx")->setEnabled(true);
  radio("radioButton_rateIntraCpx")->click();
  EXPECT_FALSE(page->saveData(true));
  EXPECT_TRUE(diagnostics.text().contains("The new \"Intra Complex\" association is not saved"));
  EXPECT_EQ(caiRows().size(), 1);
  page->loadCai(id);
  radio("radioButton_rateIntraCpx")->click();
  // Asked on its own page: No stores nothing, Yes stores it.
  prompter.answerButtons({Prompter::No});
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(prompter.messages().last().text, "An \"Intra Complex Association\" is going to be saved.");
  EXPECT_EQ(prompter.messages().last().informativeText, "Do you want to save it?");
  // "Intra Complex" must match exactly: the stored 3D row is the same
  // association changed, updated after the confirmation.
  prompter.answerButtons({Prompter::Yes});
  prompter.answerDialog(confirm("radioButton_1"));
  EXPECT_TRUE(page->saveData(false));
  ASSERT_EQ(caiRows().size(), 1);
  EXPECT_EQ(caiRows().at(0).at(9), "Intra Complex");
}

TEST_F(CaiEditPage, DeletingAsksAndRemovesTheRow) {
  const QString id = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  prompter.answerButtons({Prompter::No});
  button("pushButton_delete")->click();
  EXPECT_EQ(prompter.messages().last().text, "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages().last().informativeText,
            "Do you want to delete association '" + id + "(name: " + id + ")' ?");
  EXPECT_EQ(caiRows().size(), 1);
  prompter.answerButtons({Prompter::Yes});
  button("pushButton_delete")->click();
  EXPECT_TRUE(caiRows().isEmpty());
  EXPECT_TRUE(line("lineEdit_assocID")->text().isEmpty());
}

TEST_F(CaiEditPage, TheComplexAndAliasPagesStartAnAssociation) {
  // From the complex page: its species becomes complex 1.
  CpxEdit* cpxPage = window->showCpxEdit();
  ASSERT_NE(cpxPage, nullptr);
  cpxPage->loadCpx(cpxA);
  cpxPage->slot_newCai();
  EXPECT_EQ(window->getCurrentPage(), page);
  EXPECT_EQ(line("lineEdit_alias1CpxOrvixId")->text(), cpxA);

  // From the alias page: its alias becomes complex 1.
  const QString id = saveNew("1", "radioButton_rateUnit3D", "radioButton_noOrientation");
  const QString aliasB = page->getSdcCpx2()->getProperty(SdcKey::cpxAliasOrvixId);
  CpaEdit* cpaPage = window->showCpaEdit();
  ASSERT_NE(cpaPage, nullptr);
  cpaPage->loadCpa(aliasB);
  cpaPage->slot_newCai();
  EXPECT_EQ(window->getCurrentPage(), page);
  EXPECT_EQ(line("lineEdit_alias1OrvixId")->text(), aliasB);
  EXPECT_EQ(line("lineEdit_alias1CpxOrvixId")->text(), cpxB);
  EXPECT_FALSE(id.isEmpty());
}

TEST_F(CaiEditPage, ScreenshotOfAStoredAssociation) {
  saveNew("2.5", "radioButton_rateUnit3D", "radioButton_transOrientation");
  window->resize(1700, 1000);
  window->show();
  EXPECT_FALSE(screenshot(*page, "cai_edit_stored").isEmpty());
  // The ids in the narrow alias panels are read whole (the frame and the
  // margins take 8 pixels).
  for (const char* name : {"lineEdit_alias1OrvixId", "lineEdit_alias1CpxOrvixId", "lineEdit_alias2OrvixId",
                           "lineEdit_alias2CpxOrvixId", "lineEdit_aliasResultOrvixId"}) {
    QLineEdit* id = line(name);
    ASSERT_FALSE(id->text().isEmpty()) << name;
    EXPECT_LE(id->fontMetrics().horizontalAdvance(id->text()) + 8, id->width()) << name;
  }
  page->clear();
  page->newFromCpx(cpxA);
  page->slot_add2ndCpx(cpxA);
  ASSERT_TRUE(db().mliInsert("mli-000002", "a-a", "", molA, siteA, molA, siteA, "no", "1", "1", "", ""));
  connectSites();
  EXPECT_FALSE(screenshot(*page, "cai_edit_no_result").isEmpty());
}

// The whole road: the complex page stores the two species, the alias page
// an alias of the first and starts the association from it, the side tree
// gives the second complex, drawing the pair stores the interaction through
// the rate dialog, the result page defines the join and hands it back, and
// Save writes the association.
TEST_F(MoleculesStored, AnAssociationIsBuiltThroughThePages) {
  CpxEdit* cpxPage = window->showCpxEdit();
  ASSERT_NE(cpxPage, nullptr);
  QStringList species;
  for (const QString& mol : {molA, molB}) {
    cpxPage->createNew();
    cpxPage->slot_addMol(mol);
    ASSERT_TRUE(cpxPage->saveData(false)) << prompter.lastText().toStdString();
    species << cpxPage->getSdcCpx()->getOrvixId();
  }
  EXPECT_EQ(model.query("select molOrvixId from cpxMol order by cpxOrvixId"), (QList<QStringList>{{molA}, {molB}}));

  CpaEdit* cpaPage = window->showCpaEdit();
  ASSERT_NE(cpaPage, nullptr);
  cpaPage->newCpa(species.at(0));
  ASSERT_TRUE(cpaPage->saveData(false)) << prompter.lastText().toStdString();
  const QString aliasA = model.query("select orvixId from cpxAlias").value(0).value(0);
  ASSERT_FALSE(aliasA.isEmpty());
  cpaPage->slot_newCai();
  CaiEdit* page = window->getCurrentPage()->toCaiEdit();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->getSdcCpx1()->getProperty(SdcKey::cpxAliasOrvixId), aliasA);

  // The side tree's double click on a species gives complex 2.
  emit page->getSideCpxTree()->editItem(species.at(1));
  ASSERT_FALSE(page->getSdcCpx2()->isEmpty());

  // No interaction stored for a-b: the rate dialog stores it.
  prompter.answerDialog([](QDialog& dialog) {
    dialog.findChild<QPushButton*>("pushButton_ok")->click();
    return dialog.result();
  });
  SdcBst* a = page->getSdcCpx1()->getListSdcBst().value(0);
  SdcBst* b = page->getSdcCpx2()->getListSdcBst().value(0);
  ASSERT_TRUE(a && b);
  page->getSceneCxi()->addBstConnection(a->getTesEllipseItemBst(), b->getTesEllipseItemBst());
  ASSERT_NE(page->getSbbc(), nullptr);
  EXPECT_EQ(model.query("select bst1OrvixId, bst2OrvixId, assocRate from mli").size(), 1);
  EXPECT_EQ(page->findChild<QStackedWidget*>("stackedWidget_resultCpx")->currentWidget()->objectName(), "page_msg");

  // The result page joins the two and hands the new species back.
  page->findChild<QPushButton*>("pushButton_defineResultCpx")->click();
  CpxEdit* resultPage = window->getCurrentPage()->toCpxEdit();
  ASSERT_NE(resultPage, nullptr);
  ASSERT_EQ(resultPage->getEditMode(), 1);
  const QList<SdcMol*> mols = resultPage->getSdcCpx()->getListSdcMol();
  ASSERT_EQ(mols.size(), 2);
  SdcBst* s1 = mols.at(0)->getListSdcBst().value(0);
  SdcBst* s2 = mols.at(1)->getListSdcBst().value(0);
  ASSERT_TRUE(s1 && s2);
  const QPointF target = s1->getTesEllipseItemBst()->sceneBoundingRect().center() + QPointF(11, 0);
  ASSERT_TRUE(resultPage->getScene()->moveSdcMcpItems(
      mols.at(1)->getListSdcMcp(), target - s2->getTesEllipseItemBst()->sceneBoundingRect().center()));
  ASSERT_TRUE(s1->isCloseTo(s2));
  ASSERT_NE(resultPage->getScene()->addSdcBstBstCpx(s1, s2), nullptr);
  resultPage->getControl()->form()->pushButton_saveAndClear->click();
  const QString joined = model.query("select cpxOrvixId from cpxMol group by cpxOrvixId having count(*) = 2")
                             .value(0)
                             .value(0);
  ASSERT_FALSE(joined.isEmpty());
  EXPECT_EQ(window->getCurrentPage(), page);
  EXPECT_EQ(page->getSdcCpxResult()->getProperty(SdcKey::orvixId), joined);

  typeInto(page->findChild<QLineEdit*>("lineEdit_assocRate"), "3");
  ASSERT_TRUE(page->saveData(false)) << prompter.lastText().toStdString();
  const QList<QStringList> aliases = model.query("select orvixId, cpxOrvixId from cpxAlias order by orvixId");
  ASSERT_EQ(aliases.size(), 3);
  const QList<QStringList> rows = model.query(
      "select cpxAlias1OrvixId, bst1OrvixId, cpxAlias2OrvixId, bst2OrvixId, assocRate, assocType, "
      "cpxAliasResultOrvixId, orientation from cxi");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.at(0), (QStringList{aliasA, siteA, aliases.at(1).at(0), siteB, "3", "3D", aliases.at(2).at(0), "no"}));
  EXPECT_EQ(aliases.at(1).at(1), species.at(1));
  EXPECT_EQ(aliases.at(2).at(1), joined);
  page->findChild<QPushButton*>("pushButton_cad")->click();
  CadEdit* cad = window->getCurrentPage()->toCadEdit();
  ASSERT_NE(cad, nullptr);
  EXPECT_NE(cad->getSplitSbbc(), nullptr);
}

}  // namespace

#include "cai_edit_test.moc"
