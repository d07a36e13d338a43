#pragma once
// The slice viewer tells the user what went wrong in plain modal boxes
// without title or icon; they go through the prompter so tests can read them.

#include <QString>

class QWidget;

namespace Tessura {

void showSliceMessage(QWidget* parent, const QString& text);

}  // namespace Tessura
