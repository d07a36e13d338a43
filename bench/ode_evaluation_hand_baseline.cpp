// The hand-written stencils for the instruction set the whole build targets.
#include <cstddef>

#include "ode_evaluation_hand.h"

#define TES_HAND_NAMESPACE baseline
#define TES_HAND_STENCILS kBaselineHand
#define TES_HAND_NAME "baseline"
#include "ode_evaluation_hand_body.h"
