/*
 * Shows one cut through a region as a coloured image, with a legend, a threshold dial, read-outs
 * for regions of interest and image saving. showSlice takes the points of a new cut, derives a
 * weight from their largest raw value and hands points and threshold to the image widget. The dial
 * and the image widget's own update request both end in setThreshold, which scales the dial's
 * position by that weight, so image, legend and labels follow the same numbers. Automatic saving
 * needs a location first; after that each call of autoSaveImage writes one file named after the
 * time. A line is taken from two clicks, which mouseClick collects once setVector has armed it.
 */
#include "tesSimulator/gui/slice/two_d_slice.h"

#include "common/prompter.h"
#include "common/widgets/screen_fit.h"
#include "common/widgets/typed_numbers.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "tesSimulator/gui/plots/help_pages.h"
#include "tesSimulator/gui/plots/png_file.h"
#include "tesSimulator/gui/slice/color_frame.h"
#include "tesSimulator/gui/slice/gradient_wizard.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "tesSimulator/gui/slice/slice_message.h"
#include "tesSimulator/simulation/display_quantities.h"

#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace Tessura {

// The image widget, the legend and its grid have to exist before the two docks are built, because
// createLegendDock places the legend and both docks connect their controls to the image widget.
TwoDSlice::TwoDSlice() : QMainWindow(nullptr) {
  pixWidget = new PixWidget(this, windowTitle());
  pixWidget->setThreshold(1.0);
  speciesName = speciesTypeText = quantityText = QStringLiteral("**BLANK**");
  legendGrid = new QGridLayout;
  legend = new ColorFrame(this);
  connect(pixWidget, &PixWidget::mousePressSignal, this, &TwoDSlice::mouseClick);
  connect(pixWidget, &PixWidget::regionConcentrationSignal, this, &TwoDSlice::setRegionConcentration);
  setCentralWidget(pixWidget);
  waitingForOrigin = waitingForEnd = false;

  createLegendDock();
  createThresholdDock();

  saveImageAction = new QAction(QStringLiteral("Save Image"), this);
  connect(saveImageAction, &QAction::triggered, this, &TwoDSlice::saveImageOnce);
  autoSaveAction = new QAction(QStringLiteral("automatic image saving is ... off"), this);
  connect(autoSaveAction, &QAction::triggered, this, &TwoDSlice::toggleAutoSaving);
  QMenu* imageMenu = menuBar()->addMenu(QStringLiteral("Image Saving"));
  imageMenu->addAction(saveImageAction);
  imageMenu->addSeparator();
  locationAction = imageMenu->addAction(QStringLiteral("Set Automatic Image Saving Location"));
  connect(locationAction, &QAction::triggered, this, &TwoDSlice::setImageAutoSaveLocation);
  imageMenu->addAction(autoSaveAction);

  regionsMenu = menuBar()->addMenu(QStringLiteral("Regions of Interest"));
  connect(regionsMenu->addAction(QStringLiteral("Set New Line Region")), &QAction::triggered, pixWidget,
          &PixWidget::setNewLine);
  lineSavingAction = regionsMenu->addAction(QStringLiteral("Line Region saving is ... Off"));
  connect(lineSavingAction, &QAction::triggered, this, &TwoDSlice::toggleLineSaving);
  connect(regionsMenu->addAction(QStringLiteral("Show Line Region Graph")), &QAction::triggered, pixWidget,
          &PixWidget::showLineGraph);
  regionsMenu->addSeparator();
  connect(regionsMenu->addAction(QStringLiteral("Set New Area Region")), &QAction::triggered, pixWidget,
          &PixWidget::setNewRegion);
  regionSavingAction = regionsMenu->addAction(QStringLiteral("Area Region saving is ... Off"));
  connect(regionSavingAction, &QAction::triggered, this, &TwoDSlice::toggleRegionSaving);
  connect(regionsMenu->addAction(QStringLiteral("Show Area Region Graph")), &QAction::triggered, pixWidget,
          &PixWidget::showRegionGraph);
  // Comes after the docks and menus, because the table takes the pointers as they are at this
  // moment.
  addHelpPages();
  // Brings the image widget in line with the "Off" in the menu entry above.
  pixWidget->toggleLineSaving(false);

  tes::resizeInsideScreen(this, QSize(1000, 1000));
  // Keeps the menu bar inside the window on platforms such as macOS, where it would otherwise move
  // to the top of the screen.
  menuBar()->setNativeMenuBar(false);
}

// Where each control of the window meets its help page; the entries of the
// regions menu and the "Region Info" box, which shows the area region's value,
// are all about the line and area profiles. The rest of the window (the
// "Slice Parameters" bar, made anew for every slice) has the page of the slice
// image, which describes the whole window.
void TwoDSlice::addHelpPages() {
  HelpMode::addPages({{this, HelpPage::kSliceImage},
                      {regionInfoBox, HelpPage::kStraightLineProfile},
                      {pixWidget, HelpPage::kSliceImage},
                      {gradientButton, HelpPage::kSliceImage},
                      {legend, HelpPage::kLegend},
                      {lowLabel, HelpPage::kLegend},
                      {highLabel, HelpPage::kLegend},
                      {straightLineButton, HelpPage::kStraightLineProfile},
                      {lineProfileButton, HelpPage::kStraightLineProfile},
                      {regionsMenu, HelpPage::kStraightLineProfile},
                      {thresholdDial, HelpPage::kThreshold},
                      {lcd, HelpPage::kThreshold},
                      {nonLinearBox, HelpPage::kThreshold},
                      {fitAction, HelpPage::kFitSlice},
                      {saveImageAction, HelpPage::kSaveSliceImage},
                      {locationAction, HelpPage::kSaveSliceImage},
                      {autoSaveAction, HelpPage::kSaveSliceImage}});
}

// The two spin boxes are given no parent and no place in a layout, so nothing else would free
// them. The others have a parent by now; a QObject deleted by hand takes itself out of its
// parent's children and is not deleted a second time.
TwoDSlice::~TwoDSlice() {
  delete pixWidget;
  delete thresholdDial;
  delete dialMinimumBox;
  delete dialMaximumBox;
  delete parameterBar;
}

void TwoDSlice::createLegendDock() {
  // The dashes stand until mouseClick has taken a point.
  for (QLabel* label : {&originXLabel, &endXLabel, &originYLabel, &endYLabel}) label->setText(QStringLiteral("--"));

  // Created without a parent and, apart from the three placed below, shown
  // nowhere; the dock's box takes the placed ones.
  auto* projectionButton = new QPushButton(QStringLiteral("Orthogonal projection onto line"), this);
  // A child widget outside every layout would appear with the window in its top left corner, over
  // the other contents, so it is hidden explicitly.
  projectionButton->hide();
  straightLineButton = new QPushButton(QStringLiteral("Draw New Straight Line Profile"));
  auto* hiddenLineButton = new QPushButton(QStringLiteral("Draw New Line Profile"), this);
  hiddenLineButton->hide();
  lineProfileButton = new QPushButton(QStringLiteral("Draw New Line Profile"));
  auto* saveCrossedButton = new QPushButton(QStringLiteral("Save All VolumeElements intersected by line to file"), this);
  saveCrossedButton->hide();
  gradientButton = new QPushButton(QStringLiteral("Add A Concentration Profile"));

  lowLabel = new QLabel;
  highLabel = new QLabel;
  legendGrid->addWidget(lowLabel, 0, 0, Qt::AlignLeft);
  legendGrid->addWidget(highLabel, 0, 3, Qt::AlignLeft);
  // The legend spans columns 0 to 2 and the high label sits in column 3, so the low label stands
  // over the legend's left end and the high one at its right.
  legendGrid->addWidget(legend, 1, 0, 1, 3, Qt::AlignLeft);
  legendGrid->addWidget(straightLineButton, 2, 0, 1, 2, Qt::AlignLeft);
  legendGrid->addWidget(lineProfileButton, 3, 0, 1, 2, Qt::AlignLeft);
  legendGrid->addWidget(gradientButton, 4, 0, Qt::AlignLeft);

  regionConcentrationLabel = new QLabel(QStringLiteral("Region Concentration: "));
  setRegionConcentration(0.0, QStringLiteral("-/-"));

  regionInfoBox = new QGroupBox(QStringLiteral("Region Info"));
  auto* regionLayout = new QVBoxLayout(regionInfoBox);
  regionLayout->addWidget(regionConcentrationLabel);
  auto* legendBox = new QGroupBox(QStringLiteral("Legend"));
  legendBox->setLayout(legendGrid);
  auto* outerBox = new QGroupBox;
  auto* outerLayout = new QVBoxLayout(outerBox);
  outerLayout->addWidget(regionInfoBox);
  outerLayout->addWidget(legendBox);
  auto* dock = new QDockWidget(this);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(outerBox);
  addDockWidget(Qt::BottomDockWidgetArea, dock);
  dock->show();
  legend->show();
  legend->resize(800, 80);

  connect(projectionButton, &QPushButton::clicked, this, &TwoDSlice::setVector);
  connect(straightLineButton, &QPushButton::clicked, pixWidget, &PixWidget::toggleAcceptingMousePress);
  connect(lineProfileButton, &QPushButton::pressed, pixWidget, &PixWidget::setNewAltLineProfile);
  connect(gradientButton, &QPushButton::pressed, pixWidget, &PixWidget::setGradient);
  connect(pixWidget, &PixWidget::updateDialRequest, this, &TwoDSlice::manageUpdateDialRequest);
  auto* traceAction = new QAction(QStringLiteral("View Time Trace Profile"), this);
  connect(traceAction, &QAction::triggered, pixWidget, &PixWidget::showTimeTraceProfile);
  fitAction = new QAction(QStringLiteral("Fit Slice To Window"), this);
  connect(fitAction, &QAction::triggered, pixWidget, &PixWidget::sizeToFit);
  menuBar()->addMenu(QStringLiteral("Resize"))->addAction(fitAction);
}

void TwoDSlice::createThresholdDock() {
  thresholdDial = new QDial;
  thresholdDial->setRange(1, 1000);
  // The dial counts thousandths of the slice weight, which is twice the largest raw value, so the
  // middle position puts the threshold at that largest value: with 40 as the largest, the weight
  // is 80 and 500 * 0.001 * 80 = 40.
  thresholdDial->setValue(500);
  dialMinimumBox = new tes::WholeNumberSpinBox;
  dialMinimumBox->setRange(0, 10000000);
  dialMinimumBox->setValue(1);
  dialMaximumBox = new tes::WholeNumberSpinBox;
  dialMaximumBox->setRange(1, 10000000);
  dialMaximumBox->setValue(1000);

  auto* keepUpdated = new QCheckBox(QStringLiteral("Keep updated"), this);
  keepUpdated->hide();
  connect(keepUpdated, &QCheckBox::stateChanged, pixWidget, &PixWidget::toggleKeepUpdated);
  nonLinearBox = new QCheckBox(QStringLiteral("Use Nonlinear Color Gradient"));
  connect(nonLinearBox, &QCheckBox::stateChanged, this, &TwoDSlice::toggleNonLinearColorGradient);

  lcd = new QLCDNumber(5);
  lcd->display(0.5);
  // The digits take the height and fill the width when that is short: a
  // read-out three times as wide as high keeps all five (three decimals)
  // clear of the frame, at a size that reads well.
  const int lcdHeight = 5 * lcd->fontMetrics().height() / 2;
  // A font 16 pixels high gives a read-out of 120 by 40.
  lcd->setFixedSize(3 * lcdHeight, lcdHeight);
  auto* grid = new QGridLayout;
  grid->addWidget(lcd, 1, 0, 2, 3, Qt::AlignHCenter);
  grid->addWidget(thresholdDial, 3, 1, 3, 3, Qt::AlignHCenter);
  grid->addWidget(nonLinearBox, 4, 1, 3, 3, Qt::AlignHCenter);
  auto* box = new QGroupBox(QStringLiteral("Color Threshold"));
  box->setLayout(grid);
  auto* dock = new QDockWidget(this);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(box);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->show();

  // Connected only after the dial has its first value, so that setting up does not run
  // setThreshold; the read-out was given its matching 0.5 by hand for the same reason.
  connect(thresholdDial, &QDial::valueChanged, this, &TwoDSlice::lcdNormalize);
  connect(thresholdDial, &QDial::valueChanged, this, &TwoDSlice::setThreshold);
}

// The window draws nothing of its own; its child widgets paint themselves.
void TwoDSlice::paintEvent(QPaintEvent*) {}

void TwoDSlice::setSpeciesTexts(QString type, QString species, QString quantity) {
  speciesTypeText = type;
  speciesName = species;
  quantityText = quantity;
}

void TwoDSlice::setAxisTitles(QString xTitle, QString yTitle) { pixWidget->setAxisTitles(xTitle, yTitle); }

void TwoDSlice::setPlane(double a, double b, double c, double d) {
  planeA = a;
  planeB = b;
  planeC = c;
  planeD = d;
  normalize(planeA, planeB, planeC);
}

// Scales the vector to length 1 in place: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The
// vector must not be zero, as the quotients would then not be numbers.
void TwoDSlice::normalize(double& x, double& y, double& z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
}

double TwoDSlice::minimumOf(QVector<double> values) const {
  // For an empty range min_element returns the end, which must not be dereferenced.
  if (values.isEmpty()) return 0.0;
  return *std::min_element(values.cbegin(), values.cend());
}

void TwoDSlice::setCellNumber(int number) {
  cellNumber = number;
  pixWidget->setCellNumber(number);
}

// The weight is twice the largest raw value: 3, 8 and 5 give 16. An empty list keeps the previous
// weight. If the largest value is 0 it counts as 1, which gives the weight 2 and keeps the
// threshold above zero.
void TwoDSlice::setSliceWeight(QList<Point*> points) {
  if (points.isEmpty()) return;
  double m = points.first()->rawValue;
  for (const Point* p : qAsConst(points))
    if (p->rawValue > m) m = p->rawValue;
  if (m == 0.0) m = 1.0;
  sliceWeight = m + m;
}

void TwoDSlice::computeSliceWeight() { setSliceWeight(slicePoints.toList()); }

// The weight can change while the dial stays where it is, and then valueChanged does not fire, so
// the threshold is set again from the dial's present position.
void TwoDSlice::manageUpdateDialRequest(QList<Point*> slice) {
  setSliceWeight(slice);
  setThreshold(thresholdDial->value());
}

// Turns the dial's position into legend range, labels and image threshold. With t = 500 and a
// weight of 16, high is 8 and low, a thousandth of it, is 0.008.
void TwoDSlice::setThreshold(int t) {
  double low = 0.0, high = 0.0;
  // A weight of 2 is what setSliceWeight gives a slice without any amount; both labels then read
  // 0. The narrow range around 2 stands in for an exact comparison of doubles.
  if (sliceWeight >= 1.9999999 && sliceWeight <= 2.00000001) {
    legend->setColorRange(0.0, 0.001, 0.0, 0.0, 0.001, pixWidget->valueUnit());
  } else {
    low = t * 0.001 * 0.001 * sliceWeight;
    high = t * 0.001 * sliceWeight;
    legend->setColorRange(0.0, 1.0, low, high, 0.001, pixWidget->valueUnit());
  }
  lowLabel->setText(QStringLiteral("%1").arg(low, 0, 'g', -1, QLatin1Char(' ')));
  highLabel->setText(QStringLiteral("%1").arg(high, 0, 'g', -1, QLatin1Char(' ')));
  legend->update();
  // The same product as high above, so the top of the legend and the image's threshold agree. It
  // is set in both cases.
  pixWidget->setThreshold(t * 0.001 * sliceWeight);
}

void TwoDSlice::lcdNormalize(int v) { lcd->display(v / 1000.0); }

// Takes over a new cut. The weight comes first because the threshold depends on it, and threshold
// and data are both in place before updateColors runs. Only the pointers to the points are copied
// and nothing here deletes them, so the caller has to keep the points alive while they are in use.
void TwoDSlice::showSlice(QVector<Point*> all, QVector<Point*> slice, QStringList species, MoleculeComplex* pattern,
                          int speciesType, int orientation, int exclusion, int quantity, double t) {
  time = t;
  pixWidget->sliceTime = t;
  allPoints = all;
  slicePoints = slice;
  computeSliceWeight();
  pixWidget->setThreshold(thresholdDial->value() * 0.001 * sliceWeight);
  pixWidget->setSliceData(slicePoints, species, pattern, speciesType, orientation, exclusion, quantity);
  pixWidget->updateColors();
  legend->update();
  update();
  pixWidget->sizeToFit();
  // A new slice does not move the dial, so the legend and its labels are brought to the new weight
  // by this direct call.
  setThreshold(thresholdDial->value());
  // The bar names the first species only; value(0) yields an empty string for an empty list, where
  // first() would not be allowed.
  makeSliceParameterBar(species.value(0), speciesType, orientation, exclusion, quantity);
}

void TwoDSlice::makeSliceParameterBar(QString name, int speciesType, int orientation, int exclusion, int quantity) {
  // Deleting the old bar also removes it from the window, so bars do not pile up from slice to
  // slice.
  delete parameterBar;
  QString typeText, orientationText, exclusionText, quantityText2;
  StandardCocentration::getDisplayModeTexts(speciesType, orientation, exclusion, quantity, typeText,
                                            orientationText, exclusionText, quantityText2);
  parameterBar = addToolBar(QStringLiteral("Slice Parameters"));
  for (const QString& text :
       {QStringLiteral("Name: ") + name, QStringLiteral("Species Type: ") + typeText,
        QStringLiteral("Orientation: ") + orientationText, QStringLiteral("Exclusion Mode: ") + exclusionText,
        QStringLiteral("View Mode: ") + quantityText2}) {
    // Disabled actions serve as plain text here: they show in the bar but cannot be clicked.
    parameterBar->addAction(text)->setEnabled(false);
    parameterBar->addSeparator();
  }
  regionConcentrationAction = new QAction(QStringLiteral("Region Concentration: "), this);
  regionConcentrationAction->setEnabled(false);
}

// Values that arrive before the first slice are dropped, because the action is made together with
// the parameter bar. The label copies the action's text, which keeps the two alike.
void TwoDSlice::setRegionConcentration(double value, QString unit) {
  if (regionConcentrationAction == nullptr) return;
  regionConcentrationAction->setText(
      QStringLiteral("Region Concentration: %1 %2").arg(value, 0, 'g', -1).arg(unit));
  regionConcentrationLabel->setText(regionConcentrationAction->text());
}

bool TwoDSlice::saveImage(QString name) { return writeImage(name, ImageReport::always); }

bool TwoDSlice::writeImage(const QString& name, ImageReport report) {
  // The name is cut at its first ".png", so "run.png" and "run" both give "run".
  const QString fileName = name.split(QStringLiteral(".png")).first();
  QString reason;
  if (writePngFile(pixWidget->grab().toImage(), fileName, reason)) return true;
  // The user would otherwise find the image missing only later. The place
  // that refuses one step's image refuses the next for the same reason, so
  // automatic images say it once.
  if (report == ImageReport::oncePerRun) {
    // The first failure sets the flag and goes on to the message; later ones return false in
    // silence.
    if (autoSaveProblemShown) return false;
    autoSaveProblemShown = true;
  }
  showSliceMessage(this, QStringLiteral("The image could not be written to \"%1\": %2.").arg(fileName, reason));
  return false;
}

QString TwoDSlice::askImageFile(const char* caption) {
  tes::Prompter::FileRequest request;
  request.caption = tr(caption);
  request.directory = QStringLiteral("Images/");
  request.filter = tr("Images (*.png)");
  request.parent = this;
  return tes::Prompter::current().saveFileName(request);
}

void TwoDSlice::saveImageOnce() {
  const QString name = askImageFile("Where would you like to save the image to?");
  if (!name.isEmpty()) saveImage(name);
}

// On cancel the earlier location is kept, yet the empty name is returned, which is how
// toggleAutoSaving notices the cancel.
QString TwoDSlice::setImageAutoSaveLocation() {
  const QString name = askImageFile("Where would you like to save the images?");
  if (!name.isEmpty()) autoSaveLocation = name;
  return name;
}

void TwoDSlice::toggleAutoSaving() {
  if (autoSaving) {
    autoSaving = false;
    autoSaveAction->setText(QStringLiteral("automatic image saving is ... off"));
    return;
  }
  // The user is asked only if no location is stored yet, and saving stays off if the question is
  // cancelled.
  if (autoSaveLocation.isEmpty() && setImageAutoSaveLocation().isEmpty()) return;
  autoSaving = true;
  autoSaveAction->setText(QStringLiteral("automatic image saving is ... ") + QStringLiteral("on"));
}

// The time in six significant digits with its point as "-", prefixed with
// zeros to four places before the point: 5 -> 0005, 12.5 -> 0012-5. Six
// digits would give one name to times that differ only further down (or to
// every time from 1e6 to 1000004), so a time that six digits do not give
// back exactly is written with as many digits as it takes.
QString TwoDSlice::autoSaveName(const QString& location, double t) {
  const QString base = location.split(QStringLiteral(".png")).first();
  QString text = QStringLiteral("%1").arg(t, 0, 'g', -1, QLatin1Char(' '));
  // For 1234567.5 six digits give 1.23457e+06, which reads back as another number; eight digits
  // give 1234567.5 and end the loop. Seventeen digits are enough to restore any finite double,
  // hence the limit.
  for (int digits = 7; text.toDouble() != t && digits <= 17; ++digits) text = QString::number(t, 'g', digits);
  const QStringList parts = text.split(QLatin1Char('.'));
  text = parts.size() > 1 ? parts[0] + QLatin1Char('-') + parts[1] : parts[0];
  // Compared as doubles: the whole part of a large time fits no integer.
  const QString zeros = t < 10.0     ? QStringLiteral("000")
                        : t < 100.0  ? QStringLiteral("00")
                        : t < 1000.0 ? QStringLiteral("0")
                                     : QString();
  // With the location "Images/run.png" the time 12.5 gives "Images/run0012-5".
  return base + zeros + text;
}

// Does not look at the autoSaving flag itself; the per-step update asks isAutoSaving before it
// calls. Without a location the flag is cleared instead of writing a file.
void TwoDSlice::autoSaveImage(double t) {
  if (autoSaveLocation.isEmpty()) {
    autoSaving = false;
    return;
  }
  writeImage(autoSaveName(autoSaveLocation, t), ImageReport::oncePerRun);
}

// The menu entry's text holds the state. The search for "On" has to be case-sensitive, since "Line
// Region saving is ... Off" contains a lower-case "on" in "Region" and would otherwise count as
// switched on.
void TwoDSlice::toggleLineSaving() {
  const bool on = !lineSavingAction->text().contains(QStringLiteral("On"));
  lineSavingAction->setText(QStringLiteral("Line saving is ... ") + (on ? QStringLiteral("On") : QStringLiteral("Off")));
  pixWidget->toggleLineSaving(on);
}

// Works like toggleLineSaving, and here the new text keeps the word "Region", so the case matters
// at every click.
void TwoDSlice::toggleRegionSaving() {
  const bool on = !regionSavingAction->text().contains(QStringLiteral("On"));
  regionSavingAction->setText(QStringLiteral("Region saving is ... ") +
                              (on ? QStringLiteral("On") : QStringLiteral("Off")));
  pixWidget->toggleRegionSaving(on);
}

// State 2 is Qt::Checked. Image and legend get the same flag, otherwise the colours in the image
// could not be read off the legend. The flag has to be set before updateColors works the colours
// out again.
void TwoDSlice::toggleNonLinearColorGradient(int state) {
  nonLinear = state == 2;
  pixWidget->nonlinearGradient = nonLinear;
  pixWidget->updateColors();
  legend->nonLinear = nonLinear;
  legend->update();
  pixWidget->update();
}

// A minimum above the maximum is pulled back to it, 1500 becoming 1000 on a dial that ends at
// 1000, and the spin box is set to the value really used. If the dial stands below the new
// minimum, Qt moves it up, and valueChanged then carries the change to setThreshold.
void TwoDSlice::setDialMin(int v) {
  if (v > thresholdDial->maximum()) {
    showSliceMessage(this, QStringLiteral("Setting the minimum to be >= to the maximum is not allowed. =( "));
    v = thresholdDial->maximum();
    dialMinimumBox->setValue(v);
  }
  thresholdDial->setMinimum(v);
}

// The counterpart for the upper end: without the limit QDial would lower its minimum to the
// smaller maximum.
void TwoDSlice::setDialMax(int v) {
  if (v < thresholdDial->minimum()) {
    showSliceMessage(this, QStringLiteral("Setting the maximum to be < to the minimum is not allowed. =( "));
    v = thresholdDial->minimum();
    dialMaximumBox->setValue(v);
  }
  thresholdDial->setMaximum(v);
}

// Arms mouseClick for a new line. Called between the two clicks, it starts again with the origin.
void TwoDSlice::setVector() {
  showSliceMessage(this, QStringLiteral("Cliiiiiiick"));
  waitingForOrigin = true;
  waitingForEnd = false;
}

// Takes the origin with the first click and the end with the second; clicks at other times change
// nothing. The else keeps one click from serving as both points.
void TwoDSlice::mouseClick(QMouseEvent* event) {
  const int column = event->pos().x();
  const int row = event->pos().y();
  if (waitingForOrigin) {
    originX = column;
    originY = row;
    waitingForOrigin = false;
    waitingForEnd = true;
    originXLabel.setText(QStringLiteral("%1").arg(originX, 0, 10, QLatin1Char(' ')));
    originYLabel.setText(QStringLiteral("%1").arg(originY, 0, 10, QLatin1Char(' ')));
    // The end of an earlier line no longer belongs to the new origin, so its labels go back to
    // dashes.
    endXLabel.setText(QStringLiteral("--"));
    endYLabel.setText(QStringLiteral("--"));
  } else if (waitingForEnd) {
    endX = column;
    endY = row;
    waitingForOrigin = waitingForEnd = false;
    endXLabel.setText(QStringLiteral("%1").arg(endX, 0, 10, QLatin1Char(' ')));
    endYLabel.setText(QStringLiteral("%1").arg(endY, 0, 10, QLatin1Char(' ')));
    // The image widget gets both points together once the line is complete, so it is not given a
    // new origin with an old end.
    pixWidget->setVectorOrigin(originX, originY);
    pixWidget->setVectorEnd(endX, endY);
    pixWidget->update();
  }
}

}  // namespace Tessura
