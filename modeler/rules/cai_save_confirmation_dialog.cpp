/*
 * Asks which definition to keep when an association clashes with a stored one. It supplies the
 * association's texts, fields, units and hash query to the shared RuleConfirmation, which fills
 * the table and applies the choice. Unlike a rule with a fixed rate unit, the unit here depends on
 * the association type, so type and rate belong together.
 */
#include "modeler/rules/cai_save_confirmation_dialog.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/entities/sdc.h"

namespace {

// The type text must match exactly, including case: "2D" gives " microns^2/s", while "2d" or an
// empty type gives no unit. The leading space lets the unit be appended directly to a number.
QString assocRateUnit(const QString& type) {
  if (type == QLatin1String("2D")) return QStringLiteral(" microns^2/s");
  if (type == QLatin1String("3D")) return QStringLiteral(" /mol*s");
  if (type == QLatin1String("Intra Complex")) return QStringLiteral(" /s");
  return QString();
}

// A function-local static, created at the first dialog and shared by all later ones.
const tes::rules::RuleConfirmationKind& associationKind() {
  namespace P = SdcKey;
  namespace F = TesDbField;
  // Captions appear twice, with the entries and in the list after them, and must be spelled alike.
  // Position indexes, map codes, the result complex and the drawing have an empty caption and so
  // do not occur in the second list. The drawing also has -1 in place of a database field.
  static const tes::rules::RuleConfirmationKind kind{
      QStringLiteral("association"),
      QStringLiteral("Association"),
      QStringLiteral("There is an association already defined, overwrite?"),
      tesSdcType::cxi,
      {{P::orvixId, F::orvixId, QStringLiteral("TessID")},
       {P::shortName, F::shortName, QStringLiteral("Short Name")},
       {P::fullName, F::fullName, QString()},
       {P::annotation, F::annotation, QStringLiteral("Annotation")},
       {P::cpxAlias1OrvixId, F::cpxAlias1OrvixId, QStringLiteral("Complex 1")},
       {P::bst1OrvixId, F::bst1OrvixId, QStringLiteral("Binding Site 1")},
       {P::bst1MolPosIndex, F::bst1MolPosIndex, QString()},
       {P::cpx1MolMapCode, F::cpx1MolMapCode, QString()},
       {P::cpxAlias2OrvixId, F::cpxAlias2OrvixId, QStringLiteral("Complex 2")},
       {P::bst2OrvixId, F::bst2OrvixId, QStringLiteral("Binding Site 2")},
       {P::bst2MolPosIndex, F::bst2MolPosIndex, QString()},
       {P::cpx2MolMapCode, F::cpx2MolMapCode, QString()},
       {P::assocRate, F::assocRate, QStringLiteral("Association Rate")},
       {P::assocType, F::assocType, QStringLiteral("Association Type")},
       {P::orientation, F::orientation, QStringLiteral("Orientation")},
       {P::cpxAliasResultOrvixId, F::cpxAliasResultOrvixId, QString()},
       // The drawing stays the one on the page, whichever rule is kept.
       {P::cxiGraphicsInfo, -1, QString()}},
      {QStringLiteral("TessID"), QStringLiteral("Short Name"), QStringLiteral("Complex 1"),
       QStringLiteral("Binding Site 1"), QStringLiteral("Complex 2"), QStringLiteral("Binding Site 2"),
       QStringLiteral("Association Type"), QStringLiteral("Orientation"), QStringLiteral("Association Rate"),
       QStringLiteral("Annotation")},
      P::assocRate,
      P::assocType,
      F::assocType,
      &assocRateUnit,
      &TesDbSqliteModel::caiHashInfo};
  return kind;
}

}  // namespace

// The form has to be set up inside the initialiser, because confirmation takes the table pointer
// at construction. The table is filled before the dialog is widened to suit it.
CaiSaveConfirmationDialog::CaiSaveConfirmationDialog(Sdc* item, const QString& savedId, int mode, QWidget* parent)
    : QDialog(parent), confirmation(associationKind(), item, savedId, mode, (ui.setupUi(this), ui.tableView)) {
  tes::rules::applyModeTexts(ui, mode, confirmation.modeTexts());
  confirmation.fillTable();
  tes::rules::widenForSavedHeader(*this, *ui.tableView);
}

CaiSaveConfirmationDialog::~CaiSaveConfirmationDialog() = default;

// accept has to come before done, so that the rule already holds the chosen values when the caller
// gets result 1.
void CaiSaveConfirmationDialog::on_pushButton_ok_clicked() {
  confirmation.accept(tes::rules::secondOptionChosen(ui));
  done(1);
}

// Acts only when the button ends up checked; the second radio button mirrors this.
void CaiSaveConfirmationDialog::on_radioButton_1_clicked(bool checked) {
  if (checked) confirmation.chooseFirst();
}

void CaiSaveConfirmationDialog::on_radioButton_2_clicked(bool checked) {
  if (checked) confirmation.chooseSecond();
}
