#include "engine/viewer/webpresentation/BundleNames.h"

namespace lorimo::nimbo::lo {

const Path& BundleVersionFileName() {
    static const Path name(PathLocation::DEFAULT, "version.txt");
    return name;
}

const Path& BundleManifestFileName() {
    static const Path name(PathLocation::DEFAULT, "manifest.json");
    return name;
}

const Path& BundleDocumentFolder() {
    static const Path name(PathLocation::DEFAULT, "document");
    return name;
}

const Path& BundleAssetsFolder() {
    static const Path name(PathLocation::DEFAULT, "assets");
    return name;
}

}  // namespace lorimo::nimbo::lo
