#pragma once
// The loops of the compiled evaluation, built once for the baseline
// instruction set of the build and once for AVX2 (four doubles per
// register). Both add the same terms to every row in the same order, with
// a separate multiplication and addition for every product (never a fused
// one), so they give the same numbers to the last bit; the wider set only
// takes more rows per instruction. The set is chosen once from the
// processor; tests and benchmarks may choose either one that it supports.

#include <array>

#include "tesSimulator/chemistry/term_kinds.h"
#include "tesSimulator/ode/code_tables.h"

namespace Tessura {

using KindCodes = std::array<KindCode, kTermKindCount>;

struct EvaluationKernels {
  const char* name;
  // Rows piece.begin … piece.end − 1 of `out` = dy/dt at y, resp. J·v.
  void (*rightHandSideOfPiece)(const KindCodes& kinds, const RowPiece& piece, const double* y,
                               const double* fixedValues, double* out);
  void (*jacobianTimesOfPiece)(const KindCodes& kinds, const RowPiece& piece, const double* y, const double* v,
                               const double* fixedValues, double* out);
  // ExchangeLines::evaluate.
  void (*evaluateLines)(const ExchangeLines& shapes, const ExchangeLines& lines, const double* x, double* out);
};

enum class KernelSet { Baseline, Avx2 };

// Whether this processor runs `set`.
bool kernelSetSupported(KernelSet set);
// The widest supported set, unless another one was chosen.
KernelSet activeKernelSet();
const EvaluationKernels& activeEvaluationKernels();
// Chooses `set` for every later evaluation; false (and nothing changed)
// when the processor does not support it. Not to be called while an
// evaluation runs.
bool chooseKernelSet(KernelSet set);

namespace evaluation_kernels_baseline {
extern const EvaluationKernels kKernels;
}
namespace evaluation_kernels_avx2 {
extern const EvaluationKernels kKernels;
}

}  // namespace Tessura
