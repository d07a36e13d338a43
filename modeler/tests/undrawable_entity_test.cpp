// Entities whose stored drawing cannot be shown, and complex aliases whose
// stored state code cannot be read: the lists (and, for the aliases, the
// opening of the model) tell the user once which entity it is and why, and
// the editor pages refuse to open them as blank forms or as another alias,
// saying why.
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/hostile_xml.h"
#include "modeler/alias/cpa_edit.h"
#include "modeler/association/cai_edit.h"
#include "modeler/dissociation/cad_edit.h"
#include "modeler/transformation/trn_edit.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_drawing_problems.h"
#include "modeler/browser/tes_related_item_opener.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/browser/tes_side_cpx_alias.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/interaction/mli_edit_widget_control.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/scenes/tes_scene_cpx.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/summary/model_summary.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

#include "ui_mli_edit_widget_control.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using tes::Prompter;
using tes::test::ComplexDrawing;
using tes::test::MoleculeDrawing;

const QString molA = QStringLiteral("mol-000001");
const QString molB = QStringLiteral("mol-000002");
const QString siteA = QStringLiteral("bst-000001");
// A drawing the reader refuses before the XML parser sees it.
const QString kRefused = QStringLiteral("<!DOCTYPE schema [<!ENTITY x \"y\">]><schema/>");
const QString kRefusedReason = QStringLiteral(
    "its stored drawing is refused (the document type has declarations or an external id)");

// Molecule A (drawn) and B (its drawing replaced by a refused text), the
// species of A alone.
class UndrawableEntity : public tes::test::EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule(molA, "A", "mcp-000001", siteA);
    storeMolecule(molB, "B", "mcp-000002", "bst-000002");
    ASSERT_TRUE(model.exec(QStringLiteral("update mol set graphicsInfo = '%1' where orvixId = '%2'")
                               .arg(kRefused, molB)));
    TesScene scene;
    ComplexDrawing draw(scene);
    SdcCpx complex;
    draw.addMolecule(complex, molA, QPointF(0, 0), {siteA}, {QPointF(30, 15)});
    ASSERT_TRUE(complex.saveToDb());
    cpxA = complex.getOrvixId();
  }

  // What a test's lists found and have not told yet is the test's own, as
  // closing the model forgets it.
  void TearDown() override {
    TesDrawingProblems::forget();
    EditorPageTest::TearDown();
  }

  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& bstId) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(30, 15, 10, 10));
    ASSERT_TRUE(model.db().insertMol(molId, name, name, "", "1", "", "Freely Diffusing", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(model.db().mcpInsert(mcpId, molId, "0", "k" + name, "", "", ""));
    ASSERT_TRUE(model.db().bstInsert(bstId, molId, "0", "0", name.toLower(), "", ""));
  }

  // The boxes shown so far, after the event loop had its turn.
  const QList<Prompter::Message>& boxes() {
    QApplication::processEvents();
    return prompter.messages();
  }

  // Alias "A" of species A with every state open, and alias "A p" of it
  // whose stored state code is the text given.
  void addAliases(const QString& brokenCode) {
    ASSERT_TRUE(model.exec(QStringLiteral("insert into cpxAlias (orvixId, alias, cpxOrvixId, cpxState, mcpStateCode) "
                                          "values ('%1', 'A', '%2', '', '%3'), ('%4', 'A p', '%2', '', '%5')")
                               .arg(aliasOk, cpxA, kOpenCode, aliasBroken, brokenCode)));
  }

  const QString aliasOk = QStringLiteral("cpa-000001");
  const QString aliasBroken = QStringLiteral("cpa-000002");
  const QString kOpenCode = QStringLiteral("<cpx><mol pos=\"1\"><mcp pos=\"1\" states=\"\"/></mol></cpx>");
  QString cpxA;
};

// State codes no reader can use, with the reason the user is told.
struct UnreadableCode {
  QString text;
  QString reason;
};

std::vector<UnreadableCode> unreadableCodes() {
  return {{tes::test::deeplyNestedStateCode(),
           "its stored state code is refused (the elements nest deeper than 64 levels)"},
          {tes::test::entityExpandingStateCode(),
           "its stored state code is refused (the document type has declarations or an external id)"},
          {"<cpx><mol pos=\"1\">", "its stored state code is refused (Premature end of document. at line 1, column 18)"}};
}

TEST_F(UndrawableEntity, TheListsNameTheEntityAndTheReasonOnceNotPerRedraw) {
  TesSideMolList list;
  list.resize(300, 600);
  list.show();
  list.loadList(1);  // icons of A and B
  ASSERT_EQ(boxes().size(), 1);
  const Prompter::Message box = boxes().first();
  EXPECT_EQ(box.icon, Prompter::Icon::Warning);
  EXPECT_EQ(box.text,
            "The drawing of the molecule 'B' (TessID: mol-000002) could not be read, so its picture stays empty.");
  EXPECT_TRUE(box.informativeText.startsWith("The reason: " + kRefusedReason + ".\n\n"))
      << box.informativeText.toStdString();
  EXPECT_TRUE(box.plainText);

  // Redrawn icons, the preview, a list made anew: nothing more is said.
  Tes::clearIconCache();
  list.loadList(1);
  list.showPreview(molB);
  list.showPreview(molA);
  list.showPreview(molB);
  TesSideMolList another;
  another.loadList(1);
  EXPECT_EQ(boxes().size(), 1);
}

TEST_F(UndrawableEntity, TheBoxWaitsWhileAnotherBoxIsOpen) {
  QDialog other;  // as the warning of a read-only model, shown while the lists draw
  other.setModal(true);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  TesSideMolList list;
  list.loadList(1);
  QTest::qWait(600);  // more than one retry
  EXPECT_TRUE(prompter.messages().isEmpty());
  other.close();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !prompter.messages().isEmpty(); }, 5000));
  EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(UndrawableEntity, EntitiesFoundTogetherAreNamedInOneBox) {
  ASSERT_TRUE(
      model.exec(QStringLiteral("update cpx set graphicsInfo = '<schema><mol/>' where orvixId = '%1'").arg(cpxA)));
  TesSideMolList list;
  list.loadList(1);
  list.previewScene()->loadCpx(cpxA, &model.db());
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes().first().text, "The drawings of 2 entities could not be read, so their pictures stay empty.");
  const QStringList lines = boxes().first().informativeText.split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.at(0), "The molecule 'B' (TessID: mol-000002): " + kRefusedReason + ".");
  EXPECT_TRUE(lines.at(1).startsWith(
      "The complex species 'cps-000001' (TessID: cps-000001): its stored drawing is refused ("))
      << lines.at(1).toStdString();
}

TEST_F(UndrawableEntity, AnEntityNeverDrawnIsNotReportedByTheLists) {
  ASSERT_TRUE(model.exec(QStringLiteral("update mol set graphicsInfo = '' where orvixId = '%1'").arg(molB)));
  TesSideMolList list;
  list.loadList(1);
  list.showPreview(molB);
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UndrawableEntity, TheMoleculePageSaysWhyItCannotOpenOneAndKeepsWhatItShows) {
  MolEdit page;
  page.loadMol(molA);
  ASSERT_EQ(page.getSdcMol()->getOrvixId(), molA);
  for (int attempt = 0; attempt < 2; ++attempt) {
    page.getSideMolList()->editItem(molB);  // a double click in its list
    ASSERT_EQ(prompter.messages().size(), attempt + 1);
    const Prompter::Message box = prompter.messages().last();
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, "The molecule 'B' (TessID: mol-000002) cannot be opened for editing.");
    EXPECT_TRUE(box.informativeText.startsWith("The reason: " + kRefusedReason + ".\n\n"));
    EXPECT_EQ(page.getSdcMol()->getOrvixId(), molA);
    EXPECT_FALSE(page.getSdcMol()->getListSdcMcp().isEmpty());
  }
  // Never drawn at all.
  ASSERT_TRUE(model.exec(QStringLiteral("update mol set graphicsInfo = '' where orvixId = '%1'").arg(molB)));
  page.loadMol(molB);
  EXPECT_EQ(prompter.lastText(), "The molecule 'B' (TessID: mol-000002) cannot be opened for editing.");
  EXPECT_TRUE(prompter.messages().last().informativeText.startsWith(
      "The reason: the model file holds no drawing of it.\n\n"));
  EXPECT_EQ(page.getSdcMol()->getOrvixId(), molA);
}

TEST_F(UndrawableEntity, TheComplexPageSaysWhyItCannotOpenASpecies) {
  ASSERT_TRUE(model.exec(QStringLiteral("update cpx set graphicsInfo = '<schema/>' where orvixId = '%1'").arg(cpxA)));
  CpxEdit page;
  page.loadCpx(cpxA);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.lastText(), "The complex species 'cps-000001' (TessID: cps-000001) cannot be opened for editing.");
  EXPECT_TRUE(prompter.messages().last().informativeText.startsWith(
      "The reason: its stored drawing has no \"cpx\" element.\n\n"));
  EXPECT_TRUE(page.getSdcCpx()->getOrvixId().isEmpty());
}

// The model is opened: each alias that no reader can use is named with its
// reason, once for the file, before anyone opens it.
TEST_F(UndrawableEntity, AnAliasWithAnUnreadableStateCodeIsNamedWhenTheModelOpens) {
  addAliases(kOpenCode);
  int shown = 0;
  for (const UnreadableCode& code : unreadableCodes()) {
    SCOPED_TRACE(code.reason.toStdString());
    TesDrawingProblems::forget();  // as closing the model does
    ASSERT_TRUE(model.exec(QStringLiteral("update cpxAlias set mcpStateCode = '%1' where orvixId = '%2'")
                               .arg(code.text, aliasBroken)));
    window->openModelFile(model.path());
    ASSERT_EQ(boxes().size(), ++shown);
    const Prompter::Message box = boxes().last();
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text,
              "The state code of the complex alias 'A p' (TessID: cpa-000002) could not be read, so the alias cannot "
              "be used.");
    EXPECT_EQ(box.informativeText,
              "The reason: " + code.reason +
                  ".\n\nExports and simulations refuse the model until such an alias is deleted or its state code is "
                  "mended. To use such an alias, delete it and define it anew, or open "
                  "a copy of the model file that holds a readable state code of it.");
    EXPECT_TRUE(box.plainText);
    // Opened again, or its icon drawn: nothing more is said, and the icon
    // shows no other alias of the complex.
    window->openModelFile(model.path());
    TesSceneSideWindow preview;
    preview.loadCpa(aliasBroken, &model.db());
    EXPECT_TRUE(preview.items().isEmpty());
    preview.loadCpa(aliasOk, &model.db());
    EXPECT_FALSE(preview.items().isEmpty());
    EXPECT_EQ(boxes().size(), shown);
  }
}

// What the box says holds, and the remedy it names works: Runwright's load
// refuses the model for the alias; the alias deleted from its complex's
// page, the model loads.
TEST_F(UndrawableEntity, AModelWithAnUnusableAliasIsRefusedUntilTheAliasIsDeleted) {
  addAliases(tes::test::deeplyNestedStateCode());
  TesModel refused;
  EXPECT_NE(refused.loadFromFile(model.path()), 1);
  ASSERT_TRUE(refused.loadFailure());
  EXPECT_TRUE(refused.loadFailure()->reason.startsWith(
      QStringLiteral("table cpxAlias, row %1, column mcpStateCode: ").arg(aliasBroken)))
      << refused.loadFailure()->reason.toStdString();

  CpxEdit page;
  prompter.answerButtons({Prompter::Yes});
  page.slot_removeAlias(aliasBroken);
  EXPECT_EQ(model.rowCount("cpxAlias"), 1);
  TesModel mended;
  EXPECT_EQ(mended.loadFromFile(model.path()), 1)
      << (mended.loadFailure() ? mended.loadFailure()->reason.toStdString() : std::string());
}

// Named at the opening together with the drawings the lists cannot show
// meanwhile: one box.
TEST_F(UndrawableEntity, TheAliasIsNamedInTheSameBoxAsTheUndrawnEntities) {
  addAliases(tes::test::deeplyNestedStateCode());
  window->openModelFile(model.path());
  TesSideMolList list;
  list.loadList(1);  // the icon of B cannot be drawn
  ASSERT_EQ(boxes().size(), 1);
  const Prompter::Message box = boxes().first();
  EXPECT_EQ(box.text,
            "The drawings or state codes of 2 entities could not be read: their pictures stay empty, and the complex "
            "aliases among them cannot be used.");
  EXPECT_EQ(box.informativeText,
            "The complex alias 'A p' (TessID: cpa-000002): its stored state code is refused (the elements nest "
            "deeper than 64 levels).\nThe molecule 'B' (TessID: mol-000002): " +
                kRefusedReason +
                ".\n\nExports and simulations refuse the model until such an alias is deleted or its state code is "
                "mended. To edit or use such an entity, delete it and make it anew, "
                "or open a copy of the model file that holds a readable drawing or state code of it.");
}

// Its page says why it cannot open it, instead of showing the alias of the
// complex with every state open, which its code would read as without it.
TEST_F(UndrawableEntity, TheAliasPageSaysWhyItCannotOpenAnAliasAndShowsNoOther) {
  addAliases(tes::test::deeplyNestedStateCode());
  CpaEdit page;
  page.loadCpa(aliasOk);
  ASSERT_EQ(page.getSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId), aliasOk);
  ASSERT_TRUE(prompter.messages().isEmpty());
  page.loadCpa(aliasBroken);
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message box = prompter.messages().last();
  EXPECT_EQ(box.icon, Prompter::Icon::Warning);
  EXPECT_EQ(box.text, "The complex alias 'A p' (TessID: cpa-000002) cannot be opened for editing.");
  EXPECT_TRUE(box.informativeText.startsWith(
      "The reason: its stored state code is refused (the elements nest deeper than 64 levels).\n\nExports and "
      "simulations refuse the model until such an alias is deleted or its state code is mended."))
      << box.informativeText.toStdString();
  EXPECT_TRUE(page.getSdcCpx()->getProperty(SdcKey::cpxAliasOrvixId).isEmpty());
  EXPECT_TRUE(page.getSdcCpx()->getOrvixId().isEmpty());
  EXPECT_TRUE(page.getSdcCpx()->getListSdcMol().isEmpty());
  EXPECT_EQ(page.getTreeModel()->rowCount(), 0);
  EXPECT_TRUE(page.getScene()->items().isEmpty());
}

// A rule naming an alias whose state code cannot be read is not shown with
// that alias read as all "don't care": its page names the alias and why.
TEST_F(UndrawableEntity, RulePagesSayWhichAliasOfTheRuleCannotBeUsed) {
  addAliases(tes::test::deeplyNestedStateCode());
  ASSERT_TRUE(model.exec(QStringLiteral("insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, "
                                        "cpxAliasResultOrvixId) values ('cxi-1', 'bind', '%1', '%1', '%2')")
                             .arg(aliasOk, aliasBroken)));
  ASSERT_TRUE(model.exec(QStringLiteral("insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, "
                                        "cpxAliasR2OrvixId) values ('cad-1', 'release', '%2', '%1', '%1')")
                             .arg(aliasOk, aliasBroken)));
  ASSERT_TRUE(model.exec(QStringLiteral("insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) "
                                        "values ('trn-1', 'phos', '%1', '%2')")
                             .arg(aliasOk, aliasBroken)));
  const QString because =
      "The reason: its complex alias 'A p' (TessID: cpa-000002) cannot be used: its stored state code is refused "
      "(the elements nest deeper than 64 levels).";
  struct Case {
    const char* what;
    std::function<void()> load;
    QString text;
  };
  CaiEdit association;
  CadEdit dissociation;
  TRN_Edit transformation;
  const Case cases[] = {
      {"association", [&] { association.loadCai(QStringLiteral("cxi-1")); },
       "The association 'bind' (TessID: cxi-1) cannot be opened for editing."},
      {"dissociation", [&] { dissociation.loadCad(QStringLiteral("cad-1")); },
       "The dissociation 'release' (TessID: cad-1) cannot be opened for editing."},
      {"transformation", [&] { transformation.loadTrn(QStringLiteral("trn-1")); },
       "The transformation 'phos' (TessID: trn-1) cannot be opened for editing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = prompter.messages().size();
    c.load();
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const Prompter::Message box = prompter.messages().last();
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, c.text);
    EXPECT_TRUE(box.informativeText.startsWith(because)) << box.informativeText.toStdString();
  }
}

// Every way to the rule pages and the alias page meets the same refusal: the
// model summary, the species' alias panel, the related-item tree, and Prev
// and Next back to the page afterwards. Each shows the page without the rule
// (no field or drawing of it) and the one box that names it.
TEST_F(UndrawableEntity, EveryRouteToARulePageRefusesARuleNamingAnUnusableAlias) {
  addAliases(tes::test::deeplyNestedStateCode());
  ASSERT_TRUE(model.exec(QStringLiteral("insert into cxi (orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, "
                                        "cpxAliasResultOrvixId, assocRate) values ('cxi-1', 'binding', '%1', "
                                        "'%1', '%2', '1')")
                             .arg(aliasOk, aliasBroken)));
  ASSERT_TRUE(model.exec(QStringLiteral("insert into cad (orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, "
                                        "cpxAliasR2OrvixId, dissocRate) values ('cad-1', 'release', '%2', '%1', "
                                        "'%1', '1')")
                             .arg(aliasOk, aliasBroken)));
  ASSERT_TRUE(model.exec(QStringLiteral("insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId, "
                                        "transformationRate) values ('trn-1', 'phosphorylation', '%1', '%2', '1')")
                             .arg(aliasOk, aliasBroken)));
  window->setPageFactory(std::make_unique<TesDefaultPageFactory>());
  window->resize(1440, 900);
  window->show();
  ModelSummary* summary = window->showModelSummary();
  ASSERT_NE(summary, nullptr);
  QApplication::processEvents();

  struct Page {
    const char* what;
    int key;
    QString summaryRow;  // the row's data in the model summary
    QString panelGroup;  // the group of the species' alias panel
    int relatedAnswer;   // the related-item tree's answer for the entity's group
    QString orvixId;
    QString name;
    QString kind;
  };
  const Page pages[] = {
      {"association", CaiEditPage, "cai;cxi-1", "As Component", 115, "cxi-1", "binding", "association"},
      {"dissociation", CadEditPage, "cad;cad-1", "As Fragment", 114, "cad-1", "release", "dissociation"},
      {"transformation", TrnEditPage, "trn;trn-1", "Transformation", 106, "trn-1", "phosphorylation",
       "transformation"},
      {"alias", CpaEditPage, "cpa;" + aliasBroken, "Complex", 113, aliasBroken, "A p", "complex alias"},
  };
  const auto openFromSummary = [&](const Page& page) {
    window->showModelSummary();
    for (QStandardItem* row : summary->summaryModel()->findItems(page.name, Qt::MatchStartsWith | Qt::MatchRecursive))
      if (row->data(Qt::UserRole).toString() == page.summaryRow) return summary->on_treeView_doubleClicked(row->index());
    ADD_FAILURE() << "no summary row " << page.summaryRow.toStdString();
  };
  const auto openFromAliasPanel = [&](const Page& page) {
    TesSideCpxAlias panel(tesSdcType::cpx, nullptr);
    panel.loadCpx(cpxA, 1);
    QStandardItem* group = panel.group(page.panelGroup);
    ASSERT_NE(group, nullptr);
    for (int row = 0; row < group->rowCount(); ++row)
      if (group->child(row)->text() == page.name) return panel.on_treeView_doubleClicked(group->child(row)->index());
    ADD_FAILURE() << "no panel entry " << page.name.toStdString();
  };
  const auto openFromRelatedItems = [&](const Page& page) {
    EXPECT_TRUE(openRelatedItem(tesSdcType::cpx, page.relatedAnswer, page.orvixId));
  };
  struct Route {
    const char* what;
    std::function<void(const Page&)> open;
  };
  const Route routes[] = {{"model summary", openFromSummary},
                          {"alias panel", openFromAliasPanel},
                          {"Related Item(s)", openFromRelatedItems}};

  const QString reasonOfAlias =
      "its stored state code is refused (the elements nest deeper than 64 levels)";
  // Nothing of the rule (or alias) in a field or a drawing of its page.
  const auto showsNothingOf = [](TesWidget* shown, const Page& page) {
    QStringList seen;
    for (QLineEdit* field : shown->findChildren<QLineEdit*>())
      for (const QString& trace : {page.orvixId, page.name, QStringLiteral("cpa-00000")})
        if (!field->text().isEmpty() && field->text().contains(trace)) seen << field->objectName() + ": " + field->text();
    for (QGraphicsView* view : shown->findChildren<QGraphicsView*>())
      if (view->scene() && !view->scene()->items().isEmpty()) seen << view->objectName() + " draws";
    return seen;
  };
  for (const Page& page : pages) {
    for (const Route& route : routes) {
      SCOPED_TRACE(std::string(page.what) + " from the " + route.what);
      QApplication::processEvents();
      const int before = prompter.messages().size();
      route.open(page);
      ASSERT_EQ(window->getCurrentPage(), window->page(page.key));
      QStringList refusals;
      for (int i = before; i < prompter.messages().size(); ++i)
        if (prompter.messages()[i].text.endsWith("cannot be opened for editing."))
          refusals << prompter.messages()[i].text + "\n" + prompter.messages()[i].informativeText.section("\n", 0, 0);
      const QString because = page.key == CpaEditPage
                                  ? reasonOfAlias
                                  : "its complex alias 'A p' (TessID: cpa-000002) cannot be used: " + reasonOfAlias;
      EXPECT_EQ(refusals, QStringList{QStringLiteral("The %1 '%2' (TessID: %3) cannot be opened for editing.\n"
                                                     "The reason: %4.")
                                          .arg(page.kind, page.name, page.orvixId, because)});
      EXPECT_EQ(showsNothingOf(window->getCurrentPage(), page), QStringList());

      // Back to the summary and forth again: the page still shows nothing of it.
      const int boxes = prompter.messages().size();
      window->showModelSummary();
      window->prevPage(false);
      ASSERT_EQ(window->getCurrentPage(), window->page(page.key));
      EXPECT_EQ(showsNothingOf(window->getCurrentPage(), page), QStringList());
      window->prevPage(false);
      window->nextPage();
      ASSERT_EQ(window->getCurrentPage(), window->page(page.key));
      EXPECT_EQ(showsNothingOf(window->getCurrentPage(), page), QStringList());
      EXPECT_EQ(prompter.messages().size(), boxes);
    }
  }
}

// An interaction one of whose molecules cannot be drawn, from its own
// drawing or from the interaction's, is not opened with that molecule
// blank: the box names the molecule (or the interaction's drawing) and why.
TEST_F(UndrawableEntity, TheInteractionPageSaysWhichMoleculeCannotBeDrawnAndWhy) {
  const QString interaction = QStringLiteral("mli-000001");
  ASSERT_TRUE(model.exec(QStringLiteral("insert into mli (orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, "
                                        "bst2OrvixId, graphicsInfo) values ('%1', 'AB', '%2', '%3', '%4', "
                                        "'bst-000002', '')")
                             .arg(interaction, molA, siteA, molB)));
  struct Case {
    const char* name;
    QString drawing;  // the interaction's stored drawing
    QString reason;   // the start of the reason told
  };
  const Case cases[] = {
      {"never drawn, B's drawing refused", "",
       "The reason: its molecule 'B' (TessID: mol-000002) cannot be drawn: " + kRefusedReason + ".\n\n"},
      {"the interaction's drawing refused", "<schema><mli", "The reason: its stored drawing is refused ("},
      {"the interaction's drawing without molecules",
       "<schema><mli sdcType=\"3\" orvixId=\"mli-000001\"><boundingRect x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></mli>"
       "</schema>",
       "The reason: its molecule 'A' (TessID: mol-000001) cannot be drawn: the stored drawing of the interaction "
       "holds no drawing of it.\n\n"},
  };
  MliEdit page;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(model.exec(QStringLiteral("update mli set graphicsInfo = '%1' where orvixId = '%2'")
                               .arg(c.drawing, interaction)));
    const int before = prompter.messages().size();
    page.loadMli(interaction, molA);
    ASSERT_EQ(prompter.messages().size(), before + 1);
    const Prompter::Message box = prompter.messages().last();
    EXPECT_EQ(box.icon, Prompter::Icon::Warning);
    EXPECT_EQ(box.text, "The molecule interaction 'AB' (TessID: mli-000001) cannot be opened for editing.");
    EXPECT_TRUE(box.informativeText.startsWith(c.reason)) << box.informativeText.toStdString();
    EXPECT_TRUE(page.getSdcMli()->getListChildSdc().isEmpty());
    EXPECT_TRUE(page.getSceneMli()->items().isEmpty());
    EXPECT_FALSE(page.isContentChanged());
    EXPECT_EQ(page.getWidgetControl()->form()->pushButton_save->text(), "Save");
  }

  // Added to a new interaction as its second molecule.
  page.newFromMol(molA);
  ASSERT_EQ(page.getSdcMli()->getListChildSdc().size(), 1);
  const int before = prompter.messages().size();
  EXPECT_EQ(page.addMol(molB), nullptr);
  ASSERT_EQ(prompter.messages().size(), before + 1);
  EXPECT_EQ(prompter.lastText(), "The molecule 'B' (TessID: mol-000002) cannot be added to the interaction.");
  EXPECT_TRUE(prompter.messages().last().informativeText.startsWith("The reason: " + kRefusedReason + ".\n\n"));
  EXPECT_EQ(page.getSdcMli()->getListChildSdc().size(), 1);
}

}  // namespace
