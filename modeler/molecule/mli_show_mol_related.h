#pragma once

#include <QDialog>

#include <memory>

class QStandardItemModel;
namespace Ui {
class MliShowMolRelatedCpxClass;
class MliShowMolRelatedMliClass;
}  // namespace Ui

// The modal list of the complexes that contain a molecule.
class MliShowMolRelatedCpx : public QDialog {
  Q_OBJECT

 public:
  MliShowMolRelatedCpx(const QString& molOrvixId, QWidget* parent);
  ~MliShowMolRelatedCpx() override;

  Ui::MliShowMolRelatedCpxClass* form() const { return ui.get(); }

 private:
  std::unique_ptr<Ui::MliShowMolRelatedCpxClass> ui;
  QStandardItemModel* model = nullptr;
};

// The modal list of the molecule interactions of a molecule.
class MliShowMolRelatedMli : public QDialog {
  Q_OBJECT

 public:
  MliShowMolRelatedMli(const QString& molOrvixId, QWidget* parent);
  ~MliShowMolRelatedMli() override;

  Ui::MliShowMolRelatedMliClass* form() const { return ui.get(); }

 private:
  std::unique_ptr<Ui::MliShowMolRelatedMliClass> ui;
  QStandardItemModel* model = nullptr;
};
