/*
 * A word-wrapped, plain-text label that starts hidden and from then on lets its text alone decide
 * whether it shows.
 */
#include "modeler/browser/tes_hint_line.h"

TesHintLine::TesHintLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("label_hint"));
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  setStyleSheet(QStringLiteral(
      "background-color: rgb(255, 255, 220); border: 1px solid rgb(200, 200, 150); padding: 3px;"));
  hide();
}

void TesHintLine::showHint(const QString& text) {
  setText(text);
  setVisible(!text.isEmpty());
}
