// The quick phase of sine and cosine with exact products from fused multiply-adds, for
// processors that have them: the same products as by halves, so the same bits.
#include "base/trig_phases.h"

#ifdef BRINKHOEF_AVX_VARIANTS
namespace trig {

// flatten: every helper inlined here, so that std::fma is the instruction of this target.
BRINKHOEF_TARGET_AVX2 [[gnu::flatten]] bool quickPhaseFused(double x, bool cosine, double& result)
{
    return quickPhase<true>(x, cosine, result);
}

}  // namespace trig
#endif
