// Pictures of the model summary as the user sees it, saved beside the test
// program for a look by eye.
#include "modeler/summary/model_summary.h"

#include "modeler/tests/summary_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

QString screenshotPath(const QString& name) { return QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(name); }

// The example model A + B <-> C with its membrane molecule R, opened from a copy.
class SummaryScreenshots : public tes::test::SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    const QString copy = QDir(model.dirPath()).filePath(QStringLiteral("abc_model.dbf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/abc_model.dbf"), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    db().close();
    db().openDbFile(copy);
    ASSERT_TRUE(db().isOpen());
    ASSERT_TRUE(db().modSetInfo(0, "ABC binding"));
    ASSERT_TRUE(db().modSetInfo(1, "<p>A and B bind to <b>C</b>; R sits in the membrane.</p>"));
  }
};

TEST_F(SummaryScreenshots, TheExampleModelWithAndWithoutAFilter) {
  ModelSummary& page = summary();
  page.resize(1216, 905);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  page.refresh();
  QTest::qWait(50);  // the layout settles as it would on screen
  EXPECT_EQ(group(0)->text(), "Molecule [num: 3]");
  ASSERT_TRUE(page.grab().save(screenshotPath("netwright_model_summary.png")));

  page.findChild<QToolButton*>("toolButton_filterControl")->click();
  page.findChild<QComboBox*>("comboBox_filterType")->setCurrentIndex(1);
  page.findChild<QPushButton*>("pushButton_applyFiltering")->click();
  page.findChild<QPushButton*>("pushButton_editControl")->click();
  ASSERT_TRUE(page.isFilterActive());
  QTest::qWait(50);
  ASSERT_TRUE(page.grab().save(screenshotPath("netwright_model_summary_filtered.png")));
}

}  // namespace
