#pragma once
// The start-up dialog in which the user lists the initial concentrations of a
// run (per cell, region, organelle and complex, or a membrane pore) and the
// largest complex size. Every change goes into the description at once; the
// dialog keeps no copy of the entries.

#include "tesSimulator/simulation/tes_description.h"

#include "geometry/geometry_id.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <memory>
#include <set>

class TesModel;
struct ModelCpa;

namespace tes {
class Cell;
class Compartment;
}

namespace Ui {
class InitialConditionWidget;
}

namespace Tessura {

class InitialConditionWidget : public QDialog {
  Q_OBJECT

 public:
  // The description is the caller's and must outlive the dialog.
  explicit InitialConditionWidget(TesDescription* description);
  ~InitialConditionWidget() override;

  // Offers the model's complexes that can be instantiated and drops entries
  // of complexes it does not offer. Ends the process (code 255) after a box
  // when the model offers none. The model stays the caller's.
  void setModel(TesModel* model);
  // Offers the compartment's cells and regions; with a model set, drops
  // entries of cells or regions the compartment lacks and shows the rest.
  void setCompartment(tes::Compartment* compartment);

 public slots:
  void cellSelected(int c);
  void regionSelected(int r);
  void complexSelected(int c);
  void concentrationSet();
  void set2D(bool isTwoD);
  void rowSelected();
  void deleteInitialCondition();
  void maxCpxSizeSet(int s);
  void unitText(bool pore);

 private:
  void createLayout();
  void removeMissingComplexes();
  void removeEntriesOutsideGeometry();
  void fillTable();
  void appendRow(const InitialBiochemistry& entry);
  bool isMembraneComplex(const std::string& complex) const;
  void offerNucleusOf(const tes::Cell& cell);

  std::unique_ptr<Ui::InitialConditionWidget> ui;
  TesDescription* description;
  TesModel* model = nullptr;
  tes::Compartment* compartment = nullptr;
  QStringList complexNames;
  QMap<QString, ModelCpa*> complexMap;
  // The cells a run gives a nucleus; no other cell's nucleus is offered.
  std::set<tes::GeometryId> cellsWithNucleus;
  tes::GeometryId selectedCellId{};
  tes::GeometryId selectedRegionId{};
};

}  // namespace Tessura
