#pragma once
// The records of the variable map: one OdeVariable per global variable index,
// one OdePartition per group of regions integrated as one ODE system. The
// variable map fills them, the code tables and evaluators read them.

#include <vector>

#include "tesSimulator/ode/code_tables.h"

namespace Tessura {

class MembraneChemistry;
class MembraneElement;
class SpatialRegion;
class VolumeChemistry;
class VolumeElement;

struct OdeVariable {
  // 1 for a concentration of an interface's layer element, 0 otherwise.
  int kind = 0;
  // Concentration index in the element's chemistry.
  int localIndex = -1;
  // Position of the element in its region's volume (or membrane) element list.
  int elementPosition = -1;
  // A concentration rule of the region names the species: not integrated.
  int held = 0;
  MembraneElement* membraneElement = nullptr;  // null for a volume variable
  VolumeElement* volumeElement = nullptr;      // null for a membrane variable
};

struct OdePartition {
  // Sized for `variableCount` global variables; nothing fixed yet, nothing
  // integrated yet (localOfGlobal and fixedOfGlobal all -1).
  explicit OdePartition(int variableCount);

  // Number of integrated variables; the integrator's `n`.
  int size = 0;
  std::vector<double> y;           // local state, `size` entries
  std::vector<int> globalOfLocal;  // `size` entries
  int variableCount = 0;
  // Values of the non-integrated variables the partition's terms read,
  // `fixedCount` entries each.
  std::vector<double> fixedValues;
  std::vector<int> fixedGlobal;
  std::vector<int> fixedOfGlobal;  // -1 for a global index without fixed entry
  int fixedCount = 0;
  std::vector<int> localOfGlobal;                       // -1 when not integrated here
  std::vector<VolumeChemistry*> volumeChemistries;      // visiting order, not owned
  std::vector<MembraneChemistry*> membraneChemistries;  // visiting order, not owned

  // Appends an integrated variable; returns its local index.
  int addLocal(int global);
  // The fixed entry of a global variable, appended when it has none yet.
  int fixedEntryOf(int global);
  // `positions` holds n global indices on entry and their positions here on
  // return: the local index of an integrated variable, else its fixed entry
  // (appended at first use); `fixed` gets 1 for a fixed entry, and
  // `allIntegrated` 1 when there is none.
  void resolveVariables(unsigned char* allIntegrated, int* fixed, int* positions, int n);

  // The partition's terms, compiled against the maps above.
  CodeTables codeTables;
};

// The regions integrated together (the simulation makes one group).
using RegionGroup = std::vector<SpatialRegion*>;

}  // namespace Tessura
