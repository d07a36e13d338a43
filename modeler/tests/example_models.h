#pragma once
// The example models of the project (examples/*.dbf), made the way a user
// makes a model: a new file from Netwright's main window, then every
// molecule, interaction, complex, alias and rule on its editor page, with
// the texts typed into the fields and the pages' own Save buttons. So the
// files hold what the editors write: drawings, state tags, colours and
// rates as typed.
//
//   abc_model.dbf        A + B <-> C (1e6 per mol/l per second, 0.1 per
//                        second) and a membrane receptor R without rules;
//                        aliases "A", "B", "C", "R".
//   receptor_ligand.dbf  a free ligand L binds the membrane receptor R
//                        (whose inside component k is "u" or "p") into LR
//                        and LR falls apart again; R in LR is phosphorylated
//                        (k: u -> p); aliases "L", "R", "R u", "LR", "LR u",
//                        "LR p".

#include <QString>

namespace tes::test {

// The models' rules, as typed on the pages.
inline constexpr const char* kAbcAssociationRate = "1e6";
inline constexpr const char* kAbcDissociationRate = "0.1";
inline constexpr const char* kBindingRate = "1e6";
inline constexpr const char* kReleaseRate = "0.1";
inline constexpr const char* kPhosphorylationRate = "0.5";

// Each writes a new model file at the path (an existing one is replaced)
// through a main window of its own; false, and why in `error`, when a page
// refused a step. The application object must exist, and settings are
// kept in a temporary folder while it runs.
bool makeAbcModel(const QString& path, QString* error);
bool makeReceptorLigandModel(const QString& path, QString* error);

}  // namespace tes::test
