// The evaluation loops for the instruction set the whole build targets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "tesSimulator/ode/evaluation_kernels.h"

#define TES_KERNEL_NAMESPACE evaluation_kernels_baseline
#define TES_KERNEL_LANES 2
#define TES_VECTOR_RUNS false
#define TES_KERNEL_NAME "baseline"
#include "tesSimulator/ode/evaluation_kernels_body.h"
