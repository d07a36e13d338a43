/*
 * Fills the molecule panel from the entity and writes the user's edits back, with category,
 * membrane status and diffusion coefficient handled together. The text slots other than the
 * annotation's listen to textEdited, and the type and category slots to activated, so filling
 * those fields from code writes nothing. Choosing a category stores it and then runs the handler
 * of the checked membrane button, which rewrites the status, refills the category list and adjusts
 * the coefficient. Each membrane status has its own category list, so the shown category must be
 * looked up again after a refill.
 */
#include "modeler/details/tes_details_mol.h"

#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_widget_helpers.h"
#include "modeler/browser/long_text.h"
#include "modeler/app/tes.h"
#include "modeler/details/tes_short_name_rule.h"
#include "modeler/entities/sdc.h"

#include "ui_tes_details_mol.h"
#include "common/widgets/typed_numbers.h"


namespace {

const QString kReceptor = QStringLiteral("Receptor");

// Index 0 holds the fallback; an exact (case-sensitive) match above it wins.
void selectTextAboveFirst(QComboBox* combo, const QString& text) {
  // Setting the index from code raises no activated signal, so a text missing from the list shows
  // the fallback while the entity keeps its own value.
  combo->setCurrentIndex(0);
  if (text.isEmpty()) return;
  const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // findText answers -1 for no match; that and a match at 0 both leave the fallback chosen.
  if (index > 0) combo->setCurrentIndex(index);
}

}  // namespace

TesDetailsMol::TesDetailsMol(bool editable, QWidget* parent)
    : TesDetails(editable, parent), ui(new Ui::TesDetailsMolClass) {
  ui->setupUi(this);
  nameField_ = new tes::long_text::NameField(ui->lineEdit_molShortName);
  annotationField_ = new tes::long_text::AnnotationField(ui->textEdit_molAnnotation);
  // This reaches both helper fields, so they must be made before it.
  setReadOnly(!editable);
  ui->label_Diff_Coeff->setText(QStringLiteral("Diff_Coeff"));
  // The captions are also the values stored as membrane status: showSdc compares the entity's text
  // with them, so a changed caption would no longer match values stored under the old one.
  Tes::membraneStatusCaptions.insert(0, ui->radioButton_freelyDiffusing->text());
  Tes::membraneStatusCaptions.insert(1, ui->radioButton_membraneAssociated->text());
  tes::setLineEditReadOnly(ui->lineEdit_molOrvixId, true);
  tes::takeTypedNumbers(ui->lineEdit_molDiffCoeffs, 0);
}

TesDetailsMol::~TesDetailsMol() = default;

void TesDetailsMol::setMolTypeList(const QStringList& types) {
  ui->comboBox_molType->clear();
  ui->comboBox_molType->addItems(types);
  // The fourth entry is the default, the same one clear chooses; a shorter list leaves the box
  // without a current entry.
  ui->comboBox_molType->setCurrentIndex(3);
}

void TesDetailsMol::setMolCategoryList(const QStringList& categories) {
  QComboBox* combo = ui->comboBox_molCategory;
  combo->clear();
  // The empty entry shifts the list by one: a category at position i of the list sits at index i +
  // 1 of the box.
  combo->addItem(QString());
  // An empty argument falls back to the configured list for the membrane button now checked.
  if (!categories.isEmpty())
    combo->addItems(categories);
  else if (ui->radioButton_freelyDiffusing->isChecked())
    combo->addItems(tes::getPropertyList(QStringLiteral("molecule_categories_freelyDiff")));
  else
    combo->addItems(tes::getPropertyList(QStringLiteral("molecule_categories")));
  combo->setCurrentIndex(0);
}

void TesDetailsMol::showSdc() {
  if (!sdc) {
    clear();
    return;
  }
  ui->lineEdit_molOrvixId->setText(sdc->getProperty(SdcKey::orvixId));
  nameField_->show(sdc->getProperty(SdcKey::shortName));
  ui->lineEdit_molFullName->setText(sdc->getProperty(SdcKey::fullName));
  ui->lineEdit_molDiffCoeffs->setText(sdc->getProperty(SdcKey::diffCoeff));
  annotationField_->show(sdc->getProperty(SdcKey::annotation));
  ui->lineEdit_accession->setText(sdc->getProperty(SdcKey::reference));
  selectTextAboveFirst(ui->comboBox_molType, sdc->getProperty(SdcKey::molType));
  selectTextAboveFirst(ui->comboBox_molCategory, sdc->getProperty(SdcKey::category));
  // A receptor sits in the membrane: a row that says otherwise (written
  // before the choice was locked) is shown, and kept, as membrane associated.
  if (isReceptor() && sdc->getProperty(SdcKey::memAssocStatus) != ui->radioButton_membraneAssociated->text())
    writeProperty(SdcKey::memAssocStatus, ui->radioButton_membraneAssociated->text());
  // Read again, because the receptor rule above may just have changed it. A status that matches
  // neither caption leaves the buttons as they were.
  const QString status = sdc->getProperty(SdcKey::memAssocStatus);
  if (status == ui->radioButton_freelyDiffusing->text())
    ui->radioButton_freelyDiffusing->setChecked(true);
  else if (status == ui->radioButton_membraneAssociated->text())
    ui->radioButton_membraneAssociated->setChecked(true);
  updateMembraneChoice();
}

bool TesDetailsMol::isReceptor() const {
  return (sdc ? sdc->getProperty(SdcKey::category) : ui->comboBox_molCategory->currentText()) == kReceptor;
}

void TesDetailsMol::updateMembraneChoice() {
  const bool free = editable && !isReceptor();
  ui->radioButton_freelyDiffusing->setEnabled(free);
  ui->radioButton_membraneAssociated->setEnabled(free);
}

void TesDetailsMol::setReadOnly(bool readOnly) {
  // The base records the flag that updateMembraneChoice needs at the end, so it comes first.
  TesDetails::setReadOnly(readOnly);
  nameField_->setReadOnly(readOnly);
  ui->lineEdit_molFullName->setReadOnly(readOnly);
  ui->lineEdit_molDiffCoeffs->setReadOnly(readOnly);
  annotationField_->setReadOnly(readOnly);
  ui->comboBox_molCategory->setEnabled(!readOnly);
  ui->comboBox_molType->setEnabled(!readOnly);
  ui->lineEdit_accession->setEnabled(!readOnly);
  updateMembraneChoice();
}

void TesDetailsMol::clear() {
  ui->lineEdit_molOrvixId->clear();
  nameField_->show(QString());
  ui->lineEdit_molFullName->clear();
  const QString freelyDefault = tes::getProperty(QStringLiteral("diffCoffDefaultFreelyDiff"));
  ui->lineEdit_molDiffCoeffs->setText(freelyDefault);
  // Text set from code raises no textEdited, so the default is written to the entity by hand; type
  // and membrane status below need the same.
  writeProperty(SdcKey::diffCoeff, freelyDefault);
  // The annotation slot writes the emptied text into the entity.
  annotationField_->show(QString());
  ui->comboBox_molCategory->setCurrentIndex(0);
  ui->comboBox_molType->setCurrentIndex(3);
  ui->radioButton_freelyDiffusing->setChecked(true);
  writeProperty(SdcKey::molType, ui->comboBox_molType->currentText());
  writeProperty(SdcKey::memAssocStatus, ui->radioButton_freelyDiffusing->text());
  // Enabled directly: updateMembraneChoice would ask the entity, whose category this method does
  // not change and may still be "Receptor".
  ui->radioButton_freelyDiffusing->setEnabled(editable);
  ui->radioButton_membraneAssociated->setEnabled(editable);
}

void TesDetailsMol::on_lineEdit_molShortName_textEdited(QString text) {
  tes::applyShortNameRule(ui->lineEdit_molOrvixId, ui->lineEdit_molFullName, sdc, text);
}

void TesDetailsMol::on_lineEdit_molFullName_textEdited(QString text) { writeProperty(SdcKey::fullName, text); }

void TesDetailsMol::on_lineEdit_molDiffCoeffs_textEdited(QString text) { writeProperty(SdcKey::diffCoeff, text); }

void TesDetailsMol::on_lineEdit_accession_textEdited(QString text) { writeProperty(SdcKey::reference, text); }

void TesDetailsMol::on_comboBox_molType_activated(QString type) { writeProperty(SdcKey::molType, type); }

void TesDetailsMol::on_textEdit_molAnnotation_textChanged() {
  if (annotationField_->isShortened()) return;  // the molecule keeps its whole annotation
  writeProperty(SdcKey::annotation, annotationField_->text());
}

void TesDetailsMol::refillCategories(const QString& listKey, const QString& category, bool emptyForReceptor) {
  const QStringList categories = tes::getPropertyList(listKey);
  setMolCategoryList(categories);
  if (emptyForReceptor && category == kReceptor)
    ui->comboBox_molCategory->setCurrentIndex(0);
  else
    ui->comboBox_molCategory->setCurrentIndex(categories.indexOf(category) + 1);
}

void TesDetailsMol::setFreelyDiffusing() {
  if (!sdc) return;
  if (isReceptor()) {
    // A receptor stays membrane associated, whoever asks.
    ui->radioButton_membraneAssociated->setChecked(true);
    updateMembraneChoice();
    return;
  }
  writeProperty(SdcKey::memAssocStatus, ui->radioButton_freelyDiffusing->text());
  // The shown category is read before the refill empties the box, and read again below, because
  // the refill may have dropped it to the empty entry.
  refillCategories(QStringLiteral("molecule_categories_freelyDiff"), ui->comboBox_molCategory->currentText(), true);
  updateDiffCoeffDefault(ui->comboBox_molCategory->currentText(), true);
}

void TesDetailsMol::on_radioButton_freelyDiffusing_clicked(bool checked) {
  if (sdc && checked) setFreelyDiffusing();
}

void TesDetailsMol::on_radioButton_membraneAssociated_clicked(bool checked) {
  if (!sdc || !checked) return;
  writeProperty(SdcKey::memAssocStatus, ui->radioButton_membraneAssociated->text());
  // The receptor is kept here, since it goes with membrane association; the freely diffusing
  // branch passes true instead.
  refillCategories(QStringLiteral("molecule_categories"), ui->comboBox_molCategory->currentText(), false);
  updateDiffCoeffDefault(ui->comboBox_molCategory->currentText(), false);
}

void TesDetailsMol::on_comboBox_molCategory_activated(QString category) {
  if (!sdc) return;
  // Written before anything else, because isReceptor reads the category from the entity and the
  // calls below depend on its answer.
  writeProperty(SdcKey::category, category);
  updateDiffCoeffDefault(category, ui->radioButton_freelyDiffusing->isChecked());
  if (category == kReceptor) {
    ui->radioButton_membraneAssociated->setChecked(true);
    // setChecked raises no clicked signal, so the handler is called by hand.
    on_radioButton_membraneAssociated_clicked(true);
    updateMembraneChoice();
    return;
  }
  updateMembraneChoice();
  // The handler of the current choice runs again to refill the list and show the category in it.
  // It sets the box from code, so activated is not raised and this slot is not entered again.
  if (ui->radioButton_freelyDiffusing->isChecked()) on_radioButton_freelyDiffusing_clicked(true);
  if (ui->radioButton_membraneAssociated->isChecked()) on_radioButton_membraneAssociated_clicked(true);
}

void TesDetailsMol::updateDiffCoeffDefault(const QString& category, bool freelyDiffusing) {
  const QString memAssoc = tes::getProperty(QStringLiteral("diffCoffDefaultMemAssoc"));
  const QString receptor = tes::getProperty(QStringLiteral("diffCoffDefaultReceptor"));
  const QString freely = tes::getProperty(QStringLiteral("diffCoffDefaultFreelyDiff"));
  QString target;
  QStringList others;
  if (category == kReceptor) {
    target = receptor;
    others = QStringList{memAssoc, freely};
  } else if (freelyDiffusing) {
    target = freely;
    others = QStringList{memAssoc, receptor};
  } else {
    target = memAssoc;
    others = QStringList{freely, receptor};
  }
  // The numbers are compared, not their spelling. With defaults of, say, 10 for freely diffusing,
  // 1 for membrane associated and 0.5 for a receptor, a field at 10 becomes 1 on a change to
  // membrane associated, while a typed 3 stays.
  const std::optional<double> value = tes::typedNumber(ui->lineEdit_molDiffCoeffs->text());
  // A coefficient the user set himself stays; one still at another default follows.
  const bool atOtherDefault =
      value && (tes::typedNumber(others.at(0)) == value || tes::typedNumber(others.at(1)) == value);
  // A field that holds no number takes the default as well.
  if (!value || atOtherDefault) {
    ui->lineEdit_molDiffCoeffs->setText(target);
    writeProperty(SdcKey::diffCoeff, target);
  }
}
