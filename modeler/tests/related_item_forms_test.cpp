// The forms of the lists of what refers to a molecule.
#include "modeler/tests/editor_harness.h"

#include "ui_mli_show_mol_related_cpx.h"
#include "ui_mli_show_mol_related_mli.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {

class RelatedItemForms : public tes::test::EditorPageTest {
 protected:
  template <typename Form>
  void checkForm(const QString& name, const QString& title, QSize size, const QString& caption) {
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
