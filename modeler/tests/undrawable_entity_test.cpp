// Entities whose stored drawing cannot be shown: the lists tell the user
// once which entity it is and why, and the editor pages refuse to open them
// as blank forms, saying why.
#include "modeler/app/tes.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/browser/tes_side_list_template.h"
#include "modeler/complex/cpx_edit.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/molecule/mol_edit.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/tests/complex_drawing.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"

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

  void storeMolecule(const QString& molId, const QString& name, const QString& mcpId, const QString& bstId) {
    TesScene scene;
    MoleculeDrawing draw(scene);
    SdcMol mol;
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, QRectF(0, 0, 40, 40));
    draw.addSite(mcp, QRectF(30, 15, 10, 10));
    ASSERT_TRUE(model.db().insertMol(molId, name, name, "", "1", "", "0", "", "#ffd700", mol.getGraphicsInfo()));
    ASSERT_TRUE(model.db().mcpInsert(mcpId, molId, "0", "k" + name, "", "", ""));
    ASSERT_TRUE(model.db().bstInsert(bstId, molId, "0", "0", name.toLower(), "", ""));
  }

  // The boxes shown so far, after the event loop had its turn.
  const QList<Prompter::Message>& boxes() {
    QApplication::processEvents();
    return prompter.messages();
  }

  QString cpxA;
};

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

}  // namespace
