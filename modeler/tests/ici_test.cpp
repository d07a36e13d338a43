// The iconImage statements of the model database.
#include "modeldb/db/tes_db_sqlite_model.h"

#include "common/testsupport/diagnostic_capture.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using IconImageTest = tes::test::ModelDbTest;

// A pattern every pixel of which differs from its neighbours, with
// transparency, so that any loss in the round trip shows.
QPixmap pattern(const QSize& size, int seed) {
  // Gives each pixel its own mix of channels: with seed 1, pixel (0,0) is (1,1,1) at alpha 128 and
  // its right neighbour (14,1,1) at alpha 255. A swapped axis, a lost alpha channel or another
  // seed's image therefore compares unequal.
  QImage image(size, QImage::Format_ARGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgba((x * 13 + seed) % 256, (y * 29 + seed) % 256, (x * y + seed) % 256,
                                 (x + y) % 2 ? 255 : 128));
  return QPixmap::fromImage(image);
}

// QImage's comparison also looks at the format, and a pixmap may hand back a different one than it
// was made from, so both sides are brought to ARGB32 before they are compared.
QImage argb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// The rows as stored: id, type, size text and the image decoded from the bytes.
struct StoredIcon {
  QString orvixId, tesType, size;
  QImage image;
};

// Reads the table with plain SQL instead of iciGetPixmap, so a mistake shared by writing and
// reading can't hide. Ordering by rowid gives the rows in the order of insertion, which the
// indexes in the tests rely on.
QList<StoredIcon> storedIcons(tes::test::TempModelDb& model) {
  QList<StoredIcon> icons;
  QSqlQuery query(model.db().connection());
  // A failed query leaves the list empty, and the caller's check of its size then stops the test
  // before it indexes into it.
  EXPECT_TRUE(query.exec("select orvixId, tesType, size, imageData from iconImage order by rowid"));
  while (query.next())
    icons.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                  QImage::fromData(query.value(3).toByteArray(), "PNG").convertToFormat(QImage::Format_ARGB32)});
  return icons;
}

TEST_F(IconImageTest, InsertStoresPngBytesUnderTheSizeText) {
  // Both pixmaps go in under one id and type, so only the size text tells their rows apart.
  const QPixmap small = pattern(QSize(20, 15), 1);
  const QPixmap large = pattern(QSize(40, 30), 2);
  ASSERT_TRUE(db().iciInsert("mol-000001", "mol", QSize(20, 15), small));
  ASSERT_TRUE(db().iciInsert("mol-000001", "mol", QSize(40, 30), large));
  // An id with a quote goes in as it is.
  ASSERT_TRUE(db().iciInsert("cpx-'1", "cpx", QSize(80, 60), small));

  const QList<StoredIcon> icons = storedIcons(model);
  ASSERT_EQ(icons.size(), 3);
  EXPECT_EQ(icons[0].orvixId, "mol-000001");
  EXPECT_EQ(icons[0].tesType, "mol");
  EXPECT_EQ(icons[0].size, "20x15");
  EXPECT_EQ(icons[0].image, argb(small));
  EXPECT_EQ(icons[1].size, "40x30");
  EXPECT_EQ(icons[1].image, argb(large));
  // The size text is the one given, not the pixmap's own.
  EXPECT_EQ(icons[2].orvixId, "cpx-'1");
  EXPECT_EQ(icons[2].size, "80x60");

  EXPECT_EQ(argb(db().iciGetPixmap("mol-000001", "mol", QSize(20, 15))), argb(small));
  EXPECT_EQ(argb(db().iciGetPixmap("mol-000001", "mol", QSize(40, 30))), argb(large));
  // The pixmap comes back at its own 20x15, not scaled to the 80x60 it was asked for by.
  EXPECT_EQ(argb(db().iciGetPixmap("cpx-'1", "cpx", QSize(80, 60))), argb(small));
}

TEST_F(IconImageTest, GetPixmapReportsMissingAndDuplicateRows) {
  const QPixmap first = pattern(QSize(20, 15), 3);
  ASSERT_TRUE(db().iciInsert("mol-000001", "mol", QSize(20, 15), first));
  // A second row under the same id, type and size is accepted; the different seed shows which of
  // the two the lookup returns.
  ASSERT_TRUE(db().iciInsert("mol-000001", "mol", QSize(20, 15), pattern(QSize(20, 15), 4)));
  {
    // This capture ends with its block, before the next one begins.
    tes::test::DiagnosticCapture capture;
    EXPECT_EQ(argb(db().iciGetPixmap("mol-000001", "mol", QSize(20, 15))), argb(first));
    EXPECT_EQ(capture.lines(), QStringList{"Error found in QPixmap TesDbSqliteModel::iciGetPixmap: 1"});
  }
  tes::test::DiagnosticCapture capture;
  // Each case differs from the stored key in one part only: the type, then the size, then the id.
  // A lookup that ignored that part would find a row.
  for (const auto& [id, type, size] : {std::tuple<QString, QString, QSize>{"mol-000001", "cpx", QSize(20, 15)},
                                       {"mol-000001", "mol", QSize(40, 30)},
                                       {"mol-000002", "mol", QSize(20, 15)}}) {
    // One capture serves all three cases, so the lines of the case before must go first.
    capture.clear();
    EXPECT_TRUE(db().iciGetPixmap(id, type, size).isNull());
    const QString statement = "select imageData from iconImage where  orvixId = ? and tesType = ? and size = ?";
    EXPECT_EQ(capture.lines(),
              (QStringList{"Error found in QPixmap TesDbSqliteModel::iciGetPixmap: 2", statement, statement}));
  }
}

TEST_F(IconImageTest, DeleteRemovesEverySizeOfTheIdAndType) {
  // Nine rows, three for each key. The two neighbours share only the id or only the type with the
  // deleted key, so a delete that matched on one of them alone would lower their counts of 3.
  for (const QSize& size : {QSize(20, 15), QSize(40, 30), QSize(80, 60)}) {
    ASSERT_TRUE(db().iciInsert("cps-000001", "cpa", size, pattern(size, 5)));
    ASSERT_TRUE(db().iciInsert("cps-000001", "cpx", size, pattern(size, 6)));
    ASSERT_TRUE(db().iciInsert("cps-000002", "cpa", size, pattern(size, 7)));
  }
  EXPECT_TRUE(db().iciDelete("cps-000001", "cpa"));
  EXPECT_EQ(model.query("select orvixId, tesType, count(*) from iconImage group by orvixId, tesType"),
            (QList<QStringList>{{"cps-000001", "cpx", "3"}, {"cps-000002", "cpa", "3"}}));
  // Nothing to delete is no failure.
  EXPECT_TRUE(db().iciDelete("cps-000009", "cpa"));
}

TEST_F(IconImageTest, FailuresAreReportedAndAnswerNeutrally) {
  // Without the table each statement fails while the connection stays open.
  ASSERT_TRUE(model.exec("drop table iconImage"));
  tes::test::DiagnosticCapture capture;
  EXPECT_FALSE(db().iciInsert("mol-000001", "mol", QSize(20, 15), pattern(QSize(20, 15), 8)));
  const QString insert = "INSERT INTO iconImage (orvixId, tesType, size, imageData) VALUES (?, ?, ?, ?)";
  // Stops here if a line is missing, since the checks below index into the list.
  ASSERT_EQ(capture.lines().size(), 3) << capture.text().toStdString();
  EXPECT_EQ(capture.lines()[0], insert);
  EXPECT_EQ(capture.lines()[1], "Error during query: " + insert);
  EXPECT_TRUE(capture.lines()[2].contains("no such table: iconImage")) << capture.lines()[2].toStdString();

  capture.clear();
  EXPECT_TRUE(db().iciGetPixmap("mol-000001", "mol", QSize(20, 15)).isNull());
  // Two lines here against three for the insert, which also reports the bare statement first.
  ASSERT_EQ(capture.lines().size(), 2) << capture.text().toStdString();
  EXPECT_EQ(capture.lines()[0],
            "Error during query: select imageData from iconImage where  orvixId = ? and tesType = ? and size = ?");

  capture.clear();
  EXPECT_FALSE(db().iciDelete("mol-000001", "mol"));
  EXPECT_TRUE(capture.containsPrefix("Error during query: Delete from iconImage where \torvixId = ? \tand tesType = ? "));
}

}  // namespace
