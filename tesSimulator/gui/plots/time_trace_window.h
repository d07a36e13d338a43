#pragma once

#include "tesSimulator/gui/plots/cell_trace.h"
#include "tesSimulator/gui/plots/trace_series.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QwtPlotter;
class TrackingArchiveFollower;


// Plots, for the cell picked in the 3-D view, the amounts or concentrations
// over simulated time of species chosen from a list, read from the tracking
// archive; can follow the simulation ("Keep Window Updated": every curve
// shown goes on with the run) and export its curves as plot data files.
class TimeTraceWindow : public QMainWindow {
  Q_OBJECT

 public:
  TimeTraceWindow(const QStringList& molecules, const QStringList& complexes, const QStringList& patterns,
                  const QString& trackingFile);
  ~TimeTraceWindow() override;

  void setSpeciesLists(const QStringList& molecules, const QStringList& complexes, const QStringList& patterns);
  void selectCell(int index);
  void releaseKeepUpdated();
  void refreshCurrentItem();
  // The plot and the controls, greyed out until a cell is picked; the menus stay usable.
  void setTracesEnabled(bool enabled);
  bool tracesEnabled() const;

  // For tests.
  QwtPlotter* currentPlot() const { return plot; }
  QMainWindow* holder() const { return plotHolder; }
  QListWidget* names() const { return nameList; }
  QComboBox* kinds() const { return kindSelector; }
  QCheckBox* keepUpdated() const { return keepUpdatedBox; }
  QCheckBox* concentrationsBox() const { return concentrationBox; }
  QPushButton* graphAll() const { return graphAllButton; }
  QAction* writePlotAction() const { return writeAction; }
  const QString& currentKind() const { return kind; }
  const QString& yTitle() const { return yAxisTitle; }
  const TrackingArchiveFollower& trackingReader() const { return *tracking; }

 signals:
  void requestUpdate(QWidget*);
  void keepMeUpdated(QWidget*);
  void stopUpdatingMe(QWidget*);

 public slots:
  void writeDataToFile();
  void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
  void viewComplexAlt();
  void setUsingConcentrations(int state);
  void viewModeChanged(QString text);
  void toggleKeepUpdated(int state);
  void adjustPlotAxis(double yAxisMin, double yAxisMax, double xAxisMin, double xAxisMax);

 private:
  void buildControls();
  void refillNameList();
  void connectCurrentItem();
  void showItem(QListWidgetItem* item);
  void redraw(const QStringList& namesToDraw);
  void restoreNames(const QString& current, const QStringList& selected);

  QwtPlotter* plot = nullptr;
  QPushButton* graphAllButton = nullptr;
  QCheckBox* keepUpdatedBox = nullptr;
  QListWidget* nameList = nullptr;
  QStringList molecules;
  QStringList complexes;
  QStringList patterns;
  bool showConcentrations = true;
  int cellIndex = -1;
  QString trackingFile;
  std::unique_ptr<TrackingArchiveFollower> tracking;
  // The names of the curves drawn last, which follow the run while "Keep Window Updated" is ticked.
  QStringList drawnNames;
  // The values of the curves drawn last, taken from the records read so far,
  // so that a redraw takes only those of the new records. The plot's curves
  // read them where they are kept.
  using TraceKey = std::tuple<int, QString, QString>;
  std::map<TraceKey, std::shared_ptr<TraceValues>> drawnValues;
  std::uint64_t drawnValuesReading = 0;
  // The values of a curve of the picked cell and the kind, kept from the
  // last redraw (moved into `taken`) and extended by the new records.
  std::shared_ptr<TraceValues> valuesOf(const QString& name, const TrackingRecords& records,
                                        std::map<TraceKey, std::shared_ptr<TraceValues>>& taken);
  // What the current plot's curves show: while a redraw would show the same,
  // the plot is kept and its curves take the new points.
  struct PlotContent {
    QStringList names;
    std::vector<const TraceValues*> values;
    bool concentrations = true;
    QString yTitle;
    bool operator==(const PlotContent& other) const {
      return names == other.names && values == other.values && concentrations == other.concentrations &&
             yTitle == other.yTitle;
    }
  };
  PlotContent plotContent;
  void replacePlot(const PlotContent& content);
  QString kind = QStringLiteral("complex");
  QString yAxisTitle = QStringLiteral("Concentration [mol/ltr]");
  QString xAxisTitle = QStringLiteral("Time [s]");
  QMainWindow* plotHolder = nullptr;
  QComboBox* kindSelector = nullptr;
  QCheckBox* concentrationBox = nullptr;
  QLabel* nowShowingLabel = nullptr;
  QAction* writeAction = nullptr;
  QDockWidget* controlsDock = nullptr;
};
