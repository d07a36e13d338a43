// The integrator settings panel on the OdeSystem of a real run: what it
// shows, which typed values reach the integrator and which do not.

#include "common/testsupport/diagnostic_capture.h"
#include "tesSimulator/gui/run/integrator_group_box.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/simulation_geometry.h"
#include "tesSimulator/spatial/spatial_structure.h"
#include "tesSimulator/tests/gui_run/run_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/testsupport/typed_number_field.h"

#include <gtest/gtest.h>

namespace Tessura::test {
namespace {

// The members are built anew for each test, so a tolerance or method set in one test never reaches
// the next. A test may change the integrator through ode() first; it must call makePanel() before
// control() or type(), since panel is null until then.
class IntegratorPanel : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps gtest from running the test body, so ode() and makePanel()
  // can dereference the driver without checking it again.
  void SetUp() override { ASSERT_NE(run.driver, nullptr); }

  // Kept out of SetUp() so that a test can give the integrator its values before the panel reads
  // them.
  void makePanel() {
    // Qt reports a slot whose name matches no signal of a child only as a warning at run time.
    // Capturing the text around the constructor turns a control or slot renamed on one side only
    // into a test failure.
    tes::test::DiagnosticCapture diagnostics;
    panel = new IntegratorGroupBox(run.driver.get(), &host);
    EXPECT_FALSE(diagnostics.text().contains(QStringLiteral("No matching signal"))) << diagnostics.text().toStdString();
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(panel);
    // The stretch takes the height the panel does not need, so the panel stays at the top of the
    // host instead of being spread over it.
    layout->addStretch();
    host.resize(300, 200);
    // isVisible() is true only when every ancestor is shown as well, so without this the checks on
    // the ticked panel would fail.
    host.show();
  }

  // Finds a control by object name and type, at any depth; a name that belongs to a widget of
  // another type gives null too. EXPECT_NE is used because ASSERT_NE returns without a value and
  // so does not compile in a function that returns a pointer.
  template <class T>
  T* control(const char* name) const {
    T* found = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Types the text as a user would (after clearing the edit) and presses Return.
  void type(const char* editName, const QString& text) {
    QLineEdit* edit = control<QLineEdit>(editName);
    // Key events pass through the field's validator and emit textEdited; setText() does neither.
    // The panel therefore sees the same events as from a user at the keyboard.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // Goes through the driver the panel was given, so a test reads and changes the integrator of
  // that same run and not a copy.
  OdeSystem& ode() { return *run.driver->getGeometry()->structure->odeSystem(); }

  // The directory is created first because saving an image does not create missing directories.
  // TES_SCREENSHOT_DIR is a string literal joined to "/%1.png" at compile time; only the name is
  // filled in at run time.
  void screenshot(const char* name) {
    QDir().mkpath(QStringLiteral(TES_SCREENSHOT_DIR));
    EXPECT_TRUE(host.grab().save(QStringLiteral(TES_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
  }

  // Destroyed in reverse order: the host goes before the run and deletes the panel, its child, so
  // the panel never outlives the driver it was built on.
  ExampleRun run;
  QWidget host;
  IntegratorGroupBox* panel = nullptr;
};

// Labels and inputs alike, since ticking must show or hide all of them together. A control added
// to the panel is covered by the visibility checks only once its name is here.
const char* const kControls[] = {"detectSteady", "Rtol",          "RtolEdit",           "Atol",
                                 "AtolEdit",     "IntegratorLabel", "IntegratorSelection"};

TEST_F(IntegratorPanel, ShowsOnlyItsTitleUntilTickedThenTheIntegratorsDefaults) {
  makePanel();
  EXPECT_EQ(panel->objectName(), QStringLiteral("IntegratorBox"));
  EXPECT_EQ(panel->title(), QStringLiteral("Expert Mode - Integrator Settings"));
  EXPECT_EQ(panel->windowTitle(), QStringLiteral("GroupBox"));
  EXPECT_TRUE(panel->isCheckable());
  EXPECT_FALSE(panel->isChecked());
  // An unticked QGroupBox disables its children but stays enabled itself; otherwise the user could
  // not tick it.
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_NE(qobject_cast<QFormLayout*>(panel->layout()), nullptr);
  for (const char* name : kControls) EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
  screenshot("integrator_panel_unticked");

  panel->setChecked(true);
  for (const char* name : kControls) EXPECT_TRUE(control<QWidget>(name)->isVisible()) << name;
  EXPECT_EQ(control<QLabel>("Rtol")->text(), QStringLiteral("Relative Tolerance"));
  EXPECT_EQ(control<QLabel>("Rtol")->buddy(), control<QWidget>("RtolEdit"));
  EXPECT_EQ(control<QLabel>("Atol")->text(), QStringLiteral("Absolute Tolerance"));
  EXPECT_EQ(control<QLabel>("Atol")->buddy(), control<QWidget>("AtolEdit"));
  EXPECT_EQ(control<QLabel>("IntegratorLabel")->text(), QStringLiteral("Integration Method"));
  EXPECT_EQ(control<QLabel>("IntegratorLabel")->buddy(), control<QWidget>("IntegratorSelection"));
  // The 'g' format turns to an exponent only below 1e-4, so the default 1e-4 is written as
  // "0.0001" while 1e-14 keeps its exponent.
  EXPECT_EQ(control<QLineEdit>("RtolEdit")->text(), QStringLiteral("0.0001"));
  EXPECT_EQ(control<QLineEdit>("AtolEdit")->text(), QStringLiteral("1e-14"));
  QComboBox* methods = control<QComboBox>("IntegratorSelection");
  QStringList entries;
  for (int i = 0; i < methods->count(); ++i) entries << methods->itemText(i);
  // The order counts, not just the set of names: the position in the list decides the method
  // number, so moving an entry would make the panel choose another method.
  EXPECT_EQ(entries, (QStringList{"Shampine", "GRK4T", "Veldhuizen A-Stable", "Veldhuizen", "L-Stable", "GRK4A"}));
  EXPECT_EQ(methods->currentText(), QStringLiteral("Shampine"));
  EXPECT_EQ(control<QCheckBox>("detectSteady")->text(), QStringLiteral("Detect steady state"));
  EXPECT_TRUE(control<QCheckBox>("detectSteady")->isChecked());
  screenshot("integrator_panel_ticked");

  // Unticking hides the controls and changes no value.
  panel->setChecked(false);
  for (const char* name : kControls) EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
  // Nothing in this test sets a value, so these are the integrator's own defaults. Method 1 is
  // entry 0, "Shampine".
  EXPECT_EQ(ode().getRtol(), 1e-4);
  EXPECT_EQ(ode().getAtol(), 1e-14);
  EXPECT_EQ(ode().getMethod(), 1);
  EXPECT_TRUE(ode().getSteadyStateDetection());
}

// Every value here differs from its default (1e-4, 1e-14, method 1, detection on), so a panel that
// showed the defaults instead of reading the integrator would fail. Method 3 is entry 2 of the
// list.
TEST_F(IntegratorPanel, ShowsTheValuesTheIntegratorHas) {
  // An empty string from the setter means the value was taken; a refusal here would make the later
  // checks on the shown text meaningless.
  EXPECT_EQ(ode().setRtol(2.5e-7), QString());
  EXPECT_EQ(ode().setAtol(0.125), QString());
  ode().setMethod(3);
  ode().setSteadyStateDetection(false);
  makePanel();
  EXPECT_EQ(control<QLineEdit>("RtolEdit")->text(), QStringLiteral("2.5e-07"));
  EXPECT_EQ(control<QLineEdit>("AtolEdit")->text(), QStringLiteral("0.125"));
  EXPECT_EQ(control<QComboBox>("IntegratorSelection")->currentText(), QStringLiteral("Veldhuizen A-Stable"));
  EXPECT_FALSE(control<QCheckBox>("detectSteady")->isChecked());
  // Showing the values applied nothing.
  EXPECT_EQ(ode().getMethod(), 3);
  EXPECT_FALSE(ode().getSteadyStateDetection());
}

// Refused rows carry 0 in expected, which is not read: the test then compares with the tolerance
// from before the typing.
struct ToleranceCase {
  const char* edit;
  QString typed;
  bool applied;
  double expected;  // when applied
};

// gtest finds this overload by argument-dependent lookup and names a failing case by its field and
// text instead of dumping the struct's bytes.
void PrintTo(const ToleranceCase& c, std::ostream* out) { *out << c.edit << " \"" << c.typed.toStdString() << "\""; }

// WithParamInterface adds only the parameter. TestWithParam derives from testing::Test itself and
// would give the class a second Test base beside the fixture's.
class TypedTolerance : public IntegratorPanel, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(TypedTolerance, ReachesTheIntegratorOnlyWhenAcceptable) {
  const ToleranceCase& c = GetParam();
  makePanel();
  panel->setChecked(true);
  // QByteArray compares the characters; comparing the two const char pointers directly would
  // compare addresses.
  const bool relative = QByteArray(c.edit) == "RtolEdit";
  const double before = relative ? ode().getRtol() : ode().getAtol();
  type(c.edit, c.typed);
  const double after = relative ? ode().getRtol() : ode().getAtol();
  // Typing "11" into RtolEdit must leave 1e-4 in the integrator and bring "0.0001" back to the
  // field. Typing "1e-3" gives the double 0.001, and the field goes on showing "1e-3", not
  // "0.001".
  EXPECT_EQ(after, c.applied ? c.expected : before) << c.typed.toStdString();
  // A rejected text gives way to the value the integrator keeps; an
  // accepted one stays as typed.
  EXPECT_EQ(control<QLineEdit>(c.edit)->text(), c.applied ? c.typed : QString::number(before, 'g', 6));
  // The other tolerance is untouched.
  EXPECT_EQ(relative ? ode().getAtol() : ode().getRtol(), relative ? 1e-14 : 1e-4);
}

// Each tolerance within what the integrator holds: a relative one from 1e-10
// to 0.1, an absolute one from 1e-22 to 10; every decimal typed counts.
INSTANTIATE_TEST_SUITE_P(Table, TypedTolerance,
                         ::testing::Values(ToleranceCase{"RtolEdit", "0.001", true, 0.001},
                                           ToleranceCase{"RtolEdit", "11", false, 0},
                                           ToleranceCase{"RtolEdit", "0.5", false, 0},
                                           ToleranceCase{"RtolEdit", "0.1", true, 0.1},
                                           ToleranceCase{"RtolEdit", "0", false, 0},
                                           ToleranceCase{"RtolEdit", "1e-11", false, 0},
                                           ToleranceCase{"RtolEdit", "1e-10", true, 1e-10},
                                           ToleranceCase{"RtolEdit", "0.0000000001", true, 1e-10},
                                           ToleranceCase{"RtolEdit", "1e-14", false, 0},
                                           ToleranceCase{"RtolEdit", "1e-3", true, 1e-3},
                                           ToleranceCase{"AtolEdit", "1e-10", true, 1e-10},
                                           ToleranceCase{"AtolEdit", "10.5", false, 0},
                                           ToleranceCase{"AtolEdit", "10", true, 10.0},
                                           ToleranceCase{"AtolEdit", "0", false, 0},
                                           ToleranceCase{"AtolEdit", "1e-300", false, 0},
                                           ToleranceCase{"AtolEdit", "1e-23", false, 0},
                                           ToleranceCase{"AtolEdit", "1e-30", false, 0},
                                           ToleranceCase{"AtolEdit", "1e-22", true, 1e-22},
                                           ToleranceCase{"AtolEdit", "0.0000000000001", true, 1e-13},
                                           ToleranceCase{"AtolEdit", "2.5E-20", true, 2.5e-20},
                                           // A decimal comma or a group separator is no part of a number.
                                           ToleranceCase{"RtolEdit", "1,5", false, 0},
                                           ToleranceCase{"RtolEdit", "0,5", false, 0},
                                           ToleranceCase{"AtolEdit", "1,500", false, 0},
                                           ToleranceCase{"AtolEdit", "0,5", false, 0}));

// A tolerance the field does not take is named in a note saying why, and
// the field shows again the tolerance the integrator keeps, whether the
// typing ends with Return or with the focus leaving the field.
TEST_F(IntegratorPanel, ARefusedToleranceSaysWhyAndTheIntegratorKeepsItsOwn) {
  makePanel();
  panel->setChecked(true);
  // 1e400 is beyond the largest double and 1e-400 below the smallest, so both get the note for
  // texts that are no number. 1e-300 is a valid double and gets the range note instead. A value
  // too high is told both ends of the range, one too low only the lower end.
  const struct {
    const char* edit;
    const char* text;
    QString note;
  } cases[] = {
      {"RtolEdit", "1e400", tes::test::notANumberNote("1e400")},
      {"RtolEdit", "nan", tes::test::notANumberNote("nan")},
      {"RtolEdit", "1e-400", tes::test::notANumberNote("1e-400")},
      {"RtolEdit", "11", QStringLiteral("\"11\" is above 0.1: a relative tolerance lies from 1e-10 to 0.1")},
      {"RtolEdit", "-1", QStringLiteral("\"-1\" is below 1e-10: a relative tolerance is 1e-10 or more")},
      {"RtolEdit", "0", QStringLiteral("\"0\" is below 1e-10: a relative tolerance is 1e-10 or more")},
      {"AtolEdit", "1e400", tes::test::notANumberNote("1e400")},
      {"AtolEdit", "nan", tes::test::notANumberNote("nan")},
      {"AtolEdit", "1e-400", tes::test::notANumberNote("1e-400")},
      {"AtolEdit", "11", QStringLiteral("\"11\" is above 10: an absolute tolerance lies from 1e-22 to 10")},
      {"AtolEdit", "-1", QStringLiteral("\"-1\" is below 1e-22: an absolute tolerance is 1e-22 or more")},
      {"AtolEdit", "0", QStringLiteral("\"0\" is below 1e-22: an absolute tolerance is 1e-22 or more")},
      {"AtolEdit", "1e-300", QStringLiteral("\"1e-300\" is below 1e-22: an absolute tolerance is 1e-22 or more")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.text);
    QLineEdit* edit = control<QLineEdit>(c.edit);
    edit->setFocus();
    // setText() skips the validator, so the whole text is in the field when Return is pressed,
    // even if some of its characters would be refused when typed one by one.
    edit->setText(QString::fromLatin1(c.text));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(tes::test::shownNumberHint(edit), c.note);
    EXPECT_EQ(edit->text(), QByteArray(c.edit) == "RtolEdit" ? QStringLiteral("0.0001") : QStringLiteral("1e-14"));
    EXPECT_EQ(ode().getRtol(), 1e-4);
    EXPECT_EQ(ode().getAtol(), 1e-14);

    // Left with the Tab key instead.
    edit->setFocus();
    // Return has already put the old tolerance back, so the refused text has to be set again
    // before the field is left.
    edit->setText(QString::fromLatin1(c.text));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), QByteArray(c.edit) == "RtolEdit" ? QStringLiteral("0.0001") : QStringLiteral("1e-14"));
    EXPECT_EQ(ode().getRtol(), 1e-4);
    EXPECT_EQ(ode().getAtol(), 1e-14);
  }
  // The last refusals were in this field, so the empty hint shows that an accepted number also
  // clears the note.
  type("AtolEdit", QStringLiteral("1e-9"));
  EXPECT_EQ(tes::test::shownNumberHint(control<QLineEdit>("AtolEdit")), QString());
  EXPECT_EQ(ode().getAtol(), 1e-9);
}

// A comma is refused as it is typed, with the form to type beside the field.
TEST_F(IntegratorPanel, ACommaTypedShowsTheFormToType) {
  makePanel();
  panel->setChecked(true);
  for (const char* edit : {"RtolEdit", "AtolEdit"}) {
    SCOPED_TRACE(edit);
    EXPECT_EQ(tes::test::typeNumber(control<QLineEdit>(edit), QStringLiteral("0,5")), tes::test::kDecimalHint);
    // 0.05 lies within both ranges and is neither default, so the two checks after the loop can
    // hold only if each field passed its number on after refusing the comma.
    EXPECT_EQ(tes::test::typeNumber(control<QLineEdit>(edit), QStringLiteral("0.05")), QString());
  }
  EXPECT_EQ(ode().getRtol(), 0.05);
  EXPECT_EQ(ode().getAtol(), 0.05);
}

// The user's choice of entry k sets method k + 1.
TEST_F(IntegratorPanel, ChoosingAMethodSetsItsNumber) {
  makePanel();
  panel->setChecked(true);
  QComboBox* methods = control<QComboBox>("IntegratorSelection");
  struct Choice {
    Qt::Key key;
    const char* entry;
    int method;
  };
  // Keys are used because a combo box emits activated only for a user's choice, not for
  // setCurrentIndex(). From entry 0 the keys visit entries 1, 5, 0, 1, 2, 3 and 4, so every method
  // number from 1 to 6 occurs and the walk ends on method 5.
  const Choice choices[] = {{Qt::Key_Down, "GRK4T", 2}, {Qt::Key_End, "GRK4A", 6}, {Qt::Key_Home, "Shampine", 1},
                            {Qt::Key_Down, "GRK4T", 2}, {Qt::Key_Down, "Veldhuizen A-Stable", 3},
                            {Qt::Key_Down, "Veldhuizen", 4}, {Qt::Key_Down, "L-Stable", 5}};
  for (const Choice& c : choices) {
    QTest::keyClick(methods, c.key);
    EXPECT_EQ(methods->currentText(), QString::fromLatin1(c.entry));
    EXPECT_EQ(ode().getMethod(), c.method) << c.entry;
  }
  // The run goes on with the method chosen.
  const double before = run.driver->getSimulatedTime();
  // Advances the simulation with the new method; the checks that follow fail if the time stands
  // still or if running puts the method back to another number.
  run.driver->runUntilUiEvent();
  EXPECT_GT(run.driver->getSimulatedTime(), before);
  EXPECT_EQ(ode().getMethod(), 5);
}

// Scrolling past the panel must not change the running integrator: the
// method list takes the wheel only once the user has given it the focus.
TEST_F(IntegratorPanel, AWheelOverTheUnfocusedMethodListChangesNothing) {
  makePanel();
  panel->setChecked(true);
  QComboBox* methods = control<QComboBox>("IntegratorSelection");
  // The focus is the condition under test: a list that has it may take the wheel, and the checks
  // below would then say nothing.
  ASSERT_FALSE(methods->hasFocus());
  const int before = ode().getMethod();
  const QPoint at(methods->width() / 2, methods->height() / 2);
  // An angle delta of -120 is one notch towards the user, which would move a combo box that takes
  // it from entry 0 to entry 1, and so method 1 to method 2.
  QWheelEvent down(QPointF(at), QPointF(methods->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(methods, &down);
  EXPECT_EQ(ode().getMethod(), before);
  // Methods count from 1 and list entries from 0, hence the difference of one.
  EXPECT_EQ(methods->currentIndex(), before - 1);
}

// Detection starts switched on, so the first click must switch it off and the second on again;
// both directions are needed to show that the box passes on its state.
TEST_F(IntegratorPanel, SteadyStateDetectionFollowsTheBox) {
  makePanel();
  panel->setChecked(true);
  QCheckBox* steady = control<QCheckBox>("detectSteady");
  steady->click();
  EXPECT_FALSE(ode().getSteadyStateDetection());
  steady->click();
  EXPECT_TRUE(ode().getSteadyStateDetection());
}

}  // namespace
}  // namespace Tessura::test
