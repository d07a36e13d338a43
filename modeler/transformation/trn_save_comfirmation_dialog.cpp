/*
 * Compares the transformation being edited with a stored one, column by column, and writes the
 * outcome into the edited object when the user confirms. The constructor fills the table through
 * buildTable, which also loads savedRecord and the pending values. The two radio slots then change
 * the pending values and, where needed, the cells of the current column. The transformation itself
 * stays untouched until on_pushButton_ok_clicked settles the id and names for the mode and copies
 * the pending values over. The slots rely on the table and savedRecord being in place, so
 * buildTable has to run first.
 */
#include "modeler/transformation/trn_save_comfirmation_dialog.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/entities/sdc_cpx.h"
#include "modeler/entities/sdc_rules.h"
#include "modeler/rules/confirmation_form.h"

namespace {

// Property keys of the transformation and of its complexes.
constexpr int kId = SdcKey::orvixId;
constexpr int kShortName = SdcKey::shortName;
constexpr int kFullName = SdcKey::fullName;
constexpr int kAnnotation = SdcKey::annotation;
constexpr int kAliasId = SdcKey::cpxAliasOrvixId;
constexpr int kOrientation = SdcKey::orientation;
constexpr int kRate = SdcKey::transformationRate;
constexpr int kTransformationType = tesSdcType::trn;

// Added for display only: values.rate keeps the bare number.
const QString kRateUnit = QStringLiteral(" /s");

}  // namespace

using tes::rules::kToBeDetermined;

TrnSaveComfirmationDialog::TrnSaveComfirmationDialog(SdcTrn* transformation, const QString& savedId, int mode,
                                                     QWidget* parent)
    : QDialog(parent), transformation(transformation), savedId(savedId), mode(mode) {
  // setupUi connects the on_..._clicked slots by object name, which is why no connect call stands
  // here. Renaming a slot or its widget breaks that link without a compile error.
  ui.setupUi(this);
  ui.tableView->setModel(&model);
  setHeaders({});
  buildTable();

  tes::rules::ModeTexts texts;
  const QString currentId = transformation->getProperty(kId);
  if (mode == SaveConfirmationMode::Overwrite) {
    texts.note1 = QStringLiteral("There is a transformation already defined, overwrite?");
  } else if (mode == SaveConfirmationMode::UpdateOrCreate) {
    texts.option1 = QStringLiteral("Update Current Transformation");
    texts.option2 = QStringLiteral("Create A New Transformation");
  } else if (mode == SaveConfirmationMode::KeepOne) {
    // With current id A and saved id B, option 1 reads "Keep A, remove B" and option 2 the
    // reverse. on_pushButton_ok_clicked picks removedId by the same order, so the two places must
    // change together.
    texts.option1 = QStringLiteral("Keep current transformation %1 and remove %2").arg(currentId, savedId);
    texts.option2 = QStringLiteral("Keep transformation %1 and remove %2").arg(savedId, currentId);
    texts.note1 = QStringLiteral("Conflicting transformation IDs found. Select one to keep, ");
    texts.note2 = QStringLiteral("remove the other and update the properties.");
  }
  tes::rules::applyModeTexts(ui, mode, texts);
  tes::rules::widenForSavedHeader(*this, *ui.tableView);
}

TrnSaveComfirmationDialog::~TrnSaveComfirmationDialog() = default;

// A non-empty list fills the headers from column 0, so it has to start with an entry for the
// column of row labels; an empty string leaves that one blank.
void TrnSaveComfirmationDialog::setHeaders(const QStringList& texts) {
  if (texts.isEmpty()) {
    tes::rules::setComparisonHeaders(model, QStringLiteral("Current Transformation"),
                                     QStringLiteral("Saved Transformation"));
    return;
  }
  for (int column = 0; column < texts.size(); ++column)
    model.setHorizontalHeaderItem(column, new QStandardItem(texts[column]));
}

// The braces fill Values by position and its members are all strings, so this order must follow
// the declaration: a swapped pair would still compile.
TrnSaveComfirmationDialog::Values TrnSaveComfirmationDialog::readTransformation() const {
  return {transformation->getProperty(kId),         transformation->getProperty(kShortName),
          transformation->getProperty(kFullName),   transformation->getProperty(kRate),
          transformation->getProperty(kAnnotation), transformation->getProperty(kOrientation)};
}

// The alias ids, so the two columns compare like with like: the stored row
// names aliases, not species.
QString TrnSaveComfirmationDialog::complexAliasId(bool from) const {
  SdcCpx* complex = from ? transformation->getFromSdcCpx() : transformation->getToSdcCpx();
  // A side without a complex gives an empty cell instead of a null access.
  return complex ? complex->getProperty(kAliasId) : QString();
}

void TrnSaveComfirmationDialog::buildTable() {
  namespace F = TesDbField;
  using tes::rules::appendComparisonRow;
  // Without a database the record is empty: the saved column stays blank, and the orientation row
  // further down is left out because its flag is not "N".
  savedRecord = Tes::dbModel ? Tes::dbModel->trnHashInfo(savedId) : QHash<int, QString>();
  // Gives the OK button something to write even if the user clicks neither option.
  values = readTransformation();
  // The options address the cells of rows 0 to 2: their order is fixed.
  appendComparisonRow(model, QStringLiteral("TessID"), values.id, savedRecord.value(F::orvixId));
  appendComparisonRow(model, QStringLiteral("Short Name"), values.shortName, savedRecord.value(F::shortName));
  appendComparisonRow(model, QStringLiteral("Full Name"), values.fullName, savedRecord.value(F::fullName));
  appendComparisonRow(model, QStringLiteral("Transformation Rate"), values.rate + kRateUnit,
                      savedRecord.value(F::transformationRate) + kRateUnit);
  // Fitted before the annotation, so a long one does not widen them.
  ui.tableView->resizeColumnsToContents();
  appendComparisonRow(model, QStringLiteral("Annotation"), values.annotation, savedRecord.value(F::annotation));
  // The row is present only when the flag reads exactly "N", so the row numbers after it vary. The
  // orientation is still written back by OK when the row is missing.
  if (savedRecord.value(F::isSameCpxSpecies) == QLatin1String("N"))
    appendComparisonRow(model, QStringLiteral("Orientation"), values.orientation, savedRecord.value(F::orientation));
  appendComparisonRow(model, QStringLiteral("Complex \"From\" ID"), complexAliasId(true),
                      savedRecord.value(F::fromCpxAliasOrvixId));
  appendComparisonRow(model, QStringLiteral("Complex \"To\" ID"), complexAliasId(false),
                      savedRecord.value(F::toCpxAliasOrvixId));
}

// Undoes what the second option did: the pending values come from the transformation again, and
// the cells of rows 0 to 2 that show the placeholder get their text back. Cells showing something
// else are left alone.
void TrnSaveComfirmationDialog::on_radioButton_1_clicked(bool checked) {
  if (!checked) return;
  setHeaders({});
  values = readTransformation();
  const QString restored[] = {values.id, values.shortName, values.fullName};
  for (int row = 0; row < 3; ++row) {
    const QStandardItem* cell = model.item(row, 1);
    // setItem deletes the item that cell points to, so the comparison comes first and cell is not
    // used afterwards.
    if (cell && cell->text() == kToBeDetermined) model.setItem(row, 1, new QStandardItem(restored[row]));
  }
}

// In UpdateOrCreate mode this prepares a new transformation from the edited values and marks what
// is still open; in the other modes the pending values become those of the stored record.
void TrnSaveComfirmationDialog::on_radioButton_2_clicked(bool checked) {
  namespace F = TesDbField;
  if (!checked) return;
  setHeaders({});
  if (mode == SaveConfirmationMode::UpdateOrCreate) {
    // Read afresh, because an earlier click may have cleared the names.
    values = readTransformation();
    setHeaders({QString(), QStringLiteral("New Transformation"), QStringLiteral("Saved Transformation")});
    // The new id is requested when OK is pressed, so until then there is nothing to show.
    model.setItem(0, 1, new QStandardItem(kToBeDetermined));
    // The name may be the edited transformation's own: a new one cannot share it.
    if (!Tes::isUniqueShortName(kTransformationType, values.shortName, QString())) {
      // An empty name tells on_pushButton_ok_clicked to derive one; the cell shows the same state
      // to the user.
      values.shortName.clear();
      model.setItem(1, 1, new QStandardItem(kToBeDetermined));
    }
    // Compared with this one stored record, not with the whole database. Two empty full names also
    // count as equal and lead to the placeholder.
    if (values.fullName == savedRecord.value(F::fullName)) {
      values.fullName.clear();
      model.setItem(2, 1, new QStandardItem(kToBeDetermined));
    }
    return;
  }
  // Positional again, in the order of Values. The rate is carried along but OK does not write it.
  values = {savedRecord.value(F::orvixId),    savedRecord.value(F::shortName),  savedRecord.value(F::fullName),
            savedRecord.value(F::transformationRate), savedRecord.value(F::annotation), savedRecord.value(F::orientation)};
}

void TrnSaveComfirmationDialog::on_pushButton_ok_clicked() {
  // Read before the writes below replace the id: the short name test and removedId both need the
  // old one.
  const QString currentId = transformation->getProperty(kId);
  const bool secondChosen = tes::rules::secondOptionChosen(ui);
  // The edited values go under the stored id, so they take the place of the stored transformation.
  if (mode == SaveConfirmationMode::Overwrite) values.id = savedId;
  if (mode == SaveConfirmationMode::UpdateOrCreate && secondChosen) {
    values.id = TesShare::getNewSdcOrvixId(kTransformationType);
    // The short name is settled before the full name, which may copy it. With new id N7 and both
    // names cleared, both become N7. A short name equal to the old id is replaced too, as it would
    // point at the old transformation.
    if (values.shortName.isEmpty() || values.shortName == currentId) values.shortName = values.id;
    // The table announced the full name as kept unless it showed "<TBD>":
    // only a cleared one takes the short name.
    if (values.fullName.isEmpty()) values.fullName = values.shortName;
  }
  // Stays empty in the other modes, where no stored transformation is given up.
  if (mode == SaveConfirmationMode::KeepOne) removedId = secondChosen ? currentId : savedId;
  transformation->setProperty(kId, values.id);
  transformation->setProperty(kShortName, values.shortName);
  transformation->setProperty(kFullName, values.fullName);
  transformation->setProperty(kAnnotation, values.annotation);
  transformation->setProperty(kOrientation, values.orientation);
  done(1);
}
