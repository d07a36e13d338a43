#pragma once
// Stiff test systems with analytic J·v, in the integrator's callback form.
#include <vector>

namespace tes::test {

// Robertson's chemical kinetics: three species, rates 0.04, 1e4 and 3e7.
// y1 + y2 + y3 is conserved.
void robertsonRhs(const int* n, const double* t, const double* y, double* f, const double* realParam,
                  const int* intParam);
void robertsonJacv(const int* n, const double* t, const double* y, const double* v, double* z,
                   const double* realParam, const int* intParam);

// An edge³ grid of cubes of edge 1e-6 m with no-flux boundaries and five
// species per cube (mol/l), stored species by species: A, B, C, C2, B2.
// Diffusion between face neighbours at D/h² (D = 1e-11 m²/s for A, B, B2 and
// 1e-12 for C, C2); reactions r1 = 1e6·A·B − 0.1·C, r2 = 0.05·C, r3 = 0.01·C2,
// r4 = 1e3·B − 1e3·B2 with dA = −r1 + r3, dB = −r1 + r3 − r4, dC = r1 − r2,
// dC2 = r2 − r3, dB2 = r4. A + C + C2 and B + C + C2 + B2 are conserved.
class CubeGridReaction {
 public:
  enum Species { A, B, C, C2, B2, kSpeciesCount };

  explicit CubeGridReaction(int edge);

  int size() const { return kSpeciesCount * cells_; }
  int cells() const { return cells_; }
  // A = 1e-6 M for x < edge/2, B = 1e-6 M for x >= edge/2.
  std::vector<double> initialState() const;
  // Sum of one species over all cubes, in mol.
  double total(const std::vector<double>& y, Species species) const;

  // Both run on the integrator's worker team as the simulator's compiled
  // evaluations do: in pieces of whole rows of cells, each row written by one
  // thread, so results are the same to the last bit for any thread count.
  void rhs(const double* y, double* f) const;
  void jacv(const double* y, const double* v, double* z) const;
  // The rows of cells (edge cells along x) of one piece, and the pieces.
  int rowsPerPiece() const;
  int pieceCount() const;

  // Callbacks for the grid made current with makeCurrent (the callbacks carry no user pointer).
  void makeCurrent() const;
  static void rowmapRhs(const int* n, const double* t, const double* y, double* f, const double* realParam,
                        const int* intParam);
  static void rowmapJacv(const int* n, const double* t, const double* y, const double* v, double* z,
                         const double* realParam, const int* intParam);

 private:
  // Diffusion terms of x into out, calling react(first cell, count) after each
  // row of cells so the reaction terms are added while the row is in cache.
  template <class RowReaction>
  void sweep(const double* x, double* out, RowReaction react) const;
  template <class RowReaction>
  void sweepRows(int firstRow, int endRow, const double* x, double* out, RowReaction& react) const;

  int edge_;
  int cells_;
};

}  // namespace tes::test
