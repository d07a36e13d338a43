// The designer as a user meets it: the wheel over the panels, values shown
// against values stored, fields left empty, closing with unsaved changes and
// files that cannot be shown.
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/design_fingerprint.h"
#include "shapewright/shapewright_widget.h"
#include "shapewright/source_widget.h"
#include "shapewright/tests/designer_test_support.h"
#include "shapewright/view_budget.h"
#include "shapewright/vtk_cell_view.h"

#include "common/testsupport/diagnostic_capture.h"
#include "common/testsupport/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using tes::Prompter;
using tes::Vector3D;
using tes::test::addVoxelCell;
using tes::test::ScriptedPrompter;

// Turns the mouse wheel by `notches` over the centre of `control` the way the
// window system does: the event goes to the deepest widget under the pointer
// as a spontaneous event, so the application gives wheel focus and hands an
// ignored event on to the parents exactly as for a real wheel.
void turnWheel(QWidget* control, int notches) {
  QWidget* window = control->window();
  const QPoint inWindow = control->mapTo(window, control->rect().center());
  QWidget* target = window->childAt(inWindow);
  ASSERT_NE(target, nullptr);
  const QPointF local = target->mapFrom(window, inWindow);
  QWheelEvent wheel(local, QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::instance()->notify(target, &wheel);
}

// The value a control shows: the current index of a combo box, else "value".
double shownValue(const QWidget* control) {
  return control->property(qobject_cast<const QComboBox*>(control) != nullptr ? "currentIndex" : "value").toDouble();
}

// The radius as the size box shows it (two decimals).
double shownRadius(float radius) { return std::round(double(radius) * 100.0) / 100.0; }

class DesignerInUse : public testing::Test {
 protected:
  void SetUp() override {
    // The 3-D view is drawn under Xvfb by the view tests; here it stays
    // hidden and the left pane has the window to itself.
    window.cellView()->hide();
    window.resize(500, 450);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  CompartmentWidget& panel() const { return *window.compartmentPanel(); }
  tes::Compartment& compartment() const { return *panel().compartment; }
  QByteArray design() const { return tes::designFingerprint(compartment()); }
  QScrollArea& pane() const { return *window.findChild<QScrollArea*>(); }
  QString path(const QString& name) const { return dir.filePath(name); }
  CellWidget* newCell() {
    QTest::mouseClick(panel().newCellButton(), Qt::LeftButton);
    return panel().cellWidgets.last();
  }

  QTemporaryDir dir;
  ScriptedPrompter prompter;
  ShapewrightWidget window;
};

TEST_F(DesignerInUse, WheelOverTheLeftPaneScrollsItAndEditsOnlyAFocusedControl) {
  CellWidget* cell = newCell();
  cell->addProtrusion();
  SourceWidget* anchor = cell->protrusionRows()[0];
  SourceWidget* row = cell->protrusionRows()[1];
  cell->positionSlider(0)->setValue(5);
  row->positionSlider(0)->setValue(3);
  // The pane lays out its new rows (posted layout requests, one level a pass).
  for (int pass = 0; pass < 10; ++pass) QApplication::processEvents();
  QScrollBar* scroll = pane().verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0) << "the pane must be long enough to scroll";

  struct Case {
    const char* what;
    QWidget* control;
  };
  const Case cases[] = {
      {"compartment width box", panel().widthBox()},
      {"cell x position slider", cell->positionSlider(0)},
      {"anchor size slider", anchor->sizeSlider()},
      {"anchor size box", anchor->sizeSpinBox()},
      {"protrusion x slider", row->positionSlider(0)},
      {"protrusion x box", row->positionSpinBox(0)},
      {"protrusion size slider", row->sizeSlider()},
      // Last: a focused wheel switches the mode and hides the rows above.
      {"edit mode selector", cell->modeSelector()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    pane().ensureWidgetVisible(c.control);
    const double before = shownValue(c.control);
    const QByteArray designBefore = design();
    const int scrolledBefore = scroll->value();
    // Five notches towards the end the pane can still scroll to.
    const int notches = scrolledBefore < scroll->maximum() ? -5 : 5;
    turnWheel(c.control, notches);
    EXPECT_EQ(shownValue(c.control), before);
    EXPECT_TRUE(design() == designBefore) << "the design changed";
    EXPECT_FALSE(c.control->hasFocus()) << "the wheel gives no focus";
    EXPECT_NE(scroll->value(), scrolledBefore) << "the pane scrolls instead";

    // Once the user has focused the control, the wheel is its own.
    pane().ensureWidgetVisible(c.control);
    c.control->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(c.control->hasFocus());
    turnWheel(c.control, -1);
    EXPECT_NE(shownValue(c.control), before);
  }
  // The wheel went through the controls that write into the model.
  EXPECT_EQ(compartment().getWidth(), panel().widthBox()->value());
  EXPECT_EQ(cell->getCell()->getPosition().x(), float(cell->positionSlider(0)->value()));
  EXPECT_EQ(row->getSourceTerm()->getRadius(), float(row->sizeSlider()->value()) / SourceWidget::kSizeScale);
}

TEST_F(DesignerInUse, SizeBoxShowsTheStoredRadiusAfterEveryEdit) {
  CellWidget* cell = newCell();
  cell->protrusionRows()[0]->sizeSlider()->setValue(16);  // radius 4
  cell->addProtrusion();                                   // radius 2
  cell->modeSelector()->setCurrentIndex(CellWidget::RegionMode);
  emit cell->modeSelector()->activated(CellWidget::RegionMode);
  QTest::mouseClick(cell->newRegionButton(), Qt::LeftButton);
  LabeledSourceWidget* region = cell->regionRows()[0];
  tes::LabeledSourceTerm* term = region->getSourceTerm();
  QDoubleSpinBox* box = region->sizeSpinBox();

  // Each step edits the row as a user does; the radius it leaves is checked
  // against a value worked out by hand, and the box against the radius.
  struct Step {
    const char* what;
    std::function<void()> edit;
    float radius;
  };
  const auto typeSize = [box](const QString& text, Qt::Key ending) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, ending);
  };
  const Step steps[] = {
      {"made by New Region: 1.1 x (4 + 2)", [] {}, 6.6f},
      {"x slider moved", [region] { region->positionSlider(0)->setValue(2); }, 6.6f},
      {"y box stepped", [region] { region->positionSpinBox(1)->stepUp(); }, 6.6f},
      {"2.1 typed, Return: quarter steps", [&] { typeSize(QStringLiteral("2.1"), Qt::Key_Return); }, 2.0f},
      {"size slider to 27", [region] { region->sizeSlider()->setValue(27); }, 6.75f},
      {"-0.3 typed, Tab", [&] { typeSize(QStringLiteral("-0.3"), Qt::Key_Tab); }, -0.25f},
      {"box stepped up by its step of 1", [box] { box->stepUp(); }, 0.75f},
      {"z slider moved", [region] { region->positionSlider(2)->setValue(-1); }, 0.75f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    EXPECT_EQ(term->getRadius(), step.radius);
    EXPECT_DOUBLE_EQ(box->value(), shownRadius(term->getRadius()));
    EXPECT_EQ(region->sizeSlider()->value(), int(std::trunc(step.radius * SourceWidget::kSizeScale)));
  }
}

TEST_F(DesignerInUse, SizeBoxOfARowFromAFileShowsItsRadius) {
  for (const float radius : {6.6f, 3.33f, -0.1f, 2.0f}) {
    SCOPED_TRACE(radius);
    tes::Cell* cell = compartment().addCell(Vector3D<float>(5, 5, 5));
    tes::SourceTerm* term = cell->addProtrusion(Vector3D<float>(0, 0, 0));
    term->setRadius(radius);
    SourceWidget row(term, cell, &compartment());
    EXPECT_DOUBLE_EQ(row.sizeSpinBox()->value(), shownRadius(radius));
    row.positionSlider(0)->setValue(1);
    EXPECT_EQ(term->getRadius(), radius);
    EXPECT_DOUBLE_EQ(row.sizeSpinBox()->value(), shownRadius(radius));
  }
}

TEST_F(DesignerInUse, FieldLeftEmptyOrHalfTypedShowsTheStoredValueAgain) {
  CellWidget* cell = newCell();
  panel().setRulerLength(3);
  tes::Cell* model = cell->getCell();
  struct Field {
    const char* what;
    QLineEdit* edit;
    QString stored;
    std::function<double()> value;
  };
  const Field fields[] = {
      {"grid constant", panel().gridConstantEdit(), QStringLiteral("1"),
       [this] { return double(compartment().getGridConstant()); }},
      {"ruler length", panel().rulerLengthEdit(), QStringLiteral("3"), [this] { return panel().getRulerLength(); }},
      {"relaxed volume", cell->relaxedVolumeEdit(), QStringLiteral("1"),
       [model] { return double(model->getRelativeRelaxedVolume()); }},
      {"relaxed surface", cell->relaxedSurfaceEdit(), QStringLiteral("1"),
       [model] { return double(model->getRelativeRelaxedSurface()); }},
  };
  // "1e" passes through "1", which the grid constant takes as typed: the
  // value it already holds.
  const QString typings[] = {QString(), QStringLiteral("."), QStringLiteral("1e")};
  for (const Field& field : fields) {
    for (const QString& typed : typings) {
      for (const Qt::Key ending : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(std::string(field.what) + " '" + typed.toStdString() + "' " +
                     (ending == Qt::Key_Tab ? "Tab" : "Return"));
        const double valueBefore = field.value();
        const QByteArray designBefore = design();
        field.edit->setFocus();
        ASSERT_TRUE(field.edit->hasFocus());
        field.edit->selectAll();
        QTest::keyClick(field.edit, Qt::Key_Backspace);
        QTest::keyClicks(field.edit, typed);
        QTest::keyClick(field.edit, ending);
        // Qt sends no editingFinished for such a text: the field itself puts
        // the stored value back.
        EXPECT_EQ(field.edit->text(), field.stored);
        EXPECT_EQ(field.edit->hasFocus(), ending == Qt::Key_Return);
        EXPECT_EQ(field.value(), valueBefore);
        EXPECT_TRUE(design() == designBefore) << "the design changed";
      }
    }
  }
}

TEST_F(DesignerInUse, TabbingThroughARelaxedTermKeepsItsDigits) {
  tes::Cell* cell = compartment().addCell(Vector3D<float>(3, 3, 3));
  cell->addProtrusion(Vector3D<float>(0, 0, 0));
  cell->setRelativeRelaxedVolume(0.12345678f);
  panel().sync();
  QLineEdit* field = panel().cellWidgets[0]->relaxedVolumeEdit();
  ASSERT_EQ(field->text(), QStringLiteral("0.123457"));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(cell->getRelativeRelaxedVolume(), 0.12345678f);
  // A typed value is still taken.
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("2.5"));
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(cell->getRelativeRelaxedVolume(), 2.5f);
}

TEST(DesignerClosing, AsksToSaveOnlyAChangedDesignAndKeepsItUnlessTold) {
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("kept.geo"));
  const QString loaded = dir.filePath(QStringLiteral("loaded.geo"));
  {
    tes::Compartment file(8, 8, 8);
    addVoxelCell(file, {{1, 1, 1}})->addRegion(Vector3D<float>(0, 0, 0), 1.0f);
    ASSERT_TRUE(file.save(QFile::encodeName(loaded).toStdString()));
  }
  enum class Start { Fresh, Loaded };
  struct Case {
    const char* what;
    Start start;
    std::function<void(ShapewrightWidget&)> edit;
    std::vector<int> answers;
    bool cancelSaveDialog;
    bool asked;
    bool closed;
    bool written;
  };
  const auto addCell = [](ShapewrightWidget& w) {
    QTest::mouseClick(w.compartmentPanel()->newCellButton(), Qt::LeftButton);
  };
  const auto addRegionedCell = [](ShapewrightWidget& w) {
    addVoxelCell(*w.compartmentPanel()->compartment, {{2, 2, 2}})->addRegion(Vector3D<float>(0, 0, 0), 1.0f);
    w.compartmentPanel()->sync();
  };
  const Case cases[] = {
      {"untouched new design", Start::Fresh, [](ShapewrightWidget&) {}, {}, false, false, true, false},
      {"loaded, only looked at", Start::Loaded,
       [](ShapewrightWidget& w) {
         CellWidget* cell = w.compartmentPanel()->cellWidgets[0];
         cell->setChecked(false);
         cell->modeSelector()->setCurrentIndex(CellWidget::RegionMode);
         emit cell->modeSelector()->activated(CellWidget::RegionMode);
       },
       {}, false, false, true, false},
      {"cell added, Yes saves", Start::Fresh, addRegionedCell, {Prompter::Yes}, false, true, true, true},
      {"cell added, Yes but the save dialog is cancelled", Start::Fresh, addRegionedCell, {Prompter::Yes}, true, true,
       false, false},
      {"disconnected cell, Yes but the save is refused", Start::Fresh,
       [](ShapewrightWidget& w) {
         addVoxelCell(*w.compartmentPanel()->compartment, {{0, 0, 0}, {2, 0, 0}});
         w.compartmentPanel()->sync();
       },
       {Prompter::Yes, Prompter::Cancel}, false, true, false, false},
      {"cell added, No", Start::Fresh, addCell, {Prompter::No}, false, true, true, false},
      {"cell added, Cancel", Start::Fresh, addCell, {Prompter::Cancel}, false, true, false, false},
      {"loaded, cell renamed, Cancel", Start::Loaded,
       [](ShapewrightWidget& w) { w.compartmentPanel()->cellWidgets[0]->nameEdit()->setText(QStringLiteral("Soma")); },
       {Prompter::Cancel}, false, true, false, false},
      {"edited and saved before closing", Start::Fresh,
       [&saved, addRegionedCell](ShapewrightWidget& w) {
         addRegionedCell(w);
         QTest::mouseClick(w.saveButton(), Qt::LeftButton);
         ASSERT_TRUE(QFile::remove(saved));
       },
       {}, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPrompter prompter;
    ShapewrightWidget window;
    if (c.start == Start::Loaded) {
      prompter.answerFiles({loaded});
      QTest::mouseClick(window.loadButton(), Qt::LeftButton);
      ASSERT_EQ(window.compartmentPanel()->cellWidgets.size(), 1);
    }
    // The save dialog, where one comes, is answered with `saved` (or
    // cancelled with an empty name).
    prompter.answerFiles({c.cancelSaveDialog ? QString() : saved});
    c.edit(window);
    const int messagesBefore = prompter.messages().size();
    for (const int answer : c.answers) prompter.answerButtons({answer});

    EXPECT_EQ(window.close(), c.closed);
    const QList<Prompter::Message> asked = prompter.messages().mid(messagesBefore);
    ASSERT_EQ(!asked.isEmpty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(asked[0].icon, Prompter::Icon::Question);
      EXPECT_EQ(asked[0].title, QStringLiteral("Save changes ?"));
      EXPECT_EQ(asked[0].text,
                QStringLiteral("The geometry has changed since it was last loaded or saved. Save the changes?"));
      EXPECT_EQ(asked[0].buttons, Prompter::Yes | Prompter::No | Prompter::Cancel);
      EXPECT_EQ(asked[0].defaultButton, Prompter::Yes);
    }
    EXPECT_EQ(QFile::exists(saved), c.written);
    if (c.written) {
      tes::Compartment reread;
      ASSERT_TRUE(reread.load(QFile::encodeName(saved).toStdString()));
      EXPECT_TRUE(tes::designFingerprint(reread) == tes::designFingerprint(*window.compartmentPanel()->compartment));
      QFile::remove(saved);
    }
    // A window left open still holds the design it was asked about.
    if (!c.closed) {
      EXPECT_TRUE(window.hasUnsavedChanges());
    }
  }
}

TEST_F(DesignerInUse, RefusedFileSaysWhyAndKeepsTheDesign) {
  CellWidget* cellPanel = newCell();
  const tes::Compartment* before = panel().compartment.get();
  const QByteArray designBefore = design();
  const std::size_t surfacesBefore = window.cellView()->scene().cellSurfaces().size();

  const QString good = path(QStringLiteral("good.geo"));
  {
    tes::Compartment file(6, 6, 6);
    addVoxelCell(file, {{1, 1, 1}});
    ASSERT_TRUE(file.save(QFile::encodeName(good).toStdString()));
  }
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  const QByteArray goodText = goodFile.readAll();
  const auto writeFile = [this](const QString& name, const QByteArray& text) {
    QFile out(path(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path(name);
  };
  const QString big = path(QStringLiteral("big.geo"));
  ASSERT_TRUE(tes::Compartment(1000, 1000, 1000).save(QFile::encodeName(big).toStdString()));

  struct Case {
    const char* what;
    QString file;
    QString reason;  // empty: the reason is checked against the console
  };
  const Case cases[] = {
      {"missing", path(QStringLiteral("missing.geo")), QStringLiteral("cannot open the file")},
      {"not an archive", writeFile(QStringLiteral("text.geo"), "not a geometry"), QString()},
      {"cut short", writeFile(QStringLiteral("short.geo"), goodText.left(goodText.size() / 2)), QString()},
      {"box of 1000 cubed", big, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.answerButtons({Prompter::Open});
    prompter.answerFiles({c.file});
    const int messagesBefore = prompter.messages().size();
    tes::test::DiagnosticCapture console;
    QTest::mouseClick(window.loadButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.messages().size(), messagesBefore + 2);
    const Prompter::Message& failure = prompter.messages().last();
    EXPECT_EQ(failure.icon, Prompter::Icon::Critical);
    EXPECT_EQ(failure.title, QStringLiteral("Unable to open file"));
    const QString head = QStringLiteral("Could not open ") + c.file + QLatin1Char('\n');
    ASSERT_TRUE(failure.text.startsWith(head)) << failure.text.toStdString();
    const QString reason = failure.text.mid(head.size());
    EXPECT_FALSE(reason.isEmpty());
    tes::Compartment probe;
    const bool loaderRefuses = !probe.load(QFile::encodeName(c.file).toStdString());
    if (!c.reason.isEmpty()) {
      EXPECT_EQ(reason, c.reason);
    } else if (loaderRefuses) {
      // The reason the loader wrote to the console, without the path.
      const QStringList errors = console.lines().filter(QRegularExpression(QStringLiteral("^Error found at ")));
      ASSERT_FALSE(errors.isEmpty());
      EXPECT_TRUE(errors.first().endsWith(QStringLiteral("\": ") + reason)) << console.text().toStdString();
    } else {
      EXPECT_EQ(reason, tes::viewSizeRefusal(probe.getWidth(), probe.getLength(), probe.getHeight()));
    }
    // The old design, its panels and its view stay.
    EXPECT_EQ(panel().compartment.get(), before);
    EXPECT_TRUE(design() == designBefore) << "the design changed";
    ASSERT_EQ(panel().cellWidgets.size(), 1);
    EXPECT_EQ(panel().cellWidgets[0], cellPanel);
    EXPECT_EQ(window.cellView()->scene().cellSurfaces().size(), surfacesBefore);
    EXPECT_EQ(panel().widthBox()->value(), 20);
  }
}

TEST_F(DesignerInUse, ALoadedBoxLargerThanANewDesignShowsItsOwnSize) {
  // Neither design holds a cell, so Load asks only for the file.
  const auto load = [this](const QString& file) {
    prompter.answerFiles({file});
    QTest::mouseClick(window.loadButton(), Qt::LeftButton);
  };
  const QString large = path(QStringLiteral("large.geo"));
  ASSERT_TRUE(tes::Compartment(120, 100, 95).save(QFile::encodeName(large).toStdString()));
  load(large);
  ASSERT_EQ(compartment().getWidth(), 120);
  EXPECT_EQ(panel().widthBox()->value(), 120);
  EXPECT_EQ(panel().heightBox()->value(), 100);
  EXPECT_EQ(panel().lengthBox()->value(), 95);
  EXPECT_EQ(compartment().getLength(), 100);
  EXPECT_EQ(compartment().getHeight(), 95);

  // One step down resizes the box by one, not to the new-design limit.
  panel().widthBox()->stepDown();
  EXPECT_EQ(compartment().getWidth(), 119);

  // A later, smaller file brings the fields back to the usual limit.
  const QString small = path(QStringLiteral("small.geo"));
  ASSERT_TRUE(tes::Compartment(30, 30, 30).save(QFile::encodeName(small).toStdString()));
  load(small);
  EXPECT_EQ(panel().widthBox()->value(), 30);
  EXPECT_EQ(panel().widthBox()->maximum(), 90);
}

TEST(ViewBudget, RefusesBoxesWhoseViewWouldNotFitItsMemory) {
  struct Case {
    int width, length, height;
    QString refusal;
  };
  // 13 bytes for each voxel of the box padded by one on every side; at most
  // 256 MiB: a cube of 272 fits (274^3 x 13 bytes), one of 273 does not.
  const Case cases[] = {
      {90, 90, 90, QString()},
      {272, 272, 272, QString()},
      {1, 1, 2'000'000, QString()},
      {273, 273, 273,
       QStringLiteral("The box of 273 x 273 x 273 voxels is too large to be shown: its view would need 258 MiB, more "
                      "than the 256 MiB the designer allows.")},
      {1000, 1000, 1000,
       QStringLiteral("The box of 1000 x 1000 x 1000 voxels is too large to be shown: its view would need 12472 MiB, "
                      "more than the 256 MiB the designer allows.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(tes::viewSizeRefusal(c.width, c.length, c.height), c.refusal);
  }
  // Sizes whose product overflows every integer are refused, not wrapped.
  EXPECT_FALSE(tes::viewSizeRefusal(INT_MAX, INT_MAX, INT_MAX).isEmpty());
}

}  // namespace
