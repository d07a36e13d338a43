/*
 * Counts what depends on an entity, shows the counts per kind, and on Yes deletes the dependents
 * in one cascade. A subclass sets up its form and registers its rows with addRow; loadData then
 * runs one query per row and fills the id lists in the base class, the counts and the button
 * states. The details dialogs and the cascade read those same lists, so what gets deleted is what
 * was counted when the data was loaded.
 */
#include "modeler/browser/tes_related_item_check.h"

#include "common/prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_related_item_cascade.h"
#include "modeler/browser/tes_related_item_details.h"

#include "ui_tes_cpa_related_item_check.h"
#include "ui_tes_cpx_related_item_check.h"
#include "ui_tes_mli_related_item_check.h"
#include "ui_tes_mol_related_item_check.h"

#include <QLineEdit>
#include <QPushButton>

using tes::related::Kind;

RelatedItemCheck::RelatedItemCheck(int guardedType, QWidget* parent) : QDialog(parent), guardedType_(guardedType) {}

void RelatedItemCheck::addRow(Kind kind, QLineEdit* count, QPushButton* details) {
  rows_.push_back({kind, count, details});
}

// One body serves both callers: Check is deduced as the const or the plain class, and auto& passes
// that constness on to the returned list.
template <typename Check>
auto& RelatedItemCheck::listOf(Check& check, Kind kind) {
  switch (kind) {
    case Kind::mli: return check.mliIds;
    case Kind::cpx: return check.cpxIds;
    case Kind::cpa: return check.cpaIds;
    case Kind::trn: return check.trnIds;
    case Kind::cxi: return check.cxiIds;
    // Leaves the switch for the return below it, so the function ends in a return on every path.
    case Kind::cad: break;
  }
  return check.cadIds;
}

QStringList& RelatedItemCheck::idsOf(Kind kind) { return listOf(*this, kind); }
const QStringList& RelatedItemCheck::ids(Kind kind) const { return listOf(*this, kind); }

// Works only on the rows registered so far, so addRow calls must come first. A kind without a row
// keeps an empty list.
void RelatedItemCheck::loadData(const QString& id) {
  for (const Row& row : rows_) {
    const tes::related::IdQuery query = tes::related::idQuery(guardedType_, row.kind);
    // Without a database, or without a query for this pair of guarded type and kind, the list is
    // empty: the count reads 0 and Details is disabled.
    idsOf(row.kind) = Tes::dbModel && query ? (Tes::dbModel->*query)(id) : QStringList();
  }
  for (const Row& row : rows_) row.count->setText(QString::number(idsOf(row.kind).size()));
  for (const Row& row : rows_) row.details->setEnabled(!idsOf(row.kind).isEmpty());
}

void RelatedItemCheck::showDetails(Kind kind) {
  RelatedItemDetails details(nullptr);
  // Hands over the ids already loaded instead of asking the database for the dependents again.
  details.showDetails(kind, idsOf(kind));
  tes::Prompter::current().runDialog(details);
}

void RelatedItemCheck::on_pushButton_yes_clicked() {
  // Accepted tells the caller that the dependents are gone and it may
  // delete the entity; after a failed cascade they are all still there.
  if (deleteRelatedItems())
    accept();
  else
    reject();
}

bool RelatedItemCheck::deleteRelatedItems() {
  // Without a database the answer is false, so Yes rejects and the caller does not go on to delete
  // the entity.
  if (!Tes::dbModel) return false;
  // The braces fill Dependents by position, so the order must match its members: mli, cpx, cpa,
  // trn, cxi, cad. All six are string lists, so a swapped pair would compile and send ids to the
  // wrong delete call.
  return tes::related::deleteInCascade(*Tes::dbModel, {mliIds, cpxIds, cpaIds, trnIds, cxiIds, cadIds});
}

// ---------------------------------------------------------------- molecule

MolRelatedItemCheck::MolRelatedItemCheck(const QString& molId, QWidget* parent)
    : RelatedItemCheck(tes::related::molecule, parent), ui(new Ui::MolRelatedItemCheckClass) {
  // Comes before the rows because they store pointers to the widgets that setupUi creates.
  ui->setupUi(this);
  addRow(Kind::mli, ui->lineEdit_mliNum, ui->pushButton_mliDetails);
  addRow(Kind::cpx, ui->lineEdit_cpxNum, ui->pushButton_cpxDetails);
  addRow(Kind::cpa, ui->lineEdit_cpaNum, ui->pushButton_cpaDetails);
  addRow(Kind::trn, ui->lineEdit_trnNum, ui->pushButton_trnDetails);
  addRow(Kind::cxi, ui->lineEdit_cxiNum, ui->pushButton_cxiDetails);
  addRow(Kind::cad, ui->lineEdit_cadNum, ui->pushButton_cadDetails);
  // Has to stay last, since it loops over the rows added above.
  loadData(molId);
}

// Defined here, where the generated form header makes the Ui class complete; the unique_ptr cannot
// delete the forward-declared type in the header.
MolRelatedItemCheck::~MolRelatedItemCheck() = default;

// setupUi connects such slots by their on_object_signal names, so renaming a slot or its button on
// one side only loses the connection.
void MolRelatedItemCheck::on_pushButton_mliDetails_clicked() { showDetails(Kind::mli); }
void MolRelatedItemCheck::on_pushButton_cpxDetails_clicked() { showDetails(Kind::cpx); }
void MolRelatedItemCheck::on_pushButton_cpaDetails_clicked() { showDetails(Kind::cpa); }
void MolRelatedItemCheck::on_pushButton_trnDetails_clicked() { showDetails(Kind::trn); }
void MolRelatedItemCheck::on_pushButton_cxiDetails_clicked() { showDetails(Kind::cxi); }
void MolRelatedItemCheck::on_pushButton_cadDetails_clicked() { showDetails(Kind::cad); }

// ---------------------------------------------------------------- interaction

MliRelatedItemCheck::MliRelatedItemCheck(const QString& mliId, QWidget* parent)
    : RelatedItemCheck(tes::related::interaction, parent), ui(new Ui::MliRelatedItemCheckClass) {
  ui->setupUi(this);
  // There is no row for interactions, so mliIds stays empty and the guarded interaction itself is
  // not part of the cascade.
  addRow(Kind::cpx, ui->lineEdit_cpxNum, ui->pushButton_cpxDetails);
  addRow(Kind::cpa, ui->lineEdit_cpaNum, ui->pushButton_cpaDetails);
  addRow(Kind::trn, ui->lineEdit_trnNum, ui->pushButton_trnDetails);
  addRow(Kind::cxi, ui->lineEdit_cxiNum, ui->pushButton_cxiDetails);
  addRow(Kind::cad, ui->lineEdit_cadNum, ui->pushButton_cadDetails);
  loadData(mliId);
}

MliRelatedItemCheck::~MliRelatedItemCheck() = default;

void MliRelatedItemCheck::on_pushButton_cpxDetails_clicked() { showDetails(Kind::cpx); }
void MliRelatedItemCheck::on_pushButton_cpaDetails_clicked() { showDetails(Kind::cpa); }
void MliRelatedItemCheck::on_pushButton_trnDetails_clicked() { showDetails(Kind::trn); }
void MliRelatedItemCheck::on_pushButton_cxiDetails_clicked() { showDetails(Kind::cxi); }
void MliRelatedItemCheck::on_pushButton_cadDetails_clicked() { showDetails(Kind::cad); }

// ---------------------------------------------------------------- complex species

CpxRelatedItemCheck::CpxRelatedItemCheck(const QString& cpxId, QWidget* parent)
    : RelatedItemCheck(tes::related::complexSpecies, parent), ui(new Ui::CpxRelatedItemCheckClass) {
  ui->setupUi(this);
  // Starts at the aliases: cpxIds stays empty, which leaves the species itself for the caller to
  // delete.
  addRow(Kind::cpa, ui->lineEdit_cpaNum, ui->pushButton_cpaDetails);
  addRow(Kind::trn, ui->lineEdit_trnNum, ui->pushButton_trnDetails);
  addRow(Kind::cxi, ui->lineEdit_cxiNum, ui->pushButton_cxiDetails);
  addRow(Kind::cad, ui->lineEdit_cadNum, ui->pushButton_cadDetails);
  loadData(cpxId);
}

CpxRelatedItemCheck::~CpxRelatedItemCheck() = default;

void CpxRelatedItemCheck::on_pushButton_cpaDetails_clicked() { showDetails(Kind::cpa); }
void CpxRelatedItemCheck::on_pushButton_trnDetails_clicked() { showDetails(Kind::trn); }
void CpxRelatedItemCheck::on_pushButton_cxiDetails_clicked() { showDetails(Kind::cxi); }
void CpxRelatedItemCheck::on_pushButton_cadDetails_clicked() { showDetails(Kind::cad); }

// ---------------------------------------------------------------- complex alias

CpaRelatedItemCheck::CpaRelatedItemCheck(QWidget* parent)
    : RelatedItemCheck(tes::related::complexAlias, parent), ui(new Ui::CpaRelatedItemCheckClass) {
  ui->setupUi(this);
  // With rows for trn, cxi and cad alone, the cascade gets no alias ids, so the guarded alias and
  // its leftover rows stay with the caller.
  addRow(Kind::trn, ui->lineEdit_trnNum, ui->pushButton_trnDetails);
  addRow(Kind::cxi, ui->lineEdit_cxiNum, ui->pushButton_cxiDetails);
  addRow(Kind::cad, ui->lineEdit_cadNum, ui->pushButton_cadDetails);
}

CpaRelatedItemCheck::~CpaRelatedItemCheck() = default;

void CpaRelatedItemCheck::on_pushButton_trnDetails_clicked() { showDetails(Kind::trn); }
void CpaRelatedItemCheck::on_pushButton_cxiDetails_clicked() { showDetails(Kind::cxi); }
void CpaRelatedItemCheck::on_pushButton_cadDetails_clicked() { showDetails(Kind::cad); }
