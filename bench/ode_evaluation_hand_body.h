// The hand-written stencils. No include guard: included once per
// instruction set by a file that sets its target options and defines
// TES_HAND_NAMESPACE, TES_HAND_STENCILS (the table's name) and
// TES_HAND_NAME.

namespace tes::bench {
namespace TES_HAND_NAMESPACE {
namespace {

constexpr double kFastDiffusion = 1e-11 / (1e-6 * 1e-6);
constexpr double kSlowDiffusion = 1e-12 / (1e-6 * 1e-6);
constexpr double kRate[kHandSpecies] = {kFastDiffusion, kFastDiffusion, kSlowDiffusion, kSlowDiffusion,
                                        kFastDiffusion};

// --- species by species ---

// out = rate · (sum over the face neighbours of x − x) along one row of e
// cells; a missing neighbour row is the row itself (no flux).
inline void diffuseSpeciesRow(const double* row, const double* south, const double* north, const double* below,
                              const double* above, double rate, int e, double* o) {
  auto at = [&](int i, double west, double east) {
    const double c = row[i];
    return rate * ((south[i] - c) + (north[i] - c) + (below[i] - c) + (above[i] - c) + (west - c) + (east - c));
  };
  o[0] = at(0, row[0], e > 1 ? row[1] : row[0]);
#pragma omp simd
  for (int i = 1; i < e - 1; ++i) o[i] = at(i, row[i - 1], row[i + 1]);
  if (e > 1) o[e - 1] = at(e - 1, row[e - 2], row[e - 1]);
}

// Row by row, all five species, then react(first cell, count) adds the
// row's reactions while its diffusion terms are in cache.
template <class React>
void sweepSpecies(int e, const double* x, double* out, React react) {
  const int cells = e * e * e;
  for (int z = 0; z < e; ++z)
    for (int y = 0; y < e; ++y) {
      const int base = e * (y + e * z);
      const int south = y > 0 ? -e : 0, north = y < e - 1 ? e : 0;
      const int below = z > 0 ? -e * e : 0, above = z < e - 1 ? e * e : 0;
      for (int s = 0; s < kHandSpecies; ++s) {
        const double* row = x + s * cells + base;
        diffuseSpeciesRow(row, row + south, row + north, row + below, row + above, kRate[s], e,
                          out + s * cells + base);
      }
      react(base, e);
    }
}

void speciesMajorRhs(int edge, const double* y, double* f) {
  const int cells = edge * edge * edge;
  sweepSpecies(edge, y, f, [&](int base, int count) {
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

void speciesMajorJacv(int edge, const double* y, const double* v, double* out) {
  const int cells = edge * edge * edge;
  sweepSpecies(edge, v, out, [&](int base, int count) {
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

// --- cube by cube ---

// A row of cubes along x is one contiguous row of 5·edge values whose west
// and east neighbours lie 5 values away, so its diffusion is one
// branch-free loop over values (rates repeating with the species); the
// first and last cube, whose west resp. east neighbour may be missing, are
// done apart. The operations and their order per value are those of the
// species-major functions, so both give the same numbers.
inline void diffuseCubeRow(int edge, const double* rate, const double* row, const double* south, const double* north,
                           const double* below, const double* above, double* o) {
  const int n = kHandSpecies * edge;
  auto at = [&](int j, double west, double east) {
    const double c = row[j];
    return rate[j] * ((south[j] - c) + (north[j] - c) + (below[j] - c) + (above[j] - c) + (west - c) + (east - c));
  };
  if (edge == 1) {
    for (int j = 0; j < n; ++j) o[j] = at(j, row[j], row[j]);
    return;
  }
  for (int j = 0; j < kHandSpecies; ++j) o[j] = at(j, row[j], row[j + kHandSpecies]);
#pragma omp simd
  for (int j = kHandSpecies; j < n - kHandSpecies; ++j) o[j] = at(j, row[j - kHandSpecies], row[j + kHandSpecies]);
  for (int j = n - kHandSpecies; j < n; ++j) o[j] = at(j, row[j - kHandSpecies], row[j]);
}

// Row by row: the diffusion of x into out, then react(first value, cubes)
// adds the row's reactions.
template <typename React>
void sweepCubes(int e, const double* rate, const double* x, double* out, React react) {
  const std::ptrdiff_t rowLength = static_cast<std::ptrdiff_t>(kHandSpecies) * e;
  for (int z = 0; z < e; ++z)
    for (int yy = 0; yy < e; ++yy) {
      const std::ptrdiff_t base = rowLength * (yy + static_cast<std::ptrdiff_t>(e) * z);
      const std::ptrdiff_t south = yy > 0 ? -rowLength : 0, north = yy < e - 1 ? rowLength : 0;
      const std::ptrdiff_t below = z > 0 ? -rowLength * e : 0, above = z < e - 1 ? rowLength * e : 0;
      const double* row = x + base;
      diffuseCubeRow(e, rate, row, row + south, row + north, row + below, row + above, out + base);
      react(base, e);
    }
}

void cubeMajorRhs(int edge, const double* rate, const double* y, double* f) {
  sweepCubes(edge, rate, y, f, [&](std::ptrdiff_t base, int count) {
    const double* yc = y + base;
    double* o = f + base;
    for (int i = 0; i < count; ++i, yc += kHandSpecies, o += kHandSpecies) {
      const double a = yc[0], b = yc[1], c = yc[2], c2 = yc[3], b2 = yc[4];
      const double r1 = 1e6 * a * b - 0.1 * c;
      const double r2 = 0.05 * c;
      const double r3 = 0.01 * c2;
      const double r4 = 1e3 * b - 1e3 * b2;
      o[0] += -r1 + r3;
      o[1] += -r1 + r3 - r4;
      o[2] += r1 - r2;
      o[3] += r2 - r3;
      o[4] += r4;
    }
  });
}

void cubeMajorJacv(int edge, const double* rate, const double* y, const double* v, double* z) {
  sweepCubes(edge, rate, v, z, [&](std::ptrdiff_t base, int count) {
    const double* yc = y + base;
    const double* vc = v + base;
    double* o = z + base;
    for (int i = 0; i < count; ++i, yc += kHandSpecies, vc += kHandSpecies, o += kHandSpecies) {
      const double r1 = 1e6 * (vc[0] * yc[1] + yc[0] * vc[1]) - 0.1 * vc[2];
      const double r2 = 0.05 * vc[2];
      const double r3 = 0.01 * vc[3];
      const double r4 = 1e3 * vc[1] - 1e3 * vc[4];
      o[0] += -r1 + r3;
      o[1] += -r1 + r3 - r4;
      o[2] += r1 - r2;
      o[3] += r2 - r3;
      o[4] += r4;
    }
  });
}

}  // namespace
}  // namespace TES_HAND_NAMESPACE

const HandStencils TES_HAND_STENCILS = {TES_HAND_NAME, &TES_HAND_NAMESPACE::speciesMajorRhs,
                                        &TES_HAND_NAMESPACE::speciesMajorJacv, &TES_HAND_NAMESPACE::cubeMajorRhs,
                                        &TES_HAND_NAMESPACE::cubeMajorJacv};

}  // namespace tes::bench
