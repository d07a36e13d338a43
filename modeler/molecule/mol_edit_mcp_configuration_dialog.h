#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

class QAbstractGraphicsShapeItem;
class QGraphicsScene;
class TesGraphicsView;
namespace Ui {
class MolEditMcpConfigurationDialogClass;
}

// The dialog in which the size of a new component is chosen: a preview of
// the ellipse, its width on the horizontal controls and its height on the
// vertical ones. The ellipse belongs to the caller.
class MolEditMcpConfigurationDialog : public QDialog {
  Q_OBJECT

 public:
  MolEditMcpConfigurationDialog(const QColor& color, QWidget* parent);
  ~MolEditMcpConfigurationDialog() override;

  void setMcpItem(QAbstractGraphicsShapeItem* item);

  Ui::MolEditMcpConfigurationDialogClass* form() const { return ui.get(); }

 public slots:
  void changeMcpBgColor(QColor color);
  void on_horizontalSlider_valueChanged(int value);
  void on_verticalSlider_valueChanged(int value);
  void on_spinBox_vertical_valueChanged(int value);
  void on_spinBox_horizontal_valueChanged(int value);
  void on_pushButton_ok_clicked();

 private:
  void setWidth(int width);
  void setHeight(int height);
  void setItemRect(int width, int height);
  QSizeF itemSize() const;

  std::unique_ptr<Ui::MolEditMcpConfigurationDialogClass> ui;
  QColor mcpColor;
  TesGraphicsView* previewView = nullptr;
  QGraphicsScene* previewScene = nullptr;
  QAbstractGraphicsShapeItem* mcpItem = nullptr;
};
