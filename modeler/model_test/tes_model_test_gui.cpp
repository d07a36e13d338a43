#include "modeler/model_test/tes_model_test_gui.h"

#include "ui_tes_model_test_gui.h"

#include <QApplication>
#include <QClipboard>

TesModelTestGui::TesModelTestGui(const QString& text, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui_TesModelTestGuiClass>()) {
  ui->setupUi(this);
  ui->textBrowser->setPlainText(text);
}

TesModelTestGui::~TesModelTestGui() = default;

void TesModelTestGui::on_pushButton_copyToClipboard_clicked() {
  const QString text = ui->textBrowser->toPlainText();
  // An empty report would only wipe what the user has on the clipboard.
  if (text.isEmpty()) return;
  QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
