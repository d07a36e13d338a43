/*
 * Exercises the widget base classes that browser pages derive from, first on their own and then
 * inside a main window. IdList fills in the list template's load, edit and remove hooks with
 * versions that record each call, so a test can click the template's own buttons, found by object
 * name, and then read the records. The page test swaps the global Tes::dbModel and puts it back at
 * its end. The last test adds the shell fixture's window with fake pages, because Cancel acts on
 * that window's page stack.
 */
#include "modeler/browser/tes_edit_template.h"
#include "modeler/browser/tes_hint_widget_template.h"
#include "modeler/browser/tes_list_template.h"
#include "modeler/browser/tes_widget.h"

#include "modeldb/tests/support/temp_model_db.h"
#include "modeler/tests/shell_fixture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

TEST(TesWidgetProtocol, APlainPageAnswersNullAndFalseAndItsSaveRecordsTheModelPath) {
  tes::test::SettingsSandbox settings;
  tes::initPropertyResource();
  TesWidget page(nullptr);
  EXPECT_FALSE(page.isContentChanged());
  EXPECT_EQ(page.toCpxEdit(), nullptr);
  EXPECT_EQ(page.toCpaEdit(), nullptr);
  EXPECT_EQ(page.toMliEdit(), nullptr);
  EXPECT_EQ(page.toMolEdit(), nullptr);
  EXPECT_EQ(page.toTrnEdit(), nullptr);
  EXPECT_EQ(page.toCaiEdit(), nullptr);
  EXPECT_EQ(page.toCadEdit(), nullptr);
  EXPECT_EQ(page.toModelSummary(), nullptr);
  EXPECT_FALSE(page.containsCpx("cps-000001"));
  EXPECT_FALSE(page.containsCpa("cpa-000001"));
  EXPECT_FALSE(page.containsMol("mol-000001"));

  // Tes::dbModel is global, so the earlier pointer is kept here and put back at the end for
  // whatever runs next.
  TesDbSqliteModel* previous = Tes::dbModel;
  {
    // The temporary model lives only in this block; page and settings outlive it, so the second
    // save below runs with no model open.
    tes::test::TempModelDb model;
    ASSERT_TRUE(model.isReady());
    Tes::dbModel = &model.db();
    page.setContentChanged(true);
    EXPECT_TRUE(page.saveData(true));
    // The plain key, without the program path; the flag is the page's own.
    EXPECT_EQ(QSettings().value("lastModel").toString(), model.path());
    EXPECT_TRUE(page.isContentChanged());
  }
  // The model object was destroyed at the brace above, so the global pointer is cleared before
  // saveData runs again. With no model the save still succeeds, and lastModel no longer holds the
  // path recorded by the first save.
  Tes::dbModel = nullptr;
  EXPECT_TRUE(page.saveData(false));
  EXPECT_EQ(QSettings().value("lastModel").toString(), "");
  Tes::dbModel = previous;
}

TEST(TesEditTemplate, SixZeroMarginAreasAndAnEditingAreaSwitchedAsAWhole) {
  // Constructed before the page, so that warnings Qt prints while the page sets itself up and
  // connects its slots by name are caught.
  tes::test::DiagnosticCapture capture;
  TesEditTemplate page(nullptr);
  EXPECT_FALSE(capture.containsPrefix("QMetaObject::connectSlotsByName")) << capture.text().toStdString();
  for (const char* area : {"widget_upLeft", "widget_upRight", "widget_bottomLeft", "widget_bottomRight", "widget_left",
                           "widget_right"}) {
    auto* layout = qobject_cast<QGridLayout*>(page.findChild<QWidget*>(area)->layout());
    ASSERT_NE(layout, nullptr) << area;
    EXPECT_EQ(layout->contentsMargins(), QMargins()) << area;
  }
  EXPECT_EQ(page.findChild<QWidget*>("widget_right")->maximumWidth(), 5000);

  // isEnabled() of a child also reflects its ancestors, so a button inside widget_upLeft shows
  // whether the whole area was switched. widget_left lies outside the editing area and has to stay
  // enabled.
  auto* inner = new QPushButton("inner", page.findChild<QWidget*>("widget_upLeft"));
  EXPECT_TRUE(page.isEditAreaEnabled());
  page.setEditAreaEnabled(false);
  EXPECT_FALSE(page.isEditAreaEnabled());
  EXPECT_FALSE(inner->isEnabled());
  EXPECT_TRUE(page.findChild<QWidget*>("widget_left")->isEnabled());
  page.setEditAreaEnabled(true);
  EXPECT_TRUE(inner->isEnabled());
}

// A list of ids in column 0 that records what it is asked.
class IdList : public TesListTemplate {
 public:
  // The model is attached before the first load. Inside this constructor the virtual call reaches
  // IdList's own initList, so loads is already 1 when a test gets the object.
  IdList() {
    model.setColumnCount(2);
    tableView()->setModel(&model);
    initList();
  }
  // setRowCount(0) drops the rows but keeps the columns and the view's connection to the model.
  // appendRow hands the new items to the model, which deletes them.
  void initList() override {
    ++loads;
    model.setRowCount(0);
    for (const QString& id : ids) model.appendRow({new QStandardItem(id), new QStandardItem("name")});
  }
  void editItem(const QString& id) override { edited << id; }
  // The id leaves ids as well, so the reload that follows a removal builds the table without it.
  bool removeItem(const QString& id) override {
    removed << id;
    ids.removeAll(id);
    return true;
  }
  QTableView* table() { return tableView(); }

  // The empty id in the middle gives row 1, the row on which both buttons must do nothing.
  QStringList ids{"a-1", "", "a-3"};
  QStandardItemModel model;
  QStringList edited, removed;
  int loads = 0;
};

TEST(TesListTemplate, EditAndRemoveActOnTheCurrentRowWithAnId) {
  IdList list;
  EXPECT_EQ(list.findChild<QGroupBox*>("groupBox")->title(), "List Title");
  list.show();
  // No current row: nothing happens.
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonEdit"), Qt::LeftButton);
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonRemove"), Qt::LeftButton);
  EXPECT_TRUE(list.edited.isEmpty() && list.removed.isEmpty());

  // A row whose id is empty is neither edited nor removed.
  list.table()->setCurrentIndex(list.model.index(1, 1));
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonEdit"), Qt::LeftButton);
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonRemove"), Qt::LeftButton);
  EXPECT_TRUE(list.edited.isEmpty() && list.removed.isEmpty());

  // The current cell is in column 1, which holds "name"; expecting "a-3" proves that the id is
  // taken from column 0 of the current row.
  list.table()->setCurrentIndex(list.model.index(2, 1));
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonEdit"), Qt::LeftButton);
  EXPECT_EQ(list.edited, QStringList{"a-3"});
  // Compared with the count after the removal: a successful removeItem must cause exactly one
  // reload, which leaves two of the three rows.
  const int loads = list.loads;
  QTest::mouseClick(list.findChild<QPushButton*>("pushButtonRemove"), Qt::LeftButton);
  EXPECT_EQ(list.removed, QStringList{"a-3"});
  EXPECT_EQ(list.loads, loads + 1);
  EXPECT_EQ(list.model.rowCount(), 2);

  list.setListTitle("Molecules");
  EXPECT_EQ(list.findChild<QGroupBox*>("groupBox")->title(), "Molecules");
}

TEST(TesHintWidgetTemplate, RemembersItsFirstSizeHint) {
  TesHintWidgetTemplate widget(nullptr, Qt::WindowFlags());
  const QSize first = widget.getHint();
  EXPECT_EQ(first, widget.sizeHint());
  widget.setHintWidth(321);
  // Only the width changes; the height stays that of the first hint.
  EXPECT_EQ(widget.getHint(), QSize(321, first.height()));
}

}  // namespace

namespace {

using ListPage = tes::test::ShellTest;

TEST_F(ListPage, CancelShowsTheFourthWidgetOfTheStackWithoutTouchingTheHistory) {
  makeWindowWithFakePages();
  IdList list;
  QStackedWidget* stack = window->findChild<QStackedWidget*>("stackedWidget");
  window->showMolEdit();
  window->showCpxEdit();
  list.findChild<QPushButton*>("pushButtonCancel")->click();  // three widgets: nothing
  EXPECT_EQ(stack->currentWidget(), window->page(CpxEditPage));
  // This page brings the stack to four widgets, so from here on Cancel has an index 3 to show.
  window->showCpaEdit();
  const QList<TesWidget*> back = window->getBackPages();
  window->showMolEdit();
  list.findChild<QPushButton*>("pushButtonCancel")->click();
  EXPECT_EQ(stack->currentIndex(), 3);
  EXPECT_EQ(window->getCurrentPage(), window->page(MolEditPage));
  // The one extra entry comes from showMolEdit. Cancel changes what the stack displays but neither
  // the current page nor the back list, so the window still names MolEditPage as current.
  EXPECT_EQ(window->getBackPages().size(), back.size() + 1);
}

}  // namespace
