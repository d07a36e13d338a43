// What the slice selection window shows: species kind and list, quantity,
// exclusion, the evaluation and its threshold, the colours, the element
// information and the per-step update.
#include "tesSimulator/gui/slice/slice_window.h"

#include "common/widgets/screen_fit.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/gui/slice/slice_region.h"
#include "tesSimulator/gui/slice/two_d_slice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDial>
#include <QGroupBox>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tessura {

namespace {

// Grows the shown window until its text edit holds every line of the text
// unwrapped, as far as nine tenths of the screen (a larger report scrolls).
void fitWindowToText(QMainWindow& window, const QTextEdit& edit) {
  // The longest line, measured in the document's own font, sets the width at which nothing has to
  // wrap.
  const QFontMetrics metrics(edit.document()->defaultFont());
  const QStringList lines = edit.toPlainText().split(QLatin1Char('\n'));
  int longest = 0;
  for (const QString& line : lines) longest = std::max(longest, metrics.horizontalAdvance(line));
  const int margins = 2 * static_cast<int>(std::ceil(edit.document()->documentMargin()));
  // One line and a scroll bar's width to spare: the text never wraps at the edge.
  const QSize text(longest + margins + edit.verticalScrollBar()->sizeHint().width(),
                   (lines.size() + 1) * metrics.lineSpacing() + margins);
  // Adding the difference between text and viewport to the whole window accounts for the frames
  // and layout margins around the viewport without measuring them. The window must already be
  // shown for these sizes to be real.
  QSize wanted = window.size() + (text - edit.viewport()->size());
  if (const QScreen* screen = window.screen()) wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  // The present size is the lower limit, so a short text leaves the window as it is.
  tes::resizeInsideScreen(&window, wanted.expandedTo(window.size()));
}

}  // namespace

// takeItem leaves the deletion of the item to the caller, hence the delete in the loop. Kinds 0
// and 2 share the molecule names, because complexes with a molecule are picked by that molecule;
// kind 1 lists complexes, other kinds patterns.
void SliceWindow::displayNamedTypes() {
  while (speciesList->count() > 0) delete speciesList->takeItem(0);
  const QStringList& names = speciesType == 0 || speciesType == 2 ? molNames
                             : speciesType == 1                   ? cpxNames
                                                                  : patternNames;
  speciesList->addItems(names);
}

void SliceWindow::viewModeChanged(QString text) {
  if (text == QLatin1String("Patterns")) speciesType = 3;
  else if (text == QLatin1String("Complexes")) speciesType = 1;
  else if (text == QLatin1String("Complexes With Molecule")) speciesType = 2;
  else if (text == QLatin1String("Molecules")) speciesType = 0;
  displayNamedTypes();
}

// The boxes are asked in this order, and with none checked the kind stays. State 2 is Qt::Checked,
// so the signal from a box being cleared does not rebuild the list and lose the selection in it.
void SliceWindow::viewModeChanged(int state) {
  if (complexesBox->isChecked()) speciesType = 1;
  else if (complexesWithMoleculeBox->isChecked()) speciesType = 2;
  else if (moleculesBox->isChecked()) speciesType = 0;
  if (state == 2) displayNamedTypes();
}

// The button is recognised by a word in its text, so a relabelled button without that word would
// leave quantity and axis titles unchanged.
void SliceWindow::setConcentrationMode(QAbstractButton* button) {
  const QString text = button->text();
  const QString xTitle = QStringLiteral("Distance along line [m]");
  if (text.contains(QLatin1String("surface"), Qt::CaseInsensitive)) {
    quantityKind = 0;
    twoDSlice->setAxisTitles(xTitle, QStringLiteral("Concentration [molecules/u^2]"));
  } else if (text.contains(QLatin1String("volume"), Qt::CaseInsensitive)) {
    quantityKind = 1;
    twoDSlice->setAxisTitles(xTitle, QStringLiteral("Concentration [mol/ltr]"));
  } else if (text.contains(QLatin1String("projection"), Qt::CaseInsensitive)) {
    quantityKind = 3;
    twoDSlice->setAxisTitles(xTitle, QStringLiteral("Amount [mols]"));
  }
  if (!allPoints.empty()) getSlice();
}

void SliceWindow::toggleExclusionMode(int state) { exclusionMode = state == 2 ? 0 : 1; }

// Goes through the overload for the check box: "Include" becomes state 0 and so mode 1, "Exclude"
// becomes state 2 and so mode 0.
void SliceWindow::toggleExclusionMode(QString text) {
  if (text.contains(QLatin1String("Include"))) toggleExclusionMode(0);
  else if (text.contains(QLatin1String("Exclude"))) toggleExclusionMode(2);
}

// Asks the region for the quantity of each point's element and of its six faces, then derives a
// threshold from the largest result. The threshold has to be set before the two recolouring calls,
// since both divide by it.
void SliceWindow::setDisplayComplex() {
  if (speciesList->currentItem() == nullptr) {
    showSliceMessage(this, QStringLiteral("No item selected"));
    return;
  }
  QStringList names;
  for (const QListWidgetItem* item : speciesList->selectedItems()) names << item->text();
  for (Point* p : allPoints) p->speciesValues.clear();

  if (cell != nullptr) {
    for (const QString& name : qAsConst(names)) {
      MoleculeComplex* complex = cell->complexNamed(name);
      for (Point* p : allPoints) {
        p->rawValue = cell->elementQuantity(p->element, name, complex, speciesType, orientation, exclusionMode,
                                            quantityKind);
        for (int face = 0; face < 6; ++face)
          p->faceValue[face] = cell->faceQuantity(p->element, face, name, complex, speciesType);
      }
    }
  }

  double largest = 0.0;
  for (const Point* p : allPoints) largest = std::max(largest, p->rawValue);
  // A tenth above the largest value keeps the fractions below 1: a largest value of 200 gives 220,
  // and 200 / 220 is about 0.91. If all values are zero the threshold becomes 1, so it can still
  // be a divisor.
  suggestedThreshold = allPoints.empty() ? 0.0 : 1.1 * largest;
  threshold = suggestedThreshold != 0.0 ? suggestedThreshold : 1.0;

  getSlice();
  redoCellColors(1);
  redoSliceColors();
  getSlice();
}

// Writes each slice point's value as a fraction of the threshold, 55 of 220 giving 0.25, and
// leaves rawValue alone so that another threshold can be applied later.
void SliceWindow::redoSliceColors() {
  if (speciesList->currentItem() == nullptr) return;
  for (Point* p : slicePoints) {
    p->value = p->rawValue > 0.0 ? p->rawValue / threshold : 0.0;
    p->valueSet = true;
  }
  forceDraw();
}

// With apply at 0 the region's points all get the value 0 but still count as set. Face colours are
// asked for only with the surface quantity, kind 0.
void SliceWindow::redoCellColors(int apply) {
  const bool divide = apply != 0 && threshold != 0.0;
  for (Point* p : cellPoints) {
    p->value = 0.0;
    if (divide && p->rawValue > 0.0) {
      p->value = p->rawValue / threshold;
      for (double& face : p->faceValue)
        if (face > 0.0) face /= threshold;
    }
    p->valueSet = true;
  }
  showCell(quantityKind == 0);
}

// The number passed in is ignored; the threshold goes back to the suggested one.
void SliceWindow::setThresh(int) {
  threshold = suggestedThreshold;
  redoSliceColors();
  redoCellColors(1);
  forceDraw();
}

// Limits the value to the present maximum, 1200 becoming 1000 on a dial that ends there, because
// QDial would otherwise raise its maximum along with the minimum.
void SliceWindow::setDialMin(int v) {
  if (v > dial->maximum()) {
    showSliceMessage(this, QStringLiteral("Setting the minimum to be >= to the maximum is not allowed. "));
    v = dial->maximum();
  }
  dial->setMinimum(v);
}

void SliceWindow::setDialMax(int v) {
  if (v < dial->minimum()) {
    showSliceMessage(this, QStringLiteral("Setting the maximum to be < the minimum is not allowed. "));
    v = dial->minimum();
  }
  dial->setMaximum(v);
}

void SliceWindow::toggleNormalize(int state) {
  normalizeFlag = state == 2;
  if (normalizeFlag)
    twoDSlice->setAxisTitles(QStringLiteral("Distance along line [m]"),
                             QStringLiteral("Concentration [molecules/u^2]"));
}

void SliceWindow::toggleLogScale(int state) { getPixWidget()->logScale = state == 2; }

void SliceWindow::toggleKeepUpdated(int state) {
  if (state == 2) emit keepUpdatingMe(this);
  else emit stopUpdatingMe(this);
}

void SliceWindow::toggleSavingSlice() {
  sliceSaving = !sliceSaving;
  showSliceMessage(this, QStringLiteral("2D Slice saving is now ") +
                             (sliceSaving ? QStringLiteral("on") : QStringLiteral("off")));
}

void SliceWindow::displayCubeInfo(Point* point) {
  // One information window exists at a time. Closing it by hand merely hides it, so the pointer is
  // still valid for this delete.
  delete cubeInfoWindow;
  cubeInfoWindow = new QMainWindow;
  auto* box = new QGroupBox;
  auto* layout = new QVBoxLayout(box);
  auto* textEdit = new QTextEdit;
  textEdit->setReadOnly(true);
  layout->addWidget(textEdit);
  cubeInfoWindow->setCentralWidget(box);
  // Shown before the text is set, because fitWindowToText works from the sizes of a visible
  // window. Without a point, an element or a region it stays empty.
  cubeInfoWindow->show();
  if (point == nullptr || point->element == nullptr || cell == nullptr) return;

  const QString pattern =
      speciesType == 3 && speciesList->currentItem() != nullptr ? speciesList->currentItem()->text() : QString();
  QString text = QStringLiteral("***********************") + QStringLiteral("\n*** Volume network: ***") +
                 QStringLiteral("\n***********************");
  text += cell->elementInfo(point->element, pattern);
  const QStringList membranes = cell->membraneInfos(point->element, pattern);
  text += QStringLiteral("\n\nNote: The selected volume element has ");
  if (membranes.isEmpty()) text += QStringLiteral("no membrane elements.");
  else if (membranes.size() == 1) text += QStringLiteral("one membrane element.\n");
  else text += QString::number(membranes.size()) + QStringLiteral(" membrane elements.\n");
  for (const QString& membrane : membranes)
    text += QStringLiteral("\n\n*************************") + QStringLiteral("\n*** Membrane network: ***") +
            QStringLiteral("\n*************************") + membrane;
  textEdit->setPlainText(text);
  fitWindowToText(*cubeInfoWindow, *textEdit);
}

// Sets the same region again for the new time without resetting the plane. With automatic saving
// on, the slice goes to the two-dimensional window before the image is written, otherwise the file
// would show an earlier step.
void SliceWindow::updateSliceForStep(double time) {
  if (cell == nullptr) return;
  setCubeVector(cell, time, false);
  if (twoDSlice->isAutoSaving()) {
    view2DSlice();
    twoDSlice->autoSaveImage(time);
  }
}

}  // namespace Tessura
