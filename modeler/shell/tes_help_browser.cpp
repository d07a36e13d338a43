#include "modeler/shell/tes_help_browser.h"

#include <QHelpContentWidget>
#include <QHelpEngine>

TesHelpBrowser::TesHelpBrowser(QWidget* parent) : QTextBrowser(parent) {}

void TesHelpBrowser::setHelpEngine(QHelpEngine* engine) {
  if (!engine) return;
  if (engine != engine_) {
    connect(engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
            [this](const QUrl& url) { setSource(url); });
    engine_ = engine;
  }
  clearHistory();
}

QVariant TesHelpBrowser::loadResource(int /*type*/, const QUrl& name) {
  // Only the collection's own addresses: a link or image of a page that
  // names a local file or a web address shows nothing.
  if (name.scheme() != QLatin1String("qthelp") || !engine_) return QVariant();
  return engine_->fileData(name);
}
