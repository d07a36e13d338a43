/*
 * Edits the shape settings of a run in place: the controls are filled from the description, and
 * each finished edit is parsed and written back by its own slot. The plain numbers are tied to
 * their fields when the dialog is built, while binding strengths come with setModel, which matches
 * the model's trans pairs to the stored terms. Rows and rowTerms grow together in appendRow, so a
 * row number leads to its pair and from there to the stored strength.
 */
#include "tesSimulator/gui/setup/potts_term_widget.h"

#include "tesSimulator/gui/setup/c_number.h"
#include "tesSimulator/gui/setup/table_width.h"
#include "tesSimulator/simulation/description_declarations.h"
#include "ui_potts_term_widget.h"

#include "common/fatal.h"
#include "common/widgets/stored_value_restorer.h"
#include "common/widgets/typed_numbers.h"
#include "modeldb/model/tes_model.h"

#include <QDebug>

#include <algorithm>
#include <optional>

namespace Tessura {

namespace {

// The six columns before it hold molecule, component and site of the first partner, then of the
// second. The value is also the number of text columns in appendRow.
constexpr int kStrengthColumn = 6;

// The validators and the parser agree, so this is unreachable; should they
// ever disagree the stored settings would be wrong, and the run must not start.
[[noreturn]] void endOnImpossible(int line, const char* text) {
  const QString message = QStringLiteral(__FILE__) + QLatin1Char('(') + QString::number(line) + QLatin1String(text);
  qDebug().noquote() << message;
  tes::fatalExit(message, 255);
}

// The line is passed in so that the message points to the calling slot. The value can be
// dereferenced because endOnImpossible does not return.
double numberOf(const QLineEdit* edit, int line, const char* failureText) {
  const std::optional<double> value = tes::typedNumber(edit->text());
  if (!value) endOnImpossible(line, failureText);
  return *value;
}

}  // namespace

PottsTermWidget::PottsTermWidget(TesDescription* description, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PottsTermWidget>()), description(description) {
  createLayout();
}

PottsTermWidget::~PottsTermWidget() {
  // Tearing the window down moves the focus, and a field that loses it
  // reports editingFinished; by then this dialog is half destroyed.
  for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
}

// Gives no range, unlike the fields in createLayout. The parent widget owns the new field.
QLineEdit* PottsTermWidget::newNumberEdit(double value, QWidget* parent) {
  auto* edit = new QLineEdit(formatCNumber(value), parent);
  tes::takeTypedNumbers(edit);
  return edit;
}

void PottsTermWidget::createLayout() {
  ui->setupUi(this);
  const PottsParameters& potts = description->ThePottsParameters;
  ui->pottsCheckBox->setChecked(potts.doPottsUpdate);
  ui->redistributionSelector->setCurrentIndex(potts.theRedistributionType);
  PottsParameters& stored = description->ThePottsParameters;
  // The bounds and words of the description's declarations, which its
  // loader holds the same values to; the step of a Potts event that runs
  // starts at the smallest period.
  const auto declared = [](const char* element) {
    return declaredDescriptionValue(std::string("ThePottsParameters/") + element).range;
  };
  const tes::NumberRange runningStep{declared("morphologyStepSize").quantity, TesDescription::kSmallestPeriod};
  // Ties each field to the member it edits and its range, so one loop can treat all five alike.
  // The member addresses stay valid as long as the description lives.
  const struct {
    QLineEdit* edit;
    double* value;
    tes::NumberRange range;
  } fields[] = {
      {ui->morphologyStepEdit, &stored.morphologyStepSize, runningStep},
      {ui->surfaceFractionEdit, &stored.surfaceFraction, declared("surfaceFraction")},
      {ui->volumeConservationEdit, &stored.volumeConservation, declared("volumeConservation")},
      {ui->areaConservationEdit, &stored.areaConservation, declared("areaConservation")},
      {ui->coherenceEdit, &stored.coherence, declared("coherence")},
  };
  for (const auto& field : fields) {
    field.edit->setText(formatCNumber(*field.value));
    tes::takeTypedNumbers(field.edit, field.range);
    // An emptied or half-typed number is never stored; the field shows
    // again the value the run will use.
    QLineEdit* edit = field.edit;
    const double* value = field.value;
    new tes::StoredValueRestorer(edit, [edit, value] { edit->setText(formatCNumber(*value)); });
  }
  showAllColumns(ui->bindingTable);
  // Called directly since the check box is not connected yet; it writes the same flag back and
  // greys out the controls if the Potts update is off.
  pottsToggled(potts.doPottsUpdate);

  // Connected only now, so that filling the controls changes nothing.
  connect(ui->pottsCheckBox, &QCheckBox::toggled, this, &PottsTermWidget::pottsToggled);
  connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
  // A line edit with a validator emits editingFinished only for acceptable text, so these slots
  // normally see a number that parses.
  connect(ui->volumeConservationEdit, &QLineEdit::editingFinished, this, &PottsTermWidget::volumeTermSet);
  connect(ui->areaConservationEdit, &QLineEdit::editingFinished, this, &PottsTermWidget::areaTermSet);
  connect(ui->coherenceEdit, &QLineEdit::editingFinished, this, &PottsTermWidget::coherenceTermSet);
  connect(ui->redistributionSelector, QOverload<int>::of(&QComboBox::activated), this,
          &PottsTermWidget::redistributionTypeSet);
  connect(ui->morphologyStepEdit, &QLineEdit::editingFinished, this, &PottsTermWidget::pottsStepSet);
  connect(ui->surfaceFractionEdit, &QLineEdit::editingFinished, this, &PottsTermWidget::pottsFracSet);
}

void PottsTermWidget::setModel(TesModel* newModel) {
  model = newModel;
  if (!model) return;
  std::vector<BindingTerm>& stored = description->ThePottsParameters.BindingTerms;
  // The array, which ends with a null pointer, and the pairs in it are both freed here. Each pair
  // is deleted only after its term has been built and its row added.
  ModelBindingPair** pairs = model->getBindingBetweenMolecules(ModelCode::OrientationTrans);
  for (ModelBindingPair** pair = pairs; *pair; ++pair) {
    BindingTerm term(**pair, 1.0);
    // Terms compare by their sites and not by strength, so the 1.0 given above does not prevent a
    // match: a pair stored with 2.5 is found and its row shows 2.5. An unmatched pair is added to
    // the description, so the run gets the same 1.0 the row shows.
    const auto existing = std::find(stored.begin(), stored.end(), term);
    if (existing != stored.end())
      term = *existing;
    else
      stored.push_back(term);
    appendRow(term);
    delete *pair;
  }
  delete[] pairs;
  // Long molecule or site names would otherwise be cut off.
  showAllColumns(ui->bindingTable);
}

// Adds the row, its strength field and its rowTerms element in one go; leaving one out would shift
// the lookup in bindingTermEdited.
void PottsTermWidget::appendRow(const BindingTerm& term) {
  QTableWidget* table = ui->bindingTable;
  const int row = table->rowCount();
  table->insertRow(row);
  const std::string* texts[kStrengthColumn] = {&term.molecules[0], &term.componentName[0], &term.siteName[0],
                                               &term.molecules[1], &term.componentName[1], &term.siteName[1]};
  for (int column = 0; column < kStrengthColumn; ++column) {
    auto* item = new QTableWidgetItem(QString::fromStdString(*texts[column]));
    // Without the editable flag the names stay fixed; only the strength can be changed, through
    // its own field.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    table->setItem(row, column, item);
  }
  QLineEdit* strength = newNumberEdit(term.strength, table);
  table->setCellWidget(row, kStrengthColumn, strength);
  rowTerms.push_back(term);
  // Captures the term by value and searches for it each time, because adding terms to the vector
  // may move its elements and a pointer to a strength would then dangle.
  new tes::StoredValueRestorer(strength, [this, strength, term] {
    const std::vector<BindingTerm>& stored = description->ThePottsParameters.BindingTerms;
    const auto kept = std::find(stored.begin(), stored.end(), term);
    if (kept != stored.end()) strength->setText(formatCNumber(kept->strength));
  });
  connect(strength, &QLineEdit::editingFinished, this, &PottsTermWidget::bindingTermEdited);
}

// Finds the edited field through sender(), so it works only when called by a signal. A direct call
// has no sender and ends the process.
void PottsTermWidget::bindingTermEdited() {
  auto* edit = qobject_cast<QLineEdit*>(sender());
  if (!edit) endOnImpossible(__LINE__, "): Casting to LineEdit failed. This should never happen.");
  for (int row = 0; row < ui->bindingTable->rowCount(); ++row) {
    // The row is found by comparing widget pointers, as the signal does not carry a row number.
    if (ui->bindingTable->cellWidget(row, kStrengthColumn) != edit) continue;
    const double strength = numberOf(edit, __LINE__, "): failed to validate binding term. This should never happen.");
    std::vector<BindingTerm>& stored = description->ThePottsParameters.BindingTerms;
    const auto term = std::find(stored.begin(), stored.end(), rowTerms.at(static_cast<std::size_t>(row)));
    // If the description no longer holds the pair, the edit changes nothing.
    if (term != stored.end()) term->strength = strength;
    return;
  }
}

// Stores the selector's index as it is; createLayout sets the selector from the same number, so
// the order of its items is part of the stored meaning.
void PottsTermWidget::redistributionTypeSet(int t) { description->ThePottsParameters.theRedistributionType = t; }

// Like the four slots below, it stores only a number that parses; otherwise numberOf ends the
// process before the assignment.
void PottsTermWidget::pottsStepSet() {
  description->ThePottsParameters.morphologyStepSize = numberOf(
      ui->morphologyStepEdit, __LINE__, "): failed to validate morphology step size. This should never happen.");
}

void PottsTermWidget::pottsFracSet() {
  description->ThePottsParameters.surfaceFraction = numberOf(ui->surfaceFractionEdit, __LINE__, "");
}

void PottsTermWidget::volumeTermSet() {
  description->ThePottsParameters.volumeConservation =
      numberOf(ui->volumeConservationEdit, __LINE__, "): failed to validate volume term. This should never happen.");
}

void PottsTermWidget::areaTermSet() {
  description->ThePottsParameters.areaConservation =
      numberOf(ui->areaConservationEdit, __LINE__, "): failed to validate area term. This should never happen.");
}

// The failure text speaks of the curvature term, but the value concerned is coherence.
void PottsTermWidget::coherenceTermSet() {
  description->ThePottsParameters.coherence =
      numberOf(ui->coherenceEdit, __LINE__, "): failed to validate curvature term. This should never happen.");
}

// Switching off only disables the controls: their values stay in the description and are there
// again when the box is ticked. The strength fields are children of the table and follow its
// state.
void PottsTermWidget::pottsToggled(bool checked) {
  description->ThePottsParameters.doPottsUpdate = checked;
  // The element type is spelled out because the pointers are of different widget classes, from
  // which no common type could be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui->redistributionSelector, ui->morphologyStepEdit, ui->surfaceFractionEdit, ui->volumeConservationEdit,
           ui->areaConservationEdit, ui->coherenceEdit, ui->bindingTable})
    control->setEnabled(checked);
}

}  // namespace Tessura
