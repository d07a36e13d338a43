/*
 * Shows the two sites of a drawn pair with their molecules and, on OK, stores them as a new
 * molecule interaction. The constructor copies ids and names into the form and keeps no pointer to
 * the pair; the OK slot reads the ids back from the fields for the insert.
 */
#include "modeler/interaction/mli_edit_dialog.h"

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_bst_bst.h"
#include "modeler/entities/sdc_mol.h"

#include "ui_mli_edit_dialog.h"

namespace {

// A missing site leaves its three fields as they are; a site without a molecule still shows its
// own id.
void showSite(SdcBst* site, QLineEdit* molId, QLineEdit* molName, QLineEdit* siteId) {
  if (!site) return;
  if (SdcMol* mol = site->getSdcMol()) {
    molId->setText(mol->getProperty(SdcKey::orvixId));
    molName->setText(mol->getProperty(SdcKey::shortName));
  }
  siteId->setText(site->getProperty(SdcKey::orvixId));
}

}  // namespace

MliEditDialog::MliEditDialog(SdcBstBst* pair, QWidget* parent) : QDialog(parent), ui(new Ui::MliEditDialogClass) {
  ui->setupUi(this);
  const QList<SdcBst*> sites = pair ? pair->getListSdcBst() : QList<SdcBst*>();
  if (!sites.isEmpty())
    showSite(sites.at(0), ui->lineEdit_mol1OrvixId, ui->lineEdit_mol1ShortName, ui->lineEdit_bst1OrvixId);
  if (sites.size() > 1)
    showSite(sites.at(1), ui->lineEdit_mol2OrvixId, ui->lineEdit_mol2ShortName, ui->lineEdit_bst2OrvixId);
}

MliEditDialog::~MliEditDialog() = default;

void MliEditDialog::on_pushButton_ok_clicked() {
  // Without a database, without a new id or when the insert fails, the dialog stays open: accept()
  // runs only after mliInsert reports success.
  if (!Tes::dbModel) return;
  const QString id = TesShare::getNewSdcOrvixId(tesSdcType::mli);
  if (id.isEmpty()) return;
  const QString noRate = QStringLiteral("-1");
  // The names default to the id; the interaction editor renames it later.
  if (Tes::dbModel->mliInsert(id, id, id, ui->lineEdit_mol1OrvixId->text(), ui->lineEdit_bst1OrvixId->text(),
                              ui->lineEdit_mol2OrvixId->text(), ui->lineEdit_bst2OrvixId->text(), QString(), noRate,
                              noRate, QString(), QString()))
    accept();
}
