/*
 * Declares the button bar, which reports clicks by signal and leaves saving, deleting and copying
 * to whoever connects to it. It works on a molecule and a component that it points to but does not
 * own.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class Sdc;
class SdcMcp;
class SdcMol;
namespace Ui {
class MolEditWidgetControlClass;
}

// The command buttons of the molecule editor. Clicks become signals for the
// page; the buttons' texts and enabling follow the molecule.
class MolEditWidgetControl : public QWidget {
  Q_OBJECT

 public:
  explicit MolEditWidgetControl(QWidget* parent = nullptr);
  // Defined in the source file, because the unique_ptr can delete the form class only where that
  // class is complete.
  ~MolEditWidgetControl() override;

  // Only stores the pointer; call updateButtons afterwards to bring the buttons in line. Null is
  // allowed and counts as a molecule without id or components.
  void setSdcMol(SdcMol* mol) { sdcMol = mol; }
  void onSdcSelected(Sdc* sdc);
  void clear();
  void setReadOnly(bool readOnly);
  void setContentChanged(bool changed);
  void setRelatedItemsVisible(bool visible);
  void setSaveEnabled(bool enabled);
  void updateButtons();
  void setMoveOnly(bool value) { moveOnly = value; }

  Ui::MolEditWidgetControlClass* form() const { return ui.get(); }

 signals:
  void signal_save();
  void requestToEnableEdit();
  void signal_cancel();
  void signal_saveAndBack();
  void signal_changeColor();
  void signal_removeMol();
  void signal_createCopy();

 public slots:
  void on_pushButton_save_clicked();
  void on_pushButton_cancel_clicked();
  void on_pushButton_saveAndBack_clicked();
  void changeMcpBgColor(QColor color);
  void on_pushButton_changeColor_clicked();
  void on_pushButton_warningContentChange_clicked();
  void on_pushButton_delete_clicked();
  void on_pushButton_relatedItems_clicked();
  void on_pushButton_createCopy_clicked();

 private:
  QString molOrvixId() const;

  std::unique_ptr<Ui::MolEditWidgetControlClass> ui;
  // The component selected last while editing was allowed; null until then.
  SdcMcp* sdcMcp = nullptr;
  SdcMol* sdcMol = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
};
