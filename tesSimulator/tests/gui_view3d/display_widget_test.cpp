// The 3-D view without a display: its tables, angles, mouse and keys. The
// widget is never shown here, so it has no OpenGL context and every
// repaint is skipped; none of this may crash.
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace Tessura {
namespace {

// A draw object that counts how often its geometry is asked for.
class CountingObject : public DrawObject {
 public:
  // The counter is optional and belongs to the caller. The destructor increments it, so it must
  // outlive the object; objects made without one leave no trace when destroyed.
  explicit CountingObject(int* deleted = nullptr) : deleted(deleted) {}
  ~CountingObject() override {
    if (deleted != nullptr) ++*deleted;
  }
  // Returns new, empty geometry each time. The tests look at how often it is asked for, not at
  // what it holds.
  vtkSmartPointer<vtkPolyData> draw() override {
    ++draws;
    return vtkSmartPointer<vtkPolyData>::New();
  }
  int draws = 0;
  int* deleted;
};

// Delivers the event synchronously, so the view's state can be checked right after the call. A
// press or release names its button in button; a move passes Qt::NoButton there and gives the held
// button in buttons.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

class DisplayWidgetTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so angles, tables and the last mouse position
  // never carry over.
  DisplayWidget view;
};

TEST_F(DisplayWidgetTest, StartsAsTheViewOfAnEmptySceneAndIsNotDrawable) {
  EXPECT_FALSE(view.isValid());
  EXPECT_FALSE(view.immediateMode);
  EXPECT_EQ(view.sizeHint(), QSize(400, 400));
  EXPECT_EQ(view.minimumSizeHint(), QSize(50, 50));
  EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(view.getXRotation() + view.getYRotation() + view.getZRotation(), 0);
  double eye[3];
  view.getCamera()->GetPosition(eye);
  EXPECT_EQ(eye[2], 15.0);
  EXPECT_EQ(view.getCamera()->GetViewAngle(), 15.0);
}

// A full turn is 5760 steps, a sixteenth of a degree each. Angles out of range are brought back by
// whole turns: -1 becomes 5759, and 11521 - 2 x 5760 gives 1. The range includes its upper end, so
// 5760 stays 5760 and is not folded to 0.
TEST_F(DisplayWidgetTest, AnglesAreNormalisedAndAnUnchangedAngleDoesNotRepaint) {
  QSignalSpy xChanged(&view, &DisplayWidget::xRotationChanged);
  // Without a context no painting can be observed, so the requests are counted, relative to
  // whatever construction has already asked for.
  const int before = view.repaintRequests();
  view.setXRotation(-1);
  EXPECT_EQ(view.getXRotation(), 5759);
  ASSERT_EQ(xChanged.count(), 1);
  EXPECT_EQ(xChanged.at(0).at(0).toInt(), 5759);
  EXPECT_EQ(view.repaintRequests(), before + 1);
  // The argument is -1, while the stored angle is 5759. Only a comparison made after normalising
  // sees them as equal and stays silent.
  view.setXRotation(5759 - 5760);  // the same angle again
  EXPECT_EQ(xChanged.count(), 1);
  EXPECT_EQ(view.repaintRequests(), before + 1);
  view.setYRotation(11521);
  EXPECT_EQ(view.getYRotation(), 1);
  view.setZRotation(5760);
  EXPECT_EQ(view.getZRotation(), 5760);
}

TEST_F(DisplayWidgetTest, CompiledObjectsByNameAndPrefix) {
  CountingObject object;
  for (const char* name : {"cell0", "cell12", "cellular", "plane"}) EXPECT_GT(view.addObject(&object, name), 0);
  EXPECT_EQ(object.draws, 4);  // the geometry is taken once, when added
  EXPECT_EQ(view.addObject(&object, "cell0"), 0);
  EXPECT_EQ(object.draws, 4);  // a taken name does not read the object
  EXPECT_EQ(view.showObject("cell12"), 1);
  EXPECT_EQ(view.showObject("plane"), 2);
  // The prefix is matched as plain text, so "cellular" goes along with "cell0" and "cell12". The
  // result is the number of objects removed.
  EXPECT_EQ(view.removeObjectsWithPrefix("cell"), 3);
  EXPECT_EQ(view.objectCount(), 1);
  // Removal also takes an object off the shown list: "cell12" was shown and is gone, which leaves
  // "plane".
  EXPECT_EQ(view.shownObjectCount(), 1);
  EXPECT_EQ(view.removeObject("cell0"), -1);
  EXPECT_EQ(view.showObject("cell0"), -1);
  // The removed name is free again, and the result is the new number of objects: "plane" plus this
  // one. A taken name gives 0 instead, an unknown one -1 on removing or showing.
  EXPECT_EQ(view.addObject(&object, "cell0"), 2);
  // Every name starts with the empty prefix, so this clears the table.
  EXPECT_EQ(view.removeObjectsWithPrefix(""), 2);
  EXPECT_EQ(view.objectCount(), 0);
}

TEST_F(DisplayWidgetTest, CubeSizeBetweenZeroAndOneAndPointObjectsCompiledByName) {
  EXPECT_EQ(view.getCubeSize(), 0.1);
  // Zero is excluded but one is allowed; a refused size leaves the previous one in force.
  for (double refused : {0.0, -0.5, 1.5}) {
    view.setCubeSize(refused);
    EXPECT_EQ(view.getCubeSize(), 0.1) << refused;
  }
  view.setCubeSize(1.0);
  EXPECT_EQ(view.getCubeSize(), 1.0);
  SurfacePoint point;
  EXPECT_EQ(view.addPointObject({&point}, "slice", 0), 1);
  EXPECT_EQ(view.addPointObject({&point}, "slice", 0), 0);
  // An empty point list still takes a name and counts as an object.
  EXPECT_EQ(view.addPointObject({}, "empty", 1), 2);
}

TEST_F(DisplayWidgetTest, ShowRepaintsOnlyForANewlyShownObjectAndHideNever) {
  CountingObject object;
  view.addObject(&object, "cell0");
  const int before = view.repaintRequests();
  EXPECT_EQ(view.showObject("cell0"), 1);
  EXPECT_EQ(view.repaintRequests(), before + 1);
  // Showing again returns the same shown count of 1, but must not add a repaint.
  EXPECT_EQ(view.showObject("cell0"), 1);
  EXPECT_EQ(view.hideObject("cell0"), 0);
  // Hiding returns how many objects remain shown, or -1 if the name was not shown.
  EXPECT_EQ(view.hideObject("cell0"), -1);
  EXPECT_EQ(view.repaintRequests(), before + 1);
}

TEST_F(DisplayWidgetTest, RegisteredObjectsAreDeletedOnlyByRemoval) {
  int deleted = 0;
  // Removal deletes a registered object, so it has to come from the heap. The second object may
  // live on the stack only because its registration is refused.
  auto* first = new CountingObject(&deleted);
  CountingObject second;
  EXPECT_EQ(view.addDrawObject(first, "cell0"), 1);
  EXPECT_EQ(view.addDrawObject(&second, "cell0"), 0);  // the first stays registered
  EXPECT_EQ(view.showDrawObject("cell0"), 1);
  EXPECT_EQ(view.hideDrawObject("cell0"), 0);
  EXPECT_EQ(view.removeDrawObject("cell0"), 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(view.removeDrawObject("cell0"), -1);
  for (const char* name : {"cell1", "cell2", "plane"}) view.addDrawObject(new CountingObject(&deleted), name);
  EXPECT_EQ(view.removeDrawObjectsWithPrefix("cell"), 2);
  // One from the single removal plus "cell1" and "cell2" from the prefix.
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(view.drawObjectCount(), 1);
  // Removing the last object here runs its destructor while the local counter it increments still
  // exists.
  EXPECT_EQ(view.removeDrawObject("plane"), 1);
}

TEST_F(DisplayWidgetTest, LeftDragTurnsAboutXAndYRightDragAboutXAndZ) {
  sendMouse(&view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  sendMouse(&view, QEvent::MouseMove, {110, 100}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(view.getYRotation(), 80);  // 10 pixels: 5 degrees
  EXPECT_EQ(view.getXRotation(), 0);
  // Each move is measured from the previous one, not from the press: 3 pixels up at 8 steps a
  // pixel is -24, stored as 5736, and the turn about Y gets nothing more.
  sendMouse(&view, QEvent::MouseMove, {110, 97}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(view.getXRotation(), 5760 - 24);
  sendMouse(&view, QEvent::MouseButtonRelease, {110, 97}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);

  // The new press resets the last position; otherwise the next move would be measured from (110,
  // 97).
  sendMouse(&view, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  sendMouse(&view, QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  EXPECT_EQ(view.getZRotation(), 80);
  EXPECT_EQ(view.getYRotation(), 80);
  EXPECT_EQ(view.getLastPosition(), QPoint(60, 50));
}

TEST_F(DisplayWidgetTest, ShiftClickSignalsAndShiftControlDoesNothing) {
  QSignalSpy clicks(&view, &DisplayWidget::clickSignal);
  sendMouse(&view, QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  sendMouse(&view, QEvent::MouseButtonPress, {70, 80}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 70);
  EXPECT_EQ(clicks.at(0).at(1).toInt(), 80);
  // The Shift click reports its own position but leaves the drag's starting point alone.
  EXPECT_EQ(view.getLastPosition(), QPoint(30, 40));
  sendMouse(&view, QEvent::MouseButtonPress, {90, 90}, Qt::LeftButton, Qt::LeftButton,
            Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(view.getLastPosition(), QPoint(30, 40));
  // Moves with Shift turn nothing and keep the last position.
  sendMouse(&view, QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  // Taken as a drag, the 100 pixels from x = 30 to 130 would have turned the view by 800 steps.
  EXPECT_EQ(view.getYRotation(), 0);
  EXPECT_EQ(view.getLastPosition(), QPoint(30, 40));
}

TEST_F(DisplayWidgetTest, ArrowKeysMoveAndZXZoom) {
  // The keys act on one view in turn, so each row holds the running total: after Z gives 0.5, the
  // first X returns to 0 and the second reaches -0.5. The last key, A, has no effect.
  const struct {
    Qt::Key key;
    double x, y, z;
  } steps[] = {{Qt::Key_Left, -0.1, 0, 0},  {Qt::Key_Right, 0, 0, 0},  {Qt::Key_Up, 0, -0.1, 0},
               {Qt::Key_Down, 0, 0, 0},     {Qt::Key_Z, 0, 0, 0.5},    {Qt::Key_X, 0, 0, 0},
               {Qt::Key_X, 0, 0, -0.5},     {Qt::Key_A, 0, 0, -0.5}};
  for (const auto& step : steps) {
    QTest::keyClick(&view, step.key);
    EXPECT_NEAR(view.getXTranslation(), step.x, 1e-12) << step.key;
    EXPECT_NEAR(view.getYTranslation(), step.y, 1e-12) << step.key;
    EXPECT_NEAR(view.getZTranslation(), step.z, 1e-12) << step.key;
  }
}

TEST_F(DisplayWidgetTest, NoContextMeansNoImageAndNoPickButNoCrash) {
  QTemporaryDir dir;
  CountingObject object;
  view.addObject(&object, "cell0");
  view.showObject("cell0");
  EXPECT_FALSE(view.saveFrame(dir.filePath("img"), 3));
  EXPECT_EQ(view.imageWriteError(), "the 3-D view has not been shown yet, so nothing has been drawn");
  EXPECT_FALSE(QFile::exists(dir.filePath("img0003.png")));
  // A count no pick can give: the final check for 0 passes only if the signal is emitted even
  // though nothing can be picked.
  int hits = -5;
  QObject::connect(&view, &DisplayWidget::obtainedHits, [&](int count, unsigned int*) { hits = count; });
  view.pickDrawObjects({&object}, 10, 10);
  EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace Tessura
