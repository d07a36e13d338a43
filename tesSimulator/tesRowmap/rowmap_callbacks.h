#pragma once
// Callback types of the integrator. Every argument is passed by address, as a
// numerical library routine receives it; realParam and intParam are handed on
// unchanged from the caller.

namespace tes {

// Writes f(t, y) into f.
using RowmapRhs = void (*)(const int* n, const double* t, const double* y, double* f,
                           const double* realParam, const int* intParam);
// Writes J(t, y)·v into z, J being the Jacobian of f with respect to y.
using RowmapJacv = void (*)(const int* n, const double* t, const double* y, const double* v, double* z,
                            const double* realParam, const int* intParam);
// Writes ∂f/∂t at (t, y) into ft.
using RowmapDfdt = void (*)(const int* n, const double* t, const double* y, double* ft,
                            const double* realParam, const int* intParam);
// Called after every accepted step; a negative *stop ends the integration.
// work is a scratch vector of n entries the routine may use (for dense output).
using RowmapSolout = void (*)(const int* n, const double* tOld, const double* t, const double* yOld,
                              const double* y, const double* fOld, const double* f, double* work, int* stop,
                              const double* realParam, const int* intParam);

}  // namespace tes
