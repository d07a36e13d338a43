#pragma once
// Avogadro's constant as the simulator has always used it, in three
// roundings. They differ from the fourth digit on; stored results and tests
// rely on each place keeping its own, so none is replaced by another.

namespace Tessura {

// Every element-level conversion between molecules and concentrations
// (volume: molecules = mol/l x volume x 1000 x this; membrane: molecules =
// mol/m^2 x area x this), and the membrane totals except one.
constexpr double kAvogadroElement = 6.023e23;
// The one membrane total that reports the amount of a complex
// (Membrane::getMoleculeComplexAmount), and the region totals.
constexpr double kAvogadroTotal = 6.022e23;
// Initial membrane concentrations of a run, given in molecules per square
// micron, converted to mol per square metre when the run is set up.
constexpr double kAvogadroInitialMembrane = 6.0221415e23;

// Litres per cubic metre: volume concentrations are in mol/l, volumes in m^3.
constexpr double kLitresPerCubicMetre = 1000.0;

}  // namespace Tessura
