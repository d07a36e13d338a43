#pragma once

#include <QMainWindow>

// The editor's main window. For now only what the application object needs
// of it: it can be built without parent once the global database object
// exists, and it deletes itself when closed. Its form, menus, pages and the
// start-screen settings come with the application shell.
class TesMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TesMainWindow(QWidget* parent = nullptr);
  ~TesMainWindow() override;
};
