// The slice selection window over a fake 3 x 3 x 3 region: the plane and its
// cut, the rebuilt points, the evaluation and its threshold, the refusals,
// the element information and help mode.
#include "tesSimulator/gui/slice/slice_window.h"

#include "tesSimulator/gui/plots/help_mode.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_region.h"
#include "shot.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "stub_assistant.h"
#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/slice/two_d_slice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <set>

namespace Tessura {
namespace {

using test::FakeRegion;
using test::RecordingPreview;

// The layers (z index of the elements) of the recorded cut.
std::set<int> cutLayers(const RecordingPreview& preview) {
  // An element's id is built as z * 10000 + y * 100 + x from its indices, so 20100 is layer 2, row
  // 1, column 0. The set folds the nine elements of a layer into one entry.
  std::set<int> layers;
  for (const auto& d : preview.slice) layers.insert(d.element->id / 10000);
  return layers;
}

// One slider position in one mode, with the layers the cut must hold; an empty set means that
// nothing is cut.
struct LayerCase {
  int slider;
  bool surface;
  std::set<int> layers;
};

class SliceWindowTest : public ::testing::Test {
 protected:
  // The window gets the address of preview, which is declared before it and so already exists.
  SliceWindowTest() : region(3), window(&preview) {}

  // Loads the region at time 1.5 but does not put the window on screen; a test that needs it
  // visible calls window.show() as well.
  void show() { window.setCubeVector(&region, 1.5, true); }
  // The match is exact, so A does not also find A.B. Call it after choosing the view mode, because
  // a change of mode fills the list anew.
  void select(const QString& name) {
    const auto items = window.speciesList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    window.speciesList->setCurrentItem(items.first());
  }

  // The window is declared last and destroyed first, so the region and the preview it points to
  // outlive it.
  tes::test::ScriptedPrompter prompter;
  FakeRegion region;
  RecordingPreview preview;
  SliceWindow window;
};

TEST_F(SliceWindowTest, TranslationSliderPicksLayersByHalfElements) {
  show();
  // The first region starts on the XY plane: normal (0, 0, 1).
  EXPECT_DOUBLE_EQ(window.planeC, 1.0);
  EXPECT_DOUBLE_EQ(window.planeA, 0.0);
  // Element centres lie 2 apart, so one slider step moves the plane by half an element.
  EXPECT_DOUBLE_EQ(window.halfStep, 1.0);
  EXPECT_EQ(window.translationSlider->maximum(), 6);  // trunc(4 / 1 + 1) + 1

  // Slider 2 puts the plane on the face between layers 0 and 1. Volume mode then takes both
  // layers, surface mode only the upper one. At slider 6 the plane lies on the top face: volume
  // mode still takes layer 2, while surface mode finds no layer above and cuts nothing.
  const LayerCase cases[] = {
      {0, false, {0}},   {1, false, {0}},    {2, false, {0, 1}}, {3, false, {1}}, {4, false, {1, 2}},
      {5, false, {2}},   {6, false, {2}},    {0, true, {0}},     {1, true, {0}},  {2, true, {1}},
      {3, true, {1}},    {4, true, {2}},     {5, true, {2}},     {6, true, {}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "slider " << c.slider << (c.surface ? " surface" : " volume"));
    // Most cases click a box that is already chosen, which must leave it chosen; the assertion
    // after it makes sure of the mode before the slider moves.
    QTest::mouseClick(c.surface ? window.surfaceBox : window.volumeBox, Qt::LeftButton);
    ASSERT_EQ(window.quantityKind, c.surface ? 0 : 1);
    window.translationSlider->setValue(c.slider);
    EXPECT_EQ(cutLayers(preview), c.layers);
    // Each layer has 3 * 3 elements, so a cut through a face gives 18 points in volume mode, and
    // an empty one gives 0.
    EXPECT_EQ(preview.slice.size(), 9 * c.layers.size());
    EXPECT_EQ(window.twoLayerCut, c.layers.size() == 2);
    // The plane goes through the centres of odd values, the faces of even ones.
    EXPECT_DOUBLE_EQ(preview.plane[3], (c.slider - 1) * 1.0 - 2.0);
  }
}

TEST_F(SliceWindowTest, CutIsDrawnAsASlabBesideTheCell) {
  show();
  QTest::mouseClick(window.volumeBox, Qt::LeftButton);
  // An even value in volume mode, needed here to get two layers to stack.
  window.translationSlider->setValue(2);  // layers 0 and 1
  // Largest span 4, so the slab lies at 1.2 * 4 (centroid 0), the upper
  // layer one edge above the first.
  for (const auto& d : preview.slice) {
    // Layer 0 is expected at 4.8 and layer 1 at 6.8, whatever the elements' own heights.
    const int layer = d.element->id / 10000;
    EXPECT_DOUBLE_EQ(d.z, 4.8 + (layer == 0 ? 0.0 : 2.0));
    // Within the slab the points keep their place relative to the mean centre, which is 2 for
    // centres at 0, 2 and 4.
    EXPECT_DOUBLE_EQ(d.x, d.element->x - 2.0);
  }
}

TEST_F(SliceWindowTest, SnapsTurnTheNormalAndTheSliderRange) {
  show();
  QTest::mouseClick(window.alignZYButton, Qt::LeftButton);
  EXPECT_EQ(window.orientation, 1);
  EXPECT_DOUBLE_EQ(window.planeA, 1.0);
  EXPECT_DOUBLE_EQ(window.planeB, 0.0);
  EXPECT_DOUBLE_EQ(window.planeC, 0.0);
  // Offset (5 - 1) - 2 = 2 along x, through the centres of the last column. Odd values cut a
  // single layer in both modes, so the test need not choose one.
  window.translationSlider->setValue(5);
  for (const auto& d : preview.slice) EXPECT_EQ(d.element->id % 100, 2);  // x index 2
  QTest::mouseClick(window.alignXZButton, Qt::LeftButton);
  EXPECT_EQ(window.orientation, 2);
  EXPECT_DOUBLE_EQ(window.planeB, 1.0);
  // Offset 0 along y, which is the middle row.
  window.translationSlider->setValue(3);
  for (const auto& d : preview.slice) EXPECT_EQ(d.element->id / 100 % 100, 1);  // y index 1
}

TEST_F(SliceWindowTest, ZeroNormalIsRefusedWithoutANewCut) {
  show();
  QTest::mouseClick(window.alignZYButton, Qt::LeftButton);  // normal (1, 0, 0)
  // Taken after the snap, which draws a cut itself, so that only later drawings count.
  const int drawings = preview.sliceDrawings;
  // A is the only component that is not zero, so accepting 0 would leave a normal without
  // direction. The old value stays and nothing is drawn.
  window.setA(0.0);
  EXPECT_DOUBLE_EQ(window.planeA, 1.0);
  EXPECT_EQ(preview.sliceDrawings, drawings);
  // The slider's way of setting A has to refuse the zero just as the direct one does.
  window.aSliderSlot(0);
  EXPECT_DOUBLE_EQ(window.planeA, 1.0);
  // Another component may still be set; the sliders clamp before scaling.
  window.bSliderSlot(500);
  // The 500 is cut back to the end of the slider range and so weighs as much as the 1 already held
  // by A; unclamped, B would be far larger.
  EXPECT_DOUBLE_EQ(window.planeA, window.planeB);
  // Exactly one new drawing: the accepted change draws once, and the two refused ones added none.
  EXPECT_EQ(preview.sliceDrawings, drawings + 1);
}

TEST_F(SliceWindowTest, RebuiltPointsAreReusedOrNew) {
  region.resize(2);
  show();
  ASSERT_EQ(window.allPoints.size(), 8u);
  // The region grows from 8 to 27 elements between the calls. The second call passes false, so the
  // window works on with the points it already has.
  region.resize(3);
  window.setCubeVector(&region, 2.0, false);
  ASSERT_EQ(window.allPoints.size(), 27u);
  // The start value tells the points apart: a reused one is reset to 0.5, a new one begins at 0.8.
  // With 8 reused, 27 - 8 = 19 are new.
  int reused = 0, fresh = 0;
  for (const Point* p : window.allPoints) {
    if (p->value == 0.5) ++reused;
    if (p->value == 0.8) ++fresh;
    EXPECT_EQ(p->rawValue, 1.0);
  }
  EXPECT_EQ(reused, 8);
  EXPECT_EQ(fresh, 19);
  // Positions are relative to the mean centre.
  EXPECT_DOUBLE_EQ(window.allPoints.front()->posX, -2.0);
  EXPECT_DOUBLE_EQ(window.currentTime, 2.0);
  // Shrinking has to drop the surplus points, as their elements are no longer part of the region.
  region.resize(2);
  window.setCubeVector(&region, 3.0, false);
  EXPECT_EQ(window.allPoints.size(), 8u);
}

TEST_F(SliceWindowTest, SpeciesListFollowsTheViewMode) {
  // Without a region there are no species to list, so the mode cannot be changed yet.
  EXPECT_FALSE(window.viewModeBox->isEnabled());
  show();
  EXPECT_TRUE(window.viewModeBox->isEnabled());
  EXPECT_EQ(window.speciesType, 1);  // "Complexes"
  EXPECT_EQ(window.speciesList->count(), 1);
  // Complexes is the starting mode and therefore comes last: every step then really changes the
  // box, which would send no change signal for the text it already shows.
  const std::pair<QString, QStringList> cases[] = {
      {QStringLiteral("Patterns"), {QStringLiteral("P1")}},
      {QStringLiteral("Complexes With Molecule"), {QStringLiteral("A"), QStringLiteral("B")}},
      {QStringLiteral("Molecules"), {QStringLiteral("A"), QStringLiteral("B")}},
      {QStringLiteral("Complexes"), {QStringLiteral("A.B")}}};
  for (const auto& [mode, names] : cases) {
    window.viewModeBox->setCurrentText(mode);
    QStringList shown;
    // Collects the full list in order, so entries left over from the previous mode would fail the
    // comparison.
    for (int i = 0; i < window.speciesList->count(); ++i) shown << window.speciesList->item(i)->text();
    EXPECT_EQ(shown, names) << mode.toStdString();
  }
}

TEST_F(SliceWindowTest, EvaluationScalesByTheLargestValue) {
  show();
  // The mode comes before the selection, because changing it refills the species list.
  window.viewModeBox->setCurrentText(QStringLiteral("Molecules"));
  region.setValue(region.at(1, 1, 0), 5.0);
  region.setValue(region.at(2, 1, 0), 2.75);
  select(QStringLiteral("A"));
  QTest::mouseClick(window.updateButton, Qt::LeftButton);
  // The threshold is the largest value plus a tenth: 5 * 1.1 = 5.5. The largest element is thus
  // drawn at about 0.91 and the one with 2.75 at 0.5.
  EXPECT_DOUBLE_EQ(window.suggestedThreshold, 5.5);
  EXPECT_DOUBLE_EQ(window.threshold, 5.5);
  // Surface mode and slider 0: layer 0, which holds both values.
  ASSERT_EQ(cutLayers(preview), std::set<int>{0});
  for (const auto& d : preview.slice) {
    // Elements without a stored value count as 0, in the expected values here as well as for the
    // cell below.
    const double raw = region.value.value(d.element, 0.0);
    EXPECT_DOUBLE_EQ(d.value, raw / 5.5);
  }
  // The whole cell is scaled by the same threshold as the cut, so equal values look the same in
  // both drawings.
  for (const auto& d : preview.cell) EXPECT_DOUBLE_EQ(d.value, region.value.value(d.element, 0.0) / 5.5);
  EXPECT_TRUE(preview.cellFaceColors);  // surface concentration paints faces

  // All values 0: threshold 1 and every value 0.
  region.clearValues();
  // Leaving surface concentration also turns off the painted faces, which is checked after the
  // update.
  QTest::mouseClick(window.projectionBox, Qt::LeftButton);
  QTest::mouseClick(window.updateButton, Qt::LeftButton);
  // With a largest value of 0 the threshold falls back to 1, which keeps the division by it
  // defined.
  EXPECT_DOUBLE_EQ(window.threshold, 1.0);
  EXPECT_FALSE(preview.cellFaceColors);
  for (const auto& d : preview.slice) EXPECT_EQ(d.value, 0.0);
}

TEST_F(SliceWindowTest, StepUpdateEvaluatesTheSelectedSpeciesAgain) {
  // A step may arrive before any region is loaded; it must return without drawing.
  window.updateSliceForStep(4.0);  // no region yet: nothing
  EXPECT_EQ(preview.cellDrawings, 0);
  show();
  window.viewModeBox->setCurrentText(QStringLiteral("Molecules"));
  select(QStringLiteral("B"));
  region.setValue(region.at(0, 0, 0), 2.0);
  // No click on the update button: the step alone evaluates the selected species, and 2 * 1.1
  // gives the new threshold of 2.2.
  window.updateSliceForStep(4.0);
  EXPECT_DOUBLE_EQ(window.currentTime, 4.0);
  EXPECT_DOUBLE_EQ(window.threshold, 2.2);
  // The region records the names it is asked for, which shows that the selected species was
  // evaluated.
  EXPECT_TRUE(region.asked.contains(QStringLiteral("B")));
}

TEST_F(SliceWindowTest, NothingSelectedIsRefused) {
  show();
  QTest::mouseClick(window.viewSliceButton, Qt::LeftButton);
  QTest::mouseClick(window.updateButton, Qt::LeftButton);
  // Asserted, because the entries are indexed next. The messages come in the order of the clicks,
  // and each button has its own text.
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Please select something to display."));
  EXPECT_EQ(prompter.messages()[1].text, QStringLiteral("No item selected"));
  EXPECT_FALSE(window.twoDSlice->isVisible());
  // Still the starting value, so the refused update evaluated nothing.
  EXPECT_DOUBLE_EQ(window.threshold, 100.0);
}

TEST_F(SliceWindowTest, NullRegionIsReported) {
  window.setCubeVector(static_cast<SliceRegion*>(nullptr), 7.0, true);
  ASSERT_EQ(prompter.messages().size(), 1);
  // The text is compared to the letter, odd spelling included, so a change to the message has to
  // be made here too.
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("SliceWinddow::setCubeVector(CubicGridCell * cell)\n Error: "
                                                        "cell == 0 returned true.\n Returning function"));
  // The time is taken over even though the region is refused, while the list of points stays
  // empty.
  EXPECT_DOUBLE_EQ(window.currentTime, 7.0);
  EXPECT_TRUE(window.allPoints.empty());
}

TEST_F(SliceWindowTest, ViewSliceHandsTheCutToTheTwoDimensionalWindow) {
  show();
  window.viewModeBox->setCurrentText(QStringLiteral("Molecules"));
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) region.setValue(region.at(x, y, 0), 1.0 + x);
  QTest::mouseClick(window.projectionBox, Qt::LeftButton);
  select(QStringLiteral("A"));
  // The values are evaluated first and the view opened after, so the second window receives
  // finished points.
  QTest::mouseClick(window.updateButton, Qt::LeftButton);
  QTest::mouseClick(window.viewSliceButton, Qt::LeftButton);
  EXPECT_TRUE(window.twoDSlice->isVisible());
  // The second window gets two lists: the 9 points of the cut and all 27 of the region.
  EXPECT_EQ(window.twoDSlice->slicePoints.size(), 9);
  EXPECT_EQ(window.twoDSlice->allPoints.size(), 27);
  EXPECT_EQ(window.twoDSlice->speciesName, QStringLiteral("A"));
  // The singular word follows from the view mode Molecules, and the quantity below from the
  // projection box.
  EXPECT_EQ(window.twoDSlice->speciesTypeText, QStringLiteral("molecule"));
  EXPECT_EQ(window.twoDSlice->quantityText, QStringLiteral("projection"));
  EXPECT_DOUBLE_EQ(window.twoDSlice->sliceWeight, 6.0);
  // The time given to setCubeVector in show() travels on to the widget that draws the slice.
  EXPECT_DOUBLE_EQ(window.getPixWidget()->sliceTime, 1.5);
  test::saveShot(window, QStringLiteral("slice_window"));
  test::saveShot(*window.twoDSlice, QStringLiteral("slice_window_two_d"));
}

TEST_F(SliceWindowTest, CubeInfoCountsMembraneFacesAndReplacesTheWindow) {
  show();
  // Two membrane faces on one element should give one volume section, a note with the number 2,
  // and two membrane sections.
  region.membraneFaces.insert(region.at(0, 0, 0), 2);
  Point point;
  point.element = region.at(0, 0, 0);
  window.displayCubeInfo(&point);
  QMainWindow* first = window.cubeInfoWindow;
  ASSERT_NE(first, nullptr);
  const QString text = first->findChild<QTextEdit*>()->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("***********************\n*** Volume network: ***")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n\nNote: The selected volume element has 2 membrane elements.\n")));
  EXPECT_EQ(text.count(QStringLiteral("*** Membrane network: ***")), 2);
  // Turns null once the second call has deleted the first window, so a window left open behind the
  // new one would be noticed.
  QPointer<QMainWindow> watch(first);
  // An element without membrane faces gets its own wording instead of a count of 0.
  point.element = region.at(1, 0, 0);
  window.displayCubeInfo(&point);
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(window.cubeInfoWindow->findChild<QTextEdit*>()->toPlainText().contains(
      QStringLiteral("has no membrane elements.")));
}

// The window opens large enough for its report: no line wrapped, every
// line in sight; a report larger than the screen scrolls.
TEST_F(SliceWindowTest, CubeInfoWindowFitsItsReportWithinTheScreen) {
  show();
  Point point;
  point.element = region.at(0, 0, 0);
  // Wider and longer than the window's first size, well inside the screen.
  const QString row = QStringLiteral("\nA + B -> A.B    kf = 1000    kr = 0.1    rate = 2.5e-07");
  // Every copy of the row begins with a line break, so the report gains eight lines.
  region.elementReport = row.repeated(8);
  window.displayCubeInfo(&point);
  QTextEdit* report = window.cubeInfoWindow->findChild<QTextEdit*>();
  // Size and scroll bars are settled only once the window is on screen, so the checks have to wait
  // for it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.cubeInfoWindow));
  QCoreApplication::processEvents();
  test::saveShot(*window.cubeInfoWindow, QStringLiteral("cube_info_window"));
  // The line count includes the breaks made by wrapping, the block count only those in the text.
  // They are equal exactly when no line is wrapped.
  EXPECT_EQ(report->document()->lineCount(), report->document()->blockCount());
  EXPECT_FALSE(report->verticalScrollBar()->isVisible());

  // With 400 rows, each longer by 200 characters, the report outgrows the screen in both
  // directions.
  region.elementReport = (row + QString(200, QLatin1Char('x'))).repeated(400);
  // This replaces the window, so the report pointer from above must not be used again; the checks
  // below fetch the text field anew.
  window.displayCubeInfo(&point);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.cubeInfoWindow));
  const QSize screen = window.cubeInfoWindow->screen()->availableGeometry().size();
  // The window may take at most nine tenths of the free screen area, for example 1728 of 1920
  // pixels in width; the rest of the report is reached by scrolling.
  EXPECT_LE(window.cubeInfoWindow->width(), screen.width() * 9 / 10);
  EXPECT_LE(window.cubeInfoWindow->height(), screen.height() * 9 / 10);
  EXPECT_TRUE(window.cubeInfoWindow->findChild<QTextEdit*>()->verticalScrollBar()->isVisible());
}

TEST_F(SliceWindowTest, SwitchesAndDialLimitsSayWhatTheyDo) {
  // Saving starts switched off, so two calls turn it on and off again, each with its own message.
  // No region is needed for this.
  window.toggleSavingSlice();
  window.toggleSavingSlice();
  // The value lies at or above the dial's maximum, so the call is answered with a message.
  window.setDialMin(2000);
  ASSERT_EQ(prompter.messages().size(), 3);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("2D Slice saving is now on"));
  EXPECT_EQ(prompter.messages()[1].text, QStringLiteral("2D Slice saving is now off"));
  EXPECT_EQ(prompter.messages()[2].text,
            QStringLiteral("Setting the minimum to be >= to the maximum is not allowed. "));
  // The spies have to exist before the clicks, as they record only signals sent after they are
  // made.
  QSignalSpy keep(&window, &SliceWindow::keepUpdatingMe);
  QSignalSpy stop(&window, &SliceWindow::stopUpdatingMe);
  // The box starts unchecked: the first click asks for updates and the second ends them, so each
  // signal is sent once.
  window.keepUpdatedBox->click();
  window.keepUpdatedBox->click();
  EXPECT_EQ(keep.count(), 1);
  EXPECT_EQ(stop.count(), 1);
  window.toggleExclusionMode(QStringLiteral("Exclude Ortho"));
  EXPECT_EQ(window.exclusionMode, 0);
  window.toggleExclusionMode(QStringLiteral("Include All"));
  EXPECT_EQ(window.exclusionMode, 1);
}

TEST_F(SliceWindowTest, HelpModePressShowsThePageAndIsConsumed) {
  // Records the pages that are asked for, so no real help viewer is needed.
  tes::test::StubAssistant viewer;
  show();
  // show() above only loaded the region; this puts the window itself on screen for the clicks.
  window.show();
  const int value = window.translationSlider->value();
  // Help mode lasts for a single press, so it is entered again before each of the four clicks.
  HelpMode::enter();
  QTest::mouseClick(window.translationSlider, Qt::LeftButton);
  HelpMode::enter();
  QTest::mouseClick(window.updateButton, Qt::LeftButton);
  HelpMode::enter();
  QTest::mouseClick(window.excludeBox, Qt::LeftButton);  // explained with the surface concentration
  HelpMode::enter();
  QTest::mouseClick(window.iconLabel, Qt::LeftButton);  // no page of its own: its window's
  EXPECT_FALSE(helpMode);
  // Help mode is over, so this press must add no fifth page to the list.
  QTest::mouseClick(window.speciesList->viewport(), Qt::LeftButton);  // acts again
  EXPECT_EQ(viewer.shownPages(), (QStringList{QStringLiteral("node22.html"), QStringLiteral("node31.html"),
                                            QStringLiteral("node28.html"), QStringLiteral("node18.html")}));
  EXPECT_EQ(window.translationSlider->value(), value);
  // Nothing is selected, so an update that did run would have left the message "No item selected".
  EXPECT_TRUE(prompter.messages().isEmpty());  // "Update Display" never ran
  EXPECT_FALSE(window.excludeBox->isChecked());
}

}  // namespace
}  // namespace Tessura
