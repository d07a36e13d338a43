#include "modeler/alias/cpa_select_dialog.h"

#include "modeler/app/tes.h"
#include "modeler/browser/tes_scene_side_window.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

constexpr int kAliasType = 13;
constexpr int kTickColumn = 0;
constexpr int kFirstChoice = 10;

QStandardItem* fixedItem(const QString& text) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  return item;
}

}  // namespace

CpaSelectDialog::CpaSelectDialog(const QString& cpxOrvixId, const QStringList& cpaOrvixIds,
                                 const QString& selectedCpaOrvixId, QWidget* parent)
    : QDialog(parent),
      cpxOrvixId(cpxOrvixId),
      cpaOrvixIds(cpaOrvixIds),
      selectedCpaOrvixId(selectedCpaOrvixId) {
  ui.setupUi(this);
  model = new QStandardItemModel(this);
  ui.tableView->setModel(model);
  scene = new TesSceneSideWindow();
  scene->setParent(this);
  ui.graphicsView->setScene(scene);
  ui.graphicsView->scale(2.0, 2.0);
  ui.graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
  setTableHeaders();
  loadCpx();
  loadCpaList();
  selectCpa(selectedCpaOrvixId);
}

CpaSelectDialog::~CpaSelectDialog() {
  // The view goes with the form before the scene it shows.
  ui.graphicsView->setScene(nullptr);
}

void CpaSelectDialog::setTableHeaders() {
  model->setHorizontalHeaderItem(0, new QStandardItem(QString()));
  model->setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("Complex ID")));
  model->setHorizontalHeaderItem(2, new QStandardItem(QStringLiteral("Complex Name")));
  ui.tableView->resizeColumnsToContents();
  ui.tableView->horizontalHeader()->setStretchLastSection(true);
}

void CpaSelectDialog::loadCpx() {
  ui.lineEdit_speciesID->setText(cpxOrvixId);
  if (Tes::dbModel)
    ui.lineEdit_speciesName->setText(Tes::dbModel->cpxHashInfo(cpxOrvixId).value(TesDbField::shortName));
}

void CpaSelectDialog::loadCpaList() {
  for (int i = 0; i < cpaOrvixIds.size(); ++i) {
    const QString& id = cpaOrvixIds.at(i);
    const QHash<int, QString> row = Tes::dbModel ? Tes::dbModel->cpaHashInfo(id) : QHash<int, QString>();
    auto* tick = fixedItem(QString());
    tick->setCheckable(true);
    tick->setCheckState(Qt::Unchecked);
    model->appendRow({tick, fixedItem(id), fixedItem(row.value(TesDbField::alias))});
    Tes::setItemIcon(tick, id, kAliasType, ui.tableView, i);
  }
  ui.tableView->resizeColumnsToContents();
  const int iconHeight = Tes::getIconSize().height();
  for (int i = 0; i < model->rowCount(); ++i)
    if (ui.tableView->rowHeight(i) < iconHeight) ui.tableView->setRowHeight(i, iconHeight);
}

void CpaSelectDialog::selectCpa(const QString& cpaOrvixId) { showCpa(cpaOrvixIds.indexOf(cpaOrvixId)); }

void CpaSelectDialog::showCpa(int row) {
  ui.tableView->clearSelection();
  // An empty id draws nothing: the preview is emptied.
  scene->loadCpa(QString(), Tes::dbModel);
  if (row < 0 || row >= cpaOrvixIds.size()) return;
  const QString& id = cpaOrvixIds.at(row);
  if (id.isEmpty()) return;
  ui.tableView->selectRow(row);
  scene->loadCpa(id, Tes::dbModel);
  model->item(row, kTickColumn)->setCheckState(Qt::Checked);
}

void CpaSelectDialog::on_tableView_clicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  for (int i = 0; i < model->rowCount(); ++i) model->item(i, kTickColumn)->setCheckState(Qt::Unchecked);
  model->item(index.row(), kTickColumn)->setCheckState(Qt::Checked);
  ui.pushButton_ok->setEnabled(true);
  showCpa(index.row());
}

void CpaSelectDialog::on_pushButton_ok_clicked() {
  for (int i = 0; i < model->rowCount(); ++i) {
    if (model->item(i, kTickColumn)->checkState() == Qt::Checked) {
      done(kFirstChoice + i);
      return;
    }
  }
  ui.pushButton_ok->setEnabled(false);
}

void CpaSelectDialog::on_pushButton_cancel_clicked() { done(0); }
