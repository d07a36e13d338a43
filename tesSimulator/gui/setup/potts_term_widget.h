#pragma once
// The start-up dialog for the cell-shape (Potts) settings of a run: whether
// shapes move, how membrane molecules follow a moving membrane, the step
// schedule, the energy weights and a strength for every pair of sites that
// the model's trans rules bind. Every accepted edit goes into the
// description at once.

#include "tesSimulator/simulation/tes_description.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLineEdit;
class TesModel;

namespace Ui {
class PottsTermWidget;
}

namespace Tessura {

class PottsTermWidget : public QDialog {
  Q_OBJECT

 public:
  // The description is the caller's and must outlive the dialog.
  PottsTermWidget(TesDescription* description, QWidget* parent);
  ~PottsTermWidget() override;

  // One row per trans pair of binding sites of the model; a pair without a
  // stored term gets one of strength 1.0. The model stays the caller's.
  void setModel(TesModel* model);

 public slots:
  void bindingTermEdited();
  void redistributionTypeSet(int t);
  void pottsStepSet();
  void pottsToggled(bool checked);
  void pottsFracSet();
  void volumeTermSet();
  void areaTermSet();
  void coherenceTermSet();

 private:
  void createLayout();
  void appendRow(const BindingTerm& term);
  QLineEdit* newNumberEdit(double value, QWidget* parent);

  std::unique_ptr<Ui::PottsTermWidget> ui;
  TesDescription* description;
  TesModel* model = nullptr;
  // Per table row, the pair it stands for (compared by identity, so the
  // stored strength is found whatever the order of the stored terms).
  std::vector<BindingTerm> rowTerms;
};

}  // namespace Tessura
