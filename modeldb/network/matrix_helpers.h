#pragma once

#include <vector>

// Dense n x n matrices of doubles in row-major order: element (r, c) at r*n + c.

// out = P * diag(d) * P^T, into the caller's n x n array.
void matrixFromEigen(double* out, const double* P, const double* d, int n);
// A * B.
std::vector<double> matrixProduct(const double* A, const double* B, int n);
// y = A * x, into the caller's array of n.
void matrixVectorProduct(double* y, const double* A, const double* x, int n);
// Eigenvalues d (unsorted) and eigenvectors v (column p belongs to d[p]) of
// the symmetric matrix a by cyclic Jacobi rotations; *nrot counts the
// rotations. Reads the diagonal and the strict upper triangle of a and
// overwrites that triangle. Stops after 50 sweeps, converged or not.
void jacobiEigen(double* a, int n, double* d, double* v, int* nrot);
