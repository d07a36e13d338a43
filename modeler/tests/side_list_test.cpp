/*
 * Checks the table side lists for molecules and for a species' transformations, and the zoom of
 * the side graphics view. The fixtures fill the model by SQL; a list then loads it into an item
 * model with the id in column 0, and the combo box picks which molecule column the table shows.
 * Selection, signals and preview go by a row's id, whatever text is visible. A list must be loaded
 * before a row is selected, and a changed icon setting takes effect on reload.
 */
#include "modeler/browser/tes_side_list_template.h"

#include "modeler/tests/installed_model_db.h"
#include "modeler/app/tes.h"
#include "modeler/browser/tes_graphics_view_side_window.h"
#include "modeler/browser/tes_scene_side_window.h"
#include "modeler/shell/tes_modeler_settings.h"
#include "modeler/tests/settings_sandbox.h"

#include "common/testsupport/diagnostic_capture.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <iterator>

namespace {

// The box is stored away from the origin so that the preview has something to centre: 60 by 40 at
// (17, -9) has its centre at (47, 11). The component repeats the size at (0, 0), relative to the
// molecule, and fills it.
QString graphicsInfo(const QString& id, int w, int h) {
  return QStringLiteral(
             "<!DOCTYPE doc>\n<schema>\n <mol orvixId=\"%1\" sdcType=\"2\">\n"
             "  <boundingRect x=\"17\" y=\"-9\" w=\"%2\" h=\"%3\"/>\n"
             "  <mcp posIndex=\"0\"><boundingRect x=\"0\" y=\"0\" w=\"%2\" h=\"%3\"/></mcp>\n </mol>\n</schema>\n")
      .arg(id)
      .arg(w)
      .arg(h);
}

class SideMolList : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    Tes::clearIconCache();
    // The first element fixes the list's type as a tuple of three C strings, so the second can be
    // a bare brace list. The multi-string arg() fills %1 to %4 in one pass, so a percent sign
    // inside a value is not taken for a marker.
    for (const auto& [id, name, full] : {std::tuple{"mol-000001", "A", "Kinase A"}, {"mol-000002", "B", "Adaptor B"}})
      ASSERT_TRUE(model.exec(QString("insert into mol (orvixId, shortName, fullName, graphicsInfo) values "
                                     "('%1', '%2', '%3', '%4')")
                                 .arg(id, name, full, graphicsInfo(id, 60, 40))));
    // One component each, filling the stored box.
    for (const char* id : {"mol-000001", "mol-000002"})
      ASSERT_TRUE(model.exec(QString("insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-%1', '%1', '0')")
                                 .arg(id)));
  }
  void TearDown() override {
    Tes::clearIconCache();
    tes::test::InstalledModelDbTest::TearDown();
  }
  // Gathers every visible column, not just the first. With two molecules a second visible column
  // would give four texts, so a match with two also proves that the others are hidden.
  QStringList shownColumn(TesSideMolList& list) {
    QStringList texts;
    for (int c = 0; c < list.itemModel()->columnCount(); ++c)
      if (!list.tableView()->isColumnHidden(c))
        for (int r = 0; r < list.itemModel()->rowCount(); ++r) texts << list.itemModel()->item(r, c)->text();
    return texts;
  }

  // Lives from before SetUp until after TearDown, which covers the test that changes the icon
  // size.
  tes::test::SettingsSandbox settings;
};

TEST_F(SideMolList, ListsMoleculesByTheChosenColumnWithIcons) {
  tes::test::DiagnosticCapture capture;
  TesSideMolList list;
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  list.loadList(1);
  // The combo box index is also the item model's column: 0 for the id, 1 for the short name, 2 for
  // the full name. Column 1 is the one shown first.
  auto* combo = list.findChild<QComboBox*>("comboBox");
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "TessID");
  EXPECT_EQ(combo->itemText(2), "Full Name");
  EXPECT_EQ(shownColumn(list), QStringList({"A", "B"}));
  combo->setCurrentIndex(2);
  // The rows keep their order when the column changes; sorted by the visible text, "Adaptor B"
  // would come first.
  EXPECT_EQ(shownColumn(list), QStringList({"Kinase A", "Adaptor B"}));
  combo->setCurrentIndex(1);
  EXPECT_EQ(shownColumn(list), QStringList({"A", "B"}));
  // Each column needs an icon of its own, since any of the three can be the only one visible.
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(list.itemModel()->item(0, c)->icon().isNull()) << c;
  // Row height is the icon height plus 10: 15 + 10 = 25 here, and 30 + 10 = 40 once the icons are
  // 40 by 30.
  EXPECT_EQ(list.tableView()->rowHeight(0), 15 + 10);

  // A larger icon setting reaches the list at its next reload, same column.
  combo->setCurrentIndex(2);
  TesModelerSettings::setIconSizeType(1);
  list.reload();
  EXPECT_EQ(list.tableView()->iconSize(), QSize(40, 30));
  EXPECT_EQ(list.tableView()->rowHeight(0), 30 + 10);
  EXPECT_EQ(shownColumn(list), QStringList({"Kinase A", "Adaptor B"}));
}

TEST_F(SideMolList, ButtonsAndDoubleClicksSignalTheRowsId) {
  TesSideMolList list;
  list.show();
  list.loadList(1);
  QSignalSpy edits(&list, &TesSideListTemplate::editItem);
  QSignalSpy removes(&list, &TesSideListTemplate::removeItem);
  QSignalSpy news(&list, &TesSideListTemplate::newItem);
  QSignalSpy doubles(&list, &TesSideListTemplate::itemDoubleClicked);
  list.findChild<QPushButton*>("pushButton_edit")->click();
  list.findChild<QPushButton*>("pushButton_remove")->click();
  EXPECT_EQ(edits.count() + removes.count(), 0);  // nothing selected
  // Creating needs no row, so this button signals even with nothing selected.
  list.findChild<QPushButton*>("pushButton_new")->click();
  EXPECT_EQ(news.count(), 1);

  list.tableView()->selectRow(1);
  list.findChild<QPushButton*>("pushButton_edit")->click();
  // Here removeItem is only a request: the list keeps the row, which is double-clicked again
  // below.
  list.findChild<QPushButton*>("pushButton_remove")->click();
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.last().at(0).toString(), "mol-000002");
  EXPECT_EQ(removes.last().at(0).toString(), "mol-000002");

  // With buttons: editItem, then itemDoubleClicked; hidden: only the latter.
  list.on_tableView_doubleClicked(list.itemModel()->index(0, 1));
  EXPECT_EQ(edits.count(), 2);
  EXPECT_EQ(doubles.count(), 1);
  // The clicked index is in column 1, whose text is "A", so the id must come from the row and not
  // from the clicked cell.
  EXPECT_EQ(doubles.last().at(0).toString(), "mol-000001");
  list.hideEditButtons(true);
  list.on_tableView_doubleClicked(list.itemModel()->index(1, 1));
  // Still 2, one from the Edit button and one from the first double click; hiding the buttons also
  // silences editItem for double clicks.
  EXPECT_EQ(edits.count(), 2);
  EXPECT_EQ(doubles.count(), 2);
  EXPECT_EQ(removes.count(), 1);
}

TEST_F(SideMolList, AClickPreviewsTheMoleculeCentredAndALoadEmptiesThePreview) {
  TesSideMolList list;
  list.show();
  list.loadList(1);
  list.on_tableView_clicked(list.itemModel()->index(1, 1));
  TesSceneSideWindow* scene = list.previewScene();
  ASSERT_FALSE(scene->items().isEmpty());
  // The stored 60 x 40 box, centred on the origin whatever its stored place.
  EXPECT_EQ(scene->itemsBoundingRect().center(), QPointF(0, 0));
  // The test never selected a row, so the click slot did. value(0) yields an invalid index, row
  // -1, if nothing is selected, which makes a failure show as a mismatch and not as a crash.
  EXPECT_EQ(list.tableView()->selectionModel()->selectedRows().value(0).row(), 1);
  list.showPreview("mol-000009");  // not in the list: nothing selected
  EXPECT_TRUE(list.tableView()->selectionModel()->selectedRows().isEmpty());
  list.loadList(1);
  // The scene pointer was taken before the load, so the load must empty the same scene and not put
  // a new one in its place.
  EXPECT_TRUE(scene->items().isEmpty());
}

// The rows show every name as the list's rows show names: whole up to 200
// characters, a longer one shortened with its length in the tool tip; the
// molecules in the file's order.
TEST_F(SideMolList, ShowsLongNamesShortenedWithTheirLengthInTheFilesOrder) {
  // One code point outside the basic plane, which takes two QChars. 150 of them have a size() of
  // 300 and must still count as 150, below the limit of 200.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Molecule {
    QString id, shortName, fullName;
  };
  // The ids run 5, 4, 3 before rising, so a list sorted by id would fail. Lengths 200 and 201 sit
  // on either side of the limit.
  const Molecule added[] = {
      {"mol-000005", QString(50000, 'N'), QString(300, 'F')},
      {"mol-000004", QString(200, 'M'), ""},
      {"mol-000003", QString(201, 'W'), "w"},
      {"mol-000006", emoji.repeated(150), QString::fromUtf8("accented \xC3\xA9")},
      {"mol-000007", emoji.repeated(250), ""},
      // The 200th character a face, a Greek letter, a letter with its accent
      // after it: cut between characters.
      {"mol-000008", QString(199, 'a') + emoji + QStringLiteral("b"), ""},
      {"mol-000009", QString(199, 'g') + QString::fromUtf8("\u03B1\u03B2"), ""},
      {"mol-000010", QString(199, 'e') + QString::fromUtf8("e\u0301x"), ""},
  };
  for (const Molecule& m : added)
    ASSERT_TRUE(db().insertMol(m.id, m.shortName, m.fullName, "Other", "1", "", "Freely Diffusing", "", "",
                               graphicsInfo(m.id, 60, 40)));
  // Only the molecule previewed at the end gets a component row; an icon is expected for the other
  // added molecules without one.
  ASSERT_TRUE(model.exec("insert into mcp (orvixId, molOrvixId, posIndex) values ('mcp-000005', 'mol-000005', '0')"));
  // Fixed to English so that 50000 gives "50,000" whatever locale the test runs under.
  const auto english = [](int length) {
    return QLocale(QLocale::English).toString(length);
  };
  // An empty tip stands for a name shown whole; a filled one must come with a shortened text.
  struct Row {
    QString id, shortName, shortTip, fullName, fullTip;
  };
  const QString tip = "The name has %1 characters; it is shown shortened here and kept whole in the model.";
  // Lengths count code points: 199 a's, a face and b make 201, and 199 e's, an e, its accent and x
  // make 202. In the last case a cut after 200 would part the e from its accent, so the whole
  // letter is dropped and 199 remain.
  const Row expected[] = {
      {"mol-000001", "A", "", "Kinase A", ""},
      {"mol-000002", "B", "", "Adaptor B", ""},
      {"mol-000005", QString(200, 'N') + QChar(0x2026), tip.arg(english(50000)), QString(200, 'F') + QChar(0x2026),
       tip.arg(english(300))},
      {"mol-000004", QString(200, 'M'), "", "", ""},
      {"mol-000003", QString(200, 'W') + QChar(0x2026), tip.arg(english(201)), "w", ""},
      // Characters as the user counts them: a face is one.
      {"mol-000006", emoji.repeated(150), "", QString::fromUtf8("accented \xC3\xA9"), ""},
      {"mol-000007", emoji.repeated(200) + QChar(0x2026), tip.arg(english(250)), "", ""},
      {"mol-000008", QString(199, 'a') + emoji + QChar(0x2026), tip.arg(english(201)), "", ""},
      {"mol-000009", QString(199, 'g') + QString::fromUtf8("\u03B1") + QChar(0x2026), tip.arg(english(201)), "", ""},
      // The accent goes with its letter.
      {"mol-000010", QString(199, 'e') + QChar(0x2026), tip.arg(english(202)), "", ""},
  };
  TesSideMolList list;
  list.show();
  list.loadList(1);
  // Fatal on a mismatch, because the loop dereferences item(r, c) for each expected row.
  ASSERT_EQ(list.itemModel()->rowCount(), int(std::size(expected)));
  for (int r = 0; r < int(std::size(expected)); ++r) {
    const Row& row = expected[r];
    const QStandardItemModel& items = *list.itemModel();
    EXPECT_EQ(items.item(r, 0)->text(), row.id) << r;
    EXPECT_EQ(items.item(r, 1)->text(), row.shortName) << r;
    EXPECT_EQ(items.item(r, 1)->toolTip(), row.shortTip) << r;
    EXPECT_EQ(items.item(r, 2)->text(), row.fullName) << r;
    EXPECT_EQ(items.item(r, 2)->toolTip(), row.fullTip) << r;
    EXPECT_FALSE(items.item(r, 1)->icon().isNull()) << r;
  }
  // Chosen by its id, the long-named molecule is selected and previewed.
  list.showPreview("mol-000005");
  // Row 2 follows from the file's order, right after the fixture's two molecules; sorted by id it
  // would be row 4.
  EXPECT_EQ(list.tableView()->selectionModel()->selectedRows().value(0).row(), 2);
  EXPECT_FALSE(list.previewScene()->items().isEmpty());
  // The button is expected to act on the row that showPreview() selected, and to send the plain id
  // although the shown name is cut.
  QSignalSpy edits(&list, &TesSideListTemplate::editItem);
  list.findChild<QPushButton*>("pushButton_edit")->click();
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.last().at(0).toString(), "mol-000005");
}

// A model of many molecules lists every one (a list that fetched its rows
// in batches stopped after the first batch).
TEST_F(SideMolList, ListsEveryMoleculeOfALargeModel) {
  // The recursion starts at 3 and adds 1 while i is below 300, so it yields 3 to 300. These 298
  // rows and the fixture's two make 300. Full name and graphics are left null, which the list has
  // to accept.
  ASSERT_TRUE(model.exec("with recursive n(i) as (select 3 union all select i + 1 from n where i < 300) "
                         "insert into mol (orvixId, shortName) select printf('mol-%06d', i), 'M' || i from n"));
  TesSideMolList list;
  list.loadList(1);
  ASSERT_EQ(list.itemModel()->rowCount(), 300);
  EXPECT_EQ(list.itemModel()->item(299, 0)->text(), "mol-000300");
  EXPECT_EQ(list.itemModel()->item(299, 1)->text(), "M300");
}

// Needs no database, hence a plain TEST. m11() is the horizontal scale factor of the view's
// transform.
TEST(TesGraphicsViewSideWindow, StartsAtScaleOneAndAResetKeepsTheScale) {
  TesGraphicsViewSideWindow view;
  EXPECT_DOUBLE_EQ(view.transform().m11(), 1.0);
  view.scaleView(4);
  view.resetScale();
  EXPECT_DOUBLE_EQ(view.transform().m11(), 4.0);
  // The request is dropped as a whole: the scale stays at 4 and is not raised to the limit.
  view.scaleView(100);  // beyond the zoom limit: refused
  EXPECT_DOUBLE_EQ(view.transform().m11(), 4.0);
}

}  // namespace

namespace {

class SideCpxTrnList : public tes::test::InstalledModelDbTest {
 protected:
  void SetUp() override {
    tes::test::InstalledModelDbTest::SetUp();
    // Parents come first, species, then aliases, then transformations, so each row refers to rows
    // already stored. trn-000002 goes in before trn-000001, so the expected order can't come from
    // insertion alone. Two transformations belong to AB and one to A.
    const char* statements[] = {
        "insert into cpx (orvixId, shortName) values ('cps-000001', 'AB')",
        "insert into cpx (orvixId, shortName) values ('cps-000002', 'A')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000001', 'AB', 'cps-000001')",
        "insert into cpxAlias (orvixId, alias, cpxOrvixId) values ('cpa-000002', 'A', 'cps-000002')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000002', 'second', 'cpa-000001', 'cpa-000001')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000001', 'first', 'cpa-000001', 'cpa-000001')",
        "insert into trn (orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId) values "
        "('trn-000003', 'other', 'cpa-000002', 'cpa-000002')",
    };
    for (const char* sql : statements) ASSERT_TRUE(model.exec(sql)) << sql;
  }
  // Reads column 0 whether or not it is the visible one, so the combo box has no influence on the
  // result.
  QStringList ids(TesSideCpxTrnList& list) {
    QStringList result;
    for (int r = 0; r < list.itemModel()->rowCount(); ++r) result << list.itemModel()->item(r, 0)->text();
    return result;
  }

  tes::test::SettingsSandbox settings;
};

TEST_F(SideCpxTrnList, ListsTheSpeciesTransformationsSortedAndDeletesOnRemove) {
  // Braces are needed: with parentheses this line would declare a function taking a function that
  // returns a QString.
  TesSideCpxTrnList empty{QString()};
  empty.loadTrnList(QString());  // nothing stored, nothing asked: nothing loaded
  EXPECT_EQ(empty.itemModel()->rowCount(), 0);

  // The species given here is kept by the list and used whenever loadTrnList() gets an empty
  // string.
  TesSideCpxTrnList list("cps-000001");
  list.loadTrnList(QString());
  EXPECT_EQ(ids(list), QStringList({"trn-000001", "trn-000002"}));
  auto* combo = list.findChild<QComboBox*>("comboBox");
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), "TRN ORVIX ID");
  EXPECT_EQ(combo->itemText(3), "CPX Short Name");
  EXPECT_EQ(combo->currentIndex(), 0);
  // "All" widens this one load only. The stored species is left alone, as the next empty call goes
  // back to its two transformations.
  list.loadTrnList("All");
  EXPECT_EQ(ids(list), QStringList({"trn-000001", "trn-000002", "trn-000003"}));

  list.loadTrnList(QString());  // the stored species again
  // Row 1 of the sorted list is trn-000002, so trn-000001 must be the one that survives.
  list.tableView()->selectRow(1);
  list.findChild<QPushButton*>("pushButton_remove")->click();
  // Unlike the molecule list, this one deletes the record itself: the table drops from three to
  // two, and the shown rows follow without another load call.
  EXPECT_EQ(model.rowCount("trn"), 2);
  EXPECT_EQ(ids(list), QStringList({"trn-000001"}));
}

}  // namespace
