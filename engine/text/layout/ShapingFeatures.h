#pragma once
// HarfBuzz feature values shared by the text shapers, parsed once and never changed.

#include <hb.h>

namespace lorimo {

const hb_feature_t& NoKerningFeature();              // "-kern"
const hb_feature_t& NoLigaturesFeature();            // "-liga"
const hb_feature_t& NoContextualLigaturesFeature();  // "-clig"

// Letter spacing comes from documents: beyond this many em it only overflows widths (in design
// units it would no longer fit 32 bits), so the shapers keep it within plus or minus this.
inline constexpr float kMaxLetterSpacingEm = 100.0f;

// The spacing within that range; NaN is no spacing.
inline float ClampLetterSpacing(float em) {
    if (!(em == em)) return 0.0f;
    return em < -kMaxLetterSpacingEm ? -kMaxLetterSpacingEm : (em > kMaxLetterSpacingEm ? kMaxLetterSpacingEm : em);
}

}  // namespace lorimo
