#pragma once

#include "modeler/details/tes_details.h"

#include <QString>

#include <memory>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text
namespace Ui {
class TesDetailsCpxClass;
}

// The property panel of a complex species: id, names, accession, annotation
// and the (display-only) list of its complex states. Every edit goes at once
// into the shown complex.
class TesDetailsCpx : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsCpx(bool editable, QWidget* parent);
  ~TesDetailsCpx() override;

  // The complex has aliases: its states dialog may not remove states.
  void setMoveOnly(bool value) { moveOnly = value; }
  bool isMoveOnly() const { return moveOnly; }
  // Names and annotation only; the accession stays editable.
  void setReadOnly(bool readOnly) override;
  void showSdc() override;
  void clear() override;

  Ui::TesDetailsCpxClass* form() const { return ui.get(); }

 public slots:
  void on_lineEdit_cpxOrvixId_textChanged(QString text);
  void on_lineEdit_cpxShortName_textChanged(QString text);
  void on_lineEdit_cpxFullName_textChanged(QString text);
  void on_textEdit_cpxAnnotation_textChanged();
  void on_lineEdit_accession_textChanged(QString text);
  void on_pushButton_addRemoveState_clicked();

 private:
  std::unique_ptr<Ui::TesDetailsCpxClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  bool moveOnly = false;
};
