// The quick phase of sine and cosine with exact products from fused multiply-adds, for
// processors that have them: the same products as by halves, so the same bits.
#include "base/trig_phases.h"

#ifdef BRINKHOEF_AVX_VARIANTS
namespace trig {

BRINKHOEF_TARGET_AVX2 bool quickPhaseFused(double x, bool cosine, double& result)
{
    return quickPhase<true>(x, cosine, result);
}

}  // namespace trig
#endif
