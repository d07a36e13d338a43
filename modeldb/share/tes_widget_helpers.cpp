/*
 * Sizes splitter panes and columns, colours and widens line edits, fits font sizes and fills combo
 * boxes for the editor's forms. The functions keep no state of their own: each reads the widget's
 * current sizes, palette or items, computes new ones and writes them back. The splitter and column
 * functions return early on widgets without enough panes or columns, which also keeps their
 * divisions off zero.
 */
#include "modeldb/share/tes_widget_helpers.h"

#include "modeldb/share/tes_helpers.h"
#include "modeldb/share/tes_property.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <numeric>

namespace tes {
namespace {

int sum(const QList<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }

// Point sizes beyond this are no font the editor would draw; the bound keeps
// an unbounded box from searching forever.
constexpr int kMaxFitPointSize = 1000;

// A template because QTreeView and QTableView declare the column width methods separately, with no
// common base for them. The mean is cut to whole pixels: widths 50, 60 and 71 all become 60.
template <typename View>
void equaliseColumns(View* view, QHeaderView* header) {
  const int columns = header->count();
  if (columns == 0) return;
  int total = 0;
  for (int c = 0; c < columns; ++c) total += view->columnWidth(c);
  const int mean = total / columns;
  for (int c = 0; c < columns; ++c) view->setColumnWidth(c, mean);
}

}  // namespace

void setSplitterEqualSizes(QSplitter* splitter) {
  QList<int> sizes = splitter->sizes();
  const int panes = sizes.size();
  if (panes == 0) return;
  const int total = sum(sizes);
  const int share = total / panes;
  for (int i = 0; i < panes - 1; ++i) sizes[i] = share;
  // The last pane takes the division's remainder: 100 pixels over 3 panes give 33, 33 and 34.
  sizes[panes - 1] = total - share * (panes - 1);
  splitter->setSizes(sizes);
}

void setSplitterFirstSize(QSplitter* splitter, int size) {
  const QList<int> sizes = splitter->sizes();
  if (sizes.size() < 2) return;
  int total = sizes.at(0) + sizes.at(1);
  // QSplitter scales the sizes to the space it has, so here they act as weights. A total of 500
  // with size 120 gives 120 and 380; with size 500 it gives 500 and 4500.
  if (size >= total) total = 5000;
  splitter->setSizes({size, total - size});
}

void setSplitterLastSize(QSplitter* splitter, int size) {
  QList<int> sizes = splitter->sizes();
  const int panes = sizes.size();
  if (panes < 2) return;
  const int total = sum(sizes);
  if (size >= total) return;
  const int share = (total - size) / (panes - 1);
  for (int i = 0; i < panes - 1; ++i) sizes[i] = share;
  sizes[panes - 1] = size;
  splitter->setSizes(sizes);
}

void setEqualColumnWidths(QTreeView* view) { equaliseColumns(view, view->header()); }

void setEqualColumnWidths(QTableView* view) { equaliseColumns(view, view->horizontalHeader()); }

void setReadOnlyPalette(QWidget* widget, bool readOnly) {
  // The sheet goes first, since a background set in a style sheet would win over the palette.
  widget->setStyleSheet(QString());
  QPalette palette = widget->palette();
  palette.setColor(widget->backgroundRole(), palette.color(readOnly ? QPalette::Window : QPalette::Light));
  widget->setPalette(palette);
}

void setLineEditReadOnly(QLineEdit* lineEdit, bool readOnly) {
  lineEdit->setReadOnly(readOnly);
  setReadOnlyPalette(lineEdit, readOnly);
}

void keepTextWhole(QLineEdit* lineEdit) {
  // QLineEdit keeps this margin on each side of its text, inside the frame.
  constexpr int kTextMargin = 2;
  const int frame =
      lineEdit->hasFrame() ? lineEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, lineEdit) : 0;
  const QMargins margins = lineEdit->textMargins();
  // The width holds for the text and font of this moment, so call again after either changes. Text
  // of 80 pixels with a frame of 2 and no text margins needs 80 + 4 + 4 = 88.
  lineEdit->setMinimumWidth(lineEdit->fontMetrics().horizontalAdvance(lineEdit->text()) + 2 * frame +
                            2 * kTextMargin + margins.left() + margins.right());
}

int getFitFontPointSize(const QString& text, double maxWidth, double maxHeight, const QFont& font) {
  QFont sized(font);
  for (int pointSize = 1; pointSize <= kMaxFitPointSize; ++pointSize) {
    sized.setPointSize(pointSize);
    const QFontMetricsF metrics(sized);
    // Written so that a NaN bound fits nothing.
    const bool fits = metrics.horizontalAdvance(text) <= maxWidth && metrics.height() <= maxHeight;
    // The first size that fails ends the search, so the one before it is the answer.
    if (!fits) return pointSize - 1;
  }
  return kMaxFitPointSize;
}

void clearComboBoxKeepFirst(QComboBox* comboBox) {
  // Runs backwards because a removal shifts the later indexes down.
  for (int i = comboBox->count() - 1; i >= 1; --i) comboBox->removeItem(i);
}

void setComboBoxItems(QComboBox* comboBox, const QString& items) {
  clearComboBoxKeepFirst(comboBox);
  const QString trimmed = items.trimmed();
  // Splitting an empty string would still give one empty item.
  if (trimmed.isEmpty()) return;
  comboBox->addItems(trimmed.split(QLatin1Char(';')));
}

bool selectComboBoxText(QComboBox* comboBox, const QString& text) {
  for (int i = 0; i < comboBox->count(); ++i) {
    if (comboBox->itemText(i) == text) {
      comboBox->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void fillModelComboBox(QComboBox* comboBox, int modelCount, bool withAll) {
  comboBox->clear();
  comboBox->setEnabled(false);
  if (modelCount <= 0) {
    comboBox->addItem(getProperty(QStringLiteral("model_tag_no")));
    return;
  }
  for (int i = 0; i < modelCount; ++i) comboBox->addItem(getModelTag(i));
  // When added, this entry has index modelCount, right after the models.
  if (withAll && modelCount > 1) comboBox->addItem(getProperty(QStringLiteral("model_tag_all")));
  comboBox->setEnabled(modelCount > 1);
}

}  // namespace tes
