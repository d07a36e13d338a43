#pragma once

#include "modeler/details/tes_details.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TesDetailsMolClass;
}
namespace tes::long_text {
class AnnotationField;
class NameField;
}

// The property panel of a molecule. Besides showing and writing the
// properties it keeps category, membrane association and the default
// diffusion coefficient consistent: a receptor is membrane associated, and
// a coefficient still at one of the other defaults follows the choice. The
// membrane choice is open only on an editable panel and for a molecule that
// is no receptor.
class TesDetailsMol : public TesDetails {
  Q_OBJECT

 public:
  TesDetailsMol(bool editable, QWidget* parent);
  ~TesDetailsMol() override;

  void showSdc() override;
  void setReadOnly(bool readOnly) override;
  // The defaults of a new molecule; the entity stays.
  void clear() override;

  void setMolTypeList(const QStringList& types);
  void setMolCategoryList(const QStringList& categories);
  void setFreelyDiffusing();
  void updateDiffCoeffDefault(const QString& category, bool freelyDiffusing);

  Ui::TesDetailsMolClass* form() const { return ui.get(); }

 public slots:
  void on_lineEdit_molShortName_textEdited(QString text);
  void on_lineEdit_molFullName_textEdited(QString text);
  void on_lineEdit_molDiffCoeffs_textEdited(QString text);
  void on_lineEdit_accession_textEdited(QString text);
  void on_comboBox_molType_activated(QString type);
  void on_comboBox_molCategory_activated(QString category);
  void on_textEdit_molAnnotation_textChanged();
  void on_radioButton_freelyDiffusing_clicked(bool checked);
  void on_radioButton_membraneAssociated_clicked(bool checked);

 private:
  // The category is the entity's (what a save stores); without one, the one shown.
  bool isReceptor() const;
  // Enables both membrane choices when the panel is editable and the category allows a choice.
  void updateMembraneChoice();
  // Refills the category list and shows `category` again (the empty item
  // when it is not in the new list, or when emptyForReceptor and it is "Receptor").
  void refillCategories(const QString& listKey, const QString& category, bool emptyForReceptor);

  std::unique_ptr<Ui::TesDetailsMolClass> ui;
  tes::long_text::NameField* nameField_ = nullptr;
  tes::long_text::AnnotationField* annotationField_ = nullptr;
};
