/*
 * Drives the dialogs that warn about dependents before a molecule, interaction, species or alias
 * is deleted, against a small model database with real rows. Tests build a check for one id, read
 * its count fields and buttons, then click Yes or No and compare the rows left in the tables,
 * often with a trace of the deletes that ran. Yes removes the dependents and leaves the entity
 * itself to the caller, so most expectations include that entity surviving. The later tests make
 * SQLite refuse deletes to see that a failed cascade is undone, and go through the interaction
 * list, which runs the check and then deletes its own row.
 */
#include "modeler/browser/tes_related_item_check.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeler/browser/tes_related_item_cascade.h"
#include "modeler/browser/tes_related_item_details.h"
#include "modeler/browser/tes_side_mli.h"
#include "modeler/tests/related_model.h"
#include "modeler/tests/settings_sandbox.h"
#include "modeler/tests/sql_trace.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using tes::related::Kind;
using tes::test::DiagnosticCapture;
using tes::test::ScriptedPrompter;

// Both name lists run in the same row order, so index i of counts() and of detailsEnabled() speak
// of the same row. Keep them aligned when a row is added.
const QStringList kCountFields{"lineEdit_mliNum", "lineEdit_cpxNum", "lineEdit_cpaNum",
                               "lineEdit_trnNum", "lineEdit_cxiNum", "lineEdit_cadNum"};
const QStringList kDetailButtons{"pushButton_mliDetails", "pushButton_cpxDetails", "pushButton_cpaDetails",
                                 "pushButton_trnDetails", "pushButton_cxiDetails", "pushButton_cadDetails"};

// The counts a check shows, top to bottom, for the rows it has.
QStringList counts(const QDialog& check) {
  QStringList texts;
  // Fields a form lacks are skipped, not reported as empty, so the length of the result also tells
  // which rows exist: six for a molecule check, three for an alias check.
  for (const QString& name : kCountFields)
    if (auto* field = check.findChild<QLineEdit*>(name)) texts << field->text();
  return texts;
}

QList<bool> detailsEnabled(const QDialog& check) {
  QList<bool> states;
  for (const QString& name : kDetailButtons)
    if (auto* button = check.findChild<QPushButton*>(name)) states << button->isEnabled();
  return states;
}

// The assertion returns from this helper only; a missing button marks the test as failed, but the
// calling test runs on. QPushButton::click() also does nothing on a disabled button.
void click(QWidget& widget, const char* button) {
  auto* target = widget.findChild<QPushButton*>(QString::fromLatin1(button));
  ASSERT_NE(target, nullptr) << button;
  target->click();
}

// The non-empty lines a rich-text label shows.
QStringList plainLines(const QString& html) {
  // Goes through a document so that expectations compare the visible text and do not depend on the
  // markup, fonts or blank paragraphs in the form.
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds the check for a numeric entity type. The alias check is the odd one: it is
// default-constructed and filled by loadData(), while the others take the id in their constructor.
// Any number other than 2, 3 or 4 gives an alias check; the tables below use 13.
std::unique_ptr<RelatedItemCheck> makeCheck(int type, const QString& id) {
  switch (type) {
    case 2: return std::make_unique<MolRelatedItemCheck>(id);
    case 3: return std::make_unique<MliRelatedItemCheck>(id);
    case 4: return std::make_unique<CpxRelatedItemCheck>(id);
    default: {
      auto check = std::make_unique<CpaRelatedItemCheck>();
      check->loadData(id);
      return check;
    }
  }
}

class DeletionCheck : public tes::test::RelatedModelTest {
 protected:
  tes::test::SettingsSandbox settings;
};

// Compares counts and button states with the fixture model. A button must be enabled exactly when
// its count is not "0": for mol-000005 the counts 0, 1, 2, 1, 0, 0 require off, on, on, on, off,
// off. The empty id must give zeros in all six rows.
TEST_F(DeletionCheck, CountsEachKindOfDependentOnceAndEnablesOnlyFilledRows) {
  struct Case {
    int type;
    QString id;
    QStringList counts;
  };
  const Case cases[] = {
      {2, "mol-000004", {"1", "0", "0", "0", "0", "0"}},  // D: in one interaction only
      {2, "mol-000005", {"0", "1", "2", "1", "0", "0"}},  // E: one species, two aliases, one a source
      {2, "mol-000001", {"1", "2", "3", "1", "1", "1"}},  // A: everything
      {3, "mli-000001", {"1", "2", "1", "1", "1"}},       // bond stored with the sites swapped
      {3, "mli-000002", {"0", "0", "0", "0", "0"}},
      {4, "cps-000001", {"2", "1", "1", "1"}},            // the association of two of its aliases once
      {13, "cpa-000004", {"0", "1", "1"}},                // the result of the association, a product
      {13, "cpa-000006", {"0", "0", "0"}},
      {2, "", {"0", "0", "0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    // Capturing has to start before the check is built, because Qt prints its connectSlotsByName
    // warnings while a form is being set up.
    DiagnosticCapture capture;
    auto check = makeCheck(c.type, c.id);
    EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
    EXPECT_EQ(counts(*check), c.counts) << c.id.toStdString();
    QList<bool> expectedEnabled;
    for (const QString& count : c.counts) expectedEnabled << (count != "0");
    EXPECT_EQ(detailsEnabled(*check), expectedEnabled) << c.id.toStdString();
    EXPECT_EQ(check->windowTitle(), "Related Entities");
  }
  // Equal counts could still hide wrong rows, so for one interaction the ids behind the counts are
  // compared as well.
  MliRelatedItemCheck check("mli-000001");
  EXPECT_EQ(check.ids(Kind::cpx), QStringList{"cps-000001"});
  EXPECT_EQ(check.ids(Kind::cxi), QStringList{"cpi-000001"});
}

TEST_F(DeletionCheck, FormsShowTheirRowsAndWarning) {
  struct Case {
    int type;
    QString formName, sentence;
    QStringList labels;
  };
  const Case cases[] = {
      {2, "MolRelatedItemCheckClass", "Removing or Editing this molecule will impact following:",
       {"Molecule Interaction", "Complex Species:", "Complex:", "Complex Transformation:", "Complex Association:",
        "Complex Dissociation"}},
      {3, "MliRelatedItemCheckClass", "Removing or Editing this molecule interaction will impact following:",
       {"Complex Species:", "Complex:", "Complex Transformation:", "Complex Association:", "Complex Dissociation"}},
      {4, "CpxRelatedItemCheckClass", "Removing or Editing this complex species will impact following:",
       {"Complex:", "Complex Transformation:", "Complex Association:", "Complex Dissociation"}},
      {13, "CpaRelatedItemCheckClass", "Removing or Editing this complex alias will impact following:",
       {"Complex Transformation:", "Complex Association:", "Complex Dissociation"}},
  };
  // Listed in the order the molecule form shows its rows, not by number. Labels absent from a
  // narrower form are skipped, so its expected list is simply shorter.
  const QStringList labelNames{"label_7", "label_2", "label_8", "label_3", "label_4", "label_6"};
  for (const Case& c : cases) {
    // An empty id is enough here, since the texts under test do not depend on any loaded entity.
    auto check = makeCheck(c.type, "");
    EXPECT_EQ(check->objectName(), c.formName);
    QStringList labels;
    for (const QString& name : labelNames)
      if (auto* label = check->findChild<QLabel*>(name)) labels << label->text();
    EXPECT_EQ(labels, c.labels) << c.formName.toStdString();
    EXPECT_EQ(plainLines(check->findChild<QLabel*>("label")->text()), QStringList({"Warning", c.sentence}));
    EXPECT_EQ(plainLines(check->findChild<QLabel*>("label_5")->text()),
              QStringList({"If continue, all items above will be removed.", "Do you like to continue?"}));
  }
}

// Follows one full cascade, for a molecule that is in one species with two aliases and one rule.
TEST_F(DeletionCheck, YesDeletesOnlyTheDependentsInOrderWithTheirLeftovers) {
  MolRelatedItemCheck check("mol-000005");
  tes::test::SqlTrace trace(db().connection());
  ASSERT_TRUE(trace.isActive());
  check.show();
  click(check, "pushButton_yes");
  EXPECT_EQ(check.result(), QDialog::Accepted);
  // The trace fixes the order as well as the set: the rule goes before the aliases it uses, the
  // aliases before their species, and the species' own cpxMol and cpxBstBst rows before the cpx
  // row. Leftovers keyed by an id, such as icons and references, follow the row they belong to.
  EXPECT_EQ(trace.deletes(),
            QStringList({"trn:trn-000002", "cpxAlias:cpa-000005", "cpxAlias:cpa-000006", "inaCpa:cpa-000005",
                         "iconImage:cpa-000005,cpa", "inaCpa:cpa-000006", "iconImage:cpa-000006,cpa",
                         "cpxMol:cps-000004", "cpxBstBst:cps-000004", "cpx:cps-000004", "iconImage:cps-000004,cpx",
                         "dbReference:cpx,cps-000004"}));
  EXPECT_EQ(ids("trn"), QStringList{"trn-000001"});
  EXPECT_EQ(ids("cpxAlias"), QStringList({"cpa-000001", "cpa-000002", "cpa-000003", "cpa-000004"}));
  EXPECT_EQ(ids("cpx"), QStringList({"cps-000001", "cps-000002", "cps-000003"}));
  EXPECT_EQ(ids("cpxMol", "cpxOrvixId").filter("cps-000004"), QStringList());
  EXPECT_EQ(ids("cpxBstBst", "cpxOrvixId"), QStringList{"cps-000001"});
  // The molecule is the caller's to delete; other entities' rows stay.
  EXPECT_EQ(ids("mol").size(), 5);
  EXPECT_EQ(ids("inaCpa", "cpaOrvixId"), QStringList{"cpa-000003"});
  EXPECT_EQ(ids("iconImage"), QStringList{"cps-000002"});
  // The reference of mol-000005 stays because the molecule itself has not been deleted; only the
  // one of cps-000004 went.
  EXPECT_EQ(ids("dbReference"), QStringList({"cps-000002", "mol-000005"}));
}

// The dialog is never shown here: clicking Yes sets the result without exec() or a visible window.
TEST_F(DeletionCheck, MoleculeInOneInteractionLosesOnlyThatInteraction) {
  MolRelatedItemCheck check("mol-000004");
  tes::test::SqlTrace trace(db().connection());
  click(check, "pushButton_yes");
  EXPECT_EQ(check.result(), QDialog::Accepted);
  EXPECT_EQ(trace.deletes(), QStringList{"mli:mli-000002"});
  EXPECT_EQ(ids("mli"), QStringList{"mli-000001"});
  EXPECT_EQ(ids("mol").size(), 5);
}

TEST_F(DeletionCheck, SwappedBondAndSharedAssociationAreDeletedOnce) {
  MliRelatedItemCheck check("mli-000001");
  tes::test::SqlTrace trace(db().connection());
  click(check, "pushButton_yes");
  EXPECT_EQ(check.result(), QDialog::Accepted);
  const QStringList deletes = trace.deletes();
  // The colon in the pattern keeps "cpx" from also matching cpxAlias or cpxMol entries. Since mli
  // is in the pattern, a delete of the interaction itself would show up as an extra entry. Each id
  // must occur once, although cpa-000001 and cpa-000002 can both lead to the same association.
  EXPECT_EQ(deletes.filter(QRegularExpression("^(cad|cxi|trn|cpxAlias|cpx|mli):")),
            QStringList({"cad:cpd-000001", "cxi:cpi-000001", "trn:trn-000001", "cpxAlias:cpa-000001",
                         "cpxAlias:cpa-000002", "cpx:cps-000001"}));
  EXPECT_EQ(ids("cpx"), QStringList({"cps-000002", "cps-000003", "cps-000004"}));
  EXPECT_TRUE(ids("cxi").isEmpty());
  EXPECT_TRUE(ids("cad").isEmpty());
  EXPECT_EQ(ids("mli"), QStringList({"mli-000001", "mli-000002"}));  // the caller's
}

// Starting from the species instead of a molecule, the same aliases and rule go, but cps-000004
// stays because here it is the entity the caller is working on.
TEST_F(DeletionCheck, EditingPathLeavesTheSpeciesWithoutAliasesOrRules) {
  CpxRelatedItemCheck check("cps-000004");
  click(check, "pushButton_yes");
  EXPECT_EQ(check.result(), QDialog::Accepted);
  EXPECT_EQ(ids("cpx"), QStringList({"cps-000001", "cps-000002", "cps-000003", "cps-000004"}));
  EXPECT_EQ(ids("cpxAlias", "cpxOrvixId").filter("cps-000004"), QStringList());
  EXPECT_EQ(ids("trn"), QStringList{"trn-000001"});
}

// With all counts at zero Yes must still accept, so that the caller can go on to delete the alias.
TEST_F(DeletionCheck, AliasWithoutDependentsAcceptsAndDeletesNothing) {
  CpaRelatedItemCheck check;
  check.loadData("cpa-000006");
  tes::test::SqlTrace trace(db().connection());
  click(check, "pushButton_yes");
  EXPECT_EQ(check.result(), QDialog::Accepted);
  EXPECT_TRUE(trace.deletes().isEmpty()) << trace.deletes().join('\n').toStdString();
}

// Runs each way of declining on a fresh check. The details dialogs answer Accepted on purpose:
// that result must not leak into the check or start a deletion. One details button is clicked
// twice, to cover reopening.
TEST_F(DeletionCheck, NoEscapeAndCloseRejectAndDeleteNothingAlsoAfterDetails) {
  const std::function<void(QDialog&)> endings[] = {
      [](QDialog& d) { click(d, "pushButton_no"); },
      [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](QDialog& d) { d.close(); },
  };
  for (const auto& end : endings) {
    ScriptedPrompter prompter;
    prompter.setDialogHandler([](QDialog&) { return QDialog::Accepted; });
    const QStringList before = ids("cpxAlias") + ids("cpx") + ids("trn") + ids("mli");
    MolRelatedItemCheck check("mol-000001");
    check.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
    for (const char* button : {"pushButton_cpxDetails", "pushButton_cadDetails", "pushButton_cpxDetails"})
      click(check, button);
    EXPECT_EQ(prompter.dialogs(),
              QStringList({"RelatedItemDetails", "RelatedItemDetails", "RelatedItemDetails"}));
    end(check);
    EXPECT_EQ(check.result(), QDialog::Rejected);
    // A new QDialog already has the result Rejected, so it is the lost visibility that shows the
    // ending really closed the check.
    EXPECT_FALSE(check.isVisible());
    EXPECT_EQ(ids("cpxAlias") + ids("cpx") + ids("trn") + ids("mli"), before);
    EXPECT_EQ(counts(check), QStringList({"1", "2", "3", "1", "1", "1"}));
  }
}

// The handler copies what the details dialog shows while the click is still in progress, and the
// expectations run once click() has returned.
TEST_F(DeletionCheck, DetailsButtonShowsTheRowsEntitiesInATable) {
  ScriptedPrompter prompter;
  QString title;
  QStringList header, firstRow;
  // Starts at -1 so that a handler that never ran cannot be mistaken for an empty table.
  int rowCount = -1;
  prompter.setDialogHandler([&](QDialog& dialog) {
    auto& details = dynamic_cast<RelatedItemDetails&>(dialog);
    title = details.windowTitle();
    QStandardItemModel* table = details.tableModel();
    // The handler runs once per details button, so both lists are emptied first; otherwise the
    // second dialog's cells would be appended to the first one's.
    header.clear();
    for (int c = 0; c < table->columnCount(); ++c) header << table->horizontalHeaderItem(c)->text();
    rowCount = table->rowCount();
    firstRow.clear();
    for (int c = 0; c < table->columnCount(); ++c) firstRow << table->item(0, c)->text();
    return QDialog::Accepted;
  });
  MolRelatedItemCheck check("mol-000001");
  click(check, "pushButton_cpaDetails");
  EXPECT_EQ(title, "Related Complex(es)");
  EXPECT_EQ(header, QStringList({"ID", "Name", "Species ID", "Complex State(s)"}));
  // Three rows, matching the count of 3 that the check shows for the aliases of mol-000001.
  EXPECT_EQ(rowCount, 3);
  EXPECT_EQ(firstRow, QStringList({"cpa-000001", "AB on", "cps-000001", "0"}));
  click(check, "pushButton_cadDetails");
  EXPECT_EQ(title, "Related Complex Dissociation(s)");
  EXPECT_EQ(firstRow, QStringList({"cpd-000001", "cpa-000001", "cpa-000004", "cpa-000003"}));
}

// Installs a trigger that refuses every delete from the table, written to
// the file before the test reads its bytes.
void refuseDeletesFrom(tes::test::TempModelDb& model, const QString& table) {
  // In SQLite raise(abort) undoes only the failing statement and leaves an open transaction open,
  // so earlier deletes of the cascade vanish only if the cascade rolls back. The trigger fires per
  // row: a delete that matches no row is not refused.
  ASSERT_TRUE(model.exec(QStringLiteral("create trigger refuse_delete before delete on %1 "
                                        "begin select raise(abort, 'refused by the test'); end")
                             .arg(table)));
}

// Gives an empty array when the file cannot be opened, so callers must rule that out before
// comparing, or two failed reads would count as equal.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares the database file itself, which is stricter than comparing rows: a failed cascade must
// leave no trace on disk.
TEST_F(DeletionCheck, AStatementFailingMidCascadeLeavesTheFileByteIdentical) {
  // Each table refused in turn: the first, one in the middle (after the
  // rules and aliases went) and the leftovers at the end.
  for (const QString& table : {QStringLiteral("trn"), QStringLiteral("cpx"), QStringLiteral("dbReference")}) {
    refuseDeletesFrom(model, table);
    // Read after the trigger is created, because creating it changes the file too.
    const QByteArray before = fileBytes(model.path());
    ASSERT_FALSE(before.isEmpty());
    DiagnosticCapture capture;
    MolRelatedItemCheck check("mol-000005");
    check.show();
    click(check, "pushButton_yes");
    EXPECT_EQ(check.result(), QDialog::Rejected) << table.toStdString();
    EXPECT_TRUE(capture.containsPrefix("Error during query: ")) << capture.text().toStdString();
    EXPECT_EQ(fileBytes(model.path()), before) << table.toStdString();
    EXPECT_EQ(ids("cpxAlias").size(), 6);
    // The trigger has a fixed name and must go before the next round creates it again for another
    // table.
    ASSERT_TRUE(model.exec("drop trigger refuse_delete"));
  }
}

// The cascade is called directly inside a transaction that already holds an insert. It fails at
// the species, after the rule and the alias were deleted, and must undo those two without ending
// the outer transaction. The commit then keeps the new molecule: 5 + 1 = 6 rows in mol, with trn
// back at 2 and cpxAlias at 6.
TEST_F(DeletionCheck, FailedCascadeInsideTheCallersTransactionUndoesOnlyItsOwnWork) {
  refuseDeletesFrom(model, "cpx");
  ASSERT_TRUE(db().transaction());
  ASSERT_TRUE(model.exec("insert into mol (orvixId, shortName) values ('mol-000009', 'Z')"));
  DiagnosticCapture capture;
  EXPECT_FALSE(tes::related::deleteInCascade(db(), {{}, {"cps-000004"}, {"cpa-000005"}, {"trn-000002"}, {}, {}}));
  EXPECT_TRUE(db().commit());
  EXPECT_EQ(ids("mol").size(), 6);
  EXPECT_EQ(ids("trn").size(), 2);
  EXPECT_EQ(ids("cpxAlias").size(), 6);
}

// Covers the caller's side: the interaction list that opens the check and, once it is accepted,
// deletes the interaction.
class SideMliDeletion : public tes::test::RelatedModelTest {
 protected:
  tes::test::SettingsSandbox settings;
};

// Declines first and accepts second on the same list, so the second half also shows that declining
// left the list usable.
TEST_F(SideMliDeletion, AUsedInteractionGoesThroughTheCheckAndThenItself) {
  ScriptedPrompter prompter;
  TesSideMli list;
  list.setMolId("mol-000001");
  list.loadMliList();
  auto* table = list.findChild<QTableView*>("tableView");
  QStringList shownCounts;
  prompter.setDialogHandler([&](QDialog& dialog) {
    shownCounts = counts(dialog);
    return QDialog::Rejected;
  });
  table->selectRow(0);
  click(list, "pushButton_remove");
  EXPECT_EQ(prompter.dialogs(), QStringList{"MliRelatedItemCheck"});
  EXPECT_EQ(shownCounts, QStringList({"1", "2", "1", "1", "1"}));
  // The check replaces any plain confirmation message; a used interaction must not be asked about
  // twice.
  EXPECT_TRUE(prompter.messages().isEmpty());
  EXPECT_EQ(ids("mli").size(), 2);
  EXPECT_EQ(ids("cpx").size(), 4);

  // The handler stands in for the user, so it clicks the real button and returns the dialog's own
  // result. Returning a fixed Accepted would hide a cascade that failed.
  prompter.setDialogHandler([](QDialog& dialog) {
    click(dialog, "pushButton_yes");
    return dialog.result();
  });
  table->selectRow(0);
  list.findChild<QPushButton*>("pushButton_remove")->click();
  // Unlike after the check alone, mli-000001 is gone as well, since the list deletes it after the
  // cascade.
  EXPECT_EQ(ids("mli"), QStringList{"mli-000002"});
  EXPECT_EQ(ids("cpx"), QStringList({"cps-000002", "cps-000003", "cps-000004"}));
  EXPECT_EQ(list.itemModel()->rowCount(), 0);
}

// Because the handler passes on the real result, the list learns that the cascade failed. It must
// then keep the interaction both in the table and in its own rows, or the surviving species would
// refer to a deleted interaction.
TEST_F(SideMliDeletion, AFailedCascadeKeepsTheInteraction) {
  refuseDeletesFrom(model, "cpxAlias");
  ScriptedPrompter prompter;
  prompter.setDialogHandler([](QDialog& dialog) {
    click(dialog, "pushButton_yes");
    return dialog.result();
  });
  TesSideMli list;
  list.setMolId("mol-000002");
  list.loadMliList();
  list.findChild<QTableView*>("tableView")->selectRow(0);
  DiagnosticCapture capture;
  list.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(ids("mli").size(), 2);
  EXPECT_EQ(ids("cpx").size(), 4);
  EXPECT_EQ(list.itemModel()->rowCount(), 1);
}

// Saves pictures of both dialogs. The target directory comes from a macro that must expand to a
// string literal, and it has to exist already, because save() does not create it and returns
// false.
TEST_F(DeletionCheck, Screenshot) {
  MolRelatedItemCheck check("mol-000005");
  check.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
  ASSERT_TRUE(check.grab().save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath("netwright_deletion_check.png")));
  RelatedItemDetails details;
  // The second id is not among the model's interactions, so the picture also covers an id that has
  // no row.
  details.showMliDetails({"mli-000001", "mli-000009"});
  details.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
  ASSERT_TRUE(details.grab().save(QDir(QStringLiteral(TES_SCREENSHOT_DIR)).filePath("netwright_related_details.png")));
}

}  // namespace
