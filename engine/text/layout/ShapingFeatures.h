#pragma once
// HarfBuzz feature values shared by the text shapers, parsed once and never changed.

#include <hb.h>

namespace lorimo {

const hb_feature_t& NoKerningFeature();              // "-kern"
const hb_feature_t& NoLigaturesFeature();            // "-liga"
const hb_feature_t& NoContextualLigaturesFeature();  // "-clig"

}  // namespace lorimo
