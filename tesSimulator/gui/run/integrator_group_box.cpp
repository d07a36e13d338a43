#include "tesSimulator/gui/run/integrator_group_box.h"

#include "ui_integrator_box.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include "common/widgets/typed_numbers.h"

#include <QEvent>

namespace Tessura {
namespace {

// Entry k of the method list stands for integrator method k + 1.
const char* const kMethodNames[] = {"Shampine", "GRK4T", "Veldhuizen A-Stable", "Veldhuizen", "L-Stable", "GRK4A"};

// Tolerances from 0 to 10 with at most 12 decimals. A refused text stays in
// the field with the note, and the integrator keeps its tolerance.
void takeTolerances(QLineEdit* edit) {
  tes::takeTypedNumbers(edit, tes::NumberRange::between(QStringLiteral("a tolerance"), 0.0, 10.0), 12);
}

}  // namespace

IntegratorGroupBox::IntegratorGroupBox(SimulationDriver* driver, QWidget* parent)
    : QGroupBox(parent), ui(std::make_unique<Ui::IntegratorBox>()), driver(driver) {
  ui->setupUi(this);
  const OdeSystem& ode = odeSystem();
  takeTolerances(ui->RtolEdit);
  ui->RtolEdit->setText(QString::number(ode.getRtol(), 'g', 6));
  takeTolerances(ui->AtolEdit);
  ui->AtolEdit->setText(QString::number(ode.getAtol(), 'g', 6));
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

void IntegratorGroupBox::changeRtol() {
  if (const std::optional<double> value = tes::typedNumber(ui->RtolEdit->text())) odeSystem().setRtol(*value);
}

void IntegratorGroupBox::changeAtol() {
  if (const std::optional<double> value = tes::typedNumber(ui->AtolEdit->text())) odeSystem().setAtol(*value);
}

void IntegratorGroupBox::setIntegrator() { odeSystem().setMethod(ui->IntegratorSelection->currentIndex() + 1); }

void IntegratorGroupBox::setSteadyState(bool s) { odeSystem().setSteadyStateDetection(s); }

OdeSystem& IntegratorGroupBox::odeSystem() const { return *driver->getGeometry()->structure->odeSystem(); }

}  // namespace Tessura
