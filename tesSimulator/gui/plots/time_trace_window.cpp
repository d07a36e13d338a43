/*
 * Plots amounts or concentrations of the chosen names over time for one cell, from a tracking
 * archive that is read again at each redraw. Picking a name, a cell or a unit and the periodic
 * refresh all end in redraw, which gets a set of values per name from valuesOf. If the plot
 * already shows these sets, its curves pick up the appended points and the axes alone are
 * adjusted; otherwise a new plot is built. drawnNames tells a refresh what to continue, and
 * drawnValues keeps the sets to extend. Nothing is drawn while the cell index is negative.
 */
#include "tesSimulator/gui/plots/time_trace_window.h"

#include "common/prompter.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"
#include "tesSimulator/gui/plots/qwt_plotter.h"
#include "tesSimulator/gui/plots/tracking_archive.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// viewModeChanged compares the current y title with the two amount titles, so they have to be set
// from these constants.
const QString kAmountOfComplexes = QStringLiteral("Amount [complexes]");
const QString kAmountOfMolecules = QStringLiteral("Amount [molecules]");
const QString kConcentration = QStringLiteral("Concentration [mol/ltr]");

// Starts inverted, so the first add sets both ends: adding 2 to 5 and then 1 to 3 gives 1 to 5.
// With no add at all it stays infinite, which redraw avoids by being given at least one name.
struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  void add(double low, double high) {
    min = std::min(min, low);
    max = std::max(max, high);
  }
};

}  // namespace

TimeTraceWindow::TimeTraceWindow(const QStringList& molecules, const QStringList& complexes,
                                 const QStringList& patterns, const QString& trackingFile)
    : QMainWindow(nullptr),
      molecules(molecules),
      complexes(complexes),
      patterns(patterns),
      trackingFile(trackingFile),
      tracking(std::make_unique<TrackingArchiveFollower>(trackingFile)) {
  // The inner window lets the plot be exchanged without touching this window's own central widget.
  plotHolder = new QMainWindow;
  plot = new QwtPlotter(QString());
  setCentralWidget(plotHolder);

  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("File"));
  writeAction = fileMenu->addAction(QStringLiteral("Write Plot to File"));
  connect(writeAction, &QAction::triggered, this, &TimeTraceWindow::writeDataToFile);
  menuBar()->setNativeMenuBar(false);

  buildControls();
  // The selector was filled before its signal was connected, so the first kind and its names are
  // set by hand.
  viewModeChanged(kindSelector->currentText());

  // The plot is replaced when a redraw shows other curves, always inside the holder. The page
  // of the plot describes the whole window, and is the page of the rest of it.
  HelpMode::addPages({{this, HelpPage::kTimeTracePlot},
                      {plotHolder, HelpPage::kTimeTracePlot},
                      {nowShowingLabel, HelpPage::kNowShowing},
                      {kindSelector, HelpPage::kNowShowing},
                      {graphAllButton, HelpPage::kGraphAll},
                      {keepUpdatedBox, HelpPage::kTraceKeepUpdated},
                      {concentrationBox, HelpPage::kDisplayInMolPerLitre},
                      {nameList, HelpPage::kNameList},
                      {writeAction, HelpPage::kWritePlotToFile}});
}

// The first plot is not placed in the holder until the first redraw.
TimeTraceWindow::~TimeTraceWindow() {
  // A plot placed in the holder has a parent that deletes it; deleting it here too would destroy
  // it twice.
  if (plot && plot->parent() == nullptr) delete plot;
}

void TimeTraceWindow::buildControls() {
  nameList = new QListWidget;
  nameList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connectCurrentItem();

  keepUpdatedBox = new QCheckBox(QStringLiteral("Keep Window Updated"));
  connect(keepUpdatedBox, &QCheckBox::stateChanged, this, &TimeTraceWindow::toggleKeepUpdated);

  graphAllButton = new QPushButton(QStringLiteral("Graph ALL selected Items"));
  connect(graphAllButton, &QPushButton::pressed, this, &TimeTraceWindow::viewComplexAlt);

  kindSelector = new QComboBox;
  kindSelector->addItems({QStringLiteral("Complexes"), QStringLiteral("Complexes With Molecule"),
                          QStringLiteral("Molecules"), QStringLiteral("Patterns")});
  connect(kindSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { viewModeChanged(kindSelector->itemText(index)); });

  concentrationBox = new QCheckBox(QStringLiteral("Display in Mol/ltr"));
  // Ticked before the signal is connected, so setUsingConcentrations is not called while the
  // window is being built.
  concentrationBox->setChecked(true);
  connect(concentrationBox, &QCheckBox::stateChanged, this, &TimeTraceWindow::setUsingConcentrations);

  auto* layout = new QGridLayout;
  nowShowingLabel = new QLabel(QStringLiteral("Now Showing: "));
  layout->addWidget(nowShowingLabel, 1, 0, Qt::AlignLeft);
  layout->addWidget(kindSelector, 1, 1, 1, -1, Qt::AlignLeft);
  layout->addWidget(graphAllButton, 2, 0, Qt::AlignLeft);
  layout->addWidget(keepUpdatedBox, 3, 0, Qt::AlignLeft);
  layout->addWidget(concentrationBox, 4, 0, Qt::AlignLeft);
  layout->addWidget(nameList, 5, 0, 1, 2, Qt::AlignLeft);

  auto* group = new QGroupBox(QStringLiteral("Time Traces"));
  group->setLayout(layout);
  controlsDock = new QDockWidget;
  controlsDock->setWidget(group);
  controlsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  controlsDock->setAllowedAreas(Qt::RightDockWidgetArea);
  addDockWidget(Qt::RightDockWidgetArea, controlsDock);
}

// A step of its own because refillNameList and restoreNames drop this connection while they change
// the list and then make it again.
void TimeTraceWindow::connectCurrentItem() {
  connect(nameList, &QListWidget::currentItemChanged, this, &TimeTraceWindow::currentItemChanged);
}

// The kind set here selects the name list, is part of the key of each set of values and is passed
// to the traces. The y title changes only between the two amount titles; a concentration title
// stays. No redraw follows, so the old curves remain in view until a name is chosen.
void TimeTraceWindow::viewModeChanged(QString text) {
  if (text == QLatin1String("Patterns") || text == QLatin1String("Complexes") ||
      text == QLatin1String("Complexes With Molecule")) {
    kind = text == QLatin1String("Patterns")   ? QStringLiteral("pattern")
           : text == QLatin1String("Complexes") ? QStringLiteral("complex")
                                                : QStringLiteral("complex_containing_molecule");
    if (yAxisTitle == kAmountOfMolecules) yAxisTitle = kAmountOfComplexes;
  } else if (text == QLatin1String("Molecules")) {
    kind = QStringLiteral("molecules");
    if (yAxisTitle == kAmountOfComplexes) yAxisTitle = kAmountOfMolecules;
  }
  // The names are those of another kind now: the plot stops following until one is chosen.
  drawnNames.clear();
  refillNameList();
}

void TimeTraceWindow::refillNameList() {
  // "complex_containing_molecule" falls through to the molecules, since there a molecule is what
  // the user picks.
  const QStringList& source = kind == QLatin1String("complex") ? complexes
                              : kind == QLatin1String("pattern") ? patterns
                                                                 : molecules;
  // Emptying and filling the list calls no slot.
  nameList->disconnect(this);
  nameList->clear();
  nameList->addItems(source);
  connectCurrentItem();
}

void TimeTraceWindow::setSpeciesLists(const QStringList& newMolecules, const QStringList& newComplexes,
                                      const QStringList& newPatterns) {
  QString current;
  QStringList selected;
  // Names are saved as text because refilling the list deletes its items. A window that is not
  // kept updated loses its selection here.
  if (keepUpdatedBox->isChecked()) {
    if (nameList->currentItem()) current = nameList->currentItem()->text();
    for (const QListWidgetItem* item : nameList->selectedItems()) selected << item->text();
  }
  molecules = newMolecules;
  complexes = newComplexes;
  patterns = newPatterns;
  refillNameList();
  restoreNames(current, selected);
  QStringList listed;
  for (int i = 0; i < nameList->count(); ++i) listed << nameList->item(i)->text();
  // Names that are no longer listed are not followed further: with A and B drawn and a new list of
  // B and C, the next refresh draws B alone, in a new plot.
  drawnNames.erase(std::remove_if(drawnNames.begin(), drawnNames.end(),
                                  [&listed](const QString& name) { return !listed.contains(name); }),
                   drawnNames.end());
}

void TimeTraceWindow::restoreNames(const QString& current, const QStringList& selected) {
  const auto find = [this](const QString& name) -> QListWidgetItem* {
    if (name.isEmpty()) return nullptr;
    const QList<QListWidgetItem*> found = nameList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.isEmpty() ? nullptr : found.first();
  };
  // The plot already shows these names, drawn by this step's refresh: no redraw.
  nameList->disconnect(this);
  // Making an item current also selects it and clears the rest in this selection mode, so this
  // comes before the loop that adds the other names. Names that are gone are skipped.
  if (QListWidgetItem* item = find(current)) nameList->setCurrentItem(item);
  for (const QString& name : selected)
    if (QListWidgetItem* item = find(name)) item->setSelected(true);
  connectCurrentItem();
}

// The title is set before the redraw, which copies it into the content it compares; the changed
// unit then leads to a new plot. With nothing selected the old plot stays as it is.
void TimeTraceWindow::setUsingConcentrations(int state) {
  showConcentrations = state == Qt::Checked;
  if (showConcentrations)
    yAxisTitle = kConcentration;
  else
    yAxisTitle = kind == QLatin1String("molecules") ? kAmountOfMolecules : kAmountOfComplexes;
  viewComplexAlt();
}

void TimeTraceWindow::toggleKeepUpdated(int state) {
  if (state == Qt::Checked)
    emit keepMeUpdated(this);
  else
    emit stopUpdatingMe(this);
}

void TimeTraceWindow::releaseKeepUpdated() {
  // Clearing the tick runs toggleKeepUpdated, so stopUpdatingMe is emitted; a box already clear
  // emits nothing.
  if (keepUpdatedBox->isChecked()) keepUpdatedBox->setChecked(false);
}

void TimeTraceWindow::selectCell(int index) {
  // The cell is part of the key of the values, so the curves of the previous cell are not extended
  // with those of the new one.
  cellIndex = index;
  viewComplexAlt();
}

void TimeTraceWindow::currentItemChanged(QListWidgetItem* current, QListWidgetItem* /*previous*/) {
  if (current) showItem(current);
}

// redraw assigns its argument to drawnNames, so it is handed a copy rather than the member itself.
// With no drawn names the current item is used, and without one nothing happens.
void TimeTraceWindow::refreshCurrentItem() {
  // Every curve shown goes on, not only the current name's.
  if (!drawnNames.isEmpty() && cellIndex >= 0)
    redraw(QStringList(drawnNames));
  else if (QListWidgetItem* item = nameList->currentItem())
    showItem(item);
}

void TimeTraceWindow::viewComplexAlt() {
  if (nameList->count() == 0 || cellIndex < 0) return;
  const QList<QListWidgetItem*> selected = nameList->selectedItems();
  // An empty selection keeps the plot and also keeps redraw from working on ranges that nothing
  // was added to.
  if (selected.isEmpty()) return;
  QStringList namesToDraw;
  for (const QListWidgetItem* item : selected) namesToDraw << item->text();
  redraw(namesToDraw);
}

void TimeTraceWindow::showItem(QListWidgetItem* item) {
  if (!item || cellIndex < 0) return;
  redraw({item->text()});
}

void TimeTraceWindow::redraw(const QStringList& namesToDraw) {
  drawnNames = namesToDraw;
  // A problem is reported but does not end the redraw, which goes on with the records that the
  // reading holds.
  const TrackingArchiveReading& reading = tracking->read();
  if (!reading.problem.isEmpty())
    tes::Prompter::current().warning(QStringLiteral("Warning"),
                                     QStringLiteral("The tracking data cannot be read: %1").arg(reading.problem), this);

  // Values of curves not drawn now are let go; those of the records read whole again are taken anew.
  if (drawnValuesReading != tracking->replacements()) drawnValues.clear();
  drawnValuesReading = tracking->replacements();
  std::map<TraceKey, std::shared_ptr<TraceValues>> taken;
  PlotContent content{namesToDraw, {}, showConcentrations, yAxisTitle};
  std::vector<std::shared_ptr<TraceValues>> curveValues;
  Range xRange;
  Range yRange;
  for (const QString& name : namesToDraw) {
    const std::shared_ptr<TraceValues>& values = curveValues.emplace_back(valuesOf(name, reading.records, taken));
    // The address identifies a set of values, so an extended set compares equal to the one already
    // plotted, while another cell or kind brings a different one.
    content.values.push_back(values.get());
    // An empty set has no extent to read. If all are empty, the zero ranges become -1 to 1 in time
    // and -0.1 to 0.1 in value in adjustPlotAxis.
    if (values->size() == 0) {
      xRange.add(0.0, 0.0);
      yRange.add(0.0, 0.0);
      continue;
    }
    const ValueExtent& y = showConcentrations ? values->concentrationExtent() : values->amountExtent();
    xRange.add(values->timeExtent().low, values->timeExtent().high);
    yRange.add(y.low, y.high);
  }
  // The plot's curves of the same values already show the new points; the
  // first plot, made before any redraw, has no curves and no axis titles.
  if (content.names.isEmpty() || !(content == plotContent)) {
    plotContent = content;
    replacePlot(content);
    const auto quantity = showConcentrations ? TraceSeries::Quantity::concentration : TraceSeries::Quantity::amount;
    for (std::size_t i = 0; i < curveValues.size(); ++i)
      plot->addCurve(new TraceSeries(curveValues[i], quantity), namesToDraw[static_cast<int>(i)]);
  }
  // valuesOf has moved pointers out of the old map, so the map is replaced as a whole; this also
  // drops the sets that are not drawn now.
  drawnValues = std::move(taken);
  // Comes last because it also places a new plot, by now with its curves, in the holder.
  adjustPlotAxis(yRange.min, yRange.max, xRange.min, xRange.max);
}

void TimeTraceWindow::replacePlot(const PlotContent& content) {
  // A placeholder keeps the holder's size while the plot is replaced.
  auto* placeholder = new QFrame;
  placeholder->resize(plot->size());
  plotHolder->setCentralWidget(placeholder);  // deletes a plot that the holder showed
  // True just for the first plot, which was never placed in the holder; a later one belongs to the
  // holder and is deleted by it.
  if (plot && plot->parent() == nullptr) delete plot;
  plot = new QwtPlotter(QString());
  plot->setAxisTitles(xAxisTitle, content.yTitle);
}

// Returns the values of a name for the current cell and kind, brought up to the last record. A set
// kept from the previous redraw is extended, so a long trace is not read from its start each time.
std::shared_ptr<TraceValues> TimeTraceWindow::valuesOf(const QString& name, const TrackingRecords& records,
                                                       std::map<TraceKey, std::shared_ptr<TraceValues>>& taken) {
  const TraceKey key = std::make_tuple(cellIndex, kind, name);
  // A new key gives a null pointer, which is filled through this reference, so the map holds the
  // result as well.
  std::shared_ptr<TraceValues>& values = taken[key];
  if (values) return values;  // a name drawn twice
  if (const auto kept = drawnValues.find(key); kept != drawnValues.end()) values = std::move(kept->second);
  // Values are only ever appended, as a curve may show them: fewer records
  // than values means other records, taken into values of their own.
  if (!values || static_cast<std::size_t>(values->size()) > records.size()) values = std::make_shared<TraceValues>();
  // The records only grow at their end: the values of the new ones are taken from the back.
  auto record = records.end();
  // With 10 records and 7 values this steps back 3 from the end, to the eighth record. The count
  // is cast to a signed type before it is negated, as an unsigned one would wrap.
  std::advance(record, -static_cast<std::ptrdiff_t>(records.size() - static_cast<std::size_t>(values->size())));
  const std::string kindName = kind.toStdString();
  const std::string species = name.toStdString();
  const Cell_tTrace noTrace;
  for (; record != records.end(); ++record) {
    const auto entry = record->find(cellIndex);
    const Cell_tTrace& trace = entry == record->end() ? noTrace : entry->second;
    // A value is appended even for a record without this cell. That keeps the number of values
    // equal to the number of records read, on which the step back from the end relies.
    values->append(trace.getTime(), trace.getAmount(kindName, species), trace.getConcentration(kindName, species));
  }
  return values;
}

void TimeTraceWindow::adjustPlotAxis(double yAxisMin, double yAxisMax, double xAxisMin, double xAxisMax) {
  // A flat or nearly flat curve would give the axis no usable height. Values of 5 throughout give
  // 4.995 to 5.005, and 999.5 to 1000, with a ratio of 0.9995, gives 999 to 1001.
  if (yAxisMin == yAxisMax || yAxisMin / yAxisMax > 0.999) {
    if (yAxisMin == 0.0) {
      yAxisMin = -0.1;
      yAxisMax = 0.1;
    } else {
      yAxisMin = 0.999 * yAxisMax;
      yAxisMax = 1.001 * yAxisMax;
    }
  }
  // Occurs with a single time: 10 becomes 9.99 to 10.01, and 0 becomes -1 to 1.
  if (xAxisMin == xAxisMax) {
    if (xAxisMin == 0.0) {
      xAxisMin = -1.0;
      xAxisMax = 1.0;
    } else {
      xAxisMin = 0.999 * xAxisMax;
      xAxisMax = 1.001 * xAxisMax;
    }
  }
  plot->setAxisScale(QwtPlot::xBottom, xAxisMin, xAxisMax, 0.0);
  plot->setAxisScale(QwtPlot::yLeft, yAxisMin, yAxisMax, 0.0);
  // Stored too, because setLogScale puts the stored limits back on the axes.
  plot->setAxisLimits(xAxisMin, xAxisMax, yAxisMin, yAxisMax);
  // Replaces the placeholder after a rebuild; a plot that the holder already shows simply stays.
  plotHolder->setCentralWidget(plot);
  // Done after the scales are set, as the new zoomer takes them as its base. The user's zoom is
  // therefore lost at each redraw.
  plot->resetZoomer();
}

void TimeTraceWindow::writeDataToFile() {
  // The last word of the title goes into the header as the simulation file. Keeping empty parts
  // means that even an empty title gives one part, so last() has something to return.
  const QStringList parts = windowTitle().split(QLatin1Char(' '), Qt::KeepEmptyParts);
  plot->setHeaderInfo(QString(), kind, parts.last(), QString());
  plot->writePlotData();
}

void TimeTraceWindow::setTracesEnabled(bool enabled) {
  // The menu bar stays usable: its Help menu works before a cell is picked.
  centralWidget()->setEnabled(enabled);
  controlsDock->setEnabled(enabled);
  writeAction->setEnabled(enabled);
}

// The dock stands for all three parts, as setTracesEnabled switches them together.
bool TimeTraceWindow::tracesEnabled() const { return controlsDock->isEnabled(); }
