#pragma once

#include <QLabel>

// A line under a page's drawing that tells the user the gesture the page
// waits for, or why the last one did nothing. Hidden while it has nothing
// to say.
class TesHintLine : public QLabel {
 public:
  explicit TesHintLine(QWidget* parent = nullptr);

  // Shows the text; an empty text hides the line.
  void showHint(const QString& text);
  void clearHint() { showHint(QString()); }
};
