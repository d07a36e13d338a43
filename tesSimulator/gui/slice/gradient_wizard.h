#pragma once
// The dialog in which the user describes a concentration profile of one
// species between two anchor points of the slice: constant, or linear between
// the anchors. It only collects and checks the input; its owner (the slice
// pixel widget) picks the anchors and applies the profile, guided by mode():
//   4 idle, 3 open for input, 0/1 closed to pick anchor 1/2, 2 apply.

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace Tessura {

class GradientWizard : public QDialog {
  Q_OBJECT

 public:
  enum Mode { PickAnchor1 = 0, PickAnchor2 = 1, Apply = 2, Open = 3, Idle = 4 };

  GradientWizard(QStringList* species, QWidget* parent = nullptr);
  ~GradientWizard() override;

  void markPoint1Set();
  void markPoint2Set();
  void setMode(int m) { mode_ = m; }
  int mode() const { return mode_; }
  // False (after showing why) when the input is incomplete; the arguments are
  // then untouched.
  bool getProfile(int& profile, QString& species, double& concentration1, double& concentration2);
  void reset();
  // Shows every problem of the input in one box; true when there is none.
  bool validateInput();

  QComboBox* speciesBox = nullptr;
  QComboBox* profileBox = nullptr;
  QPushButton* point1Button = nullptr;
  QPushButton* point2Button = nullptr;
  QPushButton* applyButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QGridLayout* mainGrid = nullptr;
  QLineEdit* point1Edit = nullptr;
  QLineEdit* point2Edit = nullptr;
  QLabel point1Label;
  QLabel point2Label;
  QStringList* speciesList = nullptr;  // not owned
  bool point1Set = false;
  bool point2Set = false;

 public slots:
  void setPoint1();
  void setPoint2();
  void accept() override;
  void reject() override;

 private slots:
  void profileTypeChanged(QString text);

 private:
  bool isConstant() const;

  int mode_ = Idle;
};

}  // namespace Tessura
