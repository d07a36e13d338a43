/*
 * Checks the list of interactions that one molecule takes part in, from loading to deletion.
 * setMolId() names the molecule and loadMliList() then fills the rows; after that a change of the
 * combo box relabels them by itself. Removal passes through a prompter, which the test replaces
 * with scripted answers so that no dialog waits for a user.
 */
#include "modeler/browser/tes_side_mli.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"
#include "modeler/tests/installed_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/tests/settings_sandbox.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using tes::Prompter;

class SideMli : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    // The second interaction has mol-000001 on both sides, so a search over both partners could
    // find it twice; it must be listed once. mol-000002 takes part in the first one only.
    const char* statements[] = {
        "insert into mol (orvixId, shortName) values ('mol-000001', 'A')",
        "insert into mol (orvixId, shortName) values ('mol-000002', 'B')",
        "insert into mli (orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId) values "
        "('mli-000001', 'a-b', 'A binds B', 'mol-000001', 'bst-a', 'mol-000002', 'bst-b')",
        "insert into mli (orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId) values "
        "('mli-000002', 'a-a', 'A binds A', 'mol-000001', 'bst-a', 'mol-000001', 'bst-a2')",
    };
    for (const char* sql : statements) ASSERT_TRUE(model.exec(sql)) << sql;
  }
  // Sorted before comparing, so the expectations say nothing about the order in which the list
  // shows its rows.
  QStringList rows(TesSideMli& list) {
    QStringList texts;
    for (int r = 0; r < list.itemModel()->rowCount(); ++r) texts << list.itemModel()->item(r)->text();
    texts.sort();
    return texts;
  }

  tes::test::SettingsSandbox settings;
};

TEST_F(SideMli, ListsTheMoleculesInteractionsOnceEachByTheChosenField) {
  tes::test::DiagnosticCapture capture;
  TesSideMli list;
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  auto* combo = list.findChild<QComboBox*>("comboBox");
  EXPECT_EQ(combo->currentText(), "Short Name");
  combo->setCurrentIndex(0);  // no molecule yet: nothing
  EXPECT_EQ(list.itemModel()->rowCount(), 0);
  // Goes back to the short name before the first load, which uses whichever field is chosen at
  // that time.
  combo->setCurrentIndex(1);

  list.setMolId("mol-000001");
  list.loadMliList();
  EXPECT_EQ(rows(list), QStringList({"a-a", "a-b"}));
  EXPECT_TRUE(list.isEnabled());
  combo->setCurrentIndex(2);
  EXPECT_EQ(rows(list), QStringList({"A binds A", "A binds B"}));
  combo->setCurrentIndex(0);
  EXPECT_EQ(rows(list), QStringList({"mli-000001", "mli-000002"}));

  list.clear();
  EXPECT_FALSE(list.isEnabled());
  EXPECT_EQ(list.itemModel()->rowCount(), 0);
  list.setMolId("mol-000002");
  list.loadMliList();
  EXPECT_EQ(rows(list), QStringList({"a-b"}));
  // The combo box was left at the id field before clear(), so the choice has been set back to the
  // short name since.
  EXPECT_EQ(combo->currentText(), "Short Name");

  QSignalSpy news(&list, &TesSideMli::newItem);
  list.findChild<QPushButton*>("pushButton_new")->click();
  // click() does nothing on a disabled button, so this count also shows that the list is enabled
  // again after clear().
  EXPECT_EQ(news.count(), 1);
}

TEST_F(SideMli, ShowsALongNameShortenedWithItsLength) {
  ASSERT_TRUE(
      model.exec(QString("update mli set fullName = '%1' where orvixId = 'mli-000002'").arg(QString(9000, 'F'))));
  TesSideMli list;
  // Chosen before there is a molecule, the field must still hold when the first load comes.
  list.findChild<QComboBox*>("comboBox")->setCurrentIndex(2);
  list.setMolId("mol-000001");
  list.loadMliList();
  EXPECT_EQ(rows(list), QStringList({"A binds B", QString(200, 'F') + QChar(0x2026)}));
  // The model's own order is not fixed here, so each row's expected tip is picked by its text.
  for (int r = 0; r < 2; ++r) {
    const QStandardItem* item = list.itemModel()->item(r);
    EXPECT_EQ(item->toolTip(), item->text() == "A binds B"
                                   ? QString()
                                   : "The name has 9,000 characters; it is shown shortened here and kept whole in "
                                     "the model.");
  }
}

TEST_F(SideMli, RemoveAsksWithTheNameAndDeletesOnYes) {
  tes::test::ScriptedPrompter prompter;
  TesSideMli list;
  list.setMolId("mol-000002");
  list.loadMliList();
  list.findChild<QPushButton*>("pushButton_remove")->click();  // nothing selected
  EXPECT_TRUE(prompter.messages().isEmpty());
  auto* table = list.findChild<QTableView*>("tableView");
  table->selectRow(0);
  // The answers are used in turn: the first Remove click gets No, the second gets Yes.
  prompter.answerButtons({Prompter::No, Prompter::Yes});
  list.findChild<QPushButton*>("pushButton_remove")->click();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].text, "*** Deletion Confirmation ***");
  EXPECT_EQ(prompter.messages()[0].informativeText, "Do you want to delete molecule interaction 'a-b' ?");
  // No is the default button, so confirming by reflex deletes nothing.
  EXPECT_EQ(prompter.messages()[0].defaultButton, Prompter::No);
  EXPECT_EQ(model.rowCount("mli"), 2);
  table->selectRow(0);
  list.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(model.rowCount("mli"), 1);
  // mol-000002 had this one interaction, so its list is now empty while the record of the other
  // molecule stays in the table.
  EXPECT_EQ(list.itemModel()->rowCount(), 0);
}

}  // namespace
