#pragma once
// The test harness of the editor pages: a fresh model file installed as the
// open model, a main window whose other pages are fakes, a prompter that
// records every box (icon, texts, buttons, default) and answers boxes,
// modal dialogs and the colour dialog from scripts, a guard against forms
// whose slots found no signal, and screenshots.

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/details/tes_color_chooser.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/tests/page_screenshot.h"
#include "modeler/tests/settings_sandbox.h"
#include "modeler/tests/shell_fixture.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QQueue>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace tes::test {

// A colour-dialog request as the editor made it.
struct ColorRequest {
  QColor initial;
  QString title;
};

// The scripted prompter plus queues for modal dialogs and the colour
// dialog. An empty dialog queue rejects (0); an empty colour queue cancels
// (an invalid colour), as the real dialogs do when closed.
class EditorPrompter {
 public:
  EditorPrompter() {
    prompter.setDialogHandler([this](QDialog& dialog) {
      if (dialogAnswers.isEmpty()) return 0;
      return dialogAnswers.dequeue()(dialog);
    });
    tes::setEditorColorChooser([this](const QColor& initial, QWidget*, const QString& title) {
      colorRequests.append({initial, title});
      return colorAnswers.isEmpty() ? QColor() : colorAnswers.dequeue();
    });
  }
  ~EditorPrompter() { tes::setEditorColorChooser({}); }

  void answerButtons(std::initializer_list<int> buttons) { prompter.answerButtons(buttons); }
  void answerDialog(std::function<int(QDialog&)> handler) { dialogAnswers.enqueue(std::move(handler)); }
  void answerColor(const QColor& color) { colorAnswers.enqueue(color); }

  const QList<Prompter::Message>& messages() const { return prompter.messages(); }
  const QStringList& dialogs() const { return prompter.dialogs(); }
  const QList<ColorRequest>& colors() const { return colorRequests; }
  // The text of the last box, empty without one.
  QString lastText() const { return messages().isEmpty() ? QString() : messages().last().text; }

  ScriptedPrompter prompter;
  QQueue<std::function<int(QDialog&)>> dialogAnswers;
  QQueue<QColor> colorAnswers;
  QList<ColorRequest> colorRequests;
};

// Fixture: every test gets its own model file, open as the program's model,
// and a main window with fake pages as Tes::mainWindow. Test bodies make
// their page themselves (a real page or a panel alone).
class EditorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.isReady());
    tes::initPropertyResource();
    tes::setDesktopSizeSource([] { return QSize(1920, 1200); });
    previousDb = Tes::dbModel;
    Tes::dbModel = &model.db();
    TesShare::setModelDb(Tes::dbModel);
    Tes::clearIconCache();
    window = std::make_unique<TesMainWindow>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setPageFactory(std::make_unique<FakePageFactory>());
    Tes::mainWindow = window.get();
  }
  void TearDown() override {
    EXPECT_FALSE(formWarnings.containsPrefix(QStringLiteral("QMetaObject::connectSlotsByName: No matching signal")))
        << formWarnings.text().toStdString();
    window.reset();
    Tes::dbModel = previousDb;
    TesShare::setModelDb(previousDb);
    tes::setDesktopSizeSource({});
  }

  // Grabs the widget into <build>/modeler/tests/screenshots/<name>.png and
  // answers the path (empty when it could not be written).
  static QString screenshot(QWidget& widget, const QString& name) { return savePageScreenshot(widget, name); }

  // Picks a combo box entry as a click in its popup does: the entry becomes
  // current and the box emits its "activated" signals (only for that entry).
  // False when no entry has the text.
  static bool activateComboText(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (target < 0) return false;
    combo->setCurrentIndex(target);
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, target));
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(QString, text));
    return true;
  }

  // Types into a line edit as a user does (textEdited fires).
  // Key by key; a text beyond ASCII (which QTest's key clicks cannot give)
  // as the text of one key event, as an input method gives it.
  static void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (text.isEmpty()) return;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
      QTest::keyClicks(edit, text);
    else
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
  }

  // Declared first: it sees the forms' warnings from construction on.
  DiagnosticCapture formWarnings;
  SettingsSandbox settings;
  TempModelDb model;
  EditorPrompter prompter;
  TesDbSqliteModel* previousDb = nullptr;
  std::unique_ptr<TesMainWindow> window;
};

}  // namespace tes::test
