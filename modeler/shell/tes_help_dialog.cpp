#include "modeler/shell/tes_help_dialog.h"

#include "modeler/shell/tes_help_browser.h"

#include "ui_tes_help_dialog.h"

#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QMoveEvent>
#include <QPointer>

TesHelpDialog::TesHelpDialog(QWidget* parent) : QDialog(parent), ui(new Ui::TesHelpDialogClass) { ui->setupUi(this); }

TesHelpDialog::~TesHelpDialog() { dropEngine(); }

void TesHelpDialog::dropEngine() {
  if (!helpEngine) return;
  ui->textBrowser->releaseHelpEngine();
  QPointer<QWidget> tree = contentWidget;
  if (tree) {
    ui->gridLayout_2->removeWidget(tree);
    tree->setParent(nullptr);
    ui->gridLayout_2->addWidget(ui->treeView, 0, 0);
    ui->treeView->show();
  }
  contentWidget = nullptr;
  delete helpEngine;
  helpEngine = nullptr;
  // Whether the engine takes its tree along is its own business.
  delete tree.data();
}

bool TesHelpDialog::setHelpCollection(const QString& collectionFile) {
  if (!QFileInfo::exists(collectionFile)) return false;
  dropEngine();
  // A collection whose data cannot be set up keeps its engine until the next
  // one replaces it; the window then stays without content.
  helpEngine = new QHelpEngine(collectionFile);
  if (!helpEngine->setupData()) return false;
  ui->textBrowser->setHelpEngine(helpEngine);
  ui->gridLayout_2->removeWidget(ui->treeView);
  ui->treeView->hide();
  QHelpContentWidget* tree = helpEngine->contentWidget();
  ui->gridLayout_2->addWidget(tree, 0, 0);
  tree->show();
  contentWidget = tree;
  tree->expandAll();
  // The engine fills its tree in the background: expand it once it is there.
  connect(helpEngine->contentModel(), &QHelpContentModel::contentsCreated, tree, &QTreeView::expandAll);
  return true;
}

QString TesHelpDialog::helpNamespace() const {
  if (!helpEngine) return QString();
  const QStringList names = helpEngine->registeredDocumentations();
  return names.isEmpty() ? QString() : names.first();
}

bool TesHelpDialog::showPage(const QString& url, bool clearHistory) {
  if (!helpEngine) return false;
  const QUrl resolved = helpEngine->findFile(QUrl(url));
  // The engine may resolve an address its collection has no file for.
  if (resolved.isEmpty() || helpEngine->fileData(resolved).isEmpty()) return false;
  ui->textBrowser->setSource(resolved);
  if (clearHistory) ui->textBrowser->clearHistory();
  return true;
}

void TesHelpDialog::updateContentTreeVisibility() { ui->widget_left->setVisible(ui->checkBox->isChecked()); }

void TesHelpDialog::on_checkBox_stateChanged(int /*state*/) { updateContentTreeVisibility(); }
void TesHelpDialog::on_toolButton_first_clicked() { ui->textBrowser->home(); }
void TesHelpDialog::on_toolButton_prev_clicked() { ui->textBrowser->backward(); }
void TesHelpDialog::on_toolButton_next_clicked() { ui->textBrowser->forward(); }

void TesHelpDialog::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (isVisible()) emit signal_windowPos(pos());
}
