#pragma once
// The fixed entry names of a web-presentation bundle archive, made once and shared.

#include "foundation/Path.h"

namespace lorimo::nimbo::lo {

// The bundle format version, as decimal text.
const Path& BundleVersionFileName();   // "version.txt"
const Path& BundleManifestFileName();  // "manifest.json"
// The folder holding the presentation XML.
const Path& BundleDocumentFolder();  // "document"
// The folder holding the asset files.
const Path& BundleAssetsFolder();  // "assets"
// The folder of the media-asset files; a plain name, joined into paths of location NONE.
inline constexpr const char* kBundleMediaAssetsFolder = "mediaAssets";

}  // namespace lorimo::nimbo::lo
