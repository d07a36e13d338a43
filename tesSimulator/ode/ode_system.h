#pragma once
// The integration context of one spatial structure: which complex species of
// the network take part (one SpeciesNode each, closed over the network's
// reactions), the per-element slot tables of the nodes, and the integrator
// settings. Everything a structure integrates lives here, so two structures
// never share state.

#include "tesSimulator/ode/evaluation_modules.h"
#include "tesSimulator/ode/membrane_representatives.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/rowmap_work_array.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class ReactionNetwork;
struct MoleculeComplex;

namespace Tessura {

class MembraneChemistry;
class MembraneElement;
class SpatialStructure;
class VolumeChemistry;

class OdeSystem {
 public:
  // `reserved` is kept unchanged for the caller.
  OdeSystem(SpatialStructure* structure, ReactionNetwork* network, int maxPartitions, void* reserved);
  ~OdeSystem();
  OdeSystem(const OdeSystem&) = delete;
  OdeSystem& operator=(const OdeSystem&) = delete;

  SpatialStructure* structure() const { return structure_; }
  ReactionNetwork* network() const { return network_; }

  // --- species nodes, indexed by the complex's pool index ---
  int speciesTableSize() const { return static_cast<int>(speciesNodes_.size()); }
  SpeciesNode* speciesNode(const MoleculeComplex* complex) const;
  SpeciesNode* speciesNodeAt(int index) const;
  // Sizes the table to the network's current species count; new entries are empty.
  void growSpeciesNodes();
  // Creates the node of a complex that has none; with `close` also closes the
  // species set. True when the closure created further nodes.
  bool addSpeciesNode(MoleculeComplex* complex, bool close);
  // Repeats passes over the active species until none creates a node; every
  // pass rebuilds the nodes' reaction lists. True when any node was created.
  bool closeSpeciesSet();
  void markSpeciesConstant(MoleculeComplex* complex);
  void unmarkSpeciesConstant(MoleculeComplex* complex);

  // --- element slots in every node ---
  void addVolumeElementSlot(int slot);
  void addMembraneElementSlot(int slot);
  // Slot `to` takes slot `from`'s index; `from` becomes -1 (and the tables
  // shrink when it was the last slot).
  void moveElementSlot(int from, int to);
  void releaseElementSlot(int slot);
  void clearElementSlot(int slot);

  // --- variables and partitions (filled by the variable map) ---
  // One entry per global variable index.
  std::vector<OdeVariable> variables;
  // The global state: one concentration per variable.
  std::vector<double> state;
  std::vector<std::unique_ptr<OdePartition>> partitions;
  int partitionCount() const { return static_cast<int>(partitions.size()); }
  // Per partition: its evaluators and their output vectors.
  std::vector<std::unique_ptr<RightHandModule>> rhsModules;
  std::vector<std::unique_ptr<JacVModule>> jacvModules;
  std::vector<std::vector<double>> rhsOutputs;
  std::vector<std::vector<double>> jacvOutputs;
  // The integrator's work array: 81 N + 5190 doubles, sized when the terms
  // change; only its head (the integrator's settings) is set, to 0, before
  // each integration.
  // Written by the integrator before it is read, apart from the settings at
  // its head: pages of Krylov vectors a run never reaches cost no memory.
  tes::RowmapWorkArray work;
  int lwork() const { return static_cast<int>(work.size()); }

  // --- assembly, variable map, step ---
  // Builds the terms of every element the groups reach until a whole pass
  // changes nothing. True when anything changed; then the variable count,
  // the term count and the state, variable and work arrays are new.
  bool assembleTerms(const RegionGroup* groups, int groupCount);
  // Numbers the variables, one partition per group with terms (compiled,
  // with its two evaluators), when the terms changed or `dirty` is set;
  // always refreshes the fixed values (and recompiles a partition whose
  // lists changed since). Returns the number of variables numbered, 0 when
  // nothing was renumbered.
  int rebuildVariables(const RegionGroup* groups, int groupCount);
  // Compiles the terms of the partition's chemistries.
  void buildCodeTables(const RegionGroup& regions, OdePartition& partition);
  // Advances every partition over [0, dt] and copies the result into the
  // chemistries. False when the integrator did not reach the end of the
  // step on a partition (integrationFailure() says where and why), or when
  // a partition's values or their rates stopped being finite numbers
  // (valueNotFinite() says where), or when it was stopped on request
  // (stoppedOnRequest()); then no partition takes a value of the step and
  // the state stays as it was before it. After a failure the next step
  // starts afresh from there; after a stop it goes on as if it had not begun.
  bool step(double dt, const RegionGroup* groups, int groupCount);
  // Undoes the last step, which ended normally: the state and the
  // chemistries it wrote get back the values from before it, and the next
  // integration starts afresh from there, as after a failed step. For a run
  // whose records cannot take what a step reached. Does nothing when no
  // step has ended normally since the variables were numbered, or when
  // that step integrated nothing.
  void takeBackLastStep();
  // The integration of the last step that did not reach its end with every
  // number finite: the partition, the integrator's status (tes::RowmapStatus)
  // and how long before the end of the step the integration got no further.
  struct IntegrationFailure {
    int partition = -1;
    int status = 0;
    double timeBeforeEnd = 0.0;
  };
  const std::optional<IntegrationFailure>& integrationFailure() const { return integrationFailure_; }
  // The first value of the last step that was not a finite number: its
  // variable (global index), and how long before the end of the step the
  // integration held it. Looked for in the values and rates a partition
  // starts from, in the state an integration reached and, when it failed,
  // in the rates there; where those are finite but the integrator's trial
  // steps went beyond the numbers, the largest value is taken as the one
  // that got there.
  struct ValueNotFinite {
    int variable = -1;
    double timeBeforeEnd = 0.0;
  };
  const std::optional<ValueNotFinite>& valueNotFinite() const { return valueNotFinite_; }
  // A flag another thread sets to stop the step in progress: the integrator
  // looks at it between its own steps, and a step it stops ends as a failed
  // one does (false, the state as before the step), with stoppedOnRequest()
  // set instead of a failure. Null: never stopped. Must outlive every step.
  void setStopRequest(const std::atomic<bool>* request) { rowmap_.setStopRequest(request); }
  bool stoppedOnRequest() const { return stoppedOnRequest_; }
  // The complex species of a numbered variable; null for an index without one.
  const MoleculeComplex* complexOfVariable(int index) const;
  // The integrator callbacks of partition *intParam: f = dy/dt at y, z = J·v.
  void rowmapFcn(const int* n, const double* t, const double* y, double* f, const double* realParam,
                 const int* intParam);
  void rowmapJacv(const int* n, const double* t, const double* y, const double* v, double* z,
                  const double* realParam, const int* intParam);

  // Set by anyone who changes concentrations or species, so that terms and
  // variables are rebuilt before the next step.
  bool dirty = false;
  // Concentrations were set from outside the integration (an event, the
  // user): sets `dirty` and counts as a change (changeCount).
  void markConcentrationsSet() {
    dirty = true;
    ++changeCount_;
  }
  // Counts the changes to what the integration runs with: concentrations
  // set from outside and settings that took another value. A run that
  // stopped goes on once the user changed one of them.
  long changeCount() const { return changeCount_; }

  // --- reuse of the assembled terms ---
  // For a caller that knows no element, link, chemistry, species or rule
  // changed since the last step (the simulation driver sees every change its
  // events make): the next rebuildVariables takes the terms as they are
  // instead of walking the whole grid to find that nothing changed. It still
  // assembles when `dirty` is set, when nothing was assembled yet, or when a
  // numbered chemistry was marked changed. Holds for that one call only.
  void keepTermsOnce() { keepTermsOnce_ = true; }
  // How many times rebuildVariables assembled the terms.
  long termAssemblies() const { return termAssemblies_; }

  // --- integrator settings ---
  // The tolerances the integrator holds (integrator_tolerances.h): a value
  // outside its range is refused and the tolerance stays as it was; the
  // answer says why, in the words of the integrator panel's note, and is
  // empty when the value was taken.
  double getRtol() const { return rtol_; }
  [[nodiscard]] QString setRtol(double value);
  double getAtol() const { return atol_; }
  [[nodiscard]] QString setAtol(double value);
  int getMethod() const { return method_; }
  void setMethod(int value) { changeSetting(method_, value); }
  bool getSteadyStateDetection() const { return steadyStateDetection_; }
  void setSteadyStateDetection(bool value) { changeSetting(steadyStateDetection_, value); }
  int getVariableCount() const { return variableCount_; }
  // The recorded results of membrane builds that later elements copy.
  MembraneRepresentatives& membraneRepresentatives() { return membraneRepresentatives_; }
  int getTermCount() const { return termCount_; }
  // The step size the next integration starts with: where the last one
  // ended, or the first step of a run, which a failed step gives back.
  double initialStepSize() const { return hs_; }
  void setInitialStepSize(double value) { firstStepSize_ = hs_ = value; }

 private:
  template <typename T>
  void changeSetting(T& setting, T value) {
    if (setting == value) return;
    setting = value;
    ++changeCount_;
  }
  int currentSlotCount() const;
  // A new work array of `length` doubles (the old contents are not kept).
  void resizeWork(int length);
  SpeciesNode* ensureNode(MoleculeComplex* complex, bool* created);
  void renumber(const RegionGroup* groups, int groupCount);
  void buildPartition(const RegionGroup& group);
  // Answers whether a concentration changed since the last step wrote the
  // state back (an event, a rule, an operation on an element).
  bool refreshFixedValues();
  // True when a chemistry numbered last time was marked changed since (left
  // for the next assembly by one that ended, or changed from outside).
  bool numberedChemistryMarkedChanged() const;
  void copyStateIntoChemistries();
  // Integrates the partition's own copy of its values (partition.y); the
  // state takes them only once every partition has succeeded.
  bool integratePartition(int p, double dt, std::vector<double>& rates);
  bool stepFailed() const { return valueNotFinite_ || integrationFailure_ || stoppedOnRequest_; }
  // The values every partition reached, into the state.
  void takePartitionValues();
  // Notes the partition's local variable `row` as the value of the step
  // that went beyond the numbers (valueNotFinite()).
  void noteValueNotFinite(const OdePartition& partition, int row, double timeBeforeEnd);
  // After a failed step the integration starts afresh where the run stays,
  // as a run started from that state would: nothing a failed integration
  // left (its last trial step, time skipped at rest) is carried into the
  // next one, so that whatever the user changes is tried on its own.
  void startAfresh();
  // True when no variable of the partition would change over `span` by
  // more than rtol·|y| + atol at the given rates.
  bool atRestOver(const OdePartition& partition, const std::vector<double>& rates, double span) const;

  // The callbacks reach their system through the integer argument: it
  // points at `partition` inside this context.
  struct CallbackContext {
    int partition = 0;
    OdeSystem* system = nullptr;
  };
  static void rhsCallback(const int* n, const double* t, const double* y, double* f, const double* realParam,
                          const int* intParam);
  static void jacvCallback(const int* n, const double* t, const double* y, const double* v, double* z,
                           const double* realParam, const int* intParam);

  SpatialStructure* structure_;
  ReactionNetwork* network_;
  void* reserved_;
  int maxPartitions_;
  int variableCount_ = 0;
  int termCount_ = 0;
  int variableTotal_ = 0;
  std::vector<std::unique_ptr<SpeciesNode>> speciesNodes_;
  double firstStepSize_ = 1e-4;
  double hs_ = firstStepSize_;
  double rtol_ = 1e-4;
  double atol_ = 1e-14;
  int method_ = 1;
  bool steadyStateDetection_ = true;
  // Per partition index: the time that steady-state detection has skipped
  // since the partition was last integrated. The next integration covers
  // it, so a slow process lags by at most the error weight however short
  // the steps. It is dropped whenever a concentration is changed from
  // outside, the variables are numbered again or a step failed: the skipped
  // time must not be integrated with values it never had (what it omits is
  // within the error weight, as the skip itself).
  std::vector<double> skippedTime_;
  // The rates at the start of a step, for steady-state detection.
  std::vector<double> stepRates_;
  // The state before the last step that ended normally, while it may be
  // taken back (takeBackLastStep).
  std::vector<double> stateBeforeStep_;
  bool stepToTakeBack_ = false;
  std::optional<ValueNotFinite> valueNotFinite_;
  std::optional<IntegrationFailure> integrationFailure_;
  bool stoppedOnRequest_ = false;
  long changeCount_ = 0;
  bool keepTermsOnce_ = false;
  long termAssemblies_ = 0;
  // The chemistries numbered at the last renumbering, in numbering order.
  std::vector<VolumeChemistry*> numberedVolumes_;
  // Elements the numbering reached before they had a chemistry: no
  // variables, but a change marked on them counts as on a numbered one.
  std::vector<VolumeElement*> numberedWithoutChemistry_;
  std::vector<MembraneChemistry*> numberedMembranes_;
  std::vector<MembraneElement*> numberedMembranesWithoutChemistry_;
  // Membrane elements of one neighbourhood share the result of one build.
  MembraneRepresentatives membraneRepresentatives_;
  // The integrator's parameters and counters.
  tes::Rowmap rowmap_;
  CallbackContext callbackContext_;
};

}  // namespace Tessura
