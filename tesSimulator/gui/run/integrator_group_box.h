#pragma once
// The expert panel of the integrator options of the running simulation:
// tolerances, method and steady-state detection. Every change goes straight
// into the simulation's OdeSystem; the panel keeps no copy.

#include <QGroupBox>
#include <QString>

#include <memory>

class QLineEdit;

namespace Ui {
class IntegratorBox;
}

namespace Tessura {

class OdeSystem;
class SimulationDriver;

class IntegratorGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  // The driver's simulation must be set up (its OdeSystem exists); it is not
  // owned.
  IntegratorGroupBox(SimulationDriver* driver, QWidget* parent);
  ~IntegratorGroupBox() override;

  using QWidget::show;

 public slots:
  // Shows or hides the controls; only the title stays when they are hidden.
  void show(bool show);
  void changeRtol();
  void changeAtol();
  void setIntegrator();
  void setSteadyState(bool s);

 protected:
  // Keeps a wheel turned over the unfocused method list from changing the
  // running integrator.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  OdeSystem& odeSystem() const;
  // The tolerances the integrator keeps, in the fields.
  void showRtol();
  void showAtol();
  void showRefusal(QLineEdit* field, const QString& refusal);

  std::unique_ptr<Ui::IntegratorBox> ui;
  SimulationDriver* driver;
};

}  // namespace Tessura
