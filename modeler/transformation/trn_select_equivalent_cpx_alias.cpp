/*
 * Shows the candidate complexes as a table with one exclusive choice and a preview, and turns the
 * choice into a dialog result. chooseAmong is the way through: it fills the dialog with
 * loadCpxList, runs it, and maps the result back to a candidate with chosenRow. A row number means
 * the same in the table, in cpxOrvixIds and in the result, so the rows must keep the order of the
 * list.
 */
#include "modeler/transformation/trn_select_equivalent_cpx_alias.h"

#include "common/prompter.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/browser/tes_graphics_view_side_window.h"
#include "modeler/browser/tes_scene_side_window.h"

#include <QHeaderView>

namespace {
constexpr int kComplexType = 4;
}

TrnSelectEquivalentCpxAlias::TrnSelectEquivalentCpxAlias(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  ui.tableView->setModel(&model);
  // Stays off until on_tableView_clicked has marked a row.
  ui.pushButton_ok->setEnabled(false);

  // The form's plain view only holds the place of the preview.
  const int maximumHeight = ui.graphicsView->maximumHeight();
  ui.gridLayout->removeWidget(ui.graphicsView);
  ui.graphicsView->hide();
  delete ui.graphicsView;
  // Cleared so that nothing reaches the deleted view through ui.
  ui.graphicsView = nullptr;

  preview = new TesGraphicsViewSideWindow(this);
  preview->setObjectName(QStringLiteral("graphicsView"));
  preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  preview->setDragMode(QGraphicsView::ScrollHandDrag);
  preview->setMaximumHeight(maximumHeight);
  // Row 2, column 0, one row high and two columns wide.
  ui.gridLayout->addWidget(preview, 2, 0, 1, 2);
  // A graphics view does not own its scene, hence the unique_ptr.
  previewScene = std::make_unique<TesSceneSideWindow>();
  preview->setScene(previewScene.get());

  applyIconSize();
}

TrnSelectEquivalentCpxAlias::~TrnSelectEquivalentCpxAlias() {
  // The view goes with the dialog's children, after the scene: let go first.
  preview->setScene(nullptr);
}

void TrnSelectEquivalentCpxAlias::applyIconSize() {
  const QSize iconSize = Tes::getIconSize();
  ui.tableView->setIconSize(iconSize);
  // setItemDelegate neither owns the new delegate nor deletes the previous one. The new one is
  // therefore installed first and the old one deleted after that, so the table is not left with a
  // dangling pointer. On the first call the old pointer is null and the delete does nothing.
  auto* delegate = new TesItemIconDelegate(iconSize, Tes::getLineSpace(), ui.tableView);
  ui.tableView->setItemDelegate(delegate);
  delete iconDelegate;  // the one of an earlier call
  iconDelegate = delegate;
}

void TrnSelectEquivalentCpxAlias::loadCpxList(const QStringList& ids) {
  applyIconSize();
  cpxOrvixIds = ids;
  for (const QString& id : ids) {
    // Without a database the row still appears with its id, but with an empty name.
    const QHash<int, QString> record = Tes::dbModel ? Tes::dbModel->cpxHashInfo(id) : QHash<int, QString>();
    auto* check = new QStandardItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);
    check->setEditable(false);
    // The item is not in the model yet, so rowCount() is the row it is about to get: 0 for the
    // first candidate.
    Tes::setItemIcon(check, id, kComplexType, ui.tableView, model.rowCount());
    auto* idItem = new QStandardItem(id);
    idItem->setEditable(false);
    auto* nameItem = new QStandardItem(record.value(TesDbField::shortName));
    nameItem->setEditable(false);
    model.appendRow({check, idItem, nameItem});
  }
  ui.tableView->resizeColumnToContents(0);
  // The ids are all of one length: shown whole, they leave the rest to the names.
  ui.tableView->resizeColumnToContents(1);
  const int iconHeight = Tes::getIconSize().height();
  for (int row = 0; row < model.rowCount(); ++row)
    if (ui.tableView->rowHeight(row) < iconHeight) ui.tableView->setRowHeight(row, iconHeight);
}

// A click on any column chooses the whole row. The clicked box is cleared and set again, so
// clicking a checked box leaves it checked, and no other row stays checked.
void TrnSelectEquivalentCpxAlias::on_tableView_clicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStandardItem* check = model.item(row, 0);
    check->setCheckState(Qt::Unchecked);
    if (row != index.row()) continue;
    check->setCheckState(Qt::Checked);
    ui.pushButton_ok->setEnabled(true);
    previewScene->loadCpx(cpxOrvixIds.value(row), Tes::dbModel);
  }
}

void TrnSelectEquivalentCpxAlias::on_pushButton_ok_clicked() {
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.item(row, 0)->checkState() == Qt::Checked) {
      // The offset keeps row 0 (result 10) apart from the plain dialog results 0 and 1.
      done(10 + row);
      return;
    }
  }
  // Reached when no box is checked, for example after one was cleared by keyboard: the dialog
  // stays open and waits for another click.
  ui.pushButton_ok->setEnabled(false);
}

// With three candidates, 12 gives row 2, while 13 (row 3) and 0 (row -10) both give -1.
int TrnSelectEquivalentCpxAlias::chosenRow(int result, int candidateCount) {
  const int row = result - 10;
  return row >= 0 && row < candidateCount ? row : -1;
}

QString TrnSelectEquivalentCpxAlias::chooseAmong(const QStringList& candidates, const QString& given) {
  // With a single candidate the given complex is returned, not that candidate.
  if (candidates.size() <= 1) return given;
  TrnSelectEquivalentCpxAlias dialog(nullptr);
  dialog.loadCpxList(candidates);
  const int row = chosenRow(tes::Prompter::current().runDialog(dialog), candidates.size());
  return row < 0 ? given : candidates[row];
}
