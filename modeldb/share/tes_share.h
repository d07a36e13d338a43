#pragma once

#include <QString>

// Static services shared by the editor's pages and the database code.
// Kept in one class so that every part of the model library finds them under
// the same name; each concern has its own source file.
class TesShare {
 public:
  TesShare() = delete;

  // Unit types of the texts shown beside rates, diffusion coefficients and
  // concentrations.
  enum UnitType : int {
    DiffusionCoefficientUnit = 0,
    SecondOrderRateUnit = 1,
    FirstOrderRateUnit = 2,
    SurfaceConcentrationUnit = 3,
    VolumeConcentrationUnit = 4,
  };

  // The unit text of a unit type; empty (with a debug line) for any other value.
  static QString getUnit(int unitType);
};
