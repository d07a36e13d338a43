#pragma once

#include <QWidget>

#include <memory>

class Sdc;
class SdcMol;
class TesDetails;
class TesDetailsBst;
class TesDetailsMcp;
class TesDetailsMol;
namespace Ui {
class MolEditWidgetDetailsClass;
}

// The property panel of the molecule editor: one of the molecule, component
// and binding-site panels at a time, in a scroll area.
class MolEditWidgetDetails : public QWidget {
  Q_OBJECT

 public:
  MolEditWidgetDetails(SdcMol* sdcMol, QWidget* parent = nullptr);
  ~MolEditWidgetDetails() override;

  void highlight(Sdc* sdc);
  void clear();
  void setReadOnly(bool readOnly);
  void setMoveOnly(bool moveOnly);
  void showMol();
  void prepareNewMol();

  TesDetailsMol* getDetailsMol() const { return detailsMol; }
  TesDetailsMcp* getDetailsMcp() const { return detailsMcp; }
  TesDetailsBst* getDetailsBst() const { return detailsBst; }
  Ui::MolEditWidgetDetailsClass* form() const { return ui.get(); }

 private:
  void showPanel(TesDetails* panel);

  std::unique_ptr<Ui::MolEditWidgetDetailsClass> ui;
  TesDetailsMol* detailsMol = nullptr;
  TesDetailsMcp* detailsMcp = nullptr;
  TesDetailsBst* detailsBst = nullptr;
  bool readOnly = false;
  bool moveOnly = false;
};
