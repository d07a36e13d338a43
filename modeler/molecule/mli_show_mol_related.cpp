/*
 * Two dialogs list what a molecule takes part in: complexes in one, interactions in the other.
 * Each constructor does all the work: it reads the model database, copies the texts into a table
 * model and sizes the columns, so later changes in the database do not show in an open dialog.
 * Without a database the name field and the table stay empty.
 */
#include "modeler/molecule/mli_show_mol_related.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"

#include "ui_mli_show_mol_related_cpx.h"
#include "ui_mli_show_mol_related_mli.h"

#include <QStandardItemModel>

namespace {

QString molShortName(const QString& molOrvixId) {
  return Tes::dbModel ? Tes::dbModel->molHashInfo(molOrvixId).value(TesDbField::shortName) : QString();
}

// One list of texts becomes one table row; the model takes over the new items and deletes them
// later.
void appendRows(QStandardItemModel* model, const QList<QStringList>& rows) {
  for (const QStringList& row : rows) {
    QList<QStandardItem*> items;
    for (const QString& text : row) items << new QStandardItem(text);
    model->appendRow(items);
  }
}

}  // namespace

MliShowMolRelatedCpx::MliShowMolRelatedCpx(const QString& molOrvixId, QWidget* parent)
    : QDialog(parent), ui(new Ui::MliShowMolRelatedCpxClass) {
  ui->setupUi(this);
  ui->lineEdit->setText(molShortName(molOrvixId));
  model = new QStandardItemModel(0, 3, this);
  model->setHorizontalHeaderLabels(
      {QStringLiteral("Complex ID"), QStringLiteral("Complex Short Name"), QStringLiteral("Complex Full Name")});
  QList<QStringList> rows;
  if (Tes::dbModel) {
    // The molecule query gives only ids, so each complex needs a second lookup; a field missing
    // from its record becomes an empty cell.
    for (const QString& cpxId : Tes::dbModel->molGetCpxOrvixIds(molOrvixId)) {
      const QHash<int, QString> record = Tes::dbModel->cpxHashInfo(cpxId);
      rows << QStringList{cpxId, record.value(TesDbField::shortName), record.value(TesDbField::fullName)};
    }
  }
  appendRows(model, rows);
  ui->tableView->setModel(model);
  ui->tableView->resizeColumnsToContents();
}

MliShowMolRelatedCpx::~MliShowMolRelatedCpx() = default;

MliShowMolRelatedMli::MliShowMolRelatedMli(const QString& molOrvixId, QWidget* parent)
    : QDialog(parent), ui(new Ui::MliShowMolRelatedMliClass) {
  ui->setupUi(this);
  ui->lineEdit->setText(molShortName(molOrvixId));
  model = new QStandardItemModel(0, 3, this);
  model->setHorizontalHeaderLabels({QStringLiteral("Molecule Interaction ID"), QStringLiteral("Short Name"),
                                    QStringLiteral("Full Name")});
  // These rows go in just as the query returns them, so their texts have to follow the headers'
  // order: id, short name, full name.
  if (Tes::dbModel) appendRows(model, Tes::dbModel->molGetMliList(molOrvixId));
  ui->tableView->setModel(model);
  ui->tableView->resizeColumnsToContents();
}

MliShowMolRelatedMli::~MliShowMolRelatedMli() = default;
