#pragma once
// The hand-written stencils of the evaluation benchmark's system (see
// ode_evaluation_bench.cpp), built once for the build's baseline
// instruction set and once for AVX2 without FMA, as the compiled
// evaluation's loops are, so that each is compared with its like.

namespace tes::bench {

constexpr int kHandSpecies = 5;

struct HandStencils {
  const char* name;
  // Species by species (all cubes' A, then all B, ...), cubes numbered x
  // fastest: the operations of tes::test::CubeGridReaction, in its order.
  void (*speciesMajorRhs)(int edge, const double* y, double* f);
  void (*speciesMajorJacv)(int edge, const double* y, const double* v, double* z);
  // Cube by cube (variable 5·cube + species); `rowRate` holds the diffusion
  // rate of each of the 5·edge values of a row of cubes.
  void (*cubeMajorRhs)(int edge, const double* rowRate, const double* y, double* f);
  void (*cubeMajorJacv)(int edge, const double* rowRate, const double* y, const double* v, double* z);
};

extern const HandStencils kBaselineHand;
extern const HandStencils kAvx2Hand;

}  // namespace tes::bench
