// A model made from nothing through the editor pages of one main window:
// two molecules, their interaction, the complex of both, two aliases of it
// and a transformation between them. The saved file is exported as SBML and
// turned into a reaction network, which must equal the network of the same
// model written directly through the model database.
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/complex/cpx_edit_content.h"
#include "modeler/complex/cpx_edit_control.h"
#include "modeler/complex/cpx_edit_details.h"
#include "modeler/details/tes_details_cpx.h"
#include "modeler/details/tes_details_mcp.h"
#include "modeler/details/tes_details_mol.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/export/tes_sbml.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/molecule/mol_edit_widget_control.h"
#include "modeler/molecule/mol_edit_widget_details.h"
#include "modeler/molecule/mol_edit_widget_tree.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/model_file_fixture.h"
#include "modeler/tests/page_screenshot.h"
#include "modeler/tests/scene_mouse.h"
#include "modeler/transformation/trn_edit.h"

#include "ui_cpx_edit_control.h"
#include "ui_mol_edit_widget_control.h"
#include "ui_mol_edit_widget_tree.h"
#include "ui_tes_details_cpx.h"
#include "ui_tes_details_mcp.h"
#include "ui_tes_details_mol.h"

#include <sbml/SBMLTypes.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

LIBSBML_CPP_NAMESPACE_USE
using tes::Prompter;

// The alias state code of the complex A-B with A's one component in the
// given states (B has none), as the alias page writes it.
QString stateCode(const QString& statesOfA) {
  return QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"%1\"/></mol>"
                        "<mol pos=\"2\"><mcp pos=\"1\" states=\"\"/></mol></cpx>")
      .arg(statesOfA);
}

// What a network is, in texts that do not depend on ids or memory order:
// its species, every reaction with reactants, products and rate, and the
// ODE text.
struct NetworkTexts {
  QStringList species;
  QStringList reactions;
  QString ode;
};

NetworkTexts describe(ReactionNetwork& network) {
  network.refreshNotations();
  NetworkTexts texts;
  texts.species = network.getCpxNameList();
  for (const MoleculeComplex* complex : network.pool->allSpecies) {
    const QString reactant = QString::fromStdString(complex->notation);
    for (const auto& t : complex->transformations)
      texts.reactions << reactant + " -> " + QString::fromStdString(t->product->notation) + " @ " +
                             QString::number(t->rate);
    for (const auto& d : complex->decays)
      texts.reactions << reactant + " -> " + QString::fromStdString(d->product1->notation) + " + " +
                             (d->product2 ? QString::fromStdString(d->product2->notation) : QString()) + " @ " +
                             QString::number(d->rate);
    for (const auto& b : complex->bindings)
      texts.reactions << reactant + " + " + QString::fromStdString(b->partner->notation) + " -> " +
                             QString::fromStdString(b->product->notation) + " @ " + QString::number(b->rate);
  }
  texts.reactions.sort();
  texts.ode = network.getOdeText();
  return texts;
}

unsigned int sbmlErrors(SBMLDocument& document) {
  return document.getNumErrors(LIBSBML_SEV_ERROR) + document.getNumErrors(LIBSBML_SEV_FATAL);
}

class EndToEnd : public tes::test::ModelFileTest {
 protected:
  void SetUp() override {
    ModelFileTest::SetUp();
    prompter.setDialogHandler([this](QDialog& dialog) {
      dialogNames << dialog.metaObject()->className();
      return dialogAnswers.isEmpty() ? 0 : dialogAnswers.dequeue()(dialog);
    });
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    mouse.reset();
    EXPECT_FALSE(formWarnings.containsPrefix(QStringLiteral("QMetaObject::connectSlotsByName: No matching signal")))
        << formWarnings.text().toStdString();
    ModelFileTest::TearDown();
  }

  void answerDialog(std::function<int(QDialog&)> answer) { dialogAnswers.enqueue(std::move(answer)); }

  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
  }

  // --- the molecule page: a molecule of one component with one site and
  // the given states, built through the tree, the component's panel and the
  // states dialog, then saved with its Save button.
  QString drawMolecule(const QString& name, const QString& componentName, const QStringList& states) {
    MolEdit* page = window->showMolEdit();
    EXPECT_NE(page, nullptr);
    if (!page) return {};
    page->createNew();
    typeInto(page->getWidgetDetails()->getDetailsMol()->form()->lineEdit_molShortName, name);
    answerDialog([](QDialog& dialog) {
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_horizontal"))->setValue(60);
      dialog.findChild<QSpinBox*>(QStringLiteral("spinBox_vertical"))->setValue(40);
      dialog.findChild<QPushButton*>(QStringLiteral("pushButton_ok"))->click();
      return dialog.result();
    });
    Ui::MolEditWidgetTreeClass* tree = page->getWidgetTree()->form();
    tree->pushButton_addMcp->click();
    const QList<SdcMcp*> components = page->getSdcMol()->getListSdcMcp();
    EXPECT_EQ(components.size(), 1);
    if (components.isEmpty()) return {};
    SdcMcp* component = components.first();
    page->getWidgetTree()->selectSdc(component);
    tree->pushButton_addBst->click();
    page->getWidgetTree()->selectSdc(component);
    page->getWidgetTree()->on_treeView_clicked(component->index());
    TesDetailsMcp* panel = page->getWidgetDetails()->getDetailsMcp();
    typeInto(panel->form()->lineEdit_mcpShortName, componentName);
    if (!states.isEmpty()) {
      answerDialog([this, states](QDialog& dialog) {
        for (const QString& state : states) {
          prompter.answerButtons({Prompter::No});  // keep the default colour
          auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit_stateName"));
          line->clear();
          QTest::keyClicks(line, state);
          dialog.findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click();
        }
        dialog.findChild<QPushButton*>(QStringLiteral("pushButton_goBack"))->click();
        return dialog.result();
      });
      panel->form()->pushButton_mcpStatesAddRemove->click();
    }
    page->getWidgetControl()->form()->pushButton_save->click();
    EXPECT_FALSE(page->isContentChanged()) << name.toStdString();
    return page->getSdcMol()->getOrvixId();
  }

  // --- the interaction page: the first molecule's site drawn to the second's.
  void drawInteraction(const QString& molA, const QString& molB) {
    MliEdit* page = window->showMliEdit();
    ASSERT_NE(page, nullptr);
    page->newFromMol(molA);
    TesSideMolList* list = page->getSideMolList();
    QAbstractItemModel* rows = list->itemModel();
    for (int r = 0; r < rows->rowCount(); ++r)
      if (rows->index(r, 0).data().toString() == molB) list->on_tableView_doubleClicked(rows->index(r, 1));
    SdcMli* mli = page->getSdcMli();
    ASSERT_EQ(mli->getListChildSdc().size(), 2);
    auto siteCentre = [mli](int index) {
      SdcMol* mol = mli->getChildSdcAt(index)->toSdcMol();
      TesEllipseItemBst* e = mol->getListSdcMcp().first()->getListSdcBst().first()->getTesEllipseItemBst();
      return e->mapToScene(e->rect().center());
    };
    mouse = std::make_unique<tes::test::SceneMouse>(*page->getSceneMli());
    mouse->drag(siteCentre(0), siteCentre(1));
    ASSERT_TRUE(page->saveData(false)) << prompter.messages().size();
  }

  // --- the complex page: both molecules from the side list, B slid until
  // its site touches A's, where the scene makes the bond.
  CpxEdit* drawComplex(const QString& molA, const QString& molB, const QString& name) {
    CpxEdit* page = window->showCpxEdit();
    if (!page) return nullptr;
    page->createNew();
    page->slot_addMol(molA);
    page->slot_addMol(molB);
    const QList<SdcMol*> mols = page->getSdcCpx()->getListSdcMol();
    EXPECT_EQ(mols.size(), 2);
    if (mols.size() != 2) return page;
    SdcBst* s1 = mols[0]->getListSdcMcp().first()->getListSdcBst().first();
    SdcBst* s2 = mols[1]->getListSdcMcp().first()->getListSdcBst().first();
    // Both sites sit at the upper left of their molecules: B is turned half
    // round with the rotate button, then slid until its site touches A's
    // from the upper left.
    page->getContent()->highlight(mols[1]);
    page->getControl()->form()->pushButton_rotatePlus90->click();
    page->getControl()->form()->pushButton_rotatePlus90->click();
    const QPointF delta = s1->getTesEllipseItemBst()->sceneBoundingRect().center() + QPointF(-8, -8) -
                          s2->getTesEllipseItemBst()->sceneBoundingRect().center();
    page->getScene()->moveSdcMcpItems(mols[1]->getListSdcMcp(), delta);
    EXPECT_TRUE(s1->isCloseTo(s2));
    page->getScene()->addSdcBstBstCpx(s1, s2);
    page->getDetails()->cpxPanel()->form()->lineEdit_cpxShortName->setText(name);
    page->getControl()->form()->pushButton_save->click();
    return page;
  }

  // The state cell of the alias page's tree (or a transformation side's) for
  // the state of that name.
  static QStandardItem* stateCell(QStandardItemModel* model, const QString& stateName) {
    const QList<QStandardItem*> found = model->findItems(stateName, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1 || !found.first()->parent()) return nullptr;
    return found.first()->parent()->child(found.first()->row(), 1);
  }

  // --- the alias page, opened by the complex page's "New" alias entry: the
  // state set in the tree, the name typed, saved with its Save button.
  QString defineAlias(CpxEdit* complexPage, const QString& stateMode, const QString& name) {
    window->showCpxEdit();
    emit complexPage->getSideCpxAlias()->signal_newCpa();
    CpaEdit* page = window->getCurrentPage() ? window->getCurrentPage()->toCpaEdit() : nullptr;
    EXPECT_NE(page, nullptr);
    if (!page) return {};
    QStandardItem* cell = stateCell(page->getTreeModel(), QStringLiteral("P"));
    EXPECT_NE(cell, nullptr);
    if (!cell) return {};
    cell->setText(stateMode);
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasName")), name);
    page->findChild<QPushButton*>(QStringLiteral("pushButton_save"))->click();
    return page->findChild<QLineEdit*>(QStringLiteral("lineEdit_aliasOrvixId"))->text();
  }

  QList<QStringList> fileRows(const QString& sql) const { return tes::test::queryFile(modelPath, sql); }

  // Writes the same model straight into a model database, with ids of its
  // own, as a modeller scripting the library would.
  static bool writeReferenceModel(TesDbSqliteModel& db) {
    bool ok = true;
    auto check = [&ok](bool written) { ok = ok && written; };
    check(db.insertMol("mol-A", "A", "A", "", "100", "", "Freely Diffusing", "", "", ""));
    check(db.insertMol("mol-B", "B", "B", "", "100", "", "Freely Diffusing", "", "", ""));
    check(db.mcpInsert("mcp-A", "mol-A", "0", "ka", "", "", ""));
    check(db.mcpStateInsert("mcp-A", "P", "0", ""));
    check(db.mcpInsert("mcp-B", "mol-B", "0", "kb", "", "", ""));
    check(db.bstInsert("bst-A", "mol-A", "0", "0", "a", "", ""));
    check(db.bstInsert("bst-B", "mol-B", "0", "0", "b", "", ""));
    check(db.mliInsert("mli-AB", "a-b", "", "mol-A", "bst-A", "mol-B", "bst-B", "no", "-1", "-1", "", ""));
    check(db.cpxSave("cpx-AB", "AB", "", "", "", "", "", "", "", {"mol-A", "mol-B"},
                     {{"0", "bst-A", "1", "bst-B", ""}}));
    check(db.cpaInsert("cpa-off", "A off", "cpx-AB", "", stateCode("P(-)"), ""));
    check(db.cpaInsert("cpa-on", "A on", "cpx-AB", "", stateCode("P"), ""));
    check(db.trnInsert("trn-1", "activation", "", "cpa-off", "cpa-on", "0;1", "0.5", "Y", "", ""));
    return ok;
  }

  // Declared first: it sees the forms' warnings from construction on.
  tes::test::DiagnosticCapture formWarnings;
  QQueue<std::function<int(QDialog&)>> dialogAnswers;
  QStringList dialogNames;
  std::unique_ptr<tes::test::SceneMouse> mouse;
  QString modelPath;
};

TEST_F(EndToEnd, ModelBuiltThroughThePagesExportsAndGivesTheNetworkOfTheLibraryModel) {
  modelPath = QFileInfo(dir.filePath("signalling.dbf")).absoluteFilePath();
  prompter.answerFiles({modelPath});
  window->newModel();
  ASSERT_EQ(openPath(), modelPath);

  const QString molA = drawMolecule("A", "ka", {"P"});
  const QString molB = drawMolecule("B", "kb", {});
  ASSERT_FALSE(molA.isEmpty());
  ASSERT_FALSE(molB.isEmpty());
  // The only box so far: whether to choose a colour for the new state tag.
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages().first().text, "The default color is used for the new molecule state tag.");
  const int boxes = prompter.messages().size();
  drawInteraction(molA, molB);
  CpxEdit* complexPage = drawComplex(molA, molB, "AB");
  ASSERT_NE(complexPage, nullptr);
  const QString cpx = complexPage->getSdcCpx()->getOrvixId();
  ASSERT_FALSE(cpx.isEmpty());
  const QString aliasOff = defineAlias(complexPage, "Inactive", "A off");
  const QString aliasOn = defineAlias(complexPage, "Active", "A on");
  ASSERT_FALSE(aliasOff.isEmpty());
  ASSERT_FALSE(aliasOn.isEmpty());
  ASSERT_NE(aliasOff, aliasOn);

  // From the alias page that shows "A on": a new transformation into it.
  CpaEdit* aliasPage = window->getCurrentPage()->toCpaEdit();
  ASSERT_NE(aliasPage, nullptr);
  emit aliasPage->getSideAlias()->signal_newTrn(4);
  TRN_Edit* trn = window->getCurrentPage() ? window->getCurrentPage()->toTrnEdit() : nullptr;
  ASSERT_NE(trn, nullptr);
  Ui_TRN_EditClass& ui = trn->form();
  EXPECT_EQ(ui.lineEdit_toAliasId->text(), aliasOn);
  EXPECT_EQ(ui.lineEdit_toAliasName->text(), "A on");
  EXPECT_TRUE(ui.lineEdit_fromAliasId->text().isEmpty()) << "the From side starts with every state open";
  // The From side's P switched off in its tree shows the stored "A off".
  QStandardItem* fromP = stateCell(trn->getFromTreeModel(), "P");
  ASSERT_NE(fromP, nullptr);
  fromP->setText("Inactive");
  EXPECT_EQ(ui.lineEdit_fromAliasId->text(), aliasOff);
  EXPECT_EQ(ui.lineEdit_fromAliasName->text(), "A off");
  EXPECT_EQ(trn->getMappingList(), QStringList{"0;1"});
  EXPECT_TRUE(ui.radioButton_noOrientation->isHidden()) << "one species: no orientation";
  typeInto(ui.lineEdit_shortName, "activation");
  typeInto(ui.lineEdit_trnRate, "0.5");
  ui.pushButton_save->click();
  const QString trnId = ui.lineEdit_trnOrvixId->text();
  ASSERT_FALSE(trnId.isEmpty()) << (prompter.messages().isEmpty() ? std::string() : prompter.messages().last().text.toStdString());
  EXPECT_EQ(prompter.messages().size(), boxes) << (prompter.messages().isEmpty() ? std::string() : prompter.messages().last().text.toStdString());
  EXPECT_EQ(ui.pushButton_save->text(), "Save");
  tes::test::savePageScreenshot(*window, "trn_edit_end_to_end");

  // The model's Save: every page is stored, nothing is left to ask about.
  window->saveModel();
  EXPECT_EQ(prompter.messages().size(), boxes);
  EXPECT_FALSE(window->hasUnsavedPages());

  // What reached the file.
  EXPECT_EQ(fileRows("select shortName, diffCoeff, memAssocStatus from mol order by orvixId"),
            (QList<QStringList>{{"A", "100", "Freely Diffusing"}, {"B", "100", "Freely Diffusing"}}));
  EXPECT_EQ(fileRows("select m.shortName, c.shortName from mcp c join mol m on m.orvixId = c.molOrvixId "
                     "order by m.shortName"),
            (QList<QStringList>{{"A", "ka"}, {"B", "kb"}}));
  EXPECT_EQ(fileRows("select state from mcpState"), QList<QStringList>{{"P"}});
  EXPECT_EQ(fileRows("select mol1OrvixId, mol2OrvixId from mli"), (QList<QStringList>{{molA, molB}}));
  EXPECT_EQ(fileRows("select orvixId, shortName from cpx"), (QList<QStringList>{{cpx, "AB"}}));
  EXPECT_EQ(fileRows("select molOrvixId from cpxMol order by molPosIndex"), (QList<QStringList>{{molA}, {molB}}));
  EXPECT_EQ(fileRows("select count(*) from cpxBstBst"), QList<QStringList>{{"1"}});
  EXPECT_EQ(fileRows("select orvixId, alias, cpxOrvixId, cpxState, mcpStateCode from cpxAlias order by orvixId"),
            (QList<QStringList>{{aliasOff, "A off", cpx, "", stateCode("P(-)")},
                                {aliasOn, "A on", cpx, "", stateCode("P")}}));
  EXPECT_EQ(fileRows("select orvixId, shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, "
                     "toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation from trn"),
            (QList<QStringList>{{trnId, "activation", "activation", aliasOff, aliasOn, "0;1", "0.5", "Y", ""}}));

  // The saved file as a model, its network and its SBML document.
  const QStringList seeds{"A off"};
  TesModel fromPages;
  ASSERT_EQ(fromPages.loadFromFile(modelPath), 1);
  std::unique_ptr<ReactionNetwork> pagesNetwork = ReactionNetwork::create(&fromPages, 2, seeds);
  ASSERT_NE(pagesNetwork, nullptr);
  const NetworkTexts pagesTexts = describe(*pagesNetwork);
  ASSERT_EQ(pagesTexts.species.size(), 2) << pagesTexts.species.join(" | ").toStdString();
  ASSERT_EQ(pagesTexts.reactions.size(), 1) << pagesTexts.reactions.join(" | ").toStdString();
  EXPECT_TRUE(pagesTexts.reactions.first().endsWith(" @ 0.5")) << pagesTexts.reactions.first().toStdString();

  TesSBML writer(pagesNetwork.get(), "cell");
  const QString sbml = writer.getSbmlText(3, 1);
  ASSERT_FALSE(sbml.isEmpty());
  EXPECT_TRUE(writer.isValid()) << writer.validationReport().toStdString();
  std::unique_ptr<SBMLDocument> document(readSBMLFromString(sbml.toStdString().c_str()));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(sbmlErrors(*document), 0u);
  document->checkInternalConsistency();
  document->checkConsistency();
  EXPECT_EQ(sbmlErrors(*document), 0u);
  ASSERT_NE(document->getModel(), nullptr);
  EXPECT_EQ(document->getModel()->getNumSpecies(), 2u);
  EXPECT_EQ(document->getModel()->getNumReactions(), 1u);

  // The same model written through the library into a file of its own.
  ASSERT_TRUE(window->closeCurrentModel(false));
  tes::test::TempModelDb reference;
  ASSERT_TRUE(reference.isReady());
  ASSERT_TRUE(writeReferenceModel(reference.db()));
  TesModel fromLibrary;
  ASSERT_TRUE(fromLibrary.loadFromDb(&reference.db()));
  std::unique_ptr<ReactionNetwork> libraryNetwork = ReactionNetwork::create(&fromLibrary, 2, seeds);
  ASSERT_NE(libraryNetwork, nullptr);
  const NetworkTexts libraryTexts = describe(*libraryNetwork);
  EXPECT_EQ(pagesTexts.species, libraryTexts.species);
  EXPECT_EQ(pagesTexts.reactions, libraryTexts.reactions);
  EXPECT_EQ(pagesTexts.ode, libraryTexts.ode);
}

}  // namespace
