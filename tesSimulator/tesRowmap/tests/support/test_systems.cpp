#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

#include <algorithm>

namespace tes::test {

void robertsonRhs(const int*, const double*, const double* y, double* f, const double*, const int*) {
  f[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  f[2] = 3e7 * y[1] * y[1];
  f[1] = -f[0] - f[2];
}

void robertsonJacv(const int*, const double*, const double* y, const double* v, double* z, const double*,
                   const int*) {
  z[0] = -0.04 * v[0] + 1e4 * (y[2] * v[1] + y[1] * v[2]);
  z[2] = 6e7 * y[1] * v[1];
  z[1] = -z[0] - z[2];
}

namespace {

const CubeGridReaction* currentGrid = nullptr;

constexpr double kEdgeLength = 1e-6;          // m
constexpr double kCubeVolumeLitres = 1e-15;   // (1e-6 m)³ in litres
constexpr double kFastDiffusion = 1e-11 / (kEdgeLength * kEdgeLength);
constexpr double kSlowDiffusion = 1e-12 / (kEdgeLength * kEdgeLength);
constexpr double kRate[CubeGridReaction::kSpeciesCount] = {kFastDiffusion, kFastDiffusion, kSlowDiffusion,
                                                           kSlowDiffusion, kFastDiffusion};

}  // namespace

CubeGridReaction::CubeGridReaction(int edge) : edge_(edge), cells_(edge * edge * edge) {}

std::vector<double> CubeGridReaction::initialState() const {
  std::vector<double> y(size(), 0.0);
  for (int z = 0; z < edge_; ++z)
    for (int yy = 0; yy < edge_; ++yy)
      for (int x = 0; x < edge_; ++x) {
        const int cell = x + edge_ * (yy + edge_ * z);
        y[(2 * x < edge_ ? A : B) * cells_ + cell] = 1e-6;
      }
  return y;
}

double CubeGridReaction::total(const std::vector<double>& y, Species species) const {
  double sum = 0.0;
  for (int i = 0; i < cells_; ++i) sum += y[species * cells_ + i];
  return sum * kCubeVolumeLitres;
}

namespace {

// out = rate · (sum over the face neighbours of x − x) along one row of e cells.
// A missing neighbour row is the row itself: its difference is zero (no flux).
inline void diffuseRow(const double* row, const double* south, const double* north, const double* below,
                       const double* above, double rate, int e, double* o) {
  auto at = [&](int i, double west, double east) {
    const double c = row[i];
    return rate * ((south[i] - c) + (north[i] - c) + (below[i] - c) + (above[i] - c) + (west - c) + (east - c));
  };
  // The row's ends apart, so the inner loop has no branch and vectorises.
  o[0] = at(0, row[0], e > 1 ? row[1] : row[0]);
#pragma omp simd
  for (int i = 1; i < e - 1; ++i) o[i] = at(i, row[i - 1], row[i + 1]);
  if (e > 1) o[e - 1] = at(e - 1, row[e - 2], row[e - 1]);
}

}  // namespace

int CubeGridReaction::rowsPerPiece() const {
  return std::max(1, tes::rowmapkernels::kPiece / (kSpeciesCount * edge_));
}

int CubeGridReaction::pieceCount() const {
  const int rows = edge_ * edge_;
  return (rows + rowsPerPiece() - 1) / rowsPerPiece();
}

template <class RowReaction>
void CubeGridReaction::sweep(const double* x, double* out, RowReaction react) const {
  // Pieces of whole rows of cells: a piece writes the five species of its own
  // cells only and reads the rest, so any thread may take it and every entry
  // gets the same operations as on one thread.
  struct Context {
    const CubeGridReaction& grid;
    const double* x;
    double* out;
    RowReaction& react;
  } context{*this, x, out, react};
  tes::rowmapkernels::runPieces(
      pieceCount(),
      [](void* c, int p) {
        const Context& self = *static_cast<const Context*>(c);
        const int rows = self.grid.edge_ * self.grid.edge_, perPiece = self.grid.rowsPerPiece();
        self.grid.sweepRows(p * perPiece, std::min(rows, (p + 1) * perPiece), self.x, self.out, self.react);
      },
      &context);
}

template <class RowReaction>
void CubeGridReaction::sweepRows(int firstRow, int endRow, const double* x, double* out, RowReaction& react) const {
  // Row by row, all five species, then the reactions of that row while its
  // diffusion terms are still in cache: one pass over memory per call.
  const int e = edge_;
  for (int r = firstRow; r < endRow; ++r) {
    const int y = r % e, z = r / e;
    const int base = e * r;
    const int south = y > 0 ? -e : 0, north = y < e - 1 ? e : 0;
    const int below = z > 0 ? -e * e : 0, above = z < e - 1 ? e * e : 0;
    for (int s = 0; s < kSpeciesCount; ++s) {
      const double* row = x + s * cells_ + base;
      diffuseRow(row, row + south, row + north, row + below, row + above, kRate[s], e, out + s * cells_ + base);
    }
    react(base, e);
  }
}

void CubeGridReaction::rhs(const double* y, double* f) const {
  const int cells = cells_;
  sweep(y, f, [&](int base, int count) {
    const double *a = y + base, *b = a + cells, *c = b + cells, *c2 = c + cells, *b2 = c2 + cells;
    double *fa = f + base, *fb = fa + cells, *fc = fb + cells, *fc2 = fc + cells, *fb2 = fc2 + cells;
#pragma omp simd
    for (int i = 0; i < count; ++i) {
      const double r1 = 1e6 * a[i] * b[i] - 0.1 * c[i];
      const double r2 = 0.05 * c[i];
      const double r3 = 0.01 * c2[i];
      const double r4 = 1e3 * b[i] - 1e3 * b2[i];
      fa[i] += -r1 + r3;
      fb[i] += -r1 + r3 - r4;
      fc[i] += r1 - r2;
      fc2[i] += r2 - r3;
      fb2[i] += r4;
    }
  });
}

void CubeGridReaction::jacv(const double* y, const double* v, double* out) const {
  const int cells = cells_;
  sweep(v, out, [&](int base, int count) {
    const double *a = y + base, *b = a + cells;
    const double *va = v + base, *vb = va + cells, *vc = vb + cells, *vc2 = vc + cells, *vb2 = vc2 + cells;
    double *oa = out + base, *ob = oa + cells, *oc = ob + cells, *oc2 = oc + cells, *ob2 = oc2 + cells;
#pragma omp simd
    for (int i = 0; i < count; ++i) {
      const double r1 = 1e6 * (va[i] * b[i] + a[i] * vb[i]) - 0.1 * vc[i];
      const double r2 = 0.05 * vc[i];
      const double r3 = 0.01 * vc2[i];
      const double r4 = 1e3 * vb[i] - 1e3 * vb2[i];
      oa[i] += -r1 + r3;
      ob[i] += -r1 + r3 - r4;
      oc[i] += r1 - r2;
      oc2[i] += r2 - r3;
      ob2[i] += r4;
    }
  });
}

void CubeGridReaction::makeCurrent() const { currentGrid = this; }

void CubeGridReaction::rowmapRhs(const int*, const double*, const double* y, double* f, const double*, const int*) {
  currentGrid->rhs(y, f);
}

void CubeGridReaction::rowmapJacv(const int*, const double*, const double* y, const double* v, double* z,
                                  const double*, const int*) {
  currentGrid->jacv(y, v, z);
}

}  // namespace tes::test
