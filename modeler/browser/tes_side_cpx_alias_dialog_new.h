#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TesSideCpxAliasDialogNewClass;
}

// "Create New": what to make around the current complex species (type 4)
// or complex alias (type 13); any other type leaves the form as it is. exec() answers the chosen button's code
// (2 complex, 3 transformation from, 4 transformation to, 5 association,
// 6 dissociation) or 0 for Cancel.
class TesSideCpxAliasDialogNew : public QDialog {
  Q_OBJECT

 public:
  TesSideCpxAliasDialogNew(int sdcType, const QString& orvixId, QWidget* parent = nullptr);
  ~TesSideCpxAliasDialogNew() override;

  void setDissociationEnabled(bool enabled);
  // 14 dissociation (when enabled), 15 association, 6 transformation from;
  // anything else the type's default choice.
  void preselect(int code);
  int resultCode() const { return resultCode_; }

 private slots:
  void on_pushButton_create_clicked();
  void on_pushButton_cancel_clicked();
  // A button that becomes checked sets the code "Go" answers.
  void on_radioButton_newCpa_toggled(bool checked);
  void on_radioButton_newTrnFrom_toggled(bool checked);
  void on_radioButton_newTrnTo_toggled(bool checked);
  void on_radioButton_newCai_toggled(bool checked);
  void on_radioButton_newCad_toggled(bool checked);

 private:
  void checkDefault();

  std::unique_ptr<Ui::TesSideCpxAliasDialogNewClass> ui;
  int sdcType_;
  int resultCode_ = 0;
};
