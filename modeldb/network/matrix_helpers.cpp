/*
 * Builds, multiplies and diagonalises square matrices held in flat row-major arrays. jacobiEigen
 * splits a symmetric matrix into eigenvalues and eigenvector columns, and matrixFromEigen joins
 * factors of that same layout into a matrix again. The functions share no state, and all but
 * matrixProduct write into arrays of the caller. A size of zero or less is taken as 0, so the
 * loops do not run.
 */
#include "modeldb/network/matrix_helpers.h"

#include <cmath>
#include <cstddef>

namespace {
// Sizes are taken in std::size_t so that n * n cannot overflow an int.
std::size_t side(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

// P and d are read again for later elements after the first ones are stored, so out must not
// overlap them.
void matrixFromEigen(double* out, const double* P, const double* d, int n) {
  const std::size_t m = side(n);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < m; ++k) sum += d[k] * P[i * m + k] * P[j * m + k];
      out[j * m + i] = sum;
    }
  }
}

std::vector<double> matrixProduct(const double* A, const double* B, int n) {
  const std::size_t m = side(n);
  std::vector<double> C(m * m, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t i = 0; i < m; ++i) {
      double sum = 0.0;
      for (std::size_t k = 0; k < m; ++k) sum += A[j * m + k] * B[k * m + i];
      C[j * m + i] = sum;
    }
  }
  return C;
}

// y must not overlap x: y[0] is written before x is read for the next row.
void matrixVectorProduct(double* y, const double* A, const double* x, int n) {
  const std::size_t m = side(n);
  for (std::size_t i = 0; i < m; ++i) {
    double sum = 0.0;
    for (std::size_t k = 0; k < m; ++k) sum += A[i * m + k] * x[k];
    y[i] = sum;
  }
}

void jacobiEigen(double* a, int n, double* d, double* v, int* nrot) {
  const std::size_t m = side(n);
  std::vector<double> b(m);  // eigenvalues at the start of the sweep
  std::vector<double> z(m);  // their changes during the sweep
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < m; ++j) v[i * m + j] = i == j ? 1.0 : 0.0;
    b[i] = d[i] = a[i * m + i];
    z[i] = 0.0;
  }
  *nrot = 0;

  // Applies the rotation to one pair of elements.
  auto rotate = [](double& g, double& h, double s, double tau) {
    const double gOld = g;
    const double hOld = h;
    g = gOld - s * (hOld + gOld * tau);
    h = hOld + s * (gOld - hOld * tau);
  };

  for (int sweep = 0; sweep < 50; ++sweep) {
    double sm = 0.0;
    for (std::size_t p = 0; p + 1 < m; ++p) {
      for (std::size_t q = p + 1; q < m; ++q) sm += std::fabs(a[p * m + q]);
    }
    if (sm == 0.0) return;
    // The first four sweeps rotate only the larger elements: m = 3 and sm = 0.9 give a limit of
    // 0.2 * 0.9 / 9 = 0.02.
    const double tresh = sweep < 4 ? 0.2 * sm / (static_cast<double>(m) * static_cast<double>(m)) : 0.0;

    for (std::size_t p = 0; p + 1 < m; ++p) {
      for (std::size_t q = p + 1; q < m; ++q) {
        double& apq = a[p * m + q];
        const double g = 100.0 * std::fabs(apq);
        // Late in the run an element too small to change either diagonal
        // value is simply dropped.
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
          apq = 0.0;
          continue;
        }
        // With a limit of 0 this still skips elements that are exactly zero, by which theta would
        // be divided.
        if (!(std::fabs(apq) > tresh)) continue;

        double h = d[q] - d[p];
        double t = 0.0;
        if (std::fabs(h) + g == std::fabs(h)) {
          t = apq / h;
        } else {
          // Takes the smaller root of t * t + 2 * theta * t = 1, which keeps the angle within 45
          // degrees. For d[p] = d[q] = 2 and apq = 1, theta is 0 and t is 1, and the diagonal
          // becomes 1 and 3.
          const double theta = 0.5 * h / apq;
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double tau = s / (1.0 + c);
        h = t * apq;
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        apq = 0.0;
        // Splitting j at p and q keeps each access in the strict upper triangle, the only half
        // that is kept up to date.
        for (std::size_t j = 0; j < p; ++j) rotate(a[j * m + p], a[j * m + q], s, tau);
        for (std::size_t j = p + 1; j < q; ++j) rotate(a[p * m + j], a[j * m + q], s, tau);
        for (std::size_t j = q + 1; j < m; ++j) rotate(a[p * m + j], a[q * m + j], s, tau);
        for (std::size_t j = 0; j < m; ++j) rotate(v[j * m + p], v[j * m + q], s, tau);
        ++*nrot;
      }
    }
    // Restarting d from the summed changes keeps rounding errors of the single updates from piling
    // up.
    for (std::size_t i = 0; i < m; ++i) {
      b[i] += z[i];
      d[i] = b[i];
      z[i] = 0.0;
    }
  }
}
