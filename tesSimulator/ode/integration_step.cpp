// One time step: the variable map brought up to date, every partition
// integrated with ROWMAP over [0, dt], the result copied into the
// chemistries; and the integrator callbacks.

#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/diagnostics.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

namespace Tessura {

namespace {
constexpr int kIworkLength = 300;
// The settings at the head of the work array (0: the integrator's defaults).
constexpr std::size_t kWorkSettings = 10;

void noDfdt(const int*, const double*, const double*, double*, const double*, const int*) {}
void noSolout(const int*, const double*, const double*, const double*, const double*, const double*, const double*,
              double*, int*, const double*, const int*) {}

// The first of n entries not finite in the values or, when given, the rates; -1 when none.
int firstNotFinite(int n, const double* values, const double* rates) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(values[k]) || (rates != nullptr && !std::isfinite(rates[k]))) return k;
  return -1;
}
}  // namespace

bool OdeSystem::step(double dt, const RegionGroup* groups, int groupCount) {
  stepToTakeBack_ = false;
  rebuildVariables(groups, groupCount);
  dirty = false;
  valueNotFinite_.reset();
  integrationFailure_.reset();
  stoppedOnRequest_ = false;
  if (variableCount_ == 0 || termCount_ == 0) return true;
  // Kept from step to step: a fresh vector of the whole state would cost
  // new pages on every pass.
  std::vector<double>& rates = stepRates_;
  rates.resize(static_cast<std::size_t>(variableCount_));
  callbackContext_.system = this;
  skippedTime_.resize(partitions.size(), 0.0);
  // A step stopped on request leaves nothing of its own, its step size and
  // the time skipped at rest neither: the run goes on as if it had not begun.
  const std::vector<double> skippedBefore = skippedTime_;
  const double stepSizeBefore = hs_;
  for (int p = 0; p < partitionCount() && !stepFailed(); ++p) integratePartition(p, dt, rates);
  if (stepFailed()) {
    if (stoppedOnRequest_) {
      skippedTime_ = skippedBefore;
      hs_ = stepSizeBefore;
    } else {
      startAfresh();
    }
    return false;
  }
  // The state the step started from, which the chemistries hold too, for
  // a run that takes the step back.
  stateBeforeStep_.assign(state.begin(), state.end());
  stepToTakeBack_ = true;
  takePartitionValues();
  copyStateIntoChemistries();
  return true;
}

void OdeSystem::takeBackLastStep() {
  if (!std::exchange(stepToTakeBack_, false)) return;
  state.swap(stateBeforeStep_);
  copyStateIntoChemistries();
  startAfresh();
}

void OdeSystem::startAfresh() {
  // Repeated rejections leave a trial step of a few denormals, which the
  // next integration would take as given and fail with at once.
  hs_ = firstStepSize_;
  // The time skipped at rest is dropped, as on a change from outside: what
  // it omits is within the error weight, as the skip itself.
  std::fill(skippedTime_.begin(), skippedTime_.end(), 0.0);
}

void OdeSystem::takePartitionValues() {
  for (const std::unique_ptr<OdePartition>& partition : partitions) {
    const int* const globalOf = partition->globalOfLocal.data();
    const double* const local = partition->y.data();
    tes::rowmapkernels::forPieces(partition->size, [&](int begin, int end) {
      for (int k = begin; k < end; ++k) state[static_cast<std::size_t>(globalOf[k])] = local[k];
    });
  }
}

bool OdeSystem::integratePartition(int p, double dt, std::vector<double>& rates) {
  OdePartition& partition = *partitions[static_cast<std::size_t>(p)];
  const int* const globalOf = partition.globalOfLocal.data();
  double* const local = partition.y.data();
  tes::rowmapkernels::forPieces(partition.size, [&](int begin, int end) {
    for (int k = begin; k < end; ++k) local[k] = state[static_cast<std::size_t>(globalOf[k])];
  });
  const double t0 = 0.0;
  rowmapFcn(&partition.size, &t0, partition.y.data(), rates.data(), nullptr, &p);
  double& skipped = skippedTime_[static_cast<std::size_t>(p)];
  const double span = skipped + dt;
  // No step of the integrator takes values or rates that are not finite:
  // found here, they cost no integration that fails step after step.
  if (const int row = firstNotFinite(partition.size, local, rates.data()); row >= 0) {
    noteValueNotFinite(partition, row, span);
    return false;
  }

  // A partition is left as it is only when no variable would change, over
  // the time not yet integrated, by more than the integrator's own error
  // weight; a test of the rate alone, without that time, would freeze every
  // slow process for good.
  if (steadyStateDetection_ && atRestOver(partition, rates, span)) {
    skipped = span;
    return true;
  }
  skipped = 0.0;

  std::fill_n(work.data(), std::min(kWorkSettings, work.size()), 0.0);
  std::vector<int> iwork(kIworkLength, 0);
  iwork[1] = method_;
  const int timeDependent = 0, vectorTolerances = 0, useJacv = 1, useDfdt = 0, callSolout = 0;
  const int lworkValue = lwork(), liwork = kIworkLength;
  const double realParam = 0.0;
  double t = 0.0;
  const double tEnd = span;
  int status = 0;
  callbackContext_.partition = p;
  rowmap_.ROWMAP(&partition.size, rhsCallback, &timeDependent, &t, partition.y.data(), &tEnd, &hs_, &rtol_, &atol_,
                 &vectorTolerances, jacvCallback, &useJacv, noDfdt, &useDfdt, noSolout, &callSolout, work.data(),
                 &lworkValue, iwork.data(), &liwork, &realParam, &callbackContext_.partition, &status);
  if (status == tes::kRowmapStopRequested) {
    stoppedOnRequest_ = true;
    return false;
  }
  if (status != tes::kRowmapReachedEnd) {
    // The interval was not reached: the run keeps its values from before
    // the step rather than a state at some earlier time.
    tes::diag::errorAt(Q_FUNC_INFO, QString("the integration of partition %1 failed with status %2 at t = %3 of %4")
                                        .arg(p)
                                        .arg(status)
                                        .arg(t)
                                        .arg(span));
    // Values or rates beyond what a double holds make every step fail: the
    // state the integration held last, or its rates there, show where. Where
    // both are finite but the trial steps went beyond the numbers, the
    // largest value is the one that got there.
    rowmapFcn(&partition.size, &t0, local, rates.data(), nullptr, &p);
    int row = firstNotFinite(partition.size, local, rates.data());
    if (row < 0 && rowmap_.triedBeyondNumbers() && partition.size > 0)
      row = static_cast<int>(std::max_element(local, local + partition.size,
                                               [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
                             local);
    if (row >= 0)
      noteValueNotFinite(partition, row, span - t);
    else
      integrationFailure_ = IntegrationFailure{p, status, span - t};
    return false;
  }
  // An accepted step may still end beyond what a double holds.
  if (const int row = firstNotFinite(partition.size, local, nullptr); row >= 0) {
    noteValueNotFinite(partition, row, 0.0);
    return false;
  }
  return true;
}

void OdeSystem::resizeWork(int length) {
  // Fresh pages; the longest vectors the integrator builds are the whole
  // state's, which decides whether they go on huge pages.
  work.resize(static_cast<std::size_t>(std::max(length, 0)), static_cast<std::size_t>(std::max(variableCount_, 0)));
}

void OdeSystem::noteValueNotFinite(const OdePartition& partition, int row, double timeBeforeEnd) {
  valueNotFinite_ = ValueNotFinite{partition.globalOfLocal[static_cast<std::size_t>(row)], timeBeforeEnd};
}

bool OdeSystem::atRestOver(const OdePartition& partition, const std::vector<double>& rates, double span) const {
  for (int k = 0; k < partition.size; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (std::fabs(rates[i]) * span > rtol_ * std::fabs(partition.y[i]) + atol_) return false;
  }
  return true;
}

void OdeSystem::copyStateIntoChemistries() {
  // Each chemistry is numbered once: the pieces write apart.
  tes::rowmapkernels::forPieces(static_cast<int>(numberedVolumes_.size()), [&](int begin, int end) {
    for (int v = begin; v < end; ++v) {
      VolumeChemistry* c = numberedVolumes_[static_cast<std::size_t>(v)];
      for (std::size_t m = 0; m < c->variableIndex.size() && m < c->concentrations.size(); ++m)
        c->concentrations[m] = state[static_cast<std::size_t>(c->variableIndex[m])];
    }
  });
  // Membranes report negative values: in order, on this thread.
  for (MembraneChemistry* c : numberedMembranes_)
    for (const MembraneInstance& instance : c->instances)
      for (int slot : instance.concIndex) {
        const auto r = static_cast<std::size_t>(slot);
        double& value = c->concentrations[r];
        value = state[static_cast<std::size_t>(c->variableIndex[r])];
        if (value >= 0.0) continue;
        if (value < atol_) {
          value = 0.0;
        } else {
          tes::diag::warningAt(Q_FUNC_INFO, QStringLiteral("concentration %1 of row %2 is negative beyond the "
                                                           "absolute tolerance %3")
                                                .arg(value, 0, 'g', 6)
                                                .arg(r)
                                                .arg(atol_, 0, 'g', 6));
        }
      }
}

namespace {
// The module writes straight into the caller's vector: a copy of the whole
// state on every call would cost as much as one of the integrator's vector
// passes. Only a result vector that is also an input goes through the
// module's own output.
template <typename Module>
void computeInto(Module& module, double* result, bool resultIsInput) {
  double* const own = module.output;
  if (!resultIsInput) module.output = result;
  module.compute();
  module.output = own;
  if (resultIsInput) std::copy(own, own + module.variableCount, result);
}
}  // namespace

void OdeSystem::rowmapFcn(const int*, const double*, const double* y, double* f, const double*, const int* intParam) {
  RightHandModule& module = *rhsModules[static_cast<std::size_t>(*intParam)];
  module.y = y;
  computeInto(module, f, f == y);
}

void OdeSystem::rowmapJacv(const int*, const double*, const double* y, const double* v, double* z, const double*,
                           const int* intParam) {
  JacVModule& module = *jacvModules[static_cast<std::size_t>(*intParam)];
  module.y = y;
  module.v = v;
  computeInto(module, z, z == y || z == v);
}

void OdeSystem::rhsCallback(const int* n, const double* t, const double* y, double* f, const double* realParam,
                            const int* intParam) {
  const auto* context = reinterpret_cast<const CallbackContext*>(intParam);
  context->system->rowmapFcn(n, t, y, f, realParam, intParam);
}

void OdeSystem::jacvCallback(const int* n, const double* t, const double* y, const double* v, double* z,
                             const double* realParam, const int* intParam) {
  const auto* context = reinterpret_cast<const CallbackContext*>(intParam);
  context->system->rowmapJacv(n, t, y, v, z, realParam, intParam);
}

}  // namespace Tessura
