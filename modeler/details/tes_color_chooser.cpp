/*
 * Asks for a colour through a replaceable function held in one static object for the whole
 * program, and falls back to QColorDialog while that function is empty.
 */
#include "modeler/details/tes_color_chooser.h"

#include <QColorDialog>

namespace tes {
namespace {
EditorColorChooser& installedChooser() {
  static EditorColorChooser chooser;
  return chooser;
}
}  // namespace

QColor chooseColor(const QColor& initial, QWidget* parent, const QString& title) {
  const EditorColorChooser& chooser = installedChooser();
  return chooser ? chooser(initial, parent, title) : QColorDialog::getColor(initial, parent, title);
}

void setEditorColorChooser(EditorColorChooser chooser) { installedChooser() = std::move(chooser); }

}  // namespace tes
