/*
 * Drives the filter controls of the summary widget as a user would and checks which rows the
 * tree's six groups then show. The fixture fills a model and refreshes the summary before each of
 * its tests, and the tests work through child widgets and a shared helper that applies a filter.
 * Choosing a kind fills the entity combo, and applying turns that choice into the active filter
 * until it is removed. A later refresh reads the combos again, so their state matters even after
 * applying. The last test checks the conversion between combo entry text and id without any
 * widget.
 */
#include "modeler/summary/model_summary.h"

#include "modeler/tests/summary_fixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The refresh has to come after fillModel, since the tree and the combos show what the last
// refresh read.
class SummaryFilter : public tes::test::SummaryTest {
 protected:
  void SetUp() override {
    SummaryTest::SetUp();
    fillModel();
    summary().refresh();
  }
  // findChild matches the object name exactly and returns null if there is no such child, so these
  // strings must stay identical to the widget's names, unusual spellings included.
  QComboBox* kind() { return summary().findChild<QComboBox*>("comboBox_filterType"); }
  QComboBox* entity() { return summary().findChild<QComboBox*>("comboBox_filterNameId"); }
  QPushButton* apply() { return summary().findChild<QPushButton*>("pushButton_applyFiltering"); }
  QToolButton* toggle() { return summary().findChild<QToolButton*>("toolButton_filterControl"); }
  QToolButton* remove() { return summary().findChild<QToolButton*>("toolButton_removeDisplayFilterCondition"); }
  QLabel* condition() { return summary().findChild<QLabel*>("label_displayFiilterCondition"); }
  QWidget* panel() { return summary().findChild<QWidget*>("widget_filter"); }

  // Opens the panel, picks the kind and the entity and applies.
  void filterBy(int kindIndex, const QString& orvixId) {
    // The button flips the panel, so clicking it while the panel is open would close it. Tests
    // that filter several times in a row depend on this check.
    if (panel()->isHidden()) toggle()->click();
    // Must precede the entity search, because changing the kind refills the entity combo.
    kind()->setCurrentIndex(kindIndex);
    // Matching the end of the text lets callers pass only the id: trn-000003 finds "phos
    // (TessID:trn-000003)". No match gives -1.
    const int entry = entity()->findText(QStringLiteral("(TessID:") + orvixId + QLatin1Char(')'), Qt::MatchEndsWith);
    ASSERT_GE(entry, 0) << orvixId.toStdString();
    entity()->setCurrentIndex(entry);
    ASSERT_TRUE(apply()->isEnabled());
    apply()->click();
  }
  // The ids of a group's entity rows.
  QStringList ids(int groupRow) {
    QStringList result;
    // Takes direct children only, so aliases below a species are not listed. The id is whatever
    // follows the first semicolon in the row's user data.
    for (int r = 0; r < group(groupRow)->rowCount(); ++r)
      result << group(groupRow)->child(r)->data(Qt::UserRole).toString().section(';', 1);
    return result;
  }
};

TEST_F(SummaryFilter, ThePanelTogglesAndApplyNeedsAKindAndAnEntity) {
  // isHidden reports the widget's own hidden flag, so the checks do not need the window to be on
  // screen.
  EXPECT_TRUE(panel()->isHidden());
  EXPECT_TRUE(apply()->isHidden());
  EXPECT_FALSE(apply()->isEnabled());
  EXPECT_EQ(toggle()->toolTip(), "Display filtering configuration");
  EXPECT_TRUE(remove()->isHidden());
  EXPECT_FALSE(summary().isFilterActive());

  toggle()->click();
  EXPECT_FALSE(panel()->isHidden());
  EXPECT_FALSE(apply()->isHidden());
  EXPECT_EQ(toggle()->toolTip(), "Hide filtering configuration");
  EXPECT_EQ(kind()->count(), 8);
  EXPECT_EQ(kind()->itemText(4), "Complex");
  EXPECT_FALSE(apply()->isEnabled());

  // Filling the combo selects its first entry, so Apply is enabled without an explicit entity
  // choice.
  kind()->setCurrentIndex(5);
  EXPECT_EQ(entity()->count(), 2);
  EXPECT_EQ(entity()->itemText(0), "phos (TessID:trn-000003)");
  EXPECT_TRUE(apply()->isEnabled());
  kind()->setCurrentIndex(4);
  EXPECT_EQ(entity()->itemText(3), "AB* (TessID:cpa-000004)");
  kind()->setCurrentIndex(0);
  EXPECT_EQ(entity()->count(), 0);
  EXPECT_FALSE(apply()->isEnabled());

  // A kind without entities leaves nothing to choose.
  ASSERT_TRUE(model.exec("delete from cad"));
  summary().refresh();
  kind()->setCurrentIndex(7);
  EXPECT_EQ(entity()->count(), 0);
  EXPECT_FALSE(apply()->isEnabled());
  // click() on a disabled button emits nothing, so no filter may start.
  apply()->click();
  EXPECT_FALSE(summary().isFilterActive());
}

TEST_F(SummaryFilter, EachKindShowsTheEntitiesRelatedToTheChosenOne) {
  struct Case {
    int kind;
    const char* id;
    QList<QStringList> groups;  // molecules, interactions, species, transformations, associations, dissociations
  };
  const QStringList allAssociations{"cpi-000001", "cpi-000002", "cpi-000003"};
  // An empty list is an expectation too: for trn-000003 the last two groups must have no rows and
  // a heading ending in "[num: 0]".
  const Case cases[] = {
      {1, "mol-000001", {{"mol-000001"}, {"mli-000001"}, {"cps-000001", "cps-000003"}, {"trn-000003", "trn-000004"},
                         allAssociations, {"cad-000001"}}},
      {1, "mol-000003", {{"mol-000003"}, {}, {}, {}, {}, {}}},
      {2, "mli-000001", {{"mol-000001", "mol-000002"}, {"mli-000001"}, {"cps-000003"}, {"trn-000003", "trn-000004"},
                         allAssociations, {"cad-000001"}}},
      {3, "cps-000001", {{"mol-000001"}, {}, {"cps-000001"}, {}, allAssociations, {"cad-000001"}}},
      {4, "cpa-000004", {{"mol-000001", "mol-000002"}, {"mli-000001"}, {"cps-000003"}, {"trn-000003", "trn-000004"},
                         {}, {}}},
      {5, "trn-000003", {{"mol-000001", "mol-000002"}, {"mli-000001"}, {"cps-000003"}, {"trn-000003"}, {}, {}}},
      {6, "cpi-000002", {{"mol-000001", "mol-000002"}, {"mli-000001"}, {"cps-000001", "cps-000002", "cps-000003"},
                         {}, {"cpi-000002"}, {}}},
      {7, "cad-000001", {{"mol-000001", "mol-000002"}, {"mli-000001"}, {"cps-000001", "cps-000002", "cps-000003"},
                         {}, {}, {"cad-000001"}}},
  };
  // The filter is not removed between cases, so each new one must replace the last rather than
  // narrow it: mol-000003 empties five groups, yet mli-000001 must fill them again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    filterBy(c.kind, c.id);
    ASSERT_TRUE(summary().isFilterActive());
    for (int g = 0; g < 6; ++g) {
      auto got = ids(g);
      auto want = c.groups[g];
      // Sorting both copies makes the comparison independent of row order.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << "group " << g;
      EXPECT_TRUE(group(g)->text().endsWith(QStringLiteral("[num: %1]").arg(want.size()))) << group(g)->text().toStdString();
    }
  }
}

TEST_F(SummaryFilter, ATransformationEmptiesTheAssociationAndDissociationGroups) {
  filterBy(5, "trn-000003");
  // Emptied groups keep their headings, so the group indexes stay valid under a filter.
  EXPECT_EQ(group(4)->text(), "Association [num: 0]");
  EXPECT_EQ(group(5)->text(), "Dissociation [num: 0]");
  EXPECT_EQ(group(3)->text(), "Transformation [num: 1]");
  EXPECT_FALSE(remove()->isHidden());
  EXPECT_FALSE(condition()->isHidden());
  EXPECT_EQ(condition()->text(), "Filtered by Transformation: phos (TessID:trn-000003)");
  EXPECT_EQ(summary().findChild<QFrame*>("frame_displayFilterCondition")->frameShape(), QFrame::Box);
}

TEST_F(SummaryFilter, AnAliasShowsItsSpeciesWithAllItsAliases) {
  filterBy(4, "cpa-000004");
  ASSERT_EQ(group(2)->rowCount(), 1);
  // The chosen alias is one of two, and the species row still counts and holds both.
  EXPECT_EQ(group(2)->child(0)->text(), "AB (TessID:cps-000003) [Num of Complexes: 2]");
  EXPECT_EQ(group(2)->child(0)->rowCount(), 2);
}

TEST_F(SummaryFilter, RemovingTheFilterRestoresTheListsAndKeepsStateAndFields) {
  // Rows are looked up by text at each step instead of being kept, so the test does not rely on
  // items surviving a filter change.
  view()->collapse(row("AB (TessID:cps-000003)")->index());
  filterBy(1, "mol-000002");
  EXPECT_FALSE(expanded(row("AB (TessID:cps-000003)")));
  summary().findChild<QLineEdit*>("lineEdit_ModelName")->setText("unsaved");
  // A molecule added meanwhile is not read again by the removal.
  ASSERT_TRUE(model.exec("insert into mol (orvixId, shortName) values ('mol-000009', 'late')"));

  remove()->click();
  EXPECT_FALSE(summary().isFilterActive());
  EXPECT_TRUE(condition()->isHidden());
  EXPECT_EQ(summary().findChild<QFrame*>("frame_displayFilterCondition")->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(tree().size(), 42);
  // Still three, although the table now holds a fourth molecule.
  EXPECT_EQ(group(0)->text(), "Molecule [num: 3]");
  EXPECT_FALSE(expanded(row("AB (TessID:cps-000003)")));
  EXPECT_EQ(summary().findChild<QLineEdit*>("lineEdit_ModelName")->text(), "unsaved");
}

TEST_F(SummaryFilter, AnActiveFilterFollowsTheCombosAtEveryRefreshEvenWithThePanelHidden) {
  filterBy(5, "trn-000003");
  // This also selects the first association, cpi-000001, which the next refresh picks up in place
  // of the transformation.
  kind()->setCurrentIndex(6);  // not applied
  summary().refresh();
  EXPECT_EQ(condition()->text(), "Filtered by Association: bind2D (TessID:cpi-000001)");
  EXPECT_EQ(ids(4), QStringList({"cpi-000001"}));
  EXPECT_EQ(group(3)->text(), "Transformation [num: 0]");

  toggle()->click();  // hides the panel and Apply, the filter stays
  EXPECT_TRUE(apply()->isHidden());
  summary().refresh();
  EXPECT_TRUE(summary().isFilterActive());
  EXPECT_EQ(ids(4), QStringList({"cpi-000001"}));
  // Apply does nothing while the panel is hidden.
  kind()->setCurrentIndex(1);
  // Calling the slot directly bypasses the button's own state, so the slot itself must ignore the
  // call. No refresh follows, as that would read the changed combos.
  summary().on_pushButton_applyFiltering_clicked();
  EXPECT_EQ(ids(4), QStringList({"cpi-000001"}));
}

TEST(SummaryFilterEntries, TheIdIsReadFromTheEntryText) {
  EXPECT_EQ(filterEntryOrvixId("phos (TessID:trn-000003)"), "trn-000003");
  EXPECT_EQ(filterEntryText({"trn-000003", "phos"}), "phos (TessID:trn-000003)");
  // isNull is stricter than isEmpty: text without an id must give a null string, not merely an
  // empty one.
  EXPECT_TRUE(filterEntryOrvixId("phos").isNull());
  EXPECT_TRUE(filterEntryOrvixId("").isNull());
}

}  // namespace
