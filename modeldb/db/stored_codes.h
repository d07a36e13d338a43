#pragma once
// Words the model file stores for a molecule's category, as Netwright's
// molecule page writes them. Runwright's loader codes them by their place
// here; the stored value check refuses any other text.

#include <array>

namespace tes::db {

inline constexpr std::array<const char*, 10> kMoleculeCategories = {
    "Other", "Receptor", "GTPase", "Enzyme", "Kinase", "Phosphatase", "GEF", "GAP", "Adaptor", "Small Molecule"};

}  // namespace tes::db
