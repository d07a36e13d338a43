/*
 * Runs the alias side panel and its dialog for new entries against a small database, checking the
 * tree, the buttons, the deletion prompt and the signals. The fixture inserts the rows before each
 * test; a panel is then built with a type number, 4 for a species or 13 for an alias, and loadCpx
 * must get an id of that same kind. A scripted prompter answers message boxes and dialogs, so the
 * answer or handler has to be in place before the click that opens one. Widgets and groups are
 * looked up by name, so renaming one breaks these tests at run time, not at compile time.
 */
#include "modeler/browser/tes_side_cpx_alias.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeler/tests/installed_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_side_cpx_alias_dialog_new.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/settings_sandbox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using tes::Prompter;

// Species AB (one bond) with aliases "AB" and "AB*", species A without bonds
// with alias "A"; a transformation AB -> AB*, an association A + A -> AB,
// a dissociation AB -> A + A.
class AliasPanel : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the inserts below run on its model.
    tes::test::InstalledModelDbTest::SetUp();
    // Rows come before the rows that name their ids: species, then bond and aliases, then the
    // rules. The association names cpa-000003 for both components, which lets a test see that a
    // rule using an alias twice is listed once.
    const char* statements[] = {
        "insert into cpx (orvixId, shortName) values ('cps-000001', 'AB')",
        "insert into cpx (orvixId, shortName) values ('cps-000002', 'A')",
        "insert into cpxBstBst (cpxOrvixId, bst1OrvixId, bst2OrvixId) values ('cps-000001', 'bst-a', 'bst-b')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000001', 'AB', 'cps-000001')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000002', 'AB*', 'cps-000001')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000003', 'A', 'cps-000002')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000001', 'activate', 'cpa-000001', 'cpa-000002')",
        "insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAliasResultOrvixId) values "
        "('cpi-000001', 'bind', 'cpa-000003', 'cpa-000003', 'cpa-000001')",
        "insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, cpxAliasR2OrvixId) values "
        "('cad-000001', 'split <b>', 'cpa-000001', 'cpa-000003', 'cpa-000003')",
    };
    // A failed insert is fatal here, and googletest then skips the test body instead of running it
    // on half the data.
    for (const char* sql : statements) ASSERT_TRUE(model.exec(sql)) << sql;
  }

  // Group and entry texts, indented by depth.
  QStringList tree(TesSideCpxAlias& panel) {
    QStringList lines;
    // A std::function, because the lambda calls itself through the captured variable. Two spaces
    // per level: "bind" under "As Result" under "Association" is at depth 2 and gets four.
    std::function<void(QStandardItem*, int)> walk = [&](QStandardItem* item, int depth) {
      lines << QString(depth * 2, ' ') + item->text();
      for (int r = 0; r < item->rowCount(); ++r) walk(item->child(r), depth + 1);
    };
    for (int r = 0; r < panel.treeModel()->rowCount(); ++r) walk(panel.treeModel()->item(r), 0);
    return lines;
  }

  // As a member it exists before SetUp runs and lasts for the whole test, so the panels never meet
  // the user's own settings.
  tes::test::SettingsSandbox settings;
};

TEST_F(AliasPanel, ASpeciesListsItsAliasesAndRulesByRoleATransformationOnce) {
  // Has to exist before the panel, or warnings given while the panel is constructed would be
  // missed.
  tes::test::DiagnosticCapture capture;
  TesSideCpxAlias panel(4, nullptr);
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  EXPECT_EQ(tree(panel), QStringList({"Complex", "Transformation", "Association", "  As Component", "  As Result",
                                      "Dissociation", "  As Source", "  As Fragment"}));
  panel.loadCpx("cps-000001", 1);
  // "activate" leads from AB to AB*, both aliases of this species, yet it appears once. "bind" is
  // under "As Result" only, since its components are the alias of species A.
  EXPECT_EQ(tree(panel), QStringList({"Complex", "  AB", "  AB*", "Transformation", "  activate", "Association",
                                      "  As Component", "  As Result", "    bind", "Dissociation", "  As Source",
                                      "    split <b>", "  As Fragment"}));
  // No drawing was passed, and the database holds one bond row for this species.
  EXPECT_TRUE(panel.isDissociable());
  EXPECT_TRUE(panel.group("Dissociation")->isSelectable());
  EXPECT_FALSE(panel.group("As Source")->isSelectable());
  EXPECT_TRUE(panel.findChild<QPushButton*>("pushButton_new")->isEnabled());

  // Switching the combo box to row 0 replaces names by ids without another loadCpx; the order of
  // the entries stays.
  panel.on_comboBox_activated(0);
  EXPECT_EQ(panel.group("Complex")->child(0)->text(), "cpa-000001");
  EXPECT_EQ(panel.group("Transformation")->child(0)->text(), "trn-000001");

  // The species without bonds cannot be split.
  panel.loadCpx("cps-000002", 1);
  // The same panel answered true for the species before, so each load has to work this out afresh.
  EXPECT_FALSE(panel.isDissociable());
  EXPECT_FALSE(panel.group("Dissociation")->isSelectable());
  panel.loadCpx("", 1);  // ignored
  EXPECT_EQ(panel.group("Complex")->child(0)->text(), "A");
}

TEST_F(AliasPanel, AnAliasPanelListsItsOwnRoles) {
  TesSideCpxAlias panel(13, nullptr);
  panel.loadCpx("cpa-000003", 1);
  // The alias is both components of "bind" and both fragments of "split <b>", but each rule has
  // one entry per role.
  EXPECT_EQ(tree(panel), QStringList({"Transformation", "  As From", "  As To", "Association", "  As Component",
                                      "    bind", "  As Result", "Dissociation", "  As Source", "  As Fragment",
                                      "    split <b>"}));
  EXPECT_FALSE(panel.isDissociable());  // its species has no bond
}

TEST_F(AliasPanel, OnlyRingBondsMakeTheSpeciesUnsplittable) {
  TesScene scene;
  tes::test::ComplexDrawing draw(scene);
  SdcCpx ring;
  SdcMol* a = draw.addMolecule(ring, "mol-a", {0, 0}, {"a1", "a2"});
  SdcMol* b = draw.addMolecule(ring, "mol-b", {60, 0}, {"b1", "b2"});
  SdcMol* c = draw.addMolecule(ring, "mol-c", {30, 60}, {"c1", "c2"});
  // Three bonds close a triangle: with any one cut, the other two still hold all three molecules
  // together, so no single bond splits the species.
  draw.bond(ring, a, "a1", b, "b1");
  draw.bond(ring, b, "b2", c, "c1");
  draw.bond(ring, c, "c2", a, "a2");
  ASSERT_FALSE(ring.hasSplittableSdcBstBstCpx());

  // The database row alone made cps-000001 dissociable in the first test; here the drawing handed
  // to the panel overrules it.
  TesSideCpxAlias panel(4, &ring);
  panel.loadCpx("cps-000001", 1);
  EXPECT_FALSE(panel.isDissociable());
  EXPECT_FALSE(panel.group("Dissociation")->isSelectable());

  // The dialog then offers no dissociation, and asking for one falls back.
  tes::test::ScriptedPrompter prompter;
  // Both start opposite to the expected values, so a handler that never ran would fail the test.
  bool cadEnabled = true;
  bool cpaChecked = false;
  prompter.setDialogHandler([&](QDialog& dialog) {
    cadEnabled = dialog.findChild<QRadioButton*>("radioButton_newCad")->isEnabled();
    cpaChecked = dialog.findChild<QRadioButton*>("radioButton_newCpa")->isChecked();
    return 0;
  });
  panel.treeView()->setCurrentIndex(panel.group("Dissociation")->index());
  panel.findChild<QPushButton*>("pushButton_new")->click();
  ASSERT_EQ(prompter.dialogs(), QStringList{"TesSideCpxAliasDialogNew"});
  EXPECT_FALSE(cadEnabled);
  EXPECT_TRUE(cpaChecked);
}

TEST_F(AliasPanel, DeletingADissociationAsksWithItsNameAndReloadsByName) {
  tes::test::ScriptedPrompter prompter;
  TesSideCpxAlias panel(4, nullptr);
  panel.loadCpx("cps-000001", 0);
  QStandardItem* entry = panel.group("As Source")->child(0);
  panel.treeView()->setCurrentIndex(entry->index());
  // Setting the current index does not emit clicked, so the slot that enables the button is called
  // by hand.
  panel.on_treeView_clicked(entry->index());
  EXPECT_TRUE(panel.findChild<QPushButton*>("pushButton_remove")->isEnabled());

  prompter.answerButtons({Prompter::No});
  panel.findChild<QPushButton*>("pushButton_remove")->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.text, "*** Deletion Confirmation ***");
  EXPECT_EQ(question.informativeText, "Do you want to delete complex dissociation 'split <b>' ?");
  // The name contains "<b>", which a rich text message would take for a tag instead of showing it.
  EXPECT_TRUE(question.plainText);
  EXPECT_EQ(question.defaultButton, Prompter::No);
  EXPECT_EQ(model.rowCount("cad"), 1);

  prompter.answerButtons({Prompter::Yes});
  // Nothing is selected again: after the No, the entry is still current and the button still
  // enabled.
  panel.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(model.rowCount("cad"), 0);
  EXPECT_EQ(panel.group("As Source")->rowCount(), 0);
  EXPECT_EQ(panel.findChild<QComboBox*>("comboBox")->currentIndex(), 1);  // by name again
  EXPECT_EQ(panel.group("Complex")->child(0)->text(), "AB");

  // Removing an alias is the page's business: only a signal.
  QSignalSpy removeCpa(&panel, &TesSideCpxAlias::signal_removeCpa);
  EXPECT_FALSE(panel.findChild<QPushButton*>("pushButton_remove")->isEnabled());  // a reload disables it
  panel.treeView()->setCurrentIndex(panel.group("Complex")->child(1)->index());
  panel.on_treeView_clicked(panel.group("Complex")->child(1)->index());
  panel.findChild<QPushButton*>("pushButton_remove")->click();
  ASSERT_EQ(removeCpa.count(), 1);
  // The signal carries the alias id, although the tree shows the name "AB*".
  EXPECT_EQ(removeCpa.last().at(0).toString(), "cpa-000002");
  // A group item is neither removed nor edited.
  panel.treeView()->setCurrentIndex(panel.group("Complex")->index());
  panel.on_treeView_clicked(panel.group("Complex")->index());
  EXPECT_FALSE(panel.findChild<QPushButton*>("pushButton_remove")->isEnabled());
  // A disabled button ignores click(), so the slot is called directly to show that it also refuses
  // a group by itself.
  panel.on_pushButton_remove_clicked();
  EXPECT_EQ(removeCpa.count(), 1);
}

TEST_F(AliasPanel, CreateNewAnswersTheChosenCodeAndThePanelSignalsIt) {
  {
    TesSideCpxAliasDialogNew species(4, "cps-000001");
    EXPECT_EQ(species.windowTitle(), "Create New");
    EXPECT_EQ(species.findChild<QLineEdit*>("lineEdit_cpxShortName")->text(), "AB");
    EXPECT_TRUE(species.findChild<QLineEdit*>("lineEdit_cpxId")->isReadOnly());
    // The dialog is never shown, so isVisible() would be false for every child; isHidden() tells
    // which were hidden on purpose.
    EXPECT_TRUE(species.findChild<QLineEdit*>("lineEdit_cpaId")->isHidden());
    struct Case {
      const char* button;
      int code;
    };
    for (const Case& c : {Case{"radioButton_newTrnFrom", 3}, Case{"radioButton_newTrnTo", 4},
                          Case{"radioButton_newCai", 5}, Case{"radioButton_newCad", 6},
                          Case{"radioButton_newCpa", 2}}) {
      species.findChild<QRadioButton*>(c.button)->click();
      species.findChild<QPushButton*>("pushButton_create")->click();
      EXPECT_EQ(species.result(), c.code) << c.button;
    }
    // The last round left the result at 2, so the 0 must come from this click.
    species.findChild<QPushButton*>("pushButton_cancel")->click();
    EXPECT_EQ(species.result(), 0);
    // preselect takes other numbers than the result codes: 15 checks the association, whose code
    // is 5, while 4 checks the new alias, although code 4 means a transformation to this species.
    species.preselect(15);
    EXPECT_TRUE(species.findChild<QRadioButton*>("radioButton_newCai")->isChecked());
    species.preselect(4);
    EXPECT_TRUE(species.findChild<QRadioButton*>("radioButton_newCpa")->isChecked());
  }
  TesSideCpxAliasDialogNew alias(13, "cpa-000002");
  EXPECT_EQ(alias.findChild<QLineEdit*>("lineEdit_cpaName")->text(), "AB*");
  EXPECT_TRUE(alias.findChild<QRadioButton*>("radioButton_newCpa")->isHidden());
  EXPECT_TRUE(alias.findChild<QRadioButton*>("radioButton_newTrnFrom")->isChecked());
  // The code follows the checked button, before any click on create.
  EXPECT_EQ(alias.resultCode(), 3);

  // The panel turns codes into signals; a type-13 panel never asks for an alias.
  tes::test::ScriptedPrompter prompter;
  for (int type : {4, 13}) {
    TesSideCpxAlias panel(type, nullptr);
    panel.loadCpx(type == 4 ? "cps-000001" : "cpa-000001", 1);
    QSignalSpy newCpa(&panel, &TesSideCpxAlias::signal_newCpa);
    QSignalSpy newTrn(&panel, &TesSideCpxAlias::signal_newTrn);
    QSignalSpy newCai(&panel, &TesSideCpxAlias::signal_newCai);
    QSignalSpy newCad(&panel, &TesSideCpxAlias::signal_newCad);
    // Code 0 is a cancel and emits nothing. Codes 3 and 4 share signal_newTrn and are told apart
    // by its argument, hence two signals there and one each for 5 and 6.
    for (int code : {0, 2, 3, 4, 5, 6}) {
      prompter.setDialogHandler([code](QDialog&) { return code; });
      panel.findChild<QPushButton*>("pushButton_new")->click();
    }
    EXPECT_EQ(newCpa.count(), type == 4 ? 1 : 0) << type;
    ASSERT_EQ(newTrn.count(), 2);
    EXPECT_EQ(newTrn.at(0).at(0).toInt(), 3);
    EXPECT_EQ(newTrn.at(1).at(0).toInt(), 4);
    EXPECT_EQ(newCai.count(), 1);
    EXPECT_EQ(newCad.count(), 1);
  }
  tes::test::DiagnosticCapture capture;
  TesSideCpxAlias panel(4, nullptr);
  panel.loadCpx("cps-000001", 1);
  // 9 is none of the dialog's codes; the panel reports it with the slot's full signature, so
  // renaming the slot changes the expected text.
  prompter.setDialogHandler([](QDialog&) { return 9; });
  panel.findChild<QPushButton*>("pushButton_new")->click();
  EXPECT_TRUE(capture.contains("Error found at void TesSideCpxAlias::on_pushButton_new_clicked() "));
}

}  // namespace
