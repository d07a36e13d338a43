// The hand-written stencils for AVX2 without FMA, as the compiled
// evaluation's own AVX2 loops are built.
#include <cstddef>

#include "ode_evaluation_hand.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define TES_HAND_NAMESPACE avx2
#define TES_HAND_STENCILS kAvx2Hand
#define TES_HAND_NAME "AVX2"
#include "ode_evaluation_hand_body.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC pop_options
#endif
