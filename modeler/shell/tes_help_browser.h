#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

class QHelpEngine;

// The help window's page browser: pages, images and style sheets come
// from the help collection through "qthelp" addresses. Nothing else is
// loaded, so a page can never make the browser show a local file.
class TesHelpBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TesHelpBrowser(QWidget* parent = nullptr);

  // Binds the browser to an engine (not owned): a click in the engine's
  // content tree opens that page. A null engine changes nothing.
  void setHelpEngine(QHelpEngine* engine);
  QHelpEngine* helpEngine() const { return engine_; }
  // Forgets the engine before its owner deletes it.
  void releaseHelpEngine() { engine_ = nullptr; }

  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QHelpEngine* engine_ = nullptr;
};
