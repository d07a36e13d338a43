#pragma once

#include "ui_trn_save_comfirmation_dialog.h"

#include <QDialog>
#include <QHash>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

class SdcTrn;

// Asks how to save a transformation that joins the same two complexes as a
// stored one, or that was changed into a pair no stored one joins (modes of
// SaveConfirmationMode). "OK" (result 1) writes the id, names, annotation and
// orientation to store into the transformation; the rate and the complexes
// stay the editor's. "Cancel" (0) changes nothing. The stored transformation
// the user gave up is not deleted here: idToRemove() names it, and the editor
// removes it in the transaction of its own write.
class TrnSaveComfirmationDialog : public QDialog {
  Q_OBJECT

 public:
  TrnSaveComfirmationDialog(SdcTrn* transformation, const QString& savedId, int mode, QWidget* parent);
  ~TrnSaveComfirmationDialog() override;

  QString idToRemove() const { return removedId; }

 public slots:
  void on_pushButton_ok_clicked();
  void on_radioButton_1_clicked(bool checked);
  void on_radioButton_2_clicked(bool checked);

 private:
  // The values the dialog compares and "OK" writes back (all but the rate).
  struct Values {
    QString id;
    QString shortName;
    QString fullName;
    QString rate;
    QString annotation;
    QString orientation;
  };

  // An empty list sets the default headers.
  void setHeaders(const QStringList& texts);
  void buildTable();
  Values readTransformation() const;
  QString complexAliasId(bool from) const;

  Ui_TrnSaveComfirmationDialogClass ui;
  SdcTrn* transformation;
  const QString savedId;
  const int mode;
  QStandardItemModel model;
  QHash<int, QString> savedRecord;
  Values values;
  QString removedId;
};
