#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

namespace tes {

// The colour dialog of the editors goes through here so that tests can
// answer it. A cancelled dialog answers an invalid colour, as
// QColorDialog::getColor does.
using EditorColorChooser = std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;

QColor chooseColor(const QColor& initial, QWidget* parent, const QString& title);
// An empty chooser restores the real dialog.
void setEditorColorChooser(EditorColorChooser chooser);

}  // namespace tes
