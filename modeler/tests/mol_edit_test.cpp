// The molecule editor page: building a molecule through its panels, saving
// it into the model file, loading it back, and the checks of a save.
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_mcp_configuration_dialog.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_graphics_view_zoom.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"
#include "modeler/scenes/tes_scene_mol.h"
#include "modeler/tests/editor_harness.h"
#include "common/testsupport/typed_number_field.h"

#include "ui_mol_edit_mcp_configuration_dialog.h"
#include "ui_mol_edit_widget_control.h"
#include "ui_mol_edit_widget_tree.h"
#include "ui_tes_details_mol.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QGraphicsEllipseItem>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using tes::Prompter;

// Returns the SHA-256 of the whole file, or an empty array when the file can't be opened. Even an
// empty file has a 32-byte hash, so an empty result means the open failed. Two failed reads would
// compare equal, so a caller has to check one digest for emptiness before comparing.
QByteArray fileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Gives each test a fresh page driven as a user would drive it: buttons and fields are reached
// through the panels' forms, dialogs and message boxes are answered by the prompter, and results
// are read back from the model with SQL.
class MolEditPage : public tes::test::EditorPageTest {
 protected:
  // The page is created after the base class has set up and destroyed before it tears down, so it
  // lives wholly inside what the base provides. The form pointers are fetched here once and belong
  // to this page.
  void SetUp() override {
    EditorPageTest::SetUp();
    page = std::make_unique<MolEdit>();
    page->resize(1280, 900);
    control = page->getWidgetControl()->form();
    tree = page->getWidgetTree()->form();
    molForm = page->getWidgetDetails()->getDetailsMol()->form();
  }
  void TearDown() override {
    page.reset();
    EditorPageTest::TearDown();
  }

  // Scripts the configuration dialog: the size, then OK.
  void acceptComponentSize(int width, int height) {
    // The answer has to be queued before the click that opens the dialog. Width and height are
    // captured by value because the script runs after this function has returned.
    prompter.answerDialog([width, height](QDialog& dialog) {
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_horizontal"))->setValue(width);
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_vertical"))->setValue(height);
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
      return dialog.result();
    });
  }
  // "Add Component" beside the reference (null: nothing selected).
  SdcMcp* addComponent(SdcMcp* reference, int width = 50, int height = 25) {
    // A null reference leaves the tree's selection as it stands and does not clear it. That is why
    // the tests pass null for the first component of a molecule and a reference for the later
    // ones.
    if (reference) page->getWidgetTree()->selectSdc(reference);
    acceptComponentSize(width, height);
    tree->pushButton_addMcp->click();
    // The button returns nothing, so the new component is taken to be the last in the molecule's
    // list. Null means that the list is empty.
    const QList<SdcMcp*> all = mol()->getListSdcMcp();
    return all.isEmpty() ? nullptr : all.last();
  }
  // Works like addComponent, but without a dialog to script. The component must not be null,
  // because its site list is read here; the new site is taken to be the last one.
  SdcBst* addSite(SdcMcp* component) {
    page->getWidgetTree()->selectSdc(component);
    tree->pushButton_addBst->click();
    const QList<SdcBst*> sites = component->getListSdcBst();
    return sites.isEmpty() ? nullptr : sites.last();
  }
  // Selecting alone is enough before pressing an add button. Here the click handler is also
  // called, so the page reacts as it does to a click on the row.
  void selectInTree(Sdc* sdc) {
    page->getWidgetTree()->selectSdc(sdc);
    page->getWidgetTree()->on_treeView_clicked(sdc->index());
  }
  SdcMol* mol() const { return page->getSdcMol(); }
  // Reads the model's tables directly, so a check sees what was stored and not what the page holds
  // in memory.
  QList<QStringList> rows(const QString& sql) { return model.query(sql); }

  // Two linked components, a site on the first, two states on the first.
  void buildReceptor() {
    // Leaves the molecule built but unsaved; a test that needs stored rows saves it first. The
    // components take positions 0 (ecd) and 1 (kinase), the site sits on position 0, and the
    // states "p" and "u" are set on the component directly, not through a panel.
    page->createNew();
    typeInto(molForm->lineEdit_molShortName, QStringLiteral("EGFR"));
    typeInto(molForm->lineEdit_molFullName, QStringLiteral("EGF receptor"));
    typeInto(molForm->lineEdit_accession, QStringLiteral("P00533"));
    ecd = addComponent(nullptr);
    kinase = addComponent(ecd);
    site = addSite(ecd);
    ecd->addStateTag(QStringLiteral("p"), QStringLiteral("#ff0000"));
    ecd->addStateTag(QStringLiteral("u"), QStringLiteral("#00ff00"));
    // Called once, after both tags are in place, so that the states property covers the two of
    // them.
    ecd->updateStatesProperty();
  }

  std::unique_ptr<MolEdit> page;
  // These three point into the page's own panels and must not be used once the page is reset.
  Ui::MolEditWidgetControlClass* control = nullptr;
  Ui::MolEditWidgetTreeClass* tree = nullptr;
  Ui::TesDetailsMolClass* molForm = nullptr;
  // Set by buildReceptor and null in tests that build their own molecule. After a cancel and a
  // load, the tests fetch the parts from mol() again and do not use these.
  SdcMcp* ecd = nullptr;
  SdcMcp* kinase = nullptr;
  SdcBst* site = nullptr;
};

TEST_F(MolEditPage, StartsIdleAndANewMoleculeInvitesTheFirstComponent) {
  EXPECT_EQ(page->windowTitle(), "Molecule");
  EXPECT_FALSE(page->isEditAreaEnabled());
  page->createNew();
  EXPECT_TRUE(page->isEditAreaEnabled());
  EXPECT_TRUE(tree->pushButton_addMcp->isEnabled());
  EXPECT_FALSE(tree->pushButton_addBst->isEnabled());
  EXPECT_FALSE(tree->pushButton_remove->isEnabled());
  // The coloured background is the invitation to add a first component. It goes away once there is
  // one, as the empty style sheet further down checks.
  EXPECT_EQ(tree->pushButton_addMcp->styleSheet(), "background-color: rgb(255, 170, 0);");
  EXPECT_EQ(mol()->getProperty(SdcKey::memAssocStatus), "Freely Diffusing");
  EXPECT_EQ(mol()->getProperty(SdcKey::diffCoeff), "100");

  SdcMcp* first = addComponent(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(prompter.dialogs(), QStringList{"MolEditMcpConfigurationDialog"});
  // The chosen size exactly, centred on the empty scene's origin.
  TesEllipseItemMcp* ellipse = first->getTesEllipseItemMcp();
  // The rectangle is mapped to the scene so that the item's own position counts too. A width of 50
  // and a height of 25 around the origin give a left edge of -25 and a top of -12.5.
  EXPECT_EQ(ellipse->mapRectToScene(ellipse->rect()), QRectF(-25, -12.5, 50, 25));
  EXPECT_TRUE(tree->pushButton_addMcp->styleSheet().isEmpty());
  // A component without sites: colour yes, saving not yet.
  page->getWidgetControl()->updateButtons();
  EXPECT_TRUE(control->pushButton_changeColor->isEnabled());
  EXPECT_FALSE(control->pushButton_save->isEnabled());
  // With the molecule itself selected there is no component to add beside and none to remove, so
  // both buttons are off.
  selectInTree(mol());
  EXPECT_FALSE(tree->pushButton_addMcp->isEnabled());
  EXPECT_FALSE(tree->pushButton_remove->isEnabled());
}

TEST_F(MolEditPage, ARejectedConfigurationAddsNothing) {
  page->createNew();
  tree->pushButton_addMcp->click();  // no script: the dialog is rejected
  EXPECT_TRUE(mol()->getListSdcMcp().isEmpty());
  // The scene is checked as well as the list, because an ellipse left behind by the rejected
  // dialog would not show up in the molecule's list of components.
  EXPECT_EQ(page->getSceneMol()->items().size(), 0);
}

TEST_F(MolEditPage, SavesEveryRowOfTheMoleculeAndLoadsItBackEqual) {
  buildReceptor();
  ASSERT_NE(site, nullptr);
  ASSERT_TRUE(control->pushButton_save->isEnabled());
  control->pushButton_save->click();
  // A refusal or failure would put up a box. Its text is printed when the check fails, which tells
  // the reason at once.
  ASSERT_TRUE(prompter.messages().isEmpty()) << prompter.lastText().toStdString();
  const QString id = mol()->getOrvixId();
  EXPECT_EQ(id, "mol-000001");
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_EQ(control->pushButton_save->text(), "Save");

  EXPECT_EQ(rows("select orvixId, shortName, fullName, diffCoeff, memAssocStatus, color from mol"),
            (QList<QStringList>{{"mol-000001", "EGFR", "EGF receptor", "100", "Freely Diffusing", ""}}));
  // Neither component was given a name, so the save uses the new id as both the short and the full
  // name. The position, counted from 0, is what the site and link rows refer to.
  EXPECT_EQ(rows("select orvixId, molOrvixId, posIndex, shortName, fullName, location from mcp order by posIndex"),
            (QList<QStringList>{{"mcp-000001", "mol-000001", "0", "mcp-000001", "mcp-000001", ""},
                                {"mcp-000002", "mol-000001", "1", "mcp-000002", "mcp-000002", ""}}));
  EXPECT_EQ(rows("select orvixId, molOrvixId, mcpPosIndex, posIndex, shortName from bst"),
            (QList<QStringList>{{"bst-000001", "mol-000001", "0", "0", "bst-000001"}}));
  EXPECT_EQ(rows("select mcpOrvixId, state, posIndex, color from mcpState order by posIndex"),
            (QList<QStringList>{{"mcp-000001", "p", "0", "#ff0000"}, {"mcp-000001", "u", "1", "#00ff00"}}));
  // A link is stored as the positions of its two components, not as their ids, so 0 and 1 stand
  // for ecd and kinase.
  EXPECT_EQ(rows("select molOrvixId, mcp1PosIndex, mcp2PosIndex from mcpmcp"),
            (QList<QStringList>{{"mol-000001", "0", "1"}}));
  EXPECT_EQ(rows("select tableName, orvixId, referenceType, referenceText from dbReference"),
            (QList<QStringList>{{"mol", "mol-000001", "Accession", "P00533"}}));

  // A second save replaces the reference instead of adding another.
  typeInto(molForm->lineEdit_molFullName, QStringLiteral("EGF receptor 1"));
  EXPECT_EQ(control->pushButton_save->text(), "Save*");
  EXPECT_EQ(control->pushButton_save->toolTip(), "There is unsaved content in this window");
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(model.rowCount("dbReference"), 1);

  // Leaving the molecule and loading it by id makes the checks below read what came out of the
  // tables, not the objects that were just saved.
  page->slot_cancel();
  page->loadMol(id);
  EXPECT_FALSE(page->isContentChanged());
  EXPECT_EQ(mol()->getProperty(SdcKey::shortName), "EGFR");
  EXPECT_EQ(mol()->getProperty(SdcKey::fullName), "EGF receptor 1");
  EXPECT_EQ(mol()->getProperty(SdcKey::reference), "P00533");
  EXPECT_EQ(molForm->lineEdit_accession->text(), "P00533");
  const QList<SdcMcp*> loaded = mol()->getListSdcMcp();
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded[0]->getOrvixId(), "mcp-000001");
  EXPECT_EQ(loaded[1]->getOrvixId(), "mcp-000002");
  // The link is rebuilt from the stored data: the first component again has the second as its one
  // neighbour.
  EXPECT_EQ(loaded[0]->getListAdjacentSdcMcp(), QList<SdcMcp*>{loaded[1]});
  ASSERT_EQ(loaded[0]->getListSdcBst().size(), 1);
  EXPECT_EQ(loaded[0]->getListSdcBst()[0]->getOrvixId(), "bst-000001");
  const QList<TesRectItemMcpSticky*> tags = loaded[0]->getListTesRectItemMcpSticky();
  ASSERT_EQ(tags.size(), 2);
  EXPECT_EQ(tags[0]->getStateName(), "p");
  EXPECT_EQ(tags[1]->getColor(), QColor("#00ff00"));
  EXPECT_EQ(loaded[0]->getTesEllipseItemMcp()->rect().size(), QSizeF(50, 25));
  // Saved again unchanged, the rows stay as they were.
  const QList<QStringList> before = rows("select * from mcp order by posIndex");
  // The row counts that follow show that saving again does not pile up links or states: there is
  // still one link and there are still two states.
  ASSERT_TRUE(page->saveData(true));
  EXPECT_EQ(rows("select * from mcp order by posIndex"), before);
  EXPECT_EQ(model.rowCount("mcpmcp"), 1);
  EXPECT_EQ(model.rowCount("mcpState"), 2);
}

// A new molecule's drawing names its components and sites from the first
// save on, so saving it again leaves the stored drawing as it was.
TEST_F(MolEditPage, TheFirstSaveStoresTheDrawingWithItsPartsNamed) {
  buildReceptor();
  ASSERT_TRUE(page->saveData(false));
  // QList::value gives an empty value for an index out of range. If the save stored no row, the
  // drawing is an empty string and parsing it fails the assertion below instead of crashing.
  const QString drawing = rows("select graphicsInfo from mol").value(0).value(0);
  QDomDocument document;
  ASSERT_TRUE(document.setContent(drawing));
  QStringList named;
  // Components are direct children of the "mol" element and sites are children of their component.
  // The walk therefore lists each component followed by its own sites, and the expected order puts
  // bst-000001 between the two components.
  const QDomNodeList parts = document.documentElement().firstChildElement("mol").childNodes();
  for (int i = 0; i < parts.count(); ++i) {
    const QDomElement mcp = parts.at(i).toElement();
    if (mcp.tagName() != "mcp") continue;
    named << mcp.attribute("orvixId");
    for (QDomElement bst = mcp.firstChildElement("bst"); !bst.isNull(); bst = bst.nextSiblingElement("bst"))
      named << bst.attribute("orvixId");
  }
  EXPECT_EQ(named, (QStringList{"mcp-000001", "bst-000001", "mcp-000002"}));

  // Marks the page as edited although nothing was drawn in between, so any difference in the
  // stored drawing would come from the save itself.
  page->setContentChanged(true);
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows("select graphicsInfo from mol").value(0).value(0), drawing);
}

// Emptying a field of a stored molecule is an edit like any other: the page
// says it has unsaved content (so leaving or closing asks and saves it), and
// the save stores the emptied field.
TEST_F(MolEditPage, EmptyingAFieldIsAnUnsavedChangeThatTheSaveStores) {
  // The pointer to member lets one loop reach different fields of the same form. The column text
  // is placed straight into "select %1 from mol", so it may be a column name or a whole subquery:
  // the accession case counts the reference rows and expects 0, as its row is gone.
  struct Case {
    const char* name;
    QLineEdit* Ui::TesDetailsMolClass::*field;
    const char* column;
    const char* stored;  // what the save writes for the emptied field (the short name for the full one)
  };
  const Case cases[] = {
      {"full name", &Ui::TesDetailsMolClass::lineEdit_molFullName, "fullName", "EGFR"},
      {"accession", &Ui::TesDetailsMolClass::lineEdit_accession, "(select count(*) from dbReference)", "0"},
  };
  buildReceptor();
  ASSERT_TRUE(page->saveData(false));
  const QString id = mol()->getOrvixId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the molecule as stored. The first case leaves "EGFR" as the full name,
    // which does not disturb the accession case after it.
    page->slot_cancel();
    page->loadMol(id);
    ASSERT_FALSE(page->isContentChanged());
    selectInTree(mol());
    QLineEdit* field = molForm->*c.field;
    // Emptying a field that is already empty would not be an edit, so the case would prove
    // nothing.
    ASSERT_FALSE(field->text().isEmpty());
    typeInto(field, QString());
    EXPECT_TRUE(page->isContentChanged());
    EXPECT_EQ(control->pushButton_save->text(), "Save*");
    ASSERT_TRUE(page->saveData(false));
    EXPECT_EQ(rows(QString("select %1 from mol").arg(c.column)), (QList<QStringList>{{c.stored}}));
  }
}

// A copy is a molecule of its own: its save gives it the accession shown
// as a row of its own, and the next save changes that row; the molecule
// copied keeps every reference row as stored.
TEST_F(MolEditPage, ACopySavesTheAccessionShownAsItsOwn) {
  buildReceptor();
  ASSERT_TRUE(page->saveData(false));
  const QString id = mol()->getOrvixId();
  // A second reference of another type is written by SQL next to the accession. It shows that the
  // copy takes over just the accession, and that the source molecule's own rows survive both
  // saves.
  ASSERT_TRUE(model.exec("insert into dbReference (tableName, orvixId, referenceType, referenceText) values ('mol', '" +
                         id + "', 'GO', 'GO:0004714')"));
  page->slot_cancel();
  page->loadMol(id);
  page->slot_createCopy();
  ASSERT_TRUE(page->saveData(false));
  const QString copy = mol()->getOrvixId();
  ASSERT_NE(copy, id);
  // Ordering by rowid lists the rows as they were inserted, so the copy's row is expected last,
  // after the two of the molecule copied.
  const QString references = "select orvixId, referenceType, referenceText from dbReference order by rowid";
  EXPECT_EQ(rows(references), (QList<QStringList>{{id, "Accession", "P00533"}, {id, "GO", "GO:0004714"},
                                                  {copy, "Accession", "P00533"}}));
  selectInTree(mol());
  typeInto(molForm->lineEdit_accession, QStringLiteral("P00534"));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows(references), (QList<QStringList>{{id, "Accession", "P00533"}, {id, "GO", "GO:0004714"},
                                                  {copy, "Accession", "P00534"}}));
}

TEST_F(MolEditPage, ASaveIsRefusedWithTheReasonAndWritesNothing) {
  page->createNew();
  SdcMcp* only = addComponent(nullptr);
  ASSERT_NE(only, nullptr);
  // The argument makes the save silent. With false the refusal shows a box; with true it returns
  // the same false but leaves the message count at 1.
  EXPECT_FALSE(page->saveData(false));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.lastText(), "No binding site defined. One molecule should have at least one binding site. Can't save.");
  EXPECT_FALSE(page->saveData(true));
  EXPECT_EQ(prompter.messages().size(), 1);  // silent: no box
  EXPECT_EQ(model.rowCount("mol"), 0);

  // With a site in place the diffusion coefficient is the one thing left to refuse, so the cases
  // below test it alone.
  addSite(only);
  const QString notANumber = "Diff_Coeff is empty or not in number format, please modify and save again.";
  const QString belowZero = "Diff_Coeff is below 0, please modify and save again.";
  struct Case {
    const char* coefficient;
    QString refusal;  // empty: saved
  };
  // A comma is refused, not read as a decimal or a group sign, and blanks count as empty. Negative
  // numbers get their own text, also in exponent form. The valid value comes last because the
  // refused cases expect the table to be still empty.
  for (const Case& c : {Case{"", notANumber}, Case{"  ", notANumber}, Case{"abc", notANumber},
                        Case{"1,5", notANumber}, Case{"0,5", notANumber}, Case{"-1", belowZero},
                        Case{"-1e-3", belowZero}, Case{"1e-3", QString()}}) {
    SCOPED_TRACE(c.coefficient);
    const int boxes = prompter.messages().size();
    // Set on the molecule, not typed into the form, so the text reaches the check of the save
    // without passing through the field.
    mol()->setProperty(SdcKey::diffCoeff, QString::fromUtf8(c.coefficient));
    EXPECT_EQ(page->saveData(false), c.refusal.isEmpty());
    if (!c.refusal.isEmpty()) {
      ASSERT_EQ(prompter.messages().size(), boxes + 1);
      EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Information);
      EXPECT_EQ(prompter.lastText(), c.refusal);
      EXPECT_EQ(model.rowCount("mol"), 0);
    }
  }
  // The coefficient is stored as the text given, "1e-3", and is not rewritten as 0.001.
  EXPECT_EQ(rows("select shortName, fullName, diffCoeff from mol"),
            (QList<QStringList>{{"mol-000001", "mol-000001", "1e-3"}}));
}

// A name another molecule has is refused, also one that differs from it
// only in how its characters are composed (it shows alike everywhere): "é"
// as one character or as "e" and a combining accent, the Kelvin sign and
// "K", the Angstrom sign and "Å".
TEST_F(MolEditPage, AShortNameInUseByAnotherMoleculeIsRefused) {
  // The accented name is tried in both directions, so it is not enough to normalise just the
  // stored or just the typed name. The last pair is the same text on both sides and covers a plain
  // match with Greek letters.
  const struct {
    const char* stored;
    const char* typed;
  } cases[] = {
      {"Ras", "Ras"},
      {"Caf\u00E9", "Cafe\u0301"},
      {"Cafe\u0301", "Caf\u00E9"},
      {"K", "\u212A"},
      {"\u212B", "\u00C5"},
      {"I\u03BAB\u03B1", "I\u03BAB\u03B1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clears the table so that the row inserted next is the one molecule the typed name can clash
    // with.
    ASSERT_TRUE(model.exec("delete from mol"));
    ASSERT_TRUE(model.db().insertMol("mol-000900", QString::fromUtf8(c.stored), "", "", "100", "", "", "", "", ""));
    page->setContentChanged(false);  // the refused molecule before is given up
    page->createNew();
    addSite(addComponent(nullptr));
    typeInto(molForm->lineEdit_molShortName, QString::fromUtf8(c.typed));
    const int boxes = prompter.messages().size();
    EXPECT_FALSE(page->saveData(false));
    ASSERT_EQ(prompter.messages().size(), boxes + 1);
    // The message quotes the name as the user typed it, not in the form the other molecule has
    // stored.
    EXPECT_EQ(prompter.lastText(), QStringLiteral("Molecule short name '%1' has already been used, please define a new "
                                                  "one and save again.")
                                       .arg(QString::fromUtf8(c.typed)));
    EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Information);
    EXPECT_EQ(model.rowCount("mol"), 1);
  }
  // Names that differ (case, another accent) are two names.
  for (const char* typed : {"ras", "Caf\u00E8", "k"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(model.exec("delete from mol"));
    ASSERT_TRUE(model.db().insertMol("mol-000900", "Ras", "", "", "100", "", "", "", "", ""));
    ASSERT_TRUE(model.exec("insert into mol (orvixId, shortName) values ('mol-000901', 'Caf\u00E9'), "
                           "('mol-000902', 'K')"));
    page->setContentChanged(false);
    page->createNew();
    addSite(addComponent(nullptr));
    typeInto(molForm->lineEdit_molShortName, QString::fromUtf8(typed));
    EXPECT_TRUE(page->saveData(false));
    // Three molecules are stored at the start of each round, Ras, Café and K, and the accepted one
    // makes four.
    EXPECT_EQ(model.rowCount("mol"), 4);
  }
}

TEST_F(MolEditPage, RemovingAComponentRenumbersTheRowsAndKeepsTheIds) {
  page->createNew();
  SdcMcp* a = addComponent(nullptr);
  SdcMcp* b = addComponent(a);
  SdcMcp* c = addComponent(b);
  ASSERT_NE(c, nullptr);
  for (SdcMcp* mcp : {a, b, c}) addSite(mcp);
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(model.rowCount("mcpmcp"), 2);  // a chain of three: two links
  // The ids are noted before the removal so that the rows can be compared afterwards: a and c must
  // keep their ids while c moves from position 2 to 1.
  const QString idA = a->getOrvixId();
  const QString idC = c->getOrvixId();
  const QString siteC = c->getListSdcBst()[0]->getOrvixId();

  selectInTree(b);
  ASSERT_TRUE(tree->pushButton_remove->isEnabled());
  tree->pushButton_remove->click();
  ASSERT_EQ(mol()->getListSdcMcp().size(), 2);
  EXPECT_TRUE(page->isContentChanged());
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows("select orvixId, posIndex from mcp order by posIndex"), (QList<QStringList>{{idA, "0"}, {idC, "1"}}));
  // The site's row refers to its component by position, so it has to follow c from 2 to 1. A row
  // left at 2 would point to no component.
  EXPECT_EQ(rows("select mcpPosIndex from bst where orvixId = '" + siteC + "'"), QList<QStringList>{{"1"}});
  EXPECT_EQ(model.rowCount("bst"), 2);
  // The removed middle component linked the other two; nothing links them now.
  EXPECT_EQ(model.rowCount("mcpmcp"), 0);
}

TEST_F(MolEditPage, AReloadedReceptorIsStoredMembraneAssociatedWhateverIsClicked) {
  buildReceptor();
  // Choosing the category is the one step taken here. The membrane association and the coefficient
  // of 0.01, in place of the default 100, come with it.
  ASSERT_TRUE(activateComboText(molForm->comboBox_molCategory, QStringLiteral("Receptor")));
  ASSERT_TRUE(page->saveData(false));
  const QString id = mol()->getOrvixId();
  const QString row = "select category, memAssocStatus, diffCoeff from mol where orvixId = '" + id + "'";
  const QList<QStringList> receptor{{"Receptor", "Membrane Associated", "0.01"}};
  ASSERT_EQ(rows(row), receptor);

  page->slot_cancel();
  page->loadMol(id);
  page->show();
  ASSERT_EQ(mol()->getOrvixId(), id);
  EXPECT_TRUE(molForm->radioButton_membraneAssociated->isChecked());
  EXPECT_FALSE(molForm->radioButton_freelyDiffusing->isEnabled());
  EXPECT_FALSE(molForm->radioButton_membraneAssociated->isEnabled());
  // The click goes to a disabled button and must have no effect. It is repeated after the unlock
  // below, since enabling all fields alike would open the choice again.
  QTest::mouseClick(molForm->radioButton_freelyDiffusing, Qt::LeftButton);
  // The page locked and unlocked again (as by a read-only model) keeps the choice closed.
  page->setReadOnly(true);
  page->setReadOnly(false);
  EXPECT_FALSE(molForm->radioButton_freelyDiffusing->isEnabled());
  QTest::mouseClick(molForm->radioButton_freelyDiffusing, Qt::LeftButton);
  // A real edit for the save to write. The new full name proves that the save took place, so the
  // unchanged receptor row is not just one that was never written again.
  typeInto(molForm->lineEdit_molFullName, QStringLiteral("EGF receptor, reloaded"));
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(rows(row), receptor);
  EXPECT_EQ(rows("select fullName from mol where orvixId = '" + id + "'"),
            QList<QStringList>{{"EGF receptor, reloaded"}});
}

TEST_F(MolEditPage, ASaveThatFailsHalfWayLeavesTheFileAsItWasAndSaysSo) {
  buildReceptor();
  // The trigger makes SQLite abort the insert of a site, so the save fails partway through its
  // work. It is created before the digest is taken, as the trigger itself changes the file.
  ASSERT_TRUE(model.exec("create trigger refuseSites before insert on bst begin select raise(abort, 'refused'); end"));
  const QByteArray before = fileDigest(model.path());
  ASSERT_FALSE(before.isEmpty());
  EXPECT_FALSE(page->saveData(false));
  EXPECT_EQ(fileDigest(model.path()), before);
  ASSERT_FALSE(prompter.messages().isEmpty());
  EXPECT_EQ(prompter.messages().last().icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.lastText(), "The molecule could not be saved.");
  // The ids handed out by the failed save are taken back with it.
  EXPECT_EQ(mol()->getOrvixId(), "");
  EXPECT_EQ(ecd->getOrvixId(), "");
  EXPECT_TRUE(page->isContentChanged());

  ASSERT_TRUE(model.exec("drop trigger refuseSites"));
  // The same page can be saved once the obstacle is gone. The molecule gets mol-000001, so the
  // failed attempt used up no number.
  ASSERT_TRUE(page->saveData(false));
  EXPECT_EQ(mol()->getOrvixId(), "mol-000001");
  EXPECT_EQ(model.rowCount("bst"), 1);
}

TEST_F(MolEditPage, UnsavedContentIsAskedAboutBeforeANewMolecule) {
  buildReceptor();
  // Cancel keeps the molecule under edit with both components. Discard, further down, starts an
  // empty one, and the row count of 0 shows that nothing was saved on the way.
  prompter.answerButtons({Prompter::Cancel});
  page->createNew();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.text, "There is a molecule under editing.");
  EXPECT_EQ(question.informativeText, "Do you want to save first before creating a new molecule?");
  EXPECT_EQ(question.buttons, Prompter::Save | Prompter::Discard | Prompter::Cancel);
  EXPECT_EQ(question.defaultButton, Prompter::Save);
  EXPECT_EQ(mol()->getListSdcMcp().size(), 2);  // untouched

  prompter.answerButtons({Prompter::Discard});
  page->createNew();
  EXPECT_TRUE(mol()->getListSdcMcp().isEmpty());
  EXPECT_TRUE(page->isEditAreaEnabled());
  EXPECT_EQ(model.rowCount("mol"), 0);
}

TEST_F(MolEditPage, DeletingTheMoleculeAsksAndRemovesItsRows) {
  buildReceptor();
  ASSERT_TRUE(page->saveData(false));
  // The refusal comes first, while the row is still there to be kept. The same button is then
  // pressed again and confirmed.
  prompter.answerButtons({Prompter::No});
  control->pushButton_delete->click();
  EXPECT_EQ(model.rowCount("mol"), 1);
  EXPECT_EQ(prompter.lastText(), "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages().last().informativeText, "Do you want to delete molecule 'EGFR' ?");
  prompter.answerButtons({Prompter::Yes});
  control->pushButton_delete->click();
  // The parts, states, links and references must go with the molecule, or rows would stay behind
  // that refer to an id no longer stored.
  for (const char* table : {"mol", "mcp", "bst", "mcpState", "mcpmcp", "dbReference"})
    EXPECT_EQ(model.rowCount(QString::fromUtf8(table)), 0) << table;
  EXPECT_TRUE(mol()->isEmpty());
}

TEST_F(MolEditPage, ColourChangesPaintEveryComponent) {
  buildReceptor();
  prompter.answerColor(QColor(Qt::cyan));
  control->pushButton_changeColor->click();
  ASSERT_EQ(prompter.colors().size(), 1);
  EXPECT_EQ(prompter.colors()[0].title, "Select Color");
  EXPECT_EQ(mol()->getProperty(SdcKey::molColor), QColor(Qt::cyan).name());
  // The kinase is not the component selected last; adding the site selected ecd. Its colour
  // therefore shows that the change reaches more than the selection.
  EXPECT_EQ(kinase->getTesEllipseItemMcp()->brush().color(), QColor(Qt::cyan));
  control->pushButton_changeColor->click();  // cancelled: the colour stays
  EXPECT_EQ(mol()->getProperty(SdcKey::molColor), QColor(Qt::cyan).name());
}

TEST_F(MolEditPage, TheDrawnMoleculeLooksRight) {
  buildReceptor();
  addSite(kinase);
  prompter.answerColor(QColor(255, 220, 120));
  control->pushButton_changeColor->click();
  ASSERT_TRUE(page->saveData(false));
  selectInTree(ecd);
  page->resize(1400, 820);  // the page in a main window of the default start size
  page->show();
  // Lets the resize and the showing take effect first, because fitInView scales to the size the
  // viewport has at that moment.
  QApplication::processEvents();
  const QRectF drawn = page->getSceneMol()->itemsBoundingRect();
  // A margin of 40 scene units on each side keeps the outline off the edge, and the kept aspect
  // ratio prevents the ellipses from being stretched.
  page->getViewMol()->fitInView(drawn.adjusted(-40, -40, 40, 40), Qt::KeepAspectRatio);
  page->getViewMol()->centerOn(drawn.center());
  EXPECT_FALSE(screenshot(*page, QStringLiteral("molecule_page")).isEmpty());
}

// These tests create the dialog themselves and hand it a bare ellipse, so they need neither a page
// nor a molecule.
class ConfigurationDialog : public tes::test::EditorPageTest {};

// The ellipse's sizes are whole numbers: a point or a comma typed is refused
// with the form to type, and the ellipse keeps its size.
TEST_F(ConfigurationDialog, APointOrCommaTypedInASizeIsRefusedWithTheForm) {
  MolEditMcpConfigurationDialog dialog(QColor(Qt::yellow), nullptr);
  QGraphicsEllipseItem ellipse;
  dialog.setMcpItem(&ellipse);
  dialog.show();
  dialog.activateWindow();
  // Key presses and the change of focus on Tab depend on the window being active, so typing has to
  // wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  auto* ui = dialog.form();
  // The casts give the braced list one element type, whatever class the form declares for the two
  // boxes.
  for (QSpinBox* box : {static_cast<QSpinBox*>(ui->spinBox_horizontal), static_cast<QSpinBox*>(ui->spinBox_vertical)}) {
    for (const char* text : {"1.5", "1,5", "1,500", "0,5"}) {
      SCOPED_TRACE(box->objectName().toStdString() + " " + text);
      EXPECT_EQ(tes::test::typeNumber(box, QString::fromLatin1(text), Qt::Key_Tab), tes::test::kWholeHint);
      EXPECT_EQ(ellipse.rect(), QRectF(-25, -12, 50, 25));
    }
  }
  // An empty string means that no hint was shown. The same box takes a whole number after the
  // refusals, so they did not leave it stuck.
  EXPECT_EQ(tes::test::typeNumber(ui->spinBox_horizontal, QStringLiteral("30"), Qt::Key_Tab), QString());
  EXPECT_EQ(ellipse.rect().width(), 30);
}

TEST_F(ConfigurationDialog, SizesTheEllipseFromItsControls) {
  MolEditMcpConfigurationDialog dialog(QColor(Qt::yellow), nullptr);
  QGraphicsEllipseItem ellipse;
  dialog.setMcpItem(&ellipse);
  auto* ui = dialog.form();
  // Handing over the ellipse is enough to give it the starting size and colour. The offsets are
  // whole numbers: half of 25 is taken as 12, so the top is -12 and not -12.5.
  EXPECT_EQ(ellipse.rect(), QRectF(-25, -12, 50, 25));
  EXPECT_EQ(ellipse.brush().color(), QColor(Qt::yellow));
  EXPECT_EQ(dialog.windowTitle(), "Molecule Component Configuration");
  EXPECT_TRUE(dialog.isModal());

  ui->spinBox_horizontal->setValue(25);
  EXPECT_EQ(ellipse.rect(), QRectF(-12, -12, 25, 25));
  EXPECT_EQ(ui->horizontalSlider->value(), 25);
  // The height's spin box goes below the slider's range; the slider stays at its minimum.
  ui->spinBox_vertical->setValue(5);
  EXPECT_EQ(ellipse.rect().height(), 5);
  EXPECT_EQ(ui->verticalSlider->value(), 20);
  // The slider stops at 20 while the box holds 5. The slider's value must not be written back, or
  // the height just typed would jump to 20.
  EXPECT_EQ(ui->spinBox_vertical->value(), 5);
  // A width of 5 is raised to the box's minimum of 20, which is also the width in the rectangle
  // checked next.
  ui->spinBox_horizontal->setValue(5);  // the width's does not
  EXPECT_EQ(ui->spinBox_horizontal->value(), 20);
  ui->verticalSlider->setValue(60);
  // The slider drives the ellipse as the box does. A width of 20 and a height of 60 give offsets
  // of -10 and -30.
  EXPECT_EQ(ellipse.rect(), QRectF(-10, -30, 20, 60));

  ui->pushButton_cancel->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
