// Pictures of the program's windows as the user sees them, saved beside the
// test program for a look by eye; the checks are on what must be visible.
#include "modeler/shell/tes_help_dialog.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/shell/tes_preferences_dialog.h"
#include "modeler/tests/shell_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QSignalSpy>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString screenshotPath(const QString& name) { return QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath(name); }

using ShellScreenshots = tes::test::ShellTest;

TEST_F(ShellScreenshots, TheHomePageShowsTheProgramsNameCentred) {
  TesModelerSettings::setLastScreenSize(QSize(1000, 700));
  TesMainWindow& w = makeWindow();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QImage image = w.grab().toImage();
  ASSERT_TRUE(image.save(screenshotPath("netwright_home.png")));
  auto* label = w.homePage()->findChild<QLabel*>("label");
  ASSERT_TRUE(label->isVisible());
  auto* stack = w.findChild<QStackedWidget*>("stackedWidget");
  const QPoint labelCentre = label->mapTo(stack, label->rect().center());
  EXPECT_LE(std::abs(labelCentre.x() - stack->width() / 2), 2);
  EXPECT_LE(std::abs(labelCentre.y() - stack->height() / 2), 2);
  // The whole text fits: the label is not squeezed below its wish.
  EXPECT_GE(label->height(), label->sizeHint().height());
  EXPECT_GE(label->width(), label->sizeHint().width());
}

TEST_F(ShellScreenshots, PreferencesAndHelpWindows) {
  TesPreferencesDialog preferences(nullptr);
  preferences.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preferences));
  ASSERT_TRUE(preferences.grab().save(screenshotPath("netwright_preferences.png")));
  for (QWidget* child : preferences.findChildren<QWidget*>()) {
    if (child->isVisible() && child->inherits("QAbstractButton")) {
      EXPECT_GE(child->width(), child->minimumSizeHint().width()) << child->objectName().toStdString();
    }
  }

  QTemporaryDir dir;
  for (const char* name : {"tes.qhc", "tes.qch"})
    QFile::copy(QStringLiteral(TES_HELP_DIR "/") + name, dir.filePath(name));
  TesHelpDialog help(nullptr);
  ASSERT_TRUE(help.setHelpCollection(dir.filePath("tes.qhc")));
  ASSERT_TRUE(help.showPage("qthelp://org.orvanex.netwright/doc/ar01-toc.html", false));
  // The engine fills its content tree in the background; the picture is
  // taken once it is there (or, should that never come, without it).
  QHelpContentModel* contents = help.getHelpEngine()->contentModel();
  if (contents->rowCount() == 0) QSignalSpy(contents, &QHelpContentModel::contentsCreated).wait(10000);
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  EXPECT_LT(help.findChild<QLabel*>("label")->height(), 60);
  ASSERT_TRUE(help.grab().save(screenshotPath("netwright_help.png")));
}

TEST_F(ShellScreenshots, ExportDialogOverTheExampleModel) {
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("abc_model.dbf"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TES_TEST_SOURCE_DIR "/../../examples/abc_model.dbf"), copy));
  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
  TesMainWindow& w = makeWindow();
  w.openModelFile(copy);
  int complexRows = -1;
  prompter.setDialogHandler([&](QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().save(screenshotPath("netwright_export_dialog.png")));
    if (auto* table = dialog.findChild<QAbstractItemView*>(QStringLiteral("tableView")))
      complexRows = table->model()->rowCount();
    return int(QDialog::Rejected);
  });
  w.findChild<QAction*>(QStringLiteral("actionExportTessuraModel"))->trigger();
  // The example's complexes are offered: A, B, C and R.
  EXPECT_EQ(complexRows, 4);
}

}  // namespace
