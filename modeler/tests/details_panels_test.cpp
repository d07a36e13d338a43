// The property panels of molecules, components, binding sites and
// interactions, driven through their widgets.
#include "modeler/details/tes_details_bst.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mli.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_scene_mol.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"
#include "common/testsupport/typed_number_field.h"

#include "ui_tes_details_bst.h"
#include "ui_tes_details_mcp.h"
#include "ui_tes_details_mli.h"
#include "ui_tes_details_mol.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

using tes::test::EditorPageTest;

// Drives the property panels through their widgets and checks two things side by side: what the
// form shows and what the shown entity stores. A test puts properties on an entity, hands it to a
// panel with setSdc, then clicks, types or picks entries and reads the properties back. The panel
// keeps a pointer to the entity, so edits land in the object the test holds. The molecule and
// component fixtures build their panel after the base SetUp, which installs the property resource
// and the model, and destroy it before the base TearDown takes the model away. The site and
// interaction tests make their panels locally.
class MoleculePanel : public EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    panel = std::make_unique<TesDetailsMol>(true, nullptr);
    // Both lists are filled before any molecule is shown, because the tests pick entries by exact
    // text and activateComboText answers false when the entry is not in the box.
    panel->setMolTypeList(tes::getPropertyList(QStringLiteral("molecule_types")));
    panel->setMolCategoryList(tes::getPropertyList(QStringLiteral("molecule_categories")));
    // Borrowed from the panel, so it must not be used after panel.reset().
    ui = panel->form();
  }
  void TearDown() override {
    panel.reset();
    EditorPageTest::TearDown();
  }
  // A freely diffusing molecule with this coefficient, shown in the panel.
  void showFreelyDiffusing(const QString& coefficient) {
    // Status and coefficient are written before setSdc, so the panel meets them as stored values
    // and not as edits.
    mol.setProperty(SdcKey::memAssocStatus, QStringLiteral("Freely Diffusing"));
    mol.setProperty(SdcKey::diffCoeff, coefficient);
    panel->setSdc(&mol);
  }

  // Declared before the panel, so it outlives the panel that points to it.
  SdcMol mol;
  std::unique_ptr<TesDetailsMol> panel;
  Ui::TesDetailsMolClass* ui = nullptr;
};

TEST_F(MoleculePanel, ReceptorMakesTheMoleculeMembraneAssociatedWithTheReceptorDefault) {
  showFreelyDiffusing(QStringLiteral("100"));
  // This emits the box's activated signals as a user's pick does; setting the current text alone
  // would not count as a choice.
  ASSERT_TRUE(activateComboText(ui->comboBox_molCategory, QStringLiteral("Receptor")));
  EXPECT_EQ(mol.getProperty(SdcKey::category), "Receptor");
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isChecked());
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Membrane Associated");
  EXPECT_FALSE(ui->radioButton_freelyDiffusing->isEnabled());
  EXPECT_FALSE(ui->radioButton_membraneAssociated->isEnabled());
  // 100 is the default of a freely diffusing molecule, so it counts as untouched and is swapped
  // for the receptor's 0.01. A value that is no default would stay.
  EXPECT_EQ(ui->lineEdit_molDiffCoeffs->text(), "0.01");
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "0.01");

  // Another category frees the radios; a coefficient at the receptor default follows.
  ASSERT_TRUE(activateComboText(ui->comboBox_molCategory, QStringLiteral("Kinase")));
  EXPECT_TRUE(ui->radioButton_freelyDiffusing->isEnabled());
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isEnabled());
  // Leaving Receptor unlocks the radios but does not bring back the earlier free state. The
  // molecule is still in the membrane, so 0.01 becomes the membrane default 0.1 and not 100.
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isChecked());
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "0.1");
  EXPECT_EQ(ui->lineEdit_molDiffCoeffs->text(), "0.1");
}

// A decimal comma is refused as it is typed, with the form to type; the text
// stays as typed (the save then names it), never read as another number.
TEST_F(MoleculePanel, ACommaTypedInTheCoefficientShowsTheFormToType) {
  showFreelyDiffusing(QStringLiteral("5"));
  panel->show();
  // "1,500" is the telling case: it could be taken for 1.5 or for 1500, so the field must refuse
  // it instead of choosing one.
  for (const char* text : {"1,5", "1,500", "0,5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(tes::test::typeNumber(ui->lineEdit_molDiffCoeffs, QString::fromLatin1(text), Qt::Key_Tab),
              tes::test::kDecimalHint);
    EXPECT_EQ(ui->lineEdit_molDiffCoeffs->text(), QString::fromLatin1(text));
    EXPECT_FALSE(ui->lineEdit_molDiffCoeffs->hasAcceptableInput());
  }
  // An empty answer means that no hint came up: the same number with a decimal point is accepted.
  EXPECT_EQ(tes::test::typeNumber(ui->lineEdit_molDiffCoeffs, QStringLiteral("1.5"), Qt::Key_Tab), QString());
  EXPECT_TRUE(ui->lineEdit_molDiffCoeffs->hasAcceptableInput());
}

// No diffusion coefficient is below 0: "-1" stays as typed with the bottom
// shown (the save then names it), never taken.
TEST_F(MoleculePanel, ACoefficientBelow0ShowsTheBottom) {
  showFreelyDiffusing(QStringLiteral("5"));
  panel->show();
  EXPECT_EQ(tes::test::typeNumber(ui->lineEdit_molDiffCoeffs, QStringLiteral("-1"), Qt::Key_Tab),
            tes::test::kBelowZeroHint);
  EXPECT_EQ(ui->lineEdit_molDiffCoeffs->text(), QStringLiteral("-1"));
  EXPECT_FALSE(ui->lineEdit_molDiffCoeffs->hasAcceptableInput());
  // The raw text reaches the molecule even though the field calls it unacceptable, so code that
  // reads diffCoeff cannot assume a valid number.
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), QStringLiteral("-1"));
}

// A coefficient is replaced on a category change when it equals a default. 5 is none, so it
// survives while the membrane status still switches.
TEST_F(MoleculePanel, ACoefficientOfTheUsersOwnStaysWhenTheCategoryChanges) {
  showFreelyDiffusing(QStringLiteral("5"));
  ASSERT_TRUE(activateComboText(ui->comboBox_molCategory, QStringLiteral("Receptor")));
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "5");
  EXPECT_EQ(ui->lineEdit_molDiffCoeffs->text(), "5");
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Membrane Associated");
}

TEST_F(MoleculePanel, FreelyDiffusingAfterReceptorShowsTheEmptyCategoryAndTheFreeDefault) {
  showFreelyDiffusing(QStringLiteral("100"));
  ASSERT_TRUE(activateComboText(ui->comboBox_molCategory, QStringLiteral("Kinase")));
  // With the category Kinase this click turns the free default 100 into the membrane default 0.1,
  // which the later click back has to recognise as a default.
  ui->radioButton_membraneAssociated->click();
  ASSERT_EQ(mol.getProperty(SdcKey::diffCoeff), "0.1");
  // Without the activated signal the box reads Receptor while the molecule keeps Kinase. That sets
  // up the mismatch that the next click has to resolve.
  ui->comboBox_molCategory->setCurrentText(QStringLiteral("Receptor"));  // shown, not chosen
  ui->radioButton_freelyDiffusing->click();
  EXPECT_EQ(ui->comboBox_molCategory->currentText(), "");
  // Emptying the box is a change of display only; the stored category is not overwritten by it.
  EXPECT_EQ(mol.getProperty(SdcKey::category), "Kinase");
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "100");
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Freely Diffusing");
}

// The molecule stays attached during clear, so the defaults are written into it. Category and
// reference are left as they were, which the test pins by giving both a value first.
TEST_F(MoleculePanel, ClearWritesTheDefaultsOfANewMolecule) {
  mol.setProperty(SdcKey::category, QStringLiteral("Kinase"));
  mol.setProperty(SdcKey::reference, QStringLiteral("P00533"));
  mol.setProperty(SdcKey::annotation, QStringLiteral("old note"));
  mol.setProperty(SdcKey::memAssocStatus, QStringLiteral("Membrane Associated"));
  panel->setSdc(&mol);
  panel->clear();
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "100");
  EXPECT_EQ(mol.getProperty(SdcKey::molType), "Small Molecule");
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Freely Diffusing");
  EXPECT_EQ(mol.getProperty(SdcKey::annotation), "");
  EXPECT_EQ(mol.getProperty(SdcKey::category), "Kinase");
  EXPECT_EQ(mol.getProperty(SdcKey::reference), "P00533");
  EXPECT_TRUE(ui->radioButton_freelyDiffusing->isChecked());
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isEnabled());
}

// A full name equal to the id counts as a placeholder and is dropped at the first key typed into
// the short name. With id mol-000007, the full name "mol-000007" becomes empty, while a real name
// stays.
TEST_F(MoleculePanel, TypingAShortNameEmptiesAFullNameThatRepeatsTheIdFirst) {
  struct Case {
    const char* fullName;
    const char* fullNameAfter;
  };
  for (const Case& c : {Case{"mol-000007", ""}, Case{"Epidermal growth factor receptor", "Epidermal growth factor receptor"}}) {
    SCOPED_TRACE(c.fullName);
    SdcMol entity;
    entity.setProperty(SdcKey::orvixId, QStringLiteral("mol-000007"));
    entity.setProperty(SdcKey::fullName, QString::fromUtf8(c.fullName));
    panel->setSdc(&entity);
    typeInto(ui->lineEdit_molShortName, QStringLiteral("E"));
    EXPECT_EQ(entity.getProperty(SdcKey::fullName), QString::fromUtf8(c.fullNameAfter));
    EXPECT_EQ(ui->lineEdit_molFullName->text(), QString::fromUtf8(c.fullNameAfter));
    EXPECT_EQ(entity.getProperty(SdcKey::shortName), "E");
    // The entity dies at the end of this pass, so the panel is pointed back at the fixture's
    // molecule first; otherwise it would keep a dangling pointer.
    panel->setSdc(&mol);
  }
}

TEST_F(MoleculePanel, ShowsAStoredMoleculeWithoutWritingBack) {
  mol.setProperty(SdcKey::molType, QStringLiteral("Enzyme"));  // not a type: shows the first
  mol.setProperty(SdcKey::category, QStringLiteral("GTPase"));
  mol.setProperty(SdcKey::memAssocStatus, QStringLiteral("Membrane Associated"));
  panel->setSdc(&mol);
  // The box falls back to its first entry, yet the stored "Enzyme" stays: showing a molecule must
  // not replace a type the list does not know.
  EXPECT_EQ(ui->comboBox_molType->currentText(), "Protein");
  EXPECT_EQ(mol.getProperty(SdcKey::molType), "Enzyme");
  EXPECT_EQ(ui->comboBox_molCategory->currentText(), "GTPase");
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isChecked());
  typeInto(ui->lineEdit_accession, QString());
  EXPECT_EQ(mol.getProperty(SdcKey::reference), "");
  panel->setSdc(nullptr);  // ignored: edits still reach the molecule
  typeInto(ui->lineEdit_molFullName, QStringLiteral("Ras"));
  EXPECT_EQ(mol.getProperty(SdcKey::fullName), "Ras");
}

// The membrane choice is open exactly when the panel is editable and the
// molecule is no receptor: after every show, read-only change and clear.
TEST_F(MoleculePanel, TheMembraneChoiceFollowsTheCategoryAndTheReadOnlyState) {
  struct Case {
    const char* category;
    const char* status;
    bool open;  // on an editable panel
  };
  const Case cases[] = {
      {"", "Freely Diffusing", true},
      {"Kinase", "Membrane Associated", true},
      {"Small Molecule", "Freely Diffusing", true},
      {"Receptor", "Membrane Associated", false},
      {"receptor", "Freely Diffusing", true},  // categories are exact texts
  };
  // Both radios must agree, and the step's name is traced so that a failure tells the step as well
  // as the category.
  const auto expectChoice = [&](bool open, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ui->radioButton_freelyDiffusing->isEnabled(), open);
    EXPECT_EQ(ui->radioButton_membraneAssociated->isEnabled(), open);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    SdcMol entity;
    entity.setProperty(SdcKey::category, QString::fromUtf8(c.category));
    entity.setProperty(SdcKey::memAssocStatus, QString::fromUtf8(c.status));
    panel->setReadOnly(false);
    panel->setSdc(&entity);
    expectChoice(c.open, "shown");
    panel->setReadOnly(true);
    expectChoice(false, "read-only");
    panel->setReadOnly(false);
    expectChoice(c.open, "editable again");
    // A read-only panel that shows the molecule again keeps the choice closed.
    panel->setReadOnly(true);
    panel->showSdc();
    expectChoice(false, "shown read-only");
    panel->setReadOnly(false);
    // A click on a closed choice changes nothing; on an open one it is taken.
    ui->radioButton_freelyDiffusing->click();
    // A disabled button ignores click(), so the Receptor row keeps "Membrane Associated". The
    // Kinase row also starts in the membrane, but its choice is open and it ends "Freely
    // Diffusing".
    EXPECT_EQ(entity.getProperty(SdcKey::memAssocStatus), c.open ? "Freely Diffusing" : "Membrane Associated");
    EXPECT_EQ(entity.getProperty(SdcKey::category), QString::fromUtf8(c.category));
    panel->setSdc(&mol);
  }
  // A read-only panel's clear leaves the choice closed; an editable one's opens it.
  panel->setReadOnly(true);
  // The loop left the panel on the fixture's molecule, which has no category, so here the
  // read-only state alone decides whether the choice is open.
  panel->clear();
  expectChoice(false, "cleared read-only");
  panel->setReadOnly(false);
  panel->clear();
  expectChoice(true, "cleared editable");
}

TEST_F(MoleculePanel, AReceptorIsNeverMadeFreelyDiffusing) {
  // Stored before the choice was locked: shown and kept as membrane associated.
  mol.setProperty(SdcKey::category, QStringLiteral("Receptor"));
  mol.setProperty(SdcKey::memAssocStatus, QStringLiteral("Freely Diffusing"));
  mol.setProperty(SdcKey::diffCoeff, QStringLiteral("0.01"));
  panel->setSdc(&mol);
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isChecked());
  // Here showing does write back: the contradictory stored status is corrected in the molecule
  // itself, unlike an unknown type, which is merely displayed differently.
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Membrane Associated");
  EXPECT_FALSE(ui->radioButton_freelyDiffusing->isEnabled());
  // Asked directly (as for a new molecule), the panel keeps the receptor in the membrane.
  panel->setFreelyDiffusing();
  EXPECT_TRUE(ui->radioButton_membraneAssociated->isChecked());
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Membrane Associated");
  // The refused request must not touch the coefficient either; a switch to the free state would
  // have turned a default into 100.
  EXPECT_EQ(mol.getProperty(SdcKey::diffCoeff), "0.01");
  EXPECT_EQ(ui->comboBox_molCategory->currentText(), "Receptor");
  // Another category opens the choice again.
  ASSERT_TRUE(activateComboText(ui->comboBox_molCategory, QStringLiteral("GTPase")));
  ui->radioButton_freelyDiffusing->click();
  EXPECT_EQ(mol.getProperty(SdcKey::category), "GTPase");
  EXPECT_EQ(mol.getProperty(SdcKey::memAssocStatus), "Freely Diffusing");
}

TEST_F(MoleculePanel, ReadOnlyLocksEveryField) {
  panel->setSdc(&mol);
  panel->setReadOnly(true);
  EXPECT_TRUE(ui->lineEdit_molShortName->isReadOnly());
  EXPECT_TRUE(ui->lineEdit_molDiffCoeffs->isReadOnly());
  // A combo box has no read-only mode, so it is disabled instead; the short name and coefficient
  // fields are set read-only.
  EXPECT_FALSE(ui->comboBox_molCategory->isEnabled());
  EXPECT_FALSE(ui->lineEdit_accession->isEnabled());
  EXPECT_FALSE(ui->radioButton_freelyDiffusing->isEnabled());
  EXPECT_TRUE(ui->lineEdit_molOrvixId->isReadOnly());
  EXPECT_EQ(ui->label_Diff_Coeff->text(), "Diff_Coeff");
}

// Components are drawn in a scene, so that their neighbours and states exist.
class ComponentPanel : public EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    molPanel = std::make_unique<TesDetailsMol>(true, nullptr);  // fills the membrane captions
    panel = std::make_unique<TesDetailsMcp>(true, nullptr);
    ui = panel->form();
    tes::test::MoleculeDrawing drawing(*sceneMol);
    // A covers x from 0 to 50 and B from 50 to 100, so they touch at x = 50. They become
    // components 1 and 2 of the molecule.
    first = drawing.addComponent(&mol, QRectF(0, 0, 50, 25), QStringLiteral("A"));
    second = drawing.addComponent(&mol, QRectF(50, 0, 50, 25), QStringLiteral("B"));
    sceneMol->linkSdcMcpItems(first->getTesEllipseItemMcp(), second->getTesEllipseItemMcp());
  }
  void TearDown() override {
    // The panels go before the scene, since the component panel may still point to a component
    // drawn in it.
    panel.reset();
    molPanel.reset();
    sceneMol.reset();
    EditorPageTest::TearDown();
  }

  // Created with the fixture object, so it already exists when SetUp draws into it.
  std::unique_ptr<TesSceneMol> sceneMol = std::make_unique<TesSceneMol>();
  SdcMol mol;
  // Plain pointers to what the drawing made; the fixture does not delete them.
  SdcMcp* first = nullptr;
  SdcMcp* second = nullptr;
  std::unique_ptr<TesDetailsMol> molPanel;
  std::unique_ptr<TesDetailsMcp> panel;
  Ui::TesDetailsMcpClass* ui = nullptr;
};

TEST_F(ComponentPanel, LocationFollowsTheMoleculesMembraneAssociation) {
  struct Case {
    const char* status;
    const char* stored;
    const char* shown;
    // Kept apart from the shown text because the caption for a freely diffusing molecule must
    // never end up in the property: there "Inside-membrane" stays stored behind the disabled box.
    // An empty or unknown location in a membrane molecule is both shown and stored as
    // "Outside-membrane".
    const char* storedAfter;
    bool enabled;
  };
  const Case cases[] = {
      {"Freely Diffusing", "Inside-membrane", "N/A for freely-diffusing molecule", "Inside-membrane", false},
      {"Membrane Associated", "Inside-membrane", "Inside-membrane", "Inside-membrane", true},
      {"Membrane Associated", "", "Outside-membrane", "Outside-membrane", true},
      {"Membrane Associated", "In-membrane", "Outside-membrane", "Outside-membrane", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " / " + c.stored);
    // Status belongs to the molecule, location to the component. Both are set before setSdc, which
    // reads them to fill and enable the box.
    mol.setProperty(SdcKey::memAssocStatus, QString::fromUtf8(c.status));
    first->setProperty(SdcKey::location, QString::fromUtf8(c.stored));
    panel->setSdc(first);
    EXPECT_EQ(ui->comboBox_location->currentText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(ui->comboBox_location->isEnabled(), c.enabled);
    EXPECT_EQ(first->getProperty(SdcKey::location), QString::fromUtf8(c.storedAfter));
  }
  // The last case left a membrane molecule at "Outside-membrane", so the box is enabled and this
  // pick is a real change.
  ASSERT_TRUE(activateComboText(ui->comboBox_location, QStringLiteral("Inside-membrane")));
  EXPECT_EQ(first->getProperty(SdcKey::location), "Inside-membrane");
}

TEST_F(ComponentPanel, ShowsNeighboursAndHidesTheStatesButtonWhenReadOnly) {
  first->setProperty(SdcKey::states, QStringLiteral("p;u"));
  panel->setSdc(first);
  EXPECT_EQ(ui->lineEdit_mcpStates->text(), "p;u");
  EXPECT_EQ(ui->lineEdit_mcpPosIndex->text(), "Molecule Component 1");
  // Asserted, so that the next line does not read a row that is not there.
  ASSERT_EQ(ui->tableView_neighbors->model()->rowCount(), 1);
  EXPECT_EQ(ui->tableView_neighbors->model()->index(0, 0).data().toString(), "Molecule Component 2");
  panel->setReadOnly(true);
  // isHidden is asked because the panel is never shown in this test: isVisible would be false for
  // the button in either state.
  EXPECT_TRUE(ui->pushButton_mcpStatesAddRemove->isHidden());
  EXPECT_FALSE(ui->comboBox_location->isEnabled());
  EXPECT_TRUE(ui->lineEdit_mcpShortName->isReadOnly());
  panel->setReadOnly(false);
  EXPECT_FALSE(ui->pushButton_mcpStatesAddRemove->isHidden());
}

// Unlike the molecule panel, this one lets go of its entity on clear. The stored name "A" survives
// both the emptying of the form and the typing after it.
TEST_F(ComponentPanel, ClearForgetsTheComponentSoNothingIsWrittenBack) {
  panel->setSdc(first);
  panel->setUsed(true);
  panel->clear();
  EXPECT_EQ(panel->getSdc(), nullptr);
  EXPECT_FALSE(panel->isUsed());
  EXPECT_EQ(first->getProperty(SdcKey::shortName), "A");
  typeInto(ui->lineEdit_mcpShortName, QStringLiteral("changed"));
  EXPECT_EQ(first->getProperty(SdcKey::shortName), "A");
}

TEST_F(ComponentPanel, TheStatesButtonRunsTheStatesDialogAndShowsTheNewStates) {
  panel->setSdc(first);
  panel->setUsed(true);
  // Starts as true so that the check below also fails when the dialog script never runs.
  bool removeWasEnabled = true;
  // Queued before the click, because the dialog is modal: the click returns only after this script
  // has answered it. By then the captured flag is set.
  prompter.answerDialog([&](QDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_stateName"));
    QTest::keyClicks(name, QStringLiteral("p"));
    dialog.findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click();
    removeWasEnabled = dialog.findChild<QPushButton*>(QStringLiteral("pushButton_remove"))->isEnabled();
    // 0 is the rejected result, yet the state "p" remains: it is applied by the add button, not by
    // the way the dialog closes.
    return 0;
  });
  ui->pushButton_mcpStatesAddRemove->click();
  EXPECT_EQ(prompter.dialogs(), QStringList{"TesDetailsMcpDialogStates"});
  EXPECT_FALSE(removeWasEnabled);  // the molecule is used: states may not be removed
  EXPECT_EQ(ui->lineEdit_mcpStates->text(), "p");
  // The new state also appears in the drawing, as one sticky item on the component.
  EXPECT_EQ(first->getListTesRectItemMcpSticky().size(), 1);
}

class SiteAndInteractionPanels : public EditorPageTest {};

// Clear neither detaches the site nor wipes its properties: the short name and annotation written
// before it remain, and the full name typed after it still arrives.
TEST_F(SiteAndInteractionPanels, SitePanelWritesEditsAndKeepsItsSiteAfterClear) {
  TesDetailsBst panel(true, nullptr);
  SdcBst site;
  site.setProperty(SdcKey::orvixId, QStringLiteral("bst-000001"));
  panel.setSdc(&site);
  EXPECT_EQ(panel.form()->lineEdit_bstOrvixId->text(), "bst-000001");
  typeInto(panel.form()->lineEdit_bstShortName, QStringLiteral("SH2"));
  // A text edit signals changes made from code too, so no key presses are needed for the
  // annotation to be written.
  panel.form()->textEdit_bstAnnotation->setPlainText(QStringLiteral("binds pY"));
  panel.clear();
  typeInto(panel.form()->lineEdit_bstFullName, QStringLiteral("Src homology 2"));
  EXPECT_EQ(site.getProperty(SdcKey::shortName), "SH2");
  EXPECT_EQ(site.getProperty(SdcKey::annotation), "binds pY");
  EXPECT_EQ(site.getProperty(SdcKey::fullName), "Src homology 2");
  panel.setReadOnly(true);
  EXPECT_TRUE(panel.form()->lineEdit_bstShortName->isReadOnly());
  EXPECT_TRUE(panel.form()->textEdit_bstAnnotation->isReadOnly());
}

// Read-only is requested but leaves the short name editable, while the id stays locked. The full
// name equals the id here, so a new short name empties it as in the molecule panel.
TEST_F(SiteAndInteractionPanels, InteractionPanelStaysEditableAndAppliesTheShortNameRule) {
  TesDetailsMli panel(false, nullptr);
  SdcMli mli;
  mli.setProperty(SdcKey::orvixId, QStringLiteral("mli-000003"));
  mli.setProperty(SdcKey::fullName, QStringLiteral("mli-000003"));
  panel.setSdc(&mli);
  panel.setReadOnly(true);
  EXPECT_FALSE(panel.form()->lineEdit_mliShortName->isReadOnly());
  EXPECT_TRUE(panel.form()->lineEdit_mliOrvixId->isReadOnly());
  // setText emits textChanged but not textEdited, so the rule has to work for text set from code
  // and not just for typing.
  panel.form()->lineEdit_mliShortName->setText(QStringLiteral("EGF-EGFR"));
  EXPECT_EQ(mli.getProperty(SdcKey::fullName), "");
  EXPECT_EQ(mli.getProperty(SdcKey::shortName), "EGF-EGFR");
}

}  // namespace
