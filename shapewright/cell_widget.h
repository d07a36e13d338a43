#pragma once

#include "geometry/cell.h"
#include "geometry/compartment.h"

#include <QGroupBox>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;
class SourceWidget;
class LabeledSourceWidget;

// The panel of one cell: its position, name, relaxed volume and surface, its
// protrusions, regions and nucleus sources (one row each), its volumes, and
// copy and delete. The check box decides whether the cell is drawn.
class CellWidget : public QGroupBox {
  Q_OBJECT

 public:
  enum EditMode { GeometryMode = 0, RegionMode = 1, NucleusMode = 2 };

  CellWidget(tes::Cell* cell, tes::Compartment* compartment, QWidget* parent = nullptr);
  ~CellWidget() override;

  tes::Cell* getCell() const { return cell; }

  // Read access for the compartment panel and tests.
  const QList<SourceWidget*>& protrusionRows() const { return protrusionWidgets; }
  const QList<LabeledSourceWidget*>& regionRows() const { return regionWidgets; }
  const QList<SourceWidget*>& nucleusRows() const { return nucleusWidgets; }
  QComboBox* modeSelector() const { return modeBox; }
  QSlider* positionSlider(int axis) const { return positionSliders[axis]; }
  QLineEdit* nameEdit() const { return nameLineEdit; }
  QLineEdit* relaxedVolumeEdit() const { return relaxedVolumeLineEdit; }
  QLineEdit* relaxedSurfaceEdit() const { return relaxedSurfaceLineEdit; }
  QLineEdit* volumeDisplay() const { return volumeLineEdit; }
  QLineEdit* nuclearVolumeDisplay() const { return nuclearVolumeLineEdit; }
  QPushButton* newProtrusionButton() const { return newProtrusionPushButton; }
  QPushButton* newRegionButton() const { return newRegionPushButton; }
  QPushButton* newNucleusButton() const { return newNucleusPushButton; }
  QPushButton* copyButton() const { return copyPushButton; }
  QPushButton* deleteButton() const { return deletePushButton; }
  QWidget* geometryContainer() const { return geometryWidget; }
  QWidget* regionContainer() const { return regionWidget; }
  QWidget* nucleusContainer() const { return nucleusWidget; }
  double getVolume() const { return volume; }
  double getNuclearVolume() const { return nuclearVolume; }

 signals:
  void changed();
  void scheduledForDelete(CellWidget*);
  void myProtrusionHasHighlight(int);
  void inRegionEditMode();
  void leftRegionEditMode();
  void inNucleusEditMode();
  void leftNucleusEditMode();

 public slots:
  void requiresUpdate();
  void sync();
  void addProtrusion();
  void addProtrusion(tes::SourceTerm* p);
  void addNucleus();
  void addNucleus(tes::SourceTerm* p);
  void addRegion();
  void addRegion(tes::LabeledSourceTerm* r);
  void setBg(int colorIndex);
  void removeProtrusionWidget(SourceWidget* w);
  void removeNucleusWidget(SourceWidget* w);
  void removeRegionWidget();
  void modelChanged();
  void highlightProtrusion();
  void darkenProtrusion();
  // The compartment panel calls it with signal false to force geometry mode
  // without any announcement; the mode selector calls it with true.
  void toggleEditMode(int mode, bool signal = true);
  void makeCopy();
  void updateSliderRanges();
  void setVolume(double v);
  void setNuclearVolume(double v);
  void deleteCell();

 private slots:
  void toggleVisibility(bool on);
  void updateCellPos();
  void minimize();
  void maximize();
  void setCellName(QString name);
  void setCellVolume();
  void setCellSurface();

 private:
  int gridExtent(int axis) const;
  // Takes a row out of sight and out of every signal path; Qt deletes it
  // once the signal that asked for its removal has returned.
  void retireRow(SourceWidget* row);

  tes::Cell* cell;
  tes::Compartment* compartment;
  QList<SourceWidget*> protrusionWidgets;
  QList<LabeledSourceWidget*> regionWidgets;
  QList<SourceWidget*> nucleusWidgets;
  double volume = 0.0;
  double nuclearVolume = 0.0;

  QComboBox* modeBox = nullptr;
  QLineEdit* volumeLineEdit = nullptr;
  QLineEdit* nuclearVolumeLineEdit = nullptr;
  QPushButton* copyPushButton = nullptr;
  QPushButton* deletePushButton = nullptr;
  QWidget* geometryWidget = nullptr;
  QVBoxLayout* geometryLayout = nullptr;
  QLabel* positionLabels[3] = {};
  QSlider* positionSliders[3] = {};
  QLineEdit* nameLineEdit = nullptr;
  QLineEdit* relaxedVolumeLineEdit = nullptr;
  QLineEdit* relaxedSurfaceLineEdit = nullptr;
  QPushButton* newProtrusionPushButton = nullptr;
  QWidget* regionWidget = nullptr;
  QVBoxLayout* regionLayout = nullptr;
  QPushButton* newRegionPushButton = nullptr;
  QWidget* nucleusWidget = nullptr;
  QVBoxLayout* nucleusLayout = nullptr;
  QPushButton* newNucleusPushButton = nullptr;
};
