#pragma once

#include <QWidget>

class QCheckBox;

// One component-state setting as two check boxes: "Don't Care" (code 2)
// and, below it, "Activate" (code 0 when checked, 1 when not).
class TesMcpDelegateWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TesMcpDelegateWidget(QWidget* parent = nullptr);

  void setState(int stateCode);
  int state() const;

 private:
  QCheckBox* dontCare_;
  QCheckBox* activate_;
};
