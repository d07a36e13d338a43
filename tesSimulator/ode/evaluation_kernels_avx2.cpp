// The evaluation loops for processors with AVX2: four doubles per register.
// Only the loops below are built for it (the headers before keep the
// build's own target), so nothing of this file runs before the processor
// is known to have AVX2. FMA is not enabled: a fused multiply-add rounds
// once where the other sets round twice. The file is also built with
// -ffp-contract=off, so that no product and sum are ever fused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "tesSimulator/ode/evaluation_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define TES_KERNEL_NAMESPACE evaluation_kernels_avx2
#define TES_KERNEL_LANES 4
#define TES_VECTOR_RUNS true
#define TES_KERNEL_NAME "AVX2"
#include "tesSimulator/ode/evaluation_kernels_body.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC pop_options
#endif
