#pragma once

#include <QByteArray>
#include <QWidget>

class CompartmentWidget;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QSplitter;
class QVBoxLayout;
class VtkCellView;

// The designer's main window: "Load", "Save" and "About" above the
// compartment panel on the left, the 3-D view on the right.
class ShapewrightWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ShapewrightWidget(QWidget* parent = nullptr);
  ~ShapewrightWidget() override;

  // Read access for tests.
  CompartmentWidget* compartmentPanel() const { return compartmentWidget; }
  VtkCellView* cellView() const { return view; }
  QPushButton* saveButton() const { return savePushButton; }
  QPushButton* loadButton() const { return loadPushButton; }
  QPushButton* aboutButton() const { return aboutPushButton; }
  // Whether the design differs from the one last loaded or saved (or, before
  // either, from the empty design the window started with).
  bool hasUnsavedChanges() const;

 protected:
  // Asks whether to save a changed design before the window closes.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void saveModel();
  void loadModel();
  void about();

 private:
  void rememberSavedDesign();

  QHBoxLayout* horizontalLayout = nullptr;
  QSplitter* splitter = nullptr;
  QWidget* layoutWidget = nullptr;
  QVBoxLayout* verticalLayout = nullptr;
  QScrollArea* scrollArea = nullptr;
  CompartmentWidget* compartmentWidget = nullptr;
  VtkCellView* view = nullptr;
  QPushButton* savePushButton = nullptr;
  QPushButton* loadPushButton = nullptr;
  QPushButton* aboutPushButton = nullptr;
  QByteArray savedDesign;
};
