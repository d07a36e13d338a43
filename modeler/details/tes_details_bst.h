/*
 * Shows one entity's properties in a form and sends edits to it through the base class.
 */
#pragma once

#include "modeler/details/tes_details.h"

#include <memory>

namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text
namespace Ui {
class TesDetailsBstClass;
}

// The property panel of a binding site: id, names and annotation.
class TesDetailsBst : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsBst(bool editable, QWidget* parent);
  ~TesDetailsBst() override;

  void showSdc() override;
  void setReadOnly(bool readOnly) override;

  Ui::TesDetailsBstClass* form() const { return ui.get(); }

 public slots:
  // Connected by name in setupUi, so each slot name must match a widget of the form and its
  // signal.
  void on_lineEdit_bstShortName_textEdited(QString text);
  void on_lineEdit_bstFullName_textEdited(QString text);
  void on_textEdit_bstAnnotation_textChanged();

 private:
  // The form type is only declared here, so the destructor is defined where the type is complete.
  std::unique_ptr<Ui::TesDetailsBstClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
};
