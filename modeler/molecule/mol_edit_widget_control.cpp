/*
 * Turns clicks on the molecule editor's buttons into signals and sets which buttons are enabled
 * from the state of the current molecule. The molecule's id is the main switch: without one there
 * is nothing to delete, copy or look up, and no unsaved mark is shown. The save button has two
 * roles, and its caption decides which signal a click sends. Selecting a component also makes it
 * the target of later colour changes.
 */
#include "modeler/molecule/mol_edit_widget_control.h"

#include "common/prompter.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_related_item_details_tree_dialog.h"
#include "modeler/browser/tes_related_item_opener.h"
#include "modeler/entities/sdc_bst.h"
#include "modeler/entities/sdc_mcp.h"
#include "modeler/entities/sdc_mol.h"
#include "modeler/scenes/tes_ellipse_item_bst.h"
#include "modeler/scenes/tes_ellipse_item_mcp.h"
#include "modeler/shell/tes_main_window.h"

#include "ui_mol_edit_widget_control.h"

#include <QBrush>

// The warning icon lives in the shell's resources, which a static library
// registers only when asked.
static void registerControlResources() { Q_INIT_RESOURCE(netwright); }

namespace {
// These captions are also compared in the save slot, so every text that means saving has to be
// listed there; any other caption asks for editing to be enabled.
const QString kSave = QStringLiteral("Save");
const QString kSaveChanged = QStringLiteral("Save*");
}  // namespace

MolEditWidgetControl::MolEditWidgetControl(QWidget* parent) : QWidget(parent), ui(new Ui::MolEditWidgetControlClass) {
  // Done before setupUi, so that the icon is registered when the form is built.
  registerControlResources();
  ui->setupUi(this);
  ui->pushButton_warningContentChange->hide();
  ui->pushButton_relatedItems->hide();
  ui->pushButton_createCopy->hide();
}

MolEditWidgetControl::~MolEditWidgetControl() = default;

// Empty both when no molecule is set and when the molecule has no id yet; callers treat the two
// cases alike.
QString MolEditWidgetControl::molOrvixId() const {
  return sdcMol ? sdcMol->getProperty(SdcKey::orvixId) : QString();
}

void MolEditWidgetControl::on_pushButton_save_clicked() {
  const QString text = ui->pushButton_save->text();
  if (text == kSave || text == kSaveChanged)
    emit signal_save();
  else
    emit requestToEnableEdit();
}

void MolEditWidgetControl::on_pushButton_cancel_clicked() { emit signal_cancel(); }

void MolEditWidgetControl::on_pushButton_saveAndBack_clicked() { emit signal_saveAndBack(); }

void MolEditWidgetControl::on_pushButton_changeColor_clicked() { emit signal_changeColor(); }

void MolEditWidgetControl::on_pushButton_createCopy_clicked() { emit signal_createCopy(); }

void MolEditWidgetControl::on_pushButton_delete_clicked() {
  if (sdcMol && !molOrvixId().isEmpty()) emit signal_removeMol();
}

void MolEditWidgetControl::on_pushButton_warningContentChange_clicked() {
  if (Tes::mainWindow) Tes::mainWindow->showContentChangedWarningMsg();
}

// The id is read again at the click. If it has gone since the button was shown, the button hides
// itself instead of opening a dialog without a subject.
void MolEditWidgetControl::on_pushButton_relatedItems_clicked() {
  const QString id = molOrvixId();
  if (!sdcMol || id.isEmpty()) {
    ui->pushButton_relatedItems->hide();
    return;
  }
  QString chosenId;
  RelatedItemDetailsTreeDialog dialog(id, tesSdcType::mol, &chosenId, nullptr);
  openRelatedItem(tesSdcType::mol, tes::Prompter::current().runDialog(dialog), chosenId);
}

// Paints the component remembered by onSdcSelected together with its binding sites. Sites without
// a graphics item are skipped, and without a component or its ellipse nothing happens.
void MolEditWidgetControl::changeMcpBgColor(QColor color) {
  TesEllipseItemMcp* ellipse = sdcMcp ? sdcMcp->getTesEllipseItemMcp() : nullptr;
  if (!ellipse) return;
  ellipse->setBrush(QBrush(color));
  for (SdcBst* site : sdcMcp->getListSdcBst())
    if (TesEllipseItemBst* siteEllipse = site->getTesEllipseItemBst()) siteEllipse->setBrush(QBrush(color));
}

// Selecting the molecule or a site keeps the component remembered before. In read-only mode the
// selection is ignored, so the colour target stays as it was.
void MolEditWidgetControl::onSdcSelected(Sdc* sdc) {
  if (!readOnly && sdc && sdc->getSdcType() == tesSdcType::mcp) sdcMcp = sdc->toSdcMcp();
}

// The order matters: setReadOnly(false) enables two of the buttons that the loop at the end
// disables.
void MolEditWidgetControl::clear() {
  setReadOnly(false);
  setContentChanged(false);
  ui->pushButton_relatedItems->hide();
  for (QPushButton* button : {ui->pushButton_delete, ui->pushButton_createCopy, ui->pushButton_changeColor,
                              ui->pushButton_save, ui->pushButton_saveAndBack})
    button->setEnabled(false);
}

// Leaves the save button's enabled state alone, as a click on it is the way out of read-only mode.
// The caption is also written by setContentChanged, so the later of the two calls decides it.
void MolEditWidgetControl::setReadOnly(bool value) {
  readOnly = value;
  ui->pushButton_save->setText(readOnly ? QStringLiteral("Enable Edit") : kSave);
  ui->pushButton_saveAndBack->setEnabled(!readOnly);
  ui->pushButton_changeColor->setEnabled(!readOnly);
}

// A molecule without an id keeps the plain caption even when changed is true.
void MolEditWidgetControl::setContentChanged(bool changed) {
  if (changed && !molOrvixId().isEmpty()) {
    ui->pushButton_save->setText(kSaveChanged);
    ui->pushButton_save->setToolTip(QStringLiteral("There is unsaved content in this window"));
  } else {
    ui->pushButton_save->setText(kSave);
    ui->pushButton_save->setToolTip(QString());
  }
}

void MolEditWidgetControl::setRelatedItemsVisible(bool visible) { ui->pushButton_relatedItems->setVisible(visible); }

void MolEditWidgetControl::setSaveEnabled(bool enabled) {
  ui->pushButton_save->setEnabled(enabled);
  ui->pushButton_saveAndBack->setEnabled(enabled);
  ui->pushButton_changeColor->setEnabled(enabled);
}

// Recomputes the buttons from the molecule in steps: a colour change needs a component, saving
// also needs a binding site. A molecule with one component and no site can thus be coloured but
// not saved. Only enabling changes here; buttons hidden by the constructor stay hidden.
void MolEditWidgetControl::updateButtons() {
  ui->pushButton_cancel->setEnabled(true);
  const bool hasComponents = sdcMol && !sdcMol->isEmpty() && !sdcMol->getListSdcMcp().isEmpty();
  ui->pushButton_changeColor->setEnabled(hasComponents);
  const bool hasSites = hasComponents && !sdcMol->getListSdcBst().isEmpty();
  ui->pushButton_save->setEnabled(hasSites);
  ui->pushButton_saveAndBack->setEnabled(hasSites);
  const QString id = molOrvixId();
  ui->pushButton_delete->setEnabled(!id.isEmpty());
  ui->pushButton_createCopy->setEnabled(!id.isEmpty());
  // The database is asked only when there is an id and an open model.
  ui->pushButton_relatedItems->setEnabled(!id.isEmpty() && Tes::dbModel && Tes::dbModel->molIsUsed(id));
}
