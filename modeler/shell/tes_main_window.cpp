#include "modeler/shell/tes_main_window.h"

TesMainWindow::TesMainWindow(QWidget* parent) : QMainWindow(parent) { setAttribute(Qt::WA_DeleteOnClose); }

TesMainWindow::~TesMainWindow() = default;
