#pragma once

#include "geometry/cell.h"
#include "geometry/compartment.h"

#include <QGroupBox>
#include <QMetaObject>
#include <QString>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;

// One row of a cell panel: the position (relative to the cell) and the
// radius of a source term. The row writes straight into the model and
// reports every change with changed().
class SourceWidget : public QGroupBox {
  Q_OBJECT

 public:
  // The size slider holds the radius times this scale.
  static constexpr int kSizeScale = 4;

  SourceWidget(tes::SourceTerm* term, tes::Cell* cell, tes::Compartment* compartment, QWidget* parent = nullptr);
  ~SourceWidget() override;

  virtual tes::SourceTerm* getSourceTerm() const { return term; }
  void hidePositionControls();
  void hideRemoveButton();

  // Read access for tests and the cell panel.
  QSlider* positionSlider(int axis) const { return sliders[axis]; }
  QSpinBox* positionSpinBox(int axis) const { return spinBoxes[axis]; }
  QSlider* sizeSlider() const { return sizeSlider_; }
  QDoubleSpinBox* sizeSpinBox() const { return sizeSpinBox_; }
  QPushButton* removeButton() const { return removeButton_; }
  QString storedTitle() const { return titleText; }

 signals:
  void changed();
  void scheduledForDelete(SourceWidget*);
  void mouseOver();
  void mouseOut();

 public slots:
  void setTitle(QString title);

 private slots:
  void updateSourceTerm();
  void remove();
  void setSizeSlider(double value);

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;

  QVBoxLayout* mainLayout = nullptr;

 private:
  void connectSpinBoxes();
  void disconnectSpinBoxes();

  tes::SourceTerm* term;
  tes::Cell* cell;
  tes::Compartment* compartment;
  QString titleText;

  QLabel* positionLabels[3] = {};
  QSlider* sliders[3] = {};
  QSpinBox* spinBoxes[3] = {};
  QSlider* sizeSlider_ = nullptr;
  QDoubleSpinBox* sizeSpinBox_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QMetaObject::Connection spinBoxConnections[4];
};

// A row for a region: a source term with the name of the region it marks.
class LabeledSourceWidget : public SourceWidget {
  Q_OBJECT

 public:
  LabeledSourceWidget(tes::LabeledSourceTerm* term, tes::Cell* cell, tes::Compartment* compartment,
                      QWidget* parent = nullptr);

  tes::LabeledSourceTerm* getSourceTerm() const override { return labeledTerm; }
  QLineEdit* nameEdit() const { return nameEdit_; }

 private slots:
  void setSourceLabel(QString name);

 private:
  tes::LabeledSourceTerm* labeledTerm;
  QLineEdit* nameEdit_ = nullptr;
};
