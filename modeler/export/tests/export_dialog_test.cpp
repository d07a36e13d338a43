// The export dialog driven as a user drives it, on a model database holding
// the receptor model: the input checks, the exports, the saved initial
// assignments and the file and clipboard actions.

#include "modeler/export/tes_initial_assignment_sbml.h"
#include "modeler/export/tes_sbml.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/limited_process.h"
#include "common/testsupport/regex_literal.h"
#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/system_message.h"
#include "common/testsupport/typed_number_field.h"
#include "common/testsupport/user_under_process_limit.h"
#include "common/widgets/screen_fit.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/share/tes_property.h"
#include "modeldb/tests/support/combinatorial_model_db.h"
#include "modeldb/tests/support/hostile_xml.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/renamed_examples.h"
#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/tests/settings_sandbox.h"

#include <sbml/SBMLTypes.h>
#include <sbml/SyntaxChecker.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using tes::test::ScriptedPrompter;

// Pictures of the pages for a look by eye stay in the build folder after the
// run (the test's temporary folder goes with the process).
QString shotFolder() {
  const QString folder = QStringLiteral(TES_SCREENSHOT_DIR "/nw-sbml-shots");
  QDir().mkpath(folder);
  return folder;
}

class ExportDialogTest : public tes::test::ModelDbTest {
 protected:
  void SetUp() override {
    tes::test::ModelDbTest::SetUp();
    tes::initPropertyResource();
    ASSERT_TRUE(writeModel());
    previous_ = Tes::dbModel;
    Tes::dbModel = &db();
    dialog = std::make_unique<TesInitialAssignmentSbml>();
    complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
    ASSERT_NE(complexes, nullptr);
    ASSERT_GE(complexes->rowCount(), 3);
  }
  virtual bool writeModel() { return tes::test::writeReceptorModel(db()); }
  void TearDown() override {
    dialog.reset();
    Tes::dbModel = previous_;
    EXPECT_FALSE(diagnostics.text().contains("No matching signal")) << diagnostics.text().toStdString();
  }

  template <class T>
  T* child(const char* name) {
    T* widget = dialog->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
  QPushButton* button(const char* name) { return child<QPushButton>(name); }
  QTableView* table(const char* name) { return child<QTableView>(name); }
  QString warning() { return edit("lineEdit_warning")->text(); }
  QWidget* page() { return child<QStackedWidget>("stackedWidget")->currentWidget(); }
  void click(const char* name) {
    QPushButton* b = button(name);
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
  }
  // An export runs on a thread of its own; its page shows the text once it ends.
  void finishExport() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isExporting(); }, 120000));
  }
  void exportWith(const char* name) {
    click(name);
    finishExport();
  }

  void check(int row, const QString& concentration, const QString& note = QString()) {
    complexes->item(row, 0)->setCheckState(Qt::Checked);
    complexes->item(row, 3)->setText(concentration);
    complexes->item(row, 5)->setText(note);
  }
  // Types into a line edit as the user does, so that textEdited comes.
  void type(const char* name, const QString& text) {
    QLineEdit* line = edit(name);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
  }
  bool actionsEnabled() {
    return button("pushButton_exportSBML")->isEnabled() && button("pushButton_exportODEs")->isEnabled() &&
           button("pushButton_saveIna")->isEnabled();
  }
  // Each export (ODEs, SBML) ends at once in one warning box with these
  // texts, on the dialog's first page, with nothing exported.
  void expectNothingExported(const QString& text, const QString& details) {
    for (const char* action : {"pushButton_exportODEs", "pushButton_exportSBML"}) {
      SCOPED_TRACE(action);
      const int before = prompter.messages().size();
      click(action);
      EXPECT_FALSE(dialog->isExporting());
      ASSERT_EQ(prompter.messages().size(), before + 1);
      const tes::Prompter::Message box = prompter.messages().last();
      EXPECT_EQ(box.icon, tes::Prompter::Icon::Warning);
      EXPECT_EQ(box.text, text);
      EXPECT_EQ(box.informativeText, details);
      EXPECT_EQ(page()->objectName(), "page_initialAssignment");
      EXPECT_TRUE(child<QTextBrowser>("textBrowser_odes")->toPlainText().isEmpty());
      EXPECT_TRUE(child<QTextBrowser>("textBrowser_sbml")->toPlainText().isEmpty());
    }
  }
  void save(const QString& name) {
    type("lineEdit_inaName", name);
    click("pushButton_saveIna");
  }
  QStandardItemModel* savedList() {
    return qobject_cast<QStandardItemModel*>(table("tableView_listIna")->model());
  }

  tes::test::SettingsSandbox settings;
  tes::test::DiagnosticCapture diagnostics;
  ScriptedPrompter prompter;
  std::unique_ptr<TesInitialAssignmentSbml> dialog;
  QStandardItemModel* complexes = nullptr;

 private:
  TesDbSqliteModel* previous_ = nullptr;
};

TEST_F(ExportDialogTest, StartsOnTheFirstPageWithNothingSelected) {
  EXPECT_EQ(dialog->windowTitle(), "Export Tessura Model");
  EXPECT_EQ(page()->objectName(), "page_initialAssignment");
  EXPECT_EQ(warning(), "No complex selected");
  EXPECT_TRUE(edit("lineEdit_warning")->isEnabled());
  EXPECT_FALSE(actionsEnabled());
  EXPECT_FALSE(button("pushButton_listOfSavedIna")->isEnabled());
  EXPECT_EQ(edit("lineEdit_compartment")->text(), "Cell (default)");
  EXPECT_EQ(edit("lineEdit_maxComplexSize")->text(), "4 (default)");

  const QStringList headers{"", "Complex ID", "Complex Name", "Concentration", "Unit", "Note"};
  for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(complexes->headerData(c, Qt::Horizontal).toString(), headers[c]);
  const QStringList ids = db().cpaGetListOrvixId_except(2, -1);
  ASSERT_EQ(complexes->rowCount(), ids.size());
  for (int row = 0; row < ids.size(); ++row) {
    EXPECT_EQ(complexes->item(row, 1)->text(), ids[row]);
    EXPECT_EQ(complexes->item(row, 4)->text(), "mol/l");
    EXPECT_EQ(complexes->item(row, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(complexes->item(row, 3)->isEditable());
  }
  const QStringList entries{"SBML 3.1 ", "SBML 2.4 ", "SBML 2.1"};
  QComboBox* combo = child<QComboBox>("comboBox_sbmlVersion");
  ASSERT_EQ(combo->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(combo->itemText(i), entries[i]);
}

TEST_F(ExportDialogTest, CheckingARowMakesItsCellsEditableAndUncheckingKeepsThem) {
  check(0, "1e-6", "note");
  EXPECT_TRUE(complexes->item(0, 3)->isEditable());
  EXPECT_TRUE(complexes->item(0, 5)->isEnabled());
  EXPECT_FALSE(complexes->item(0, 1)->isEditable());
  EXPECT_TRUE(warning().isEmpty());
  EXPECT_FALSE(edit("lineEdit_warning")->isEnabled());
  EXPECT_TRUE(actionsEnabled());

  complexes->item(0, 0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(complexes->item(0, 3)->isEditable());
  EXPECT_FALSE(complexes->item(0, 3)->isEnabled());
  EXPECT_EQ(complexes->item(0, 3)->text(), "1e-6");
  EXPECT_EQ(warning(), "No complex selected");
}

TEST_F(ExportDialogTest, ConcentrationFaultNamesTheFirstRowEvenWhenHidden) {
  check(0, "1e-6");
  struct Case {
    const char* text;
    const char* message;
  };
  const char* const notANumber = "The concentration in row 3 is not in number format";
  const char* const negative = "The concentration in row 3 is negative: a concentration is zero or more";
  // As a saved initial assignment loads them, or SQL wrote them.
  const Case cases[] = {{"", notANumber},      {"abc", notANumber},  {"1,5", notANumber}, {"nan", notANumber},
                        {"inf", notANumber},   {"-inf", notANumber}, {"1e999", notANumber}, {"-1", negative},
                        {"-2e-3", negative},   {" 2.5e-3 ", ""},     {"0", ""}};
  for (const Case& c : cases) {
    check(2, c.text);
    EXPECT_EQ(warning(), c.message) << c.text;
    EXPECT_EQ(actionsEnabled(), *c.message == '\0') << c.text;
  }
  check(2, "x");
  click("pushButton_showUnselected");
  EXPECT_TRUE(table("tableView")->isRowHidden(2));
  EXPECT_FALSE(table("tableView")->isRowHidden(1));
  complexes->item(1, 0)->setCheckState(Qt::Checked);  // row 2 also empty, now checked but above row 3
  EXPECT_EQ(warning(), "The concentration in row 2 is not in number format");
  complexes->item(1, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(warning(), "The concentration in row 3 is not in number format");
  click("pushButton_showSelectedOnly");
  EXPECT_FALSE(table("tableView")->isRowHidden(2));
  EXPECT_TRUE(table("tableView")->isRowHidden(1));
  click("pushButton_showAllComplex");
  for (int row = 0; row < complexes->rowCount(); ++row) EXPECT_FALSE(table("tableView")->isRowHidden(row));
}

TEST_F(ExportDialogTest, MaximumSizeAndCompartmentAreChecked) {
  check(0, "1");
  struct Case {
    const char* field;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"lineEdit_maxComplexSize", "0", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", "-1", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", "abc", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", "", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", "(default)", "The max complex size is not valid."},
      // A point or a comma is no part of a whole number: never read as 15.
      {"lineEdit_maxComplexSize", "1.5", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", "1,5", "The max complex size is not valid."},
      {"lineEdit_maxComplexSize", " 6 ", ""},
      {"lineEdit_maxComplexSize", "4 (default)", ""},
      {"lineEdit_compartment", "2cell", "The compartment name is not a valid SBML identifier."},
      {"lineEdit_compartment", "(default)", "The compartment name is not a valid SBML identifier."},
      {"lineEdit_compartment", "my cell", ""},
      {"lineEdit_compartment", "Cell (default)", ""},
  };
  for (const Case& c : cases) {
    type(c.field, c.text);
    EXPECT_EQ(warning(), c.message) << c.field << " '" << c.text << "'";
    EXPECT_EQ(actionsEnabled(), QString(c.message).isEmpty()) << c.text;
  }
}

// The name a save stores is a name of the model file: one pasted with a
// control character inside is refused on the warning line, in the words the
// file's check names such a stored name with, and the save is off (the
// exports, which do not write it, stay on). A name in any script is stored
// whole, without the blanks and line ends around it.
TEST_F(ExportDialogTest, AnAssignmentNameWithAControlCharacterIsRefusedWhereTyped) {
  const auto paste = [this](const char* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    QLineEdit* line = edit(field);
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(line->text(), text) << "the paste keeps every character";
  };
  check(0, "1");
  const struct {
    const char* text;
    const char* words;
  } refused[] = {
      {"first\tsecond", "\"first\u2409second\" holds a tab (U+0009) at character 6"},
      {"first\nsecond", "\"first\u240Asecond\" holds a line end (U+000A) at character 6"},
      {"first\x01second", "\"first\u2401second\" holds the control character U+0001 at character 6"},
      {"first\u0085second", "\"first\uFFFDsecond\" holds a line end (U+0085) at character 6"},
      {"\U0001D6FC\u2028second", "\"\U0001D6FC\uFFFDsecond\" holds a line end (U+2028) at character 2"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    paste("lineEdit_inaName", QString::fromUtf8(r.text));
    EXPECT_EQ(warning().toStdString(), "The initial assignment name " + std::string(r.words) +
                                           ", and a name holds no line end or other control character.");
    EXPECT_FALSE(button("pushButton_saveIna")->isEnabled());
    EXPECT_TRUE(button("pushButton_exportSBML")->isEnabled());
    EXPECT_TRUE(button("pushButton_exportODEs")->isEnabled());
  }
  EXPECT_EQ(model.rowCount("ina"), 0);
  // The compartment's name becomes an SBML identifier, which holds none.
  paste("lineEdit_inaName", "first");
  EXPECT_EQ(warning(), "");
  paste("lineEdit_compartment", "my\tcell");
  EXPECT_EQ(warning(), "The compartment name is not a valid SBML identifier.");
  EXPECT_FALSE(actionsEnabled());

  for (const char* name : {"Ca\u00B2\u207A", "\U0001D6FC-actinin", "I\u03BAB\u03B1", " cell name\r\n"}) {
    SCOPED_TRACE(name);
    dialog = nullptr;  // a fresh dialog per name, so no overwrite question
    dialog = std::make_unique<TesInitialAssignmentSbml>();
    complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
    check(0, "1");
    paste("lineEdit_inaName", QString::fromUtf8(name));
    EXPECT_EQ(warning(), "");
    click("pushButton_saveIna");
    EXPECT_EQ(edit("lineEdit_inaName")->text(), QString::fromUtf8(name).trimmed());
    EXPECT_EQ(model.query("select count(*) from ina where name = '" + QString::fromUtf8(name).trimmed() + "'"),
              (QList<QStringList>{{"1"}}));
  }
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ExportDialogTest, SavingStoresTheChoicesAndNamesAnUnnamedRecordByItsId) {
  for (const char* name : {"", "ina0later"}) {
    dialog = nullptr;  // a fresh dialog per case, so no overwrite question
    dialog = std::make_unique<TesInitialAssignmentSbml>();
    complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
    check(0, " 1e-6 ", "  first  ");
    check(2, "2e-6");
    type("lineEdit_compartment", "my cell");
    save(name);
    const QString id = edit("lineEdit_inaName")->text();
    EXPECT_TRUE(id.startsWith("ina")) << id.toStdString();
    EXPECT_EQ(model.query("select name, maxComplexSize, annotation from ina where orvixId = '" + id + "'"),
              (QList<QStringList>{{id, "4", ""}}));
    EXPECT_EQ(model.query("select name from inaCpt where inaOrvixId = '" + id + "'"),
              (QList<QStringList>{{"my_cell"}}));
    EXPECT_EQ(model.query("select cpaOrvixId, concentration, unitType, annotation from inaCpa where inaOrvixId = '" +
                          id + "' order by cpaOrvixId"),
              (QList<QStringList>{{complexes->item(0, 1)->text(), " 1e-6 ", "3D", "first"},
                                  {complexes->item(2, 1)->text(), "2e-6", "3D", ""}}));
    EXPECT_TRUE(button("pushButton_listOfSavedIna")->isEnabled());
  }
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(model.rowCount("ina"), 2);
}

TEST_F(ExportDialogTest, OverwritingAsksAndReplacesAllOrNothing) {
  check(0, "1");
  save("first");
  const QString id = model.query("select orvixId from ina").value(0).value(0);

  check(1, "2");
  prompter.answerButtons({tes::Prompter::Yes});
  save("renamed");
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.text, "Do you want overwrite the current initial assignment?");
  EXPECT_EQ(question.informativeText,
            "The initial assignment under editing was loaded from a previous saved record.\n"
            "Select \"Yes\" to update the saved record. Otherwise, a new record will be created.");
  EXPECT_EQ(question.icon, tes::Prompter::Icon::Question);
  EXPECT_TRUE(question.title.isEmpty());
  EXPECT_EQ(question.defaultButton, tes::Prompter::Yes);
  EXPECT_EQ(model.query("select orvixId, name from ina"), (QList<QStringList>{{id, "renamed"}}));
  EXPECT_EQ(model.rowCount("inaCpa"), 2);
  EXPECT_EQ(model.rowCount("inaCpt"), 1);

  // A write that fails keeps the stored record as it was.
  ASSERT_TRUE(model.exec("create trigger refuse before insert on inaCpa begin select raise(abort, 'refused'); end"));
  prompter.answerButtons({tes::Prompter::Yes});
  save("lost");
  EXPECT_EQ(model.query("select orvixId, name from ina"), (QList<QStringList>{{id, "renamed"}}));
  EXPECT_EQ(model.rowCount("inaCpa"), 2);
  EXPECT_EQ(model.rowCount("inaCpt"), 1);
  ASSERT_TRUE(model.exec("drop trigger refuse"));

  // No: a new record beside the old one.
  prompter.answerButtons({tes::Prompter::No});
  save("second");
  EXPECT_EQ(model.rowCount("ina"), 2);
  EXPECT_EQ(model.query("select name from ina where orvixId = '" + id + "'"), (QList<QStringList>{{"renamed"}}));
}

// An initial assignment saved in place of the one loaded is its rows as
// read plus what the dialog writes, on rows the dialog wrote and on rows
// written by SQL alike: a column this program does not declare keeps its
// value on every row that stays (a complex checked anew has none), and so
// does a value written back as it was shown (a missing note); the
// compartment takes a new id, every complex the unit "3D" and the record an
// empty annotation, as the dialog writes them. A save as a new record, and
// a save of another, leave the record's rows as they are.
TEST_F(ExportDialogTest, SavingOverALoadedAssignmentKeepsEveryColumnItDoesNotWrite) {
  const QString id0 = complexes->item(0, 1)->text(), id1 = complexes->item(1, 1)->text(),
                id2 = complexes->item(2, 1)->text();
  check(0, "1", "n1");
  check(1, "2");
  save("by the dialog");
  const QString byDialog = model.query("select orvixId from ina").value(0).value(0);
  const QString bySql = "ina000900";
  ASSERT_TRUE(model.exec("insert into ina values ('ina000900', 'by SQL', '5', 'a note')"));
  ASSERT_TRUE(model.exec("insert into inaCpt values ('ina000900', 'ict000900', 'Nucleus', NULL)"));
  ASSERT_TRUE(model.exec("insert into inaCpa values ('ina000900', '" + id0 + "', '1.5', '3D', NULL), ('ina000900', '" +
                         id2 + "', '2e-6', 'mol/l', 'kept note')"));
  for (const QString& table : {QString("ina"), QString("inaCpt"), QString("inaCpa")})
    ASSERT_TRUE(model.exec("alter table " + table + " add column labNote") &&
                model.exec("alter table " + table + " add column labFlag text default 'default'") &&
                model.exec("update " + table + " set labFlag = 'flag'"));
  ASSERT_TRUE(model.exec("update ina set labNote = 'lab ' || orvixId") &&
              model.exec("update inaCpt set labNote = 2.5") && model.exec("update inaCpa set labNote = x'00ff'"));

  // Every row of the record, each column as SQL quotes it.
  const auto rows = [this](const QString& id) {
    QStringList found;
    for (const auto& [table, key] : {std::pair<QString, QString>{"ina", "orvixId"}, {"inaCpt", "inaOrvixId"},
                                     {"inaCpa", "inaOrvixId"}}) {
      QStringList columns;
      for (const QStringList& column : model.query("select name from pragma_table_info('" + table + "')"))
        columns << QString("'%1=' || quote(%1)").arg(column.value(0));
      for (const QStringList& row : model.query("select '" + table + ": '||" + columns.join("||' '||") + " from " +
                                                table + " where " + key + " = '" + id + "' order by rowid"))
        found << row.value(0);
    }
    found.sort();
    return found;
  };
  const auto compartment = [this](const QString& id) {
    return model.query("select cptOrvixId from inaCpt where inaOrvixId = '" + id + "'").value(0).value(0);
  };
  const auto loadAndSave = [&](const QString& id, const std::function<void()>& change) {
    dialog = std::make_unique<TesInitialAssignmentSbml>();
    complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
    click("pushButton_listOfSavedIna");
    for (int row = 0; row < savedList()->rowCount(); ++row)
      if (savedList()->item(row, 1)->text() == id) savedList()->item(row, 0)->setCheckState(Qt::Checked);
    click("pushButton_listInaLoad");
    change();
    prompter.answerButtons({tes::Prompter::Yes});
    click("pushButton_saveIna");
  };

  const QString oldCompartment = compartment(byDialog);
  loadAndSave(byDialog, [&] {
    complexes->item(1, 0)->setCheckState(Qt::Unchecked);
    check(2, "3");
  });
  const QString newCompartment = compartment(byDialog);
  EXPECT_NE(newCompartment, oldCompartment);
  QStringList expected{
      "ina: orvixId='" + byDialog + "' name='by the dialog' maxComplexSize='4' annotation='' labNote='lab " + byDialog +
          "' labFlag='flag'",
      "inaCpt: inaOrvixId='" + byDialog + "' cptOrvixId='" + newCompartment +
          "' name='Cell' annotation='' labNote=2.5 labFlag='flag'",
      "inaCpa: inaOrvixId='" + byDialog + "' cpaOrvixId='" + id0 +
          "' concentration='1' unitType='3D' annotation='n1' labNote=X'00FF' labFlag='flag'",
      "inaCpa: inaOrvixId='" + byDialog + "' cpaOrvixId='" + id2 +
          "' concentration='3' unitType='3D' annotation='' labNote=NULL labFlag='default'"};
  expected.sort();
  EXPECT_EQ(rows(byDialog), expected);
  const QStringList savedByDialog = rows(byDialog);

  loadAndSave(bySql, [&] { check(1, "4"); });
  expected = QStringList{
      "ina: orvixId='ina000900' name='by SQL' maxComplexSize='5' annotation='' labNote='lab ina000900' labFlag='flag'",
      "inaCpt: inaOrvixId='ina000900' cptOrvixId='" + compartment(bySql) +
          "' name='Nucleus' annotation=NULL labNote=2.5 labFlag='flag'",
      "inaCpa: inaOrvixId='ina000900' cpaOrvixId='" + id0 +
          "' concentration='1.5' unitType='3D' annotation=NULL labNote=X'00FF' labFlag='flag'",
      "inaCpa: inaOrvixId='ina000900' cpaOrvixId='" + id1 +
          "' concentration='4' unitType='3D' annotation='' labNote=NULL labFlag='default'",
      "inaCpa: inaOrvixId='ina000900' cpaOrvixId='" + id2 +
          "' concentration='2e-6' unitType='3D' annotation='kept note' labNote=X'00FF' labFlag='flag'"};
  expected.sort();
  EXPECT_EQ(rows(bySql), expected);
  EXPECT_NE(compartment(bySql), "ict000900");
  EXPECT_EQ(rows(byDialog), savedByDialog);

  // Saved as a new record, the loaded one stays as it is.
  const QStringList savedBySql = rows(bySql);
  prompter.answerButtons({tes::Prompter::No});
  click("pushButton_saveIna");
  EXPECT_EQ(model.rowCount("ina"), 3);
  EXPECT_EQ(rows(bySql), savedBySql);
  EXPECT_EQ(rows(byDialog), savedByDialog);
}

TEST_F(ExportDialogTest, SavedListLoadsAndDeletesRecords) {
  check(0, "1", "n1");
  save("one");
  dialog = std::make_unique<TesInitialAssignmentSbml>();
  complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
  check(1, "2");
  check(2, "3");
  type("lineEdit_compartment", "Nucleus");
  type("lineEdit_maxComplexSize", "3");
  save("two");

  click("pushButton_listOfSavedIna");
  EXPECT_EQ(page()->objectName(), "page_savedIna");
  QStandardItemModel* list = savedList();
  ASSERT_EQ(list->rowCount(), 2);
  const QStringList headers{"", "Initial Assignment ID", "Initial Assignment Name", "Num of Complexes"};
  for (int c = 0; c < headers.size(); ++c) EXPECT_EQ(list->headerData(c, Qt::Horizontal).toString(), headers[c]);
  EXPECT_EQ(list->item(0, 2)->text(), "one");
  EXPECT_EQ(list->item(0, 3)->text(), "1");
  EXPECT_EQ(list->item(1, 3)->text(), "2");
  EXPECT_FALSE(button("pushButton_listInaLoad")->isEnabled());
  EXPECT_FALSE(button("pushButton_listInaDelete")->isEnabled());

  // A click anywhere in a row toggles its box.
  QTableView* view = table("tableView_listIna");
  const auto clickCell = [&](int row, int column) {
    view->scrollTo(list->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list->index(row, column)).center());
  };
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  clickCell(0, 2);
  clickCell(1, 1);
  EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_FALSE(button("pushButton_listInaLoad")->isEnabled());
  EXPECT_TRUE(button("pushButton_listInaDelete")->isEnabled());

  prompter.answerButtons({tes::Prompter::No});
  click("pushButton_listInaDelete");
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "Do you want to delete the 2 initial assignments?");
  EXPECT_EQ(model.rowCount("ina"), 2);

  clickCell(1, 2);  // only "one" stays checked
  ASSERT_TRUE(button("pushButton_listInaLoad")->isEnabled());
  // The first record came from another dialog: load it over the current choices.
  click("pushButton_listInaLoad");
  EXPECT_EQ(page()->objectName(), "page_initialAssignment");
  EXPECT_EQ(edit("lineEdit_inaName")->text(), "one");
  EXPECT_EQ(edit("lineEdit_compartment")->text(), "Cell");
  EXPECT_EQ(edit("lineEdit_maxComplexSize")->text(), "4");
  EXPECT_EQ(complexes->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(complexes->item(0, 3)->text(), "1");
  EXPECT_EQ(complexes->item(0, 5)->text(), "n1");
  EXPECT_EQ(complexes->item(1, 0)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(complexes->item(1, 3)->text().isEmpty());
  EXPECT_TRUE(warning().isEmpty());

  // Saving now asks to overwrite the loaded record.
  prompter.answerButtons({tes::Prompter::Yes});
  click("pushButton_saveIna");
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[1].text, "Do you want overwrite the current initial assignment?");
  EXPECT_EQ(model.rowCount("ina"), 2);

  click("pushButton_listOfSavedIna");
  clickCell(0, 1);
  prompter.answerButtons({tes::Prompter::Yes});
  click("pushButton_listInaDelete");
  EXPECT_EQ(prompter.messages().last().text, "Do you want to delete the 1 initial assignment?");
  EXPECT_EQ(model.rowCount("ina"), 1);
  EXPECT_EQ(model.query("select name from ina"), (QList<QStringList>{{"two"}}));
  EXPECT_EQ(savedList()->rowCount(), 1);
  click("pushButton_listInaBack");
  EXPECT_EQ(page()->objectName(), "page_initialAssignment");
}

TEST_F(ExportDialogTest, SbmlLevelsFollowTheComboBox) {
  const unsigned int expected[][2] = {{3, 1}, {2, 4}, {2, 1}};
  for (int index = 0; index < 3; ++index) {
    const auto level = TesInitialAssignmentSbml::sbmlLevelOf(index);
    EXPECT_EQ(level.first, expected[index][0]);
    EXPECT_EQ(level.second, expected[index][1]);
  }

  check(0, "1e-6");
  check(1, "2e-6");
  exportWith("pushButton_exportSBML");
  EXPECT_EQ(page()->objectName(), "page_boardSbml");
  QComboBox* combo = child<QComboBox>("comboBox_sbmlVersion");
  for (int index : {0, 1, 2, 0}) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    finishExport();
    const QString text = child<QTextBrowser>("textBrowser_sbml")->toPlainText();
    ASSERT_TRUE(text.startsWith("<?xml")) << text.left(200).toStdString();
    std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.toStdString().c_str()));
    EXPECT_EQ(document->getLevel(), expected[index][0]);
    EXPECT_EQ(document->getVersion(), expected[index][1]);
    EXPECT_EQ(document->getNumErrors(LIBSBML_SEV_ERROR), 0u);
    EXPECT_TRUE(child<QLabel>("label_sbmlReport")->text().startsWith("SBML check: 0 errors, "))
        << child<QLabel>("label_sbmlReport")->text().toStdString();
    // The chosen complexes carry their concentrations, every other species starts from zero.
    const Model* m = document->getModel();
    int withConcentration = 0;
    for (unsigned int i = 0; i < m->getNumSpecies(); ++i) {
      ASSERT_TRUE(m->getSpecies(i)->isSetInitialConcentration()) << m->getSpecies(i)->getId();
      withConcentration += m->getSpecies(i)->getInitialConcentration() != 0.0;
    }
    EXPECT_EQ(withConcentration, 2);
    EXPECT_EQ(m->getCompartment(0)->getId(), "Cell");
    // Save to File writes the level the box shows.
    const QString path = model.dirPath() + QStringLiteral("/level%1.xml").arg(index);
    prompter.answerFiles({path});
    click("pushButton_sbmlSaveToFile");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<SBMLDocument> saved(readSBMLFromString(file.readAll().constData()));
    EXPECT_EQ(combo->currentIndex(), index);
    EXPECT_EQ(saved->getLevel(), expected[index][0]);
    EXPECT_EQ(saved->getVersion(), expected[index][1]);
  }
  click("pushButton_sbmlBack");
  EXPECT_EQ(page()->objectName(), "page_initialAssignment");
}

TEST_F(ExportDialogTest, OdeExportShowsTheGeneratorsText) {
  check(0, "1");
  check(1, "1");
  type("lineEdit_maxComplexSize", "3");
  exportWith("pushButton_exportODEs");
  EXPECT_EQ(page()->objectName(), "page_boardOdes");

  TesModel reference;
  ASSERT_TRUE(reference.loadFromDb(&db()));
  auto network = ReactionNetwork::create(&reference, 3, {complexes->item(0, 2)->text(), complexes->item(1, 2)->text()});
  ASSERT_TRUE(network);
  const QString expected = network->getOdeText();
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(child<QTextBrowser>("textBrowser_odes")->toPlainText(), expected);
  click("pushButton_odesBack");
  EXPECT_EQ(page()->objectName(), "page_initialAssignment");
}

// With the user's process limit taken by the user's other programs, the
// export's thread cannot start: the page stayed at "Generating the reaction
// network ..." with its pages disabled for ever. It ends in a box naming
// the limit and the system's reason, with the dialog as it was; with room
// again the same export runs. In a child of the test's own that becomes a
// user of its own under a limit it fills by itself (root only).
TEST_F(ExportDialogTest, AnExportWhoseThreadCannotStartEndsInItsBoxAndRunsOnceThereIsRoom) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  check(0, "1");
  check(1, "1");
  type("lineEdit_maxComplexSize", "3");
  child<QTextBrowser>("textBrowser_odes")->setPlainText(QStringLiteral("the last export's text"));
  TesModel reference;
  ASSERT_TRUE(reference.loadFromDb(&db()));
  auto network = ReactionNetwork::create(&reference, 3, {complexes->item(0, 2)->text(), complexes->item(1, 2)->text()});
  ASSERT_TRUE(network);
  const QString expected = network->getOdeText();
  const auto printState = [this](const char* when) {
    std::fprintf(stderr, "%s: page %s, pages %s, busy %s, exporting %d, text \"%s\"\n", when,
                 qPrintable(page()->objectName()),
                 child<QStackedWidget>("stackedWidget")->isEnabled() ? "enabled" : "disabled",
                 child<QWidget>("widget_busy")->isVisibleTo(dialog.get()) ? "shown" : "hidden", dialog->isExporting(),
                 qPrintable(child<QTextBrowser>("textBrowser_odes")->toPlainText()));
  };
  // In the child.
  const auto refusedThenWithRoom = [&] {
    Tessura::test::becomeUserUnderLimit(*user, 1);
    button("pushButton_exportODEs")->click();
    for (const tes::Prompter::Message& box : prompter.messages())
      std::fprintf(stderr, "box [%s] %s|%s\n", qPrintable(box.title), qPrintable(box.text),
                   qPrintable(box.informativeText));
    printState("refused");
    Tessura::test::raiseProcessLimit();
    button("pushButton_exportODEs")->click();
    if (!QTest::qWaitFor([this] { return !dialog->isExporting(); }, 120000)) std::_Exit(92);
    printState("then");
    std::exit(child<QTextBrowser>("textBrowser_odes")->toPlainText() == expected ? 0 : 1);
  };
  EXPECT_EXIT(refusedThenWithRoom(), ::testing::ExitedWithCode(0),
              Tessura::test::threadStartBoxPattern("Export Not Started", "The export", 1) +
                  "refused: page page_initialAssignment, pages enabled, busy hidden, exporting 0, text \"the last "
                  "export's text\"\n"
                  "then: page page_boardOdes, pages enabled, busy hidden, exporting 0, text");
}

// The SBML page's level box changed while no export thread can start: the
// box goes back to the level of the text the page shows and Save to File
// writes (the box naming the limit is told), and with room again the level
// chosen is written. In a child of the test's own, as above (root only).
TEST_F(ExportDialogTest, ALevelWhoseExportCannotStartLeavesTheBoxAtTheLevelOfTheText) {
  const std::optional<uid_t> user = Tessura::test::unusedUserId();
  if (!user) GTEST_SKIP() << Tessura::test::kUserOfItsOwnSkipReason;
  check(0, "1");
  check(1, "1");
  type("lineEdit_maxComplexSize", "3");
  QComboBox* combo = child<QComboBox>("comboBox_sbmlVersion");
  const auto levelOf = [](const QByteArray& text) {
    const std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.constData()));
    if (!document || document->getModel() == nullptr) return std::string("none");
    return std::to_string(document->getLevel()) + "." + std::to_string(document->getVersion());
  };
  const auto printState = [&](const char* when, const QString& name) {
    const QString path = model.dirPath() + QLatin1Char('/') + name;
    prompter.answerFiles({path});
    button("pushButton_sbmlSaveToFile")->click();
    QFile file(path);
    const QByteArray saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::fprintf(stderr, "%s: box \"%s\", text %s, saved %s\n", when, qPrintable(combo->currentText()),
                 levelOf(child<QTextBrowser>("textBrowser_sbml")->toPlainText().toUtf8()).c_str(),
                 levelOf(saved).c_str());
  };
  const auto chooseLevel = [&](int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  // In the child. It keeps root as its saved user: the test's folders let
  // only root write the saved files, and writing them starts no thread.
  const auto refusedThenWithRoom = [&] {
    button("pushButton_exportSBML")->click();
    if (!QTest::qWaitFor([this] { return !dialog->isExporting(); }, 120000)) std::_Exit(93);
    const rlimit filled{1, 4096};
    const gid_t group = static_cast<gid_t>(*user);
    if (setrlimit(RLIMIT_NPROC, &filled) != 0 || setgroups(0, nullptr) != 0 || setresgid(group, group, 0) != 0 ||
        setresuid(*user, *user, 0) != 0)
      std::_Exit(90);
    chooseLevel(1);
    for (const tes::Prompter::Message& box : prompter.messages())
      std::fprintf(stderr, "box [%s] %s\n", qPrintable(box.title), qPrintable(box.text));
    if (seteuid(0) != 0 || setegid(0) != 0) std::_Exit(94);
    printState("refused", QStringLiteral("refused.xml"));
    const rlimit room{4096, 4096};
    if (setrlimit(RLIMIT_NPROC, &room) != 0) std::_Exit(91);
    chooseLevel(1);
    if (!QTest::qWaitFor([this] { return !dialog->isExporting(); }, 120000)) std::_Exit(92);
    printState("then", QStringLiteral("then.xml"));
    std::exit(0);
  };
  EXPECT_EXIT(refusedThenWithRoom(), ::testing::ExitedWithCode(0),
              "box \\[Export Not Started\\] The export could not start: no thread can be started past the user's "
              "process limit, ulimit -u 1 \\(" +
                  tes::test::extendedRegexLiteral(tes::test::systemMessage(EAGAIN).toStdString()) +
                  "\\)\\.\n"
                  "refused: box \"SBML 3\\.1 \", text 3\\.1, saved 3\\.1\n"
                  "then: box \"SBML 2\\.4 \", text 2\\.4, saved 2\\.4\n");
}

// A state code that cannot be read (one that would take the DOM parser down,
// or one that is no XML) makes its alias unusable: pEGFR is not listed, and
// the export of the other complexes is refused, naming the alias's row, as
// Runwright refuses the file. Left out, the alias would take the rule that
// makes it (trn-1) out of the network; read as all "don't care", it would
// turn that rule into one towards a pattern.
TEST_F(ExportDialogTest, AnAliasWithAnUnreadableStateCodeIsLeftOutOfTheListAndNamedByTheExport) {
  const QString setCode = "update cpxAlias set mcpStateCode = '%1' where orvixId = 'cpa-5'";
  const struct {
    QString code;
    QString problem;
  } cases[] = {
      {"<cpx><mol pos=\"1\">", "refused (Premature end of document. at line 1, column 18)"},
      {tes::test::deeplyNestedStateCode(), "refused (the elements nest deeper than 64 levels)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem.toStdString());
    ASSERT_TRUE(model.exec(setCode.arg(c.code)));
    dialog = std::make_unique<TesInitialAssignmentSbml>();
    complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
    EXPECT_TRUE(complexes->findItems("cpa-5", Qt::MatchExactly, 1).isEmpty());
    EXPECT_EQ(complexes->rowCount(), db().cpaGetListOrvixId_except(2, -1).size());
    check(0, "1");
    check(1, "1");
    type("lineEdit_maxComplexSize", "3");
    expectNothingExported("Nothing was exported: the model file cannot be read.",
                          "table cpxAlias, row cpa-5, column mcpStateCode: its stored state code is " + c.problem +
                              ".");
  }
}

// A checked complex that the model can no longer use (another program wrote
// a state code that cannot be read after the list was made) is never left
// out unseen: the export is refused, naming the alias's row, and goes on
// once the code reads again.
TEST_F(ExportDialogTest, ACheckedComplexThatCannotBeUsedStopsTheExportAndIsNamed) {
  const QList<QStandardItem*> found = complexes->findItems("cpa-5", Qt::MatchExactly, 1);
  ASSERT_EQ(found.size(), 1);
  const int pEgfr = found.first()->row();
  const int other = pEgfr == 0 ? 1 : 0;
  check(other, "1");
  check(pEgfr, "1");
  type("lineEdit_maxComplexSize", "3");
  const QString stored = model.query("select mcpStateCode from cpxAlias where orvixId = 'cpa-5'").value(0).value(0);
  ASSERT_TRUE(model.exec("update cpxAlias set mcpStateCode = '" + tes::test::deeplyNestedStateCode() +
                         "' where orvixId = 'cpa-5'"));
  expectNothingExported("Nothing was exported: the model file cannot be read.",
                        "table cpxAlias, row cpa-5, column mcpStateCode: its stored state code is refused (the "
                        "elements nest deeper than 64 levels).");

  ASSERT_TRUE(model.exec("update cpxAlias set mcpStateCode = '" + stored + "' where orvixId = 'cpa-5'"));
  exportWith("pushButton_exportODEs");
  EXPECT_EQ(page()->objectName(), "page_boardOdes");
  EXPECT_EQ(prompter.messages().size(), 2);
  TesModel reference;
  ASSERT_TRUE(reference.loadFromDb(&db()));
  QStringList seeds;
  for (int row = 0; row < complexes->rowCount(); ++row)
    if (complexes->item(row, 0)->checkState() == Qt::Checked) seeds << complexes->item(row, 2)->text();
  auto network = ReactionNetwork::create(&reference, 3, seeds);
  ASSERT_TRUE(network);
  EXPECT_EQ(child<QTextBrowser>("textBrowser_odes")->toPlainText(), network->getOdeText());
}

// A model the loader refuses (another program wrote a rate or a code it
// cannot read after the list was made, a rate below 0 or left out among
// them): nothing is exported, and the box gives the loader's reason.
TEST_F(ExportDialogTest, AModelTheLoaderRefusesIsNamedAndNothingIsExported) {
  check(0, "1");
  type("lineEdit_maxComplexSize", "3");
  const struct {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"update cxi set assocRate = '0,5' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column assocRate: \"0,5\" is no finite number in the C form (a point before the "
       "decimals, such as 0.5 or 1.5e6)."},
      {"update trn set transformationRate = '-1' where orvixId = 'trn-1'",
       "table trn, row trn-1, column transformationRate: \"-1\" is below 0, which no rate or diffusion coefficient "
       "is."},
      {"update cad set dissocRate = NULL where orvixId = 'cad-1'",
       "table cad, row cad-1, column dissocRate: NULL holds no number, and a rate or diffusion coefficient has no "
       "default."},
      {"update mol set diffCoeff = '' where orvixId = 'mol-2'",
       "table mol, row mol-2, column diffCoeff: \"\" is empty, and a rate or diffusion coefficient has no default."},
      {"update cxi set orientation = '1' where orvixId = 'cai-1'",
       "table cxi, row cai-1, column orientation: \"1\" is none of the orientations \"no\", \"cis\" and \"trans\" "
       "(or an empty text for none)."},
      // Names the ODE text and SBML would hold cut at a NUL, split at a line
      // end, or with U+FFFD for bytes that are no UTF-8.
      {"update mol set shortName = cast(x'4C0052' as text) where orvixId = 'mol-2'",
       "table mol, row mol-2, column shortName: \"L\u2400R\" holds a NUL (U+0000) at character 2, and a name holds "
       "no line end or other control character."},
      {"update mcp set shortName = cast(x'6B0D0A' as text) where orvixId = 'mcp-2'",
       "table mcp, row mcp-2, column shortName: \"k\u240D\u240A\" holds a line end (U+000D) at character 2, and a "
       "name holds no line end or other control character."},
      {"update cpxAlias set alias = cast(x'70E9' as text) where orvixId = 'cpa-5'",
       "table cpxAlias, row cpa-5, column alias: \"p\uFFFD\" holds the byte 0xE9 at byte 2, where no character of "
       "UTF-8 begins, and a name is a text in UTF-8."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_TRUE(model.exec("savepoint one_case"));
    ASSERT_TRUE(model.exec(c.sql));
    expectNothingExported("Nothing was exported: the model file cannot be read.", c.reason);
    ASSERT_TRUE(model.exec("rollback to one_case"));
    ASSERT_TRUE(model.exec("release one_case"));
  }
}

// A saved initial assignment that names a complex the list no longer holds
// (its state code cannot be read now) is loaded with that complex named, not
// left out unseen; saved over, its row of that complex stays as stored.
TEST_F(ExportDialogTest, LoadingASavedAssignmentNamesAComplexThatCannotBeChecked) {
  const QList<QStandardItem*> found = complexes->findItems("cpa-5", Qt::MatchExactly, 1);
  ASSERT_EQ(found.size(), 1);
  const int pEgfr = found.first()->row();
  const int other = pEgfr == 0 ? 1 : 0;
  const QString otherId = complexes->item(other, 1)->text();
  check(other, "1");
  check(pEgfr, "2");
  save("both");
  ASSERT_TRUE(model.exec("update cpxAlias set mcpStateCode = '<cpx><mol pos=\"1\">' where orvixId = 'cpa-5'"));
  dialog = std::make_unique<TesInitialAssignmentSbml>();
  complexes = qobject_cast<QStandardItemModel*>(table("tableView")->model());
  click("pushButton_listOfSavedIna");
  ASSERT_EQ(savedList()->rowCount(), 1);
  savedList()->item(0, 0)->setCheckState(Qt::Checked);
  click("pushButton_listInaLoad");
  ASSERT_EQ(prompter.messages().size(), 1);
  const tes::Prompter::Message box = prompter.messages().first();
  EXPECT_EQ(box.icon, tes::Prompter::Icon::Warning);
  EXPECT_EQ(box.text, "The initial assignment 'both' names a complex that cannot be checked.");
  EXPECT_EQ(box.informativeText,
            "The complex alias 'pEGFR' (TessID: cpa-5): its stored state code is refused (Premature end of document. "
            "at line 1, column 18).\n\nAn export now leaves it out.");
  QStringList checked;
  for (int row = 0; row < complexes->rowCount(); ++row)
    if (complexes->item(row, 0)->checkState() == Qt::Checked) checked << complexes->item(row, 1)->text();
  EXPECT_EQ(checked, QStringList{otherId});

  const QString pEgfrRow = "select rowid, quote(inaOrvixId), quote(concentration), quote(unitType), quote(annotation) "
                           "from inaCpa where cpaOrvixId = 'cpa-5'";
  const QList<QStringList> stored = model.query(pEgfrRow);
  ASSERT_EQ(stored.size(), 1);
  complexes->item(other, 3)->setText("3");
  prompter.answerButtons({tes::Prompter::Yes});
  click("pushButton_saveIna");
  EXPECT_EQ(model.query(pEgfrRow), stored);
  EXPECT_EQ(model.query("select cpaOrvixId, concentration from inaCpa where cpaOrvixId <> 'cpa-5'"),
            (QList<QStringList>{{otherId, "3"}}));
}

TEST_F(ExportDialogTest, SaveToFileWritesTheTextAndReportsAFailure) {
  check(0, "1");
  exportWith("pushButton_exportODEs");
  const QString text = child<QTextBrowser>("textBrowser_odes")->toPlainText();
  const QString path = model.dirPath() + "/network.ode";
  prompter.answerFiles({path});
  click("pushButton_odesSaveToFile");
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].caption, "Save ODEs File");
  EXPECT_EQ(prompter.fileRequests()[0].filter, "ODEs (*.ode *.txt)");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
  EXPECT_TRUE(prompter.messages().isEmpty());

  click("pushButton_odesBack");
  exportWith("pushButton_exportSBML");
  const QString missing = model.dirPath() + "/no/such/folder/model.xml";
  prompter.answerFiles({missing});
  click("pushButton_sbmlSaveToFile");
  EXPECT_EQ(prompter.fileRequests()[1].caption, "Save SBML File");
  EXPECT_EQ(prompter.fileRequests()[1].filter, "SBML (*.sbml *.xml)");
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, tes::Prompter::Icon::Warning);
  EXPECT_TRUE(prompter.messages()[0].text.startsWith("The file \"" + missing + "\" could not be written"));

  // Cancelled: nothing written, nothing said.
  click("pushButton_sbmlSaveToFile");
  EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(ExportDialogTest, CopyPutsTheTextOnTheClipboardUnlessEmpty) {
  QApplication::clipboard()->setText("before");
  child<QTextBrowser>("textBrowser_sbml")->clear();
  button("pushButton_sbmlCopyToClipboard")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  check(0, "1");
  exportWith("pushButton_exportSBML");
  click("pushButton_sbmlCopyToClipboard");
  EXPECT_EQ(QApplication::clipboard()->text(), child<QTextBrowser>("textBrowser_sbml")->toPlainText());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("<?xml"));
}

TEST_F(ExportDialogTest, PagesAsTheUserSeesThem) {
  const QString folder = shotFolder();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  check(0, "1e-6", "ligand");
  check(2, "");
  EXPECT_TRUE(dialog->grab().save(folder + "/page_initialAssignment.png"));
  check(2, "5e-7");
  exportWith("pushButton_exportSBML");
  EXPECT_TRUE(dialog->grab().save(folder + "/page_boardSbml.png"));
  click("pushButton_sbmlBack");
  exportWith("pushButton_exportODEs");
  EXPECT_TRUE(dialog->grab().save(folder + "/page_boardOdes.png"));
  click("pushButton_odesBack");
  save("");
  save("second");
  click("pushButton_listOfSavedIna");
  // The view shows the listed rows, not only the model.
  QTableView* list = table("tableView_listIna");
  ASSERT_EQ(savedList()->rowCount(), 1);
  EXPECT_FALSE(list->visualRect(savedList()->index(0, 2)).isEmpty());
  EXPECT_TRUE(dialog->grab().save(folder + "/page_savedIna.png"));
}

}  // namespace

namespace {

TEST_F(ExportDialogTest, ClickOnACheckedRowsConcentrationOpensItsEditor) {
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QTableView* view = table("tableView");
  const auto clickCell = [&](int row, int column) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(complexes->index(row, column)).center());
  };
  const auto editorOpen = [&] {
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) && focus->parentWidget() == view->viewport();
  };
  clickCell(0, 3);
  EXPECT_FALSE(editorOpen()) << "an unchecked row is read-only";
  check(0, "");
  clickCell(0, 3);
  ASSERT_TRUE(editorOpen());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  QTest::keyClicks(editor, "3e-6");
  EXPECT_EQ(editor->text(), "3e-6");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(complexes->item(0, 3)->text(), "3e-6");
  EXPECT_TRUE(warning().isEmpty());
}

// A concentration typed as a user types it follows the rule of every typed
// number: a text the shared reader refuses never reaches the cell (its keys
// are refused, or it stays in the editor with the form to type and editing
// that ends on it leaves the cell as it was), and a negative number reaches
// it only to be refused by the check. Export waits while a refused text
// stands; what it writes is the cell's number.
TEST_F(ExportDialogTest, TypedConcentrationsFollowTheRuleOfEveryTypedNumber) {
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QTableView* view = table("tableView");
  const QString notANumber = QStringLiteral("The concentration in row 1 is not in number format");
  const QString negative = QStringLiteral("The concentration in row 1 is negative: a concentration is zero or more");
  const double none = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* typed;
    const char* editor;  // what the editor holds once typed
    bool hinted;         // the note with the form under it
    QString typingWarning;
    const char* cell;  // once the editing ended
    double exported;   // the species' initial concentration; NaN: no export
  };
  const Case cases[] = {
      {"-1", "-1", false, negative, "-1", none},
      {"nan", "2", false, QString(), "2", 2.0},
      {"inf", "2", false, QString(), "2", 2.0},
      {"-inf", "-", false, notANumber, "2", 2.0},
      {"1,5", "1,5", true, notANumber, "2", 2.0},
      {"1.5", "1.5", false, QString(), "1.5", 1.5},
      {"0", "0", false, QString(), "0", 0.0},
      {"2e-3", "2e-3", false, QString(), "2e-3", 2e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    check(0, "2");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(complexes->index(0, 3)).center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor != nullptr && editor->parentWidget() == view->viewport());
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(c.typed));
    EXPECT_EQ(editor->text(), QString::fromLatin1(c.editor));
    EXPECT_EQ(tes::test::shownNumberHint(editor), c.hinted ? tes::test::kDecimalHint : QString());
    EXPECT_EQ(warning(), c.typingWarning);
    EXPECT_EQ(actionsEnabled(), c.typingWarning.isEmpty());

    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    edit("lineEdit_inaName")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->indexWidget(complexes->index(0, 3)), nullptr) << "the editor is gone";
    EXPECT_EQ(complexes->item(0, 3)->text(), QString::fromLatin1(c.cell));
    const bool exports = !std::isnan(c.exported);
    EXPECT_EQ(warning(), exports ? QString() : negative);
    EXPECT_EQ(actionsEnabled(), exports);
    if (!exports) continue;

    exportWith("pushButton_exportSBML");
    const std::string text = child<QTextBrowser>("textBrowser_sbml")->toPlainText().toStdString();
    std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.c_str()));
    const Model* m = document->getModel();
    ASSERT_NE(m, nullptr) << text;
    // The chosen complex (its notation begins with its name) starts from
    // the typed value, every other species from zero.
    const std::string chosen = complexes->item(0, 2)->text().toStdString() + "{";
    QList<double> initial;
    QList<double> others;
    for (unsigned int i = 0; i < m->getNumSpecies(); ++i) {
      const Species* species = m->getSpecies(i);
      ASSERT_TRUE(species->isSetInitialConcentration()) << species->getId();
      (species->getName().rfind(chosen, 0) == 0 ? initial : others) << species->getInitialConcentration();
    }
    EXPECT_EQ(initial, QList<double>{c.exported});
    EXPECT_FALSE(others.isEmpty());
    EXPECT_EQ(others.count(0.0), others.size());
    EXPECT_TRUE(child<QLabel>("label_sbmlReport")->text().startsWith("SBML check: 0 errors, "));
    click("pushButton_sbmlBack");
  }
}

TEST_F(ExportDialogTest, NextDialogOpensWithTheLastSize) {
  // On a screen with room for it (the offscreen one is smaller).
  tes::setAvailableAreaSource([] { return QRect(0, 0, 1920, 1200); });
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  dialog->resize(1100, 640);
  QApplication::processEvents();
  dialog.reset();
  dialog = std::make_unique<TesInitialAssignmentSbml>();
  EXPECT_EQ(dialog->size(), QSize(1100, 640));
  tes::setAvailableAreaSource({});
}

}  // namespace

namespace {

int rowNamed(QStandardItemModel* complexes, const QString& name) {
  for (int row = 0; row < complexes->rowCount(); ++row) {
    if (complexes->item(row, 2)->text() == name) return row;
  }
  return -1;
}

TEST_F(ExportDialogTest, OneNetworkServesEveryLevelAndTheOdes) {
  check(0, "1e-6");
  check(1, "2e-6");
  EXPECT_EQ(dialog->networkGenerationCount(), 0);
  click("pushButton_exportSBML");
  // The export runs on its own thread: the click returns before it ends, and
  // the page says what is going on and takes no input meanwhile.
  EXPECT_TRUE(dialog->isExporting());
  EXPECT_EQ(page()->objectName(), "page_boardSbml");
  EXPECT_FALSE(child<QStackedWidget>("stackedWidget")->isEnabled());
  EXPECT_FALSE(child<QWidget>("widget_busy")->isHidden());
  EXPECT_EQ(child<QLabel>("label_busy")->text(), "Generating the reaction network ...");
  EXPECT_TRUE(child<QTextBrowser>("textBrowser_sbml")->toPlainText().isEmpty());
  finishExport();
  EXPECT_TRUE(child<QWidget>("widget_busy")->isHidden());
  EXPECT_TRUE(child<QStackedWidget>("stackedWidget")->isEnabled());
  EXPECT_EQ(dialog->networkGenerationCount(), 1);
  const QString level31 = child<QTextBrowser>("textBrowser_sbml")->toPlainText();

  // Three changes of level write the same network three times.
  QComboBox* combo = child<QComboBox>("comboBox_sbmlVersion");
  const unsigned int levels[][2] = {{2, 4}, {2, 1}, {3, 1}};
  for (int change = 0; change < 3; ++change) {
    const int index = (change + 1) % 3;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    EXPECT_EQ(child<QLabel>("label_busy")->text(), "Writing and checking the SBML document ...");
    finishExport();
    const QString text = child<QTextBrowser>("textBrowser_sbml")->toPlainText();
    std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.toStdString().c_str()));
    EXPECT_EQ(document->getLevel(), levels[change][0]);
    EXPECT_EQ(document->getVersion(), levels[change][1]);
  }
  EXPECT_EQ(dialog->networkGenerationCount(), 1);
  EXPECT_EQ(child<QTextBrowser>("textBrowser_sbml")->toPlainText(), level31);

  // The ODEs of the same choice come from the same network, and writing them
  // leaves the SBML text as it was.
  click("pushButton_sbmlBack");
  exportWith("pushButton_exportODEs");
  EXPECT_FALSE(child<QTextBrowser>("textBrowser_odes")->toPlainText().isEmpty());
  click("pushButton_odesBack");
  complexes->item(0, 3)->setText("5e-6");  // a concentration is no part of the network
  exportWith("pushButton_exportSBML");
  EXPECT_EQ(dialog->networkGenerationCount(), 1);
  EXPECT_NE(child<QTextBrowser>("textBrowser_sbml")->toPlainText(), level31);
  complexes->item(0, 3)->setText("1e-6");
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  finishExport();
  EXPECT_EQ(child<QTextBrowser>("textBrowser_sbml")->toPlainText(), level31);

  // Another maximum size or another seed is another network.
  click("pushButton_sbmlBack");
  type("lineEdit_maxComplexSize", "3");
  exportWith("pushButton_exportSBML");
  EXPECT_EQ(dialog->networkGenerationCount(), 2);
  click("pushButton_sbmlBack");
  check(2, "1e-6");
  exportWith("pushButton_exportODEs");
  EXPECT_EQ(dialog->networkGenerationCount(), 3);
}

TEST_F(ExportDialogTest, AnExportAskedForWhileOneRunsFollowsIt) {
  check(0, "1e-6");
  click("pushButton_exportSBML");
  QComboBox* combo = child<QComboBox>("comboBox_sbmlVersion");
  combo->setCurrentIndex(2);
  emit combo->activated(2);  // the pages take no input, but a signal may still come
  finishExport();
  std::unique_ptr<SBMLDocument> document(
      readSBMLFromString(child<QTextBrowser>("textBrowser_sbml")->toPlainText().toStdString().c_str()));
  EXPECT_EQ(document->getLevel(), 2u);
  EXPECT_EQ(document->getVersion(), 1u);
  EXPECT_EQ(dialog->networkGenerationCount(), 1);
}

TEST_F(ExportDialogTest, ClosingDuringAnExportWaitsForItsThread) {
  check(0, "1e-6");
  click("pushButton_exportSBML");
  ASSERT_TRUE(dialog->isExporting());
  dialog.reset();  // must neither crash nor leave the thread reading a freed network
  SUCCEED();
}

TEST(ExportCheckSummary, CountsWithTheirPlurals) {
  struct Case {
    unsigned int errors;
    unsigned int warnings;
    const char* line;
  };
  const Case cases[] = {{0, 0, "SBML check: 0 errors, 0 warnings."},
                        {1, 1, "SBML check: 1 error, 1 warning."},
                        {2, 356, "SBML check: 2 errors, 356 warnings."}};
  for (const Case& c : cases) {
    SbmlCheckReport report;
    report.errors = c.errors;
    report.warnings = c.warnings;
    EXPECT_EQ(TesInitialAssignmentSbml::checkSummary(report), c.line);
  }
}

// The combinatorial receptor model with four sites: 4^4 + 4 = 260 species.
class LargeExportTest : public ExportDialogTest {
 protected:
  bool writeModel() override { return tes::test::writeCombinatorialModel(db(), kSites); }
  static constexpr int kSites = 4;
  static constexpr int kSpecies = 256 + kSites;
};

TEST_F(LargeExportTest, TheReportCountsLibsbmlsFindingsAndPrintsNothing) {
  for (const char* name : {"R", "A1", "A2", "A3", "A4"}) {
    const int row = rowNamed(complexes, name);
    ASSERT_GE(row, 0) << name;
    check(row, name == QString("R") ? "1e-6" : "0");
  }
  type("lineEdit_maxComplexSize", QString::number(kSites + 1));

  // The window keeps its events coming while the network is generated and checked.
  int ticks = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  testing::internal::CaptureStdout();
  timer.start();
  exportWith("pushButton_exportSBML");
  timer.stop();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(printed.empty()) << printed.substr(0, 500);
  EXPECT_GE(ticks, 3);

  const QString text = child<QTextBrowser>("textBrowser_sbml")->toPlainText();
  std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.toStdString().c_str()));
  const Model* written = document->getModel();
  ASSERT_EQ(written->getNumSpecies(), static_cast<unsigned int>(kSpecies));
  for (unsigned int i = 0; i < written->getNumSpecies(); ++i)
    EXPECT_TRUE(written->getSpecies(i)->isSetInitialConcentration()) << written->getSpecies(i)->getId();

  // The listing comes on demand.
  QPushButton* details = button("pushButton_sbmlReportDetails");
  QPlainTextEdit* listing = child<QPlainTextEdit>("plainTextEdit_sbmlReport");
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_TRUE(details->isVisible());
  EXPECT_EQ(details->text(), "Show Details");
  EXPECT_FALSE(listing->isVisible());
  details->click();
  EXPECT_TRUE(listing->isVisible());
  EXPECT_EQ(details->text(), "Hide Details");
  const QString listed = listing->toPlainText();
  // Every species has its initial value (a species without one would be a
  // best-practice warning); the count line counts every finding listed.
  EXPECT_EQ(listed.count("(80601 [Warning])"), 0);
  EXPECT_FALSE(listed.contains("does not have an 'initialConcentration'"));
  const int warnings = listed.count("[Warning])");
  EXPECT_EQ(listed.count("[Error])") + listed.count("[Fatal])"), 0);
  QLabel* summary = child<QLabel>("label_sbmlReport");
  EXPECT_TRUE(summary->isVisible());
  EXPECT_EQ(summary->text(), QString("SBML check: 0 errors, %1 warnings.").arg(warnings));
  EXPECT_TRUE(listed.startsWith(QString("Notice: encountered %1 validation warnings in model ''.").arg(warnings)))
      << listed.left(300).toStdString();
  EXPECT_TRUE(dialog->grab().save(shotFolder() + "/page_boardSbml_details.png"));
  details->click();
  EXPECT_FALSE(listing->isVisible());
  QApplication::processEvents();  // the layout gives the room back
  EXPECT_TRUE(dialog->grab().save(shotFolder() + "/page_boardSbml_large.png"));
}

}  // namespace

// --- names in any script

namespace {

using tes::test::RenamedExample;

// The first replacement character, where a text met bytes that are no
// UTF-8, or (with questionMarks) the first "?", where a character was
// written in an encoding that cannot hold it; -1 when there is none.
int lostCharacterAt(const QString& text, bool questionMarks) {
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == QChar(QChar::ReplacementCharacter)) return i;
    if (questionMarks && text.at(i) == QLatin1Char('?')) return i;
  }
  return -1;
}

// One reaction record of a species, by the pool indexes it names.
struct RecordByIndex {
  char kind;  // 'b' binding, 'd' decay, 't' transformation
  int partner;
  int product1;
  int product2;
  double rate;
  bool operator==(const RecordByIndex& other) const {
    return kind == other.kind && partner == other.partner && product1 == other.product1 &&
           product2 == other.product2 && rate == other.rate;
  }
};

int indexOf(const MoleculeComplex* complex) { return complex ? complex->poolIndex : -1; }

// The network as the pool holds it: per species its molecule count, its
// name and its reaction records by the pool indexes they name.
struct NetworkByIndex {
  std::vector<int> molecules;
  std::vector<QString> names;
  std::vector<std::vector<RecordByIndex>> records;
};

NetworkByIndex byIndex(const ReactionNetwork& network) {
  NetworkByIndex result;
  for (const MoleculeComplex* species : network.pool->allSpecies) {
    result.molecules.push_back(species->nMol);
    result.names.push_back(species->getName());
    std::vector<RecordByIndex> records;
    for (const auto& b : species->bindings)
      records.push_back({'b', indexOf(b->partner), indexOf(b->product), -1, b->rate});
    for (const auto& d : species->decays)
      records.push_back({'d', -1, indexOf(d->product1), indexOf(d->product2), d->rate});
    for (const auto& t : species->transformations) records.push_back({'t', -1, indexOf(t->product), -1, t->rate});
    result.records.push_back(records);
  }
  return result;
}

// The equations of an ODE text by the pool index of their species, each a
// sorted list of its terms with every "y(n)" read as the pool index of
// species n (the text numbers species by their sorted notations, so the
// numbers and the order of the terms follow the names). The species lines
// must name the network's species by their notations.
std::map<int, QStringList> equationsByIndex(const ReactionNetwork& network, const QString& text) {
  std::map<QString, int> indexByNotation;
  for (const MoleculeComplex* species : network.pool->allSpecies)
    indexByNotation[QString::fromStdString(species->notation)] = species->poolIndex;
  std::map<int, int> indexByNumber;
  const QStringList parts = text.split(QStringLiteral("\n\n"));
  EXPECT_EQ(parts.size(), 2) << text.toStdString();
  for (const QString& line : parts.value(0).split(QLatin1Char('\n'))) {
    const int colon = line.indexOf(QStringLiteral(": "));
    const auto found = indexByNotation.find(line.mid(colon + 2));
    EXPECT_TRUE(colon > 0 && found != indexByNotation.end()) << "no species is " << line.toStdString();
    if (colon > 0 && found != indexByNotation.end()) indexByNumber[line.left(colon).toInt()] = found->second;
  }
  EXPECT_EQ(indexByNumber.size(), static_cast<std::size_t>(network.pool->allSpecies.top()));
  static const QRegularExpression y(QStringLiteral("y\\((\\d+)\\)"));
  const auto renumbered = [&](const QString& term) {
    QStringList factors = term.split(QLatin1Char('*'));
    for (QString& factor : factors) {
      const QRegularExpressionMatch match = y.match(factor);
      if (match.hasMatch()) factor = QStringLiteral("y[%1]").arg(indexByNumber[match.captured(1).toInt()]);
    }
    std::sort(factors.begin(), factors.end());
    return factors.join(QLatin1Char('*'));
  };
  std::map<int, QStringList> equations;
  for (const QString& line : parts.value(1).split(QLatin1Char('\n'))) {
    static const QRegularExpression equation(QStringLiteral("^ydot\\((\\d+)\\) = (.*)$"));
    const QRegularExpressionMatch match = equation.match(line);
    EXPECT_TRUE(match.hasMatch()) << line.toStdString();
    QStringList terms;
    static const QRegularExpression term(QStringLiteral(" ([+-]) ([^ ]+)"));
    auto found = term.globalMatch(match.captured(2));
    while (found.hasNext()) {
      const QRegularExpressionMatch t = found.next();
      terms << t.captured(1) + renumbered(t.captured(2));
    }
    if (terms.isEmpty()) terms << match.captured(2).trimmed();
    terms.sort();
    equations[indexByNumber[match.captured(1).toInt()]] = terms;
  }
  return equations;
}

// The example model and a copy with its names in other scripts: the dialog
// works on the copy.
class RenamedExampleExport : public ExportDialogTest, public ::testing::WithParamInterface<RenamedExample> {
 protected:
  bool writeModel() override {
    const RenamedExample& names = GetParam();
    const QString source = QStringLiteral(TES_EXAMPLES_DIR "/") + QString::fromLatin1(names.modelFile);
    original = model.dirPath() + QStringLiteral("/original.dbf");
    renamed = model.dirPath() + QStringLiteral("/renamed.dbf");
    QString error;
    if (!QFile::copy(source, original) || !QFile::setPermissions(original, QFile::ReadOwner | QFile::WriteOwner)) {
      ADD_FAILURE() << "the test cannot copy " << source.toStdString();
      return false;
    }
    if (!tes::test::writeRenamedModel(source, renamed, names, &error)) {
      ADD_FAILURE() << "the test cannot write the renamed model: " << error.toStdString();
      return false;
    }
    db().open(renamed);
    return true;
  }

  QString original;
  QString renamed;
};

// Every name of the example typed in Greek, accented Latin, with
// superscripts or in CJK: the dialog lists the aliases by those names, and
// the network, the ODE text and the SBML documents (of every level) are the
// example's own under them: the same species and reactions, each name whole
// (never "?", never two names merged), the documents valid with identifier
// ids and the names in the species' names, every species with its initial
// value.
TEST_P(RenamedExampleExport, TheExampleUnderOtherNamesGivesTheSameNetworkOdesAndSbml) {
  const RenamedExample& names = GetParam();
  std::map<QString, QString> originalAliasNames;
  for (const QStringList& row : tes::test::queryFile(original, QStringLiteral("SELECT orvixId, alias FROM cpxAlias")))
    originalAliasNames[row.value(0)] = row.value(1);

  // The dialog lists every complex by its new name; all of them are chosen.
  QStringList seeds;
  QStringList originalSeeds;
  QList<QStringList> concentrations;
  QList<QStringList> originalConcentrations;
  for (int row = 0; row < complexes->rowCount(); ++row) {
    const QString id = complexes->item(row, 1)->text();
    ASSERT_TRUE(originalAliasNames.count(id)) << id.toStdString();
    const QString name = complexes->item(row, 2)->text();
    EXPECT_EQ(name, names.alias(originalAliasNames[id]));
    const QString concentration = QString::number(row + 1) + QStringLiteral("e-6");
    check(row, concentration);
    seeds << name;
    originalSeeds << originalAliasNames[id];
    concentrations << QStringList{name, concentration};
    originalConcentrations << QStringList{originalAliasNames[id], concentration};
  }
  exportWith("pushButton_exportODEs");
  const QString dialogOdes = child<QTextBrowser>("textBrowser_odes")->toPlainText();
  click("pushButton_odesBack");
  exportWith("pushButton_exportSBML");
  const QString dialogSbml = child<QTextBrowser>("textBrowser_sbml")->toPlainText();
  EXPECT_TRUE(child<QLabel>("label_sbmlReport")->text().startsWith("SBML check: 0 errors, "))
      << child<QLabel>("label_sbmlReport")->text().toStdString();

  // The same network as the example's, with the dialog's maximum size.
  TesModel originalModel;
  TesModel renamedModel;
  ASSERT_EQ(originalModel.loadFromFile(original), 1);
  ASSERT_EQ(renamedModel.loadFromFile(renamed), 1);
  auto originalNetwork = ReactionNetwork::create(&originalModel, 4, originalSeeds);
  auto renamedNetwork = ReactionNetwork::create(&renamedModel, 4, seeds);
  ASSERT_TRUE(originalNetwork && renamedNetwork);
  const NetworkByIndex before = byIndex(*originalNetwork);
  const NetworkByIndex after = byIndex(*renamedNetwork);
  ASSERT_GT(before.molecules.size(), 3u);
  ASSERT_EQ(after.molecules, before.molecules);
  EXPECT_EQ(after.records, before.records);
  for (std::size_t i = 0; i < before.names.size(); ++i)
    EXPECT_EQ(after.names[i], before.names[i].isNull() ? QString() : names.alias(before.names[i])) << i;
  QStringList expectedAliases;
  for (const QString& name : originalNetwork->getCpxNameList()) expectedAliases << names.alias(name);
  expectedAliases.sort();
  EXPECT_EQ(renamedNetwork->getCpxNameList(), expectedAliases);
  EXPECT_EQ(renamedNetwork->getPatternNameList().size(), originalNetwork->getPatternNameList().size());
  QStringList expectedMolecules;
  for (const auto& [from, to] : names.molecules) expectedMolecules << to;
  expectedMolecules.sort();
  EXPECT_EQ(renamedNetwork->getMolNameList(), expectedMolecules);

  // The ODE text: the dialog's is the network's, each species line names a
  // species of the network whole, and the equations are the example's.
  const QString odes = renamedNetwork->getOdeText();
  EXPECT_EQ(dialogOdes, odes);
  EXPECT_EQ(lostCharacterAt(odes, true), -1) << odes.toStdString();
  for (const QString& name : seeds) EXPECT_TRUE(odes.contains(QStringLiteral(": ") + name + '{')) << name.toStdString();
  EXPECT_EQ(equationsByIndex(*renamedNetwork, odes), equationsByIndex(*originalNetwork, originalNetwork->getOdeText()));

  // SBML at every level: valid, ids that are identifiers, the notations as
  // names, each species starting where the example's does.
  EXPECT_EQ(lostCharacterAt(dialogSbml, false), -1) << dialogSbml.toStdString();
  for (const QString& name : seeds)
    EXPECT_TRUE(dialogSbml.contains(QStringLiteral(" name=\"") + name + '{')) << name.toStdString();
  for (const auto& [level, version] : {std::pair{3u, 1u}, {2u, 4u}, {2u, 1u}}) {
    SCOPED_TRACE(testing::Message() << "level " << level << " version " << version);
    TesSBML originalWriter(originalNetwork.get(), QStringLiteral("Cell"));
    originalWriter.setInitialConcentrations(originalConcentrations);
    TesSBML writer(renamedNetwork.get(), QStringLiteral("Cell"));
    writer.setInitialConcentrations(concentrations);
    const QString text = writer.getSbmlText(level, version);
    EXPECT_EQ(writer.checkReport().errors, 0u) << writer.checkReport().details.toStdString();
    EXPECT_TRUE(writer.isValid());
    EXPECT_EQ(lostCharacterAt(text, false), -1);
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<SBMLDocument> document(readSBMLFromString(bytes.constData()));
    std::unique_ptr<SBMLDocument> example(
        readSBMLFromString(originalWriter.getSbmlText(level, version).toUtf8().constData()));
    ASSERT_EQ(document->getNumErrors(LIBSBML_SEV_ERROR) + document->getNumErrors(LIBSBML_SEV_FATAL), 0u);
    const Model* m = document->getModel();
    const Model* e = example->getModel();
    ASSERT_EQ(m->getNumSpecies(), static_cast<unsigned int>(after.molecules.size()));
    EXPECT_EQ(m->getNumReactions(), e->getNumReactions());
    for (unsigned int i = 0; i < m->getNumSpecies(); ++i) {
      const Species* species = m->getSpecies(i);
      EXPECT_TRUE(SyntaxChecker::isValidSBMLSId(species->getId())) << species->getId();
      EXPECT_EQ(species->getName(), renamedNetwork->pool->allSpecies[static_cast<int>(i)]->notation);
      ASSERT_TRUE(species->isSetInitialConcentration()) << species->getId();
      EXPECT_EQ(species->getInitialConcentration(), e->getSpecies(i)->getInitialConcentration()) << species->getName();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, RenamedExampleExport, ::testing::ValuesIn(tes::test::renamedExamples()),
                         [](const ::testing::TestParamInfo<RenamedExample>& info) {
                           return std::string(info.param.caseName);
                         });

}  // namespace
