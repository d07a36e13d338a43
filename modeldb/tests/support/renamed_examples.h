#pragma once
// The example models with their names typed in other scripts: Greek letters,
// accented Latin, superscripts and CJK ("IκBα", "TNF-α", "Ca²⁺",
// "β-catenin", "é", "漢字"). A copy of the example model file gets the new
// names by SQL (bound parameters), row by row, in every table that holds
// them: molecules, components, sites, component states (and the alias state
// codes that name them), complexes and aliases. Nothing else changes, so the
// copy's network, runs and exports must be the example's own under the new
// names.

#include <QString>

#include <ostream>
#include <utility>
#include <vector>

namespace tes::test {

// Old name -> new name.
using Renames = std::vector<std::pair<QString, QString>>;

struct RenamedExample {
  const char* caseName;   // a test parameter's name: letters, digits and "_"
  const char* modelFile;  // the example's file name, "receptor_ligand.dbf" or "abc_model.dbf"
  const char* description;  // the example description over it, "receptor_ligand.sdc" ...
  Renames molecules;
  Renames components;
  Renames sites;
  Renames states;
  Renames complexes;
  Renames aliases;

  // The new name of an alias (or the name unchanged when it has none).
  QString alias(const QString& old) const;
};

// The cases: each example model twice, in other scripts each time.
const std::vector<RenamedExample>& renamedExamples();
// A case as a test's parameter is shown: its name.
void PrintTo(const RenamedExample& example, std::ostream* out);

// Copies the model file `source` to `target` and renames its entities as the
// case says; false, and why in `error`, when the copy or a statement fails or
// a name the case renames is not in the file.
bool writeRenamedModel(const QString& source, const QString& target, const RenamedExample& names, QString* error);

}  // namespace tes::test
