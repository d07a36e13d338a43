#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>

class QMoveEvent;
class TesTreeView;
namespace Ui {
class ModelSummarySeparatedDisplayClass;
}

// A window of its own for the summary tree; it remembers where it was last
// moved to. The summary page keeps one but does not offer it yet.
class ModelSummarySeparatedDisplay : public QWidget {
  Q_OBJECT

 public:
  explicit ModelSummarySeparatedDisplay(QWidget* parent = nullptr);
  ~ModelSummarySeparatedDisplay() override;

  QPoint getLastPosition() const { return lastPosition_; }
  TesTreeView* getTreeView() const;

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  std::unique_ptr<Ui::ModelSummarySeparatedDisplayClass> ui;
  QPoint lastPosition_;
};
