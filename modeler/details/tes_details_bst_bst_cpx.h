/*
 * Binds one form to one lent entity: showSdc carries values to the fields, the slots carry edits
 * back.
 */
#pragma once

#include "modeler/details/tes_details.h"

#include <QString>

#include <memory>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text
namespace Ui {
class TesDetailsBstBstCpxClass;
}

// The property panel of a bond inside a complex: id, names and annotation.
class TesDetailsBstBstCpx : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsBstBstCpx(bool editable, QWidget* parent);
  ~TesDetailsBstBstCpx() override;

  // Does nothing without an entity, so the fields keep what they show.
  void showSdc() override;

  Ui::TesDetailsBstBstCpxClass* form() const { return ui.get(); }

 public slots:
  // setupUi finds these slots by name; the widget and signal parts must match the form.
  void on_lineEdit_bstbstcpxShortName_textEdited(QString text);
  void on_lineEdit_bstbstcpxFullName_textEdited(QString text);
  void on_textEdit_cpxAnnotation_textChanged();

 private:
  std::unique_ptr<Ui::TesDetailsBstBstCpxClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
};
