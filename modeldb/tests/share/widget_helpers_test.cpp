/*
 * Runs the widget helpers on real widgets and reads the outcome back from them: pane sizes, column
 * widths, painted colours, font sizes and combo box items. Where layout or painting matters, the
 * widget is shown and its window awaited before anything is measured, so these tests need a
 * platform that exposes windows. The starting sizes are chosen so that the expected numbers follow
 * by hand, rounding included. The model box test registers the property resource itself, because
 * its labels come from there.
 */
#include "modeldb/share/tes_property.h"
#include "modeldb/share/tes_widget_helpers.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numeric>

namespace {

// A shown horizontal splitter whose panes have exactly the given widths.
std::unique_ptr<QSplitter> shownSplitter(const QList<int>& paneWidths) {
  auto splitter = std::make_unique<QSplitter>(Qt::Horizontal);
  splitter->setHandleWidth(1);
  // Keeps a pane from being collapsed to nothing when sizes are set.
  splitter->setChildrenCollapsible(false);
  // The splitter becomes the parent of the panes and deletes them with itself.
  for (int i = 0; i < paneWidths.size(); ++i) splitter->addWidget(new QWidget);
  const int total = std::accumulate(paneWidths.begin(), paneWidths.end(), 0);
  // Handles take room too, one pixel between neighbours: panes of 100, 200 and 301 need 601 + 2 =
  // 603. With any other width the splitter would rescale the sizes set below. The maximum covers
  // an empty list.
  splitter->resize(total + std::max(0, int(paneWidths.size()) - 1), 100);
  splitter->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(splitter.get()));
  // Set only once the window is exposed, so that the layout done on showing cannot change them
  // again.
  splitter->setSizes(paneWidths);
  EXPECT_EQ(splitter->sizes(), paneWidths);
  return splitter;
}

TEST(Splitters, EqualSizesGiveTheRestToTheLastPane) {
  auto splitter = shownSplitter({100, 200, 301});
  tes::setSplitterEqualSizes(splitter.get());
  // 601 / 3 is 200 with 1 left over, which goes to the last pane.
  EXPECT_EQ(splitter->sizes(), (QList<int>{200, 200, 201}));
}

TEST(Splitters, FirstSizeTakesFromTheSecondPane) {
  auto splitter = shownSplitter({300, 700});
  tes::setSplitterFirstSize(splitter.get(), 200);
  // The 100 pixels taken from the first pane go to the second, so the total stays 1000.
  EXPECT_EQ(splitter->sizes(), (QList<int>{200, 800}));
}

TEST(Splitters, FirstSizeBeyondTheTotalSharesOutOf5000) {
  // The sizes asked for are 1200 and 3800; a 1000 pixel wide splitter shows
  // them in that proportion.
  auto splitter = shownSplitter({300, 700});
  tes::setSplitterFirstSize(splitter.get(), 1200);
  // 1200 of 5000 is 24 percent, so 240 of the 1000 pixels, and 760 remain.
  EXPECT_EQ(splitter->sizes(), (QList<int>{240, 760}));
}

TEST(Splitters, LastSizeSharesTheRestAmongTheOtherPanes) {
  auto splitter = shownSplitter({300, 300, 400});
  // As much as the whole total, which would leave nothing for the other panes, so the sizes stay
  // as they were.
  tes::setSplitterLastSize(splitter.get(), 1000);
  EXPECT_EQ(splitter->sizes(), (QList<int>{300, 300, 400}));
  tes::setSplitterLastSize(splitter.get(), 100);
  // The other two panes share 1000 - 100 = 900 equally, whatever their sizes were before.
  EXPECT_EQ(splitter->sizes(), (QList<int>{450, 450, 100}));
}

TEST(Splitters, TooFewPanesAreLeftAlone) {
  QSplitter empty;
  tes::setSplitterEqualSizes(&empty);
  tes::setSplitterFirstSize(&empty, 10);
  tes::setSplitterLastSize(&empty, 10);
  EXPECT_TRUE(empty.sizes().isEmpty());

  // With one pane there is no neighbour to give room to or take it from, so the requested 10 is
  // ignored.
  auto single = shownSplitter({400});
  tes::setSplitterFirstSize(single.get(), 10);
  tes::setSplitterLastSize(single.get(), 10);
  EXPECT_EQ(single->sizes(), QList<int>{400});
  tes::setSplitterEqualSizes(single.get());
  EXPECT_EQ(single->sizes(), QList<int>{400});
}

// Both view classes have the column calls used here but name their header differently, so the
// caller passes it in.
template <typename View>
void checkEqualColumns(View& view, QHeaderView* header) {
  QStandardItemModel model(2, 3);
  view.setModel(&model);
  // A stretched last section would fill the 600 pixel wide view, and the third column would keep
  // neither the 160 set below nor the mean.
  header->setStretchLastSection(false);
  view.resize(600, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.setColumnWidth(0, 50);
  view.setColumnWidth(1, 100);
  view.setColumnWidth(2, 160);
  tes::setEqualColumnWidths(&view);
  // The widths 50, 100 and 160 add up to 310. The remainder of 1 is dropped, not given to the last
  // column as the splitter does.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(view.columnWidth(c), 103) << c;  // 310 / 3
}

TEST(ColumnWidths, TreeViewColumnsGetTheMeanWidth) {
  QTreeView view;
  checkEqualColumns(view, view.header());
}

TEST(ColumnWidths, TableViewColumnsGetTheMeanWidth) {
  QTableView view;
  checkEqualColumns(view, view.horizontalHeader());
}

TEST(ColumnWidths, ViewsWithoutColumnsAreLeftAlone) {
  QTreeView tree;
  QTableView table;
  QStandardItemModel noColumns;
  // First no model at all, then one with zero columns; a mean over no columns would divide by
  // zero.
  tes::setEqualColumnWidths(&tree);
  tes::setEqualColumnWidths(&table);
  tree.setModel(&noColumns);
  table.setModel(&noColumns);
  tes::setEqualColumnWidths(&tree);
  tes::setEqualColumnWidths(&table);
  EXPECT_EQ(tree.header()->count(), 0);
  EXPECT_EQ(table.horizontalHeader()->count(), 0);
}

TEST(ReadOnlyLook, LineEditTakesTheWindowColourWhenReadOnly) {
  QLineEdit edit;
  // A style sheet takes precedence over the palette, so the helper has to clear it before its
  // colour can show.
  edit.setStyleSheet("background: red");
  edit.resize(200, 30);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // The colours of the palette a line edit has without style sheet.
  const QLineEdit plain;
  const QColor window = plain.palette().color(QPalette::Window);
  const QColor light = plain.palette().color(QPalette::Light);
  // With equal colours the checks below could not tell the two states apart.
  ASSERT_NE(window, light);

  tes::setLineEditReadOnly(&edit, true);
  EXPECT_TRUE(edit.isReadOnly());
  EXPECT_TRUE(edit.styleSheet().isEmpty());
  EXPECT_EQ(edit.palette().color(edit.backgroundRole()), window);
  // The palette may hold a colour that is never painted, so the drawn pixel is checked too. It
  // lies in the middle of the empty 200 x 30 field, away from frame and text.
  EXPECT_EQ(edit.grab().toImage().pixelColor(100, 15), window);

  tes::setLineEditReadOnly(&edit, false);
  EXPECT_FALSE(edit.isReadOnly());
  // Editable again means the palette's light colour; the red of the old style sheet does not
  // return.
  EXPECT_EQ(edit.palette().color(edit.backgroundRole()), light);
  EXPECT_EQ(edit.grab().toImage().pixelColor(100, 15), light);
}

TEST(FitFont, LargestPointSizeThatFitsBothBounds) {
  const QFont font("DejaVu Sans");
  const QString text = "Receptor";
  // Measures independently of the helper: the width of the text on one line and the height of the
  // font.
  auto fits = [&](int pointSize, double width, double height) {
    QFont sized(font);
    sized.setPointSize(pointSize);
    const QFontMetricsF metrics(sized);
    return metrics.horizontalAdvance(text) <= width && metrics.height() <= height;
  };
  // The first box leaves the height ample, the second the width, and the third is tight in both.
  for (const auto& [width, height] : {std::pair{120.0, 500.0}, std::pair{1000.0, 30.0}, std::pair{80.0, 14.0}}) {
    const int size = tes::getFitFontPointSize(text, width, height, font);
    ASSERT_GT(size, 1) << width << " x " << height;
    EXPECT_TRUE(fits(size, width, height));
    // A size that fits while the next one does not is the largest, as text grows with its point
    // size.
    EXPECT_FALSE(fits(size + 1, width, height));
  }
  // Wider boxes never give smaller fonts.
  EXPECT_LE(tes::getFitFontPointSize(text, 60, 500, font), tes::getFitFontPointSize(text, 120, 500, font));
  // 0 says that no size fits.
  EXPECT_EQ(tes::getFitFontPointSize(text, 1.0, 500, font), 0);
  EXPECT_EQ(tes::getFitFontPointSize(text, 500, 1.0, font), 0);
  // Comparisons with NaN are false, so no size can count as fitting.
  EXPECT_EQ(tes::getFitFontPointSize(text, std::numeric_limits<double>::quiet_NaN(), 500, font), 0);
  EXPECT_EQ(font.pointSizeF(), QFont("DejaVu Sans").pointSizeF());
}

TEST(FitFont, UnboundedBoxEndsTheSearch) {
  const double inf = std::numeric_limits<double>::infinity();
  // Empty text in an endless box fits at any size, so the search needs a limit of its own. The
  // test only asks that it lies above 100.
  EXPECT_GT(tes::getFitFontPointSize("", inf, inf, QFont("DejaVu Sans")), 100);
}

QStringList itemsOf(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

TEST(ComboBoxes, ClearingKeepsOnlyTheFirstItem) {
  QComboBox combo;
  tes::clearComboBoxKeepFirst(&combo);
  EXPECT_EQ(combo.count(), 0);
  combo.addItems({"(none)", "a", "b", "c"});
  // Selects an item that is about to go, so the selection has to fall back to the first.
  combo.setCurrentIndex(2);
  tes::clearComboBoxKeepFirst(&combo);
  EXPECT_EQ(itemsOf(combo), QStringList{"(none)"});
  EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(ComboBoxes, ItemsTextIsSplitAtSemicolons) {
  QComboBox combo;
  combo.addItems({"(none)", "old"});
  tes::setComboBoxItems(&combo, "  a;;b ;");
  // The text is trimmed as a whole, not piece by piece: the blanks before "a" go, the one after
  // "b" stays. Empty pieces become items, unlike in property lists.
  EXPECT_EQ(itemsOf(combo), (QStringList{"(none)", "a", "", "b ", ""}));
  // Nothing is left after trimming, so no item is added, not even an empty one.
  tes::setComboBoxItems(&combo, "   ");
  EXPECT_EQ(itemsOf(combo), QStringList{"(none)"});
}

TEST(ComboBoxes, SelectingByTextNeedsAnExactMatch) {
  QComboBox combo;
  combo.addItems({"Protein", "DNA", "RNA", "DNA"});
  combo.setCurrentIndex(0);
  EXPECT_FALSE(tes::selectComboBoxText(&combo, "dna"));
  EXPECT_FALSE(tes::selectComboBoxText(&combo, "DN"));
  // A failed search leaves the selection alone.
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_TRUE(tes::selectComboBoxText(&combo, "DNA"));
  // "DNA" is there twice, at 1 and 3; the first one is selected.
  EXPECT_EQ(combo.currentIndex(), 1);
}

TEST(ComboBoxes, ModelBoxListsTheModelsAndOffersAChoiceOnlyWhenThereIsOne) {
  tes::initPropertyResource();
  // The entry for all models needs at least two models, so with a count of 1 the request for it is
  // ignored. Zero and negative counts give the same single label.
  struct Case {
    int count;
    bool withAll;
    QStringList items;
    bool enabled;
  } cases[] = {
      {3, true, {"Current Model", "Ref Model 1", "Ref Model 2", "All Models"}, true},
      {2, false, {"Current Model", "Ref Model 1"}, true},
      {1, true, {"Current Model"}, false},
      {0, true, {"No Model Avail."}, false},
      {-2, false, {"No Model Avail."}, false},
  };
  // One box serves all the cases, so each call also has to clear the items of the one before,
  // beginning with "left over".
  QComboBox combo;
  combo.addItem("left over");
  for (const Case& c : cases) {
    tes::fillModelComboBox(&combo, c.count, c.withAll);
    EXPECT_EQ(itemsOf(combo), c.items) << c.count;
    EXPECT_EQ(combo.isEnabled(), c.enabled) << c.count;
  }
}

}  // namespace
