#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>
#include <system_error>

class QHelpEngine;
class QMoveEvent;
namespace Ui {
class TesHelpDialogClass;
}

// The help window: the collection's content tree on the left, the page
// browser on the right, and first/previous/next buttons. Non-modal; the main
// window makes one at start and keeps its last position while it runs.
class TesHelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TesHelpDialog(QWidget* parent = nullptr);
  ~TesHelpDialog() override;

  // Loads a help collection file; false (nothing changed in the window)
  // when it is missing or its data cannot be set up.
  bool setHelpCollection(const QString& collectionFile);
  // The collection file last loaded; empty before one was found.
  QString helpCollection() const { return collectionFile; }
  // The engine builds its content tree and its index on threads of its
  // own, which it starts once the event loop has taken its set-up: the
  // system's reason where one of them could not start, empty where they
  // did or have not been started yet.
  std::error_code builderThreadRefusal() const { return builderRefusal; }
  // Shows one page of the collection; false when there is no engine or the
  // collection has no such page (the browser keeps its page).
  bool showPage(const QString& url, bool clearHistory);
  void updateContentTreeVisibility();
  // The namespace of the collection's documentation; empty without one.
  QString helpNamespace() const;
  QHelpEngine* getHelpEngine() const { return helpEngine; }

 signals:
  void signal_windowPos(const QPoint& pos);

 public slots:
  void on_checkBox_stateChanged(int state);
  void on_toolButton_first_clicked();
  void on_toolButton_prev_clicked();
  void on_toolButton_next_clicked();

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  // Deletes the engine after its content tree has left the panel; the
  // placeholder tree stands there again.
  void dropEngine();
  // Widens the content tree's pane to its longest title.
  void fitContentTree();

  std::unique_ptr<Ui::TesHelpDialogClass> ui;
  QHelpEngine* helpEngine = nullptr;
  QWidget* contentWidget = nullptr;
  QString collectionFile;
  std::error_code builderRefusal;
};
