// Runwright's start-up: the argument check, the loading dialog, the file
// checks with their texts and exit codes, relative names and saving the
// description.
#include "common/testsupport/long_path.h"
#include "geometry/grid_memory.h"
#include "modeldb/db/database_path_limit.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/tests/support/damaged_model_file.h"
#include "modeldb/tests/support/interrupted_write.h"
#include "modeldb/tests/support/network_text.h"
#include "modeldb/tests/support/read_protection.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeldb/tests/support/write_protection.h"
#include "tesSimulator/gui/window/load_screen.h"
#include "tesSimulator/gui/window/runwright_startup.h"
#include "tesSimulator/gui/window/tes_window.h"
#include "tesSimulator/simulation/tes_description.h"
#include "tesSimulator/tests/gui_window/window_session.h"
#include "common/testsupport/system_message.h"

#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QWheelEvent>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

namespace Tessura {
namespace {

using tes::test::ScriptedPrompter;

// Presses the loading dialog's buttons as a user would.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Picks the two files in the loading dialog (answers queued by the caller) and accepts.
int pickBothAndAccept(QDialog& dialog) {
  auto* screen = qobject_cast<LoadScreen*>(&dialog);
  if (screen == nullptr) return QDialog::Rejected;
  press(screen->findChild<QPushButton*>(QStringLiteral("modelButton")));
  press(screen->findChild<QPushButton*>(QStringLiteral("geometryButton")));
  press(screen->findChild<QPushButton*>(QStringLiteral("acceptButton")));
  return screen->result();
}

TEST(RunwrightStartup, MoreThanTwoArgumentsEndWithCodeZeroAfterTheBox) {
  ScriptedPrompter prompter;
  RunwrightSession session;
  EXPECT_EQ(prepareSession(4, session), 0);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("tessura modeler error"));
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("Too many arguments for tessura."));
  // Nothing else was asked.
  EXPECT_TRUE(prompter.fileRequests().isEmpty());
}

TEST(RunwrightStartup, TwoArgumentsGoOnToTheLoadDialogAndCancellingBothEndsWithMinusOne) {
  ScriptedPrompter prompter;
  RunwrightSession session;
  EXPECT_EQ(prepareSession(3, session), -1);
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].caption, QStringLiteral("Load Simulation Description"));
  EXPECT_EQ(prompter.fileRequests()[0].filter, QStringLiteral("Simulation Description Files: (*.sdc)"));
  EXPECT_EQ(prompter.dialogs(), QStringList{QStringLiteral("Tessura::LoadScreen")});
}

TEST(LoadScreen, AcceptsOnlyWithBothFilesAndACancelledChooserClearsItsFile) {
  ScriptedPrompter prompter;
  LoadScreen screen;
  screen.show();
  prompter.answerFiles({QStringLiteral("/data/m.dbf")});
  press(screen.findChild<QPushButton*>(QStringLiteral("modelButton")));
  EXPECT_EQ(screen.modelFileName(), QStringLiteral("/data/m.dbf"));
  press(screen.findChild<QPushButton*>(QStringLiteral("acceptButton")));
  EXPECT_TRUE(screen.isVisible()) << "one file is not enough";

  prompter.answerFiles({QStringLiteral("/data/g.geo"), QString()});
  press(screen.findChild<QPushButton*>(QStringLiteral("geometryButton")));
  press(screen.findChild<QPushButton*>(QStringLiteral("modelButton")));  // cancelled
  EXPECT_TRUE(screen.modelFileName().isEmpty());
  EXPECT_FALSE(screen.isModelChosen());
  press(screen.findChild<QPushButton*>(QStringLiteral("acceptButton")));
  EXPECT_TRUE(screen.isVisible());

  prompter.answerFiles({QStringLiteral("/data/m2.dbf")});
  press(screen.findChild<QPushButton*>(QStringLiteral("modelButton")));
  press(screen.findChild<QPushButton*>(QStringLiteral("acceptButton")));
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(screen.geometryFileName(), QStringLiteral("/data/g.geo"));

  ASSERT_GE(prompter.fileRequests().size(), 2);
  EXPECT_EQ(prompter.fileRequests()[0].filter, QStringLiteral("dbf Files: (*.dbf)"));
  EXPECT_EQ(prompter.fileRequests()[1].filter, QStringLiteral("geo Files: (*.geo)"));
}

TEST(LoadScreen, ShowsItsLabelsAndButtons) {
  LoadScreen screen;
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("modelLabel"))->text(), QStringLiteral(".dbf file: "));
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("geometryLabel"))->text(), QStringLiteral(".geo file: "));
  EXPECT_EQ(screen.findChild<QPushButton*>(QStringLiteral("modelButton"))->text(), QStringLiteral("set model file"));
  EXPECT_EQ(screen.findChild<QPushButton*>(QStringLiteral("geometryButton"))->text(), QStringLiteral("set geometry file"));
  EXPECT_TRUE(screen.windowTitle().isEmpty());
  QDir().mkpath(QStringLiteral(TES_SCREENSHOT_DIR));
  EXPECT_TRUE(screen.grab().save(QStringLiteral(TES_SCREENSHOT_DIR "/load_screen.png")));
}

// Until both files are given, "Accept" is disabled and a line under the
// buttons (also its tooltip) says what is missing; a typed path counts when
// a file is there, as a picked one.
TEST(LoadScreen, SaysWhatIsMissingAndTakesTypedPathsThatNameAFile) {
  const QString model = test::exampleFolder() + QStringLiteral("/abc_model.dbf");
  const QString geometry = test::exampleFolder() + QStringLiteral("/small_cell.geo");
  const QString nowhere = test::exampleFolder() + QStringLiteral("/nowhere.geo");
  ScriptedPrompter prompter;
  LoadScreen screen;
  screen.show();
  auto* modelField = screen.findChild<QLineEdit*>(QStringLiteral("modelField"));
  auto* geometryField = screen.findChild<QLineEdit*>(QStringLiteral("geometryField"));
  auto* acceptButton = screen.findChild<QPushButton*>(QStringLiteral("acceptButton"));
  auto* hint = screen.findChild<QLabel*>(QStringLiteral("hintLabel"));
  const auto type = [](QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  };
  const struct {
    const char* step;
    std::function<void()> act;
    QString missing;
  } steps[] = {
      {"nothing given", [] {}, QStringLiteral("Choose a model file (.dbf) and a geometry file (.geo).")},
      {"model typed", [&] { type(modelField, model); }, QStringLiteral("Choose a geometry file (.geo).")},
      {"geometry typed where there is no file", [&] { type(geometryField, nowhere); },
       QStringLiteral("There is no geometry file at ") + nowhere + QStringLiteral(".")},
      {"model field emptied", [&] { type(modelField, QString()); },
       QStringLiteral("Choose a model file (.dbf).\nThere is no geometry file at ") + nowhere + QStringLiteral(".")},
      {"model picked", [&] {
         prompter.answerFiles({model});
         press(screen.findChild<QPushButton*>(QStringLiteral("modelButton")));
       },
       QStringLiteral("There is no geometry file at ") + nowhere + QStringLiteral(".")},
      {"geometry typed", [&] { type(geometryField, geometry); }, QString()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(screen.missingText(), step.missing);
    EXPECT_EQ(hint->text(), step.missing);
    EXPECT_EQ(hint->isVisible(), !step.missing.isEmpty());
    EXPECT_EQ(acceptButton->toolTip(), step.missing);
    EXPECT_EQ(acceptButton->isEnabled(), step.missing.isEmpty());
  }
  press(acceptButton);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(screen.modelFileName(), model);
  EXPECT_EQ(screen.geometryFileName(), geometry);
}

// The keyboard alone: Return in a field does nothing until both files are
// given, then accepts the dialog as "Accept" does.
TEST(LoadScreen, ReturnInAFieldAcceptsOnceBothFilesAreGiven) {
  ScriptedPrompter prompter;
  LoadScreen screen;
  screen.show();
  QApplication::setActiveWindow(&screen);
  auto* modelField = screen.findChild<QLineEdit*>(QStringLiteral("modelField"));
  auto* geometryField = screen.findChild<QLineEdit*>(QStringLiteral("geometryField"));
  modelField->setFocus();
  QTest::keyClicks(modelField, test::exampleFolder() + QStringLiteral("/abc_model.dbf"));
  QTest::keyClick(modelField, Qt::Key_Return);
  EXPECT_TRUE(screen.isVisible()) << "no geometry yet";
  geometryField->setFocus();
  QTest::keyClicks(geometryField, test::exampleFolder() + QStringLiteral("/small_cell.geo"));
  QTest::keyClick(geometryField, Qt::Key_Return);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_TRUE(prompter.fileRequests().isEmpty()) << "no file dialog opened by the key";
}

// Paths typed in the loading dialog are the files the start-up reads: it
// goes on to the initial conditions (cancelled here, which ends it with -1,
// as a cancelled loading dialog does, without a box).
TEST(RunwrightStartup, TypedPathsInTheLoadingDialogAreTheFilesItReads) {
  ScriptedPrompter prompter;
  prompter.setDialogHandler([](QDialog& dialog) {
    auto* screen = qobject_cast<LoadScreen*>(&dialog);
    if (screen == nullptr) return int{QDialog::Rejected};
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("modelField")),
                     test::exampleFolder() + QStringLiteral("/abc_model.dbf"));
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("geometryField")),
                     test::exampleFolder() + QStringLiteral("/small_cell.geo"));
    press(screen->findChild<QPushButton*>(QStringLiteral("acceptButton")));
    return screen->result();
  });
  RunwrightSession session;
  EXPECT_EQ(prepareSession(1, session), -1);
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).title.toStdString();
  EXPECT_EQ(prompter.dialogs(),
            (QStringList{QStringLiteral("Tessura::LoadScreen"), QStringLiteral("Tessura::InitialConditionWidget")}));
  EXPECT_FALSE(session.model->molHash.isEmpty());
}

// A missing file ends start-up with 255 and names the missing path.
struct MissingFileCase {
  const char* name;
  bool modelMissing;
};

class RunwrightStartupMissingFile : public testing::TestWithParam<MissingFileCase> {};

TEST_P(RunwrightStartupMissingFile, EndsWithCode255AndTheBoxNamesThePath) {
  QTemporaryDir folder;
  const QString model = GetParam().modelMissing ? folder.filePath(QStringLiteral("gone.dbf"))
                                                : test::exampleFolder() + QStringLiteral("/abc_model.dbf");
  const QString geometry = folder.filePath(QStringLiteral("gone.geo"));
  ScriptedPrompter prompter;
  prompter.answerFiles({QString(), model, geometry});
  prompter.setDialogHandler(pickBothAndAccept);
  RunwrightSession session;
  EXPECT_EQ(prepareSession(1, session), 255);

  const QString missing = GetParam().modelMissing ? model : geometry;
  ASSERT_FALSE(prompter.messages().isEmpty());
  const auto& box = prompter.messages().last();
  EXPECT_EQ(box.title, GetParam().modelMissing ? QStringLiteral("Model file does not exist.")
                                               : QStringLiteral("Geometry file does not exist."));
  EXPECT_EQ(box.text, QStringLiteral("The file\n") + missing +
                          QStringLiteral("\ndoes not exist.\nMaybe it was moved relative to the .sdc"));
  // The model database is never created by looking for it.
  EXPECT_FALSE(QFileInfo::exists(model) && GetParam().modelMissing);
  EXPECT_FALSE(session.window);
}

INSTANTIATE_TEST_SUITE_P(Files, RunwrightStartupMissingFile,
                         testing::Values(MissingFileCase{"model", true}, MissingFileCase{"geometry", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A description naming a model file that holds no model: one box names the
// file and what the model-file check found in it, before any set-up dialog;
// nothing goes to standard output and start-up ends with 255.
struct NotAModelCase {
  const char* name;
  // Writes the file at the path; false when it could not.
  bool (*write)(const QString& path);
  const char* reason;
};

bool writeText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write("A model of the A, B and C binding, to be drawn in Netwright.\n");
  return true;
}

// An SQLite database made by the sqlite3 library, with these statements.
bool writeDatabase(const QString& path, const QStringList& statements) {
  bool written = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("notAModel"));
    db.setDatabaseName(path);
    written = db.open();
    for (const QString& statement : statements) written = written && db.exec(statement).lastError().type() == QSqlError::NoError;
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("notAModel"));
  return written;
}

// A database whose one table was dropped again: the file holds SQLite's
// header and pages, and no table.
bool writeEmptyDatabase(const QString& path) {
  return writeDatabase(path, {QStringLiteral("create table t (x)"), QStringLiteral("drop table t")});
}

bool writeOtherDatabase(const QString& path) {
  return writeDatabase(path, {QStringLiteral("create table invoices (id integer primary key, amount real)"),
                              QStringLiteral("insert into invoices (amount) values (12.5)")});
}

// The example's model (kept beside it by the test) with a row SQLite reads
// as empty fields.
bool writeDamagedModel(const QString& path) {
  return QFile::copy(path + QStringLiteral(".kept"), path) &&
         !tes::test::withRowPointerOutOfItsPage(path, QStringLiteral("mol")).isEmpty();
}

class RunwrightStartupNotAModel : public testing::TestWithParam<NotAModelCase> {};

// Starts on the example description whose model file was replaced, with
// `kept` holding the original, and puts the original back afterwards: the
// start-up's exit code and what it printed on stdout.
std::pair<std::optional<int>, std::string> startOnTheExampleAndPutItsModelBack(ScriptedPrompter& prompter,
                                                                               RunwrightSession& session,
                                                                               const QString& model,
                                                                               const QString& kept) {
  prompter.answerFiles({QDir(test::exampleFolder()).filePath(QStringLiteral("small_cell_abc.sdc"))});
  prompter.setDialogHandler(test::answerDialog);
  testing::internal::CaptureStdout();
  const std::optional<int> exitCode = prepareSession(1, session);
  const std::string printed = testing::internal::GetCapturedStdout();
  TesDbSqliteModel().close();
  EXPECT_TRUE(QFile::remove(model));
  EXPECT_TRUE(QFile::rename(kept, model));
  return {exitCode, printed};
}

TEST_P(RunwrightStartupNotAModel, OneBoxNamesTheFileAndTheReasonBeforeAnyDialog) {
  const NotAModelCase& c = GetParam();
  const QDir folder(test::exampleFolder());
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  const QString kept = model + QStringLiteral(".kept");
  ASSERT_TRUE(QFile::rename(model, kept));
  ASSERT_TRUE(c.write(model));

  ScriptedPrompter prompter;
  RunwrightSession session;
  const auto [exitCode, printed] = startOnTheExampleAndPutItsModelBack(prompter, session, model, kept);

  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(printed, "");
  ASSERT_EQ(prompter.messages().size(), 1);
  const auto& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Model file is invalid."));
  EXPECT_EQ(box.text, QStringLiteral("The file\n") + model + QStringLiteral("\n") + QString::fromLatin1(c.reason));
  EXPECT_TRUE(prompter.dialogs().isEmpty()) << prompter.dialogs().join(' ').toStdString();
  EXPECT_EQ(prompter.fileRequests().size(), 1) << "the save offer was made";
  EXPECT_FALSE(session.window);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunwrightStartupNotAModel,
    testing::Values(
        NotAModelCase{"textFile", writeText, "is not a Tessura model file: it is no SQLite database."},
        NotAModelCase{"emptyDatabase", writeEmptyDatabase,
                      "is not a Tessura model file: it is an SQLite database without tables, or its list of tables "
                      "cannot be read."},
        NotAModelCase{"databaseWithOtherTables", writeOtherDatabase,
                      "is not a Tessura model file: it is an SQLite database with tables that no Tessura model file "
                      "has."},
        NotAModelCase{"emptyFile", [](const QString& path) { return QFile(path).open(QIODevice::WriteOnly); },
                      "is empty: it holds no Tessura model."},
        NotAModelCase{"damagedModel", writeDamagedModel,
                      "is a damaged Tessura model file: SQLite's check of its content fails, so its rows cannot be "
                      "trusted. Use a copy of the file from before it was damaged, or keep it if you report the "
                      "problem."}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts on the example whose model file (kept beside it in `kept`) the
// loader refuses, and puts the model back: the damaged-file box with the
// loader's reason is the only thing shown.
void expectOneDamagedModelBox(const QString& model, const QString& kept, const QString& reason) {
  ScriptedPrompter prompter;
  RunwrightSession session;
  const auto [exitCode, printed] = startOnTheExampleAndPutItsModelBack(prompter, session, model, kept);

  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(printed, "");
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Model file is invalid."));
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("The file\n") + model +
                                             QStringLiteral("\nis a damaged Tessura model file: ") + reason +
                                             QLatin1Char('.'));
  EXPECT_TRUE(prompter.dialogs().isEmpty()) << prompter.dialogs().join(' ').toStdString();
  EXPECT_FALSE(session.window);
}

// A model file of the current schema whose content stops the load: the
// damaged-file box with the loader's reason, never the text about an
// interrupted save, and nothing after it.
TEST(RunwrightStartup, AModelFileWhoseLoadFailsIsNamedAsDamagedInOneBox) {
  static_assert(TesModel::LoadFailed != TesModelFileCheck::current &&
                TesModel::LoadFailed != TesModelFileCheck::missing &&
                TesModel::LoadFailed != TesModelFileCheck::unreadable &&
                TesModel::LoadFailed != TesModelFileCheck::older &&
                TesModel::LoadFailed != TesModelFileCheck::foreign &&
                TesModel::LoadFailed != TesModelFileCheck::interruptedReadOnly &&
                TesModel::LoadFailed != TesModelFileCheck::interruptedCannotComplete &&
                TesModel::LoadFailed != TesModelFileCheck::unfitJournal,
                "a failed load answers a code of its own");
  const QDir folder(test::exampleFolder());
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  const QString kept = model + QStringLiteral(".kept");
  ASSERT_TRUE(QFile::copy(model, kept));
  // A component without an id stops the load.
  ASSERT_TRUE(writeDatabase(model, {QStringLiteral("insert into mcp (orvixId, molOrvixId, posIndex, shortName) "
                                                   "select '', orvixId, '9', 'ghost' from mol order by orvixId limit 1")}));
  {
    TesModel probe;
    ASSERT_EQ(probe.loadFromFile(model), TesModel::LoadFailed);
  }
  expectOneDamagedModelBox(model, kept,
                           QStringLiteral("table mcp, row (no row id), column orvixId: \"\" is no id, and each row of "
                                          "the table has one of its own"));
}

// Values only Netwright reads never stop Runwright: the example with an icon
// whose bytes are no picture, a molecule's colour that is none, or a
// molecule's, complex's or association's drawing that does not parse loads
// without a box (the initial conditions, cancelled, end the start-up) into
// the example's network.
TEST(RunwrightStartup, IconsColoursAndDrawingsNeverStopTheLoad) {
  QString examplesNetwork;
  {
    TesModel example;
    ASSERT_EQ(example.loadFromFile(test::exampleFolder() + QStringLiteral("/abc_model.dbf")), 1);
    examplesNetwork = tes::test::networkText(example);
  }
  TesDbSqliteModel().close();
  ASSERT_FALSE(examplesNetwork.isEmpty());
  const char* const unparsed = "'<schema><mol orvixId=\"broken\"'";
  const struct {
    const char* name;
    QString sql;
  } cases[] = {
      {"icon", "update iconImage set imageData = x'89504e47' where rowid = (select min(rowid) from iconImage)"},
      {"colour", "update mol set color = 'no colour' where orvixId = 'mol-000001'"},
      {"molecule drawing", QStringLiteral("update mol set graphicsInfo = %1 where orvixId = 'mol-000001'").arg(unparsed)},
      {"complex drawing", QStringLiteral("update cpx set graphicsInfo = %1 where orvixId = 'cps-000003'").arg(unparsed)},
      {"association drawing", QStringLiteral("update cxi set graphicsInfo = %1").arg(unparsed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
    const QString geometry = folder.filePath(QStringLiteral("small_cell.geo"));
    ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
    ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/small_cell.geo"), geometry));
    QFile::setPermissions(model, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(writeDatabase(model, {c.sql}));

    ScriptedPrompter prompter;
    prompter.answerFiles({QString(), model, geometry});
    prompter.setDialogHandler(pickBothAndAccept);
    RunwrightSession session;
    EXPECT_EQ(prepareSession(1, session), -1);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).text.toStdString();
    ASSERT_TRUE(session.model);
    EXPECT_EQ(tes::test::networkText(*session.model), examplesNetwork);
    TesDbSqliteModel().close();
  }
}

// A rate, a position or a code the model file holds (written by SQL) that
// cannot be read (a rate below 0 or NULL, an orientation or category none of
// the words Netwright writes among them), or a name that is no text of
// characters: the loader refuses the file, and the box names the table, the
// row and the text.
TEST(RunwrightStartup, AStoredRateOrPositionThatCannotBeReadIsNamedInTheBox) {
  const struct {
    const char* statement;
    const char* reason;
  } cases[] = {
      {"update cxi set assocRate = '0,5' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column assocRate: \"0,5\" is no finite number in the C form (a point before the "
       "decimals, such as 0.5 or 1.5e6)"},
      {"update mcp set posIndex = '2147483648' where orvixId = 'mcp-2'",
       "table mcp, row mcp-2, column posIndex: \"2147483648\" is no whole number from 0 to 2147483647"},
      {"update cad set dissocRate = '-1' where orvixId = 'cad-1'",
       "table cad, row cad-1, column dissocRate: \"-1\" is below 0, which no rate or diffusion coefficient is"},
      {"update mol set diffCoeff = NULL where orvixId = 'mol-2'",
       "table mol, row mol-2, column diffCoeff: NULL holds no number, and a rate or diffusion coefficient has no "
       "default"},
      {"update cxi set orientation = '1' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column orientation: \"1\" is none of the orientations \"no\", \"cis\" and \"trans\" "
       "(or an empty text for none)"},
      {"update mol set category = 'receptor' where orvixId = 'mol-2'",
       "table mol, row mol-2, column category: \"receptor\" is none of the categories \"Other\", \"Receptor\", "
       "\"GTPase\", \"Enzyme\", \"Kinase\", \"Phosphatase\", \"GEF\", \"GAP\", \"Adaptor\" and \"Small Molecule\" (or "
       "an empty text for none)"},
      // A name the run would hold cut (a NUL), split (a line end) or with
      // U+FFFD for bytes that are no UTF-8.
      {"update mol set shortName = cast(x'410042' as text) where orvixId = 'mol-1'",
       "table mol, row mol-1, column shortName: \"A\u2400B\" holds a NUL (U+0000) at character 2, and a name holds no "
       "line end or other control character"},
      {"update mcp set shortName = cast(x'610A62' as text) where orvixId = 'mcp-1'",
       "table mcp, row mcp-1, column shortName: \"a\u240Ab\" holds a line end (U+000A) at character 2, and a name "
       "holds no line end or other control character"},
      {"update cpxAlias set alias = cast(x'41E9' as text) where orvixId = 'cpa-1'",
       "table cpxAlias, row cpa-1, column alias: \"A\uFFFD\" holds the byte 0xE9 at byte 2, where no character of "
       "UTF-8 begins, and a name is a text in UTF-8"},
  };
  const QDir folder(test::exampleFolder());
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  const QString kept = model + QStringLiteral(".kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_TRUE(QFile::copy(model, kept));
    ASSERT_TRUE(writeDatabase(model, {QString::fromLatin1(c.statement)}));
    expectOneDamagedModelBox(model, kept, QString::fromUtf8(c.reason));
  }
}

// The values of the model file's declared table seen read without a word
// (written by SQL into a copy of the example): a membrane state or location
// none of the words Netwright writes, a name two rows share, an alias's
// state list naming a state its component does not have at that place.
// The loader refuses the file in its box, with the words Netwright's pages
// use.
TEST(RunwrightStartup, AValueOutsideTheDeclaredTableIsNamedInTheBox) {
  const QString noStatus = QStringLiteral("is none of the membrane states \"Freely Diffusing\" and \"Membrane "
                                          "Associated\" (or an empty text for not stated)");
  const QString noLocation = QStringLiteral("is none of the locations \"Outside-membrane\", \"Inside-membrane\" and "
                                            "\"In-membrane\" (or an empty text for not stated)");
  const struct {
    QStringList statements;
    QString reason;
  } cases[] = {
      {{"update mol set memAssocStatus = '-1' where orvixId = 'mol-3'"},
       "table mol, row mol-3, column memAssocStatus: \"-1\" " + noStatus},
      {{"update mol set memAssocStatus = 'nan' where orvixId = 'mol-3'"},
       "table mol, row mol-3, column memAssocStatus: \"nan\" " + noStatus},
      {{"update mol set memAssocStatus = 'Elsewhere' where orvixId = 'mol-3'"},
       "table mol, row mol-3, column memAssocStatus: \"Elsewhere\" " + noStatus},
      {{"update mcp set location = '-1' where orvixId = 'mcp-3'"},
       "table mcp, row mcp-3, column location: \"-1\" " + noLocation},
      {{"update mcp set location = 'nan' where orvixId = 'mcp-3'"},
       "table mcp, row mcp-3, column location: \"nan\" " + noLocation},
      {{"update mcp set location = 'Elsewhere' where orvixId = 'mcp-3'"},
       "table mcp, row mcp-3, column location: \"Elsewhere\" " + noLocation},
      {{"update mol set shortName = 'X' where orvixId in ('mol-1', 'mol-2')"},
       "table mol, row mol-1, column shortName: \"X\" is also the name of row mol-2, and the names of the "
       "table are unique"},
      {{"update cpxAlias set alias = 'A' where orvixId = 'cpa-2'"},
       "table cpxAlias, row cpa-1, column alias: \"A\" is also the name of row cpa-2, and the names of "
       "the table are unique"},
      {{"insert into mcpState values ('mcp-3', 'u', '0', ''), ('mcp-3', 'p', '1', '')",
        "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"', 'states=\"u;q(-)\"') "
        "where orvixId = 'cpa-4'"},
       "table cpxAlias, row cpa-4, column mcpStateCode: the states \"u;q(-)\" of component mcp-3 (molecule "
       "mol-3 of complex cpx-4) name \"q\" at place 2, but its state at that place is \"p\""},
      // A row naming a row or a part that is not there, a state its complex
      // lacks: left out with a line on standard error, a rule would have
      // been missing from the run. (A colour or a picture no run reads:
      // IconsColoursAndDrawingsNeverStopTheLoad.)
      {{"update cxi set cpxAlias1OrvixId = 'cpa-99'"},
       "table cxi, row cai-1, column cpxAlias1OrvixId: \"cpa-99\" is the id of no row of table cpxAlias"},
      {{"update cad set cpxAliasR2OrvixId = ''"},
       "table cad, row cad-1, column cpxAliasR2OrvixId: \"\" names no row of table cpxAlias, and the row must name "
       "one"},
      {{"update cxi set cpxAliasResultOrvixId = NULL"},
       "table cxi, row cai-1, column cpxAliasResultOrvixId: NULL names no row of table cpxAlias, and the row must "
       "name one"},
      {{"update bst set mcpPosIndex = '9' where orvixId = 'bst-2'"},
       "table bst, row bst-2, column mcpPosIndex: \"9\" is the position of no component of molecule mol-2, whose "
       "components are at \"0\""},
      {{"update mcp set posIndex = '9' where orvixId = 'mcp-1'"},
       "table bst, row bst-1, column mcpPosIndex: \"0\" is the position of no component of molecule mol-1, whose "
       "components are at \"9\""},
      {{"update cpx set states = 'open;shut' where orvixId = 'cpx-3'",
        "update cpxAlias set cpxState = 'ajar' where orvixId = 'cpa-3'"},
       "table cpxAlias, row cpa-3, column cpxState: \"ajar\" is none of the states \"open;shut\" of complex cpx-3 (or "
       "an empty text for none)"},
      {{"update cpxAlias set mcpStateCode = replace(mcpStateCode, '</cpx>', '<mol pos=\"2\"/></cpx>') "
        "where orvixId = 'cpa-1'"},
       "table cpxAlias, row cpa-1, column mcpStateCode: the state code describes 2 molecule(s), but complex cpx-1 has "
       "1"},
  };
  const QDir folder(test::exampleFolder());
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  const QString kept = model + QStringLiteral(".kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements.join(QLatin1Char(' ')).toStdString());
    ASSERT_TRUE(QFile::copy(model, kept));
    ASSERT_TRUE(writeDatabase(model, c.statements));
    expectOneDamagedModelBox(model, kept, c.reason);
  }
}

// A run above the memory bound is refused right after its model and
// geometry are read, before the set-up dialogs: for the box alone and for
// the box with the species of its network. The bound is set and named in
// megabytes of 1,000,000 bytes.
TEST(RunwrightStartup, ARunAboveTheMemoryBoundIsRefusedBeforeTheFirstSetUpDialog) {
  TesDescription description;
  ASSERT_TRUE(description.load(test::exampleDescription().toLocal8Bit().constData()));
  tes::Compartment compartment(1, 1, 1);
  ASSERT_TRUE(compartment.load(resolveDescriptionPaths(description).geometry.toStdString()));
  const tes::GridElementCounts counts = tes::countGridElements(compartment, !compartment.hasNucleus());
  const double grid = tes::estimateRunMemory(counts, {}).bytes;
  // The example network: A, B and C, all in the cytosol.
  const double withSpecies = tes::estimateRunMemory(counts, {0, 3, 3, 0, 3}).bytes;
  ASSERT_GT(withSpecies, grid + 2e4);
  const QString between = QString::number((grid + withSpecies) / 2 / 1e6, 'f', 3);
  const struct {
    const char* name;
    QString setting;
    QString text;
  } cases[] = {
      {"the box alone", QStringLiteral("1"),
       QStringLiteral("Cannot build the run: the grid of 6 x 6 x 6 cubes needs about %1 of memory, more than the 1.0 MB this "
                      "run may use (the setting TES_MEMORY_LIMIT_MB raises the bound)")
           .arg(QString::fromStdString(tes::readableBytes(tes::estimateBoxMemory(6, 6, 6).bytes)))},
      {"the box with its species", between,
       QStringLiteral("Cannot build the run: the grid of 6 x 6 x 6 cubes with 3 species needs about %1 of memory, more than "
                      "the %2 this run may use (the setting TES_MEMORY_LIMIT_MB raises the bound)")
           .arg(QString::fromStdString(tes::readableBytes(withSpecies)),
                QString::fromStdString(tes::readableBytes(between.toDouble() * 1e6)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qputenv("TES_MEMORY_LIMIT_MB", c.setting.toLatin1());
    ScriptedPrompter prompter;
    prompter.answerFiles({test::exampleDescription()});
    prompter.setDialogHandler(test::answerDialog);
    RunwrightSession session;
    testing::internal::CaptureStdout();
    const std::optional<int> exitCode = prepareSession(1, session);
    const std::string printed = testing::internal::GetCapturedStdout();
    qunsetenv("TES_MEMORY_LIMIT_MB");
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Critical);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Simulation is too large."));
    EXPECT_EQ(prompter.messages()[0].text, c.text);
    EXPECT_TRUE(prompter.dialogs().isEmpty()) << prompter.dialogs().join(' ').toStdString();
    EXPECT_EQ(prompter.fileRequests().size(), 1) << "the save offer was made";
    EXPECT_FALSE(session.window);
  }
}

// A model file left by a save killed half-way (its journal hot beside it)
// loads with its last committed content instead of being called invalid.
TEST(RunwrightStartup, AModelLeftByAKilledSaveLoadsWithItsLastCommit) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
  ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QStringList committed;
  {
    TesModel reference;
    ASSERT_EQ(reference.loadFromFile(model), 1);
    committed = reference.molHash.keys();
  }
  TesDbSqliteModel().close();
  const QString failure = tes::test::leaveInterruptedWrite(model);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

  ScriptedPrompter prompter;
  prompter.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
  prompter.setDialogHandler(pickBothAndAccept);
  RunwrightSession session;
  // Loaded; then the initial conditions, cancelled, end the start-up.
  EXPECT_EQ(prepareSession(1, session), -1);
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).title.toStdString();
  EXPECT_FALSE(committed.isEmpty());
  EXPECT_EQ(session.model->molHash.keys(), committed);
  EXPECT_FALSE(QFileInfo::exists(model + QStringLiteral("-journal")));
}

// SQLite opens no model whose path is longer than its limit: such a model is
// refused naming its path's length, never called "not a model"; the longest
// path SQLite opens loads, and so does the geometry beside it.
TEST(RunwrightStartup, AModelAtAPathLongerThanSqliteOpensIsRefusedNamingItsLength) {
  const int longest = tes::db::longestDatabasePathBytes();
  // Folders of letters of two and three bytes ("é", "漢"): the length is
  // counted in the bytes SQLite sees, never in letters.
  struct Case {
    int bytes;
    bool loads;
    QChar letter = QLatin1Char('d');
  };
  const QChar e(0x00E9), han(0x6F22);
  for (const Case& c : {Case{400, true}, Case{longest, true}, Case{longest + 1, false}, Case{520, false},
                        Case{longest, true, e}, Case{longest + 1, false, e}, Case{longest + 1, false, han}}) {
    SCOPED_TRACE(QStringLiteral("%1 bytes of %2").arg(c.bytes).arg(c.letter).toStdString());
    const QTemporaryDir base;
    ASSERT_TRUE(base.isValid()) << base.errorString().toStdString();
    const QString folder =
        tes::test::folderForPathOfBytes(base.path(), QStringLiteral("abc_model.dbf"), c.bytes, c.letter);
    if (folder.isEmpty()) GTEST_SKIP() << "the temporary folder's path is too long for " << c.bytes << " bytes";
    const QString model = folder + QStringLiteral("/abc_model.dbf");
    const QString geometry = folder + QStringLiteral("/small_cell.geo");
    ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
    ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/small_cell.geo"), geometry));

    ScriptedPrompter prompter;
    prompter.answerFiles({QString(), model, geometry});
    prompter.setDialogHandler(pickBothAndAccept);
    RunwrightSession session;
    if (c.loads) {
      // Loaded; then the initial conditions, cancelled, end the start-up.
      EXPECT_EQ(prepareSession(1, session), -1);
      EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).text.toStdString();
      EXPECT_FALSE(session.model->molHash.isEmpty());
    } else {
      EXPECT_EQ(prepareSession(1, session), 255);
      ASSERT_EQ(prompter.messages().size(), 1);
      EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Model file cannot be loaded."));
      EXPECT_EQ(prompter.messages()[0].text,
                QStringLiteral("The file\n%1\ncannot be opened: its path is %2 bytes long, more than the %3 bytes "
                               "that a model file's path may have (SQLite, which reads and writes model files, opens "
                               "no longer one). Move the file to a folder whose path is shorter.")
                    .arg(model)
                    .arg(c.bytes)
                    .arg(longest));
    }
    TesDbSqliteModel().close();
  }
}

// A journal beside the model that Runwright cannot rightly play back or
// set aside: one box with the same text Netwright's Open shows, before
// anything else is asked, and the model file and its journal stay as they
// were. Readable again, the journal restores the last save at the next start.
TEST(RunwrightStartup, AModelWhoseJournalCannotRestoreItIsRefusedWithTheTextNetwrightShows) {
  struct Case {
    const char* name;
    bool unreadable;  // otherwise cut short beside the page the save tore
    QString title;
    QString text;
  };
  const std::vector<Case> cases = {
      {"unreadable", true, QStringLiteral("Model file cannot be loaded."),
       QStringLiteral("A save of this model file may have been interrupted, but the journal beside it, "
                      "\"abc_model.dbf-journal\", cannot be read (permission denied): whether it restores the file's "
                      "last saved content is not known, so nothing has been applied, and the model file and "
                      "\"abc_model.dbf-journal\" have been left as they are. Make \"abc_model.dbf-journal\" "
                      "readable for you (give yourself read permission for it), then open the model again: if it is "
                      "the journal of this file's interrupted save, the file's last saved content is restored.")},
      {"cut short", false, QStringLiteral("Model file is invalid."),
       QStringLiteral("A save of this model file was interrupted, and the file's last saved content cannot be "
                      "restored: its journal \"abc_model.dbf-journal\" is cut short or damaged (played back on a "
                      "copy, it gives no sound model), and the model file, as the interrupted save left it, is "
                      "damaged (its integrity check fails). The model file and \"abc_model.dbf-journal\" have been "
                      "left as they are. Use a copy of the model from before that save if you have one, and keep "
                      "both files if you report the problem.")},
  };
  const auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
    const QString journal = model + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
    ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QStringList committed;
    {
      TesModel reference;
      ASSERT_EQ(reference.loadFromFile(model), 1);
      committed = reference.molHash.keys();
    }
    TesDbSqliteModel().close();
    const QString failure =
        c.unreadable ? tes::test::leaveInterruptedWrite(model) : tes::test::leaveTornWrite(model, true);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const QByteArray modelBefore = bytes(model);
    const QByteArray journalBefore = bytes(journal);

    ScriptedPrompter prompter;
    prompter.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
    prompter.setDialogHandler(pickBothAndAccept);
    {
      std::optional<tes::test::ReadProtection> unreadable;
      if (c.unreadable) {
        unreadable.emplace(journal);
        ASSERT_TRUE(unreadable->isActive());
      }
      RunwrightSession session;
      EXPECT_EQ(prepareSession(1, session), 255);
    }
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Critical);
    EXPECT_EQ(prompter.messages()[0].title, c.title);
    EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("The file\n") + model + QStringLiteral("\n\n") + c.text);
    EXPECT_EQ(bytes(model), modelBefore);
    EXPECT_EQ(bytes(journal), journalBefore);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"abc_model.dbf", "abc_model.dbf-journal", "abc_model.dbf-savemark"}));

    if (c.unreadable) {
      ScriptedPrompter again;
      again.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
      again.setDialogHandler(pickBothAndAccept);
      RunwrightSession session;
      EXPECT_EQ(prepareSession(1, session), -1);
      EXPECT_TRUE(again.messages().isEmpty());
      EXPECT_EQ(session.model->molHash.keys(), committed);
      EXPECT_FALSE(QFileInfo::exists(journal));
    }
  }
}

// A settle of the model stopped midway left a whole copy of the model
// beside it; the start-up removes it, as Netwright's Open does.
TEST(RunwrightStartup, AStoppedSettlesCopyOfTheModelIsRemovedAtStartUp) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
  ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const QString settle = folder.filePath(QStringLiteral(".abc_model.dbf.settle-q7Rt2z"));
  ASSERT_TRUE(QDir().mkpath(settle));
  ASSERT_TRUE(QFile::copy(model, settle + QStringLiteral("/rollback.dbf")));

  ScriptedPrompter prompter;
  prompter.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
  prompter.setDialogHandler(pickBothAndAccept);
  RunwrightSession session;
  EXPECT_EQ(prepareSession(1, session), -1);
  EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().value(0).title.toStdString();
  EXPECT_FALSE(session.model->molHash.isEmpty());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"abc_model.dbf"});
}

// A journal that belongs to another model is never played back: the model
// is refused in one box that says why, before anything else is asked, and
// both files stay as they were.
TEST(RunwrightStartup, AModelBesideAnotherModelsJournalIsRefusedAndLeftAsItWas) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
  ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  // Another model, killed in a save: its journal is copied beside the first.
  const QString other = folder.filePath(QStringLiteral("other.dbf"));
  ASSERT_TRUE(tes::test::createModelFile(other));
  {
    TesDbSqliteModel writer;
    writer.openDbFile(other);
    ASSERT_TRUE(tes::test::writeReceptorModel(writer));
    writer.close();
  }
  const QString failure = tes::test::leaveInterruptedWrite(other);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  ASSERT_TRUE(QFile::copy(other + QStringLiteral("-journal"), model + QStringLiteral("-journal")));
  const auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray modelBefore = bytes(model);
  const QByteArray journalBefore = bytes(model + QStringLiteral("-journal"));

  ScriptedPrompter prompter;
  prompter.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
  prompter.setDialogHandler(pickBothAndAccept);
  RunwrightSession session;
  EXPECT_EQ(prepareSession(1, session), 255);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Model file cannot be loaded."));
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("The file\n") + model + QStringLiteral("\n\n") + TesDbSqliteModel::unfitJournalText() +
                QStringLiteral("\n\nTo use the model, open it in Netwright, which sets the journal aside and keeps "
                               "the file as it is, or move the journal file\n") +
                model + QStringLiteral("-journal\nout of this folder."));
  EXPECT_EQ(bytes(model), modelBefore);
  EXPECT_EQ(bytes(model + QStringLiteral("-journal")), journalBefore);
}

// Bytes that are no journal under the journal's name are kept for a report:
// the model is refused as beside another model's journal, nothing deleted.
TEST(RunwrightStartup, BytesOfNoJournalBesideAModelAreKeptAndTheModelRefused) {
  QTemporaryDir folder;
  const QString model = folder.filePath(QStringLiteral("abc_model.dbf"));
  ASSERT_TRUE(QFile::copy(test::exampleFolder() + QStringLiteral("/abc_model.dbf"), model));
  ASSERT_TRUE(QFile::setPermissions(model, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  QByteArray noise(2048, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251 + 1);
  {
    QFile journal(model + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    ASSERT_EQ(journal.write(noise), noise.size());
  }
  QFile original(model);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray modelBefore = original.readAll();
  original.close();

  ScriptedPrompter prompter;
  prompter.answerFiles({QString(), model, test::exampleFolder() + QStringLiteral("/small_cell.geo")});
  prompter.setDialogHandler(pickBothAndAccept);
  RunwrightSession session;
  EXPECT_EQ(prepareSession(1, session), 255);
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Model file cannot be loaded."));
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("The file\n") + model + QStringLiteral("\n\n") + TesDbSqliteModel::unfitJournalText() +
                QStringLiteral("\n\nTo use the model, open it in Netwright, which sets the journal aside and keeps "
                               "the file as it is, or move the journal file\n") +
                model + QStringLiteral("-journal\nout of this folder."));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), modelBefore);
  QFile journal(model + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  EXPECT_EQ(journal.readAll(), noise);
}

// A damaged file is named with its loader's reason before anything else is
// asked: no set-up dialog, no save offer, no main window.
struct DamagedFileCase {
  const char* name;
  const char* damaged;  // "sdc" or "geo"
  // The damaged file's text from the good one.
  QByteArray (*damage)(const QByteArray& good);
  const char* reason;
  int exitCode;
};

QByteArray firstHalf(const QByteArray& good) { return good.left(good.size() / 2); }
QByteArray nothing(const QByteArray&) { return QByteArray(); }
QByteArray notXml(const QByteArray&) { return QByteArray("solid 1\nfacet normal 0 0 1\n"); }
// The cell moved from x = 2.5 to 40, far outside its 6-voxel box.
QByteArray cellOutsideTheBox(const QByteArray& good) {
  QByteArray moved = good;
  const QByteArray from("<x>2.500000000e+00</x>");
  const int at = moved.indexOf(from);
  if (at >= 0) moved.replace(at, from.size(), QByteArray("<x>4.000000000e+01</x>"));
  return moved;
}

// Values the declarations of the formats do not take, as a hand-written file may hold them.
QByteArray organelleSeven(const QByteArray& good) {
  QByteArray edited = good;
  return edited.replace("<Organelle>0</Organelle>", "<Organelle>7</Organelle>");
}
QByteArray complexTheModelLacks(const QByteArray& good) {
  QByteArray edited = good;
  return edited.replace("<Complex>B</Complex>", "<Complex>Z</Complex>");
}
// small_cell.geo gives its cell no nucleus.
QByteArray nucleusTheCellLacks(const QByteArray& good) {
  QByteArray edited = good;
  return edited.replace("<Organelle>0</Organelle>", "<Organelle>1</Organelle>");
}
QByteArray colourTwelve(const QByteArray& good) {
  QByteArray edited = good;
  return edited.replace("<colorIndex>0</colorIndex>", "<colorIndex>12</colorIndex>");
}

class RunwrightStartupDamagedFile : public testing::TestWithParam<DamagedFileCase> {};

TEST_P(RunwrightStartupDamagedFile, NamesTheFileAndTheReasonBeforeTheSetUpDialogs) {
  const DamagedFileCase& c = GetParam();
  const QDir folder(test::exampleFolder());
  const bool sdc = QByteArray(c.damaged) == "sdc";
  const QString damaged =
      folder.filePath(sdc ? QStringLiteral("small_cell_abc.sdc") : QStringLiteral("small_cell.geo"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(c.damage(good));
  file.close();

  ScriptedPrompter prompter;
  prompter.answerFiles({folder.filePath(QStringLiteral("small_cell_abc.sdc"))});
  prompter.setDialogHandler(test::answerDialog);
  RunwrightSession session;
  const std::optional<int> exitCode = prepareSession(1, session);

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(good);
  file.close();

  EXPECT_EQ(exitCode, c.exitCode);
  ASSERT_EQ(prompter.messages().size(), 1);
  const auto& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(box.title, sdc ? QStringLiteral("Simulation description file is invalid.")
                           : QStringLiteral("Geometry file is invalid."));
  const QString kind = sdc ? QStringLiteral("simulation description") : QStringLiteral("geometry");
  EXPECT_EQ(box.text, QStringLiteral("The file\n") + damaged + QStringLiteral("\nis not a valid ") + kind +
                          QStringLiteral(" file:\n") + QString::fromLatin1(c.reason))
      << box.text.toStdString();
  EXPECT_TRUE(prompter.dialogs().isEmpty()) << prompter.dialogs().join(' ').toStdString();
  EXPECT_EQ(prompter.fileRequests().size(), 1) << "the save offer was made";
  EXPECT_FALSE(session.window);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunwrightStartupDamagedFile,
    testing::Values(DamagedFileCase{"truncatedDescription", "sdc", firstHalf, "line 30: the file ends early", 1},
                    DamagedFileCase{"emptyDescription", "sdc", nothing, "line 1: the file ends early", 1},
                    DamagedFileCase{"geometryNotAGeometry", "geo", notXml,
                                    "line 1: not well-formed XML: Start tag expected.", 255},
                    DamagedFileCase{"geometryCellOutsideTheBox", "geo", cellOutsideTheBox,
                                    "cell \"Cell\" (number 1 of 1) owns no voxel: it lies outside the box", 255},
                    DamagedFileCase{"descriptionOrganelleSeven", "sdc", organelleSeven,
                                    "line 14: the organelle (Organelle) of initial condition 0 (A) is 7, which is not "
                                    "one of 0 (the cell's cytosol), 1 (the nucleus)",
                                    1},
                    DamagedFileCase{"descriptionComplexTheModelLacks", "sdc", complexTheModelLacks,
                                    "initial condition 1 (Z) names the complex \"Z\", which the model does not hold",
                                    1},
                    DamagedFileCase{"descriptionNucleusTheCellLacks", "sdc", nucleusTheCellLacks,
                                    "initial condition 0 (A) is placed in the nucleus (Organelle 1) of the cell "
                                    "\"Cell\", which has no nucleus",
                                    1},
                    DamagedFileCase{"geometryColourTwelve", "geo", colourTwelve,
                                    "line 14: the colour (colorIndex) of cell 0 is 12, which is above 11: a colour "
                                    "lies from 0 to 11",
                                    255}),
    [](const auto& info) { return std::string(info.param.name); });

// The small run's model, `geometry` and `description` copied into `folder`,
// the description with the first `from` of its text replaced by `to`; its
// path, or an empty text where a file cannot be copied or `from` is missing.
QString smallRunEdited(const QTemporaryDir& folder, const char* geometry, const char* description,
                       const QByteArray& from, const QByteArray& to) {
  for (const char* name : {"abc_model.dbf", geometry, description})
    if (!QFile::copy(QStringLiteral(TES_SMALL_RUN_DIR "/") + name, folder.filePath(QString::fromLatin1(name))))
      return QString();
  const QString sdc = folder.filePath(QString::fromLatin1(description));
  QFile file(sdc);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QByteArray text = file.readAll();
  file.close();
  const int at = text.indexOf(from);
  if (at < 0) return QString();
  text.replace(at, from.size(), to);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) return QString();
  return sdc;
}

// A protocol event naming a region the run does not have is refused in the
// description's box before the set-up dialogs; a region the run has starts.
TEST(RunwrightStartup, AProtocolEventInARegionTheRunLacksIsRefusedBeforeTheSetUpDialogs) {
  const struct {
    const char* regionName;
    std::optional<int> exitCode;
  } cases[] = {{"Cell_Nucleus", 1}, {"CellCytosol", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.regionName);
    QTemporaryDir folder;
    const QString sdc = smallRunEdited(folder, "small_cell.geo", "small_cell_protocol.sdc", "<regionName></regionName>",
                                       QByteArray("<regionName>") + c.regionName + "</regionName>");
    ASSERT_FALSE(sdc.isEmpty());

    test::ScriptedSession run(sdc);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (!c.exitCode) {
      EXPECT_TRUE(run.prompter.messages().isEmpty());
      EXPECT_TRUE(run.session.window);
      continue;
    }
    ASSERT_EQ(run.prompter.messages().size(), 1);
    const auto& box = run.prompter.messages()[0];
    EXPECT_EQ(box.title, QStringLiteral("Simulation description file is invalid."));
    EXPECT_EQ(box.text, QStringLiteral("The file\n") + sdc +
                            QStringLiteral("\nis not a valid simulation description file:\nthe region it sets "
                                           "(regionName) of protocol event 0 is \"Cell_Nucleus\", which names no "
                                           "region of the geometry: its regions are \"Whole Structure\", \"Cell\", "
                                           "\"ExtraCellular\", \"CellCytosol\"; empty stands for the space outside "
                                           "the cells"));
    EXPECT_TRUE(run.prompter.dialogs().isEmpty()) << run.prompter.dialogs().join(' ').toStdString();
    EXPECT_FALSE(run.session.window);
  }
}

TEST(RunwrightStartup, RelativeNamesAreTakenAgainstTheDescriptionFolderAndAbsoluteOnesKept) {
  TesDescription description;
  description.filePath = "/runs/here/a.sdc";
  description.ModelName = "models/m.dbf";
  description.GeometryName = "/shapes/g.geo";
  const ResolvedPaths paths = resolveDescriptionPaths(description);
  EXPECT_EQ(paths.model, QStringLiteral("/runs/here/models/m.dbf"));
  EXPECT_EQ(paths.geometry, QStringLiteral("/shapes/g.geo"));
  description.filePath.clear();
  EXPECT_EQ(resolveDescriptionPaths(description).model, QStringLiteral("models/m.dbf"));
}

// Saving the description: the suffix is added unless present in any case,
// and the names become relative to the new folder.
struct SaveCase {
  const char* typed;
  const char* written;
};

class RunwrightStartupSave : public testing::TestWithParam<SaveCase> {};

TEST_P(RunwrightStartupSave, WritesTheFileWithNamesRelativeToItsFolder) {
  test::DriverAllocationsIgnored driverAllocations;
  QTemporaryDir target;
  const QString typed = target.filePath(QString::fromLatin1(GetParam().typed));
  ScriptedPrompter prompter;
  prompter.answerFiles({test::exampleDescription(), typed});
  prompter.setDialogHandler(test::answerDialog);
  RunwrightSession session;
  ASSERT_EQ(prepareSession(1, session), std::nullopt);

  const QString written = target.filePath(QString::fromLatin1(GetParam().written));
  ASSERT_TRUE(QFileInfo::exists(written));
  EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(session.sdcPath, typed);
  EXPECT_EQ(session.window->windowTitle(), QStringLiteral("Tessura: Simulation Window. ") + GetParam().typed);

  TesDescription reloaded;
  reloaded.load(written.toLocal8Bit().constData());
  const ResolvedPaths paths = resolveDescriptionPaths(reloaded);
  EXPECT_EQ(QFileInfo(paths.model).canonicalFilePath(),
            QFileInfo(test::exampleFolder() + QStringLiteral("/abc_model.dbf")).canonicalFilePath());
  EXPECT_EQ(QFileInfo(paths.geometry).canonicalFilePath(),
            QFileInfo(test::exampleFolder() + QStringLiteral("/small_cell.geo")).canonicalFilePath());
  EXPECT_TRUE(QDir::isRelativePath(QString::fromStdString(reloaded.ModelName)));
}

INSTANTIATE_TEST_SUITE_P(Names, RunwrightStartupSave,
                         testing::Values(SaveCase{"run1", "run1.sdc"}, SaveCase{"run1.SDC", "run1.SDC"}));

// A description that cannot be saved: the box names the file and the
// system's reason, says whether the settings are lost (not while the loaded
// description file holds them) and offers another place; declined, the
// session keeps the name it had, not that of a file never written.
struct SaveFailureCase {
  const char* name;
  bool fromDescriptionFile;
  bool anotherPlace;
};

class RunwrightStartupSaveFailure : public testing::TestWithParam<SaveFailureCase> {};

TEST_P(RunwrightStartupSaveFailure, NamesTheReasonAndOffersAnotherPlace) {
  const SaveFailureCase& c = GetParam();
  test::DriverAllocationsIgnored driverAllocations;
  QTemporaryDir target;
  const QString shelf = target.filePath(QStringLiteral("shelf"));
  ASSERT_TRUE(QDir().mkpath(shelf));
  tes::test::WriteProtection protection(shelf);
  if (!protection.isActive()) GTEST_SKIP() << "cannot write-protect a folder here";
  // What the system answers a new file in a protected folder: root is kept
  // out by the immutable flag, others by the permissions.
  const QString reason = tes::test::systemMessage(geteuid() == 0 ? EPERM : EACCES);

  ScriptedPrompter prompter;
  const QString refused = shelf + QStringLiteral("/run1.sdc");
  const QString elsewhere = target.filePath(QStringLiteral("run2.sdc"));
  if (c.fromDescriptionFile) {
    prompter.answerFiles({test::exampleDescription(), refused, elsewhere});
  } else {
    prompter.answerFiles({QString(), test::exampleFolder() + QStringLiteral("/abc_model.dbf"),
                          test::exampleFolder() + QStringLiteral("/small_cell.geo"), refused, elsewhere});
  }
  prompter.answerButtons({c.anotherPlace ? tes::Prompter::Yes : tes::Prompter::No});
  prompter.setDialogHandler([](QDialog& dialog) {
    // The initial conditions are accepted as they are, so that a run made
    // from the loading dialog goes on to the save offer.
    if (qobject_cast<LoadScreen*>(&dialog) != nullptr) return pickBothAndAccept(dialog);
    if (QByteArray(dialog.metaObject()->className()) == "Tessura::InitialConditionWidget")
      return int{QDialog::Accepted};
    return test::answerDialog(dialog);
  });
  RunwrightSession session;
  ASSERT_EQ(prepareSession(1, session), std::nullopt);

  ASSERT_EQ(prompter.messages().size(), 1);
  const auto& box = prompter.messages()[0];
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Critical);
  EXPECT_EQ(box.title, QStringLiteral("Unable to save ") + refused);
  const QString consequence =
      c.fromDescriptionFile
          ? QStringLiteral("The settings as loaded are still in\n") + test::exampleDescription() +
                QStringLiteral("\nbut changes made since are not saved.")
          : QStringLiteral("You will not be able to reload your simulation settings a a later time.");
  EXPECT_EQ(box.text, QStringLiteral("Saving ") + refused + QStringLiteral(" failed: cannot open the file for writing: ") +
                          reason + QStringLiteral(".\n") + consequence +
                          QStringLiteral("\n\nSave the description in another place?"));
  EXPECT_EQ(box.buttons, tes::Prompter::Yes | tes::Prompter::No);
  EXPECT_FALSE(QFileInfo::exists(refused));

  const QString loaded = c.fromDescriptionFile ? test::exampleDescription() : QString();
  if (c.anotherPlace) {
    // A second save dialog, opening in the home folder.
    ASSERT_EQ(prompter.fileRequests().size(), c.fromDescriptionFile ? 3 : 5);
    EXPECT_EQ(prompter.fileRequests().last().caption, QStringLiteral("Save Simulation Description"));
    EXPECT_EQ(prompter.fileRequests().last().directory, QDir::homePath());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(session.sdcPath, elsewhere);
    TesDescription reloaded;
    ASSERT_TRUE(reloaded.load(elsewhere.toLocal8Bit().constData()));
    EXPECT_EQ(QFileInfo(resolveDescriptionPaths(reloaded).model).canonicalFilePath(),
              QFileInfo(test::exampleFolder() + QStringLiteral("/abc_model.dbf")).canonicalFilePath());
  } else {
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(session.sdcPath, loaded);
    EXPECT_FALSE(session.window->windowTitle().contains(QStringLiteral("run1"))) << "named after no file";
    EXPECT_EQ(resolveDescriptionPaths(session.description).model,
              QFileInfo(test::exampleFolder() + QStringLiteral("/abc_model.dbf")).absoluteFilePath());
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, RunwrightStartupSaveFailure,
                         testing::Values(SaveFailureCase{"loadedDescriptionDeclined", true, false},
                                         SaveFailureCase{"loadedDescriptionAnotherPlace", true, true},
                                         SaveFailureCase{"loadingDialogDeclined", false, false},
                                         SaveFailureCase{"loadingDialogAnotherPlace", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunwrightStartup, ALoadedDescriptionGoesOnWithCancelledDialogsAndKeepsItsName) {
  test::ScriptedSession run(test::exampleDescription());
  ASSERT_EQ(run.exitCode, std::nullopt);
  EXPECT_EQ(run.session.sdcPath, test::exampleDescription());
  // The load dialog, then the save dialog, which opens in the description's folder.
  ASSERT_EQ(run.prompter.fileRequests().size(), 2);
  EXPECT_EQ(run.prompter.fileRequests()[1].caption, QStringLiteral("Save Simulation Description"));
  EXPECT_EQ(run.prompter.fileRequests()[1].directory, QFileInfo(test::exampleDescription()).absolutePath());
  // The initial-condition dialog and, without a nucleus, the Potts-term dialog.
  EXPECT_EQ(run.prompter.dialogs(),
            (QStringList{QStringLiteral("Tessura::InitialConditionWidget"), QStringLiteral("Tessura::PottsTermWidget")}));
  EXPECT_EQ(run.session.window->windowTitle(), QStringLiteral("Tessura: Simulation Window. small_cell_abc.sdc"));
}

// A component's states are flags of their own, each on, off or left as the
// species has it: a species with both of R's states off, and the result of
// the binding turning B's u off and leaving p as B has it, start as any
// model does, read as stored.
TEST(RunwrightStartup, AModelWhoseStatesAreFlagsStartsReadAsStored) {
  const QString addStates =
      QStringLiteral("insert into mcpState values ('mcp-%1', 'u', '0', ''), ('mcp-%1', 'p', '1', '')");
  const struct {
    QStringList statements;
    const char* alias;
    int molecule;
    std::vector<int> values;  // u, p: 0 as the species has it, 1 on, 2 off
  } cases[] = {
      {{addStates.arg(3), "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"', "
                          "'states=\"u(-);p(-)\"') where orvixId = 'cpa-4'"},
       "cpa-4", 0, {2, 2}},
      // B, a seed of the run, in u.
      {{addStates.arg(2),
        "update cpxAlias set mcpStateCode = replace(mcpStateCode, 'states=\"\"', 'states=\"u;p(-)\"') "
        "where orvixId = 'cpa-2'",
        "update cpxAlias set mcpStateCode = replace(mcpStateCode, '<mol pos=\"2\"><mcp pos=\"1\" states=\"\"', "
        "'<mol pos=\"2\"><mcp pos=\"1\" states=\"u(-)\"') where orvixId = 'cpa-3'"},
       "cpa-3", 1, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    QTemporaryDir folder;
    const QString sdc =
        smallRunEdited(folder, "small_cell.geo", "small_cell_abc.sdc", "<Complex>A</Complex>", "<Complex>A</Complex>");
    ASSERT_FALSE(sdc.isEmpty());
    ASSERT_TRUE(writeDatabase(folder.filePath(QStringLiteral("abc_model.dbf")), c.statements));

    test::ScriptedSession run(sdc);
    ASSERT_EQ(run.exitCode, std::nullopt) << (run.prompter.messages().isEmpty()
                                                  ? std::string()
                                                  : run.prompter.messages()[0].text.toStdString());
    EXPECT_TRUE(run.prompter.messages().isEmpty()) << run.prompter.messages().value(0).text.toStdString();
    EXPECT_TRUE(run.session.window);
    ASSERT_TRUE(run.session.model);
    const ModelCpa* alias = run.session.model->cpaHash.value(QString::fromLatin1(c.alias));
    ASSERT_NE(alias, nullptr);
    const ModelMcpStateValues* states = alias->mcpStates[c.molecule][0];
    ASSERT_EQ(states->names->count, 2);
    EXPECT_EQ(std::vector<int>(states->values, states->values + 2), c.values);
  }
}

// Beside the refusal above: an amount placed in the nucleus of a cell that
// has one starts as before, through the set-up dialogs to the window.
TEST(RunwrightStartup, AnAmountInTheNucleusOfACellWithOneStarts) {
  QTemporaryDir folder;
  const QString sdc = smallRunEdited(folder, "nucleus_cell.geo", "nucleus_cell.sdc", "<Organelle>0</Organelle>",
                                     "<Organelle>1</Organelle>");
  ASSERT_FALSE(sdc.isEmpty());

  test::ScriptedSession run(sdc);
  ASSERT_EQ(run.exitCode, std::nullopt) << (run.prompter.messages().isEmpty()
                                                ? std::string()
                                                : run.prompter.messages()[0].text.toStdString());
  EXPECT_TRUE(run.prompter.messages().isEmpty());
  ASSERT_FALSE(run.session.description.InitialConditions.empty());
  EXPECT_EQ(run.session.description.InitialConditions[0].Organelle, 1);
  EXPECT_EQ(run.prompter.dialogs(), QStringList{QStringLiteral("Tessura::InitialConditionWidget")});
  EXPECT_TRUE(run.session.window);
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

TEST(RunwrightStartup, PluginsBesideTheProgramAreAddedAndTheSystemDriversStayVisible) {
  // Qt lists only folders that exist.
  QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("plugins"));
  const QStringList before = QCoreApplication::libraryPaths();
  prepareApplication();
  const QStringList paths = QCoreApplication::libraryPaths();
  EXPECT_TRUE(paths.contains(QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("plugins")));
  for (const QString& path : before) EXPECT_TRUE(paths.contains(path)) << path.toStdString();
  EXPECT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// A wheel turned over `over` by the user; true when a widget took it.
bool turnWheelDown(QWidget* over) {
  const QPointF at(over->width() / 2.0, over->height() / 2.0);
  QWheelEvent wheel(at, over->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::sendEvent(over, &wheel);
  return wheel.isAccepted();
}

struct WheelCheck {
  QString name;
  int before = -1;
  int after = -1;
};

int valueOf(QWidget* widget) {
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentIndex();
  if (auto* spin = qobject_cast<QSpinBox*>(widget)) return spin->value();
  return -1;
}

// Turns the wheel over every choice and number of `window` while the focus
// is elsewhere. The main window is left unshown: its 3-D view needs a display.
QList<WheelCheck> wheelOverUnfocused(QWidget& window) {
  if (qobject_cast<QDialog*>(&window) != nullptr) {
    window.show();
    QApplication::setActiveWindow(&window);
  }
  QList<WheelCheck> checks;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(widget) == nullptr && qobject_cast<QSpinBox*>(widget) == nullptr) continue;
    if (!widget->isVisibleTo(&window) || !widget->isEnabled()) continue;
    WheelCheck check{widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                    : widget->objectName(),
                     valueOf(widget)};
    turnWheelDown(widget);
    check.after = valueOf(widget);
    checks.append(check);
  }
  return checks;
}

TEST(RunwrightStartup, AWheelPassingOverAnUnfocusedChoiceOrNumberChangesNothing) {
  prepareApplication();
  test::DriverAllocationsIgnored driverAllocations;
  tes::test::ScriptedPrompter prompter;
  prompter.answerFiles({test::exampleDescription(), QString()});
  QList<WheelCheck> dialogChecks;
  QStringList dialogs;
  prompter.setDialogHandler([&](QDialog& dialog) {
    dialogs << QString::fromLatin1(dialog.metaObject()->className());
    dialogChecks << wheelOverUnfocused(dialog);
    // Focused by the user, the same wheel changes the number.
    if (auto* size = dialog.findChild<QSpinBox*>(QStringLiteral("maxComplexSizeSpinBox"))) {
      const int before = size->value();
      size->setFocus();
      EXPECT_TRUE(size->hasFocus());
      turnWheelDown(size);
      EXPECT_EQ(size->value(), before - 1) << "a focused field follows the wheel";
    }
    return int(QDialog::Rejected);
  });
  RunwrightSession session;
  ASSERT_EQ(prepareSession(1, session), std::nullopt);
  EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Tessura::InitialConditionWidget"),
                                  QStringLiteral("Tessura::PottsTermWidget")}));
  const QList<WheelCheck> windowChecks = wheelOverUnfocused(*session.window);

  // The initial conditions' four choices and the complex size, the Potts
  // terms' mode and the main window's view mode at least.
  EXPECT_GE(dialogChecks.size(), 6);
  EXPECT_GE(windowChecks.size(), 1);
  for (const WheelCheck& check : dialogChecks + windowChecks)
    EXPECT_EQ(check.after, check.before) << check.name.toStdString();
  EXPECT_EQ(session.window->viewModeSelector->currentText(), QStringLiteral("Molecules"));
}

}  // namespace
}  // namespace Tessura

namespace Tessura {
namespace {

// Records what the "Loading..." box looked like each time it was drawn, and
// whether the simulation had been built by then.
class LoadingBoxPaints : public QObject {
 public:
  struct Paint {
    QString text;
    int buttons = 0;
    bool windowBuilt = false;
  };
  QList<Paint> paints;
  RunwrightSession* session = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() == QEvent::Paint && box != nullptr && box->windowTitle() == QStringLiteral("Loading..."))
      paints.append({box->text(), static_cast<int>(box->buttons().size()),
                     session->window != nullptr && session->window->displayWidget != nullptr});
    return false;
  }
};

// Building a large run holds the event loop for minutes: the box that says
// so is on the screen, drawn, before the build begins.
TEST(RunwrightStartup, TheLoadingBoxIsDrawnBeforeTheRunIsBuilt) {
  LoadingBoxPaints paints;
  qApp->installEventFilter(&paints);
  {
    test::DriverAllocationsIgnored driverAllocations;
    tes::test::ScriptedPrompter prompter;
    prompter.answerFiles({test::exampleDescription(), QString()});
    prompter.setDialogHandler(test::answerDialog);
    RunwrightSession session;
    paints.session = &session;
    ASSERT_EQ(prepareSession(1, session), std::nullopt);
    qApp->removeEventFilter(&paints);
    ASSERT_FALSE(paints.paints.isEmpty()) << "never drawn";
    EXPECT_EQ(paints.paints.first().text, QStringLiteral("Waiting For Simulation to Load"));
    EXPECT_FALSE(paints.paints.first().windowBuilt);
    EXPECT_EQ(paints.paints.first().buttons, 0) << "no button that could do nothing";
    EXPECT_FALSE(session.loadingBox->isVisible()) << "closed once the window is built";
  }
}

}  // namespace
}  // namespace Tessura
