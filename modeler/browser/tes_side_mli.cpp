/*
 * Fills a one-column table with the interactions of the molecule set by setMolId, and opens or
 * deletes the chosen one. setMolId only stores the id, so loadMliList must follow it to refresh
 * the rows; a change of the combo box also reloads. Each row's id is kept in itemIds_ under its
 * item pointer, and idOf turns a clicked or selected row back into that id for openMli and
 * removeMli.
 */
#include "modeler/browser/tes_side_mli.h"

#include "modeldb/db/listed_names.h"
#include "modeldb/db/tes_db_field.h"
#include "modeler/browser/long_text.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "common/prompter.h"
#include "modeler/browser/tes_deletion_question.h"
#include "modeler/browser/tes_related_item_check.h"
#include "modeler/interaction/mli_edit.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_tes_side_mli.h"

#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>

TesSideMli::TesSideMli(QWidget* parent) : QWidget(parent), ui(new Ui::TesSideMliClass) {
  ui->setupUi(this);
  // Filled before the model exists, so the handler has nothing to load yet.
  ui->comboBox->addItems({QStringLiteral("ORVIX ID"), QStringLiteral("Short Name"), QStringLiteral("FullName")});
  model_ = std::make_unique<QStandardItemModel>();
  ui->tableView->setModel(model_.get());
  // Short names are the default; this fires the handler too, but no molecule is set yet, so
  // nothing loads.
  ui->comboBox->setCurrentIndex(1);
}

// The model is destroyed before the child view, so the view lets go of it first.
TesSideMli::~TesSideMli() { ui->tableView->setModel(nullptr); }

void TesSideMli::setMolId(const QString& molOrvixId) { molOrvixId_ = molOrvixId; }

void TesSideMli::loadMliList() {
  if (molOrvixId_.isEmpty() || !model_) return;
  // The rows show names shortened: only their beginnings are read.
  const QList<tes::db::ListedEntity> interactions =
      Tes::dbModel ? tes::db::listedInteractionsOf(*Tes::dbModel, molOrvixId_, tes::long_text::kListedNameLength)
                   : QList<tes::db::ListedEntity>();
  // Clearing deletes the items, so the hash keyed by their addresses must be emptied with them.
  model_->clear();
  itemIds_.clear();
  const int field = ui->comboBox->currentIndex();
  for (const tes::db::ListedEntity& interaction : interactions) {
    // Entry 0 lists ids and 2 full names; any other index falls back to short names.
    const tes::db::ListedName& name = field == 2 ? interaction.fullName : interaction.shortName;
    auto* item = field == 0 ? tes::long_text::shortenedRow(interaction.orvixId)
                            : tes::long_text::shortenedRow(name.beginning, name.length);
    model_->appendRow(item);
    itemIds_.insert(item, interaction.orvixId);
  }
  setEnabled(true);
}

void TesSideMli::clear() {
  // A changed choice reloads the old molecule's rows and enables the widget, so emptying and
  // disabling come afterwards.
  ui->comboBox->setCurrentIndex(1);
  molOrvixId_.clear();
  model_->clear();
  itemIds_.clear();
  setEnabled(false);
}

QString TesSideMli::idOf(const QModelIndex& index) const {
  // The shown text may be shortened or a name, so the id comes from the hash; an invalid index
  // gives an empty id, on which openMli and removeMli do nothing.
  return index.isValid() ? itemIds_.value(model_->itemFromIndex(index)) : QString();
}

QModelIndex TesSideMli::firstSelected() const {
  const QItemSelectionModel* selection = ui->tableView->selectionModel();
  if (!selection) return QModelIndex();
  const QModelIndexList selected = selection->selectedIndexes();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

void TesSideMli::on_pushButton_new_clicked() { emit newItem(); }
void TesSideMli::on_comboBox_currentIndexChanged(int /*index*/) { loadMliList(); }
void TesSideMli::on_pushButton_edit_clicked() { openMli(idOf(firstSelected())); }
void TesSideMli::on_tableView_doubleClicked(QModelIndex index) { openMli(idOf(index)); }
void TesSideMli::on_pushButton_remove_clicked() { removeMli(idOf(firstSelected())); }

void TesSideMli::openMli(const QString& mliOrvixId) {
  if (mliOrvixId.isEmpty() || !Tes::mainWindow) return;
  // The molecule of this list is drawn first.
  if (MliEdit* page = Tes::mainWindow->showMliEdit()) page->loadMli(mliOrvixId, molOrvixId_);
}

void TesSideMli::removeMli(const QString& mliOrvixId) {
  if (mliOrvixId.isEmpty() || !Tes::dbModel) return;
  if (Tes::dbModel->mliIsUsed(mliOrvixId)) {
    // Complexes bond the interaction's sites: the check shows them and
    // removes them, and what hangs on them, before the interaction goes.
    MliRelatedItemCheck check(mliOrvixId, nullptr);
    // Unless the dialog is accepted, the interaction stays.
    if (tes::Prompter::current().runDialog(check) != QDialog::Accepted) return;
  } else {
    const QString name = Tes::dbModel->mliHashInfo(mliOrvixId).value(TesDbField::shortName);
    if (!tes::confirmDeletion(QStringLiteral("Do you want to delete molecule interaction '") + name +
                              QStringLiteral("' ?")))
      return;
  }
  Tes::dbModel->mliDelete(mliOrvixId);
  loadMliList();
}
