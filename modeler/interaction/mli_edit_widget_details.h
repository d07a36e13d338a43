#pragma once

#include <QWidget>

#include <memory>

class Sdc;
class TesDetailsBst;
class TesDetailsMcp;
class TesDetailsMli;
class TesDetailsMol;
namespace Ui {
class MliEditWidgetDetailsClass;
}

// The property panel of the interaction editor: the editable panel of the
// interaction, or the read-only panel of a molecule, component or site.
class MliEditWidgetDetails : public QWidget {
  Q_OBJECT

 public:
  explicit MliEditWidgetDetails(QWidget* parent = nullptr);
  ~MliEditWidgetDetails() override;

  void highlight(Sdc* sdc);
  void showPanel(QWidget* panel);

  TesDetailsMli* getDetailsMli() const { return detailsMli; }
  TesDetailsMol* getDetailsMol() const { return detailsMol; }
  TesDetailsMcp* getDetailsMcp() const { return detailsMcp; }
  TesDetailsBst* getDetailsBst() const { return detailsBst; }
  Ui::MliEditWidgetDetailsClass* form() const { return ui.get(); }

 private:
  std::unique_ptr<Ui::MliEditWidgetDetailsClass> ui;
  TesDetailsMli* detailsMli = nullptr;
  TesDetailsMol* detailsMol = nullptr;
  TesDetailsMcp* detailsMcp = nullptr;
  TesDetailsBst* detailsBst = nullptr;
};
