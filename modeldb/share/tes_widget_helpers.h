#pragma once

#include <QString>

class QComboBox;
class QFont;
class QLineEdit;
class QSplitter;
class QTableView;
class QTreeView;
class QWidget;

// Layout and look helpers for the editor's forms. GUI thread only.
// Widgets without panes or columns are left as they are.
namespace tes {

// All panes get the same share of the current total; the last takes the rest.
void setSplitterEqualSizes(QSplitter* splitter);
// Two panes: the first gets `size`, the second the rest of the current total,
// or of 5000 when `size` is not below that total.
void setSplitterFirstSize(QSplitter* splitter, int size);
// The last pane gets `size` and the others share the rest equally, when
// `size` is below the current total; otherwise nothing changes.
void setSplitterLastSize(QSplitter* splitter, int size);

// Every column gets the mean of the current column widths.
void setEqualColumnWidths(QTreeView* view);
void setEqualColumnWidths(QTableView* view);

// Clears the style sheet and paints the background in the palette's Window
// colour when read-only, in its Light colour otherwise.
void setReadOnlyPalette(QWidget* widget, bool readOnly);
void setLineEditReadOnly(QLineEdit* lineEdit, bool readOnly);
// Keeps the field at least as wide as its text needs in its font, so that a
// note shown in a line edit reads whole at any font size.
void keepTextWhole(QLineEdit* lineEdit);

// The largest point size at which `text` in `font` fits the width and the
// font's height fits the height; 0 when even size 1 does not fit.
int getFitFontPointSize(const QString& text, double maxWidth, double maxHeight, const QFont& font);

// Removes every item but the first.
void clearComboBoxKeepFirst(QComboBox* comboBox);
// Keeps the first item and appends the ";"-separated items.
void setComboBoxItems(QComboBox* comboBox, const QString& items);
// Makes the first item with exactly this text current; false when none has it.
bool selectComboBoxText(QComboBox* comboBox, const QString& text);
// One label per model (tes::getModelTag), plus "all models" on request when
// there are several; enabled only when there is a choice.
void fillModelComboBox(QComboBox* comboBox, int modelCount, bool withAll);

}  // namespace tes
