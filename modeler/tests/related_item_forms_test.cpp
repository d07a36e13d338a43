// The forms of the lists of what refers to a molecule.
#include "modeler/tests/editor_harness.h"

#include "ui_tes_mli_show_mol_related_cpx.h"
#include "ui_tes_edit_template.h"
#include "ui_tes_list_template.h"
#include "ui_tes_mli_show_mol_related_mli.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QGroupBox>
#include <QTableView>

namespace {

// Fixture for the two generated forms. checkForm is a template because the generated form classes
// share no common form base; it compiles for a form as long as the widget members it reads keep
// their names.
class RelatedItemForms : public tes::test::EditorPageTest {
 protected:
  template <typename Form>
  void checkForm(const QString& name, const QString& title, QSize size, const QString& caption) {
    // Both forms run through the same checks, so the trace adds the form's name to a failure
    // message.
    SCOPED_TRACE(name.toStdString());
    QDialog dialog;
    Form form;
    form.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), name);
    EXPECT_EQ(dialog.windowTitle(), title);
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(form.label->text(), caption);
    EXPECT_TRUE(form.lineEdit->isReadOnly());
    EXPECT_EQ(form.lineEdit->styleSheet(), "background-color: rgb(230, 230, 230);");
    EXPECT_EQ(form.pushButton_close->text(), "Close");
    EXPECT_EQ(form.tableView->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(form.tableView->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(form.tableView->alternatingRowColors());
    EXPECT_TRUE(form.tableView->horizontalHeader()->stretchLastSection());
    // Close closes the window; it never accepts.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // The dialog has to be visible before the click, otherwise the isVisible check below would
    // hold without the button doing its work.
    dialog.show();
    form.pushButton_close->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(accepted.count(), 0);
  }
};

TEST_F(RelatedItemForms, BothFormsShowACaptionAReadOnlyFieldAndAReadOnlyTable) {
  checkForm<Ui::MliShowMolRelatedCpxClass>("MliShowMolRelatedCpxClass", "MliShowMolRelatedCpx", QSize(511, 352),
                                           "Complexes Related To Molecule");
  checkForm<Ui::MliShowMolRelatedMliClass>("MliShowMolRelatedMliClass", "MliShowMolRelatedMli", QSize(815, 265),
                                           "Molecule Interactions Related To Molecule");
}

}  // namespace

namespace {

class TemplateForms : public tes::test::EditorPageTest {};

TEST_F(TemplateForms, TheEditorFrameBuildsItsEmptyAreasUnderTheirNames) {
  QWidget top;
  Ui::TesEditTemplateClass form;
  form.setupUi(&top);
  EXPECT_EQ(top.objectName(), "TesEditTemplateClass");
  EXPECT_EQ(top.windowTitle(), "TesEditTemplate");
  EXPECT_EQ(top.size(), QSize(1279, 944));
  EXPECT_EQ(form.groupBox->title(), "GroupBox");
  EXPECT_EQ(form.stackedWidget->currentWidget(), form.page_0);
  EXPECT_EQ(form.widget_right->maximumWidth(), 250);
  // QWIDGETSIZE_MAX is Qt's default maximum, so the right area is limited in width but free in
  // height.
  EXPECT_EQ(form.widget_right->maximumHeight(), QWIDGETSIZE_MAX);
  // A page can give these areas its own layout only while they have none, because Qt refuses
  // setLayout on a widget that already has one.
  for (QWidget* area : {form.widget_upLeft, form.widget_upRight, form.widget_bottomLeft, form.widget_bottomRight,
                        form.widget_left, form.widget_right})
    EXPECT_EQ(area->layout(), nullptr) << area->objectName().toStdString();
  EXPECT_EQ(form.gridLayout_3->parentWidget(), form.widget_up);
  EXPECT_EQ(form.gridLayout_2->parentWidget(), form.widget_bottom);
  EXPECT_EQ(form.splitter->orientation(), Qt::Vertical);
  EXPECT_EQ(form.splitter_3->frameShape(), QFrame::NoFrame);

  // setupUi names the widget only if its object name is empty: top took the form's name above,
  // while this one keeps the name set beforehand.
  QWidget named;
  named.setObjectName(QStringLiteral("keepsItsName"));
  Ui::TesEditTemplateClass().setupUi(&named);
  EXPECT_EQ(named.objectName(), "keepsItsName");
}

TEST_F(TemplateForms, TheListFrameShowsItsButtonsInOrderAboveTheTable) {
  QWidget top;
  Ui::TesListTemplateClass form;
  form.setupUi(&top);
  EXPECT_EQ(top.windowTitle(), "TesListTemplate");
  EXPECT_EQ(form.groupBox->title(), "List Title");
  // The layout gives the buttons their final positions once the window is shown and its events are
  // handled, so the x and y comparisons below have to wait for this.
  top.show();
  QApplication::processEvents();
  QList<QPushButton*> buttons{form.pushButtonNew, form.pushButtonEdit, form.pushButtonRemove, form.pushButtonCancel};
  QStringList texts;
  for (int i = 0; i < buttons.size(); ++i) {
    texts << buttons[i]->text();
    // The first button has no left neighbour. From the second on, x must grow, which ties the
    // order of the list to the order on screen.
    if (i > 0) {
      EXPECT_LT(buttons[i - 1]->x(), buttons[i]->x()) << buttons[i]->text().toStdString();
    }
  }
  EXPECT_EQ(texts, (QStringList{"New", "Edit", "Remove", "Cancel"}));
  EXPECT_LT(form.pushButtonNew->y(), form.tableView->y());
  EXPECT_EQ(form.tableView->horizontalHeader()->defaultSectionSize(), 200);
  EXPECT_EQ(form.tableView->selectionBehavior(), QAbstractItemView::SelectRows);
}

}  // namespace
