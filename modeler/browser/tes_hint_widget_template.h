#pragma once

#include <QSize>
#include <QWidget>

// A widget that remembers the size hint it had when it was made, so that a
// layout can later ask for that size (with a width of its choosing).
class TesHintWidgetTemplate : public QWidget {
 public:
  TesHintWidgetTemplate(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hint_(sizeHint()) {}

  QSize getHint() const { return hint_; }
  void setHintWidth(int width) { hint_.setWidth(width); }

 private:
  QSize hint_;
};
