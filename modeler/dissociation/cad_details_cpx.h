#pragma once

#include "modeler/details/tes_details_cpx.h"

// The species property panel of a result complex: always editable, so that
// the form can create it with the parent alone.
class CadDetailsCpx : public TesDetailsCpx {
 public:
  explicit CadDetailsCpx(QWidget* parent = nullptr) : TesDetailsCpx(true, parent) {}
};
