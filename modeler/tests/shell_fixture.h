#pragma once

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/widgets/screen_fit.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_share.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_widget.h"
#include "modeler/shell/tes_desktop.h"
#include "modeler/shell/tes_main_window.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/settings_sandbox.h"

#include <QMap>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace tes::test {

// A page that counts what the main window asks of it.
class FakePage : public TesWidget {
 public:
  FakePage(int key, QWidget* parent) : TesWidget(parent), key(key) { setObjectName(QStringLiteral("fake%1").arg(key)); }
  void refresh() override { ++refreshes; }
  void clear() override { ++clears; }
  int key;
  int refreshes = 0;
  int clears = 0;
};

class FakePageFactory : public TesPageFactory {
 public:
  TesWidget* create(int key, QWidget* parent) override { return new FakePage(key, parent); }
};

// A main window on a fixed 1920 x 1200 desktop with its settings in a
// sandbox, a scripted prompter and the application object's links set to
// it and to a database object without file (as at start).
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tes::initPropertyResource();
    tes::setDesktopSizeSource([this] { return desktop; });
    tes::setAvailableAreaSource([this] { return QRect(QPoint(0, 0), desktop); });
    previousDb = Tes::dbModel;
    Tes::dbModel = new TesDbSqliteModel();
    TesShare::setModelDb(Tes::dbModel);
  }
  void TearDown() override {
    window.reset();
    delete Tes::dbModel;
    Tes::dbModel = previousDb;
    TesShare::setModelDb(previousDb);
    tes::setDesktopSizeSource({});
    tes::setAvailableAreaSource({});
  }

  TesMainWindow& makeWindow() {
    window = std::make_unique<TesMainWindow>();
    // The window deletes itself when a close is accepted; tests own it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    Tes::mainWindow = window.get();
    return *window;
  }
  TesMainWindow& makeWindowWithFakePages() {
    makeWindow().setPageFactory(std::make_unique<FakePageFactory>());
    return *window;
  }
  FakePage* fake(int key) const { return static_cast<FakePage*>(window->page(key)); }

  // The model file opened in a shown window of the program's own pages, as
  // large as a user's screen holds; no icon of an earlier test is reused.
  TesMainWindow& openWithTheProgramsPages(const QString& path) {
    Tes::clearIconCache();
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->resize(1600, 1000);
    window->show();
    window->openModelFile(path);
    return *window;
  }

  SettingsSandbox settings;
  ScriptedPrompter prompter;
  QSize desktop{1920, 1200};
  TesDbSqliteModel* previousDb = nullptr;
  std::unique_ptr<TesMainWindow> window;
};

}  // namespace tes::test
