#include "modeler/app/tes.h"
#include "modeler/app/tes_item_icon_delegate.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/shell/tes_modeler_settings.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/settings_sandbox.h"
#include "common/testsupport/scripted_prompter.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using tes::test::SettingsSandbox;

// Graphics information as the entity classes store it: the entity element
// under the root, its bounding box first. The molecule mol-000001 has one
// component that fills the box; a complex holds that molecule alone.
QString molElement(int w, int h, int x, int y) {
  return QStringLiteral(
             "<mol orvixId=\"mol-000001\" posIndex=\"0\" sdcType=\"2\"><boundingRect x=\"%3\" y=\"%4\" "
             "w=\"%1\" h=\"%2\"/><mcp orvixId=\"mcp-000001\" posIndex=\"0\" sdcType=\"1\">"
             "<boundingRect x=\"0\" y=\"0\" w=\"%1\" h=\"%2\"/></mcp></mol>")
      .arg(w)
      .arg(h)
      .arg(x)
      .arg(y);
}
QString graphicsInfo(const QString& tag, const QString& id, int w, int h) {
  if (tag == QLatin1String("mol")) return "<!DOCTYPE doc>\n<schema>" + molElement(w, h, -7, 3) + "</schema>\n";
  return QStringLiteral("<!DOCTYPE doc>\n<schema><cpx orvixId=\"%1\" sdcType=\"4\"><boundingRect x=\"-7\" y=\"3\" "
                        "w=\"%2\" h=\"%3\"/>")
             .arg(id)
             .arg(w)
             .arg(h) +
         molElement(w, h, 0, 0) + "</cpx></schema>\n";
}

// The rectangle covered by pixels that are not white; null when there are none.
QRect drawnArea(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) area |= QRect(x, y, 1, 1);
  return area;
}

// Each edge of the drawn pixels lies within a pixel of the expected edge.
void expectDrawnAround(const QPixmap& pixmap, const QRectF& expected) {
  const QRect area = drawnArea(pixmap);
  ASSERT_FALSE(area.isNull());
  EXPECT_NEAR(area.left(), expected.left(), 1.0);
  EXPECT_NEAR(area.right() + 1, expected.right(), 1.0);
  EXPECT_NEAR(area.top(), expected.top(), 1.0);
  EXPECT_NEAR(area.bottom() + 1, expected.bottom(), 1.0);
}

class EntityIconTest : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    previousDb_ = Tes::dbModel;
    Tes::dbModel = &db();
    Tes::clearIconCache();
    // A molecule 120 x 50, a complex 60 x 60 and an alias of the complex.
    ASSERT_TRUE(model.exec("insert into mol (orvixId, graphicsInfo) values ('mol-000001', '" +
                           graphicsInfo("mol", "mol-000001", 120, 50) + "')"));
    ASSERT_TRUE(model.exec("insert into cpx (orvixId, graphicsInfo) values ('cpx-000001', '" +
                           graphicsInfo("cpx", "cpx-000001", 60, 60) + "')"));
    ASSERT_TRUE(model.exec(
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cps-000001', 'A', 'cpx-000001')"));
    ASSERT_TRUE(model.exec("insert into mol (orvixId, graphicsInfo) values ('mol-000002', '')"));
    ASSERT_TRUE(model.exec("insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000001', 'mol-000001', '0')"));
  }
  void TearDown() override {
    Tes::clearIconCache();
    Tes::dbModel = previousDb_;
  }

  SettingsSandbox settings;

 private:
  TesDbSqliteModel* previousDb_ = nullptr;
};

TEST_F(EntityIconTest, TheSizeSettingChoosesTheDefaultIconSize) {
  struct Case {
    QVariant sizeType;
    QVariant storedSize;
    QSize expected;
    bool named;  // a stored code the setting does not have: named in a box, the default used
  };
  const Case cases[] = {
      {QVariant(), QVariant(), QSize(20, 15), false},
      {0, QVariant(), QSize(20, 15), false},
      {1, QVariant(), QSize(40, 30), false},
      {2, QVariant(), QSize(80, 60), false},
      {3, QVariant(), QSize(20, 15), false},
      {3, QSize(64, 48), QSize(64, 48), false},
      {4, QSize(64, 48), QSize(20, 15), true},
      {-1, QVariant(), QSize(20, 15), true},
  };
  for (const Case& c : cases) {
    SettingsSandbox fresh;
    if (c.sizeType.isValid()) SettingsSandbox::setModelerSetting("IconSizeType", c.sizeType);
    if (c.storedSize.isValid()) SettingsSandbox::setModelerSetting("IconSize", c.storedSize);
    tes::test::DiagnosticCapture capture;
    tes::test::ScriptedPrompter prompter;
    EXPECT_EQ(Tes::getIconSize(), c.expected) << c.sizeType.toString().toStdString();
    EXPECT_EQ(capture.lines(), QStringList{});
    ASSERT_EQ(prompter.messages().size(), c.named ? 1 : 0);
    if (c.named) {
      EXPECT_TRUE(prompter.messages()[0].text.startsWith(
          "Netwright did not use its setting IconSizeType: \"" + c.sizeType.toString() + "\""));
    }
    // Rendering at a zero size gives the default size.
    Tes::clearIconCache();
    EXPECT_EQ(Tes::getIconPixmap("mol-000001", 2, false, QSize(0, 0)).size(), c.expected);
  }
}

TEST_F(EntityIconTest, LineSpaceIsTheSettingOrTen) {
  EXPECT_EQ(Tes::getLineSpace(), 10);
  SettingsSandbox::setModelerSetting("LineSpace", 4);
  EXPECT_EQ(Tes::getLineSpace(), 4);
  // Only the key with the program path counts.
  QSettings().setValue("LineSpace", 30);
  EXPECT_EQ(Tes::getLineSpace(), 4);
}

TEST_F(EntityIconTest, TheDrawingFillsTheIconWithAMarginKeepingItsShape) {
  SettingsSandbox::setModelerSetting("IconSizeType", 2);
  // The 120 x 50 box with its 1-unit pen spans 121 x 51; with the margin
  // 133.1 x 56.1, widened in height to the 4:3 icon: 80 px for 133.1 units.
  // The box is 72.73 px wide and 30.66 px high, centred in 80 x 60.
  const double scale = 80 / 133.1;
  expectDrawnAround(Tes::getIconPixmap("mol-000001", 2, false, QSize()),
                    QRectF(40 - 60.5 * scale, 30 - 25.5 * scale, 121 * scale, 51 * scale));
  // The 60 x 60 complex spans 61 x 61, 67.1 with the margin, widened to 4:3:
  // 60 px for 67.1 units, centred.
  const double cpxScale = 60 / 67.1;
  const QRectF square(40 - 30.5 * cpxScale, 30 - 30.5 * cpxScale, 61 * cpxScale, 61 * cpxScale);
  expectDrawnAround(Tes::getIconPixmap("cpx-000001", 4, false, QSize()), square);
  // The alias draws its complex.
  expectDrawnAround(Tes::getIconPixmap("cps-000001", 13, false, QSize()), square);
}

bool fullyTransparent(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

TEST_F(EntityIconTest, AnEntityWithoutDrawingGivesATransparentIconThatIsCached) {
  ASSERT_TRUE(model.exec("insert into mol (orvixId, graphicsInfo) values ('mol-000003', '<schema><mol')"));
  struct Case {
    const char* id;
    int type;
  };
  // Empty graphics information; text that does not parse; no row; a
  // complex id read as a molecule.
  const Case cases[] = {{"mol-000002", 2}, {"mol-000003", 2}, {"mol-000009", 2}, {"cpx-000001", 2}, {"cps-000009", 13}};
  for (const Case& c : cases) {
    const QPixmap pixmap = Tes::getIconPixmap(c.id, c.type, false, QSize());
    EXPECT_EQ(pixmap.size(), QSize(20, 15)) << c.id;
    EXPECT_TRUE(fullyTransparent(pixmap)) << c.id;
    EXPECT_EQ(Tes::iconCache.value(c.id).cacheKey(), pixmap.cacheKey()) << c.id;
  }
}

TEST_F(EntityIconTest, OnlyDefaultSizeIconsAreCachedAndOnlyRefreshReplacesThem) {
  SettingsSandbox::setModelerSetting("IconSizeType", 1);
  const QPixmap first = Tes::getIconPixmap("mol-000001", 2, false, QSize(0, 0));
  EXPECT_EQ(first.size(), QSize(40, 30));
  ASSERT_TRUE(Tes::iconCache.contains("mol-000001"));
  EXPECT_EQ(Tes::iconCache.value("mol-000001").cacheKey(), first.cacheKey());

  // Served from the cache: the very same pixmap. Asking explicitly for the
  // default size is served from the cache as well.
  EXPECT_EQ(Tes::getIconPixmap("mol-000001", 2, false, QSize(0, 0)).cacheKey(), first.cacheKey());
  EXPECT_EQ(Tes::getIconPixmap("mol-000001", 2, false, QSize(40, 30)).cacheKey(), first.cacheKey());

  // Another size renders each time and leaves the cache alone.
  const QPixmap big = Tes::getIconPixmap("mol-000001", 2, false, QSize(100, 50));
  EXPECT_EQ(big.size(), QSize(100, 50));
  EXPECT_NE(Tes::getIconPixmap("mol-000001", 2, false, QSize(100, 50)).cacheKey(), big.cacheKey());
  EXPECT_EQ(Tes::iconCache.value("mol-000001").cacheKey(), first.cacheKey());

  // Refresh always renders and replaces the entry.
  const QPixmap refreshed = Tes::getIconPixmap("mol-000001", 2, true, QSize(0, 0));
  EXPECT_NE(refreshed.cacheKey(), first.cacheKey());
  EXPECT_EQ(Tes::iconCache.value("mol-000001").cacheKey(), refreshed.cacheKey());

  // A new default size misses the cached entry and replaces it.
  SettingsSandbox::setModelerSetting("IconSizeType", 2);
  const QPixmap larger = Tes::getIconPixmap("mol-000001", 2, false, QSize(0, 0));
  EXPECT_EQ(larger.size(), QSize(80, 60));
  EXPECT_EQ(Tes::iconCache.value("mol-000001").cacheKey(), larger.cacheKey());
  EXPECT_EQ(Tes::iconCache.size(), 1);

  Tes::removeIconCache("mol-000001");
  EXPECT_FALSE(Tes::iconCache.contains("mol-000001"));
  QPixmap any(2, 2);
  Tes::insertIconCache("x", any);
  Tes::insertIconCache("y", any);
  EXPECT_EQ(Tes::iconCache.size(), 2);
  Tes::clearIconCache();
  EXPECT_TRUE(Tes::iconCache.isEmpty());
}

TEST_F(EntityIconTest, SetItemIconSetsTheIconAndGrowsShortRows) {
  SettingsSandbox::setModelerSetting("IconSizeType", 2);
  QStandardItemModel items(3, 1);
  QTableView view;
  view.verticalHeader()->setMinimumSectionSize(1);
  view.setModel(&items);
  view.setRowHeight(0, 20);
  view.setRowHeight(1, 100);
  view.setRowHeight(2, 20);

  for (int row = 0; row < 3; ++row) items.setItem(row, 0, new QStandardItem);
  Tes::setItemIcon(items.item(0, 0), "mol-000001", 2, &view, 0);
  Tes::setItemIcon(items.item(1, 0), "mol-000001", 2, &view, 1);
  Tes::setItemIcon(items.item(2, 0), "mol-000001", -1, &view, 2);

  EXPECT_EQ(view.rowHeight(0), 60);
  EXPECT_EQ(view.rowHeight(1), 100);
  EXPECT_EQ(view.rowHeight(2), 20);
  const QIcon icon = items.item(0, 0)->icon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(80, 60)});
  EXPECT_EQ(icon.pixmap(QSize(80, 60)).toImage(), Tes::iconCache.value("mol-000001").toImage());
  EXPECT_TRUE(items.item(2, 0)->icon().isNull());

  // Without a view only the icon is set.
  QStandardItem lone;
  Tes::setItemIcon(&lone, "cpx-000001", 4, nullptr, 0);
  EXPECT_FALSE(lone.icon().isNull());
}

TEST(TesItemIconDelegate, RowsAreAtLeastIconPlusLineSpaceHigh) {
  struct Case {
    QVariant hint;
    QSize expected;
  };
  const Case cases[] = {
      {QSize(50, 20), QSize(50, 40)},
      {QSize(50, 40), QSize(50, 40)},
      {QSize(50, 45), QSize(50, 45)},
  };
  TesItemIconDelegate delegate(QSize(40, 30), 10, nullptr);
  for (const Case& c : cases) {
    QStandardItemModel items(1, 1);
    items.setData(items.index(0, 0), c.hint, Qt::SizeHintRole);
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), items.index(0, 0)), c.expected);
  }
  // A plain text row takes the base width and the icon's height.
  QStandardItemModel items(1, 1);
  items.setData(items.index(0, 0), "mol");
  QStyledItemDelegate base;
  const QSize baseHint = base.sizeHint(QStyleOptionViewItem(), items.index(0, 0));
  ASSERT_LT(baseHint.height(), 40);
  EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), items.index(0, 0)), QSize(baseHint.width(), 40));
}

TEST_F(EntityIconTest, TheSideSceneCentresTheStoredBoxAndReplacesItsContent) {
  TesSceneSideWindow scene;
  EXPECT_EQ(scene.sceneRect(), QRectF(-100, -100, 200, 200));
  scene.loadMol("mol-000001", &db());
  ASSERT_EQ(scene.items().size(), 1);
  EXPECT_EQ(scene.itemsBoundingRect(), QRectF(-60, -25, 120, 50));
  scene.loadCpa("cps-000001", &db());
  ASSERT_EQ(scene.items().size(), 1);
  EXPECT_EQ(scene.itemsBoundingRect(), QRectF(-30, -30, 60, 60));
  scene.loadMol("mol-000002", &db());
  EXPECT_TRUE(scene.items().isEmpty());
  scene.loadCpx("cpx-000001", nullptr);
  EXPECT_TRUE(scene.items().isEmpty());
  EXPECT_EQ(scene.sceneRect(), QRectF(-100, -100, 200, 200));
}

}  // namespace
