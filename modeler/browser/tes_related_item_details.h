#pragma once

#include "modeler/browser/tes_related_items.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QStandardItemModel;
namespace Ui {
class RelatedItemDetailsClass;
}

// A read-only table of the entities of one kind given by their ids: what a
// deletion check would remove. Built on the caller's stack, filled by one
// show call, run modally; "Back" closes it.
class RelatedItemDetails : public QDialog {
  Q_OBJECT

 public:
  explicit RelatedItemDetails(QWidget* parent = nullptr);
  ~RelatedItemDetails() override;

  // rows[0] is the header row, the others the data rows; nothing happens for no rows.
  void showTable(const QString& title, const QList<QStringList>& rows);

  void showMliDetails(const QStringList& ids);
  void showCpxDetails(const QStringList& ids);
  void showCpaDetails(const QStringList& ids);
  void showTrnDetails(const QStringList& ids);
  void showCxiDetails(const QStringList& ids);
  void showCadDetails(const QStringList& ids);
  // The show call of the kind.
  void showDetails(tes::related::Kind kind, const QStringList& ids);

  QStandardItemModel* tableModel() const { return tableModel_.get(); }

 private:
  std::unique_ptr<Ui::RelatedItemDetailsClass> ui;
  std::unique_ptr<QStandardItemModel> tableModel_;
};
