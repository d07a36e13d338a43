/*
 * Keeps the alias fields, the buttons and the two-column state tree of one complex in step with
 * its properties and its drawing. An alias goes from the database into the complex's properties,
 * the two fields, the tree's root and the Save button. States go both ways: from the drawing's
 * sticky items into the state cells, and from an edited cell back into its item. Both directions
 * find a state by the text in the first column of its row, and find the component through the
 * shared hash from row to entity.
 */
#include "modeler/rules/complex_side_panel.h"

#include "modeler/app/tes.h"
#include "modeler/entities/entity_texts.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/scenes/tes_rect_item_mcp_sticky.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_widget_helpers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <utility>

void tes::setTextAtStart(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  // setText leaves the cursor behind the last character, which would scroll a long text to its
  // end.
  edit->setCursorPosition(0);
}

ComplexSidePanel::ComplexSidePanel(const Parts& parts, QString unnamedTitle)
    : parts(parts), unnamedTitle(std::move(unnamedTitle)) {}

void ComplexSidePanel::showAlias(const QString& cpaOrvixId) const {
  // An empty id means there is no stored alias: both properties and both fields are emptied, and
  // Save Alias is enabled.
  const bool stored = !cpaOrvixId.isEmpty();
  const QString name = stored && Tes::dbModel ? tes::entity_texts::cpaRecord(*Tes::dbModel, cpaOrvixId,
                                                                             EntityTexts::NoAnnotation)
                                                      .value(TesDbField::alias)
                                                : QString();
  setAliasStored(stored);
  parts.cpx->setProperty(SdcKey::cpxAliasOrvixId, cpaOrvixId);
  parts.cpx->setProperty(SdcKey::cpxAliasName, name);
  tes::setTextAtStart(parts.aliasId, cpaOrvixId);
  tes::setTextAtStart(parts.aliasName, name);
  setTitle(name);
}

void ComplexSidePanel::showComplexAlias() const {
  // Reads only the complex's own properties, so it needs no database and can show a name that has
  // no id yet.
  const QString id = parts.cpx->getProperty(SdcKey::cpxAliasOrvixId);
  const QString name = parts.cpx->getProperty(SdcKey::cpxAliasName);
  setAliasStored(!id.isEmpty());
  tes::setTextAtStart(parts.aliasId, id);
  tes::setTextAtStart(parts.aliasName, name);
  setTitle(name);
}

void ComplexSidePanel::setAliasStored(bool stored) const {
  tes::setLineEditReadOnly(parts.aliasName, stored);
  parts.saveAlias->setEnabled(!stored);
}

void ComplexSidePanel::setTitle(const QString& aliasName) const {
  // A model without rows has no root, and the title is then skipped. With the default unnamedTitle
  // an empty alias name gives "Complex: undefined".
  if (QStandardItem* root = parts.model->item(0, 0))
    root->setText(QStringLiteral("Complex: ") + (aliasName.isEmpty() ? unnamedTitle : aliasName));
}

void ComplexSidePanel::updateSelectButton() const {
  const QString species = parts.cpx->getProperty(SdcKey::orvixId);
  // The order matters: the database pointer is tested before it is used, and an empty species id
  // ends the test without a query.
  parts.selectAlias->setEnabled(Tes::dbModel && !species.isEmpty() &&
                                !Tes::dbModel->cpxGetCpaOrvixIds(species).isEmpty());
}

void ComplexSidePanel::refreshStateCells() const {
  for (auto it = parts.items->cbegin(); it != parts.items->cend(); ++it) {
    // The hash also holds the rows of the complex and its molecules; only a component with an
    // ellipse has states to show.
    SdcMcp* mcp = it.value() ? it.value()->toSdcMcp() : nullptr;
    TesEllipseItemMcp* ellipse = mcp ? mcp->getTesEllipseItemMcp() : nullptr;
    if (!ellipse) continue;
    QStandardItem* mcpItem = it.key();
    for (int r = 0; r < mcpItem->rowCount(); ++r) {
      QStandardItem* nameItem = mcpItem->child(r, 0);
      QStandardItem* modeItem = mcpItem->child(r, kStateColumn);
      TesRectItemMcpSticky* sticky = nameItem ? ellipse->getTesRectItemMcpSticky(nameItem->text()) : nullptr;
      // Child rows whose name matches no sticky item, or that lack a state cell, stay as they are.
      if (!sticky || !modeItem) continue;
      // An unchanged text raises no edit of the cell.
      const QString text = modeText(sticky->getStateMode());
      if (modeItem->text() != text) modeItem->setText(text);
    }
  }
}

SdcMcp* ComplexSidePanel::applyStateCell(QStandardItem* cell) const {
  // The component is looked up by the parent row, so a top-level item gives null, as does a cell
  // in the name column.
  if (!cell || cell->column() != kStateColumn || !cell->parent()) return nullptr;
  // value() gives null for an unknown row and, unlike operator[], adds no entry to the shared
  // hash.
  Sdc* owner = parts.items->value(cell->parent());
  SdcMcp* mcp = owner ? owner->toSdcMcp() : nullptr;
  if (!mcp) return nullptr;
  const QStandardItem* nameItem = cell->parent()->child(cell->row(), 0);
  if (TesEllipseItemMcp* ellipse = mcp->getTesEllipseItemMcp())
    if (TesRectItemMcpSticky* sticky = nameItem ? ellipse->getTesRectItemMcpSticky(nameItem->text()) : nullptr)
      sticky->setStateMode(modeOfText(cell->text()));
  // Has to follow setStateMode, so that the property is updated with the new mode in place. It
  // also runs, and the component is returned, when no ellipse or sticky item was found.
  mcp->updateStatesProperty();
  return mcp;
}

void ComplexSidePanel::setTreeHeaders(QStandardItemModel* model) {
  model->setHorizontalHeaderLabels({QStringLiteral("Component"), QStringLiteral("State")});
}

QStandardItem* ComplexSidePanel::fixedItem(const QString& text) {
  // The item belongs to the caller until it is put into a model or under another item.
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  return item;
}

// The panels are narrow. A row without a state (the complex, a molecule, a
// component) spans both columns, so its name has the panel's whole width;
// the name column of the state rows gives way to the state column, which is
// as wide as its texts.
void ComplexSidePanel::fitColumnsToPanel(QTreeView* view) {
  QHeaderView* header = view->header();
  // A tree's header stretches its last section by default, which would override the fit to
  // contents of the state column.
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(kStateColumn, QHeaderView::ResizeToContents);
  view->setTextElideMode(Qt::ElideMiddle);
  // The invalid index stands for the model's root, so the walk starts at the top-level rows.
  spanRowsWithoutState(view, QModelIndex());
}

void ComplexSidePanel::spanRowsWithoutState(QTreeView* view, const QModelIndex& parent) {
  const QAbstractItemModel* model = view->model();
  if (!model) return;
  for (int row = 0; row < model->rowCount(parent); ++row) {
    // A row without an item in the state column returns an invalid QVariant and is spanned. The
    // flag is set either way, so a row that has a state loses an earlier span.
    view->setFirstColumnSpanned(row, parent, !model->index(row, kStateColumn, parent).data().isValid());
    // Child rows hang on the item in column 0, so the walk goes down through that index.
    spanRowsWithoutState(view, model->index(row, 0, parent));
  }
}

// A cleared model brings its columns back with the header's default sizing,
// so every new tree sets the panel's sizing again.
void ComplexSidePanel::fitTree() const { fitColumnsToPanel(parts.tree); }

// Modes 0, 1 and 2 survive the way through modeText and modeOfText: 2 gives "Don't Care" and comes
// back as 2. Another number, such as 5, shows as "Active" and comes back as 0.
QString ComplexSidePanel::modeText(int mode) {
  if (mode == 1) return QStringLiteral("Inactive");
  if (mode == 2) return QStringLiteral("Don't Care");
  return QStringLiteral("Active");
}

// Only the exact texts the state editor writes count as inactive and don't
// care.
int ComplexSidePanel::modeOfText(const QString& text) {
  // The comparison is case-sensitive: "inactive" or an empty cell gives 0, the active mode.
  if (text == QLatin1String("Inactive")) return 1;
  if (text == QLatin1String("Don't Care")) return 2;
  return 0;
}
