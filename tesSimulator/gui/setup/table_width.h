#pragma once

class QTableWidget;

namespace Tessura {

// Sizes the columns to their contents and makes the table at least as wide
// as all its columns, so that the dialog grows rather than hiding a column
// (the strength fields, the concentrations) behind a scroll bar.
void showAllColumns(QTableWidget* table);

}  // namespace Tessura
