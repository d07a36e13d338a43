#include "modeler/shell/tes_help_dialog.h"

#include "common/thread_start_watch.h"
#include "modeler/shell/tes_help_browser.h"

#include "ui_tes_help_dialog.h"

#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QMoveEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <numeric>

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
  this->collectionFile = collectionFile;
  // A collection whose data cannot be set up keeps its engine until the next
  // one replaces it; the window then stays without content.
  builderRefusal = std::error_code();
  const long refusedBefore = tes::refusedThreadStarts().count;
  helpEngine = new QHelpEngine(collectionFile);
  // The engine starts its builders' threads once it has told its set-up,
  // queued, before this hears of it.
  connect(
      helpEngine, &QHelpEngineCore::setupFinished, helpEngine,
      [this, refusedBefore] {
        const tes::RefusedThreadStarts refused = tes::refusedThreadStarts();
        builderRefusal = refused.count > refusedBefore ? refused.lastReason : std::error_code();
      },
      Qt::QueuedConnection);
  if (!helpEngine->setupData()) return false;
  ui->textBrowser->setHelpEngine(helpEngine);
  ui->gridLayout_2->removeWidget(ui->treeView);
  ui->treeView->hide();
  QHelpContentWidget* tree = helpEngine->contentWidget();
  ui->gridLayout_2->addWidget(tree, 0, 0);
  tree->show();
  contentWidget = tree;
  tree->expandAll();
  fitContentTree();
  // The engine fills its tree in the background: expand it once it is there.
  connect(helpEngine->contentModel(), &QHelpContentModel::contentsCreated, tree, &QTreeView::expandAll);
  connect(helpEngine->contentModel(), &QHelpContentModel::contentsCreated, this, &TesHelpDialog::fitContentTree);
  return true;
}

// The titles are read whole: the tree's pane gets the width of the longest
// one (at the font in use), the page browser the rest.
void TesHelpDialog::fitContentTree() {
  auto* tree = qobject_cast<QTreeView*>(contentWidget);
  if (!tree || !tree->model() || tree->model()->rowCount() == 0) return;
  // The tree view hides its size hint; the item view's public one reaches it.
  const QAbstractItemView& items = *tree;
  const int needed =
      items.sizeHintForColumn(0) + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
  const QList<int> sizes = ui->splitter->sizes();
  if (sizes.size() != 2 || sizes.first() >= needed) return;
  const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
  ui->splitter->setSizes({needed, std::max(total - needed, 1)});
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
