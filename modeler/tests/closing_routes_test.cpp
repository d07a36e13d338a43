// Every way Netwright leaves or copies an open model, and the hidden action
// that draws its icons anew, on a model another tool has added to: every row
// stays whole, the columns this program does not declare included, while
// the icons of the sizes the program draws are drawn anew. A model left a
// second time with no edit stays the same file, byte for byte.
#include "modeldb/db/model_schema.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/shell/tes_page_factory.h"
#include "modeler/tests/model_file_fixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

using tes::Prompter;

// The example as another tool leaves it: every table has a column this
// program does not declare, holding a text, a whole number, a fraction or
// bytes, and one with a default that every row holds otherwise; two initial
// assignments; an icon whose bytes are no picture and an alias without an
// icon of one size, both of sizes the program draws, and an icon of a size
// it does not draw.
const QStringList& labStatements() {
  static const QStringList statements = [] {
    QStringList sql{
        "insert into ina values ('ina000001', 'resting', '4', NULL), ('ina000002', 'stimulated', 6, 'lab run 7')",
        "insert into inaCpt values ('ina000001', 'ict000001', 'Cell', NULL), ('ina000002', 'ict000002', 'Cell', '')",
        "insert into inaCpa values ('ina000001', 'cpx-000005', '1e-6', '3D', NULL), "
        "('ina000001', 'cpx-000006', 2.5e-7, '3D', 'receptor'), ('ina000002', 'cpx-000005', '1e-5', '3D', '')",
        "update iconImage set imageData = 'no picture' where orvixId = 'mol-000002' and size = '40x30'",
        "delete from iconImage where orvixId = 'cpx-000005' and tesType = 'cpa' and size = '80x60'",
        "insert into iconImage values ('mol-000001', 'mol', '160x120', x'0102')"};
    for (const QString& table : tes::db::ModelSchema::tableNames()) {
      sql << QStringLiteral("alter table %1 add column labNote").arg(table)
          << QStringLiteral("alter table %1 add column labFlag text default 'default'").arg(table)
          << QStringLiteral("update %1 set labNote = case rowid % 4 when 0 then 'lab ' || rowid when 1 then rowid * 7 "
                            "when 2 then rowid + 0.5 else x'00ff' end, labFlag = 'flag ' || rowid")
                 .arg(table);
    }
    return sql;
  }();
  return statements;
}

bool isDrawnSize(const QString& size) {
  return size == QLatin1String("20x15") || size == QLatin1String("40x30") || size == QLatin1String("80x60");
}

// Every row of every table, each column as SQL quotes it (its type shows:
// '5' a text, 5 a number, X'00FF' bytes). An icon of a size the program
// draws shows, in place of its bytes, whether they are a picture of that
// size.
QStringList wholeRows(const QString& path) {
  QStringList rows;
  const QString connection = QStringLiteral("closingRoutesRead");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open()) return {QStringLiteral("cannot open ") + path};
    for (const QString& table : db.tables()) {
      const QSqlRecord fields = db.record(table);
      QStringList selected;
      for (int i = 0; i < fields.count(); ++i)
        selected << QStringLiteral("quote(\"%1\"), \"%1\"").arg(fields.fieldName(i));
      QSqlQuery query(QStringLiteral("select %1 from %2").arg(selected.join(QStringLiteral(", ")), table), db);
      while (query.next()) {
        const bool drawn = table == QLatin1String("iconImage") &&
                           isDrawnSize(query.value(2 * fields.indexOf(QStringLiteral("size")) + 1).toString());
        QStringList columns;
        for (int i = 0; i < fields.count(); ++i) {
          QString value = query.value(2 * i).toString();
          if (drawn && fields.fieldName(i) == QLatin1String("imageData")) {
            const QImage picture = QImage::fromData(query.value(2 * i + 1).toByteArray(), "PNG");
            value = picture.isNull() ? QStringLiteral("no picture")
                                     : QStringLiteral("a %1x%2 picture").arg(picture.width()).arg(picture.height());
          }
          columns << fields.fieldName(i) + QLatin1Char('=') + value;
        }
        rows << table + QStringLiteral(": ") + columns.join(QStringLiteral(" | "));
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return rows;
}

// The rows after the icons of the drawn sizes are drawn: each such icon a
// picture of its size, and the icon that was missing added, the columns
// this program does not declare holding their defaults.
QStringList withIconsDrawn(QStringList rows) {
  for (QString& row : rows)
    if (row.startsWith(QLatin1String("iconImage: ")))
      row.replace(QLatin1String("imageData=no picture"), QLatin1String("imageData=a 40x30 picture"));
  rows << QStringLiteral("iconImage: orvixId='cpx-000005' | tesType='cpa' | size='80x60' | "
                         "imageData=a 80x60 picture | labNote=NULL | labFlag='default'");
  return rows;
}

// The rows one list has and the other not; the order is not compared, a
// row that repeats counts each time.
QStringList differences(const QStringList& expected, const QStringList& found) {
  QStringList gone = expected, added = found;
  for (int i = gone.size() - 1; i >= 0; --i)
    if (added.removeOne(gone.at(i))) gone.removeAt(i);
  QStringList lines;
  for (const QString& row : gone) lines << QStringLiteral("expected ") + row;
  for (const QString& row : added) lines << QStringLiteral("found    ") + row;
  return lines;
}

enum class Route { CloseCurrentModel, OpenAnother, OpenRecent, New, RefreshAllIcons, SaveAs, Exit, WindowClose };

struct RouteCase {
  const char* name;
  Route route;
  bool drawsIcons;
};

const RouteCase kRoutes[] = {
    {"CloseCurrentModel", Route::CloseCurrentModel, true}, {"OpenAnother", Route::OpenAnother, true},
    {"OpenRecent", Route::OpenRecent, true},               {"New", Route::New, true},
    {"RefreshAllIcons", Route::RefreshAllIcons, true},     {"SaveAs", Route::SaveAs, false},
    {"Exit", Route::Exit, false},                          {"WindowClose", Route::WindowClose, false},
};

class ClosingRoute : public tes::test::ModelFileTest, public ::testing::WithParamInterface<RouteCase> {
 protected:
  void openInWindow(const QString& path) {
    if (!Tes::dbModel) {  // the last exit deleted it
      Tes::dbModel = new TesDbSqliteModel();
      TesShare::setModelDb(Tes::dbModel);
    }
    Tes::clearIconCache();
    makeWindow().setPageFactory(std::make_unique<TesDefaultPageFactory>());
    window->show();
    openThroughDialog(path);
    ASSERT_EQ(openPath(), path);
  }

  QAction* action(const char* name) { return window->findChild<QAction*>(name); }

  // Opens the model at `path` and leaves it by the route, as a user does,
  // answering Yes to every question; another model (made before, as model
  // files are made through the model connection) is what the route opens
  // or writes.
  void openAndLeave(Route route, const QString& path) {
    const QString other = modelFile(QStringLiteral("other%1.dbf").arg(++others_));
    if (route == Route::New || route == Route::SaveAs) QFile::remove(other);
    openInWindow(path);
    switch (route) {
      case Route::CloseCurrentModel:
        action("actionClose_Current_Model")->trigger();
        break;
      case Route::OpenAnother:
        openThroughDialog(other);
        break;
      case Route::OpenRecent: {
        window->addToRecentFiles(other);
        window->addToRecentFiles(path);
        QAction* entry = nullptr;
        for (QAction* recent : window->findChild<QMenu*>("menuRecent_Models")->actions())
          if (recent->isVisible() && recent->data().toString() == other) entry = recent;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        break;
      }
      case Route::New:
        prompter.answerFiles({other});
        action("actionNew")->trigger();
        break;
      case Route::RefreshAllIcons:
        action("actionRefresh_All_Icons")->trigger();
        return;  // the model stays open
      case Route::SaveAs:
        prompter.answerFiles({other});
        action("actionSave_As")->trigger();
        EXPECT_EQ(openPath(), other);
        copy_ = other;
        return;
      case Route::Exit:
        prompter.answerButtons({Prompter::Yes});
        action("actionExit")->trigger();
        EXPECT_EQ(Tes::dbModel, nullptr);
        return;
      case Route::WindowClose: {
        prompter.answerButtons({Prompter::Yes});
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(Tes::dbModel, nullptr);
        return;
      }
    }
    EXPECT_NE(openPath(), path);
  }

  QString copy_;  // the file Save As wrote

 private:
  int others_ = 0;
};

TEST_P(ClosingRoute, KeepsEveryRowWholeAndDrawsOnlyTheIcons) {
  const RouteCase c = GetParam();
  const QString path = QFileInfo(dir.filePath("lab.dbf")).absoluteFilePath();
  tes::test::copyChangedBySql(QStringLiteral(TES_EXAMPLES_DIR "/receptor_ligand.dbf"), path, {});
  for (const QString& sql : labStatements()) ASSERT_TRUE(execOnFile(path, sql)) << sql.toStdString();
  const QStringList before = wholeRows(path);
  ASSERT_TRUE(before.filter("labNote=NULL").isEmpty()) << "a row without a value in the added column";
  ASSERT_EQ(before.filter("imageData=no picture").size(), 1);
  const QByteArray bytesBefore = bytes(path);

  openAndLeave(c.route, path);
  const QStringList expected = c.drawsIcons ? withIconsDrawn(before) : before;
  EXPECT_EQ(differences(expected, wholeRows(path)), QStringList()) << "file: " << path.toStdString();
  if (!c.drawsIcons) {
    EXPECT_TRUE(bytes(path) == bytesBefore) << "a route that draws nothing wrote to the file";
  }
  if (!copy_.isEmpty()) {
    EXPECT_EQ(differences(before, wholeRows(copy_)), QStringList()) << "the copy";
  }

  // Left again with no edit, the model's icons are as this program draws
  // them: no row is written.
  if (Tes::dbModel && Tes::dbModel->isOpen()) window->closeCurrentModel(false);
  const QByteArray drawnOnce = bytes(path);
  openAndLeave(c.route, path);
  EXPECT_TRUE(bytes(path) == drawnOnce) << "the second time the file changed";
  if (Tes::dbModel && Tes::dbModel->isOpen()) window->closeCurrentModel(false);
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, ClosingRoute, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

}  // namespace
