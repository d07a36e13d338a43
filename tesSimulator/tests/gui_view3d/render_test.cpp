// The 3-D view drawn for real: these tests need an X server (Xvfb) with
// OpenGL; without a display they are skipped. Images are also copied to
// the build folder for a look by eye.
#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/plane_draw_object.h"
#include "tesSimulator/gui/view3d/surface_points.h"

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <memory>

namespace Tessura {
namespace {

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// Before the application exists: the view's OpenGL format, and the offscreen
// platform when there is no display to draw on.
const bool kPlatformChosen = [] {
  if (!hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return true;
}();

// Mesa keeps a few allocations of each context it makes; the leak check
// looks away while the window gets its context.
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

constexpr double kH = 1e-6;
constexpr int kSide = 400;

// A centred 12^3 grid with one cell of 4 x 4 x 4 cubes in its middle, drawn
// 0.1 scene units per cube: the cell is 0.4 wide around the origin.
class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!hasDisplay()) GTEST_SKIP() << "no X display";
    (void)kPlatformChosen;
    std::vector<Cube*> cubes;
    for (int z = 4; z < 8; ++z)
      for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x) cubes.push_back(grid.getCube(x, y, z));
    cubes.push_back(nullptr);
    grid.center();
    cell = new CubicGridCell("Cell0", "CellType1", "Membrane1", &grid, cubes.data(), 64, 2);
    view = std::make_unique<DisplayWidget>();
    view->resize(kSide, kSide);
    {
      DriverAllocationsIgnored ignored;
      view->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    ASSERT_TRUE(view->isValid());
    points = makeCellSurfacePoints(cell, "", true, 4.0);
    // The main window's colour for a value halfway: (0.35, 0.5, 0.35).
    for (SurfacePoint* p : points) p->displayValue = 0.5;
  }
  void TearDown() override { qDeleteAll(points); }

  QImage savedFrame(const QString& base, int counter, const QString& fileName) {
    view->saveFrame(dir.filePath(base), counter);
    return keep(fileName);
  }
  // Loads an image the view wrote and keeps a copy for a look by eye.
  QImage keep(const QString& fileName) {
    QImage image(dir.filePath(fileName));
    if (!image.isNull())
      image.save(QStringLiteral(TES_SCREENSHOT_DIR "/") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                 QStringLiteral(".png"));
    return image;
  }

  static double hueOf(QRgb pixel) { return QColor(pixel).hueF(); }

  CubicGrid grid{kH, 12, 12, 12};
  CubicGridCell* cell = nullptr;
  std::unique_ptr<DisplayWidget> view;
  QList<SurfacePoint*> points;
  QTemporaryDir dir;
};

TEST_F(RenderTest, CellIsDrawnInItsColourOnABlackBackground) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  ASSERT_EQ(view->addObject(&object, "cell0"), 1);
  ASSERT_EQ(view->showObject("cell0"), 1);
  view->setXRotation(30 * 16);
  view->setYRotation(40 * 16);
  const QImage image = savedFrame("img", 12345, "img12345.png");
  ASSERT_FALSE(image.isNull()) << "no image written";
  EXPECT_EQ(image.size(), QSize(kSide, kSide) * view->devicePixelRatioF());
  const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
  // Lit, but in the hue of (0.35, 0.5, 0.35): green.
  EXPECT_NEAR(hueOf(centre), QColor::fromRgbF(0.35, 0.5, 0.35).hueF(), 0.02) << std::hex << centre;
  EXPECT_GT(qGreen(centre), 40);
  EXPECT_EQ(image.pixel(5, 5) & 0xffffff, 0u);  // background
}

// Objects shown while the view had no context yet (the main window draws its
// cells before it is shown) are in its first frame and its first image.
TEST_F(RenderTest, ObjectsShownBeforeTheViewIsShownAreInItsFirstFrame) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  DisplayWidget early;
  early.resize(kSide, kSide);
  ASSERT_FALSE(early.isValid());
  early.addObject(&object, "cell0");
  ASSERT_EQ(early.showObject("cell0"), 1);
  {
    DriverAllocationsIgnored ignored;
    early.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&early));
  }
  const QColor cellColour = QColor::fromRgbF(0.35, 0.5, 0.35);
  early.saveFrame(dir.filePath("early"), 0);
  const QImage image = keep("early0000.png");
  ASSERT_FALSE(image.isNull()) << "no image written";
  const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
  EXPECT_NEAR(hueOf(centre), cellColour.hueF(), 0.02) << std::hex << centre;
  EXPECT_GT(qGreen(centre), 40);
  const QImage frame = early.grabFramebuffer();
  EXPECT_NEAR(hueOf(frame.pixel(frame.width() / 2, frame.height() / 2)), cellColour.hueF(), 0.02);
  EXPECT_EQ(frame.pixel(5, 5) & 0xffffff, 0u);  // background
}

// The view leaves out the faces of boxes that are turned away from the eye.
// A red box inside a green one must stay hidden from every side: were the
// faces toward the eye the ones left out, the red box would show.
TEST_F(RenderTest, BoxInsideABoxStaysHiddenFromEverySide) {
  SurfacePoint outer;
  outer.extentX = outer.extentY = outer.extentZ = 4 * kH;
  outer.color = {0.35, 0.5, 0.35};
  CellDrawObject object({&outer});
  object.scale = 1.0 / (10 * kH);
  SurfacePoint inner;
  inner.extentX = inner.extentY = inner.extentZ = kH;
  inner.color = {1.0, 0.0, 0.0};
  CellDrawObject innerObject({&inner});
  innerObject.scale = object.scale;
  ASSERT_EQ(view->addObject(&object, "cell0"), 1);
  ASSERT_GT(view->addObject(&innerObject, "inner"), 0);
  ASSERT_GT(view->showObject("cell0"), 0);
  ASSERT_GT(view->showObject("inner"), 0);
  struct Side {
    int xDegrees, yDegrees;
  };
  const Side sides[] = {{0, 0}, {0, 90}, {0, 180}, {0, 270}, {90, 0}, {270, 0}, {30, 40}, {210, 220}};
  int counter = 0;
  for (const Side& side : sides) {
    view->setXRotation(side.xDegrees * 16);
    view->setYRotation(side.yDegrees * 16);
    const QImage image = savedFrame("side", counter, QStringLiteral("side%1.png").arg(counter, 4, 10, QLatin1Char('0')));
    ++counter;
    ASSERT_FALSE(image.isNull()) << "no image written";
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(hueOf(centre), QColor::fromRgbF(0.35, 0.5, 0.35).hueF(), 0.02)
        << "rotation (" << side.xDegrees << ", " << side.yDegrees << "): " << std::hex << centre;
    EXPECT_GT(qGreen(centre), 20) << "rotation (" << side.xDegrees << ", " << side.yDegrees << ")";
  }
}

TEST_F(RenderTest, PickAtTheCellsCentreReturnsTheCell) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  SurfacePoint far;
  far.x = far.y = 5e-6;
  far.extentX = far.extentY = far.extentZ = kH;
  CellDrawObject elsewhere({&far});
  elsewhere.scale = object.scale;
  int hits = -1;
  unsigned int name = 99;
  QObject::connect(view.get(), &DisplayWidget::obtainedHits, [&](int count, unsigned int* names) {
    hits = count;
    name = count > 0 ? names[count - 1] : 99;
  });
  view->pickDrawObjects({&elsewhere, &object}, kSide / 2, kSide / 2);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(name, 1u);
  view->pickDrawObjects({&elsewhere, &object}, 3, 3);
  EXPECT_EQ(hits, 0);
  // Two objects under the cursor: the first in the vector counts, even
  // when the second lies nearer the eye.
  SurfacePoint nearer;
  nearer.z = 1e-5;
  nearer.extentX = nearer.extentY = nearer.extentZ = kH;
  CellDrawObject front({&nearer});
  front.scale = object.scale;
  view->pickDrawObjects({&object, &front}, kSide / 2, kSide / 2);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(name, 0u);
  // Turned half round about y the cell is still under the cursor.
  view->setYRotation(180 * 16);
  view->pickDrawObjects({&elsewhere, &object}, kSide / 2, kSide / 2);
  EXPECT_EQ(name, 1u);
}

TEST_F(RenderTest, PickOfPointListsFindsTheCubeUnderTheCursor) {
  // Cube (-1, -1, -1) of edge 0.1 lies just left of and below the centre.
  SurfacePoint centre;
  centre.i = centre.j = centre.k = -1;
  SurfacePoint corner;
  corner.i = corner.j = 10;
  int hits = -1;
  unsigned int name = 99;
  QObject::connect(view.get(), &DisplayWidget::obtainedHits, [&](int count, unsigned int* names) {
    hits = count;
    name = count > 0 ? names[0] : 99;
  });
  view->pickPointObjects({{&corner}, {&centre}}, kSide / 2 - 5, kSide / 2 + 5);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(name, 1u);
  view->pickPointObjects({{&corner}, {&centre}}, kSide / 2 + 5, kSide / 2 - 5);
  EXPECT_EQ(hits, 0);
}

TEST_F(RenderTest, ImageOfAnUnknownObjectPrintsItsLineAndIsStillWritten) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  view->addObject(&object, "cell0");
  view->showObject("cell0");
  tes::test::DiagnosticCapture said;
  view->saveImageOfObjet("cell7", dir.filePath("single"), 7);
  EXPECT_EQ(said.lines(), QStringList{"error in saveImageOfObjet: object (cell7 | ) not drawn"});
  EXPECT_TRUE(QFile::exists(dir.filePath("single0007.png")));
  EXPECT_EQ(view->shownObjectCount(), 1);  // shown again afterwards

  // A known object: only it in the image, under the exact name.
  said.clear();
  view->saveImageOfObjet("cell0", dir.filePath("only.png"), -1);
  EXPECT_TRUE(said.lines().isEmpty());
  const QImage image = keep("only.png");
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(hueOf(image.pixel(image.width() / 2, image.height() / 2)), QColor::fromRgbF(0.35, 0.5, 0.35).hueF(),
              0.02);
}

TEST_F(RenderTest, ShadedSurfaceAndPlaneInImmediateMode) {
  view->immediateMode = true;
  auto* surface = new CellDONormals(cell, "", 1);
  surface->setScale(1.0 / (10 * kH));
  surface->buildSurface();
  auto* plane = new PlaneDrawObject(0, 0, 1, -2.5e-6, 1.0 / (10 * kH), 8.0);
  view->addDrawObject(surface, "cell0");
  view->addDrawObject(plane, "plane");
  view->showDrawObject("cell0");
  view->showDrawObject("plane");
  view->setXRotation(-20 * 16);
  view->setYRotation(30 * 16);
  const QImage image = savedFrame("surface", 0, "surface0000.png");
  ASSERT_FALSE(image.isNull());
  // Nothing to colour by: the low end of the muted scale, a grey blue.
  EXPECT_NEAR(hueOf(image.pixel(image.width() / 2, image.height() / 2)), QColor::fromRgbF(0.35, 0.35, 0.5).hueF(),
              0.02);
  EXPECT_EQ(view->removeDrawObjectsWithPrefix(""), 2);
}

TEST_F(RenderTest, KeysMoveTheSceneOnScreen) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  view->addObject(&object, "cell0");
  view->showObject("cell0");
  // Ten steps left: 1 scene unit, about a quarter of the view's width at the cell.
  for (int i = 0; i < 10; ++i) QTest::keyClick(view.get(), Qt::Key_Left);
  const QImage image = savedFrame("moved", -1, "moved");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2) & 0xffffff, 0u);
  EXPECT_NE(image.pixel(image.width() / 2 - image.width() / 4, image.height() / 2) & 0xffffff, 0u);
}

TEST_F(RenderTest, ScaleBarIsDrawnOverTheSceneAtTheLowerLeftCorner) {
  CellDrawObject object(points);
  object.scale = 1.0 / (10 * kH);
  view->addObject(&object, "cell0");
  view->showObject("cell0");
  // One scene unit at the origin: 400 / 2 / 15 pixels, so a bar of 133.3
  // pixels from x = 15 to 148.3, 15 pixels above the bottom edge.
  view->setScaleBar(0, 0, 0, 1, 0, 0);
  view->updateGL();
  const QImage image = savedFrame("bar.png", -1, "bar.png");
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), QSize(kSide, kSide));
  const QRgb barColour = QColor::fromRgbF(0.8, 0.35, 0.35).rgb();
  auto isBar = [&](int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return std::abs(qRed(pixel) - qRed(barColour)) <= 2 && std::abs(qGreen(pixel) - qGreen(barColour)) <= 2 &&
           std::abs(qBlue(pixel) - qBlue(barColour)) <= 2;
  };
  // Pixel row 15 counted from the bottom, in its full colour.
  const int barRow = kSide - 1 - 15;
  ASSERT_TRUE(isBar(80, barRow)) << "no bar on row " << barRow << ": " << [&] {
    std::string column;
    for (int row = kSide - 20; row < kSide - 10; ++row)
      column += QString::number(image.pixel(80, row) & 0xffffff, 16).toStdString() + " ";
    return column;
  }();
  for (int x = 16; x <= 147; ++x) EXPECT_TRUE(isBar(x, barRow)) << x;
  for (int x : {12, 151, 200, 300}) EXPECT_EQ(image.pixel(x, barRow) & 0xffffff, 0u) << x;
  for (int row : {barRow - 1, barRow + 1}) EXPECT_EQ(image.pixel(80, row) & 0xffffff, 0u) << row;
  // The scene is still there.
  EXPECT_NE(image.pixel(kSide / 2, kSide / 2) & 0xffffff, 0u);
}

}  // namespace
}  // namespace Tessura
