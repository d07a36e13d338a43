#pragma once

#include "modeler/details/tes_details.h"

#include <memory>

class QStandardItemModel;
namespace tes::long_text {
class AnnotationField;
class NameField;
}  // namespace tes::long_text
namespace Ui {
class TesDetailsMcpClass;
}

// The property panel of a molecule component: names, location (only for a
// membrane-associated molecule), states (edited in the states dialog),
// neighbours and annotation.
class TesDetailsMcp : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsMcp(bool editable, QWidget* parent);
  ~TesDetailsMcp() override;

  void showSdc() override;
  void setReadOnly(bool readOnly) override;
  // Forgets the entity first, so that emptying the fields writes nothing.
  void clear() override;
  // The stored molecule is used elsewhere: its states may not be removed.
  void setUsed(bool value) { used = value; }
  bool isUsed() const { return used; }

  Ui::TesDetailsMcpClass* form() const { return ui.get(); }

 public slots:
  void on_lineEdit_mcpShortName_textEdited(QString text);
  void on_lineEdit_mcpFullName_textEdited(QString text);
  void on_textEdit_annotation_textChanged();
  void on_pushButton_mcpStatesAddRemove_clicked();
  void on_comboBox_location_activated(QString location);

 private:
  void showLocation();
  void showNeighbours();

  std::unique_ptr<Ui::TesDetailsMcpClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
  QStandardItemModel* neighbourModel = nullptr;
  bool used = false;
};
