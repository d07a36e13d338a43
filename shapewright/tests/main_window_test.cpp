/*
 * Drives the design window through its real buttons and checks what the user is told, what reaches
 * the disk and what the design holds afterwards. A test usually adds cells to the model, rebuilds
 * the panels from it, queues answers for the dialogs, clicks Save or Load, and then reads the
 * messages and file requests the prompter recorded. Answers have to be queued before the click,
 * because the whole save or load has run when the click returns. Messages pile up over a test, so
 * later checks index into or count the full record. Tests that loop over cases with windows of
 * their own read a local prompter instead of the fixture's.
 */
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/shapewright_widget.h"
#include "shapewright/source_widget.h"
#include "shapewright/tests/designer_test_support.h"
#include "shapewright/vtk_cell_view.h"

#include "common/testsupport/scripted_prompter.h"
#include "common/testsupport/system_message.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tes::Prompter;
using tes::Vector3D;
using tes::test::addVoxelCell;
using tes::test::ScriptedPrompter;

// A file that cannot be opened gives an empty array, just as an empty file does. Two failed reads
// therefore compare equal, so a caller has to check that one side is not empty before it compares.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture for each test, so cells, queued answers, recorded messages and
// written files do not carry over from one test to the next.
class ShapewrightWindow : public testing::Test {
 protected:
  CompartmentWidget& panel() const { return *window.compartmentPanel(); }
  // Looked up on each call instead of being kept, so a test that loads a file reads the
  // compartment the panel holds at that moment.
  tes::Compartment& compartment() const { return *panel().compartment; }
  // QTest delivers the press and the release directly, without waiting for an event loop, so the
  // boxes this click brings up can be checked on the next line.
  void clickSave() { QTest::mouseClick(window.saveButton(), Qt::LeftButton); }
  void clickLoad() { QTest::mouseClick(window.loadButton(), Qt::LeftButton); }
  // Cells made in the model get their panels as a load would.
  void showModelCells() {
    // addVoxelCell is handed only the compartment and knows nothing of the panel, so a test has to
    // call this after adding cells and before it indexes cellWidgets.
    panel().clearCellWidgets();
    panel().sync();
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  // A compartment of `cells` good cells saved under `name`.
  QString savedFile(const QString& name, int cells) const {
    // Built in a compartment of its own, so that the window's design and its unsaved state stay as
    // they were.
    tes::Compartment other(6, 6, 6);
    // Cell i owns the single voxel (i, 1, 1), so no cell covers another. The box is 6 wide, which
    // leaves room for at most six cells.
    for (int i = 0; i < cells; ++i) addVoxelCell(other, {{i, 1, 1}});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a QString.
    EXPECT_TRUE(other.save(QFile::encodeName(path(name)).toStdString()));
    return path(name);
  }

  // Members are destroyed in reverse order: the window goes first, then the prompter, and last the
  // folder, which QTemporaryDir removes with the files in it.
  QTemporaryDir dir;
  ScriptedPrompter prompter;
  ShapewrightWidget window;
};

TEST_F(ShapewrightWindow, HoldsItsPanesInTheSplitter) {
  EXPECT_TRUE(window.windowTitle().isEmpty());
  EXPECT_EQ(window.size(), QSize(800, 600));
  auto* splitter = window.findChild<QSplitter*>(QStringLiteral("splitter"));
  // Fatal, since the next line dereferences the pointer. The count is fatal too, because widget(1)
  // is null when there is no second pane.
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->count(), 2);
  EXPECT_EQ(splitter->widget(1), window.cellView());
  EXPECT_EQ(window.cellView()->objectName(), QStringLiteral("TheCellView"));
  EXPECT_EQ(window.loadButton()->text(), QStringLiteral("Load"));
  EXPECT_EQ(window.saveButton()->text(), QStringLiteral("Save"));
  EXPECT_EQ(window.aboutButton()->text(), QStringLiteral("About"));
}

TEST_F(ShapewrightWindow, SavingNothingSaysSoAndAsksNoMore) {
  clickSave();
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& message = prompter.messages()[0];
  EXPECT_EQ(message.icon, Prompter::Icon::Critical);
  EXPECT_EQ(message.title, QStringLiteral("Nothing to save."));
  EXPECT_EQ(message.text, QStringLiteral("You need to create at least one cell to save the Compartment."));
  EXPECT_EQ(message.parent, nullptr);
  // The refusal comes before the file dialog, so the user is not asked for a name that would go
  // unused.
  EXPECT_TRUE(prompter.fileRequests().isEmpty());
}

TEST_F(ShapewrightWindow, DisconnectedCellsAreShownAndNothingIsSaved) {
  // `connected` has one entry per cell: true builds a cell of one voxel, false a cell in two
  // pieces. `answer` is the button pressed in the box, and `checkedAfter` says which panels are
  // still ticked afterwards.
  struct Case {
    const char* what;
    std::vector<bool> connected;
    int answer;
    QString text;
    std::vector<bool> checkedAfter;
  };
  // Joined straight onto the sentence before it, as the texts are compared exactly. The
  // single-cell message goes without it, because there is no other cell to hide.
  const QString hide = QStringLiteral("Click Ok to hide the other Cells.");
  const Case cases[] = {
      {"single cell", {false}, Prompter::Ok, QStringLiteral("The Cell is not connected."), {true}},
      {"second of three, Ok", {true, false, true}, Prompter::Ok,
       QStringLiteral("One of the Cells is not connected.") + hide, {false, true, false}},
      {"second of three, Cancel", {true, false, true}, Prompter::Cancel,
       QStringLiteral("One of the Cells is not connected.") + hide, {true, true, true}},
      {"two of three", {false, true, false}, Prompter::Ok, QStringLiteral("Some Cells are not connected.") + hide,
       {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A prompter and a window for each case: Ok unticks panels, and that must not reach the next
    // case.
    ScriptedPrompter answers;
    ShapewrightWidget fresh;
    CompartmentWidget& freshPanel = *fresh.compartmentPanel();
    for (std::size_t i = 0; i < c.connected.size(); ++i) {
      // Cells 0, 1 and 2 lie in the rows y = 0, 2 and 4. The empty row between them keeps
      // neighbours from touching, so each cell is judged by its own voxels.
      const int y = 2 * static_cast<int>(i);
      if (c.connected[i]) {
        addVoxelCell(*freshPanel.compartment, {{0, y, 0}});
      } else {
        // The voxels at x = 0 and x = 2 leave x = 1 empty, which makes the cell two separate
        // pieces.
        addVoxelCell(*freshPanel.compartment, {{0, y, 0}, {2, y, 0}});
      }
    }
    freshPanel.sync();
    answers.answerButtons({c.answer});
    QTest::mouseClick(fresh.saveButton(), Qt::LeftButton);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].icon, Prompter::Icon::Critical);
    EXPECT_EQ(answers.messages()[0].title, QStringLiteral("Unable to save."));
    EXPECT_EQ(answers.messages()[0].text, c.text);
    EXPECT_EQ(answers.messages()[0].buttons, Prompter::Ok | Prompter::Cancel);
    // Neither Ok nor Cancel leads on to saving. Ok only changes what is in view.
    EXPECT_TRUE(answers.fileRequests().isEmpty());
    // After Ok the ticks are the reverse of `connected`: {true, false, true} becomes {false, true,
    // false}, so only the cells in pieces stay visible. After Cancel each tick stays.
    for (std::size_t i = 0; i < c.checkedAfter.size(); ++i) {
      EXPECT_EQ(freshPanel.cellWidgets[static_cast<int>(i)]->isChecked(), c.checkedAfter[i]) << "panel " << i;
    }
  }
}

// A cell that owns no voxel is not in pieces: the save names it and why, as
// the load does, and leaves every cell in sight.
TEST_F(ShapewrightWindow, SavingACellThatOwnsNoVoxelNamesItAndKeepsTheView) {
  const QString notDrawn = QStringLiteral("It is not drawn, and Runwright refuses the geometry until it owns a voxel.");
  const QString whatToDo = QStringLiteral(
      "Nothing was saved. Move the cell into the box and off the cells that cover it, or make its protrusions "
      "larger, then save again.");
  // `spoil` changes the cell "Away" until it owns no voxel, each case in a different way, and
  // `line` is the sentence that has to give that reason.
  struct Case {
    const char* what;
    std::function<void(tes::Cell&)> spoil;
    QString line;
  };
  const Case cases[] = {
      {"moved out of the box", [](tes::Cell& cell) { cell.setPosition(Vector3D<float>(30, 2, 2)); },
       QStringLiteral("Cell \"Away\" (number 2 of 3) owns no voxel: it lies outside the box")},
      {"Size 0", [](tes::Cell& cell) { cell.getProtrusions().front()->setRadius(0.0f); },
       QStringLiteral("Cell \"Away\" (number 2 of 3) owns no voxel: it has no protrusion with a positive radius")},
      {"on the first cell", [](tes::Cell& cell) { cell.setPosition(Vector3D<float>(1, 1, 1)); },
       QStringLiteral("Cell \"Away\" (number 2 of 3) owns no voxel: it is covered entirely by cell \"Home\" "
                      "(number 1 of 3)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPrompter answers;
    ShapewrightWidget fresh;
    CompartmentWidget& freshPanel = *fresh.compartmentPanel();
    tes::Compartment& design = *freshPanel.compartment;
    addVoxelCell(design, {{1, 1, 1}})->setName("Home");
    // Made around the origin, so that the position set later is the voxel it lands on: (3, 3, 3)
    // is clear of both other cells, while (1, 1, 1) in the last case is exactly the voxel of
    // "Home". The earlier cell keeps a contested voxel, so "Away" is left with none.
    tes::Cell* away = addVoxelCell(design, {{0, 0, 0}});
    away->setName("Away");
    away->setPosition(Vector3D<float>(3, 3, 3));
    addVoxelCell(design, {{5, 5, 5}})->setName("Corner");
    // Has to come before sync, so that the panels are made from the spoiled cell.
    c.spoil(*away);
    freshPanel.sync();
    fresh.cellView()->update();

    QTest::mouseClick(fresh.saveButton(), Qt::LeftButton);
    ASSERT_EQ(answers.messages().size(), 1);
    const Prompter::Message& refusal = answers.messages()[0];
    EXPECT_EQ(refusal.icon, Prompter::Icon::Critical);
    EXPECT_EQ(refusal.title, QStringLiteral("Unable to save."));
    EXPECT_EQ(refusal.text, c.line + QLatin1Char('\n') + notDrawn);
    EXPECT_EQ(refusal.informativeText, whatToDo);
    EXPECT_EQ(refusal.buttons, Prompter::Ok);
    // Cell names are part of this text, and plain text shows them as they were typed.
    EXPECT_TRUE(refusal.plainText);
    EXPECT_TRUE(answers.fileRequests().isEmpty());
    // The view still draws the two cells that own voxels: the six faces of
    // each one's cube.
    for (const CellWidget* cellPanel : freshPanel.cellWidgets) EXPECT_TRUE(cellPanel->isChecked());
    // Drawn again after the click, so that the surfaces counted below show the state the refusal
    // left behind.
    fresh.cellView()->update();
    const auto& surfaces = fresh.cellView()->scene().cellSurfaces();
    // A cell without voxels still has an entry, an empty one, so the index of a surface is the
    // index of its cell.
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(surfaces[0]->GetNumberOfCells(), 6);
    EXPECT_EQ(surfaces[1]->GetNumberOfCells(), 0);
    EXPECT_EQ(surfaces[2]->GetNumberOfCells(), 6);
  }
}

// Cells without voxels and a cell in pieces: both are named, each in its own
// box, and Ok on the second leaves only the cell in pieces in sight.
TEST_F(ShapewrightWindow, SavingCellsWithoutVoxelsBesideACellInPieces) {
  tes::Compartment& design = compartment();
  addVoxelCell(design, {{1, 1, 1}})->setName("Home");
  // The same voxel as "Home". The cell that comes first keeps it, so this one is covered entirely.
  addVoxelCell(design, {{1, 1, 1}})->setName("Shadow");
  // The voxels differ by 2 in y, and the empty one at y = 2 splits the cell.
  addVoxelCell(design, {{5, 1, 1}, {5, 3, 1}})->setName("Split");
  tes::Cell* away = addVoxelCell(design, {{0, 0, 0}});
  away->setName("Away");
  away->setPosition(Vector3D<float>(-9, 0, 0));
  showModelCells();

  // One answer for each box: the first names the cells without voxels, the second reports the cell
  // in pieces.
  prompter.answerButtons({Prompter::Ok, Prompter::Ok});
  clickSave();
  ASSERT_EQ(prompter.messages().size(), 2);
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("Cell \"Shadow\" (number 2 of 4) owns no voxel: it is covered entirely by cell \"Home\" "
                           "(number 1 of 4)\n"
                           "Cell \"Away\" (number 4 of 4) owns no voxel: it lies outside the box\n"
                           "They are not drawn, and Runwright refuses the geometry until each owns a voxel."));
  EXPECT_EQ(prompter.messages()[0].informativeText,
            QStringLiteral("Nothing was saved. Move the cells into the box and off the cells that cover them, or "
                           "make their protrusions larger, then save again."));
  EXPECT_EQ(prompter.messages()[1].title, QStringLiteral("Unable to save."));
  EXPECT_EQ(prompter.messages()[1].text,
            QStringLiteral("One of the Cells is not connected.Click Ok to hide the other Cells."));
  EXPECT_TRUE(prompter.fileRequests().isEmpty());
  // Only "Split", at index 2, stays ticked. Ok on the second box hides the two cells without
  // voxels along with "Home".
  const bool checkedAfter[] = {false, false, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(panel().cellWidgets[i]->isChecked(), checkedAfter[i]) << "panel " << i;
}

TEST_F(ShapewrightWindow, WarningsComeInOrderOnceEachThenTheSaveDialog) {
  // The ring is what brings the shape warning. A cell of one voxel saves without it, as the test
  // of the file names shows.
  tes::Cell* ring = addVoxelCell(compartment(), tes::test::ring(0, 0, 0));
  tes::Cell* plain = addVoxelCell(compartment(), {{0, 0, 4}});
  tes::Cell* a1 = addVoxelCell(compartment(), {{4, 4, 4}});
  tes::Cell* a2 = addVoxelCell(compartment(), {{6, 6, 6}});
  tes::Cell* a3 = addVoxelCell(compartment(), {{8, 8, 8}});
  ring->setName("Cell");
  plain->setName("Cell");
  // "Cell" is used twice and "A" three times. The warning lists each name once, with A first
  // although the cells called Cell were made earlier.
  for (tes::Cell* a : {a1, a2, a3}) a->setName("A");
  showModelCells();

  // No file answer is queued, so the save dialog that follows the warnings counts as cancelled.
  clickSave();
  // All three are warnings that let the save go on, unlike the critical boxes, which end it before
  // the file dialog.
  ASSERT_EQ(prompter.messages().size(), 3);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("No regions defined."));
  EXPECT_EQ(prompter.messages()[0].text,
            QStringLiteral("The compartment has no cells containing regions, you will not be able to specify the "
                           "cell's biochemistry."));
  // Saving goes on, but the user learns what the missing regions cost.
  EXPECT_EQ(prompter.messages()[0].informativeText,
            QStringLiteral("Runwright gives starting concentrations only to regions, so no cell of this geometry can "
                           "be given one. Add a region to each cell (Edit Mode: Regions, New Region) before you use "
                           "the geometry in a simulation."));
  EXPECT_EQ(prompter.messages()[0].buttons, Prompter::Ok);
  EXPECT_EQ(prompter.messages()[1].title, QStringLiteral("Duplicate Cell Names"));
  EXPECT_EQ(prompter.messages()[1].text,
            QStringLiteral("The following cell names are duplicate: \nA\nCell\nThis may lead to confusion when "
                           "specifying the biochemistry."));
  EXPECT_EQ(prompter.messages()[2].icon, Prompter::Icon::Warning);
  EXPECT_EQ(prompter.messages()[2].title, QStringLiteral("Unusual Cell shape detected"));
  EXPECT_EQ(prompter.messages()[2].text, QStringLiteral("At least one cell has an unusual shape."));
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  const Prompter::FileRequest& request = prompter.fileRequests()[0];
  EXPECT_EQ(request.caption, QStringLiteral("Save Compartment definition"));
  EXPECT_EQ(request.filter, QStringLiteral("Geometry (*.geo)"));
  EXPECT_TRUE(request.directory.isEmpty());
  EXPECT_EQ(request.parent, &window);
  // The dialog was cancelled: nothing written.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ShapewrightWindow, SavedNamesEndInGeo) {
  // The region keeps the warning about missing regions away, so that the check for no messages at
  // the end can hold.
  addVoxelCell(compartment(), {{1, 1, 1}})->addRegion(Vector3D<float>(1, 1, 1), 1.0f);
  showModelCells();
  // The ending is compared without regard to case and only at the very end of the name.
  // "upper.GEO" is therefore kept as typed, while "model.geo.txt" ends in .txt and gets a further
  // .geo.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("model"), QStringLiteral("model.geo")},
      {QStringLiteral("upper.GEO"), QStringLiteral("upper.GEO")},
      {QStringLiteral("mixed.Geo"), QStringLiteral("mixed.Geo")},
      {QStringLiteral("model.geo.txt"), QStringLiteral("model.geo.txt.geo")},
  };
  for (const auto& [typed, written] : cases) {
    prompter.answerFiles({path(typed)});
    clickSave();
    EXPECT_TRUE(QFile::exists(path(written))) << written.toStdString();
  }
  // Four saves and four files: no save left a second file under the name as it was typed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
  EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ShapewrightWindow, FailedWriteIsReported) {
  addVoxelCell(compartment(), {{1, 1, 1}})->addRegion(Vector3D<float>(1, 1, 1), 1.0f);
  showModelCells();
  // None of these folders exists, and saving does not create them.
  const QString unreachable = path(QStringLiteral("no/such/folder/model.geo"));
  prompter.answerFiles({unreachable});
  clickSave();
  ASSERT_EQ(prompter.messages().size(), 1);
  EXPECT_EQ(prompter.messages()[0].icon, Prompter::Icon::Critical);
  EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Saving failed"));
  EXPECT_EQ(prompter.messages()[0].text, QStringLiteral("The attempt to save the compartment failed. "));
}

TEST_F(ShapewrightWindow, FailedWriteNamesTheFileAndTheReason) {
  addVoxelCell(compartment(), {{1, 1, 1}})->addRegion(Vector3D<float>(1, 1, 1), 1.0f);
  showModelCells();
  // A folder that already has the name the save will arrive at once it has added .geo to "taken".
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.geo")));
  // An empty `reason` means that the exact wording is left open. The general checks at the end of
  // the loop still apply to it.
  struct Case {
    QString chosen;
    QString reason;
  };
  const Case cases[] = {
      {path(QStringLiteral("no/such/folder/model.geo")), tes::test::systemMessage(ENOENT)},
      // A folder where the file would go.
      {path(QStringLiteral("taken")), QString()},
  };
  for (const Case& c : cases) {
    // Messages from earlier cases stay in the record, so each case checks that exactly one was
    // added and reads the last.
    const int before = prompter.messages().size();
    prompter.answerFiles({c.chosen});
    clickSave();
    ASSERT_EQ(prompter.messages().size(), before + 1) << c.chosen.toStdString();
    const auto box = prompter.messages().last();
    EXPECT_EQ(box.title, QStringLiteral("Saving failed"));
    EXPECT_EQ(box.text, QStringLiteral("The attempt to save the compartment failed. "));
    // Repeats the naming rule of the save: "taken" becomes "taken.geo", and a name that already
    // ends in .geo stays. The box has to name the file that was really tried.
    const QString saved = c.chosen.endsWith(QStringLiteral(".geo")) ? c.chosen : c.chosen + QStringLiteral(".geo");
    const QString named = QStringLiteral("Could not write ") + saved + QStringLiteral(": ");
    EXPECT_TRUE(box.informativeText.startsWith(named)) << box.informativeText.toStdString();
    const QString reason = box.informativeText.mid(named.size()).section(QLatin1Char('\n'), 0, 0);
    if (!c.reason.isEmpty()) {
      EXPECT_EQ(reason, c.reason + QLatin1Char('.'));
    }
    // A reason in words, not the bare fact again, and no quoted path in it.
    EXPECT_GT(reason.size(), 5) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QLatin1Char('"'))) << reason.toStdString();
    EXPECT_TRUE(box.informativeText.contains(QStringLiteral("Nothing was saved"))) << box.informativeText.toStdString();
    // A failed save must not mark the design as saved, or the next load would drop it without
    // asking.
    EXPECT_TRUE(window.hasUnsavedChanges());
  }
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("taken.geo"))).isDir());
}

TEST_F(ShapewrightWindow, LoadingIntoAnEmptyDesignAsksNoQuestion) {
  const QString file = savedFile(QStringLiteral("three.geo"), 3);
  prompter.answerFiles({file});
  clickLoad();
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_EQ(prompter.fileRequests().size(), 1);
  EXPECT_EQ(prompter.fileRequests()[0].caption, QStringLiteral("Load geometry"));
  EXPECT_EQ(prompter.fileRequests()[0].filter, QStringLiteral("geo Files: (*.geo)"));
  // The load dialog has no parent, whereas the save dialog is given the window.
  EXPECT_EQ(prompter.fileRequests()[0].parent, nullptr);
  EXPECT_EQ(compartment().getNumberOfCells(), 3);
  ASSERT_EQ(panel().cellWidgets.size(), 3);
  // Panels follow the order of the cells, and each points at the cell of the compartment the
  // window now holds.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel().cellWidgets[i]->getCell(), compartment().getCell(i));
  // The size comes from the file: savedFile makes its box 6 by 6 by 6.
  EXPECT_EQ(panel().widthBox()->value(), 6);
  EXPECT_EQ(panel().lengthBox()->value(), 6);
  EXPECT_EQ(panel().cellWidgets[0]->volumeDisplay()->text(), QStringLiteral("1"));
  EXPECT_EQ(window.cellView()->scene().cellSurfaces().size(), 3u);
}

// The question before a load comes only when an edit would be lost: a load
// or a save leaves the design with nothing to lose.
TEST_F(ShapewrightWindow, LoadAsksOnlyWhenAnEditWouldBeLost) {
  const QString three = savedFile(QStringLiteral("three.geo"), 3);
  const QString one = savedFile(QStringLiteral("one.geo"), 1);
  // Counts over all messages so far, so the expected number only grows: 0, 0, 1, 1, 2. It goes by
  // the title because other boxes turn up as well: the save further down warns about missing
  // regions, as cells from savedFile have none.
  const auto questions = [this] {
    int asked = 0;
    for (const Prompter::Message& message : prompter.messages()) {
      if (message.title == QStringLiteral("Continue Loading ?")) ++asked;
    }
    return asked;
  };

  // File answers are used in the order given, so the first load opens three.geo and the second
  // one.geo. The second replaces a loaded design that was not edited, and so must not ask.
  prompter.answerFiles({three, one});
  clickLoad();
  clickLoad();
  EXPECT_EQ(questions(), 0);
  EXPECT_EQ(prompter.fileRequests().size(), 2);
  ASSERT_EQ(panel().cellWidgets.size(), 1);

  // Looking is no edit: hiding a cell, another edit mode.
  panel().cellWidgets[0]->setChecked(false);
  prompter.answerFiles({three});
  clickLoad();
  EXPECT_EQ(questions(), 0);
  ASSERT_EQ(panel().cellWidgets.size(), 3);

  // An edit: the question, with its exact text; Cancel keeps the edit.
  panel().cellWidgets[2]->nameEdit()->setText(QStringLiteral("Renamed"));
  // No file is queued here, since Cancel ends the load before its dialog opens.
  prompter.answerButtons({Prompter::Cancel});
  clickLoad();
  ASSERT_EQ(questions(), 1);
  const Prompter::Message& question = prompter.messages().last();
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.text, QStringLiteral("The geometry currently edited will be lost"));
  EXPECT_EQ(question.buttons, Prompter::Open | Prompter::Cancel);
  EXPECT_EQ(compartment().getCell(2)->getName(), "Renamed");

  // Saved, the edit is safe in its file: no question again.
  prompter.answerFiles({path(QStringLiteral("renamed.geo")), one});
  clickSave();
  ASSERT_TRUE(QFile::exists(path(QStringLiteral("renamed.geo"))));
  clickLoad();
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(panel().cellWidgets.size(), 1);

  // New Cell is an edit too.
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  // Open agrees to lose the new cell, so the load goes ahead.
  prompter.answerButtons({Prompter::Open});
  prompter.answerFiles({three});
  clickLoad();
  EXPECT_EQ(questions(), 2);
  EXPECT_EQ(panel().cellWidgets.size(), 3);
}

TEST_F(ShapewrightWindow, LoadThatDoesNotHappenLeavesTheDesignAlone) {
  // A cell made in the model counts as an unsaved edit, so each of the three loads below starts
  // with the question.
  addVoxelCell(compartment(), {{1, 1, 1}});
  showModelCells();
  // This pointer and the panel's are kept to compare identity: the design has to be the very same
  // object afterwards, not an equal copy put in its place.
  const tes::Compartment* before = panel().compartment.get();
  CellWidget* panelBefore = panel().cellWidgets[0];
  const QString file = savedFile(QStringLiteral("three.geo"), 3);
  const QString broken = path(QStringLiteral("broken.geo"));
  {
    // The block ends the life of the QFile, which closes it and so writes out its buffer before
    // the loader reads the file.
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a geometry");
  }

  // Cancel at the question, then a cancelled dialog, then an unreadable file.
  prompter.answerButtons({Prompter::Cancel, Prompter::Open, Prompter::Open});
  prompter.answerFiles({QString(), broken});
  clickLoad();
  // Checked between the clicks, as the later loads do open the dialog.
  EXPECT_TRUE(prompter.fileRequests().isEmpty());
  clickLoad();
  clickLoad();
  // Three questions and one failure. The failure comes last, at index 3.
  ASSERT_EQ(prompter.messages().size(), 4);
  const Prompter::Message& question = prompter.messages()[0];
  EXPECT_EQ(question.icon, Prompter::Icon::Question);
  EXPECT_EQ(question.title, QStringLiteral("Continue Loading ?"));
  EXPECT_EQ(question.text, QStringLiteral("The geometry currently edited will be lost"));
  EXPECT_EQ(question.buttons, Prompter::Open | Prompter::Cancel);
  const Prompter::Message& failure = prompter.messages()[3];
  EXPECT_EQ(failure.icon, Prompter::Icon::Critical);
  EXPECT_EQ(failure.title, QStringLiteral("Unable to open file"));
  // The box says why the loader refused the file.
  EXPECT_EQ(failure.text, QStringLiteral("Could not open ") + broken +
                              QStringLiteral("\nline 1: not well-formed XML: Start tag expected."));
  EXPECT_EQ(panel().compartment.get(), before);
  ASSERT_EQ(panel().cellWidgets.size(), 1);
  EXPECT_EQ(panel().cellWidgets[0], panelBefore);
  EXPECT_EQ(compartment().getNumberOfCells(), 1);
}

// A value outside what its element may hold, as a hand-written file may
// hold it, is named in the box as Runwright names it; the design stays.
TEST_F(ShapewrightWindow, AValueOutsideItsDeclarationIsNamedInTheBoxAndTheDesignStays) {
  addVoxelCell(compartment(), {{1, 1, 1}});
  showModelCells();
  const tes::Compartment* before = panel().compartment.get();
  const QString saved = savedFile(QStringLiteral("two.geo"), 2);
  QFile in(saved);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // Latin-1 turns each byte into one character and back again, so the rest of the file is written
  // out unchanged.
  QString text = QString::fromLatin1(in.readAll());
  in.close();
  const QRegularExpression secondColour(QStringLiteral("<colorIndex>[0-9]+</colorIndex>"));
  QRegularExpressionMatch first = secondColour.match(text);
  ASSERT_TRUE(first.hasMatch());
  // The search goes on behind the first match, so this finds the colour of the second cell. The
  // message counts cells from zero and calls it cell 1.
  const QRegularExpressionMatch second = secondColour.match(text, first.capturedEnd());
  ASSERT_TRUE(second.hasMatch());
  text.replace(second.capturedStart(), second.capturedLength(), QStringLiteral("<colorIndex>-1</colorIndex>"));
  const int line = text.left(second.capturedStart()).count(QLatin1Char('\n')) + 1;
  const QString edited = path(QStringLiteral("edited.geo"));
  QFile out(edited);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(text.toLatin1());
  out.close();

  // The cell added above is unsaved, so the question comes first and the failure is the second
  // message.
  prompter.answerButtons({Prompter::Open});
  prompter.answerFiles({edited});
  clickLoad();
  ASSERT_EQ(prompter.messages().size(), 2);
  const Prompter::Message& failure = prompter.messages()[1];
  EXPECT_EQ(failure.icon, Prompter::Icon::Critical);
  EXPECT_EQ(failure.text, QStringLiteral("Could not open %1\nline %2: the colour (colorIndex) of cell 1 is -1, which is "
                                         "negative: a colour is zero or more")
                              .arg(edited)
                              .arg(line));
  EXPECT_EQ(panel().compartment.get(), before);
  EXPECT_EQ(compartment().getNumberOfCells(), 1);
}

// A cell that owns no voxel is loaded, so that the user can move it back,
// and the warning after the load names it with the reason.
TEST_F(ShapewrightWindow, LoadingCellsWithoutVoxelsKeepsThemAndNamesThem) {
  tes::Compartment written(6, 6, 6);
  addVoxelCell(written, {{1, 1, 1}})->setName("Home");
  // x = 20 lies far outside a box 6 wide, and the protrusion sits at the cell's own position, so
  // no voxel of the cell is inside.
  tes::Cell* away = written.addCell(Vector3D<float>(20, 2, 2));
  away->setName("Away");
  away->addProtrusion(Vector3D<float>(0, 0, 0));
  addVoxelCell(written, {{1, 1, 1}})->setName("Shadow");
  const QString file = path(QStringLiteral("empty cells.geo"));
  ASSERT_TRUE(written.save(QFile::encodeName(file).toStdString()));

  prompter.answerFiles({file});
  clickLoad();
  ASSERT_EQ(compartment().getNumberOfCells(), 3);
  ASSERT_EQ(panel().cellWidgets.size(), 3);
  EXPECT_EQ(panel().cellWidgets[1]->nameEdit()->text(), QStringLiteral("Away"));
  EXPECT_EQ(panel().cellWidgets[1]->volumeDisplay()->text(), QStringLiteral("0"));
  // The window was empty, so there is no question and the warning is the only message.
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& warning = prompter.messages()[0];
  EXPECT_EQ(warning.icon, Prompter::Icon::Warning);
  EXPECT_EQ(warning.title, QStringLiteral("Cells without voxels"));
  EXPECT_EQ(warning.text,
            QStringLiteral("Cell \"Away\" (number 2 of 3) owns no voxel: it lies outside the box\n"
                           "Cell \"Shadow\" (number 3 of 3) owns no voxel: it is covered entirely by cell \"Home\" "
                           "(number 1 of 3)\n"
                           "They are not drawn, and Runwright refuses the geometry until each owns a voxel."));

  // Moved back into the box, the cell is whole again; a new load of a file
  // whose cells all own voxels warns of nothing.
  panel().cellWidgets[1]->positionSlider(0)->setValue(4);
  EXPECT_EQ(panel().cellWidgets[1]->volumeDisplay()->text(), QStringLiteral("7"));
  ASSERT_EQ(compartment().findCellsWithoutVoxels().size(), 1u);
  // Only "Shadow" is left. This index counts from 0, while the text shown to the user calls the
  // same cell number 3.
  EXPECT_EQ(compartment().findCellsWithoutVoxels()[0].cell, 2);
  // Moving the cell was an edit, so this load asks before it goes on.
  prompter.answerButtons({Prompter::Open});
  prompter.answerFiles({savedFile(QStringLiteral("three.geo"), 3)});
  clickLoad();
  // The first warning and the question make two. A third message would be a warning about a file
  // whose cells all own voxels.
  EXPECT_EQ(prompter.messages().size(), 2) << prompter.messages().last().title.toStdString();
}

// The panel with the edit mode and the highlight belongs to cell 2, which is gone after the second
// load. Any index still pointing at it would refer to a cell that no longer exists.
TEST_F(ShapewrightWindow, LoadingFewerCellsWhileAPanelIsInAnEditMode) {
  for (int mode : {CellWidget::RegionMode, CellWidget::NucleusMode}) {
    SCOPED_TRACE(mode);
    prompter.answerFiles({savedFile(QStringLiteral("three.geo"), 3)});
    prompter.answerButtons({Prompter::Open});
    clickLoad();
    ASSERT_EQ(panel().cellWidgets.size(), 3);
    CellWidget* last = panel().cellWidgets[2];
    last->modeSelector()->setCurrentIndex(mode);
    // QComboBox sends activated only when the user makes a choice, not when code sets the index,
    // so the signal is emitted by hand.
    emit last->modeSelector()->activated(mode);
    QEvent enter(QEvent::Enter);
    // Stands for the mouse moving onto the row, which highlights the protrusion. No leave event
    // follows, so the load itself has to clear the highlight.
    QCoreApplication::sendEvent(last->protrusionRows().first(), &enter);

    prompter.answerFiles({savedFile(QStringLiteral("one.geo"), 1)});
    prompter.answerButtons({Prompter::Open});
    clickLoad();
    EXPECT_EQ(panel().cellWidgets.size(), 1);
    // -1 means that no cell is in the mode. The highlight uses a pair of them in the same way.
    EXPECT_EQ(panel().getCellWithRegionEditMode(), -1);
    EXPECT_EQ(panel().getCellWithNucleusEditMode(), -1);
    EXPECT_EQ(panel().getHighlight(), std::make_pair(-1, -1));
    // Draws from the newly loaded compartment, where an outdated index would come to light.
    window.cellView()->update();
    EXPECT_EQ(window.cellView()->scene().cellSurfaces().size(), 1u);
  }
}

TEST_F(ShapewrightWindow, DesignMadeWithTheWidgetsSurvivesSaveAndLoad) {
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
  ASSERT_EQ(panel().cellWidgets.size(), 2);
  CellWidget* first = panel().cellWidgets[0];
  CellWidget* second = panel().cellWidgets[1];
  first->nameEdit()->setText(QStringLiteral("Soma"));
  second->nameEdit()->setText(QStringLiteral("Glia"));
  first->positionSlider(0)->setValue(6);
  // The slider counts in quarters: 14 gives a radius of 3.5, which is checked after the reload.
  first->protrusionRows().first()->sizeSlider()->setValue(14);
  first->modeSelector()->setCurrentIndex(CellWidget::RegionMode);
  emit first->modeSelector()->activated(CellWidget::RegionMode);
  QTest::mouseClick(first->newRegionButton(), Qt::LeftButton);
  LabeledSourceWidget* region = first->regionRows().first();
  region->nameEdit()->setText(QStringLiteral("Apex"));
  // Index 1 is y, so the region is expected at (0, 2, 0) after the reload.
  region->positionSpinBox(1)->setValue(2);
  panel().lengthBox()->setValue(23);

  const QString firstSave = path(QStringLiteral("design.geo"));
  prompter.answerFiles({firstSave});
  clickSave();
  // Regions, distinct names, plain shapes: no warning.
  EXPECT_TRUE(prompter.messages().isEmpty());
  ASSERT_TRUE(QFile::exists(firstSave));

  ScriptedPrompter answers;
  ShapewrightWidget reopened;
  // The first file answers the load, the second the save at the end, which turns "again" into
  // "again.geo".
  answers.answerFiles({firstSave, path(QStringLiteral("again"))});
  QTest::mouseClick(reopened.loadButton(), Qt::LeftButton);
  CompartmentWidget& loaded = *reopened.compartmentPanel();
  ASSERT_EQ(loaded.cellWidgets.size(), 2);
  EXPECT_EQ(loaded.cellWidgets[0]->nameEdit()->text(), QStringLiteral("Soma"));
  EXPECT_EQ(loaded.cellWidgets[1]->nameEdit()->text(), QStringLiteral("Glia"));
  ASSERT_EQ(loaded.cellWidgets[0]->regionRows().size(), 1);
  EXPECT_EQ(loaded.cellWidgets[0]->regionRows()[0]->nameEdit()->text(), QStringLiteral("Apex"));
  EXPECT_EQ(loaded.lengthBox()->value(), 23);
  const tes::Cell* soma = loaded.compartment->getCell(0);
  // Exact comparison works here, since 6.0 and 3.5 have exact float values.
  EXPECT_EQ(soma->getPosition().x(), 6.0f);
  EXPECT_EQ(soma->getProtrusions().front()->getRadius(), 3.5f);
  EXPECT_EQ(soma->getRegions().front()->getPosition(), Vector3D<float>(0, 2, 0));

  QTest::mouseClick(reopened.saveButton(), Qt::LeftButton);
  const QByteArray again = fileBytes(path(QStringLiteral("again.geo")));
  // fileBytes also returns an empty array for a missing file, so without this check two failed
  // reads would pass as equal.
  ASSERT_FALSE(again.isEmpty());
  // Comparing bytes also covers what is not checked one by one above: anything lost or altered by
  // the load would show in the second file.
  EXPECT_EQ(again, fileBytes(firstSave));
  EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(ShapewrightWindow, AboutNamesTheProgramAndItsLibraries) {
  QTest::mouseClick(window.aboutButton(), Qt::LeftButton);
  ASSERT_EQ(prompter.messages().size(), 1);
  const Prompter::Message& about = prompter.messages()[0];
  EXPECT_EQ(about.icon, Prompter::Icon::Information);
  EXPECT_EQ(about.title, QStringLiteral("About"));
  EXPECT_EQ(about.buttons, Prompter::Ok);
  EXPECT_TRUE(about.text.startsWith(QStringLiteral("Tessura Shapewright\nOrvanex\n")));
  EXPECT_TRUE(about.text.contains(QStringLiteral("\n We gratefully acknowledge the use of the following libraries.\n\n* Boost\t")));
  EXPECT_TRUE(about.text.contains(QStringLiteral("\tcf. 3rdPartyLicenses/vtk.txt  for licensing information.")));
  EXPECT_TRUE(about.text.contains(QStringLiteral("\n\n* Qt\t")));
  // Each licence text it names is beside the program.
  int named = 0;
  QRegularExpressionMatchIterator files =
      QRegularExpression(QStringLiteral("3rdPartyLicenses/[a-z0-9.-]+\\.txt")).globalMatch(about.text);
  // The loop header counts the names. Without the check of the count after it, a text that names
  // no licence file would pass, as the body would never run.
  for (; files.hasNext(); ++named) {
    const QString file = files.next().captured(0);
    // The macro is a string literal that the compiler joins with "/", so the paths are looked up
    // from that folder and not from the working directory.
    EXPECT_TRUE(QFileInfo(QStringLiteral(TES_SHAPEWRIGHT_DIR "/") + file).isFile()) << file.toStdString();
  }
  EXPECT_EQ(named, 3);
}

// Needs no window and so no fixture. The leading colon makes Qt read the image from the resources
// built into the program.
TEST(ShapewrightIcon, IsA64PixelImage) {
  const QImage icon(QStringLiteral(":ShapewrightIcon"));
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(64, 64));
  EXPECT_TRUE(icon.hasAlphaChannel());
}

}  // namespace
