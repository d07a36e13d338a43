// The two-dimensional slice window: threshold dial and legend labels, image
// files and their automatic names, the saving switches and help mode.
#include "tesSimulator/gui/slice/two_d_slice.h"

#include "common/testsupport/scripted_prompter.h"
#include "fake_slice.h"
#include "refused_storage.h"
#include "shot.h"
#include "tesSimulator/gui/slice/color_frame.h"
#include "tesSimulator/gui/slice/pix_widget.h"
#include "stub_assistant.h"
#include "tesSimulator/gui/plots/help_launcher.h"
#include "tesSimulator/gui/plots/help_mode.h"
#include "common/testsupport/system_message.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDial>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLCDNumber>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QCheckBox>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

// The legend's tooltip reads in the scale of its labels: the right end is the
// threshold (the right label), a point half way half of it, in the unit of the
// quantity; it follows the dial and a new weighing of the slice.
TEST(TwoDSlice, LegendTooltipFollowsTheLabelsAndTheDial) {
  TwoDSlice window;
  FakeSlice slice(3, 3);
  showWithLargest(window, slice, 2.5);  // quantity 3: amounts in mol
  window.show();
  window.legend->setFixedWidth(801);
  QCoreApplication::processEvents();
  ASSERT_EQ(window.legend->width(), 801);
  auto tipAt = [&window](int x) {
    QTest::mousePress(window.legend, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    const QString text = QToolTip::text();
    QToolTip::hideText();
    return text.toStdString();
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    const char *high, *end, *half, *quarter;
  };
  const Step steps[] = {
      {"as shown", [] {}, "2.5", "2.5 [mol]", "1.25 [mol]", "0.625 [mol]"},
      {"dial at 1", [&window] { window.thresholdDial->setValue(1000); }, "5", "5 [mol]", "2.5 [mol]", "1.25 [mol]"},
      {"dial at 0.2", [&window] { window.thresholdDial->setValue(200); }, "1", "1 [mol]", "0.5 [mol]", "0.25 [mol]"},
      // The pixel widget weighs its own values anew: largest 50, threshold 0.2 x 100.
      {"weighed anew",
       [&window, &slice] {
         slice.points[4]->rawValue = 50.0;
         emit window.getPixWidget()->updateDialRequest(slice.pointList().toList());
       },
       "20", "20 [mol]", "10 [mol]", "5 [mol]"},
      {"nonlinear", [&window] { window.nonLinearBox->setChecked(true); }, "20", "20 [mol]",
       "14.1421 [mol]", "10 [mol]"},  // sqrt(1/2) x 20, sqrt(1/4) x 20
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(window.highLabel->text(), QString::fromLatin1(step.high));
    EXPECT_EQ(tipAt(800), step.end);
    EXPECT_EQ(tipAt(400), step.half);
    EXPECT_EQ(tipAt(200), step.quarter);
    EXPECT_EQ(tipAt(0), "0 [mol]");
  }
}

TEST(TwoDSlice, LegendTooltipNamesTheUnitOfTheQuantity) {
  struct Case {
    int quantity;
    const char* unit;
  };
  for (const Case& c : {Case{0, "molecules/u^2"}, Case{1, "mol/ltr"}, Case{3, "mol"}}) {
    TwoDSlice window;
    FakeSlice slice(3, 3);
    window.getPixWidget()->setQuantitySource(&slice.quantities);
    for (std::size_t k = 0; k < slice.points.size(); ++k) {
      slice.points[k]->rawValue = k == 4 ? 2.5 : 0.0;
      slice.quantities.value.insert(slice.elements[k].get(), slice.points[k]->rawValue);
    }
    window.showSlice(slice.pointList(), slice.pointList(), {QStringLiteral("A")}, nullptr, 0, 0, 1, c.quantity, 2.0);
    window.legend->resize(101, 20);
    // The right end reads the right label, whatever the quantity makes of the values.
    EXPECT_EQ(window.legend->valueText(100), window.highLabel->text() + QStringLiteral(" [%1]").arg(c.unit));
    const double high = window.highLabel->text().toDouble();
    EXPECT_GT(high, 0.0);
    EXPECT_NEAR(2.0 * window.legend->valueAt(50), high, 1e-5 * high) << c.quantity;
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
    EXPECT_EQ(reader.read().size(), window.getPixWidget()->grab().size()) << written.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(name)) && name != written);
  }
  EXPECT_TRUE(prompter.messages().isEmpty());
  // A file that cannot be written is reported with the system's reason, not passed over.
  EXPECT_FALSE(window.saveImage(dir.filePath(QStringLiteral("missing/c.png"))));
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("The image could not be written to \"%1\": %2.")
                                             .arg(dir.filePath(QStringLiteral("missing/c")),
                                                  tes::test::systemMessage(ENOENT)));
}

// A slice with a different colour in every element, so that its image takes
// more than a few kilobytes.
void showMottled(TwoDSlice& window, FakeSlice& slice) {
  window.getPixWidget()->setQuantitySource(&slice.quantities);
  for (std::size_t k = 0; k < slice.points.size(); ++k) {
    const double v = static_cast<double>((k * 7919) % 1000);
    slice.points[k]->rawValue = v;
    slice.quantities.value.insert(slice.elements[k].get(), v);
  }
  window.showSlice(slice.pointList(), slice.pointList(), {QStringLiteral("A")}, nullptr, 0, 0, 1, 3, 2.0);
}

qint64 pngSizeOf(QWidget& widget) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  widget.grab().save(&buffer, "PNG");
  return png.size();
}

// A slice image the storage refuses, saved once or at every step, is not
// left behind, neither cut off nor under a partial name; the box names the
// file and the system's reason, for the images of every step once.
TEST(TwoDSlice, AnImageTheStorageRefusesIsNotLeftAndTheBoxSaysWhy) {
  QStringList skipped;
  for (const tes::test::StorageRefusal& refusal : tes::test::kStorageRefusals) {
    SCOPED_TRACE(refusal.what);
    QTemporaryDir scratch;
    tes::test::RefusedStorage storage(refusal, scratch.path());
    if (!storage.isActive()) {
      skipped << QString::fromLatin1(refusal.what) + QStringLiteral(": ") + storage.why();
      continue;
    }
    tes::test::ScriptedPrompter prompter;
    TwoDSlice window;
    FakeSlice slice(32, 32);
    // Shown first, as the slice selection window does, so the slice fits the shown frame.
    window.resize(900, 900);
    window.show();
    showMottled(window, slice);
    QCoreApplication::processEvents();
    ASSERT_GT(pngSizeOf(*window.getPixWidget()), 2 * 4096)
        << "the image must be larger than the storage lets through";
    window.autoSaveLocation = storage.file(QStringLiteral("cell.png"));
    window.autoSaving = true;

    ASSERT_TRUE(storage.refuse());
    EXPECT_FALSE(window.saveImage(storage.file(QStringLiteral("once.png"))));
    for (double t : {1.0, 2.0, 3.0}) window.autoSaveImage(t);
    EXPECT_FALSE(window.saveImage(storage.file(QStringLiteral("again.png"))));
    storage.allow();

    QStringList texts;
    for (const tes::Prompter::Message& box : prompter.messages()) texts << box.text;
    const QString refused = QStringLiteral("The image could not be written to \"%1\": %2.");
    EXPECT_EQ(texts, (QStringList{refused.arg(storage.file(QStringLiteral("once")), storage.reason()),
                                  refused.arg(storage.file(QStringLiteral("cell0001")), storage.reason()),
                                  refused.arg(storage.file(QStringLiteral("again")), storage.reason())}));
    EXPECT_EQ(storage.files(), QStringList());
  }
  if (!skipped.isEmpty()) GTEST_SKIP() << "not tried: " << skipped.join(QStringLiteral("; ")).toStdString();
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

TEST(TwoDSlice, HelpPressOnTheDialShowsItsPageAndIsConsumed) {
  tes::test::StubAssistant viewer;
  TwoDSlice window;
  window.show();
  HelpMode::enter();
  QTest::mouseClick(window.lcd, Qt::LeftButton);
  EXPECT_FALSE(helpMode);
  HelpMode::enter();
  QTest::mousePress(window.thresholdDial, Qt::LeftButton);
  EXPECT_FALSE(helpMode);
  EXPECT_EQ(window.thresholdDial->value(), 500);  // the press never reached the dial
  QTest::mouseRelease(window.thresholdDial, Qt::LeftButton);
  // Out of help mode the dial takes the press again.
  QTest::mousePress(window.thresholdDial, Qt::LeftButton, Qt::NoModifier, QPoint(1, window.thresholdDial->height() / 2));
  EXPECT_NE(window.thresholdDial->value(), 500);
  QTest::mouseRelease(window.thresholdDial, Qt::LeftButton);
  EXPECT_EQ(viewer.shownPages(), (QStringList{QStringLiteral("node37.html"), QStringLiteral("node37.html")}));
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
