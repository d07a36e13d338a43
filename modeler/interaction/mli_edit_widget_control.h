#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class SdcBstBstMli;
class SdcMli;
class SdcMol;
namespace Ui {
class MliEditWidgetControlClass;
}

// The fields and buttons of the interaction editor: the names of the two
// molecules and of the paired sites, Save/Back/Delete, "Reset Interaction"
// and the scene's edit options. Clicks become requests to the page; the
// panel never writes to the model database.
class MliEditWidgetControl : public QWidget {
  Q_OBJECT

 public:
  explicit MliEditWidgetControl(QWidget* parent = nullptr);
  ~MliEditWidgetControl() override;

  void setSdcMli(SdcMli* mli) { sdcMli = mli; }
  void clear();
  void setSdcMol(SdcMol* mol, int index);
  void addBstBst(SdcBstBstMli* pair);
  void updateControls();
  void setDeleteEnabled(bool enabled);
  void setRotateFlipEnabled(bool enabled);
  void setLoadedFromModel(bool value);
  // The Save marker, apart from the page's own content-changed flag.
  void setContentChanged(bool changed);

  Ui::MliEditWidgetControlClass* form() const { return ui.get(); }

 signals:
  void requestToEditInteraction(bool edit);
  void requestToSaveMli();
  void requestToSaveAndBack();
  void requestToCancel();
  void requestToRemoveBstBstMli();
  void requestToRemoveMli();
  void requestToRotate(qreal angle);
  void requestToFlip();
  void requestToSetSceneMode(int mode);

 public slots:
  void on_pushButton_save_clicked();
  void on_pushButton_resetInteraction_clicked();
  void on_pushButton_back_clicked();
  void on_lineEdit_assocRate_textEdited(QString text);
  void on_lineEdit_dissocRate_textEdited(QString text);
  void on_pushButton_delete_clicked();
  void on_pushButton_rotatePlus90_clicked();
  void on_pushButton_rotateMinus90_clicked();
  void on_pushButton_flip_clicked();
  void on_radioButton_noOrientation_toggled(bool checked);
  void on_radioButton_transOrientation_toggled(bool checked);
  void on_radioButton_cisOrientation_toggled(bool checked);
  void on_radioButton_editInteraction_toggled(bool checked);
  void on_radioButton_changeLayout_toggled(bool checked);
  void on_pushButton_warningContentChange_clicked();
  void on_pushButton_relatedItems_clicked();

 private:
  QString mliOrvixId() const;
  void setOrientation(bool checked, const QString& value);

  std::unique_ptr<Ui::MliEditWidgetControlClass> ui;
  SdcMli* sdcMli = nullptr;
  bool loadedFromModel = false;
};
