#pragma once
// Words the model file stores for a molecule's category, membrane state and
// a component's location, as Netwright's pages write them. Runwright's
// loader codes them by their place here; the stored value check refuses any
// other text (model_schema.h declares what an empty one means).

#include <QString>

#include <array>

namespace tes::db {

inline constexpr std::array<const char*, 10> kMoleculeCategories = {
    "Other", "Receptor", "GTPase", "Enzyme", "Kinase", "Phosphatase", "GEF", "GAP", "Adaptor", "Small Molecule"};

inline constexpr std::array<const char*, 2> kMembraneStates = {"Freely Diffusing", "Membrane Associated"};

// The component page offers the first two; earlier versions wrote the third.
inline constexpr std::array<const char*, 3> kLocations = {"Outside-membrane", "Inside-membrane", "In-membrane"};

// Whether a molecule of the stored membrane state and category sits in the
// membrane: "Membrane Associated" does, "Freely Diffusing" and an empty text
// (not stated) do not; a receptor does whatever its row states, as
// Netwright's molecule page shows it.
inline bool isMembraneAssociated(const QString& status, const QString& category) {
  return category == QLatin1String(kMoleculeCategories[1]) || status == QLatin1String(kMembraneStates[1]);
}

}  // namespace tes::db
