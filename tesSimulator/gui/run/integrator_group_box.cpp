#include "tesSimulator/gui/run/integrator_group_box.h"

#include "ui_integrator_box.h"
#include "tesSimulator/ode/integrator_tolerances.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "common/widgets/stored_value_restorer.h"
#include "common/widgets/typed_numbers.h"

#include <QEvent>

namespace Tessura {
namespace {

// Entry k of the method list stands for integrator method k + 1.
const char* const kMethodNames[] = {"Shampine", "GRK4T", "Veldhuizen A-Stable", "Veldhuizen", "L-Stable", "GRK4A"};

}  // namespace

IntegratorGroupBox::IntegratorGroupBox(SimulationDriver* driver, QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::IntegratorBox>()), driver(driver) {
  ui->setupUi(this);
  const OdeSystem& ode = odeSystem();
  // Each tolerance within what the integrator holds, typed whole (any number
  // of decimals, or an exponent). Editing that ends on a refused text (Return,
  // or the focus leaving) shows the tolerance the integrator keeps again,
  // with the note on Return: the field never shows one it does not use.
  tes::takeTypedNumbers(ui->RtolEdit, relativeToleranceRange());
  tes::takeTypedNumbers(ui->AtolEdit, absoluteToleranceRange());
  showRtol();
  showAtol();
  new tes::StoredValueRestorer(ui->RtolEdit, [this] { showRtol(); });
  new tes::StoredValueRestorer(ui->AtolEdit, [this] { showAtol(); });
  for (const char* name : kMethodNames) ui->IntegratorSelection->addItem(QString::fromLatin1(name));
  ui->IntegratorSelection->setCurrentIndex(ode.getMethod() - 1);
  ui->detectSteady->setChecked(ode.getSteadyStateDetection());

  // A wheel turned while scrolling past the panel would choose another
  // method: the list takes the wheel only once the user has focused it.
  ui->IntegratorSelection->setFocusPolicy(Qt::StrongFocus);
  ui->IntegratorSelection->installEventFilter(this);
  connect(this, &QGroupBox::toggled, this, QOverload<bool>::of(&IntegratorGroupBox::show));
  connect(ui->RtolEdit, &QLineEdit::editingFinished, this, &IntegratorGroupBox::changeRtol);
  connect(ui->AtolEdit, &QLineEdit::editingFinished, this, &IntegratorGroupBox::changeAtol);
  // Only the user's choice: setting the current entry above applies nothing.
  connect(ui->IntegratorSelection, QOverload<int>::of(&QComboBox::activated), this,
          &IntegratorGroupBox::setIntegrator);
  connect(ui->detectSteady, &QCheckBox::toggled, this, &IntegratorGroupBox::setSteadyState);
  show(isChecked());
}

IntegratorGroupBox::~IntegratorGroupBox() = default;

void IntegratorGroupBox::show(bool show) {
  for (QWidget* control : std::initializer_list<QWidget*>{ui->detectSteady, ui->Rtol, ui->RtolEdit, ui->Atol,
                                                          ui->AtolEdit, ui->IntegratorLabel, ui->IntegratorSelection})
    control->setVisible(show);
}

bool IntegratorGroupBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->IntegratorSelection && event->type() == QEvent::Wheel && !ui->IntegratorSelection->hasFocus()) {
    event->ignore();
    return true;
  }
  return QGroupBox::eventFilter(watched, event);
}

void IntegratorGroupBox::showRtol() { ui->RtolEdit->setText(QString::number(odeSystem().getRtol(), 'g', 6)); }

void IntegratorGroupBox::showAtol() { ui->AtolEdit->setText(QString::number(odeSystem().getAtol(), 'g', 6)); }

void IntegratorGroupBox::changeRtol() {
  const std::optional<double> value = tes::typedNumber(ui->RtolEdit->text());
  if (value) showRefusal(ui->RtolEdit, odeSystem().setRtol(*value));
}

void IntegratorGroupBox::changeAtol() {
  const std::optional<double> value = tes::typedNumber(ui->AtolEdit->text());
  if (value) showRefusal(ui->AtolEdit, odeSystem().setAtol(*value));
}

void IntegratorGroupBox::showRefusal(QLineEdit* field, const QString& refusal) {
  // The field's validator takes only what the integrator holds; should the
  // integrator refuse all the same, the field says why and shows the
  // tolerance it keeps.
  if (refusal.isEmpty()) return;
  field == ui->RtolEdit ? showRtol() : showAtol();
  tes::showFieldNote(field, refusal);
}

void IntegratorGroupBox::setIntegrator() { odeSystem().setMethod(ui->IntegratorSelection->currentIndex() + 1); }

void IntegratorGroupBox::setSteadyState(bool s) { odeSystem().setSteadyStateDetection(s); }

OdeSystem& IntegratorGroupBox::odeSystem() const { return *driver->getGeometry()->structure->odeSystem(); }

}  // namespace Tessura
