#include "tesSimulator/gui/setup/table_width.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace Tessura {

void showAllColumns(QTableWidget* table) {
  table->resizeColumnsToContents();
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemView* view = table;  // the size hint of a column is public here
  const int last = table->columnCount() - 1;
  int width = 0;
  for (int column = 0; column <= last; ++column) {
    // A stretched last column is as wide as the table allows; count what it needs.
    const bool stretched = column == last && header->stretchLastSection();
    width += stretched ? std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column))
                       : header->sectionSize(column);
  }
  // Room for a vertical scroll bar too, which appears once the rows outgrow the table.
  table->setMinimumWidth(width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width());
}

}  // namespace Tessura
