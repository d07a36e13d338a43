#pragma once
// Runs made in code so that they can be made again; cell and source ids come
// from a counter, so every run writes the same files.
//
// The small run (tesSimulator/tests/small_run/, written by make_small_run)
// is the tests' own: the model database "abc_model.dbf" written straight
// through the model library (A + B <-> C with a membrane molecule R, no
// drawings), the tiny geometries "small_cell.geo" and "nucleus_cell.geo"
// and the descriptions that use them.
//
// The example runs (examples/, written by make_example_runs) are the users':
// geometries whose cells are large enough to keep their volume under the
// default cell-shape weights, and descriptions over the example models that
// Netwright's pages make (make_example_models).

#include "geometry/compartment.h"

#include <QString>
#include <QStringList>

#include <string>

namespace Tessura::test {

// The rules of the small run's model (per mol/l per second and per second);
// the example model abc_model.dbf has them as typed, "1e6" and "0.1".
constexpr double kAbcOn = 1e6;
constexpr double kAbcOff = 0.1;
// Initial A and B of "small_cell_abc.sdc" and "abc_round_cell.sdc": A fills
// the left half of the cell, B the right half (mol/l).
constexpr double kAbcInitialA = 2e-6;
constexpr double kAbcInitialB = 1e-6;

// A free A (site s) binds a free B (site s) into C at kAbcOn ("cai-1") and C
// falls apart at kAbcOff ("cad-1"); A and B diffuse at 10 square microns per
// second. R is a membrane molecule without rules. Aliases "A", "B", "C",
// "R". False when the file cannot be made.
bool writeAbcModel(const QString& path);

// 6 x 6 x 6 grid units; one cell "Cell" of the 2 x 2 x 2 voxels from
// (2, 2, 2) to (3, 3, 3), labelled regions "left" (x = 2) and "right" (x = 3).
tes::Compartment smallCellCompartment();
// 11 x 11 x 11; one cell "Cell" of the 81 voxels within 2.7 grid units of
// (5, 5, 5), a nucleus of the centre voxel and its six face neighbours, and
// one labelled region "whole" over all of it.
tes::Compartment nucleusCellCompartment();

// Writes every file of the small run into the folder; false (and why, in
// `error`) when one cannot be written.
bool writeSmallRunFiles(const QString& folder, QString* error);

// --- the example runs

// 18 x 18 x 18; one cell "Cell" of 1088 voxels (those within 6.5 grid units
// of the centre) with labelled regions "left" and "right" (x below and above
// the centre).
tes::Compartment roundCellCompartment();
// The round cell with a nucleus of 136 voxels around its centre, and one
// labelled region "whole".
tes::Compartment nucleusRoundCellCompartment();
// 34 x 18 x 18; two round cells "Cell 1" and "Cell 2" side by side along x,
// 16 grid units apart (a gap of three voxels), each with one labelled region
// "whole".
tes::Compartment twoCellsCompartment();

// Initial values of the example descriptions: A and B in mol/l (in the
// halves of the round cell, or both in the cytosol around the nucleus), R
// and "R u" in molecules per square micron of membrane, and the ligand L,
// held outside the two cells from kLigandFrom seconds on, in mol/l.
constexpr double kRoundCellA = kAbcInitialA;
constexpr double kRoundCellB = kAbcInitialB;
constexpr double kReceptorDensity = 100.0;
constexpr double kLigandOutside = 1e-7;
constexpr double kLigandFrom = 1.0;

// Writes the example geometries and the descriptions over them into the
// folder (the models they name come from make_example_models); false (and
// why, in `error`) when one cannot be written.
bool writeExampleRunFiles(const QString& folder, QString* error);

// --- the driver benchmark's system

// Five species: A, B and its second state B2 (component k, states x and y),
// C = A:B and C2 = A:B2. Rules: A + B <-> C and A + B2 <-> C2 through one
// binding of any B (1e6 per mol/l per second, 0.1 per second), and B <-> B2
// in both directions at 1e3 per second, inside C as well. A and B diffuse
// at 10 square microns per second. Seed aliases "A" and "B" (state x).
bool writeFiveSpeciesModel(const QString& path);
// The same system grown or shrunk to `species` species (1 to 21), for
// measuring what each species costs: B has one state per link of a chain
// (B, B2, B3, ...; neighbours turn into each other at 1e3 per second, inside
// C as well), and each state of B gives a species of B and one of A:B. An
// even count adds E, a molecule without rules that diffuses like A. Seed
// aliases "A", "B" (the first state, when B is there) and "E" (when it is).
// With 5 species it is the system of writeFiveSpeciesModel.
bool writeSpeciesChainModel(const QString& path, int species);
// The seed aliases of that model, each with one initial condition.
QStringList speciesChainSeeds(int species);
// The chain with B a membrane molecule whose component k (the chain's
// states) faces the cells' inside, where A binds it from the cytosol:
// `membraneSpecies` / 2 states of B (an even count, 2 to 24), each a
// membrane species of B and one of A:B; A the one volume species. Aliases
// "A" and "B" (the first state).
bool writeMembraneChainModel(const QString& path, int membraneSpecies);
// An edge^3 compartment whose one cell "Box" fills it, with labelled
// regions "left" (x below edge/2) and "right".
tes::Compartment wholeBoxCompartment(int edge);
// An edge^3 compartment with five equal cells "Box" (no two touching), four
// around the centre in the middle plane and one in the centre, each about a
// fifth of the edge across, with labelled regions "left" and "right" as in
// wholeBoxCompartment; the rest of the box is extracellular.
tes::Compartment fiveCellCompartment(int edge);

// --- many small cells

// An edge^3 compartment with perSide^3 equal round cells "Cell 1", "Cell 2",
// ... on a cubic lattice (perSide along each axis, evenly spaced, the outer
// ones half a spacing from the box's walls), each owning the voxels within
// `voxelRadius` grid units of its centre (at most a little under half the
// spacing, so no two touch), with one labelled region "whole".
tes::Compartment cellLatticeCompartment(int edge, int perSide, float voxelRadius);
// The owned radius of the lattice runs: 0.4 of the spacing, a gap of about
// a fifth of the spacing between neighbours.
float latticeVoxelRadius(int edge, int perSide);
// The runs over a lattice of small cells:
// - receptorLigand: the receptor-ligand example, "R u" on every cell's
//   membrane, the ligand L held outside the cells from kLigandFrom on;
// - abc: the abc example, A and B in every cell (kAbcInitialA,
//   kAbcInitialB), R on every membrane (kReceptorDensity); the membranes
//   release nothing;
// - membraneChain: writeMembraneChainModel's model with 12 membrane
//   species, A in every cell (kAbcInitialA), B on every membrane
//   (kReceptorDensity);
// - membranePair: the same model with one state of B: B and A:B on the
//   membranes, A bound from the cytosol and released there;
// - membraneStates: the same model with 12 states of B, B alone on every
//   membrane: 12 membrane species that only turn into each other.
enum class LatticeModel { receptorLigand, abc, membraneChain, membranePair, membraneStates };
// The model file a lattice run's description names: "receptor_ligand.dbf",
// "abc_model.dbf", "membrane_chain.dbf", "membrane_pair.dbf" or
// "membrane_states.dbf".
const char* latticeModelFile(LatticeModel model);
// Writes that model file into the folder (a copy of the example model, or
// made by writeMembraneChainModel); false when it cannot.
bool writeLatticeModel(const QString& folder, LatticeModel model);
// What a lattice run may have beside its model's initial conditions: the
// cells' owned radius (0: latticeVoxelRadius), a volume complex held at
// kLigandOutside outside the cells from kLigandFrom on, and a pore of a
// volume complex in every cell's membrane (kPoreAmount molecules).
struct LatticeRunExtras {
  float voxelRadius = 0.0f;
  std::string heldOutside;
  std::string pore;
};
constexpr double kPoreAmount = 1000.0;
// Writes "lattice.geo" (cellLatticeCompartment) and "lattice.sdc" into the
// folder: the model's run over it, cell-shape updates on or off. The caller
// puts the model file (writeLatticeModel) beside them. False (and why, in
// `error`) when a file cannot be written.
bool writeLatticeRunFiles(const QString& folder, int edge, int perSide, bool cellShapes, QString* error,
                          LatticeModel model = LatticeModel::receptorLigand, const LatticeRunExtras& extras = {});

}  // namespace Tessura::test

namespace Tessura::test {

// The receptor–ligand run on a lattice of small round cells, where membranes
// are a large share of the grid: an edge^3 box with perSide^3 cells on a
// regular lattice, each with one labelled region "whole", "R u" on every
// membrane (kReceptorDensity), and L held outside the cells at kLigandOutside
// from kLigandFrom on. Writes "lattice.geo" and "lattice.sdc" into the folder;
// the description names "receptor_ligand.dbf" beside them (the example model,
// copied there by the caller). False (and why, in `error`) when a file cannot
// be written.
bool writeReceptorLatticeRun(const QString& folder, int edge, int perSide, QString* error);

}  // namespace Tessura::test
