// Every number field of the designer typed as a user whose locale has a
// decimal comma types: a comma (and a point in a whole number) is refused at
// once with the form to type, and the design keeps its value; the C form is
// stored as typed.
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/source_widget.h"

#include "common/testsupport/decimal_comma_locale.h"
#include "common/testsupport/typed_number_field.h"
#include "common/widgets/typed_numbers.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using tes::test::kDecimalHint;
using tes::test::kWholeHint;
using tes::test::typeNumber;

struct Field {
  const char* name;
  QWidget* widget;
  bool whole;
  std::function<double()> stored;
  double typedCForm;  // what "1.5" (decimal) or "15" (whole) stores
};

class DesignerNumberFields : public testing::Test {
 protected:
  void SetUp() override {
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::mouseClick(panel.newCellButton(), Qt::LeftButton);
    cellPanel = panel.cellWidgets.last();
    cellPanel->addProtrusion();
    protrusion = cellPanel->protrusionRows().last();
    // Rows added to a shown panel show once the event loop runs.
    QCoreApplication::processEvents();
    ASSERT_TRUE(protrusion->sizeSpinBox()->isVisible());
  }

  std::vector<Field> fields() {
    tes::Compartment* c = panel.compartment.get();
    tes::Cell* cell = cellPanel->getCell();
    tes::SourceTerm* term = protrusion->getSourceTerm();
    return {
        {"Width", panel.widthBox(), true, [c] { return c->getWidth(); }, 15},
        {"Height", panel.heightBox(), true, [c] { return c->getLength(); }, 15},
        {"Length", panel.lengthBox(), true, [c] { return c->getHeight(); }, 15},
        {"Grid Constant", panel.gridConstantEdit(), false, [c] { return c->getGridConstant(); }, 1.5},
        {"Relative relaxed cell volume", cellPanel->relaxedVolumeEdit(), false,
         [cell] { return cell->getRelativeRelaxedVolume(); }, 1.5},
        {"Relative relaxed cell surface", cellPanel->relaxedSurfaceEdit(), false,
         [cell] { return cell->getRelativeRelaxedSurface(); }, 1.5},
        {"x Position", protrusion->positionSpinBox(0), true, [term] { return term->getPosition().x(); }, 15},
        {"y Position", protrusion->positionSpinBox(1), true, [term] { return term->getPosition().y(); }, 15},
        {"z Position", protrusion->positionSpinBox(2), true, [term] { return term->getPosition().z(); }, 15},
        {"Size", protrusion->sizeSpinBox(), false, [term] { return term->getRadius(); }, 1.5},
    };
  }

  tes::test::DecimalCommaLocale numbers;  // the C library's, where installed
  CompartmentWidget panel;
  CellWidget* cellPanel = nullptr;
  SourceWidget* protrusion = nullptr;
};

TEST_F(DesignerNumberFields, ACommaOrAPointInAWholeNumberIsRefusedWithTheFormAndNothingIsStored) {
  for (const Field& field : fields()) {
    for (const char* text : {"1,5", "1,500", "0,5", "1.5"}) {
      const bool refused = field.whole || QString::fromLatin1(text).contains(QLatin1Char(','));
      if (!refused) continue;
      SCOPED_TRACE(std::string(field.name) + " typed " + text);
      const double before = field.stored();
      EXPECT_EQ(typeNumber(field.widget, QString::fromLatin1(text)), field.whole ? kWholeHint : kDecimalHint);
      EXPECT_EQ(field.stored(), before);
      // Leaving the field shows the stored value again, without a hint.
      QTest::keyClick(field.widget, Qt::Key_Tab);
      EXPECT_EQ(tes::test::shownNumberHint(field.widget), QString());
      EXPECT_EQ(field.stored(), before);
    }
  }
}

TEST_F(DesignerNumberFields, TheCFormIsStoredAsTyped) {
  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(typeNumber(field.widget, QString::fromLatin1(field.whole ? "15" : "1.5")), QString());
    EXPECT_FLOAT_EQ(static_cast<float>(field.stored()), static_cast<float>(field.typedCForm));
  }
}

// A grid constant or relaxed term is taken only whole, when the typing ends:
// "1e400" passes through "1e4" as it is typed, which is never stored. A
// refused text names why under the field and the value from before stays.
TEST_F(DesignerNumberFields, ANumberIsTakenWholeAndARefusedOneKeepsTheValueFromBefore) {
  const struct {
    const char* name;
    QLineEdit* edit;
    std::function<double()> stored;
    const char* text;
    QString note;  // empty: taken
  } cases[] = {
      {"Grid Constant", panel.gridConstantEdit(), [this] { return panel.compartment->getGridConstant(); }, "1e400",
       tes::test::notANumberNote("1e400")},
      {"Grid Constant", panel.gridConstantEdit(), [this] { return panel.compartment->getGridConstant(); }, "1e-400",
       tes::test::notANumberNote("1e-400")},
      // Above zero, but zero once held as a float in metres.
      {"Grid Constant", panel.gridConstantEdit(), [this] { return panel.compartment->getGridConstant(); }, "1e-40",
       tes::test::notANumberNote("1e-40")},
      {"Grid Constant", panel.gridConstantEdit(), [this] { return panel.compartment->getGridConstant(); }, "0",
       QStringLiteral("\"0\" is zero: a grid constant is more than zero")},
      {"Grid Constant", panel.gridConstantEdit(), [this] { return panel.compartment->getGridConstant(); }, "2.5", {}},
      {"Relaxed volume", cellPanel->relaxedVolumeEdit(), [this] { return cellPanel->getCell()->getRelativeRelaxedVolume(); },
       "1e-12", QStringLiteral("\"1e-12\" is below 1e-09: a relative relaxed volume is 1e-09 or more")},
      {"Relaxed surface", cellPanel->relaxedSurfaceEdit(),
       [this] { return cellPanel->getCell()->getRelativeRelaxedSurface(); }, "1e39",
       QStringLiteral("\"1e39\" is above 3.402823466e+38: a relative relaxed surface lies from 1e-09 to "
                      "3.402823466e+38")},
      {"Relaxed surface", cellPanel->relaxedSurfaceEdit(),
       [this] { return cellPanel->getCell()->getRelativeRelaxedSurface(); }, "0.5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " typed " + c.text);
    const double before = c.stored();
    const QString shown = c.edit->text();
    c.edit->setFocus();
    c.edit->selectAll();
    QTest::keyClicks(c.edit, QString::fromLatin1(c.text));
    EXPECT_EQ(c.stored(), before);  // nothing taken while typing
    QTest::keyClick(c.edit, Qt::Key_Return);
    EXPECT_EQ(tes::test::shownNumberHint(c.edit).toStdString(), c.note.toStdString());
    if (c.note.isEmpty()) {
      EXPECT_FLOAT_EQ(static_cast<float>(c.stored()), static_cast<float>(*tes::typedNumber(QString::fromLatin1(c.text))));
    } else {
      EXPECT_EQ(c.stored(), before);
      EXPECT_EQ(c.edit->text(), shown);
    }
    // The next key takes the note away.
    QTest::keyClick(c.edit, Qt::Key_End);
    QTest::keyClick(c.edit, Qt::Key_Backspace);
    EXPECT_EQ(tes::test::shownNumberHint(c.edit), QString());
    QTest::keyClick(c.edit, Qt::Key_Tab);
  }
}

// The ruler has no stored value of its own until measured: a typed comma is
// refused there too, and the grid constant stays.
TEST_F(DesignerNumberFields, TheRulerRefusesACommaWithTheForm) {
  panel.setRulerLength(4.0);
  const float grid = panel.compartment->getGridConstant();
  EXPECT_EQ(typeNumber(panel.rulerLengthEdit(), QStringLiteral("1,5")), kDecimalHint);
  EXPECT_EQ(panel.compartment->getGridConstant(), grid);
  EXPECT_EQ(panel.rulerLengthEdit()->text(), QStringLiteral("4"));
  EXPECT_EQ(typeNumber(panel.rulerLengthEdit(), QStringLiteral("8")), QString());
  EXPECT_FLOAT_EQ(panel.compartment->getGridConstant(), 2.0f * grid);
}

}  // namespace
