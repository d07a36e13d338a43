#pragma once

#include "modeler/browser/tes_widget.h"

#include <memory>

class QGridLayout;
namespace Ui {
class TesEditTemplateClass;
}

// The frame of the editors that draw their entity in a scene: a left-hand
// area, and an editing area (a group box that can be switched off as a
// whole) with a page stack of four panes and a right-hand area. The
// subclass fills the six empty areas through the layouts below.
class TesEditTemplate : public TesWidget {
  Q_OBJECT

 public:
  explicit TesEditTemplate(QWidget* parent = nullptr);
  ~TesEditTemplate() override;

  virtual void setEditAreaEnabled(bool enabled);
  virtual bool isEditAreaEnabled();
  virtual void setEditable(bool /*editable*/) {}

 protected:
  std::unique_ptr<Ui::TesEditTemplateClass> ui;
  QGridLayout* layoutUpLeft = nullptr;
  QGridLayout* layoutUpRight = nullptr;
  QGridLayout* layoutBottomLeft = nullptr;
  QGridLayout* layoutBottomRight = nullptr;
  QGridLayout* layoutLeft = nullptr;
  QGridLayout* layoutRight = nullptr;
};
