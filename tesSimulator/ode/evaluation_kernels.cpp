/*
 * Selects between the baseline and AVX2 evaluation loops through one process-wide atomic, which
 * starts from the processor's features and which chooseKernelSet may replace.
 */
#include "tesSimulator/ode/evaluation_kernels.h"

#include <atomic>

namespace Tessura {

namespace {

bool processorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

const EvaluationKernels& kernelsOf(KernelSet set) {
  return set == KernelSet::Avx2 ? evaluation_kernels_avx2::kKernels : evaluation_kernels_baseline::kKernels;
}

// Chosen on first use, from the processor.
std::atomic<KernelSet>& chosenSet() {
  static std::atomic<KernelSet> chosen(processorHasAvx2() ? KernelSet::Avx2 : KernelSet::Baseline);
  return chosen;
}

}  // namespace

bool kernelSetSupported(KernelSet set) {
  static const bool avx2 = processorHasAvx2();
  return set == KernelSet::Baseline || avx2;
}

// Relaxed order suffices: the value only selects between two constant tables and publishes no
// other data.
KernelSet activeKernelSet() { return chosenSet().load(std::memory_order_relaxed); }

const EvaluationKernels& activeEvaluationKernels() { return kernelsOf(activeKernelSet()); }

bool chooseKernelSet(KernelSet set) {
  // Checked before the store, so a refused set leaves the choice unchanged and no unsupported
  // instruction is reached.
  if (!kernelSetSupported(set)) return false;
  chosenSet().store(set, std::memory_order_relaxed);
  return true;
}

}  // namespace Tessura
