// The two-dimensional slice window: threshold dial and legend labels, image
// files and their automatic names, the saving switches and help mode.
#include "tesSimulator/gui/slice/two_d_slice.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_slice.h"
#include "shot.h"
#include "tesSimulator/gui/slice/color_frame.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "stub_assistant.h"
#include "tesSimulator/gui/plots/help_launcher.h"

#include <QAction>
#include <QCoreApplication>
#include <QDial>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLCDNumber>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>

namespace Tessura {
namespace {

using test::FakeSlice;

// A 3 x 3 slice whose largest raw value is the given one.
void showWithLargest(TwoDSlice& window, FakeSlice& slice, double largest) {
  window.getPixWidget()->setQuantitySource(&slice.quantities);
  // The window weighs the slice it is given, then the pixel widget's own
  // values (from the quantities) once more: both hold the same values.
  for (std::size_t k = 0; k < slice.points.size(); ++k) {
    const double v = k == 4 ? largest : 0.0;
    slice.points[k]->rawValue = v;
    slice.quantities.value.insert(slice.elements[k].get(), v);
  }
  window.showSlice(slice.pointList(), slice.pointList(), {QStringLiteral("A")}, nullptr, 0, 0, 1, 3, 2.0);
}

TEST(TwoDSlice, DialAndWeightSetTheLegendLabels) {
  struct Case {
    double largest;
    int dial;
    QString low, high;
  };
  const Case cases[] = {
      {2.5, 500, QStringLiteral("0.0025"), QStringLiteral("2.5")},
      {2.5, 1000, QStringLiteral("0.005"), QStringLiteral("5")},
      {1.0, 500, QStringLiteral("0"), QStringLiteral("0")},  // weight 2
      {0.0, 500, QStringLiteral("0"), QStringLiteral("0")},  // no value: weight 2 too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest);
    TwoDSlice window;
    FakeSlice slice(3, 3);
    window.thresholdDial->setValue(c.dial);
    showWithLargest(window, slice, c.largest);
    EXPECT_EQ(window.lowLabel->text(), c.low);
    EXPECT_EQ(window.highLabel->text(), c.high);
    const double weight = c.largest > 1.0 ? 2.0 * c.largest : 2.0;
    EXPECT_DOUBLE_EQ(window.sliceWeight, weight);
    EXPECT_DOUBLE_EQ(window.getPixWidget()->threshold, c.dial * 0.001 * weight);
    EXPECT_DOUBLE_EQ(window.legend->colorFinish, weight == 2.0 ? 0.001 : 1.0);
  }
}

TEST(TwoDSlice, LcdShowsTheDialInThousandths) {
  TwoDSlice window;
  EXPECT_DOUBLE_EQ(window.lcd->value(), 0.5);
  window.thresholdDial->setValue(1000);
  EXPECT_DOUBLE_EQ(window.lcd->value(), 1.0);
}

// The read-out as the user sees it: every dark (digit) column of the LCD
// lies clearly inside its frame, for the widest readings the dial gives.
TEST(TwoDSlice, LcdShowsThreeDecimalsClearOfItsFrame) {
  TwoDSlice window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Reading {
    int dial;
    int places;  // "0.925": the point takes a place of its own
  };
  for (const auto [dial, places] : {Reading{925, 5}, Reading{1, 5}, Reading{500, 3}}) {
    window.thresholdDial->setValue(dial);
    QCoreApplication::processEvents();
    const QImage image = test::saveShot(*window.lcd, QStringLiteral("threshold_lcd_%1").arg(dial));
    const int frame = window.lcd->frameWidth();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = frame; y < image.height() - frame; ++y) {
        if (qGray(image.pixel(x, y)) < 80) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    ASSERT_GE(first, 0) << "no digits drawn for " << dial;
    // A quarter of a digit's place between the digits and the frame.
    const int clearance = static_cast<int>(std::ceil((last - first + 1) / (4.0 * places)));
    EXPECT_GE(first, frame + clearance) << dial;
    EXPECT_LE(last, image.width() - 1 - frame - clearance) << dial;
    // Every place at least as wide as a letter of the window.
    EXPECT_GE(last - first, (places - 1) * window.fontMetrics().averageCharWidth()) << dial;
  }
}

TEST(TwoDSlice, ParameterBarNamesTheSlice) {
  TwoDSlice window;
  FakeSlice slice(3, 3);
  showWithLargest(window, slice, 4.0);
  ASSERT_NE(window.parameterBar, nullptr);
  QStringList texts;
  for (QAction* a : window.parameterBar->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Name: A"), QStringLiteral("Species Type: Molecules"),
                                QStringLiteral("Orientation: XY"), QStringLiteral("Exclusion Mode: Exclude None"),
                                QStringLiteral("View Mode: Volume Amount")}));
  // The first slice leaves the region text bare; later ones reset it.
  EXPECT_EQ(window.regionConcentrationLabel->text(), QStringLiteral("Region Concentration: "));
  showWithLargest(window, slice, 4.0);
  EXPECT_EQ(window.regionConcentrationLabel->text(), QStringLiteral("Region Concentration: 0 -/-"));
}

TEST(TwoDSlice, SaveImageDropsEverythingFromPng) {
  tes::test::ScriptedPrompter prompter;
  QTemporaryDir dir;
  TwoDSlice window;
  FakeSlice slice(3, 3);
  showWithLargest(window, slice, 4.0);
  const std::pair<QString, QString> cases[] = {{QStringLiteral("a.png.png"), QStringLiteral("a")},
                                               {QStringLiteral("b"), QStringLiteral("b")}};
  for (const auto& [name, written] : cases) {
    EXPECT_TRUE(window.saveImage(dir.filePath(name)));
    QImageReader reader(dir.filePath(written));
    EXPECT_EQ(reader.format(), QByteArray("png")) << written.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(name)) && name != written);
  }
  EXPECT_TRUE(prompter.messages().isEmpty());
  // A file that cannot be written is reported, not passed over.
  EXPECT_FALSE(window.saveImage(dir.filePath(QStringLiteral("missing/c.png"))));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("The image could not be written to \"%1\".").arg(dir.filePath(QStringLiteral("missing/c"))));
}

TEST(TwoDSlice, AutoSaveNamesAreDistinctPerTime) {
  const std::pair<double, QString> cases[] = {
      {5.0, QStringLiteral("out0005")},       {12.5, QStringLiteral("out0012-5")}, {250.0, QStringLiteral("out0250")},
      {1500.0, QStringLiteral("out1500")},    {0.5, QStringLiteral("out0000-5")},  {1e6, QStringLiteral("out1e+06")},
      {1000001.0, QStringLiteral("out1000001")}, {1.5e6, QStringLiteral("out1-5e+06")},
      {12.5000001, QStringLiteral("out0012-5000001")}, {123456.7, QStringLiteral("out123456-7")},
  };
  for (const auto& [t, name] : cases)
    EXPECT_EQ(TwoDSlice::autoSaveName(QStringLiteral("out.png"), t), name) << t;
}

TEST(TwoDSlice, AutomaticSavingNeedsALocation) {
  tes::test::ScriptedPrompter prompter;
  QTemporaryDir dir;
  TwoDSlice window;
  prompter.answerFiles({QString()});
  window.autoSaveAction->trigger();
  EXPECT_FALSE(window.isAutoSaving());
  EXPECT_EQ(window.autoSaveAction->text(), QStringLiteral("automatic image saving is ... off"));
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].caption, QStringLiteral("Where would you like to save the images?"));
  EXPECT_EQ(prompter.fileRequests()[0].filter, QStringLiteral("Images (*.png)"));

  prompter.answerFiles({dir.filePath(QStringLiteral("cell.png"))});
  window.autoSaveAction->trigger();
  EXPECT_TRUE(window.isAutoSaving());
  EXPECT_EQ(window.autoSaveAction->text(), QStringLiteral("automatic image saving is ... on"));
  FakeSlice slice(3, 3);
  showWithLargest(window, slice, 4.0);
  window.autoSaveImage(12.5);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cell0012-5"))));
  window.autoSaveAction->trigger();
  EXPECT_FALSE(window.isAutoSaving());
}

TEST(TwoDSlice, SeriesSwitchesToggleTheirTexts) {
  TwoDSlice window;
  window.lineSavingAction->trigger();
  EXPECT_EQ(window.lineSavingAction->text(), QStringLiteral("Line saving is ... On"));
  EXPECT_TRUE(window.getPixWidget()->lineSavingOn);
  window.lineSavingAction->trigger();
  EXPECT_EQ(window.lineSavingAction->text(), QStringLiteral("Line saving is ... Off"));
  EXPECT_FALSE(window.getPixWidget()->lineSavingOn);
  window.regionSavingAction->trigger();
  EXPECT_EQ(window.regionSavingAction->text(), QStringLiteral("Region saving is ... On"));
  EXPECT_TRUE(window.getPixWidget()->regionSavingOn);
}

TEST(TwoDSlice, DialLimitsAreClampedWithAMessage) {
  tes::test::ScriptedPrompter prompter;
  TwoDSlice window;
  QMetaObject::invokeMethod(&window, "setDialMin", Q_ARG(int, 1000));
  EXPECT_TRUE(prompter.messages().isEmpty());
  QMetaObject::invokeMethod(&window, "setDialMin", Q_ARG(int, 1001));
  EXPECT_EQ(window.thresholdDial->minimum(), 1000);
  QMetaObject::invokeMethod(&window, "setDialMax", Q_ARG(int, 10));
  EXPECT_EQ(window.thresholdDial->maximum(), 1000);
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("Setting the minimum to be >= to the maximum is not allowed. =( "));
  EXPECT_EQ(prompter.messages()[1].text,
            QStringLiteral("Setting the maximum to be < to the minimum is not allowed. =( "));
}

TEST(TwoDSlice, HelpPressOnTheLcdShowsItsPageAndIsConsumed) {
  tes::test::StubAssistant viewer;
  TwoDSlice window;
  window.show();
  QMetaObject::invokeMethod(&window, "enterHelpMode");
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(static_cast<QObject&>(window).eventFilter(window.lcd, &press));
  EXPECT_FALSE(helpMode);
  // Outside help mode the press goes on to the widget.
  EXPECT_FALSE(static_cast<QObject&>(window).eventFilter(window.lcd, &press));
  QMetaObject::invokeMethod(&window, "enterHelpMode");
  QTest::mousePress(window.thresholdDial, Qt::LeftButton);
  EXPECT_EQ(window.thresholdDial->value(), 500);  // the press never reached the dial
  QMetaObject::invokeMethod(&window, "enterHelpMode");
  QMetaObject::invokeMethod(&window, "fitHackFilter");
  EXPECT_EQ(viewer.shownPages(), (QStringList{QStringLiteral("node37.html"), QStringLiteral("node37.html"),
                                            QStringLiteral("node38.html")}));
}

TEST(TwoDSlice, ScreenshotOfAGradientSlice) {
  TwoDSlice window;
  FakeSlice slice(8, 6);
  for (const auto& p : slice.points) p->rawValue = p->posX / 20.0;
  window.getPixWidget()->setQuantitySource(&slice.quantities);
  // Shown first, as the slice selection window does, so the slice fits the shown frame.
  window.show();
  window.showSlice(slice.pointList(), slice.pointList(), {QStringLiteral("A")}, nullptr, 0, 0, 1, 3, 2.0);
  QCoreApplication::processEvents();  // lay out the new toolbar and labels
  const QImage image = test::saveShot(window, QStringLiteral("two_d_slice"));
  EXPECT_FALSE(image.isNull());
}

}  // namespace
}  // namespace Tessura
