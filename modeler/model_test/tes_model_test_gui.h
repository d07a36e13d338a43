#pragma once
// Shows the model self-report and copies it to the clipboard.

#include <QDialog>
#include <QString>
#include <memory>

class Ui_TesModelTestGuiClass;

class TesModelTestGui : public QDialog {
  Q_OBJECT

 public:
  TesModelTestGui(const QString& text, QWidget* parent);
  ~TesModelTestGui() override;

 private slots:
  void on_pushButton_copyToClipboard_clicked();

 private:
  std::unique_ptr<Ui_TesModelTestGuiClass> ui;
};
