#include "modeler/shell/tes_stored_icons.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/tests/settings_sandbox.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// A molecule drawn as one 120 x 50 box (as the entity classes store it).
QString boxMolecule(const QString& id) {
  return QStringLiteral(
             "<!DOCTYPE doc>\n<schema><mol orvixId=\"%1\" posIndex=\"0\" sdcType=\"2\"><boundingRect x=\"-7\" y=\"3\" "
             "w=\"120\" h=\"50\"/><mcp orvixId=\"mcp-000001\" posIndex=\"0\" sdcType=\"1\">"
             "<boundingRect x=\"0\" y=\"0\" w=\"120\" h=\"50\"/></mcp></mol></schema>\n")
      .arg(id);
}

// The rectangle of pixels that are not fully transparent; null when none.
QRect paintedArea(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QRect area;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) != 0) area |= QRect(x, y, 1, 1);
  return area;
}

class StoredIcons : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    previousDb_ = Tes::dbModel;
    Tes::dbModel = &db();
  }
  void TearDown() override { Tes::dbModel = previousDb_; }

  // (orvixId, tesType) -> the size texts of its rows.
  QMap<QPair<QString, QString>, QStringList> iconRows() {
    QMap<QPair<QString, QString>, QStringList> rows;
    for (const QStringList& row : model.query("select orvixId, tesType, size from iconImage order by rowid"))
      rows[qMakePair(row[0], row[1])] << row[2];
    return rows;
  }
  QImage storedImage(const QString& id, const QString& tag, const QString& size) {
    QSqlQuery select(db().connection());
    select.prepare("select imageData from iconImage where orvixId = ? and tesType = ? and size = ?");
    select.addBindValue(id);
    select.addBindValue(tag);
    select.addBindValue(size);
    if (!select.exec() || !select.next()) return QImage();
    return QImage::fromData(select.value(0).toByteArray(), "PNG");
  }

  tes::test::SettingsSandbox settings;

 private:
  TesDbSqliteModel* previousDb_ = nullptr;
};

TEST_F(StoredIcons, TypeTagsNameTheThreeDrawnKinds) {
  EXPECT_EQ(getIconTypeTag(2), "mol");
  EXPECT_EQ(getIconTypeTag(4), "cpx");
  EXPECT_EQ(getIconTypeTag(13), "cpa");
  for (int other : {0, 3, 6, 14, 15, -1}) EXPECT_EQ(getIconTypeTag(other), "") << other;
}

// A refresh leaves a row of each drawn size per entity, drawn anew: a row
// of those sizes from before takes the picture, its duplicate too (each
// keeps the rest of the row), and a size no row had is added; a row of a
// size the program does not draw stays as stored. A refresh whose pictures
// are drawn as stored writes no row.
TEST_F(StoredIcons, RefreshDrawsEveryRowOfTheDrawnSizesPerEntityAndKeepsOtherSizes) {
  ASSERT_TRUE(tes::test::writeReceptorModel(db()));
  const QString firstMol = db().molGetList().first().first();
  ASSERT_TRUE(model.exec("insert into iconImage (orvixId, tesType, size) values ('" + firstMol + "', 'mol', '20x15')"));
  ASSERT_TRUE(model.exec("insert into iconImage (orvixId, tesType, size) values ('" + firstMol + "', 'mol', '20x15')"));
  // A picture drawn elsewhere at a size this program does not draw.
  QByteArray picture;
  QBuffer buffer(&picture);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  QImage nine(9, 9, QImage::Format_ARGB32);
  nine.fill(Qt::red);
  ASSERT_TRUE(nine.save(&buffer, "PNG"));
  ASSERT_TRUE(model.exec("insert into iconImage (orvixId, tesType, size, imageData) values ('" + firstMol +
                         "', 'mol', '9x9', x'" + picture.toHex() + "')"));

  const auto rowsWritten = [this] {
    QSqlQuery changes("select total_changes()", db().connection());
    return changes.next() ? changes.value(0).toLongLong() : -1;
  };
  refreshAllIcons(&db());
  const qint64 afterFirst = rowsWritten();
  refreshAllIcons(&db());
  EXPECT_EQ(rowsWritten(), afterFirst);

  std::set<QPair<QString, QString>> expected;
  for (const QStringList& row : db().molGetList()) expected.insert({row[0], "mol"});
  for (const QStringList& row : db().cpxGetList()) expected.insert({row[0], "cpx"});
  for (const QStringList& row : db().cpaGetList()) expected.insert({row[0], "cpa"});
  ASSERT_GE(expected.size(), 3u);

  const auto rows = iconRows();
  EXPECT_EQ(size_t(rows.size()), expected.size());
  for (const auto& entity : expected) {
    const QStringList drawn = entity.first == firstMol && entity.second == "mol"
                                  ? QStringList{"20x15", "20x15", "9x9", "40x30", "80x60"}
                                  : QStringList{"20x15", "40x30", "80x60"};
    EXPECT_EQ(rows.value(entity), drawn)
        << entity.first.toStdString() << " " << entity.second.toStdString();
    for (const QSize& size : {QSize(20, 15), QSize(40, 30), QSize(80, 60)}) {
      const QString text = QString::number(size.width()) + "x" + QString::number(size.height());
      EXPECT_EQ(storedImage(entity.first, entity.second, text).size(), size) << entity.first.toStdString();
    }
  }
  EXPECT_EQ(model.query("select count(*), count(distinct imageData) from iconImage where orvixId = '" + firstMol +
                        "' and tesType = 'mol' and size = '20x15'"),
            (QList<QStringList>{{"2", "1"}}));
  EXPECT_EQ(model.query("select hex(imageData) from iconImage where size = '9x9'"),
            QList<QStringList>{QStringList{QString::fromLatin1(picture.toHex().toUpper())}});
}

// An icon is derived from its entity's drawing: a row of a drawn size whose
// bytes are no picture (written by another program, or damaged) is drawn
// anew like any other; a row of another size stays as stored, whole, its
// bytes a picture or not.
TEST_F(StoredIcons, ARowWhoseBytesAreNoPictureIsDrawnAnewAndOtherSizesStayAsStored) {
  ASSERT_TRUE(tes::test::writeReceptorModel(db()));
  const QString mol = db().molGetList().first().first();
  const QByteArray cutShort = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
  QSqlQuery insert(db().connection());
  ASSERT_TRUE(insert.prepare("insert into iconImage (orvixId, tesType, size, imageData) values (?, 'mol', ?, ?)"));
  for (const auto& [size, bytes] :
       {std::pair<QString, QVariant>{"20x15", cutShort}, {"40x30", QString("no picture")}, {"80x60", QVariant()},
        {"160x120", QString("no picture")}, {"160x120", cutShort}}) {
    insert.addBindValue(mol);
    insert.addBindValue(size);
    insert.addBindValue(bytes);
    ASSERT_TRUE(insert.exec());
  }
  const QString otherSize = "select rowid, orvixId, tesType, size, hex(imageData), typeof(imageData) from iconImage "
                            "where size = '160x120' order by rowid";
  const QList<QStringList> stored = model.query(otherSize);
  ASSERT_EQ(stored.size(), 2);

  refreshAllIcons(&db());
  refreshAllIcons(&db());

  EXPECT_EQ(model.query(otherSize), stored);
  EXPECT_EQ(model.query("select size from iconImage where orvixId = '" + mol + "' and tesType = 'mol' and size <> "
                        "'160x120' order by size"),
            (QList<QStringList>{{"20x15"}, {"40x30"}, {"80x60"}}));
  for (const QSize& size : {QSize(20, 15), QSize(40, 30), QSize(80, 60)})
    EXPECT_EQ(storedImage(mol, "mol", QString::number(size.width()) + "x" + QString::number(size.height())).size(),
              size);
}

TEST_F(StoredIcons, TheStoredPictureIsTheDrawingCentredWithAMarginOnTransparency) {
  ASSERT_TRUE(model.exec("insert into mol (orvixId, graphicsInfo) values ('mol-000001', '" + boxMolecule("mol-000001") +
                         "')"));
  ASSERT_TRUE(model.exec("insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000001', 'mol-000001', '0')"));
  ASSERT_TRUE(model.exec("insert into mol (orvixId, graphicsInfo) values ('mol-000002', 'not a drawing')"));
  ASSERT_TRUE(regenerateIconImages("mol-000001", 2, &db()));
  ASSERT_TRUE(regenerateIconImages("mol-000002", 2, &db()));

  // The box with its 1-unit pen spans 121 x 51; with a margin of a tenth
  // 133.1 x 56.1, heightened to 4:3, so 80 px stand for 133.1 units at every
  // stored size: the box covers 72.73 x 30.66 px of 80 x 60, centred.
  for (int scale : {1, 2, 4}) {
    SCOPED_TRACE(scale);
    const QSize size(20 * scale, 15 * scale);
    const QImage image =
        storedImage("mol-000001", "mol", QString::number(size.width()) + "x" + QString::number(size.height()));
    ASSERT_EQ(image.size(), size);
    const double k = scale / 4.0;
    const QRectF expected(3.64 * k, 14.67 * k, 72.73 * k, 30.66 * k);
    const QRect area = paintedArea(image);
    ASSERT_FALSE(area.isNull());
    // Outlines are one device pixel wide at any scale, and antialiased.
    EXPECT_NEAR(area.left(), expected.left(), 1.5);
    EXPECT_NEAR(area.right() + 1, expected.right(), 1.5);
    EXPECT_NEAR(area.top(), expected.top(), 1.5);
    EXPECT_NEAR(area.bottom() + 1, expected.bottom(), 1.5);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // A molecule that cannot be drawn is stored as a transparent picture.
    const QImage blank =
        storedImage("mol-000002", "mol", QString::number(size.width()) + "x" + QString::number(size.height()));
    ASSERT_EQ(blank.size(), size);
    EXPECT_TRUE(paintedArea(blank).isNull());
  }
}

TEST_F(StoredIcons, OtherTypesAndEmptyModelsStoreNothing) {
  ASSERT_TRUE(model.exec("insert into mol (orvixId) values ('mol-000001')"));
  EXPECT_FALSE(regenerateIconImages("mol-000001", 3, &db()));
  EXPECT_TRUE(renderIconPixmap("mol-000001", 3, QSize(20, 15), &db()).isNull());
  EXPECT_EQ(model.rowCount("iconImage"), 0);
  ASSERT_TRUE(model.exec("delete from mol"));

  tes::test::DiagnosticCapture capture;
  refreshAllIcons(&db());
  EXPECT_EQ(model.rowCount("iconImage"), 0);
  EXPECT_TRUE(capture.lines().isEmpty()) << capture.text().toStdString();
  // The refresh's transaction was committed: a new one can begin.
  EXPECT_TRUE(db().transaction());
  EXPECT_TRUE(db().commit());
}

}  // namespace
