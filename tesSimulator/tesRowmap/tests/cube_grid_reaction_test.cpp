// The stencil test system's right-hand side and J·v, which run on the
// integrator's worker team in pieces of rows: against a plain cell-by-cell
// evaluation and a central difference, and the same bits on any number of
// threads.
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"
#include "tesSimulator/tesRowmap/worker_team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tes {
namespace {

using test::CubeGridReaction;

// Every pass on the team with `threads` threads at most, whatever the judge
// would choose; the defaults come back at the end of the scope.
class TeamOf {
 public:
  explicit TeamOf(int threads) {
    rowmapkernels::setThreadLimit(threads);
    rowmapkernels::setTeamAlways(threads > 1);
  }
  ~TeamOf() {
    rowmapkernels::setTeamAlways(false);
    rowmapkernels::setThreadLimit(0);
  }
};

// Positive concentrations near 1e-6 M, different in every entry, so every
// reaction and every face difference is non-zero.
std::vector<double> state(int n, double seed) {
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) y[i] = 1e-6 * (1.0 + 0.5 * std::sin(0.37 * (i + 1) + seed));
  return y;
}

// f of one cube at a time with its neighbours found from its coordinates.
std::vector<double> plainRhs(int edge, const std::vector<double>& y) {
  const int cells = edge * edge * edge;
  const double fast = 1e-11 / 1e-12, slow = 1e-12 / 1e-12;
  const double rate[5] = {fast, fast, slow, slow, fast};
  std::vector<double> f(y.size(), 0.0);
  for (int z = 0; z < edge; ++z)
    for (int yy = 0; yy < edge; ++yy)
      for (int x = 0; x < edge; ++x) {
        const int cell = x + edge * (yy + edge * z);
        for (int s = 0; s < 5; ++s) {
          const double* c = y.data() + s * cells;
          double sum = 0.0;
          auto face = [&](int dx, int dy, int dz) {
            const int nx = x + dx, ny = yy + dy, nz = z + dz;
            if (nx < 0 || ny < 0 || nz < 0 || nx >= edge || ny >= edge || nz >= edge) return;  // no flux
            sum += c[nx + edge * (ny + edge * nz)] - c[cell];
          };
          face(-1, 0, 0), face(1, 0, 0), face(0, -1, 0), face(0, 1, 0), face(0, 0, -1), face(0, 0, 1);
          f[s * cells + cell] = rate[s] * sum;
        }
        const double a = y[cell], b = y[cells + cell], c = y[2 * cells + cell], c2 = y[3 * cells + cell],
                     b2 = y[4 * cells + cell];
        const double r1 = 1e6 * a * b - 0.1 * c, r2 = 0.05 * c, r3 = 0.01 * c2, r4 = 1e3 * b - 1e3 * b2;
        f[cell] += -r1 + r3;
        f[cells + cell] += -r1 + r3 - r4;
        f[2 * cells + cell] += r1 - r2;
        f[3 * cells + cell] += r2 - r3;
        f[4 * cells + cell] += r4;
      }
  return f;
}

double largestMagnitude(const std::vector<double>& a) {
  double m = 0.0;
  for (double x : a) m = std::max(m, std::fabs(x));
  return m;
}

// Edges of one piece, of pieces that end with a partial one, and of pieces of
// whole planes (40: the benchmark's grid).
constexpr int kEdges[] = {6, 36, 40};

TEST(CubeGridReaction, EvaluationsInPiecesOfRowsMatchPlainFormulas) {
  EXPECT_EQ(CubeGridReaction(6).pieceCount(), 1);
  EXPECT_GT(CubeGridReaction(36).pieceCount() * CubeGridReaction(36).rowsPerPiece(), 36 * 36);
  for (int edge : kEdges) {
    SCOPED_TRACE(testing::Message() << "edge " << edge);
    const CubeGridReaction grid(edge);
    const int n = grid.size();
    const std::vector<double> y = state(n, 1.0), v = state(n, 2.0);
    const TeamOf team(4);

    // Every cube, the first and last rows of each piece included, against
    // its own plain sum.
    std::vector<double> f(n, -1.0);
    grid.rhs(y.data(), f.data());
    const std::vector<double> expected = plainRhs(edge, y);
    const double scale = largestMagnitude(expected);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(f[i], expected[i], 1e-13 * scale) << "entry " << i;

    // f is quadratic in y, so a central difference is J·v up to rounding.
    const double step = 1e-3;
    std::vector<double> up(n), down(n), fUp(n), fDown(n), jv(n, -1.0);
    for (int i = 0; i < n; ++i) up[i] = y[i] + step * v[i], down[i] = y[i] - step * v[i];
    grid.rhs(up.data(), fUp.data());
    grid.rhs(down.data(), fDown.data());
    grid.jacv(y.data(), v.data(), jv.data());
    const double jvScale = largestMagnitude(jv);
    for (int i = 0; i < n; ++i)
      ASSERT_NEAR(jv[i], (fUp[i] - fDown[i]) / (2.0 * step), 1e-9 * jvScale) << "entry " << i;
  }
}

TEST(CubeGridReaction, EvaluationsAreTheSameBitsOnOneToFourThreads) {
  for (int edge : kEdges) {
    const CubeGridReaction grid(edge);
    const int n = grid.size();
    const std::vector<double> y = state(n, 3.0), v = state(n, 4.0);
    std::vector<double> f1(n), jv1(n);
    {
      const TeamOf one(1);
      grid.rhs(y.data(), f1.data());
      grid.jacv(y.data(), v.data(), jv1.data());
    }
    for (int threads = 2; threads <= 4; ++threads) {
      SCOPED_TRACE(testing::Message() << "edge " << edge << ", " << threads << " threads");
      const TeamOf team(threads);
      std::vector<double> f(n, -1.0), jv(n, -1.0);
      // Several passes, so workers that wake late for one pass are covered.
      for (int pass = 0; pass < 3; ++pass) {
        grid.rhs(y.data(), f.data());
        grid.jacv(y.data(), v.data(), jv.data());
        EXPECT_TRUE(f == f1);
        EXPECT_TRUE(jv == jv1);
      }
    }
  }
}

}  // namespace
}  // namespace tes
