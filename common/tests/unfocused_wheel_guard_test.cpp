#include "common/widgets/unfocused_wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// A form as an editor page lays out its panels; the user types in one field
// and turns the wheel over the others to scroll past them.
class WheelOverForm : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&form);
    typing = new QLineEdit;
    combo = new QComboBox;
    combo->addItems({"cytoplasm", "membrane", "nucleus"});
    spin = new QSpinBox;
    spin->setValue(5);
    for (QWidget* field : {static_cast<QWidget*>(typing), static_cast<QWidget*>(combo), static_cast<QWidget*>(spin)})
      layout->addWidget(field);
  }
  void TearDown() override { qApp->removeEventFilter(&guard); }

  void showForm() {
    form.show();
    form.activateWindow();
    typing->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(typing->hasFocus());
  }

  // A wheel turned by the user (one notch down) over the widget; true when a
  // widget took it, false when it was left for the widgets behind.
  static bool turnWheelDown(QWidget* over) {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(at, over->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(over, &wheel);
    return wheel.isAccepted();
  }

  tes::UnfocusedWheelGuard guard;
  QWidget form;
  QLineEdit* typing = nullptr;
  QComboBox* combo = nullptr;
  QSpinBox* spin = nullptr;
};

TEST_F(WheelOverForm, WithoutTheGuardAPassingWheelTakesFocusAndChangesTheValues) {
  showForm();
  EXPECT_TRUE(turnWheelDown(combo));
  EXPECT_TRUE(turnWheelDown(spin));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(spin->value(), 4);
}

TEST_F(WheelOverForm, GuardedAPassingWheelIsLeftForTheFormUntilTheUserFocusesAField) {
  qApp->installEventFilter(&guard);
  showForm();
  // Polished under the guard: the wheel alone gives no focus.
  EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);

  EXPECT_FALSE(turnWheelDown(combo));
  EXPECT_FALSE(turnWheelDown(spin));
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(spin->value(), 5);
  EXPECT_TRUE(typing->hasFocus());

  combo->setFocus();
  ASSERT_TRUE(combo->hasFocus());
  EXPECT_TRUE(turnWheelDown(combo));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(typing->text(), "");
}

}  // namespace
