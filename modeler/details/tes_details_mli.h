#pragma once

#include "modeler/details/tes_details.h"

#include <memory>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text
namespace Ui {
class TesDetailsMliClass;
}

// The property panel of a molecule interaction. Its name and annotation
// fields stay editable whatever the owner asks (the base setReadOnly only
// records the flag); an annotation too long to lay out quickly is shown in
// part, read-only, with a note, and the entity keeps it whole.
class TesDetailsMli : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsMli(bool editable, QWidget* parent);
  ~TesDetailsMli() override;

  void showSdc() override;

  Ui::TesDetailsMliClass* form() const { return ui.get(); }

 public slots:
  void on_lineEdit_mliOrvixId_textChanged(QString text);
  void on_lineEdit_mliShortName_textChanged(QString text);
  void on_lineEdit_mliFullName_textChanged(QString text);
  void on_textEdit_mliAnnotation_textChanged();

 private:
  std::unique_ptr<Ui::TesDetailsMliClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
};
