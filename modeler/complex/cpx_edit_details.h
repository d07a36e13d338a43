#pragma once

#include <QWidget>

#include <memory>

class Sdc;
class TesDetailsBst;
class TesDetailsCpx;
class TesDetailsMcp;
class TesDetailsMol;
namespace Ui {
class CpxEditDetailsClass;
}

// The details panel of the complex page: one property panel at a time (the
// complex, editable; a molecule, component or site, read-only) under a
// title that names it.
class CpxEditDetails : public QWidget {
  Q_OBJECT

 public:
  explicit CpxEditDetails(QWidget* parent = nullptr);
  ~CpxEditDetails() override;

  void highlight(Sdc* sdc);
  void setRootSdc(Sdc* sdc);
  void refresh();
  void showPanel(QWidget* panel);
  void setReadOnly(bool readOnly);
  void setMoveOnly(bool moveOnly);

  Ui::CpxEditDetailsClass* form() const { return ui.get(); }
  TesDetailsCpx* cpxPanel() const { return detailsCpx; }
  QWidget* currentPanel() const { return current; }

 private:
  std::unique_ptr<Ui::CpxEditDetailsClass> ui;
  Sdc* root = nullptr;
  QWidget* current = nullptr;
  TesDetailsCpx* detailsCpx = nullptr;
  TesDetailsMol* detailsMol = nullptr;
  TesDetailsMcp* detailsMcp = nullptr;
  TesDetailsBst* detailsBst = nullptr;
};
