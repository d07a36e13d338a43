#pragma once

#include "geometry/compartment.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CellWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The left-hand panel: it owns the compartment being edited, edits its grid
// size and grid constant, turns the view's ruler into microns, makes and
// centres cells and keeps one cell panel per cell. It is the hub between the
// cell panels and the 3-D view: it records the highlighted protrusion and the
// cell in region or nucleus edit mode and announces every change that needs a
// redraw with changed().
class CompartmentWidget : public QGroupBox {
  Q_OBJECT

 public:
  explicit CompartmentWidget(QWidget* parent = nullptr);
  ~CompartmentWidget() override;

  // The model being edited; a load replaces it as a whole.
  std::unique_ptr<tes::Compartment> compartment;
  // Panel i belongs to the compartment's cell i.
  QList<CellWidget*> cellWidgets;

  // Removes every cell panel at once (before the compartment they show is
  // replaced) and forgets the highlight and edit-mode cells that named them.
  void clearCellWidgets();

  void setRulerState(bool state);
  int getCellWithRegionEditMode() const { return cellWithRegionEditMode; }
  int getCellWithNucleusEditMode() const { return cellWithNucleusEditMode; }
  bool getRulerState() const { return rulerState; }
  double getRulerLength() const { return rulerLength; }

  // Read access for tests.
  QSpinBox* widthBox() const { return widthSpinBox; }
  QSpinBox* heightBox() const { return heightSpinBox; }
  QSpinBox* lengthBox() const { return lengthSpinBox; }
  QLineEdit* gridConstantEdit() const { return gridConstantLineEdit; }
  QLineEdit* rulerLengthEdit() const { return rulerLineEdit; }
  QPushButton* rescaleButton() const { return rescalePushButton; }
  QCheckBox* showRulerBox() const { return showRulerCheckBox; }
  QPushButton* newCellButton() const { return newCellPushButton; }
  QPushButton* centerCellsButton() const { return centerPushButton; }

 signals:
  void changed();
  void newCompartmentSize();
  void cellChanged();

 public slots:
  void requiresUpdate();
  void sync();
  void removeCellWidget(CellWidget* w);
  void setCellWidgetCheckBoxes(std::vector<bool> vis);
  void setHighlight(int p);
  std::pair<int, int> getHighlight() { return highlight; }
  void setCellWithRegionEditMode();
  void setCellWithNucleusEditMode();
  void cellLeftRegionEditMode();
  void cellLeftNucleusEditMode();
  void addCell(tes::Cell* c);
  void setRulerLength(double l);
  void rescale();
  void toggleRuler(bool state);

 private slots:
  void center();
  void addCell();
  void compartmentSizeChange();
  void gridConstantSet();

 private:
  int senderIndex() const;
  void forgetCellIndex(int removed);
  void showGridConstant();
  void showRulerLength();

  std::pair<int, int> highlight{-1, -1};
  int cellWithRegionEditMode = -1;
  int cellWithNucleusEditMode = -1;
  double rulerLength = 0.0;
  bool rulerState = false;

  QVBoxLayout* mainLayout = nullptr;
  QSpinBox* widthSpinBox = nullptr;
  QSpinBox* heightSpinBox = nullptr;
  QSpinBox* lengthSpinBox = nullptr;
  QLineEdit* gridConstantLineEdit = nullptr;
  // The grid-constant validator has no parent; the panel owns it.
  QPushButton* rescalePushButton = nullptr;
  QLineEdit* rulerLineEdit = nullptr;
  QCheckBox* showRulerCheckBox = nullptr;
  QPushButton* newCellPushButton = nullptr;
  QPushButton* centerPushButton = nullptr;
};
