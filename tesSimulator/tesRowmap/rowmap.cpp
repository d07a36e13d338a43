#include "tesSimulator/tesRowmap/rowmap.h"

#include "tesSimulator/tesRowmap/rowmap_format.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

#include <cblas.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace tes {

// The arguments of one call, gathered so the main loop reads them by name.
struct Rowmap::Call {
  int n;
  const int* nAddress;  // handed to the callbacks
  RowmapRhs rhs;
  bool timeDependent;
  double* t;
  double* y;
  double tEnd;
  double* h;
  const double* rtol;
  const double* atol;
  bool vectorTolerances;
  RowmapDfdt dfdt;
  bool useDfdt;
  bool differencedJacv;
  RowmapSolout solout;
  bool callSolout;
  double* work;
  const RowmapWorkLayout* layout;
  const double* realParam;
  const int* intParam;
  int* status;
};

void Rowmap::message(const std::string& line, int /*unit*/) const {
  // Every message unit writes to standard error: the messages report
  // failures, and standard output stays free of them.
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void Rowmap::evaluate(const Call& call, double time, const double* y, double* f) {
  ++counters_.rhsCalls;
  call.rhs(call.nAddress, &time, y, f, call.realParam, call.intParam);
}

std::string rowmapFailureReason(int status) {
  switch (status) {
    case kRowmapStepTooSmall:
      return "the integrator's step size became too small";
    case kRowmapTooManySteps:
      return "the integrator needed more than " + std::to_string(Rowmap::kStepLimit) + " steps";
    case kRowmapWorkTooSmall:
      return "the integrator's work space was too small";
    case kRowmapRepeatedlySingular:
      return "the matrix of the integrator's step was repeatedly singular";
    case kRowmapStoppedBySolout:
      return "the integrator was interrupted";
    case kRowmapStopRequested:
      return "the integrator was stopped on request";
    default:
      return "the integrator ended with status " + std::to_string(status);
  }
}

void Rowmap::ROWMAP(const int* n, RowmapRhs rhs, const int* timeDependent, double* t, double* y,
                    const double* tEnd, double* h, const double* rtol, const double* atol,
                    const int* vectorTolerances, RowmapJacv jacv, const int* useJacv, RowmapDfdt dfdt,
                    const int* useDfdt, RowmapSolout solout, const int* callSolout, double* work,
                    const int* lwork, int* iwork, const int* liwork, const double* realParam, const int* intParam,
                    int* status) {
  // The long vector passes run on the integrator's own workers; the BLAS is
  // kept on the calling thread. The programs link the serial library, which
  // has no threads; a threaded one, put in its place by the loader's path,
  // is held to the calling thread here: its threads each take a work buffer
  // (128 MiB), and one that did not get it, memory being short, waits for
  // it for ever, so work handed to it would never end.
  static const bool blasOnCallingThread = [] {
    openblas_set_num_threads(1);
    return true;
  }();
  (void)blasOnCallingThread;
  // iwork entries are read and written only where the given array has them.
  auto iworkEntry = [&](int entry) { return *liwork >= entry ? iwork[entry - 1] : 0; };
  l_ = iworkEntry(3) > 19 ? iworkEntry(3) : 70;
  const RowmapWorkLayout layout(*n, l_);
  if (*liwork >= 10) {
    iwork[8] = static_cast<int>(std::min<std::int64_t>(layout.minimumLwork, INT_MAX));
    iwork[9] = static_cast<int>(std::min<std::int64_t>(layout.minimumLiwork, INT_MAX));
  }
  *status = 0;
  if (*lwork < layout.minimumLwork) {
    message("Error in ROWMAP: \"lwork\"= " + rowmapInteger(*lwork, 10) + " too small. " + "Minimum is" +
                rowmapInteger(layout.minimumLwork, 10) + ".",
            iworkEntry(4) > 0 ? iworkEntry(4) : 6);
    *status = kRowmapWorkTooSmall;
  }
  if (*liwork < layout.minimumLiwork) {
    message("Error in ROWMAP: \"liwork\"=" + rowmapInteger(*liwork, 6) + " too small. " + "Minimum is" +
                rowmapInteger(layout.minimumLiwork, 6) + ".",
            iworkEntry(4) > 0 ? iworkEntry(4) : 6);
    *status = kRowmapWorkTooSmall;
  }
  if (*status == kRowmapWorkTooSmall) return;

  // Parameters outside their range take the defaults (a NaN fails every test).
  facMin_ = work[0] >= 0.01 && work[0] < 1.0 ? work[0] : 0.25;
  facMax_ = work[1] > 1.0 && work[1] <= 100.0 ? work[1] : 2.0;
  safety_ = work[2] >= 0.1 && work[2] < 1.0 ? work[2] : 0.8;
  u_ = work[3] > 1e-40 && work[3] < 1e-5 ? work[3] : 1e-16;
  kappa_ = work[4] > 0.0 ? work[4] : 0.1;
  method_ = iwork[1] >= 1 && iwork[1] <= 6 ? iwork[1] : 5;
  unit_ = iwork[3] > 0 ? iwork[3] : 6;

  Call call;
  call.n = *n;
  call.nAddress = n;
  call.rhs = rhs;
  call.timeDependent = *timeDependent != 0;
  call.t = t;
  call.y = y;
  call.tEnd = *tEnd;
  call.h = h;
  call.rtol = rtol;
  call.atol = atol;
  call.vectorTolerances = *vectorTolerances == 1;
  call.dfdt = dfdt;
  call.useDfdt = *useDfdt == 1;
  call.differencedJacv = *useJacv != 1;
  call.solout = solout;
  call.callSolout = *callSolout != 0;
  call.work = work;
  call.layout = &layout;
  call.realParam = realParam;
  call.intParam = intParam;
  call.status = status;
  RowmapProblem problem;
  problem.n = n;
  problem.rhs = rhs;
  problem.jacv = jacv;
  problem.useJacv = *useJacv == 1;
  problem.realParam = realParam;
  problem.intParam = intParam;
  const int thresholdRow = (call.timeDependent ? 1 : 0) + (method_ == 6 ? 2 : 0);
  counters_ = RowmapCounters{};
  triedBeyondNumbers_ = false;
  solver_.bind(layout, work, iwork, thresholdRow, u_, problem, counters_);

  rowmapStep(call);

  // A step size that is not a number would poison every later call that starts from it.
  if (!std::isfinite(*h)) *h = 0.0;
  iwork[4] = counters_.steps;
  iwork[5] = counters_.rejected;
  iwork[6] = counters_.rhsCalls;
  iwork[7] = counters_.jacvCalls;
}

void Rowmap::rowmapStep(Call& call) {
  const RowmapCoefficients c = rowmapCoefficients(method_);
  const int n = call.n;
  const RowmapWorkLayout& L = *call.layout;
  double* work = call.work;
  double* k1 = work + L.k[0];
  double* k2 = work + L.k[1];
  double* k3 = work + L.k[2];
  double* k4 = work + L.k[3];
  double* ft = work + L.dfdt;
  double* stageArgument = work + L.stageArgument;  // Y2, Y3, then the new solution
  double* error = work + L.error;                  // also the finite-difference argument
  double* r = work + L.stageRhs;                   // also f at the old point for solout
  double* f0 = work + L.f0;
  double* w = work + L.weights;
  double* y = call.y;
  double& t = *call.t;
  double& h = *call.h;
  const double tEnd = call.tEnd;

  evaluate(call, t, y, f0);
  *call.status = kRowmapReachedEnd;
  if (tEnd <= t) return;

  const double sqrtN = std::sqrt(static_cast<double>(n));
  const double nearEnd = static_cast<double>(1.005f);
  // The weights of a step, taken in the pass that copies an accepted solution into y.
  auto startStep = [&](const double* source) {
    rowmapkernels::forPieces(n, [&](int begin, int end) {
#pragma omp simd
      for (int i = begin; i < end; ++i) {
        const double yi = source[i];
        y[i] = yi;
        const double rt = call.vectorTolerances ? call.rtol[i] : call.rtol[0];
        const double at = call.vectorTolerances ? call.atol[i] : call.atol[0];
        w[i] = 1.0 / (std::fabs(yi) * rt + at);
      }
    });
  };
  startStep(y);
  bool firstStep = true;
  for (;;) {
    // Start of a step.
    RowmapPoint point;
    point.t = t;
    point.y = y;
    point.f0 = f0;
    // Only differenced products need ‖y‖₂/√n.
    point.ynorm = call.differencedJacv ? cblas_dnrm2(n, y, 1) / sqrtN : 0.0;
    point.scratch = error;
    if (firstStep && !(h > 0.0 && std::isfinite(h))) {
      const double rms = cblas_dnrm2(n, w, 1) / sqrtN;
      h = 0.1 * std::pow(1.0 / rms, 0.25);
    }
    firstStep = false;
    bool last = false;
    if (t + nearEnd * h >= tEnd) {
      h = tEnd - t;
      last = true;
    }
    if (call.timeDependent) {
      if (call.useDfdt) {
        call.dfdt(call.nAddress, &t, y, ft, call.realParam, call.intParam);
      } else {
        const double delta = std::sqrt(u_ * std::max(std::fabs(t), 1e-5));
        evaluate(call, t + delta, y, ft);
        rowmapkernels::forPieces(n, [&](int begin, int end) {
#pragma omp simd
          for (int i = begin; i < end; ++i) ft[i] = (ft[i] - f0[i]) / delta;
        });
      }
    }

    int singularInRow = 0;
    for (;;) {
      // Step attempt.
      const double hgi = 1.0 / (h * c.gamma);
      const double tolerance = kappa_ / h;
      solver_.reset();
      if (stopRequest_ != nullptr && stopRequest_->load(std::memory_order_relaxed)) {
        *call.status = kRowmapStopRequested;
        return;
      }
      if (counters_.steps == kStepLimit) {
        message("Exit of ROWMAP at t=" + rowmapTime(t), unit_);
        *call.status = kRowmapTooManySteps;
        message("More than " + rowmapInteger(kStepLimit, 7) + " steps needed.", unit_);
        return;
      }
      ++counters_.steps;

      // r = hgi·(f + Σ coupling·k) of a stage, in one pass with the sums the
      // stage solver needs of it; with a time derivative added afterwards, the
      // solver takes them itself.
      rowmapkernels::StageRhsSums sums;
      auto formRhs = [&](int stage, const double* f, int count, const double* const* ks, const double* coupling)
          -> const rowmapkernels::StageRhsSums* {
        sums = rowmapkernels::formStageRhs(n, hgi, f, count, ks, coupling, solver_.firstBasisVector(), r);
        if (!call.timeDependent) return &sums;
        cblas_daxpy(n, h * hgi * c.gammaStage[stage - 1], ft, 1, r, 1);
        return nullptr;
      };
      double stageTime = t;
      int stageStatus = 0;
      // Stage 1: r = hgi·f0.
      const rowmapkernels::StageRhsSums* sums1 = formRhs(1, f0, 0, nullptr, nullptr);
      stageStatus = solver_.rowmapStageSolve(1, r, k1, tolerance, hgi, work + L.coordinates[0], w, point, 0, nullptr,
                                             nullptr, sums1);
      // Stage 2.
      if (stageStatus == 0) {
        const double a = h * c.a21;
        rowmapkernels::forPieces(n, [&](int begin, int end) {
#pragma omp simd
          for (int i = begin; i < end; ++i) stageArgument[i] = y[i] + a * k1[i];
        });
        stageTime = t + c.alpha2 * h;
        evaluate(call, stageTime, stageArgument, r);
        // r = hgi·(f2 + c21·k1); then k2 = k2 − c21·k1, in the pass that forms k2.
        const double* earlier[1] = {k1};
        const double coupling2[1] = {c.c21};
        const rowmapkernels::StageRhsSums* sums2 = formRhs(2, r, 1, earlier, coupling2);
        stageStatus = solver_.rowmapStageSolve(2, r, k2, tolerance, hgi, work + L.coordinates[1], w, point, 1, earlier,
                                               coupling2, sums2);
      }
      // Stage 3; f3 is kept in k4, which stage 4 writes only after it has used f3.
      double* f3 = k4;
      if (stageStatus == 0) {
        const double a1 = h * c.a31, a2 = h * c.a32;
        rowmapkernels::forPieces(n, [&](int begin, int end) {
#pragma omp simd
          for (int i = begin; i < end; ++i) stageArgument[i] = y[i] + a1 * k1[i] + a2 * k2[i];
        });
        stageTime = t + c.alpha3 * h;
        evaluate(call, stageTime, stageArgument, f3);
        // r = hgi·(f3 + c31·k1 + c32·k2); then k3 = k3 − (c31·k1 + c32·k2).
        const double* earlier[2] = {k1, k2};
        const double coupling3[2] = {c.c31, c.c32};
        const rowmapkernels::StageRhsSums* sums3 = formRhs(3, f3, 2, earlier, coupling3);
        stageStatus = solver_.rowmapStageSolve(3, r, k3, tolerance, hgi, work + L.coordinates[2], w, point, 2, earlier,
                                               coupling3, sums3);
      }
      // Stage 4.
      if (stageStatus == 0) {
        // r = hgi·(f3 + c41·k1 + c42·k2 + c43·k3); then k4 = k4 − (c41·k1 + c42·k2 + c43·k3).
        const double* earlier[3] = {k1, k2, k3};
        const double coupling4[3] = {c.c41, c.c42, c.c43};
        const rowmapkernels::StageRhsSums* sums4 = formRhs(4, f3, 3, earlier, coupling4);
        stageStatus = solver_.rowmapStageSolve(4, r, k4, tolerance, hgi, work + L.coordinates[3], w, point, 3, earlier,
                                               coupling4, sums4);
      }

      if (stageStatus != 0) {
        ++singularInRow;
        message("Warning: Matrix is singular.", unit_);
        if (singularInRow == 3) {
          message("Exit of ROWMAP at t=" + rowmapTime(stageTime), unit_);
          message("Matrix is repeatedly singular", unit_);
          *call.status = kRowmapRepeatedlySingular;
          return;
        }
        ++counters_.rejected;
        h *= 0.5;
        last = false;  // the halved step no longer reaches tEnd
        continue;
      }

      // New solution, error estimate and step-size proposal.
      double* yNew = stageArgument;
      const double hb[4] = {h * c.b[0], h * c.b[1], h * c.b[2], h * c.b[3]};
      const double he[4] = {h * c.e[0], h * c.e[1], h * c.e[2], h * c.e[3]};
      double sum = 0.0;
      rowmapkernels::sumOverPieces<1>(n, &sum, [&](int begin, int end, double* pieceSum) {
        double s = 0.0;
#pragma omp simd reduction(+ : s)
        for (int i = begin; i < end; ++i) {
          yNew[i] = y[i] + hb[0] * k1[i] + hb[1] * k2[i] + hb[2] * k3[i] + hb[3] * k4[i];
          const double e = he[0] * k1[i] + he[1] * k2[i] + he[2] * k3[i] + he[3] * k4[i];
          error[i] = e;
          const double we = e * w[i];
          s += we * we;
        }
        *pieceSum = s;
      });
      const double err = std::sqrt(sum / n);
      const bool finiteError = std::isfinite(err);
      // Rare: only a step whose error norm is not finite looks for why. A step
      // too small for 1/h to be a number fails by its size, whatever its values.
      if (!finiteError && std::isfinite(hgi)) {
        const auto finite = [](double v) { return std::isfinite(v); };
        if (!std::all_of(yNew, yNew + n, finite) || !std::all_of(error, error + n, finite))
          triedBeyondNumbers_ = true;
      }
      double fac = finiteError ? safety_ * std::pow(1.0 / err, 0.25) : facMin_;
      fac = std::min(facMax_, std::max(facMin_, fac));
      const double hNew = fac * h;
      // Weighed against the end of the call too: a call from 0 (the
      // simulator starts every pass there) would otherwise shrink its step
      // through the denormals to nothing before it gave up.
      if (0.1 * hNew <= std::max(std::fabs(t), std::fabs(tEnd)) * u_) {
        message("Exit of ROWMAP at t=" + rowmapTime(t), unit_);
        *call.status = kRowmapStepTooSmall;
        message("Step size too small.", unit_);
        return;
      }
      if (err >= 1.0 || !finiteError) {
        ++counters_.rejected;
        h = hNew;
        last = false;
        singularInRow = 0;
        continue;
      }

      // Accepted.
      triedBeyondNumbers_ = false;
      const double tOld = t;
      // The last step lands exactly on tEnd, not on tOld + (tEnd − tOld).
      t = last ? tEnd : t + h;
      if (call.callSolout) cblas_dcopy(n, f0, 1, r, 1);
      evaluate(call, t, yNew, f0);
      int stop = 0;
      if (call.callSolout) {
        call.solout(call.nAddress, &tOld, &t, y, yNew, r, f0, work + L.soloutWork, &stop, call.realParam,
                    call.intParam);
      }
      const bool finished = stop < 0 || t >= tEnd || last;
      if (finished) {
        cblas_dcopy(n, yNew, 1, y, 1);
      } else {
        startStep(yNew);
      }
      if (stop < 0) {
        *call.status = kRowmapStoppedBySolout;
        message("Exit of ROWMAP at t=" + rowmapTime(t), 6);
        message("Computation interrupted by \"solout\".", 6);
        return;
      }
      h = hNew;
      if (t >= tEnd || last) return;
      break;
    }
  }
}

void rowmapDenseOutput(const int* n, const double* thetaT, const double* tOld, const double* tNew,
                       const double* yOld, const double* yNew, const double* fOld, const double* fNew, double* out) {
  const double s = *tNew - *tOld;
  const double theta = (*thetaT - *tOld) / s;
  const double m = (3.0 - 2.0 * theta) * theta * theta;
  const double oldSlope = (theta - 1.0) * (theta - 1.0) * theta * s;
  const double newSlope = (theta - 1.0) * theta * theta * s;
  for (int i = 0; i < *n; ++i) {
    out[i] = (1.0 - m) * yOld[i] + m * yNew[i] + oldSlope * fOld[i] + newSlope * fNew[i];
  }
}

}  // namespace tes
