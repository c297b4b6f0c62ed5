#include "engine/viewer/webpresentation/BundleManifest.h"

#include <functional>
#include <map>

#include "foundation/Log.h"

namespace lorimo::nimbo::lo {

serial::EnumInfo DescribeSerialEnum(LorimoType*) {
    static const serial::EnumEntry entries[] = {{0, "olvar", 0}, {1, "navo", 0}, {2, "unknown", 0}};
    return {"LorimoType", entries};
}

serial::EnumInfo DescribeSerialEnum(VideoType*) {
    static const serial::EnumEntry entries[] = {{0, "unknown", 0}, {1, "embedded", 0}, {2, "vimeo", 0}, {3, "youtube", 0}};
    return {"VideoType", entries};
}

namespace {

using UpgradeStep = std::function<bool(serial::Document&)>;

// Each entry brings a manifest from the version before to its key.
const std::map<int32_t, UpgradeStep>& UpgradeSteps() {
    static const std::map<int32_t, UpgradeStep> steps = {
        // Version 1 lacks only letterbox_youtube, which reading leaves at its default (true).
        {2, [](serial::Document&) { return true; }},
    };
    return steps;
}

}  // namespace

bool UpgradeLorimoManifestTo(serial::Document& document, int32_t target) {
    const auto& steps = UpgradeSteps();
    int32_t v = document.version;
    if (v == target) return true;
    if ((v != 1 && v != 2) || v > target) return false;
    while (v < target) {
        const auto step = steps.find(v + 1);
        if (step == steps.end()) {
            LogFormat(LOG_ERROR, "UpgradeLorimoManifestTo: missing upgrade function for version %s", v + 1);
            return false;
        }
        if (!step->second(document)) {
            LogFormat(LOG_ERROR, "UpgradeLorimoManifestTo: failed to upgrade to version %s", v + 1);
            return false;
        }
        document.version = ++v;
    }
    return true;
}

}  // namespace lorimo::nimbo::lo
