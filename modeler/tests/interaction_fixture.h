#pragma once
// The interaction editor's tests: a model file with two stored molecules
// (EGFR with two sites, EGF with two sites), each drawn once and stored
// with its graphics information as the molecule editor stores it, and an
// interaction page over it.

#include "modeler/browser/tes_side_list_template.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mli.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/interaction/mli_edit_widget_content.h"
#include "modeler/interaction/mli_edit_widget_control.h"
#include "modeler/interaction/mli_edit_widget_details.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_scene.h"
#include "modeler/scenes/tes_scene_mli.h"
#include "modeler/tests/editor_harness.h"
#include "modeler/tests/molecule_drawing.h"
#include "modeler/tests/scene_mouse.h"

#include "ui_mli_edit_widget_content.h"
#include "ui_mli_edit_widget_control.h"

#include <memory>

namespace tes::test {

class InteractionPageTest : public EditorPageTest {
 protected:
  void SetUp() override {
    EditorPageTest::SetUp();
    storeMolecule(QStringLiteral("mol-000001"), QStringLiteral("EGFR"), QRectF(0, 0, 80, 40),
                  {{QStringLiteral("bst-000001"), QStringLiteral("L1"), QRectF(76, 15, 10, 10)},
                   {QStringLiteral("bst-000002"), QStringLiteral("L2"), QRectF(-6, 15, 10, 10)}},
                  QStringLiteral("mcp-000001"), QStringLiteral("#ffd27f"));
    storeMolecule(QStringLiteral("mol-000002"), QStringLiteral("EGF"), QRectF(0, 0, 60, 30),
                  {{QStringLiteral("bst-000003"), QStringLiteral("R1"), QRectF(-6, 10, 10, 10)},
                   {QStringLiteral("bst-000004"), QStringLiteral("R2"), QRectF(56, 10, 10, 10)}},
                  QStringLiteral("mcp-000002"), QStringLiteral("#9fd3ff"));
    page = std::make_unique<MliEdit>();
    page->resize(1280, 900);
    control = page->getWidgetControl()->form();
    content = page->getWidgetContent()->form();
  }
  void TearDown() override {
    mouse.reset();
    page.reset();
    EditorPageTest::TearDown();
  }

  struct Site {
    QString id;
    QString name;
    QRectF rectInComponent;
  };

  // One component with its sites (on its rim, where the molecule editor
  // puts them), stored with the rows and the drawing the
  // molecule editor writes.
  void storeMolecule(const QString& molId, const QString& name, const QRectF& componentRect,
                     const QList<Site>& sites, const QString& mcpId, const QString& colour) {
    TesScene scene;
    SdcMol mol;
    MoleculeDrawing draw(scene);
    mol.setProperty(SdcKey::orvixId, molId);
    SdcMcp* mcp = draw.addComponent(&mol, componentRect);
    mcp->setProperty(SdcKey::orvixId, mcpId);
    for (const Site& s : sites) draw.addSite(mcp, s.rectInComponent, s.name)->setProperty(SdcKey::orvixId, s.id);
    TesDbSqliteModel& db = model.db();
    ASSERT_TRUE(db.insertMol(molId, name, name, QString(), QStringLiteral("100"), QString(),
                             QStringLiteral("Freely Diffusing"), QString(), colour, mol.getGraphicsInfo()));
    ASSERT_TRUE(db.mcpInsert(mcpId, molId, QStringLiteral("0"), mcpId, mcpId, QString(), QString()));
    for (int k = 0; k < sites.size(); ++k)
      ASSERT_TRUE(db.bstInsert(sites[k].id, molId, QStringLiteral("0"), QString::number(k), sites[k].name,
                               sites[k].name, QString()));
    scene.clear();
  }

  SdcMli* mli() const { return page->getSdcMli(); }
  SdcMol* molAt(int index) const {
    Sdc* child = mli()->getChildSdcAt(index);
    return child ? child->toSdcMol() : nullptr;
  }
  // The scene centre of a site of the molecule at that index.
  QPointF siteCentre(int molIndex, const QString& siteId) {
    SdcMol* mol = molAt(molIndex);
    SdcBst* site = mol ? mol->getSdcBstByOrvixId(siteId) : nullptr;
    if (!site) return QPointF(1e6, 1e6);
    TesEllipseItemBst* e = site->getTesEllipseItemBst();
    return e->mapToScene(e->rect().center());
  }
  // Drags a line from one site to another as the user does.
  void drawPair(int mol1, const QString& site1, int mol2, const QString& site2) {
    if (!mouse) mouse = std::make_unique<SceneMouse>(*page->getSceneMli());
    mouse->drag(siteCentre(mol1, site1), siteCentre(mol2, site2));
  }
  // A double click on the molecule's row of the side list.
  void doubleClickMolecule(const QString& molId) {
    TesSideMolList* list = page->getSideMolList();
    QAbstractItemModel* rows = list->itemModel();
    for (int r = 0; r < rows->rowCount(); ++r)
      if (rows->index(r, 0).data().toString() == molId) list->on_tableView_doubleClicked(rows->index(r, 1));
  }
  QList<QStringList> rows(const QString& sql) { return model.query(sql); }
  // Two molecules side by side, with EGFR's L1 drawn to EGF's R1.
  void drawReceptorAndLigand() {
    page->newFromMol(QStringLiteral("mol-000001"));
    doubleClickMolecule(QStringLiteral("mol-000002"));
    drawPair(0, QStringLiteral("bst-000001"), 1, QStringLiteral("bst-000003"));
  }

  std::unique_ptr<MliEdit> page;
  std::unique_ptr<SceneMouse> mouse;
  Ui::MliEditWidgetControlClass* control = nullptr;
  Ui::MliEditWidgetContentClass* content = nullptr;
};

}  // namespace tes::test
