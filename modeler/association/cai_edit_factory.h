#pragma once

class QWidget;
class TesWidget;

namespace tes {

// Makes the association editor page; the page factory of the main window
// reaches it here without the page's form headers.
TesWidget* createCaiEdit(QWidget* parent);

}  // namespace tes
