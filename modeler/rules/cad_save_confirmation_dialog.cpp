/*
 * Asks which definition to keep when a dissociation clashes with a stored one. The dialog itself
 * holds only the form and a description of the rule kind: its texts, fields, units and hash query.
 * Filling the table, following the radio buttons and writing the choice back are left to the
 * shared RuleConfirmation, which the slots call.
 */
#include "modeler/rules/cad_save_confirmation_dialog.h"

#include "modeldb/db/tes_db_field.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeler/entities/sdc.h"

namespace {

// Dissociation has one unit for every type; the unused parameter keeps the signature that the rule
// kind expects.
QString dissocRateUnit(const QString&) { return QStringLiteral(" /s"); }

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every dialog.
const tes::rules::RuleConfirmationKind& dissociationKind() {
  namespace P = SdcKey;
  namespace F = TesDbField;
  // Each entry ties a property to its database field and a caption. The list of captions after the
  // entries repeats the non-empty ones in another order, so a renamed caption must be changed in
  // both places. Entries with an empty caption, such as the full name, are absent from that second
  // list.
  static const tes::rules::RuleConfirmationKind kind{
      QStringLiteral("dissociation"),
      QStringLiteral("Dissociation"),
      QStringLiteral("There is a dissociation already defined, overwrite?"),
      tesSdcType::cad,
      {{P::orvixId, F::orvixId, QStringLiteral("TessID")},
       {P::shortName, F::shortName, QStringLiteral("Short Name")},
       {P::fullName, F::fullName, QString()},
       {P::annotation, F::annotation, QStringLiteral("Annotation")},
       {P::cpxAliasSrcOrvixId, F::cpxAliasSrcOrvixId, QStringLiteral("Source Complex")},
       {P::bst1OrvixId, F::bst1OrvixId, QStringLiteral("Binding Site 1")},
       {P::bst1MolPosIndex, F::bst1MolPosIndex, QString()},
       {P::cpxAliasR1OrvixId, F::cpxAliasR1OrvixId, QStringLiteral("Result Complex 1")},
       {P::cpx1MolMapCode, F::cpx1MolMapCode, QString()},
       {P::cpxAliasR2OrvixId, F::cpxAliasR2OrvixId, QStringLiteral("Result Complex 2")},
       {P::cpx2MolMapCode, F::cpx2MolMapCode, QString()},
       {P::dissocRate, F::dissocRate, QStringLiteral("Dissociation Rate")},
       {P::dissocType, F::dissocType, QStringLiteral("Dissociation Type")},
       {P::orientation, F::orientation, QStringLiteral("Orientation")}},
      {QStringLiteral("TessID"), QStringLiteral("Short Name"), QStringLiteral("Source Complex"),
       QStringLiteral("Binding Site 1"), QStringLiteral("Result Complex 1"), QStringLiteral("Result Complex 2"),
       QStringLiteral("Dissociation Type"), QStringLiteral("Orientation"), QStringLiteral("Dissociation Rate"),
       QStringLiteral("Annotation")},
      P::dissocRate,
      P::dissocType,
      F::dissocType,
      &dissocRateUnit,
      &TesDbSqliteModel::cadHashInfo};
  return kind;
}

}  // namespace

// The comma expression runs setupUi before handing over the table, which does not exist until
// then. This relies on ui being declared before confirmation, as members are initialised in order
// of declaration.
CadSaveConfirmationDialog::CadSaveConfirmationDialog(Sdc* item, const QString& savedId, int mode, QWidget* parent)
    : QDialog(parent), confirmation(dissociationKind(), item, savedId, mode, (ui.setupUi(this), ui.tableView)) {
  tes::rules::applyModeTexts(ui, mode, confirmation.modeTexts());
  confirmation.fillTable();
  tes::rules::widenForSavedHeader(*this, *ui.tableView);
}

CadSaveConfirmationDialog::~CadSaveConfirmationDialog() = default;

// The choice is written into the rule before done closes the dialog, so a caller that sees result
// 1 finds the rule updated.
void CadSaveConfirmationDialog::on_pushButton_ok_clicked() {
  confirmation.accept(tes::rules::secondOptionChosen(ui));
  done(1);
}

void CadSaveConfirmationDialog::on_radioButton_1_clicked(bool checked) {
  if (checked) confirmation.chooseFirst();
}

void CadSaveConfirmationDialog::on_radioButton_2_clicked(bool checked) {
  if (checked) confirmation.chooseSecond();
}
