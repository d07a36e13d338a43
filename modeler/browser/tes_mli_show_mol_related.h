#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QStandardItemModel;
namespace Ui {
class MliShowMolRelatedCpxClass;
class MliShowMolRelatedMliClass;
}  // namespace Ui

// Read-only views of one molecule's neighbourhood, opened from the scenes'
// context menus: filled once on construction, run modally, "Close" ends them.

// The complex species that contain the molecule.
class MliShowMolRelatedCpx : public QDialog {
  Q_OBJECT

 public:
  explicit MliShowMolRelatedCpx(const QString& molOrvixId, QWidget* parent = nullptr);
  ~MliShowMolRelatedCpx() override;

  QStandardItemModel* tableModel() const { return tableModel_.get(); }

 private:
  void loadCpxList(const QString& molOrvixId);

  std::unique_ptr<Ui::MliShowMolRelatedCpxClass> ui;
  std::unique_ptr<QStandardItemModel> tableModel_;
};

// The interactions of the molecule, each seen from the molecule's own side.
class MliShowMolRelatedMli : public QDialog {
  Q_OBJECT

 public:
  explicit MliShowMolRelatedMli(const QString& molOrvixId, QWidget* parent = nullptr);
  ~MliShowMolRelatedMli() override;

  QStandardItemModel* tableModel() const { return tableModel_.get(); }

 private:
  void loadMliList(const QString& molOrvixId);

  std::unique_ptr<Ui::MliShowMolRelatedMliClass> ui;
  std::unique_ptr<QStandardItemModel> tableModel_;
};
