// The 3-D view drawn for real: these tests need an X server (Xvfb) with
// OpenGL; without a display they are skipped.
#include "shapewright/cell_color_table.h"
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/shapewright_widget.h"
#include "shapewright/source_widget.h"
#include "shapewright/tests/designer_test_support.h"
#include "shapewright/vtk_cell_view.h"

#include "common/testsupport/scripted_prompter.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <vtkDistanceRepresentation3D.h>
#include <vtkPointHandleRepresentation3D.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>

namespace {

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// Before the application exists: the view's OpenGL format, and the offscreen
// platform when there is no display to draw on.
const bool kPlatformChosen = [] {
  if (!hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return true;
}();

using tes::test::ScriptedPrompter;

// Mesa's OpenGL driver keeps a few allocations of the context it makes for a
// window and unloads itself before the leak check could name it: the leak
// check looks away while the window gets its context.
class DriverAllocationsIgnored {
 public:
  DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~DriverAllocationsIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  DriverAllocationsIgnored(const DriverAllocationsIgnored&) = delete;
  DriverAllocationsIgnored& operator=(const DriverAllocationsIgnored&) = delete;
};

class CellView : public testing::Test {
 protected:
  void SetUp() override {
    if (!hasDisplay()) GTEST_SKIP() << "no X display";
    window.resize(900, 700);
    bool exposed = false;
    {
      const DriverAllocationsIgnored ignored;
      window.show();
      exposed = QTest::qWaitForWindowExposed(&window);
    }
    ASSERT_TRUE(exposed);
  }

  CompartmentWidget& panel() const { return *window.compartmentPanel(); }
  VtkCellView& view() const { return *window.cellView(); }

  QImage screenshot(const QString& name) {
    view().update();
    QTest::qWait(50);
    QImage image = view().grabFramebuffer();
    image.save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(name));
    return image;
  }

  // The colours of a square of 21 x 21 pixels around the centre of the view.
  static std::vector<QColor> centre(const QImage& image) {
    std::vector<QColor> colours;
    const QPoint middle(image.width() / 2, image.height() / 2);
    for (int dx = -10; dx <= 10; ++dx) {
      for (int dy = -10; dy <= 10; ++dy) colours.push_back(image.pixelColor(middle + QPoint(dx, dy)));
    }
    return colours;
  }

  // The palette's base entry whose hue is nearest to a shaded colour: both
  // are scaled to their largest component, which removes the shading.
  static int nearestBaseEntry(const QColor& shaded) {
    const double top = std::max({shaded.redF(), shaded.greenF(), shaded.blueF()});
    if (top == 0.0) return -1;
    int best = -1;
    double bestDistance = 1e9;
    for (int i = 0; i < tes::kBaseCellColors; ++i) {
      const tes::CellColor& c = tes::CellColorTable[static_cast<std::size_t>(i)];
      const double ctop = std::max({c.r, c.g, c.b});
      const double distance = std::hypot(std::hypot(shaded.redF() / top - c.r / ctop, shaded.greenF() / top - c.g / ctop),
                                         shaded.blueF() / top - c.b / ctop);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    return best;
  }

  // The colour that most pixels of the list have, and how many lie within a
  // few steps of it (shading varies a little across a face).
  static std::pair<QColor, int> mostFrequent(const std::vector<QColor>& colours) {
    std::map<QRgb, int> counts;
    for (const QColor& c : colours) ++counts[c.rgb()];
    const QColor top = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first);
    const int near = static_cast<int>(std::count_if(colours.begin(), colours.end(), [&top](const QColor& c) {
      return std::abs(c.red() - top.red()) <= 4 && std::abs(c.green() - top.green()) <= 4 &&
             std::abs(c.blue() - top.blue()) <= 4;
    }));
    return {top, near};
  }

  ScriptedPrompter prompter;
  ShapewrightWidget window;
};

TEST_F(CellView, OneCellShowsItsColourUntilItsPanelIsUnchecked) {
  // The second new cell takes palette entry 1; the first goes again, so the
  // design holds one cell whose colour is not the table's first entry.
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  panel().cellWidgets[0]->deleteButton()->click();
  ASSERT_EQ(panel().cellWidgets.size(), 1);
  CellWidget* cellPanel = panel().cellWidgets[0];
  ASSERT_EQ(cellPanel->getCell()->getColorIndex(), 1);
  cellPanel->protrusionRows()[0]->sizeSlider()->setValue(24);  // radius 6
  QTest::mouseClick(panel().centerCellsButton(), Qt::LeftButton);

  const QImage drawn = screenshot(QStringLiteral("one_cell.png"));
  QTest::qWait(300);
  window.grab().save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(QStringLiteral("one_cell_window.png")));
  ASSERT_FALSE(drawn.isNull());
  // Between the black edges of the voxel faces the cell's shaded colour
  // fills most of the centre; its hue is that of entry 1, (1.0, 1.0, 0.6).
  const auto [face, count] = mostFrequent(centre(drawn));
  EXPECT_GE(count, 200) << "of 441 centre pixels";
  EXPECT_EQ(nearestBaseEntry(face), 1) << face.name().toStdString();
  EXPECT_LT(face.value(), 240) << "not the background";

  cellPanel->setChecked(false);
  const QImage hidden = screenshot(QStringLiteral("one_cell_hidden.png"));
  for (const QColor& c : centre(hidden)) {
    EXPECT_GE(c.red(), 245);
    EXPECT_GE(c.green(), 245);
    EXPECT_GE(c.blue(), 245);
  }
}

TEST_F(CellView, KeyRSwitchesTheRulerAndTheBoxFollows) {
  vtkDistanceWidget* ruler = view().getDistanceWidget();
  EXPECT_EQ(ruler->GetEnabled(), 0);
  EXPECT_FALSE(panel().showRulerBox()->isChecked());
  QSignalSpy redraws(&panel(), &CompartmentWidget::changed);

  QTest::keyClick(&view(), Qt::Key_R, Qt::NoModifier);
  EXPECT_EQ(ruler->GetEnabled(), 1);
  EXPECT_TRUE(panel().showRulerBox()->isChecked());
  EXPECT_TRUE(panel().getRulerState());
  QTest::keyClick(&view(), Qt::Key_R, Qt::NoModifier);
  EXPECT_EQ(ruler->GetEnabled(), 0);
  EXPECT_FALSE(panel().showRulerBox()->isChecked());
  EXPECT_EQ(redraws.count(), 0);

  // The box switches the ruler at the redraw it causes.
  panel().showRulerBox()->click();
  EXPECT_EQ(ruler->GetEnabled(), 1);
  panel().showRulerBox()->click();
  EXPECT_EQ(ruler->GetEnabled(), 0);
  screenshot(QStringLiteral("ruler_off.png"));
}

// The interactor's own exit keys must not end the designer: the design would
// be lost without a question.
TEST_F(CellView, ExitKeysOfTheViewLeaveTheProgramRunning) {
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  for (const Qt::Key key : {Qt::Key_E, Qt::Key_Q}) {
    QTest::keyClick(&view(), key, Qt::NoModifier);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(panel().cellWidgets.size(), 1);
  // The event loop is still usable: a queued call is delivered.
  bool delivered = false;
  QMetaObject::invokeMethod(&window, [&delivered] { delivered = true; }, Qt::QueuedConnection);
  QTest::qWait(50);
  EXPECT_TRUE(delivered);
}

TEST_F(CellView, MovingAnEndPointReportsTheLengthInMicrons) {
  panel().showRulerBox()->click();
  vtkDistanceWidget* ruler = view().getDistanceWidget();
  auto* line = vtkDistanceRepresentation3D::SafeDownCast(ruler->GetRepresentation());
  ASSERT_NE(line, nullptr);
  line->SetPoint1WorldPosition(std::array<double, 3>{2, 3, 4}.data());
  line->SetPoint2WorldPosition(std::array<double, 3>{14, 3, 4}.data());
  line->BuildRepresentation();

  // Other events of the widget leave the panel alone.
  ruler->InvokeEvent(vtkCommand::StartInteractionEvent);
  EXPECT_EQ(panel().rulerLengthEdit()->text(), QStringLiteral("0"));
  ruler->InvokeEvent(vtkCommand::InteractionEvent);
  EXPECT_EQ(panel().rulerLengthEdit()->text(), QStringLiteral("12"));
  panel().compartment->setGridConstant(0.5f);
  ruler->InvokeEvent(vtkCommand::InteractionEvent);
  EXPECT_EQ(panel().rulerLengthEdit()->text(), QStringLiteral("6"));
  ruler->InvokeEvent(vtkCommand::EndInteractionEvent);
  EXPECT_TRUE(panel().getRulerState());

  // A black line between dark red handles, without a label.
  double colour[3];
  line->GetLineProperty()->GetColor(colour);
  EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0);
  auto* handle = vtkPointHandleRepresentation3D::SafeDownCast(line->GetPoint1Representation());
  ASSERT_NE(handle, nullptr);
  handle->GetProperty()->GetColor(colour);
  EXPECT_DOUBLE_EQ(colour[0], 0.5);
  EXPECT_DOUBLE_EQ(colour[1], 0.0);
  EXPECT_STREQ(line->GetLabelFormat(), "");
}

TEST_F(CellView, NucleusModeShowsThroughItsCell) {
  tes::Cell* cell = tes::test::addVoxelCell(*panel().compartment, tes::test::block({6, 6, 6}, {12, 12, 12}));
  cell->addNucleus(tes::Vector3D<float>(9, 9, 9))->setRadius(2.5f);
  tes::test::addVoxelCell(*panel().compartment, {{1, 1, 1}});
  panel().sync();
  CellWidget* first = panel().cellWidgets[0];
  first->modeSelector()->setCurrentIndex(CellWidget::NucleusMode);
  emit first->modeSelector()->activated(CellWidget::NucleusMode);

  ASSERT_EQ(view().getCellActors().size(), 2u);
  vtkProperty* edited = view().getCellActors()[0]->GetProperty();
  EXPECT_DOUBLE_EQ(edited->GetOpacity(), 0.4);
  EXPECT_FALSE(edited->GetEdgeVisibility());
  vtkProperty* other = view().getCellActors()[1]->GetProperty();
  EXPECT_DOUBLE_EQ(other->GetOpacity(), 1.0);
  EXPECT_TRUE(other->GetEdgeVisibility());
  EXPECT_GT(view().scene().nucleusSurface()->GetNumberOfCells(), 0);
  EXPECT_TRUE(view().getNucleusActor()->GetProperty()->GetEdgeVisibility());
  screenshot(QStringLiteral("nucleus_mode.png"));
}

TEST_F(CellView, GridSizeAimsTheCameraAndSizesTheAxes) {
  panel().widthBox()->setValue(21);
  panel().lengthBox()->setValue(19);
  double focus[3];
  view().getCamera()->GetFocalPoint(focus);
  EXPECT_DOUBLE_EQ(focus[0], 10);
  EXPECT_DOUBLE_EQ(focus[1], 10);
  EXPECT_DOUBLE_EQ(focus[2], 9);
  double length[3];
  view().getAxes()->GetTotalLength(length);
  EXPECT_DOUBLE_EQ(length[0], 21);
  EXPECT_DOUBLE_EQ(length[1], 20);
  EXPECT_DOUBLE_EQ(length[2], 19);
  EXPECT_TRUE(view().getCellActors().empty());
}

// The projected box of the grid: the voxel cubes around the points 0 .. W-1
// (and so on) seen through the view's camera, in display pixels.
QRectF projectedGrid(VtkCellView& view, const tes::Compartment& box) {
  vtkRenderer* renderer = view.getRenderer();
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
  for (int corner = 0; corner < 8; ++corner) {
    const double x = (corner & 1) != 0 ? box.getWidth() - 0.5 : -0.5;
    const double y = (corner & 2) != 0 ? box.getLength() - 0.5 : -0.5;
    const double z = (corner & 4) != 0 ? box.getHeight() - 0.5 : -0.5;
    renderer->SetWorldPoint(x, y, z, 1.0);
    renderer->WorldToDisplay();
    double display[3];
    renderer->GetDisplayPoint(display);
    left = std::min(left, display[0]);
    right = std::max(right, display[0]);
    bottom = std::min(bottom, display[1]);
    top = std::max(top, display[1]);
  }
  return QRectF(QPointF(left, bottom), QPointF(right, top));
}

TEST_F(CellView, LoadedOrResizedGridFillsTheView) {
  QTemporaryDir dir;
  const QString small = dir.filePath(QStringLiteral("small.geo"));
  {
    tes::Compartment file(6, 6, 6);
    tes::test::addVoxelCell(file, tes::test::block({2, 2, 2}, {4, 4, 4}));
    ASSERT_TRUE(file.save(QFile::encodeName(small).toStdString()));
  }
  const auto fillsTheView = [this](const char* what) {
    SCOPED_TRACE(what);
    const int* size = view().getRenderer()->GetSize();
    const QRectF grid = projectedGrid(view(), *panel().compartment);
    const QRectF viewport(0, 0, size[0], size[1]);
    // All of the box is in sight, and it takes up most of the view.
    EXPECT_TRUE(viewport.contains(grid)) << grid.x() << " " << grid.y() << " " << grid.width() << " " << grid.height() << " in " << size[0] << " x " << size[1] << " aspect " << view().getRenderer()->GetAspect()[0];
    EXPECT_GE(std::max(grid.width() / size[0], grid.height() / size[1]), 0.5);
  };
  prompter.answerFiles({small});
  QTest::mouseClick(window.loadButton(), Qt::LeftButton);
  ASSERT_EQ(panel().cellWidgets.size(), 1);
  fillsTheView("small design loaded");
  const QImage loaded = screenshot(QStringLiteral("small_design_loaded.png"));
  // The cell itself covers much of the view: its non-background pixels span
  // more than a fifth of the height (a fixed camera 100 voxels away showed
  // the three voxels as a speck).
  int top = loaded.height();
  int bottom = -1;
  for (int y = 0; y < loaded.height(); ++y) {
    for (int x = 0; x < loaded.width(); ++x) {
      const QColor c = loaded.pixelColor(x, y);
      if (nearestBaseEntry(c) == 0 && c.saturation() > 40) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_GT(bottom - top, loaded.height() / 5) << top << " " << bottom;

  panel().widthBox()->setValue(90);
  fillsTheView("grid widened to 90");
  panel().heightBox()->setValue(2);
  panel().lengthBox()->setValue(3);
  fillsTheView("grid narrowed");
  screenshot(QStringLiteral("grid_resized.png"));
}

TEST_F(CellView, KeysOfTheInteractionStyleLeaveTheSceneAlone) {
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  double position[3];
  view().getCamera()->GetPosition(position);
  for (const Qt::Key key : {Qt::Key_3, Qt::Key_W, Qt::Key_P, Qt::Key_F, Qt::Key_U}) {
    QTest::keyClick(&view(), key, Qt::NoModifier);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(view().renderWindow()->GetStereoRender()) << "3 switches no stereo mode on";
  ASSERT_EQ(view().getCellActors().size(), 1u);
  EXPECT_EQ(view().getCellActors()[0]->GetProperty()->GetRepresentation(), VTK_SURFACE) << "w draws no wireframe";
  EXPECT_EQ(view().getAxes()->GetVisibility(), 1);
  double after[3];
  view().getCamera()->GetPosition(after);
  EXPECT_EQ(std::vector<double>(after, after + 3), std::vector<double>(position, position + 3));
  // The ruler's key still works.
  QTest::keyClick(&view(), Qt::Key_R, Qt::NoModifier);
  EXPECT_EQ(view().getDistanceWidget()->GetEnabled(), 1);
  EXPECT_TRUE(panel().showRulerBox()->isChecked());
  screenshot(QStringLiteral("after_style_keys.png"));
}

TEST_F(CellView, CellPanelCheckBoxShowsWhetherItIsChecked) {
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  CellWidget* cellPanel = panel().cellWidgets[0];
  const tes::CellColor& base = tes::CellColorTable[static_cast<std::size_t>(cellPanel->getCell()->getColorIndex())];
  const QColor dark = QColor::fromRgbF(base.r / 2, base.g / 2, base.b / 2);
  const QColor light = QColor::fromRgbF((base.r + 1) / 2, (base.g + 1) / 2, (base.b + 1) / 2);
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  const QString folder = QStringLiteral(TES_SCREENSHOT_DIR);
  for (const bool checked : {true, false, true}) {
    SCOPED_TRACE(checked);
    cellPanel->setChecked(checked);
    for (int pass = 0; pass < 10; ++pass) QCoreApplication::processEvents();
    const QImage shot = cellPanel->grab().toImage();
    shot.save(QDir(folder).filePath(checked ? QStringLiteral("check_box_checked.png")
                                            : QStringLiteral("check_box_unchecked.png")));
    // The indicator is the square framed in the dark shade at the top of the
    // panel; what lies inside the frame tells the state.
    QRect frame;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (near(shot.pixelColor(x, y), dark)) frame |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_GE(frame.width(), 10);
    ASSERT_LE(frame.width(), 20);
    EXPECT_EQ(frame.width(), frame.height());
    const QColor inside = shot.pixelColor(frame.center());
    EXPECT_TRUE(near(inside, checked ? dark : light)) << inside.name().toStdString();
  }
  window.grab().save(QDir(folder).filePath(QStringLiteral("check_box_window.png")));
}

}  // namespace
