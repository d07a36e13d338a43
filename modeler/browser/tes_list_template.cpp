/*
 * Turns the buttons and double clicks of a list page into virtual calls on entity ids. Edit and
 * Remove go from the current index through editAt or removeAt to idAt, which reads the id, and end
 * in the subclass's editItem or removeItem.
 */
#include "modeler/browser/tes_list_template.h"

#include "modeler/app/tes.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_tes_list_template.h"

#include <QItemSelectionModel>

TesListTemplate::TesListTemplate(QWidget* parent) : QWidget(parent), ui(new Ui::TesListTemplateClass) {
  ui->setupUi(this);
  // A virtual call from the constructor reaches only this class's version;
  // subclasses that fill the table call initList() again in their own.
  initList();
}

TesListTemplate::~TesListTemplate() = default;

QTableView* TesListTemplate::tableView() const { return ui->tableView; }

void TesListTemplate::setListTitle(const QString& title) { ui->groupBox->setTitle(title); }

void TesListTemplate::editCurrent() {
  const QModelIndex index = currentIndex();
  if (index.isValid()) editAt(index);
}

void TesListTemplate::removeCurrent() {
  const QModelIndex index = currentIndex();
  if (index.isValid()) removeAt(index);
}

void TesListTemplate::cancel() {
  if (Tes::mainWindow) Tes::mainWindow->showListPage();
}

void TesListTemplate::editAt(const QModelIndex& index) {
  const QString id = idAt(index);
  if (!id.isEmpty()) editItem(id);
}

void TesListTemplate::removeAt(const QModelIndex& index) {
  const QString id = idAt(index);
  // The table is filled again only when removeItem answers true, so a refused deletion skips the
  // reload.
  if (!id.isEmpty() && removeItem(id)) initList();
}

QModelIndex TesListTemplate::currentIndex() {
  // A view without a model has no selection model; the invalid index then makes editCurrent and
  // removeCurrent do nothing.
  QItemSelectionModel* selection = ui->tableView->selectionModel();
  return selection ? selection->currentIndex() : QModelIndex();
}

QString TesListTemplate::idAt(const QModelIndex& index) {
  if (index.row() < 0 || !index.model()) return QString();
  // The id comes from column 0 whichever cell was hit: a double click on row 3, column 2 reads
  // cell (3, 0).
  return index.model()->index(index.row(), 0).data(Qt::DisplayRole).toString();
}

void TesListTemplate::on_pushButtonNew_clicked() { newItem(); }
void TesListTemplate::on_pushButtonEdit_clicked() { editCurrent(); }
void TesListTemplate::on_pushButtonRemove_clicked() { removeCurrent(); }
void TesListTemplate::on_pushButtonCancel_clicked() { cancel(); }
void TesListTemplate::on_tableView_doubleClicked(QModelIndex index) { editAt(index); }
