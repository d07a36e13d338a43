#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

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

void CubeGridReaction::diffuse(const double* x, double rate, double* out) const {
  const int e = edge_;
  for (int z = 0; z < e; ++z) {
    for (int y = 0; y < e; ++y) {
      const int base = e * (y + e * z);
      const double* row = x + base;
      // A missing neighbour row is the row itself: its difference is zero (no flux).
      const double* south = y > 0 ? row - e : row;
      const double* north = y < e - 1 ? row + e : row;
      const double* below = z > 0 ? row - e * e : row;
      const double* above = z < e - 1 ? row + e * e : row;
      double* o = out + base;
      auto at = [&](int i, double west, double east) {
        const double c = row[i];
        o[i] = rate * ((south[i] - c) + (north[i] - c) + (below[i] - c) + (above[i] - c) + (west - c) + (east - c));
      };
      // The row's ends apart, so the inner loop has no branch and vectorises.
      at(0, row[0], e > 1 ? row[1] : row[0]);
      for (int i = 1; i < e - 1; ++i) at(i, row[i - 1], row[i + 1]);
      if (e > 1) at(e - 1, row[e - 2], row[e - 1]);
    }
  }
}

void CubeGridReaction::rhs(const double* y, double* f) const {
  for (int s = 0; s < kSpeciesCount; ++s) diffuse(y + s * cells_, kRate[s], f + s * cells_);
  const double *a = y, *b = y + cells_, *c = y + 2 * cells_, *c2 = y + 3 * cells_, *b2 = y + 4 * cells_;
  double *fa = f, *fb = f + cells_, *fc = f + 2 * cells_, *fc2 = f + 3 * cells_, *fb2 = f + 4 * cells_;
  for (int i = 0; i < cells_; ++i) {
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
}

void CubeGridReaction::jacv(const double* y, const double* v, double* out) const {
  for (int s = 0; s < kSpeciesCount; ++s) diffuse(v + s * cells_, kRate[s], out + s * cells_);
  const double *a = y, *b = y + cells_;
  const double *va = v, *vb = v + cells_, *vc = v + 2 * cells_, *vc2 = v + 3 * cells_, *vb2 = v + 4 * cells_;
  double *oa = out, *ob = out + cells_, *oc = out + 2 * cells_, *oc2 = out + 3 * cells_, *ob2 = out + 4 * cells_;
  for (int i = 0; i < cells_; ++i) {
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
