/*
 * Moves the user's preferences between the settings store and the dialog's controls. The load
 * methods turn stored numbers into checked buttons and enabled frames, and applyCurrentChange
 * turns the controls back into the same numbers, so a new choice needs its number in both
 * directions. Edits stay in the controls until Apply or OK, whereas Reset changes the store at
 * once and then loads it again. The click slots only keep dependent controls in step with the
 * user's choice.
 */
#include "modeler/shell/tes_preferences_dialog.h"

#include "common/diagnostics.h"
#include "common/widgets/screen_fit.h"
#include "modeler/app/tes.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_modeler_settings.h"

#include "ui_tes_preferences_dialog.h"

TesPreferencesDialog::TesPreferencesDialog(QWidget* parent) : QDialog(parent), ui(new Ui::TesPreferencesDialogClass) {
  ui->setupUi(this);
  // The height is read after setupUi because that call gives the dialog its designed size; a form
  // 700 high asks for 600 here.
  tes::resizeInsideScreen(this, QSize(width(), height() - 100));
  loadPreferences();
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
TesPreferencesDialog::~TesPreferencesDialog() = default;

// Runs again after a reset, so each loader must set its controls for the value found and not count
// on the state of a fresh form. Setting a button from code does not emit clicked, so the slots
// below do not run and the loaders enable or disable the frames themselves.
void TesPreferencesDialog::loadPreferences() {
  loadScreenSize();
  loadStartPage();
  loadApplicationTitle();
  loadIconSize();
  loadMolTooltipsType();
}

void TesPreferencesDialog::loadScreenSize() {
  const int type = TesModelerSettings::getStartScreenSizeType();
  switch (type) {
    case 0: ui->radioButton_screenSize1440By900->setChecked(true); break;
    case 1: ui->radioButton_screenSizeLast->setChecked(true); break;
    case 2: ui->radioButton_screenSizeFull->setChecked(true); break;
    default:
      tes::diag::line(QStringLiteral("Error found at void TesPreferencesDialog::loadScreenSize() %1").arg(type));
      // An exclusive group keeps its checked button; leave none checked.
      ui->buttonGroup->setExclusive(false);
      for (QAbstractButton* button : ui->buttonGroup->buttons()) button->setChecked(false);
      // Exclusive again, so that the user's next click leaves one button checked.
      ui->buttonGroup->setExclusive(true);
      break;
  }
}

// With neither button checked, a later apply stores 0, the home page.
void TesPreferencesDialog::loadStartPage() {
  switch (TesModelerSettings::getStartPageType()) {
    case 0: ui->radioButton_startPageHome->setChecked(true); break;
    case 1: ui->radioButton_startPageLast->setChecked(true); break;
    default:
      tes::diag::line(QStringLiteral("Error found at void TesPreferencesDialog::loadStartPage() "));
      ui->buttonGroup_2->setExclusive(false);
      for (QAbstractButton* button : ui->buttonGroup_2->buttons()) button->setChecked(false);
      ui->buttonGroup_2->setExclusive(true);
      break;
  }
}

void TesPreferencesDialog::loadApplicationTitle() {
  const int type = TesModelerSettings::getApplicationTitleType();
  if (type != 0) {
    ui->checkBox_applicationTitle->setChecked(true);
    ui->frame_modelFile->setEnabled(true);
    // Any type other than 0 and 2 is shown as the file name only.
    if (type == 2)
      ui->radioButton_modelFilePathAndName->setChecked(true);
    else
      ui->radioButton_modelFileNameOnly->setChecked(true);
  } else {
    ui->checkBox_applicationTitle->setChecked(false);
    // A choice is checked even while the frame is disabled, so ticking the box later starts from a
    // valid one; applyCurrentChange fails when the box is ticked and neither button is.
    ui->radioButton_modelFileNameOnly->setChecked(true);
    ui->frame_modelFile->setEnabled(false);
  }
}

void TesPreferencesDialog::loadIconSize() {
  const QSize size = TesModelerSettings::getIconSize();
  // The custom size is shown whatever the type is, because applyCurrentChange writes both spin
  // boxes back each time. A spin box limits the value to its own range, so a stored size outside
  // it shows as the nearest limit.
  ui->spinBox_iconSizeWidth->setValue(size.width());
  ui->spinBox_iconSizeHeight->setValue(size.height());
  const int type = TesModelerSettings::getIconSizeType();
  switch (type) {
    case 0: ui->radioButton_iconSizeSmall->setChecked(true); break;
    case 1: ui->radioButton_iconSizeMed->setChecked(true); break;
    case 2: ui->radioButton_iconSizeLarge->setChecked(true); break;
    case 3: ui->radioButton_iconSizeCustomize->setChecked(true); break;
    default: tes::diag::line(QStringLiteral("Error found at void TesPreferencesDialog::loadIconSize()")); break;
  }
  // The size fields are open for type 3 alone; a type outside 0 to 3 leaves the frame as it was.
  if (type >= 0 && type <= 3) ui->frame_iconSizeCustomize->setEnabled(type == 3);
  ui->spinBox_iconViewLineSpace->setValue(TesModelerSettings::getLineSpace());
}

void TesPreferencesDialog::loadMolTooltipsType() {
  const int type = TesModelerSettings::getMoleculeTootipsType();
  switch (type) {
    case 0:
      ui->checkBox_molTooltipsDisplay->setChecked(false);
      ui->frame_molTooltips->setEnabled(false);
      // Keeps a choice ready for when the user ticks the box again, as the title does.
      ui->radioButton_molTooltipsNameOnly->setChecked(true);
      break;
    case 1:
    case 2:
      ui->checkBox_molTooltipsDisplay->setChecked(true);
      ui->frame_molTooltips->setEnabled(true);
      (type == 1 ? ui->radioButton_molTooltipsNameOnly : ui->radioButton_molTooltipsNamesWithParent)->setChecked(true);
      break;
    default:
      tes::diag::line(QStringLiteral("Error found at void TesPreferencesDialog::loadMolTooltipsType() %1").arg(type));
      break;
  }
}

// Each chain ends in a fallback for when no button is checked: last size (1) for the screen, home
// (0) for the start page, small (0) for the icons. The title has no fallback and can stop the
// method, so the writes below it happen only once its choice is valid.
bool TesPreferencesDialog::applyCurrentChange() {
  TesModelerSettings::setStartScreenSizeType(ui->radioButton_screenSizeFull->isChecked()        ? 2
                                             : ui->radioButton_screenSize1440By900->isChecked() ? 0
                                                                                                : 1);
  TesModelerSettings::setStartPageType(ui->radioButton_startPageLast->isChecked() ? 1 : 0);
  int titleType = 0;
  if (ui->checkBox_applicationTitle->isChecked()) {
    if (ui->radioButton_modelFileNameOnly->isChecked()) {
      titleType = 1;
    } else if (ui->radioButton_modelFilePathAndName->isChecked()) {
      titleType = 2;
    } else {
      tes::diag::line(QStringLiteral("Error found in bool TesMultiTesPreferencesDialog::applyCurrentChange() "));
      return false;
    }
  }
  TesModelerSettings::setApplicationTitleType(titleType);
  // Called after the title type is stored, so that the window title can follow the new choice.
  // There may be no main window, hence the test.
  if (Tes::mainWindow) Tes::mainWindow->updateWindowTitle();
  TesModelerSettings::setIconSize(QSize(ui->spinBox_iconSizeWidth->value(), ui->spinBox_iconSizeHeight->value()));
  TesModelerSettings::setIconSizeType(ui->radioButton_iconSizeMed->isChecked()         ? 1
                                      : ui->radioButton_iconSizeLarge->isChecked()     ? 2
                                      : ui->radioButton_iconSizeCustomize->isChecked() ? 3
                                                                                       : 0);
  TesModelerSettings::setLineSpace(ui->spinBox_iconViewLineSpace->value());
  // The check box decides first: unticked stores 0 even though a radio button is still checked
  // under it.
  TesModelerSettings::setMoleculeTootipsType(!ui->checkBox_molTooltipsDisplay->isChecked()        ? 0
                                             : ui->radioButton_molTooltipsNameOnly->isChecked() ? 1
                                                                                                : 2);
  // Comes last, so that a page drawing itself again finds the new icon, line space and tooltip
  // values in the store.
  if (Tes::mainWindow) Tes::mainWindow->refreshCurrentPage();
  return true;
}

// Removing a key lets its getter answer the default, which the reload then shows: without a screen
// size type the getter gives 1 and the last size is checked. Closing the dialog afterwards does
// not bring the old values back.
void TesPreferencesDialog::restoreDefaults() {
  TesModelerSettings::removeIconSizeType();
  TesModelerSettings::removeStartScreenSizeType();
  TesModelerSettings::removeApplicationTitleType();
  TesModelerSettings::removeLineSpace();
  TesModelerSettings::removeMoleculeTootipsType();
  TesModelerSettings::removeStartPageType();
  loadPreferences();
}

// The on_object_signal slots are connected by name in setupUi, so renaming a control or a slot
// breaks the link without a compile error.
void TesPreferencesDialog::on_pushButton_apply_clicked() { applyCurrentChange(); }

void TesPreferencesDialog::on_pushButton_ok_clicked() {
  // A refused title choice keeps the dialog open so that the user can correct it.
  if (applyCurrentChange()) accept();
}

void TesPreferencesDialog::on_pushButton_reset_clicked() { restoreDefaults(); }

void TesPreferencesDialog::on_checkBox_applicationTitle_clicked(bool checked) {
  ui->frame_modelFile->setEnabled(checked);
  // Unticking forgets the path choice: ticking the box again starts from the file name only, type
  // 1.
  if (!checked) ui->radioButton_modelFileNameOnly->setChecked(true);
}

// The four icon size slots together keep the size fields open only while the custom size is
// chosen; a new fixed size needs a slot like the three below.
void TesPreferencesDialog::on_radioButton_iconSizeCustomize_clicked(bool checked) {
  if (checked) ui->frame_iconSizeCustomize->setEnabled(true);
}

void TesPreferencesDialog::on_radioButton_iconSizeSmall_clicked(bool checked) {
  if (checked) ui->frame_iconSizeCustomize->setEnabled(false);
}

void TesPreferencesDialog::on_radioButton_iconSizeMed_clicked(bool checked) {
  if (checked) ui->frame_iconSizeCustomize->setEnabled(false);
}

void TesPreferencesDialog::on_radioButton_iconSizeLarge_clicked(bool checked) {
  if (checked) ui->frame_iconSizeCustomize->setEnabled(false);
}

void TesPreferencesDialog::on_checkBox_molTooltipsDisplay_clicked(bool checked) {
  ui->frame_molTooltips->setEnabled(checked);
  // Ticking the box again therefore starts from type 1, not from the default 2.
  if (!checked) ui->radioButton_molTooltipsNameOnly->setChecked(true);
}
