#pragma once

#include "modeler/browser/tes_widget.h"

class Sdc;

// The base of the property panels: a panel shows the properties of one
// entity and writes each edit straight into it; the owning page reads them
// back when it saves. The entity is lent, never owned.
class TesDetails : public TesWidget {
  Q_OBJECT

 public:
  TesDetails(bool editable, QWidget* parent);

  // A null entity is ignored: the panel keeps the one it shows.
  virtual void setSdc(Sdc* sdc);
  virtual void showSdc() {}
  virtual void setReadOnly(bool readOnly) { editable = !readOnly; }
  void clear() override {}

  Sdc* getSdc() const { return sdc; }
  bool isEditable() const { return editable; }

 protected:
  // Writes a property of the shown entity; nothing without one.
  void writeProperty(int key, const QString& value);

  Sdc* sdc = nullptr;
  bool editable = true;
};
