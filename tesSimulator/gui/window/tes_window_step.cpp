// The main window's work at every GUI step: drawing, images, the tracking
// data, the slice viewer, the time traces and the species lists.
#include "tesSimulator/gui/window/tes_window.h"

#include "common/diagnostics.h"
#include "common/prompter.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/gui/plots/cell_trace.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/plots/tracking_archive.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/surface_points.h"
#include "tesSimulator/gui/view3d/view_rules.h"
#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/spatial_structure.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLCDNumber>
#include <QListWidget>
#include <QMutex>
#include <QWaitCondition>

#include <cmath>

namespace Tessura {

namespace {

// Gives null for a cell without a structure as well as for a null cell. Callers take null as a
// cell with no species: empty lists, zero totals.
ReactionNetwork* networkOf(const CubicGridCell* cell) {
  return cell != nullptr && cell->structure != nullptr ? cell->structure->network() : nullptr;
}

}  // namespace

// --- the step ---

void TesWindow::saveSlot(QWaitCondition* c, QMutex* m) {
  // The mutex is held for the whole step's work. A thread waiting on c with this mutex gets it
  // back only after the unlock at the end, so it cannot move the simulation on while the state is
  // read here.
  m->lock();
  // Comes first because appendTrackingRecord and the displays below work from currentTime, not
  // from the driver.
  currentTime = driver->getSimulatedTime();
  // The record uses the tracked names gathered earlier, as refreshSpeciesLists runs near the end
  // of the step. A species that first turns up in this step is therefore recorded from the next
  // one on.
  if (trackingSaving) appendTrackingRecord(true);
  // The images are saved before the redraw and before timeDisplay moves on, so saveImage reads the
  // time that was on display until now.
  if (autoImageSaving) saveImage(imageSaveLocation);
  saveSelectedCellImage();
  PixWidget* pix = sliceWindow->getPixWidget();
  pix->saveCubeList();
  pix->saveSlices();
  updateDisplaySlot();
  // Raised after saveSelectedCellImage, so this step's image carries the count as it stood before
  // the step.
  ++stepCounter;
  if (timeDisplay != nullptr) timeDisplay->display(currentTime);
  if (timeTraceWantsUpdates) timeTraceWindow->refreshCurrentItem();
  sliceWindow->updateSliceForStep(currentTime);
  pix->saveLineAndRegionData(currentTime);
  controlWidget->updateCountdown();
  refreshSpeciesLists();
  c->wakeAll();
  m->unlock();
}

void TesWindow::showWhereTheRunStays() {
  // The thread has left its pass: the simulation is the GUI's to read.
  if (driver->getSimulatedTime() == currentTime) return;
  // Only the displays catch up here. No record or image is written and stepCounter stays, so this
  // does not count as a step. The exact comparison above works because currentTime is a copy of
  // the driver's own value.
  currentTime = driver->getSimulatedTime();
  updateDisplaySlot();
  if (timeDisplay != nullptr) timeDisplay->display(currentTime);
  sliceWindow->updateSliceForStep(currentTime);
}

// --- drawing ---

void TesWindow::updateDisplaySlot() {
  // The 2 is Qt::Checked, as a check box would send it. toggleDrawScheme ends in forceDraw too, so
  // both branches redraw.
  if (alternateSchemeBox != nullptr && alternateSchemeBox->isChecked()) toggleDrawScheme(2);
  else forceDraw();
}

// The caller owns the points returned and must delete them. Each is set to take its colour from
// displayValue, which starts at 0 for the caller to fill in.
QList<SurfacePoint*> TesWindow::uncolouredPoints(CubicGridCell* cell) const {
  QList<SurfacePoint*> points = makeCellSurfacePoints(cell, QString(), false, 1.0);
  for (SurfacePoint* point : points) {
    point->colourFromValue = true;
    point->displayValue = 0.0;
  }
  return points;
}

void TesWindow::forceDraw() {
  if (displayWidget == nullptr) return;
  // In immediate mode the surfaces set up by toggleDrawScheme are on show, so a repaint is enough
  // and no cell objects are rebuilt.
  if (displayWidget->immediateMode) {
    displayWidget->updateGL();
    return;
  }
  // Every cell's object is shown before the scene is drawn, once.
  const DisplayWidget::RepaintBatch oneRepaint(displayWidget);
  // The old objects go first, since the loop below adds new ones under the same names.
  displayWidget->removeObjectsWithPrefix(cellPrefix);
  // A current item and colourCoding are both needed: displayNamedTypes can leave the flag set with
  // no item chosen.
  const bool coloured = speciesList != nullptr && speciesList->currentItem() != nullptr && colourCoding;
  const QString species = coloured ? speciesList->currentItem()->text() : QString();
  // The complex is looked up in the first cell's network for every cell.
  const ReactionNetwork* firstNetwork = cells.empty() ? nullptr : networkOf(cells.front());
  MoleculeComplex* complex =
      coloured && firstNetwork != nullptr ? firstNetwork->getComplex(species) : nullptr;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    QList<SurfacePoint*> points = uncolouredPoints(cells[i]);
    // The selected cell gets one flat value in place of species colours, and it skips the scaling,
    // so 0.7 reaches the drawing unchanged.
    if (static_cast<int>(i) == selectedCell) {
      for (SurfacePoint* point : points) point->displayValue = 0.7;
    } else if (coloured) {
      // Only the complex type needs the looked-up object. The other types work from the name with
      // a null complex, while a complex unknown to the first network is drawn as 0 everywhere.
      const bool measurable = complex != nullptr || displaySpeciesType != SpeciesComplex;
      for (SurfacePoint* point : points) {
        point->displayValue = measurable ? StandardCocentration::getVolumeElementQuantity(
                                               point->element, species, complex, displaySpeciesType, SliceXY,
                                               ExcludeNone, SurfaceConcentration, CountedElements())
                                         : 0.0;
      }
      // Each cell is scaled by its own maximum, so colours compare places within a cell but not
      // one cell with another.
      normaliseColourValues(points);
    }
    // The object and its points live only until the end of this pass, so the widget must have
    // taken what it needs by the time showObject returns.
    CellDrawObject object(points);
    object.scale = drawScale;
    const QString name = cellPrefix + QString::number(i);
    displayWidget->addObject(&object, name);
    displayWidget->showObject(name);
    qDeleteAll(points);
  }
}

void TesWindow::normaliseColourValues(const QList<SurfacePoint*>& points) {
  double max = 0.0;
  for (const SurfacePoint* point : points)
    if (point->displayValue > max) max = point->displayValue;
  // The largest value ends at 1/1.2, about 0.83, and never reaches 1: with values 0.3 and 0.6 the
  // divisor is 0.72, giving about 0.42 and 0.83. When no value is above 0 the divisor is 1.2,
  // which avoids a division by zero.
  const double divisor = max == 0.0 ? 1.2 : 1.2 * max;
  for (SurfacePoint* point : points) point->displayValue /= divisor;
}

void TesWindow::toggleDrawScheme(int state) {
  const DisplayWidget::RepaintBatch oneRepaint(displayWidget);
  if (state == 2) {
    // The surface objects are kept between calls, also while the other scheme is on, and are made
    // anew only when their number differs from the number of cells.
    if (surfaceObjects.size() != static_cast<int>(cells.size())) {
      for (std::size_t k = 0; k < cells.size(); ++k) displayWidget->removeDrawObject(cellPrefix + QString::number(k));
      qDeleteAll(surfaceObjects);
      surfaceObjects.clear();
      for (CubicGridCell* cell : cells) surfaceObjects.append(new CellDONormals(cell, QString(), 1));
    }
    const bool coloured = speciesList != nullptr && speciesList->currentItem() != nullptr && colourCoding;
    for (int k = 0; k < surfaceObjects.size(); ++k) {
      CellDONormals* object = surfaceObjects[k];
      // Set on every call, because an equal count does not prove that the objects still stand for
      // the same cells.
      object->cell = cells[static_cast<std::size_t>(k)];
      object->setScale(drawScale);
      if (coloured) {
        object->setSpecies(speciesList->currentItem()->text(), displaySpeciesType);
        object->useValueColors();
      } else {
        object->useDefaultColor();
      }
      // Rebuilt on every call, after the cell, scale and colouring have been set, so that a step's
      // new values reach the surface.
      object->buildSurface();
      const QString name = cellPrefix + QString::number(k);
      displayWidget->addDrawObject(object, name);
      displayWidget->showDrawObject(name);
    }
    // Has to be set before the forceDraw below, which then only repaints. With the flag off,
    // forceDraw replaces the cells' objects by point-based ones.
    displayWidget->immediateMode = true;
  } else {
    displayWidget->immediateMode = false;
  }
  forceDraw();
}

// --- species lists ---

void TesWindow::refreshSpeciesLists() {
  // With no cell selected the lists are the union over all cells. Cells may share species, so a
  // name found in two of them is reduced to one entry.
  if (selectedCell == -1) {
    moleculeNames.clear();
    complexNames.clear();
    patternNames.clear();
    for (const CubicGridCell* cell : cells) {
      const ReactionNetwork* network = networkOf(cell);
      if (network == nullptr) continue;
      moleculeNames << network->getMolNameList();
      complexNames << network->getCpxNameList();
      patternNames << network->getPatternNameList();
    }
    moleculeNames.removeDuplicates();
    complexNames.removeDuplicates();
    patternNames.removeDuplicates();
    // The tracked names change only in this branch. While a cell is selected they keep the last
    // union, so the records go on covering the species of every cell and not just those of the
    // selected one.
    trackedMoleculeNames = moleculeNames;
    trackedComplexNames = complexNames;
    trackedPatternNames = patternNames;
    if (timeTraceWindow != nullptr) timeTraceWindow->setSpeciesLists({}, {}, {});
  } else {
    // selectedCell is either -1 or an index that processSelection has checked, so the cast is in
    // range as long as cells has not shrunk since.
    const ReactionNetwork* network = networkOf(cells[static_cast<std::size_t>(selectedCell)]);
    moleculeNames = network ? network->getMolNameList() : QStringList();
    complexNames = network ? network->getCpxNameList() : QStringList();
    patternNames = network ? network->getPatternNameList() : QStringList();
    if (timeTraceWindow != nullptr) timeTraceWindow->setSpeciesLists(moleculeNames, complexNames, patternNames);
  }
  if (speciesList == nullptr) return;
  // The text is copied out before displayNamedTypes clears the list, which deletes the item it
  // belongs to.
  const QString text = speciesList->currentItem() ? speciesList->currentItem()->text() : QString();
  displayNamedTypes(text);
}

// --- images ---

void TesWindow::saveImage(QString name) {
  if (displayWidget == nullptr) return;
  // The counter is joined to the bare name, so "run.png" is first cut to "run". The test is
  // case-sensitive: "run.PNG" is left whole.
  if (name.endsWith(QLatin1String(".png"))) name.chop(4);
  const double shown = timeDisplay != nullptr ? timeDisplay->value() : 0.0;
  const int counter = snapshotCounter.next(name, shown);
  // Said once: the same place refuses every step's image for the same reason.
  if (displayWidget->saveFrame(name, counter) || imageProblemShown) return;
  // Shared with saveSelectedCellImage, so a run that fails at both kinds of image raises one box.
  // Saving is still tried at each step; only the message is held back.
  imageProblemShown = true;
  reportImageNotWritten(frameFileName(name, counter));
}

void TesWindow::saveImage() {
  tes::Prompter::FileRequest request;
  request.caption = QStringLiteral("Enter Filename - no file extension!");
  request.parent = this;
  const QString chosen = tes::Prompter::current().saveFileName(request);
  // An image asked for by hand reports each failure, whatever imageProblemShown says, and passes
  // -1 where the step images pass a counter.
  if (!chosen.isEmpty() && !displayWidget->saveFrame(chosen, -1)) reportImageNotWritten(frameFileName(chosen, -1));
}

void TesWindow::reportImageNotWritten(const QString& fileName) {
  tes::Prompter::Message box;
  box.icon = tes::Prompter::Icon::Warning;
  box.title = QStringLiteral("Image Saving");
  box.text = QStringLiteral("The image could not be written to \"%1\": %2.")
                 .arg(fileName, displayWidget->imageWriteError());
  // The file name and the error are inserted as they come, so characters in them must not be read
  // as markup.
  box.plainText = true;
  box.parent = this;
  tes::Prompter::current().ask(box);
}

void TesWindow::saveSelectedCellImage() {
  // An empty name means that saving for a selected cell is off.
  if (selectedCellObject.isEmpty()) return;
  if (displayWidget->saveImageOfObjet(selectedCellObject, selectedCellImageBase, stepCounter) || imageProblemShown)
    return;
  imageProblemShown = true;
  reportImageNotWritten(frameFileName(selectedCellImageBase, stepCounter));
}

// --- tracking data ---

void TesWindow::setTrackingSaveLocation() {
  // A private folder of its own in the temporary folder, removed at exit; the
  // file is made exclusively, so no other file is ever overwritten.
  tracking = std::make_unique<TrackingFile>();
  trackingFile = tracking->path();
  // An unusable file is only logged here and trackingSaving is still set. The user hears of it
  // when appendTrackingRecord fails to write.
  if (!tracking->isValid())
    TES_WARNING_AT(QStringLiteral("the tracking data cannot be kept: %1").arg(tracking->error()));
  trackingSaving = true;
}

// The record is keyed by the cell's index, which trackingRefusalText later turns back into the
// cell's name.
TrackingRecord TesWindow::trackingRecordAt(double time) const {
  TrackingRecord record;
  for (std::size_t i = 0; i < cells.size(); ++i) record[static_cast<int>(i)] = makeCellTrace(cells[i], time);
  return record;
}

std::optional<std::string> TesWindow::trackingRefusal(double time) const {
  // The record the next screen update appends, as appendTrackingRecord makes it.
  if (!trackingSaving || !tracking) return std::nullopt;
  // Builds the record for the given time without storing it, so the question can be asked before a
  // step is shown. No value returned means no objection.
  const std::optional<TrackingValueNotFinite> beyond = findValueNotFinite(trackingRecordAt(time));
  if (!beyond) return std::nullopt;
  return trackingRefusalText(*beyond).toStdString();
}

void TesWindow::appendTrackingRecord(bool running) {
  if (!tracking) return;
  const TrackingRecord record = trackingRecordAt(currentTime);
  // Checked before the append, so a record holding an infinity or a NaN never reaches the tracking
  // file and the earlier steps stay usable.
  if (const std::optional<TrackingValueNotFinite> beyond = findValueNotFinite(record)) {
    reportTrackingValueNotFinite(*beyond, running);
    return;
  }
  // The tracking file keeps the records and only writes: a file damaged from
  // outside is written anew, never parsed.
  if (tracking->append(record) || trackingProblemShown) return;
  // The box appears once, while later steps go on trying to append.
  trackingProblemShown = true;
  tes::Prompter::current().warning(
      QStringLiteral("Tracking data"),
      QStringLiteral("The tracking data cannot be written to %1: %2. The time traces stop here.")
          .arg(trackingFile.isEmpty() ? QStringLiteral("the temporary folder") : trackingFile, tracking->error()),
      this);
}

QString TesWindow::trackingRefusalText(const TrackingValueNotFinite& value) const {
  // An index outside cells is shown as a bare number instead of being used to look up a name.
  const QString cell = value.cell >= 0 && static_cast<std::size_t>(value.cell) < cells.size()
                           ? cells[static_cast<std::size_t>(value.cell)]->name
                           : QString::number(value.cell);
  const QString what = value.species.empty() ? QStringLiteral("A value")
                                             : QStringLiteral("The amount of ") + QString::fromStdString(value.species);
  return QStringLiteral("%1 in the cell \"%2\" went beyond what the program's numbers hold at t = %3 s: "
                        "the time traces cannot take it and keep the steps before.")
      .arg(what, cell, QString::number(value.time, 'g', 6));
}

// Logs the text and stops the run in both cases; running only decides who tells the user. saveSlot
// passes true, which leaves the message to controlWidget, while the initial record passes false
// and gets its box here.
void TesWindow::reportTrackingValueNotFinite(const TrackingValueNotFinite& value, bool running) {
  const QString text = trackingRefusalText(value);
  TES_ERROR_AT(text);
  // Each further pass would meet it again, one step further on.
  driver->stopRun(RunStopped(text.toStdString(), currentTime));
  // The run stops as after a failed step, with its box, once the run's box has closed.
  if (running) {
    controlWidget->endRunAfterFailedStep(text);
    return;
  }
  tes::Prompter::current().warning(QStringLiteral("Tracking data"), text, this);
}

void TesWindow::saveInitialTrackingRecord() {
  if (initialRecordWritten) return;
  // Set before the append, so a first record that is refused is not tried again.
  initialRecordWritten = true;
  appendTrackingRecord(false);
}

Cell_tTrace TesWindow::makeCellTrace(CubicGridCell* cell, double time) const {
  Cell_tTrace trace;
  trace.setTime(time);
  trace.setVolume(cell != nullptr ? cell->getVolume() : 0.0);
  // A null cell yields a trace with the time, a volume of 0 and no amounts.
  if (cell == nullptr) return trace;
  // Goes by the tracked names and not by those on display, so selecting a cell does not change
  // what is recorded.
  for (const QString& name : trackedMoleculeNames) {
    const MoleculeTotals totals = getMoleculeTotals(cell, name);
    trace.setAmount("molecules", name.toStdString(), totals.molecules);
    trace.setAmount("complex_containing_molecule", name.toStdString(), totals.complexesWithMolecule);
  }
  for (const QString& name : trackedComplexNames)
    trace.setAmount("complex", name.toStdString(), getComplexTotals(cell, name).first);
  for (const QString& name : trackedPatternNames)
    trace.setAmount("pattern", name.toStdString(),
                    StandardCocentration::getRegionQuantity(cell, name, nullptr, SpeciesPattern) *
                        kTrackingAvogadro);
  return trace;
}

TesWindow::MoleculeTotals TesWindow::getMoleculeTotals(CubicGridCell* cell, const QString& name) const {
  MoleculeTotals totals;
  // Each element's amount in its volume plus that on its membrane faces, in mol.
  const double a = StandardCocentration::getRegionQuantity(cell, name, nullptr, SpeciesMolecules);
  const double b = StandardCocentration::getRegionQuantity(cell, name, nullptr, SpeciesComplexWithMolecule);
  // The volume is in cubic metres and the concentrations are per litre: 1e-15 cubic metres are
  // 1e-12 litres, so 1e-18 mol give 1e-6 mol per litre. A volume of 0 gives a concentration of 0
  // instead of a division by zero.
  const double litres = cell->getVolume() * 1000.0;
  totals.moleculeConcentration = litres > 0.0 ? a / litres : 0.0;
  totals.complexesWithMoleculeConcentration = litres > 0.0 ? b / litres : 0.0;
  totals.molecules = a * kTrackingAvogadro;
  totals.complexesWithMolecule = b * kTrackingAvogadro;
  return totals;
}

// The first value is the number of complexes, which makeCellTrace records, and the second is the
// concentration in mol per litre. The complex is looked up in this cell's own network, and a cell
// that does not know it counts as zero.
std::pair<double, double> TesWindow::getComplexTotals(CubicGridCell* cell, const QString& name) const {
  const ReactionNetwork* network = networkOf(cell);
  MoleculeComplex* complex = network ? network->getComplex(name) : nullptr;
  if (complex == nullptr) return {0.0, 0.0};
  const double amount = StandardCocentration::getRegionQuantity(cell, name, complex, SpeciesComplex);
  const double litres = cell->getVolume() * 1000.0;
  return {amount * kTrackingAvogadro, litres > 0.0 ? amount / litres : 0.0};
}

}  // namespace Tessura
