/*
 * Edits the starting concentrations of a run directly in the caller's description and mirrors them
 * in a table. The model is to be set before the compartment: setModel fills the complexes and
 * drops entries it cannot match, and setCompartment then fills cells and regions, filters again
 * and draws the rows. Choosing a cell also chooses its first region, and the two remembered ids,
 * not the selector texts, go into the entry that concentrationSet builds. Each row carries a copy
 * of its entry in the first column, by which deletion finds what to erase.
 */
#include "tesSimulator/gui/setup/initial_condition_widget.h"

#include "tesSimulator/gui/setup/c_number.h"
#include "tesSimulator/gui/setup/table_width.h"
#include "tesSimulator/simulation/description_declarations.h"
#include "tesSimulator/simulation/complex_pattern_match.h"
#include "ui_initial_condition_widget.h"

#include "common/fatal.h"
#include "common/prompter.h"
#include "common/widgets/typed_numbers.h"
#include "geometry/compartment.h"
#include "modeldb/model/tes_model.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>
#include <iterator>
#include <vector>

namespace Tessura {

namespace {

const QString kNoCells = QStringLiteral("No cells available");
const QString kNoRegions = QStringLiteral("No regions available");
const QString kNoComplexes = QStringLiteral("No complexes available");
// Cell, region, organelle, complex and concentration, in the order in which appendRow fills them.
constexpr int kColumnCount = 5;
// The organelle selector's items, as an entry's Organelle holds them.
constexpr int kCytosol = 0;
// Serves both as the item's row in the selector's model and as the value stored in an entry, so
// the order of the selector's items must not change on its own.
constexpr int kNucleus = 1;
// The units of the concentration field: volume, membrane, pore.
const QString kVolumeUnit = QStringLiteral("mol/l");
const QString kMembraneUnit = QStringLiteral("molecules/micron^2");
const QString kPoreUnit = QStringLiteral("molecules/membrane");

// Alias names are UTF-8 in the model and in the description.
QString complexText(const std::string& name) { return QString::fromStdString(name); }
// An alias without a name is shown and keyed as an empty text, since a std::string must not be
// built from a null pointer.
QString aliasName(const ModelCpa* alias) { return modelText(alias->name ? alias->name : ""); }

// The complexes the user may populate: fully specified aliases outside every
// trans rule that contain none of the trans rules' patterns.
std::vector<ModelCpa*> instantiableComplexes(const TesModel& model) {
  // Both calls hand over arrays that end with a null pointer. The arrays are freed below, the
  // aliases in them are not.
  ModelCpa** candidates = model.getCpaList_except(ModelCode::StateDontCare, ModelCode::OrientationTrans);
  ModelCpa** patterns = model.getCpaListByOrientation(ModelCode::OrientationTrans);
  std::vector<ModelCpa*> kept;
  for (ModelCpa** candidate = candidates; *candidate; ++candidate) {
    bool containsPattern = false;
    // The search ends at the first pattern found. With no trans patterns at all, the loop does not
    // run and every candidate is kept.
    for (ModelCpa** pattern = patterns; *pattern && !containsPattern; ++pattern)
      containsPattern = complexContainsPattern(*candidate, *pattern, 1, 0) != 0;
    if (!containsPattern) kept.push_back(*candidate);
  }
  delete[] candidates;
  delete[] patterns;
  return kept;
}

// Regions are counted from 0 in the order of getRegions, the same order in which cellSelected
// fills the selector. The range check has to come first, because stepping an iterator past the end
// is undefined; an index of 2 in a cell with two regions gives null.
const tes::LabeledSourceTerm* regionAt(const tes::Cell& cell, int index) {
  if (index < 0 || index >= cell.getNumberOfRegions()) return nullptr;
  return *std::next(cell.getRegions().begin(), index);
}

}  // namespace

// The dialog has no parent widget, so its creator has to destroy it. The description is already
// read while the controls are built, so it must not be null.
InitialConditionWidget::InitialConditionWidget(TesDescription* description)
    : QDialog(nullptr), ui(std::make_unique<Ui::InitialConditionWidget>()), description(description) {
  createLayout();
}

InitialConditionWidget::~InitialConditionWidget() {
  // Tearing the window down moves the focus, and a field that loses it
  // reports editingFinished; by then this dialog is half destroyed.
  for (QObject* control : findChildren<QObject*>()) control->disconnect(this);
}

void InitialConditionWidget::createLayout() {
  ui->setupUi(this);
  // Placeholders keep the selectors from being blank until setModel and setCompartment replace
  // them. They stand for no object, so the slots check an index against the real lists before
  // using it.
  ui->cellSelector->addItem(kNoCells);
  ui->regionSelector->addItem(kNoRegions);
  ui->complexSelector->addItem(kNoComplexes);
  tes::takeTypedNumbers(ui->concentrationEdit,
                        declaredDescriptionValue("InitialConditions/item/Concentration").range);
  // The enabled state is also the sign that a valid cell and region are chosen: concentrationSet
  // refuses to work while the field is disabled.
  ui->concentrationEdit->setEnabled(false);
  ui->poreImportsCheckBox->setVisible(false);
  // The field keeps a line edit's usual width and the unit label the width
  // of its longest unit, so a longer unit neither squeezes the field nor
  // is cut off, and switching units moves nothing.
  ui->concentrationEdit->setMinimumWidth(ui->concentrationEdit->sizeHint().width());
  int unitWidth = 0;
  for (const QString& unit : {kVolumeUnit, kMembraneUnit, kPoreUnit}) {
    const QFontMetrics metrics = ui->unitLabel->fontMetrics();
    // The advance and the bounding box are both measured because a glyph may reach beyond its
    // advance; the larger of the two, over the three units, wins.
    unitWidth = std::max({unitWidth, metrics.horizontalAdvance(unit), metrics.boundingRect(unit).width()});
  }
  ui->unitLabel->setMinimumWidth(unitWidth);
  showAllColumns(ui->entryTable);
  // The range goes in before the value, because a spin box clamps a value to the range in force.
  // Both are set before valueChanged is connected below, so building the dialog writes nothing to
  // the description.
  const tes::NumberRange& sizes = declaredDescriptionValue("maxComplexSize").range;
  ui->maxComplexSizeSpinBox->setRange(static_cast<int>(sizes.bottom), static_cast<int>(sizes.top));
  ui->maxComplexSizeSpinBox->setValue(description->maxComplexSize);

  // The signal activated comes only from a choice by the user, not from filling a selector or
  // setting its index in code. Code that fills a selector therefore calls the matching slot, or
  // set2D, itself.
  connect(ui->cellSelector, QOverload<int>::of(&QComboBox::activated), this, &InitialConditionWidget::cellSelected);
  connect(ui->regionSelector, QOverload<int>::of(&QComboBox::activated), this, &InitialConditionWidget::regionSelected);
  connect(ui->complexSelector, QOverload<int>::of(&QComboBox::activated), this,
          &InitialConditionWidget::complexSelected);
  connect(ui->concentrationEdit, &QLineEdit::returnPressed, this, &InitialConditionWidget::concentrationSet);
  connect(ui->setButton, &QPushButton::clicked, this, &InitialConditionWidget::concentrationSet);
  connect(ui->entryTable, &QTableWidget::itemSelectionChanged, this, &InitialConditionWidget::rowSelected);
  connect(ui->deleteButton, &QPushButton::clicked, this, &InitialConditionWidget::deleteInitialCondition);
  connect(ui->maxComplexSizeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &InitialConditionWidget::maxCpxSizeSet);
  connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void InitialConditionWidget::setModel(TesModel* newModel) {
  complexNames.clear();
  complexMap.clear();
  ui->complexSelector->clear();
  model = newModel;

  // A null model is treated like one without usable complexes and ends the process too. Past this
  // check the list has at least one name, which the call of first() below relies on.
  const std::vector<ModelCpa*> offered = model ? instantiableComplexes(*model) : std::vector<ModelCpa*>{};
  if (offered.empty()) {
    tes::fatalExit(QStringLiteral("Cannot create Simulation"),
                   QStringLiteral("The Model contains no complexes that can be instantiated."), 255);
  }
  for (ModelCpa* alias : offered) {
    complexNames << aliasName(alias);
    complexMap.insert(aliasName(alias), alias);
  }
  // Sorted before the selector is filled, so that an item's index is also its index in
  // complexNames; complexSelected depends on that. The order is by character code, so "B" comes
  // before "a".
  std::sort(complexNames.begin(), complexNames.end());
  ui->complexSelector->addItems(complexNames);
  // Filling the selector makes the first item current without a signal, so the unit and the radio
  // buttons are matched to it here.
  if (const ModelCpa* first = complexMap.value(complexNames.first())) set2D(TesModel::isCpaMembraneAssociated(first));
  removeMissingComplexes();
}

// Splits the stored entries into those whose complex is on offer and the names of the rest. A
// complex used by two dropped entries is listed twice in the notice. The description is left
// untouched when nothing is missing.
void InitialConditionWidget::removeMissingComplexes() {
  std::vector<InitialBiochemistry> kept;
  QStringList missing;
  for (const InitialBiochemistry& entry : description->InitialConditions) {
    if (complexMap.contains(complexText(entry.Complex)))
      kept.push_back(entry);
    else
      missing << complexText(entry.Complex);
  }
  if (missing.isEmpty()) return;
  description->InitialConditions = std::move(kept);
  // Without a compartment the rows would lack their cell and region names; setCompartment draws
  // the table later.
  if (compartment) fillTable();
  tes::Prompter::current().warning(
      QStringLiteral("Missing Complexes"),
      QStringLiteral("The following complexes are in the initial conditions, but are missing in the model:\n") +
          missing.join(QLatin1Char('\n')) + QStringLiteral("\nThe associated initial conditions will be removed."),
      this);
}

void InitialConditionWidget::setCompartment(tes::Compartment* newCompartment) {
  ui->concentrationEdit->setEnabled(false);
  ui->cellSelector->clear();
  ui->regionSelector->clear();
  compartment = newCompartment;
  // Kept for the whole compartment so that offerNucleusOf and concentrationSet need only look up a
  // cell id.
  cellsWithNucleus = compartment ? compartment->cellsWithNucleus() : std::set<tes::GeometryId>{};
  if (!compartment) {
    ui->cellSelector->addItem(kNoCells);
    ui->regionSelector->addItem(kNoRegions);
  } else if (compartment->getNumberOfCells() > 0) {
    for (const tes::Cell* cell : compartment->getCells())
      ui->cellSelector->addItem(QString::fromStdString(cell->getName()));
    ui->concentrationEdit->setEnabled(true);
    // Picks the first cell, as the selector shows it. The call decides afresh whether the field
    // stays enabled: it is disabled again if that cell has no regions.
    cellSelected(0);
  } else {
    ui->cellSelector->addItem(kNoCells);
  }
  // Entries can be checked and drawn only with a model, since the organelle text depends on
  // whether a complex is membrane associated.
  if (model) {
    removeEntriesOutsideGeometry();
    fillTable();
    // Entries of a loaded description would otherwise show cut-off texts.
    showAllColumns(ui->entryTable);
  }
}

// Cell and source ids are new each time a geometry is saved as a new file, so
// a description may name cells or regions this geometry does not have. Such
// entries could be neither shown nor applied; they are dropped with a notice.
void InitialConditionWidget::removeEntriesOutsideGeometry() {
  // Taking the geometry away drops no entries; they are checked against the next compartment.
  if (!compartment) return;
  std::vector<InitialBiochemistry> kept;
  QStringList missing;
  for (const InitialBiochemistry& entry : description->InitialConditions) {
    const tes::Cell* cell = compartment->getCellById(entry.CellId);
    // A region is looked up within its own cell, so a region id that exists only in another cell
    // does not save the entry.
    if (cell && cell->getRegionById(entry.RegionId)) {
      kept.push_back(entry);
      continue;
    }
    // Names the outermost part that is missing: the cell if it is not found, otherwise the region.
    // A complex A in a known cell with an unknown region is listed as A, followed by the region's
    // id in parentheses.
    missing << complexText(entry.Complex) + (cell ? QStringLiteral(" (region ") : QStringLiteral(" (cell ")) +
                   QString::fromStdString(tes::geometryIdText(cell ? entry.RegionId : entry.CellId)) + QLatin1Char(')');
  }
  if (missing.isEmpty()) return;
  description->InitialConditions = std::move(kept);
  tes::Prompter::current().warning(
      QStringLiteral("Missing Cells or Regions"),
      QStringLiteral("The following initial conditions name a cell or region that is missing in the geometry:\n") +
          missing.join(QLatin1Char('\n')) + QStringLiteral("\nThe associated initial conditions will be removed."),
      this);
}

// Disables the field first and enables it only at the end, so every early return leaves nothing
// that can be set. With the placeholder shown, index 0 is not below a cell count of 0 and the slot
// stops there.
void InitialConditionWidget::cellSelected(int c) {
  ui->concentrationEdit->setEnabled(false);
  ui->regionSelector->clear();
  if (!compartment || c < 0 || c >= compartment->getNumberOfCells()) return;
  const tes::Cell* cell = compartment->getCell(c);
  // Stored even for a cell without regions. The region id then still belongs to an earlier choice,
  // which does no harm because the disabled field keeps concentrationSet from using it.
  selectedCellId = cell->getId();
  offerNucleusOf(*cell);
  if (cell->getNumberOfRegions() == 0) {
    ui->regionSelector->addItem(kNoRegions);
    return;
  }
  for (const tes::LabeledSourceTerm* region : cell->getRegions())
    ui->regionSelector->addItem(QString::fromStdString(region->getLabel()));
  ui->concentrationEdit->setEnabled(true);
  regionSelected(0);
}

// A cell without a nucleus has no nucleus item to choose; its tooltip says why.
void InitialConditionWidget::offerNucleusOf(const tes::Cell& cell) {
  // A combo box uses a QStandardItemModel unless it is given another model; in that case the cast
  // yields null and the nucleus item is left as it is.
  auto* organelles = qobject_cast<QStandardItemModel*>(ui->organelleSelector->model());
  QStandardItem* nucleus = organelles != nullptr ? organelles->item(kNucleus) : nullptr;
  if (nucleus == nullptr) return;
  const bool hasNucleus = cellsWithNucleus.count(cell.getId()) > 0;
  nucleus->setEnabled(hasNucleus);
  nucleus->setToolTip(hasNucleus ? QString()
                                 : QStringLiteral("The cell \"%1\" has no nucleus.")
                                       .arg(QString::fromStdString(cell.getName())));
  // Disabling an item does not deselect it, so a nucleus chosen for the previous cell has to be
  // changed to the cytosol here.
  if (!hasNucleus && ui->organelleSelector->currentIndex() == kNucleus) ui->organelleSelector->setCurrentIndex(kCytosol);
}

// Takes the cell from the id that cellSelected remembered, so cellSelected must have run for the
// current compartment. A wrong index leaves the old region id in place but the field disabled.
void InitialConditionWidget::regionSelected(int r) {
  ui->concentrationEdit->setEnabled(false);
  const tes::Cell* cell = compartment ? compartment->getCellById(selectedCellId) : nullptr;
  const tes::LabeledSourceTerm* region = cell ? regionAt(*cell, r) : nullptr;
  if (!region) return;
  selectedRegionId = region->getId();
  ui->concentrationEdit->setEnabled(true);
}

// The index refers to the sorted complexNames, which the selector shows in the same order.
void InitialConditionWidget::complexSelected(int c) {
  if (c < 0 || c >= complexNames.size()) return;
  if (const ModelCpa* alias = complexMap.value(complexNames.at(c))) set2D(TesModel::isCpaMembraneAssociated(alias));
}

void InitialConditionWidget::set2D(bool isTwoD) {
  if (isTwoD) {
    // Must precede setChecked(true) below: a connected toggled signal would call unitText(true),
    // which shows the pore unit and the import box for a membrane complex.
    disconnect(ui->firstRadioButton, &QRadioButton::toggled, this, &InitialConditionWidget::unitText);
    ui->unitLabel->setText(kMembraneUnit);
    ui->firstRadioButton->setChecked(true);
    ui->secondRadioButton->setChecked(false);
    ui->firstRadioButton->setText(QStringLiteral("2d concentration"));
    ui->firstRadioButton->setEnabled(false);
    ui->secondRadioButton->setEnabled(false);
    ui->poreImportsCheckBox->setVisible(false);
  } else {
    // Set by hand because coming from a membrane complex the toggled signal is not connected, so
    // unitText does not run. Coming from a checked pore option it is connected, and unitText hides
    // the import box.
    ui->unitLabel->setText(kVolumeUnit);
    ui->firstRadioButton->setChecked(false);
    ui->secondRadioButton->setChecked(true);
    ui->firstRadioButton->setText(QStringLiteral("Create membrane pore"));
    ui->firstRadioButton->setEnabled(true);
    ui->secondRadioButton->setEnabled(true);
    // Choosing two volume complexes in a row gets here twice without a disconnect between; the
    // unique connection keeps unitText from being called twice per toggle.
    connect(ui->firstRadioButton, &QRadioButton::toggled, this, &InitialConditionWidget::unitText,
            Qt::UniqueConnection);
  }
}

void InitialConditionWidget::unitText(bool pore) {
  ui->unitLabel->setText(pore ? kPoreUnit : kVolumeUnit);
  ui->poreImportsCheckBox->setVisible(pore);
}

// A name that is not in the map yields a null alias and counts as not membrane associated.
bool InitialConditionWidget::isMembraneComplex(const std::string& complex) const {
  const ModelCpa* alias = complexMap.value(complexText(complex));
  return alias && TesModel::isCpaMembraneAssociated(alias);
}

// Builds an entry from the current controls, hands it to the description and brings the table into
// line. The button may be clicked while the field is disabled, hence the first check.
void InitialConditionWidget::concentrationSet() {
  if (!ui->concentrationEdit->isEnabled() || complexNames.isEmpty()) return;
  // A text the field does not take (possible through "Set") changes nothing,
  // and the note under the field says why.
  if (tes::noteRefusedText(ui->concentrationEdit, ui->concentrationEdit->text())) return;
  const std::optional<double> concentration = tes::typedNumber(ui->concentrationEdit->text());
  if (!concentration) return;

  InitialBiochemistry entry;
  entry.Complex = ui->complexSelector->currentText().toStdString();
  entry.CellId = selectedCellId;
  entry.RegionId = selectedRegionId;
  entry.Organelle = ui->organelleSelector->currentIndex();
  // Only reachable by a program's own call; the selector offers no such nucleus.
  if (entry.Organelle == kNucleus && cellsWithNucleus.count(entry.CellId) == 0) return;
  entry.Concentration = *concentration;
  // For a membrane complex the first radio button is checked as well, but there it means a 2d
  // concentration. The complex is therefore asked again, so that such an entry never becomes a
  // pore.
  entry.pore = ui->firstRadioButton->isChecked() && !isMembraneComplex(entry.Complex);
  // The import box keeps its tick while hidden, so it counts only for a pore.
  entry.import = entry.pore && ui->poreImportsCheckBox->isChecked();

  // On true the new entry gets a row of its own; on false the table is redrawn from the
  // description, so that it shows what the call left there.
  if (description->addInitialCondition(entry))
    appendRow(entry);
  else
    fillTable();
  showAllColumns(ui->entryTable);
}

void InitialConditionWidget::rowSelected() {
  QTableWidget* table = ui->entryTable;
  // Selecting the rest of a row would emit itemSelectionChanged and call this slot again from
  // within itself.
  const QSignalBlocker blocker(table);
  for (const QTableWidgetItem* item : table->selectedItems())
    table->setRangeSelected(QTableWidgetSelectionRange(item->row(), 0, item->row(), kColumnCount - 1), true);
}

// Copies the selected entries out before erasing, since fillTable destroys the items that hold
// them. Each copy removes all stored entries equal to it.
void InitialConditionWidget::deleteInitialCondition() {
  std::vector<InitialBiochemistry> doomed;
  for (const QTableWidgetItem* item : ui->entryTable->selectedItems()) {
    // Only the first column carries the entry, so a fully selected row of five items counts once.
    if (item->column() == 0) doomed.push_back(item->data(Qt::UserRole).value<InitialBiochemistry>());
  }
  auto& entries = description->InitialConditions;
  for (const InitialBiochemistry& gone : doomed)
    entries.erase(std::remove(entries.begin(), entries.end(), gone), entries.end());
  fillTable();
}

void InitialConditionWidget::maxCpxSizeSet(int s) { description->maxComplexSize = s; }

void InitialConditionWidget::fillTable() {
  // Removing the rows also deletes their items, so pointers to items must not be kept across this
  // call.
  ui->entryTable->setRowCount(0);
  for (const InitialBiochemistry& entry : description->InitialConditions) appendRow(entry);
}

// Expects an entry that is in the description already and only draws it. A cell or region that
// cannot be found leaves its text empty.
void InitialConditionWidget::appendRow(const InitialBiochemistry& entry) {
  const tes::Cell* cell = compartment ? compartment->getCellById(entry.CellId) : nullptr;
  const tes::LabeledSourceTerm* region = cell ? cell->getRegionById(entry.RegionId) : nullptr;

  QString organelle = ui->organelleSelector->itemText(entry.Organelle);
  // This suffix follows from the current model, not from the entry, whereas the pore suffixes
  // below come from the entry's own flags.
  if (isMembraneComplex(entry.Complex)) organelle += QStringLiteral(" (Membrane)");
  if (entry.pore)
    organelle +=
        entry.import ? QStringLiteral(" (Importing Membrane Pore)") : QStringLiteral(" (Exporting Membrane Pore)");

  const QString texts[kColumnCount] = {
      cell ? QString::fromStdString(cell->getName()) : QString(),
      region ? QString::fromStdString(region->getLabel()) : QString(),
      organelle,
      complexText(entry.Complex),
      formatCNumber(entry.Concentration),
  };
  QTableWidget* table = ui->entryTable;
  const int row = table->rowCount();
  table->insertRow(row);
  for (int column = 0; column < kColumnCount; ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    // Leaves out the editable flag, because a text typed into a cell would not reach the
    // description.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (column == 0) item->setData(Qt::UserRole, QVariant::fromValue(entry));
    table->setItem(row, column, item);
  }
}

}  // namespace Tessura
