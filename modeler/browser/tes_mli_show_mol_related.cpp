/*
 * Fills two dialogs from the shared database model, one with the complex species of a molecule and
 * one with its interactions. Each constructor sets up the form, attaches its own item model to the
 * table and loads it once. The loaders write the header, append the rows, fit the columns and then
 * widen the dialog if the table is still too narrow. Without a database the dialogs still open,
 * with headers and no rows.
 */
#include "modeler/browser/tes_mli_show_mol_related.h"

#include "common/widgets/screen_fit.h"
#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"

#include "ui_tes_mli_show_mol_related_cpx.h"
#include "ui_tes_mli_show_mol_related_mli.h"

#include <QHeaderView>
#include <QLayout>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {

// The items have no owner yet; appendRow hands them to the model, which deletes them.
QList<QStandardItem*> rowOf(const QStringList& texts) {
  QList<QStandardItem*> row;
  for (const QString& text : texts) row << new QStandardItem(text);
  return row;
}

void setHeader(QStandardItemModel& model, const QStringList& header) {
  for (int column = 0; column < header.size(); ++column)
    model.setHorizontalHeaderItem(column, new QStandardItem(header.at(column)));
}

// Widens the dialog when the fitted columns need more room than the form
// gives the table, so that no header is cut off.
void fitWidthToColumns(QDialog& dialog, QTableView& view) {
  // Lays the form out now, since the dialog has not been shown yet and view.width() below must be
  // the width the layout gives the table.
  if (dialog.layout()) dialog.layout()->activate();
  // The table view hides its size hint; the item view's public one reaches it.
  const QAbstractItemView& items = view;
  int columns = 0;
  // A column needs the wider of its contents and its header, so a long title over short ids still
  // counts in full.
  for (int column = 0; column < view.model()->columnCount(); ++column)
    columns += std::max(items.sizeHintForColumn(column), view.horizontalHeader()->sectionSizeHint(column));
  const int needed = columns + view.verticalHeader()->sizeHint().width() + 2 * view.frameWidth();
  // The dialog grows by just the shortfall: if 522 is needed and the table has 400 in a dialog of
  // 450, the width asked for is 450 + 522 - 400 = 572.
  if (needed > view.width()) tes::resizeInsideScreen(&dialog, QSize(dialog.width() + needed - view.width(), dialog.height()));
}

}  // namespace

MliShowMolRelatedCpx::MliShowMolRelatedCpx(const QString& molOrvixId, QWidget* parent)
    : QDialog(parent), ui(new Ui::MliShowMolRelatedCpxClass), tableModel_(std::make_unique<QStandardItemModel>()) {
  ui->setupUi(this);
  ui->tableView->setModel(tableModel_.get());
  loadCpxList(molOrvixId);
}

// tableModel_ is declared after ui and so is destroyed first, while the view lives on as a child
// of the dialog; detaching the model beforehand keeps the view from using it during teardown.
MliShowMolRelatedCpx::~MliShowMolRelatedCpx() { ui->tableView->setModel(nullptr); }

void MliShowMolRelatedCpx::loadCpxList(const QString& molOrvixId) {
  TesDbSqliteModel* db = Tes::dbModel;
  if (db) ui->lineEdit->setText(db->molHashInfo(molOrvixId).value(TesDbField::shortName));
  setHeader(*tableModel_, {QStringLiteral("Complex ID"), QStringLiteral("Complex Short Name"),
                           QStringLiteral("Complex Full Name")});
  const QStringList ids = db ? db->molGetCpxOrvixIds(molOrvixId) : QStringList();
  for (const QString& id : ids) {
    const QHash<int, QString> record = db->cpxHashInfo(id);
    tableModel_->appendRow(rowOf({id, record.value(TesDbField::shortName), record.value(TesDbField::fullName)}));
  }
  ui->tableView->resizeColumnsToContents();
  fitWidthToColumns(*this, *ui->tableView);
}

MliShowMolRelatedMli::MliShowMolRelatedMli(const QString& molOrvixId, QWidget* parent)
    : QDialog(parent), ui(new Ui::MliShowMolRelatedMliClass), tableModel_(std::make_unique<QStandardItemModel>()) {
  ui->setupUi(this);
  ui->tableView->setModel(tableModel_.get());
  loadMliList(molOrvixId);
}

MliShowMolRelatedMli::~MliShowMolRelatedMli() { ui->tableView->setModel(nullptr); }

void MliShowMolRelatedMli::loadMliList(const QString& molOrvixId) {
  // Rows put the molecule's own side first: interaction id, short and full
  // name, own molecule and site names, partner molecule and site names.
  const QList<QStringList> rows = Tes::dbModel ? Tes::dbModel->molGetMliDetailList(molOrvixId) : QList<QStringList>();
  setHeader(*tableModel_, {QStringLiteral("Interaction ID"), QStringLiteral("Molecule Binding Site"),
                           QStringLiteral("Interacted Molecule Name"), QStringLiteral("Interacted Molecule Binding Site")});
  QString moleculeName;
  for (const QStringList& row : rows) {
    // Takes fields 0, 4, 5 and 6: interaction id, own site, partner molecule and partner site.
    // value() gives an empty text where a row is too short.
    tableModel_->appendRow(rowOf({row.value(0), row.value(4), row.value(5), row.value(6)}));
    // The molecule's name is the first non-empty field 3, so the name field stays empty for a
    // molecule without interactions.
    if (moleculeName.isEmpty()) moleculeName = row.value(3);
  }
  ui->tableView->resizeColumnsToContents();
  fitWidthToColumns(*this, *ui->tableView);
  ui->lineEdit->setText(moleculeName);
}
