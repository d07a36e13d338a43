#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class SdcCpx;
namespace Ui {
class CpxEditControlClass;
}

// The control panel of the complex page: the edit options (move or change
// the layout, rotate, flip) and the page's buttons. It only asks the page to
// act; the button texts follow the page's mode and the unsaved mark.
class CpxEditControl : public QWidget {
  Q_OBJECT

 public:
  explicit CpxEditControl(QWidget* parent = nullptr);
  ~CpxEditControl() override;

  void setSdcCpx(SdcCpx* cpx) { sdcCpx = cpx; }
  void setReadOnly(bool value);
  void setMoveOnly(bool value);
  void setEditMode(int mode);
  void reset();
  void setRotateEnabled(bool enabled);
  // 0: "Save and Clear" and "Clear" with a plain Save; 1: "Save and Back"
  // and "Back" without it.
  void setSaveAndBackMode(int mode);
  void setContentChanged(bool changed);
  void setDeleteEnabled(bool enabled);
  void setCopyEnabled(bool enabled);

  Ui::CpxEditControlClass* form() const { return ui.get(); }

 signals:
  void requestToSetMoveOnly(bool moveOnly);
  void signal_clear();
  void signal_saveAndClear();
  void signal_save();
  void requestToRotate(qreal angle);
  void requestToFlipY();
  void signal_removeCpx(QString orvixId);
  void signal_createCopy();

 public slots:
  void on_pushButton_save_clicked();
  void on_radioButton_moveOnly_toggled(bool checked);
  void on_pushButton_clear_clicked();
  void on_pushButton_saveAndClear_clicked();
  void on_pushButton_rotatePlus90_clicked();
  void on_pushButton_rotateMinus90_clicked();
  void on_pushButton_flipY_clicked();
  void on_pushButton_delete_clicked();
  void on_pushButton_createCopy_clicked();

 private:
  std::unique_ptr<Ui::CpxEditControlClass> ui;
  SdcCpx* sdcCpx = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
  int editMode = 0;
};
