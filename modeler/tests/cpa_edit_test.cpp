// The complex alias editor: a stored species with component states, the
// alias of the current pattern found and shown, saving one row of cpxAlias,
// the information dialog on a pattern stored meanwhile, names in use,
// deletion through the confirmation or the related-item check.
#include "modeler/alias/cpa_edit.h"
#include "modeler/alias/cpa_info_dialog.h"
#include "modeler/alias/cpa_select_dialog.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/browser/tes_cpx_state_delegate.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/summary_open_request.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "modeldb/db/tes_db_field.h"

#include "ui_cpa_edit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTreeView>

namespace {

using tes::Prompter;
using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString mcpA = QStringLiteral("mcp-000001");
const QString mcpB = QStringLiteral("mcp-000002");
const QString siteA = QStringLiteral("bst-000001");
const QString siteB = QStringLiteral("bst-000002");

// Molecules A (component "ka" with the states u and p, site a) and B
// (component "kb" with the state x, site b), the species AB bonded at a-b
// with the complex states "open;closed", stored as the complex editor
// stores it; the page under test is a real alias page.
class CpaEditPage : public tes::test::EditorPageTest {
 protected:
  // The order matters: the interaction row names molecules and sites stored just before it, and
  // the species is drawn from the same ids. The page is made last, when all of its data is in
  // place.
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule(molA, "A", mcpA, "ka", siteA, "a", QRectF(0, 0, 60, 40), QPointF(50, 15), {"u", "p"});
    storeMolecule(molB, "B", mcpB, "kb", siteB, "b", QRectF(0, 0, 40, 40), QPointF(0, 15), {"x"});
    ASSERT_TRUE(db().mliInsert("mli-000001", "a-b", "", molA, siteA, molB, siteB, "no", "1", "1", "", ""));
    cpxAB = storeComplex();
    ASSERT_FALSE(cpxAB.isEmpty());
    // The species gets its id from the save, so the name and the complex states can only be added
    // afterwards. The two states are what raises the state box from one entry on an empty page to
    // three on a loaded one.
    ASSERT_TRUE(model.exec(QString("update cpx set shortName = 'AB', states = 'open;closed' where orvixId = '%1'")
                               .arg(cpxAB)));
    page = std::make_unique<CpaEdit>();
    page->resize(1160, 849);
  }
  // The page is destroyed before the base fixture is torn down. Left to the member's destructor,
  // it would outlive everything that the base TearDown takes away.
  void TearDown() override {
    page.reset();
    EditorPageTest::TearDown();
  }

  TesDbSqliteModel& db() { return model.db(); }

  // Draws the molecule in a scene of its own only to obtain its graphics text, then stores the
  // molecule, component, state and site rows by hand. The function returns void because the ASSERT
  // macros require it. A failed ASSERT leaves only this helper, and SetUp goes on to its next
  // line.
  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& mcpName,
                     const QString& bstId, const QString& bstName, const QRectF& componentRect,
                     const QPointF& siteOffset, const QStringList& states) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, componentRect);
    // Both components start at (0, 0), so the offset is also the position within the molecule. A's
    // site spans x from 50 to 60 and ends at the right edge of the 60 wide component, while B's
    // starts at the left edge.
    draw.addSite(mcp, QRectF(siteOffset, QSizeF(10, 10)));
    ASSERT_TRUE(db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(db().mcpInsert(mcpId, molId, "0", mcpName, "", "", ""));
    // The position is stored as text beside each state: "u" gets "0" and "p" gets "1". The state
    // tags in a pattern are matched by this place.
    for (int k = 0; k < states.size(); ++k)
      ASSERT_TRUE(db().mcpStateInsert(mcpId, states.at(k), QString::number(k), ""));
    ASSERT_TRUE(db().bstInsert(bstId, molId, "0", "0", bstName, "", ""));
  }

  // Returns the id that the save gave the species. As it returns a value it cannot use ASSERT, so
  // a failed save is only recorded here, and SetUp checks for an empty id.
  QString storeComplex() {
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    // B is added before A, so the order A, B that the tests count on does not come from the
    // insertion. It comes from sortListMol, which therefore has to run before the save.
    SdcMol* b = draw.addMolecule(complex, molB, QPointF(400, 300), {siteB}, {QPointF(0, 15)});
    SdcMol* a = draw.addMolecule(complex, molA, QPointF(360, 300), {siteA}, {QPointF(30, 15)});
    draw.bond(complex, a, siteA, b, siteB);
    complex.sortListMol(false);
    EXPECT_TRUE(complex.saveToDb());
    return complex.getOrvixId();
  }

  // The state code of the pattern: A's and B's state tags in the species'
  // molecule order (A's signature sorts first: its id is the smaller).
  static QString code(const QString& statesA, const QString& statesB) {
    // An inactive state is written with "(-)" after its name, an active one with the name alone,
    // and several are parted by semicolons. Open states at the end are dropped, so u inactive with
    // p open is just "u(-)", and a component with all states open has an empty list but keeps its
    // element. The two-argument arg fills both places in one pass, so text put in for the first is
    // not searched for the second.
    return QString("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"%1\"/></mol>"
                   "<mol pos=\"2\"><mcp pos=\"1\" states=\"%2\"/></mol></cpx>")
        .arg(statesA, statesB);
  }

  // A missing widget is reported by name and then returned as null. ASSERT is not possible in a
  // function that returns a value, so the test does not stop here.
  template <typename T>
  T* widget(const char* name) const {
    T* found = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The state tree (the side panel holds a tree of the same name).
  QTreeView* stateTree() const { return widget<QGroupBox>("groupBox_2")->findChild<QTreeView*>("treeView"); }
  QLineEdit* line(const char* name) const { return widget<QLineEdit>(name); }
  QPushButton* button(const char* name) const { return widget<QPushButton>(name); }

  // The state cell (column 1) of a component's state, by the texts of the
  // component row and the state row.
  QStandardItem* stateCell(const QString& componentText, const QString& stateName) const {
    // The search goes through all levels of the tree in column 0. Zero matches or several give
    // null instead of a guess, because the texts count components per molecule and only the name
    // after the number keeps "ka" and "kb" apart.
    const QList<QStandardItem*> found =
        page->getTreeModel()->findItems(componentText, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) return nullptr;
    QStandardItem* component = found.first();
    for (int r = 0; r < component->rowCount(); ++r)
      if (component->child(r, 0)->text() == stateName) return component->child(r, 1);
    return nullptr;
  }
  // These cells are looked up anew on each call, so no test has to hold an item pointer across
  // newCpa or loadCpa.
  QStandardItem* cellU() const { return stateCell("Molecule Component 1: ka", "u"); }
  QStandardItem* cellP() const { return stateCell("Molecule Component 1: ka", "p"); }
  QStandardItem* cellX() const { return stateCell("Molecule Component 1: kb", "x"); }

  // The tests address the columns by position: 0 the id, 1 the name, 2 the species, 3 the complex
  // state, 4 the pattern, 5 the annotation. A changed select list would shift those checks, and
  // the ordering by id keeps the row numbers stable.
  QList<QStringList> aliasRows() {
    return model.query("select orvixId, alias, cpxOrvixId, cpxState, mcpStateCode, annotation from cpxAlias "
                       "order by orvixId");
  }

  // A dialog answer that presses the named button and answers its result.
  static std::function<int(QDialog&)> press(const char* buttonName) {
    // The lambda keeps the bare pointer and not a copy of the text, so the name must outlive it,
    // as the string literals passed here do. A dialog without such a button answers -1.
    return [buttonName](QDialog& dialog) {
      QPushButton* b = dialog.findChild<QPushButton*>(QString::fromLatin1(buttonName));
      if (!b) return -1;
      b->click();
      return dialog.result();
    };
  }

  // Known only after the species is saved, so the tests build their rows and updates from this
  // member instead of a fixed id.
  QString cpxAB;
  // Held by pointer so that SetUp can create the page after the data and TearDown can destroy it
  // before the base fixture goes.
  std::unique_ptr<CpaEdit> page;
};

TEST_F(CpaEditPage, TheFormAloneAndThePageAfterItsConstruction) {
  // The bare form and the constructed page are checked side by side. Where they differ, as with
  // the save-and-back and warning buttons that are hidden only on the page, the difference is made
  // by the page's own code and not by the form.
  QWidget named;
  named.setObjectName("keepMe");
  Ui::CpaEditClass form;
  form.setupUi(&named);
  EXPECT_EQ(named.objectName(), "keepMe");
  EXPECT_EQ(named.windowTitle(), "Complex");
  EXPECT_EQ(named.size(), QSize(1160, 849));
  EXPECT_FALSE(form.pushButton_saveAndBack->isHidden());
  EXPECT_FALSE(form.pushButton_warningContentChange->isHidden());
  EXPECT_TRUE(form.pushButton_warningContentChange->text().isEmpty());
  EXPECT_FALSE(form.pushButton_warningContentChange->icon().isNull());
  EXPECT_EQ(form.pushButton_warningContentChange->toolTip(), "Content changed");
  EXPECT_FALSE(form.pushButton_delete->isEnabled());
  EXPECT_FALSE(form.label_5->isEnabled());
  EXPECT_FALSE(form.comboBox_cpxState->isEnabled());
  for (QLineEdit* grey : {form.lineEdit_aliasOrvixId, form.lineEdit_cpxOrvixId, form.lineEdit_cpxShortName}) {
    EXPECT_TRUE(grey->isReadOnly()) << grey->objectName().toStdString();
    EXPECT_EQ(grey->styleSheet(), "background-color: rgb(230, 230, 230);");
  }
  EXPECT_FALSE(form.lineEdit_aliasName->isReadOnly());
  EXPECT_EQ(form.groupBox_2->title(), "Complex Molecule Component States");
  EXPECT_EQ(form.label_2->text(), "Complex TessID:");
  EXPECT_EQ(form.label->text(), "Species TessID:");

  EXPECT_EQ(page->objectName(), "CpaEditClass");
  EXPECT_TRUE(widget<QWidget>("widget_left")->isHidden());
  EXPECT_FALSE(widget<QWidget>("widget_left")->isEnabled());
  EXPECT_TRUE(button("pushButton_saveAndBack")->isHidden());
  EXPECT_TRUE(button("pushButton_warningContentChange")->isHidden());
  auto* combo = widget<QComboBox>("comboBox_cpxState");
  // Without a species the state box holds a single entry, and it is disabled. The load test shows
  // that it stays disabled even when it is filled.
  EXPECT_EQ(combo->count(), 1);
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(page->getTreeModel()->horizontalHeaderItem(0)->text(), "Complex Structure");
  EXPECT_EQ(page->getTreeModel()->horizontalHeaderItem(1)->text(), "State");
  // The window tests use this conversion to tell an alias page from the other pages, where a null
  // result means another kind.
  EXPECT_EQ(page->toCpaEdit(), page.get());
}

TEST_F(CpaEditPage, ANewAliasStartsOpenAndOneInactiveStateSavesOneRow) {
  page->newCpa(cpxAB);
  EXPECT_EQ(line("lineEdit_cpxOrvixId")->text(), cpxAB);
  EXPECT_EQ(line("lineEdit_cpxShortName")->text(), "AB");
  EXPECT_TRUE(line("lineEdit_aliasOrvixId")->text().isEmpty());
  EXPECT_FALSE(button("pushButton_delete")->isEnabled());
  EXPECT_TRUE(page->containsCpx(cpxAB));
  // The tree: root, two molecules, their components and every state open.
  QStandardItem* root = page->getTreeModel()->item(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(), "Complex");
  ASSERT_EQ(root->rowCount(), 2);
  EXPECT_EQ(root->child(0)->text(), "Molecule 1: A");
  EXPECT_EQ(root->child(1)->text(), "Molecule 2: B");
  ASSERT_NE(cellU(), nullptr);
  ASSERT_NE(cellP(), nullptr);
  ASSERT_NE(cellX(), nullptr);
  for (QStandardItem* cell : {cellU(), cellP(), cellX()}) {
    EXPECT_EQ(cell->text(), "Don't care");
    EXPECT_TRUE(cell->isEditable());
  }
  EXPECT_FALSE(root->child(0)->isEditable());
  // The pattern of a species with everything open is not an empty string: the molecules and
  // components are still listed, each with an empty state list. It can therefore be stored and
  // looked up like any other.
  EXPECT_EQ(page->getSdcCpx()->getAliasMcpStateCode(), code("", ""));

  // Typing into a new alias never marks it changed.
  typeInto(line("lineEdit_aliasName"), "typed");
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  EXPECT_FALSE(page->isContentChanged());

  // Changing the text of the item is enough to drive the page. The pattern, the tag in the drawing
  // and the alias lookup have all followed by the time setText returns, which is why the next
  // lines can check them without running the event loop.
  cellU()->setText("Inactive");
  // A state change shows the alias of the new pattern: none, so the name goes.
  EXPECT_TRUE(line("lineEdit_aliasName")->text().isEmpty());
  TesRectItemMcpSticky* tagU = page->getSdcCpx()->getListSdcMol().first()->getListSdcMcp().first()
                                   ->getTesEllipseItemMcp()->getTesRectItemMcpSticky("u");
  ASSERT_NE(tagU, nullptr);
  // Mode 1 is the inactive one, so the drawing agrees with the text in the tree.
  EXPECT_EQ(tagU->getStateMode(), 1);

  button("pushButton_save")->click();
  const QList<QStringList> rows = aliasRows();
  ASSERT_EQ(rows.size(), 1);
  // The id is made during the save and cannot be known beforehand, so only its configured prefix
  // is checked here, and the value is then used for the checks below.
  const QString id = rows[0][0];
  EXPECT_TRUE(id.startsWith(tes::getProperty("cpx_alias_tag_orvix"))) << id.toStdString();
  EXPECT_EQ(rows[0][1], id);  // unnamed: named by its id
  EXPECT_EQ(rows[0][2], cpxAB);
  EXPECT_EQ(rows[0][3], "");
  EXPECT_EQ(rows[0][4], code("u(-)", ""));
  // Compact: no line breaks or indentation between the elements.
  EXPECT_FALSE(rows[0][4].contains(QRegularExpression(">\\s|\\s<|[\\r\\n\\t]"))) << rows[0][4].toStdString();
  EXPECT_EQ(line("lineEdit_aliasOrvixId")->text(), id);
  EXPECT_EQ(line("lineEdit_aliasName")->text(), id);
  EXPECT_TRUE(button("pushButton_delete")->isEnabled());
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  // Saving also puts an icon for the new alias into the shared cache under its id. The deletion
  // test checks the opposite, that the entry goes.
  EXPECT_TRUE(Tes::iconCache.contains(id));
  EXPECT_TRUE(prompter.messages().isEmpty());

  // Once stored, an edit marks the page.
  typeInto(line("lineEdit_aliasName"), "A off");
  EXPECT_EQ(button("pushButton_save")->text(), "Save*");
  EXPECT_EQ(button("pushButton_save")->toolTip(), "There is unsaved content in this window");
  EXPECT_TRUE(page->isContentChanged());
  EXPECT_TRUE(page->saveData(true));
  // A second save from the same page updates the stored row. Still one row, now with the new name,
  // shows that the page kept the id from the first save.
  EXPECT_EQ(aliasRows().size(), 1);
  EXPECT_EQ(aliasRows()[0][1], "A off");
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  EXPECT_TRUE(button("pushButton_save")->toolTip().isEmpty());

  // Emptying the name is an edit too; the save names the alias by its id again.
  typeInto(line("lineEdit_aliasName"), "");
  EXPECT_EQ(button("pushButton_save")->text(), "Save*");
  EXPECT_TRUE(page->isContentChanged());
  EXPECT_TRUE(page->saveData(true));
  EXPECT_EQ(aliasRows()[0][1], id);
}

TEST_F(CpaEditPage, AStateCellLeftOnDontCareStaysDontCare) {
  page->newCpa(cpxAB);
  page->show();
  auto* view = stateTree();
  const QModelIndex index = cellU()->index();
  view->setCurrentIndex(index);
  // The view creates the delegate's editor as a child of its viewport, which is where the next
  // line finds it.
  view->edit(index);
  auto* editor = view->viewport()->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  // The editor writes "Don't Care" with a capital C while the cell shows "Don't care". This
  // difference lets the check after the closing see that nothing was written back: a write would
  // have changed the spelling.
  EXPECT_EQ(editor->currentText(), "Don't Care");
  // Closing the editor without a pick writes nothing back.
  QMetaObject::invokeMethod(view->itemDelegateForColumn(1), "commitData", Q_ARG(QWidget*, editor));
  QMetaObject::invokeMethod(view->itemDelegateForColumn(1), "closeEditor", Q_ARG(QWidget*, editor));
  EXPECT_EQ(cellU()->text(), "Don't care");
  EXPECT_EQ(page->getSdcCpx()->getAliasMcpStateCode(), code("", ""));

  // A pick is written at once and changes the pattern.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(view->viewport()->findChild<QComboBox*>(), nullptr);
  view->edit(index);
  editor = view->viewport()->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  // No commitData is sent this time, so the new cell text shows that the delegate writes by itself
  // as soon as the choice changes.
  editor->setCurrentText("Inactive");
  EXPECT_EQ(cellU()->text(), "Inactive");
  EXPECT_EQ(page->getSdcCpx()->getAliasMcpStateCode(), code("u(-)", ""));
}

TEST_F(CpaEditPage, EachPatternShowsItsStoredAliasOrABlankNewOne) {
  // The rows go straight into the database, not through the page, so the page can know them only
  // by looking them up. Both carry the complex state "closed" and differ in the pattern alone.
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "closed", code("u(-)", ""), "u is off"));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "x off", cpxAB, "closed", code("", "x(-)"), ""));
  page->loadCpa("cpa-000101");
  EXPECT_EQ(line("lineEdit_aliasOrvixId")->text(), "cpa-000101");
  EXPECT_EQ(line("lineEdit_aliasName")->text(), "A off");
  EXPECT_EQ(widget<QTextEdit>("textEdit_annotation")->toPlainText(), "u is off");
  EXPECT_TRUE(button("pushButton_delete")->isEnabled());
  EXPECT_EQ(cellU()->text(), "Inactive");
  EXPECT_EQ(cellP()->text(), "Don't care");  // trailing open states are not stored
  EXPECT_EQ(cellX()->text(), "Don't care");
  auto* combo = widget<QComboBox>("comboBox_cpxState");
  // One entry more than the two states of the species, the same extra entry that an empty page
  // has.
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "closed");
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(button("pushButton_save")->text(), "Save");
  EXPECT_FALSE(page->isContentChanged());

  const QString ka = "Molecule Component 1: ka", kb = "Molecule Component 1: kb";
  struct Step {
    QString component;
    const char* state;
    const char* mode;
    const char* id;
    const char* name;
  };
  // The steps build on each other, since each one changes a single state of the pattern left by
  // the one before. Step two opens u again so that step three gives exactly "x inactive, all else
  // open", the pattern of cpa-000102. Without it, u would still be active and no alias would
  // match.
  const Step steps[] = {
      {ka, "u", "Active", "", ""},                // no alias has u active
      {ka, "u", "Don't Care", "", ""},            // all open in "closed": none
      {kb, "x", "Inactive", "cpa-000102", "x off"},
      {kb, "x", "Don't Care", "", ""},
      {ka, "u", "Inactive", "cpa-000101", "A off"},  // back to the loaded pattern
  };
  for (const Step& step : steps) {
    QStandardItem* cell = stateCell(step.component, step.state);
    ASSERT_NE(cell, nullptr);
    cell->setText(step.mode);
    EXPECT_EQ(line("lineEdit_aliasOrvixId")->text(), step.id) << step.mode;
    EXPECT_EQ(line("lineEdit_aliasName")->text(), step.name) << step.mode;
    // The id is kept on the complex as well as in the line edit, and both have to follow each
    // step, including back to empty.
    EXPECT_EQ(page->getSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), step.id);
    EXPECT_EQ(button("pushButton_delete")->isEnabled(), !QString(step.id).isEmpty());
    // Moving to another pattern is a lookup and not an edit, so the page stays unmarked even
    // though the name and id fields change.
    EXPECT_FALSE(page->isContentChanged());
  }
  // A state text other than the two exact ones reads as active.
  cellU()->setText("inactive");
  EXPECT_EQ(page->getSdcCpx()->getAliasMcpStateCode(), code("u", ""));
  // None of the changes above has stored anything: the table still holds the two rows from the
  // start.
  EXPECT_EQ(aliasRows().size(), 2);
}

TEST_F(CpaEditPage, ComponentTagsThatDoNotLineUpShowTheStateOpen) {
  // p is tagged where u is expected: neither tag names its state.
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "odd", cpxAB, "", code("p(-);u", "x"), ""));
  // Tags are compared place by place. The first place belongs to u but holds "p(-)", the second
  // belongs to p but holds "u", so both states are shown open instead of being matched by name.
  page->loadCpa("cpa-000101");
  EXPECT_EQ(cellU()->text(), "Don't care");
  EXPECT_EQ(cellP()->text(), "Don't care");
  // The bare "x" stands in its right place and reads as active, so the mismatch in one component
  // does not spread to the other.
  EXPECT_EQ(cellX()->text(), "Active");
}

TEST_F(CpaEditPage, APatternStoredMeanwhileAsksWhichInformationToUseEvenWhenSilent) {
  struct Case {
    const char* label;
    std::function<int(QDialog&)> answer;
    bool saved;
    const char* storedName;
    const char* storedAnnotation;
  };
  // Closing the dialog ends in the result 0, which is none of its buttons, and the page treats it
  // like No: the save goes on with the typed texts. Only Cancel stops the save.
  const Case cases[] = {
      {"yes", press("pushButton_yes"), true, "stored", "stored note"},
      {"no", press("pushButton_no"), true, "typed", "typed note"},
      {"closed", [](QDialog& d) { d.reject(); return d.result(); }, true, "typed", "typed note"},
      {"cancel", press("pushButton_cancel"), false, "stored", "stored note"},
  };
  for (const Case& c : cases) {
    model.exec("delete from cpxAlias");
    // The page looks for an alias of the pattern at this moment and finds none, so it takes the
    // alias as new. The row inserted below must come after this call, or the page would simply
    // show it.
    page->newCpa(cpxAB);
    typeInto(line("lineEdit_aliasName"), "typed");
    widget<QTextEdit>("textEdit_annotation")->setPlainText("typed note");
    // Another page stores the same pattern after this one looked it up.
    ASSERT_TRUE(db().cpaInsert("cpa-000200", "stored", cpxAB, "", code("", ""), "stored note"));
    QString shown;
    // The answer runs inside saveData, while the local it captures by reference is still alive. It
    // reads the name before pressing a button, so the text is taken from the dialog while it is
    // open.
    prompter.answerDialog([&shown, answer = c.answer](QDialog& dialog) {
      shown = dialog.findChild<QLineEdit*>("lineEdit_cpaName")->text();
      return answer(dialog);
    });
    // The argument true means silent, yet the dialog appears all the same, because going on
    // without an answer would mean choosing between two sets of texts.
    EXPECT_EQ(page->saveData(true), c.saved) << c.label;
    EXPECT_EQ(prompter.dialogs().last(), "CpaInfoDialog") << c.label;
    EXPECT_EQ(shown, "stored") << c.label;
    const QList<QStringList> rows = aliasRows();
    // A single row under the stored id shows that the save takes over the existing alias instead
    // of adding a second one with the same pattern.
    ASSERT_EQ(rows.size(), 1) << c.label;
    EXPECT_EQ(rows[0][0], "cpa-000200") << c.label;
    EXPECT_EQ(rows[0][1], c.storedName) << c.label;
    EXPECT_EQ(rows[0][5], c.storedAnnotation) << c.label;
    // After Cancel the page has not taken over the stored alias either: it stays a new one without
    // an id.
    EXPECT_EQ(line("lineEdit_aliasOrvixId")->text(), c.saved ? "cpa-000200" : "") << c.label;
  }
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(CpaEditPage, ANameOfAnotherAliasIsRefusedItsOwnNameIsKept) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "", code("u(-)", ""), ""));
  page->newCpa(cpxAB);
  typeInto(line("lineEdit_aliasName"), "A off");
  // The typed alias has an all-open pattern and the stored one has u inactive, so the patterns do
  // not collide and the refusal comes from the name alone.
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Information);
  EXPECT_TRUE(prompter.messages()[0].title.isEmpty());
  EXPECT_EQ(prompter.lastText(),
            "Complex name 'A off' has already been used, please define a new one and save again.");
  EXPECT_EQ(aliasRows().size(), 1);
  EXPECT_TRUE(line("lineEdit_aliasOrvixId")->text().isEmpty());
  // The refused name stays in the field, so the user can correct it instead of typing it again.
  EXPECT_EQ(line("lineEdit_aliasName")->text(), "A off");
  // Silent: refused without a word.
  EXPECT_FALSE(page->saveData(true));
  EXPECT_EQ(prompter.messages().size(), 1);

  page->loadCpa("cpa-000101");
  // The page now shows the alias that owns the name. The check leaves out the alias's own row, or
  // no stored alias could be saved again under its name.
  EXPECT_TRUE(page->saveData(false));
  EXPECT_EQ(aliasRows().size(), 1);
  EXPECT_EQ(prompter.messages().size(), 1);
}

// A name that differs from another alias's only in how its characters are
// composed shows alike everywhere: it is refused as the same name is.
TEST_F(CpaEditPage, ANameComposedOtherwiseThanAnotherAliassIsRefused) {
  // The stored name has the accented letter as one character, the typed one as "e" followed by a
  // combining accent. They are 5 and 7 characters long, so a plain string comparison would call
  // them different.
  ASSERT_TRUE(db().cpaInsert("cpa-000101", QString::fromUtf8("A \u00E9t\u00E9"), cpxAB, "", code("u(-)", ""), ""));
  page->newCpa(cpxAB);
  const QString typed = QString::fromUtf8("A e\u0301te\u0301");
  typeInto(line("lineEdit_aliasName"), typed);
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.lastText(),
            QStringLiteral("Complex name '%1' has already been used, please define a new one and save again.").arg(typed));
  EXPECT_EQ(aliasRows().size(), 1);
}

TEST_F(CpaEditPage, DeletingAsksFirstAndAUsedAliasGoesThroughItsRelatedItems) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "", code("u(-)", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "x off", cpxAB, "", code("", "x(-)"), ""));
  // The alias gets an icon row in the database and an entry in the cache, so the test can see that
  // a deletion clears both.
  ASSERT_TRUE(model.exec("insert into iconImage (orvixId, tesType, size) values ('cpa-000101', 'cpa', '20x15')"));
  Tes::insertIconCache("cpa-000101", QPixmap(4, 4));

  // An unused alias: the confirmation, No keeps it.
  page->loadCpa("cpa-000101");
  // The answer is queued before the click, because the question is asked and answered while the
  // click is still being handled.
  prompter.answerButtons({Prompter::No});
  button("pushButton_delete")->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.text, "*** Deletion Confirmation ***");
  EXPECT_EQ(question.informativeText, "Do you want to delete complex 'A off' ?");
  EXPECT_EQ(question.buttons, Prompter::Yes | Prompter::No);
  // No is the default, so pressing Enter by habit does not delete anything.
  EXPECT_EQ(question.defaultButton, Prompter::No);
  EXPECT_EQ(aliasRows().size(), 2);
  EXPECT_EQ(line("lineEdit_aliasOrvixId")->text(), "cpa-000101");

  prompter.answerButtons({Prompter::Yes});
  button("pushButton_delete")->click();
  EXPECT_EQ(aliasRows().size(), 1);
  EXPECT_EQ(model.rowCount("iconImage"), 0);
  EXPECT_FALSE(Tes::iconCache.contains("cpa-000101"));
  EXPECT_TRUE(line("lineEdit_aliasOrvixId")->text().isEmpty());
  // After the deletion the page holds no species any more, not just no alias, so nothing on it
  // still refers to the deleted row.
  EXPECT_TRUE(page->getSdcCpx()->getListSdcMol().isEmpty());

  // A used alias: the related-item check instead of the box.
  ASSERT_TRUE(model.exec("insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
                         "('trn-000002', 'back', 'cpa-000102', 'cpa-000102')"));
  page->loadCpa("cpa-000102");
  button("pushButton_delete")->click();  // no answer: the check is rejected
  EXPECT_EQ(prompter.dialogs().last(), "CpaRelatedItemCheck");
  // Still the two messages from the unused alias, its No and its Yes, so the related-item check
  // stands in place of the question and does not follow it.
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(aliasRows().size(), 1);
  EXPECT_EQ(model.rowCount("trn"), 1);

  // Yes in the check deletes the alias together with the rule that uses it, again without a
  // further question.
  prompter.answerDialog(press("pushButton_yes"));
  button("pushButton_delete")->click();
  EXPECT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(aliasRows().size(), 0);
  EXPECT_EQ(model.rowCount("trn"), 0);
}

TEST_F(CpaEditPage, TreeClicksHighlightTheMoleculeOrTheComponent) {
  page->newCpa(cpxAB);
  SdcMol* a = page->getSdcCpx()->getListSdcMol().first();
  SdcMcp* ka = a->getListSdcMcp().first();
  SdcMol* b = page->getSdcCpx()->getListSdcMol().last();
  auto* view = stateTree();
  QStandardItem* root = page->getTreeModel()->item(0);

  // The slot is called directly, as in the other tests, so what is checked is the highlighting
  // alone and not the view's handling of the mouse.
  page->on_treeView_clicked(root->child(1)->index());
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_FALSE(a->isHighlighted());
  // Highlighting a molecule reaches its component too, whereas the component click below leaves
  // the molecule itself unlit.
  EXPECT_TRUE(b->getListSdcMcp().first()->getTesEllipseItemMcp()->isHighlighted());
  page->on_treeView_clicked(cellU()->index());  // a state row stands for its component
  EXPECT_TRUE(ka->getTesEllipseItemMcp()->isHighlighted());
  EXPECT_FALSE(a->isHighlighted());
  EXPECT_FALSE(b->isHighlighted());
  // The root row stands for no molecule or component, so clicking it only takes the last highlight
  // away.
  page->on_treeView_clicked(root->index());
  EXPECT_FALSE(ka->getTesEllipseItemMcp()->isHighlighted());
  // The direct slot calls above select nothing in the view. A row is selected here first, since
  // otherwise the empty selection after the signal would prove nothing.
  view->setCurrentIndex(root->index());
  emit page->getScene()->noGItemClicked();
  EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(CpaEditPage, TheMainWindowMakesTheAliasPageAndTheSummaryOpensAliasesInIt) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "", code("u(-)", ""), ""));
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  openInMainWindow(summaryOpenRequest("cpa;cpa-000101", &db()));
  // This is the window's own page, separate from the fixture's, which is not involved in this
  // test.
  CpaEdit* shown = window->showCpaEdit();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->findChild<QLineEdit*>("lineEdit_aliasName")->text(), "A off");
  EXPECT_EQ(shown->getSideAlias()->treeModel()->rowCount() > 0, true);
}

TEST_F(CpaEditPage, ASpeciesSideListOpensItsAliasInTheAliasPage) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "", code("u(-)", ""), ""));
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  TesSideCpxAlias panel(4, nullptr);
  panel.loadCpx(cpxAB, 1);
  QStandardItem* complexes = panel.group("Complex");
  // The group is looked up by its heading and gives null when there is none, so it is checked
  // before its rows are counted.
  ASSERT_NE(complexes, nullptr);
  ASSERT_EQ(complexes->rowCount(), 1);
  panel.on_treeView_doubleClicked(complexes->child(0)->index());
  ASSERT_NE(window->getCurrentPage(), nullptr);
  // The conversion gives null for any other kind of page, so the check after it also proves that
  // the double click brought up the alias page.
  CpaEdit* shown = window->getCurrentPage()->toCpaEdit();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->findChild<QLineEdit*>("lineEdit_aliasOrvixId")->text(), "cpa-000101");
}

TEST_F(CpaEditPage, StartingARuleSavesTheAliasSilentlyFirst) {
  struct Case {
    const char* label;
    std::function<void(TesSideCpxAlias*)> start;
    int pageKey;
  };
  // Each case sends the signal that the side list gives when the user starts a rule, and names the
  // page that must then be in front.
  const Case cases[] = {
      {"transformation", [](TesSideCpxAlias* side) { emit side->signal_newTrn(3); }, TrnEditPage},
      {"association", [](TesSideCpxAlias* side) { emit side->signal_newCai(); }, CaiEditPage},
      {"dissociation", [](TesSideCpxAlias* side) { emit side->signal_newCad(); }, CadEditPage},
  };
  for (const Case& c : cases) {
    model.exec("delete from cpxAlias");
    page->newCpa(cpxAB);
    // The table has just been emptied and x is switched off, so the pattern has no stored alias.
    // The one row found afterwards can only come from the save that runs before the rule page is
    // opened.
    cellX()->setText("Inactive");
    c.start(page->getSideAlias());
    ASSERT_EQ(aliasRows().size(), 1) << c.label;
    EXPECT_EQ(aliasRows()[0][4], code("", "x(-)")) << c.label;
    EXPECT_EQ(window->getCurrentPage(), window->page(c.pageKey)) << c.label;
  }
  // The cast holds because this test leaves the harness's page factory in place, whose pages are
  // of this type and count the calls made to them.
  auto* trn = static_cast<tes::test::FakePage*>(window->page(TrnEditPage));
  EXPECT_EQ(trn->clears, 1);
  auto* cai = static_cast<tes::test::FakePage*>(window->page(CaiEditPage));
  EXPECT_EQ(cai->refreshes, 1);

  // A save that fails starts nothing.
  ASSERT_TRUE(db().cpaInsert("cpa-000300", "taken", cpxAB, "", code("u(-)", ""), ""));
  page->newCpa(cpxAB);
  typeInto(line("lineEdit_aliasName"), "taken");
  // The last case above left the dissociation page in front. Without going home first, the check
  // below would fail even when the signal had opened nothing.
  window->showHome();
  emit page->getSideAlias()->signal_newCad();
  EXPECT_NE(window->getCurrentPage(), window->page(CadEditPage));
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(CpaEditPage, NewTransformationPutsTheSavedAliasOnTheChosenSideOfTheRealPage) {
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  // Relation 3 puts the alias on the "from" side and 4 on the "to" side. The window and its
  // factory stay the same for both, so the second pass also shows that the "from" alias of the
  // first is not carried over.
  for (int relation : {3, 4}) {
    SCOPED_TRACE(relation);
    model.exec("delete from cpxAlias");
    page->newCpa(cpxAB);
    cellX()->setText("Inactive");
    emit page->getSideAlias()->signal_newTrn(relation);
    ASSERT_EQ(aliasRows().size(), 1);
    // Each pass deletes the aliases and saves a new one, so the expected id has to be read from
    // the table every time.
    const QString aliasId = aliasRows()[0][0];
    TesWidget* trn = window->getCurrentPage();
    ASSERT_NE(trn, nullptr);
    ASSERT_NE(trn->toTrnEdit(), nullptr);
    const char* filled = relation == 3 ? "lineEdit_fromAliasId" : "lineEdit_toAliasId";
    const char* empty = relation == 3 ? "lineEdit_toAliasId" : "lineEdit_fromAliasId";
    EXPECT_EQ(trn->findChild<QLineEdit*>(filled)->text(), aliasId);
    EXPECT_EQ(trn->findChild<QLineEdit*>(empty)->text(), "");
  }
}

TEST_F(CpaEditPage, TheSelectionDialogPreviewsADrawnAlias) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "", code("u(-)", ""), ""));
  ASSERT_TRUE(db().cpaInsert("cpa-000102", "x off", cpxAB, "", code("", "x(-)"), ""));
  CpaSelectDialog dialog(cpxAB, db().cpxGetCpaOrvixIds(cpxAB), "cpa-000102");
  // In contrast to the rows without a drawing in the dialog tests, this species was saved with its
  // graphics, so the preview scene and the row icons have something to show.
  EXPECT_FALSE(dialog.getScene()->items().isEmpty());
  EXPECT_FALSE(dialog.getModel()->item(0, 0)->icon().isNull());
  dialog.resize(391, 497);
  dialog.show();
  // A window shown a moment ago may not be on the screen yet, so the picture is taken only after
  // the window system has exposed it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(screenshot(dialog, "cpa_select_dialog").isEmpty());
  CpaInfoDialog info("cpa-000101");
  info.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
  EXPECT_FALSE(screenshot(info, "cpa_info_dialog").isEmpty());
}

TEST_F(CpaEditPage, ScreenshotOfAStoredAlias) {
  ASSERT_TRUE(db().cpaInsert("cpa-000101", "A off", cpxAB, "closed", code("u(-)", ""), "u is switched off"));
  // As the main window does: the page is shown, then loaded.
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  page->loadCpa("cpa-000101");
  // Clicking the state row highlights its component, so the picture includes a highlighted one.
  page->on_treeView_clicked(cellU()->index());
  EXPECT_FALSE(screenshot(*page, "cpa_edit").isEmpty());
}

}  // namespace
