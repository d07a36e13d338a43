// The main window's slots between runs: picking a cell, the species list,
// the slice views, the image-saving options and the GUI time step.
#include "tesSimulator/gui/window/tes_window.h"

#include "common/prompter.h"
#include "tesSimulator/gui/plots/time_trace_window.h"
#include "tesSimulator/gui/run/control_widget.h"
#include "tesSimulator/gui/run/simulation_thread.h"
#include "tesSimulator/gui/slice/slice_window.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/surface_point.h"
#include "tesSimulator/gui/window/step_target.h"
#include "tesSimulator/simulation/display_quantities.h"
#include "tesSimulator/simulation/simulation_driver.h"
#include "tesSimulator/spatial/cubic_grid_region.h"

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace Tessura {

// --- picking and selection ---

void TesWindow::clickSlot(int xClick, int yClick) {
  // One pickable object is built per cell, in the order of cells. processSelection reads a hit
  // number as an index into cells, so a cell left out or moved here would make a click select the
  // wrong one.
  std::vector<QList<SurfacePoint*>> pointLists;
  std::vector<std::unique_ptr<CellDrawObject>> objects;
  QVector<DrawObject*> pickable;
  for (CubicGridCell* cell : cells) {
    pointLists.push_back(uncolouredPoints(cell));
    objects.push_back(std::make_unique<CellDrawObject>(pointLists.back()));
    objects.back()->scale = drawScale;
    pickable.append(objects.back().get());
  }
  // The pick answers through obtainedHits before it returns.
  displayWidget->pickDrawObjects(pickable, xClick, yClick);
  // The draw objects go before the points they were built from. The points are plain pointers
  // handed over by uncolouredPoints, so they have to be deleted here, and pickable must not be
  // used past this line.
  objects.clear();
  for (QList<SurfacePoint*>& points : pointLists) qDeleteAll(points);
}

void TesWindow::processSelection(int hits, unsigned int* allHits) {
  // Cleared first, so that a miss, a null hit list or a hit number beyond the cells all end with
  // nothing selected.
  selectedCell = -1;
  // The last entry of the hit list decides: with three hits it is allHits[2]. The index is checked
  // against cells because refreshSpeciesLists and slicePrompt use selectedCell without a range
  // check of their own.
  if (hits >= 1 && allHits != nullptr && allHits[hits - 1] < cells.size()) {
    selectedCell = static_cast<int>(allHits[hits - 1]);
    timeTraceWindow->setTracesEnabled(true);
  } else {
    timeTraceWindow->releaseKeepUpdated();
    timeTraceWindow->setTracesEnabled(false);
  }
  // Has to follow the new selectedCell, which decides whether the lists hold the names of one cell
  // or of all cells together.
  refreshSpeciesLists();
  timeTraceWindow->selectCell(selectedCell);
  if (selectedCell == -1 && colourCoding) colourCodingBox->setChecked(true);
  forceDraw();
}

// --- species list ---

void TesWindow::displayNamedTypes(QString currentString) {
  // Named as it was connected: a SIGNAL()/SLOT() text never matches a
  // connection made with member pointers, and the connections would pile up.
  disconnect(speciesList, &QListWidget::currentItemChanged, this, &TesWindow::listWidgetSelectionChanged);
  // Molecules and complexes with molecules are both chosen by a molecule's name, so the last arm
  // serves both.
  const QStringList& source =
      displaySpeciesType == SpeciesComplex ? complexNames
      : displaySpeciesType == SpeciesPattern ? patternNames
                                              : moleculeNames;
  // With the slot still connected, clearing the list would report a null current item.
  // listWidgetSelectionChanged would then switch colourCoding off and redraw, and the refresh at
  // each step would lose the user's colouring.
  speciesList->clear();
  speciesList->addItems(source);
  // A name that is no longer in the new list leaves the list without a current item, and forceDraw
  // then draws the cells without species colours even if colourCoding is still set.
  const QList<QListWidgetItem*> matches = speciesList->findItems(currentString, Qt::MatchExactly);
  if (!currentString.isEmpty() && !matches.isEmpty()) speciesList->setCurrentItem(matches.first());
  connect(speciesList, &QListWidget::currentItemChanged, this, &TesWindow::listWidgetSelectionChanged);
}

void TesWindow::displayNamedTypes() { displayNamedTypes(QString()); }

void TesWindow::viewModeChanged(QString text) {
  // The numbers are the display types that displayNamedTypes and the quantity functions select by.
  // A text that matches none of the four keeps the present type, yet the list is still refilled
  // and its selection dropped.
  if (text == QLatin1String("Complexes")) displaySpeciesType = 1;
  else if (text == QLatin1String("Molecules")) displaySpeciesType = 0;
  else if (text == QLatin1String("Patterns")) displaySpeciesType = 3;
  else if (text == QLatin1String("Complexes With Molecules")) displaySpeciesType = 2;
  displayNamedTypes(QString());
}

void TesWindow::listWidgetSelectionChanged(QListWidgetItem* current, QListWidgetItem*) {
  // Losing the current item always ends the colouring, while choosing an item starts it only if
  // the box is ticked. With the box unticked colourCoding stays as it was.
  if (current == nullptr) colourCoding = false;
  else if (colourCodingBox->isChecked()) colourCoding = true;
  updateDisplaySlot();
}

// --- slice views ---

// The slice window is shown from the start, usually behind this one: a
// menu choice that only shows it would seem to do nothing.
void TesWindow::bringForward(QWidget* window) {
  window->setEnabled(true);
  window->show();
  window->raise();
  window->activateWindow();
}

void TesWindow::slicePrompt() {
  // The test also guards the cast: -1 turned into std::size_t would be a huge index.
  if (selectedCell >= 0) showCellInSliceWindow(cells[static_cast<std::size_t>(selectedCell)]);
}

void TesWindow::slicePromptWithGrid() {
  // The slice window gets a plain pointer, and entireRegion goes on owning the region.
  if (entireRegion) showRegionInSliceWindow(entireRegion.get());
}

void TesWindow::showCellInSliceWindow(CubicGridCell* region) {
  bringForward(sliceWindow);
  sliceWindow->setCubeVector(region, driver->getSimulatedTime(), true);
}

void TesWindow::showRegionInSliceWindow(SliceRegion* region) {
  bringForward(sliceWindow);
  sliceWindow->setCubeVector(region, driver->getSimulatedTime(), true);
}

// --- image-saving options ---

void TesWindow::toggleImageSaving() {
  // Switched on before the place is known. If the user then cancels the prompt, the call to itself
  // below flips the option back to off and resets the menu text, and being off it does not prompt
  // again.
  autoImageSaving = !autoImageSaving;
  autoSavingAction->setText(QStringLiteral("Automatic Image Saving is ... ") +
                            (autoImageSaving ? QStringLiteral("on") : QStringLiteral("off")));
  if (autoImageSaving && imageSaveLocation.isEmpty()) {
    promptForImageSaveLocation();
    // The flag is tested again so that an option already switched off by now is not flipped back
    // on.
    if (imageSaveLocation.isEmpty() && autoImageSaving) toggleImageSaving();
  }
}

void TesWindow::promptForImageSaveLocation() {
  tes::Prompter::FileRequest request;
  request.caption = tr("Please enter ");
  request.directory = QStringLiteral("Images/");
  request.filter = tr("Images (*.png)");
  request.parent = this;
  const QString answer = tes::Prompter::current().saveFileName(request);
  // Cancelling keeps the earlier location and its menu text.
  if (answer.isEmpty()) return;
  imageSaveLocation = answer;
  saveLocationAction->setText(QStringLiteral("Currently Saving to ... ") + answer);
}

void TesWindow::toggleSelectedCellSaving() {
  // selectedCellObject is also the on/off state: saveSelectedCellImage does nothing while it is
  // empty.
  if (!selectedCellObject.isEmpty()) {
    stopSavingSelectedCellImage();
    return;
  }
  // A start that fails at the file prompt has already set selectedCellObject, so the stop is
  // needed to clear it.
  if (!startSavingSelectedCellImage()) stopSavingSelectedCellImage();
}

bool TesWindow::startSavingSelectedCellImage() {
  if (selectedCell < 0) {
    tes::Prompter::current().information(
        QString(), QStringLiteral("Please select a cell to save images of (left shift + left click)."));
    return false;
  }
  // This must be the name forceDraw gives the cell's object, the prefix followed by the index. It
  // is fixed here, so selecting another cell later does not change which cell is saved.
  selectedCellObject = cellPrefix + QString::number(selectedCell);
  // The base name is asked for only once; later starts reuse it.
  if (selectedCellImageBase.isEmpty() && !setSelectedCellImageLocation()) return false;
  selectedCellSavingAction->setText(QStringLiteral("Image Saving For Selected Cell is ... on"));
  return true;
}

void TesWindow::stopSavingSelectedCellImage() {
  selectedCellObject.clear();
  selectedCellSavingAction->setText(QStringLiteral("Image Saving For Selected Cell is ... off"));
}

bool TesWindow::setSelectedCellImageLocation() {
  tes::Prompter::FileRequest request;
  request.caption = QStringLiteral("Set base filename for image saves (no filetype - will automatically save as .png)");
  request.parent = this;
  const QString answer = tes::Prompter::current().saveFileName(request);
  if (answer.isEmpty()) return false;
  selectedCellImageBase = answer;
  selectedCellLocationAction->setText(QStringLiteral("Currently Saving to ") + answer);
  return true;
}

// --- GUI time step ---

void TesWindow::setTimeStep() {
  QInputDialog dialog;
  dialog.setInputMode(QInputDialog::DoubleInput);
  dialog.setLabelText(QStringLiteral("Please enter the time step (in seconds): "));
  dialog.setDoubleMinimum(0.0);
  if (tes::Prompter::current().runDialog(dialog) != QDialog::Accepted) return;
  const double newStep = dialog.doubleValue();
  // The dialog's minimum lets 0 itself through, so it is refused here. Written as a negation, the
  // test would refuse a NaN as well.
  if (!(newStep > 0.0)) {
    tes::Prompter::current().information(QString(), QStringLiteral("0 is not a valid value for the time step."));
    return;
  }
  SimulationThread* thread = controlWidget->thread;
  // The conversion needs the old step, which the driver still holds at this point, so it has to
  // come before setTimeStep.
  thread->stepTarget = convertStepTarget(driver->getTimeStep(), newStep, thread->stepTarget, thread->stepCount);
  driver->setTimeStep(newStep);
  timeStepButton->setText(QStringLiteral("Time Step: %1").arg(newStep, 0, 'g', -1));
}

}  // namespace Tessura
