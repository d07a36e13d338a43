#pragma once
// Model files on disk for the main window's file operations: current, older
// and foreign model databases in a temporary folder, pages whose saves the
// test controls, and the lock as another editor would hold it.

#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/db/tes_db_types.h"
#include "modeldb/share/tes_share.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/shell_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

namespace tes::test {

// A page whose save answers what the test says and counts the calls.
class SavingPage : public TesWidget {
 public:
  SavingPage(int key, QWidget* parent) : TesWidget(parent), key(key) {}
  bool saveData(bool silent) override {
    ++saves;
    savedSilently = silent;
    if (onSave) onSave();
    if (saveSucceeds) setContentChanged(false);
    return saveSucceeds;
  }
  void clear() override {
    ++clears;
    setContentChanged(false);
  }
  int key;
  int saves = 0;
  int clears = 0;
  bool savedSilently = false;
  bool saveSucceeds = true;
  std::function<void()> onSave;
};

// The summary page answers the expand-all button's slot, as the real one.
class SavingSummaryPage : public SavingPage {
  Q_OBJECT
 public:
  using SavingPage::SavingPage;
  int expansions = 0;
 public slots:
  void on_toolButton_showAll_clicked() { ++expansions; }
};

class SavingPageFactory : public TesPageFactory {
 public:
  TesWidget* create(int key, QWidget* parent) override {
    if (key == ModelSummaryPage) return new SavingSummaryPage(key, parent);
    return new SavingPage(key, parent);
  }
};

class ModelFileTest : public ShellTest {
 protected:
  enum class Kind { Current, Older, Foreign, NotADatabase, Empty };

  void TearDown() override {
    // The lock list is the user's own: leave no entry of ours behind.
    QDirIterator files(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) TesShare::releaseLock(files.next());
    ShellTest::TearDown();
  }

  TesMainWindow& makeWindowWithSavingPages() {
    makeWindow().setPageFactory(std::make_unique<SavingPageFactory>());
    return *window;
  }
  SavingPage* savingPage(int key) const { return static_cast<SavingPage*>(window->page(key)); }

  // Model files are made through the model connection: make them before a
  // model is opened in the test.
  QString modelFile(const QString& name, Kind kind = Kind::Current) {
    const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
    if (kind == Kind::NotADatabase || kind == Kind::Empty) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      if (kind == Kind::NotADatabase) file.write("just some text, no database\n");
      return path;
    }
    EXPECT_TRUE(createModelFile(path)) << path.toStdString();
    if (kind == Kind::Older) {
      EXPECT_TRUE(execOnFile(path, "drop table iconImage"));
    } else if (kind == Kind::Foreign) {
      EXPECT_TRUE(execOnFile(path, "create table alien (x text)"));
    }
    return path;
  }

  // A current model file holding one committed molecule ("committed"), left
  // by a save that was killed half-way: its journal lies hot beside it.
  QString killedModelFile(const QString& name) {
    const QString path = modelFile(name);
    EXPECT_TRUE(execOnFile(path, "insert into mol (orvixId, shortName, diffCoeff) values ('mol-000001', 'committed', '0')"));
    const QString failure = leaveInterruptedWrite(path);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return path;
  }

  // The lock list names paths whose files need not exist, but frees only
  // paths whose files do.
  static void releaseLockOfMissingFile(const QString& path) {
    QFile(path).open(QIODevice::WriteOnly);
    TesShare::releaseLock(path);
    QFile::remove(path);
  }

  // Every entry of the test's folder, hidden ones too.
  QStringList folderEntries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  static bool execOnFile(const QString& path, const QString& sql) {
    bool ok = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("modelFileTest"));
      db.setDatabaseName(path);
      ok = db.open() && QSqlQuery(db).exec(sql);
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("modelFileTest"));
    return ok;
  }

  static QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Whether the lock lists the path (tested by trying to take it).
  static bool isLocked(const QString& path) {
    const int result = TesShare::getLock(path);
    if (result == TesShare::LockTaken) TesShare::releaseLock(path);
    return result == TesShare::LockAlreadyListed;
  }

  static QString openPath() {
    return Tes::dbModel ? Tes::dbModel->getProperty(TesDbProperty::dbFile) : QString();
  }

  void openThroughDialog(const QString& path) {
    prompter.answerFiles({path});
    window->openModel();
  }

  QStringList messageTexts() const {
    QStringList texts;
    for (const Prompter::Message& message : prompter.messages()) texts << message.text;
    return texts;
  }

  QTemporaryDir dir;
};

}  // namespace tes::test
