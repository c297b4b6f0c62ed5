#include "engine/mam/AssetInfo.h"

namespace lorimo::mam {

std::unique_ptr<AssetInfo> VIGAssetInfo::Clone() const {
    auto copy = std::make_unique<VIGAssetInfo>(width, height);
    copy->type = type;
    copy->fileInfoList = fileInfoList;
    return copy;
}

AssetInfoRequestResult::AssetInfoRequestResult(const AssetInfoRequestResult& other)
    : maid(other.maid), status(other.status), progress(other.progress),
      assetInfo(other.assetInfo ? other.assetInfo->Clone() : nullptr) {}

AssetInfoRequestResult& AssetInfoRequestResult::operator=(const AssetInfoRequestResult& other) {
    if (this != &other) {
        maid = other.maid;
        status = other.status;
        progress = other.progress;
        assetInfo = other.assetInfo ? other.assetInfo->Clone() : nullptr;
    }
    return *this;
}

bool IsWithinAssetBounds(const AssetInfo& info) {
    if (info.type != kAssetTypeVIG)
        return true;
    const auto& vig = static_cast<const VIGAssetInfo&>(info);
    const auto side = [](int32_t value) { return value >= 1 && value <= kMaxAssetDimension; };
    return side(vig.width) && side(vig.height) && !vig.fileInfoList.empty() &&
           vig.fileInfoList.size() <= kMaxAssetFiles;
}

bool GetAssetDimensions(const AssetInfo& info, float& width, float& height) {
    if (info.type != kAssetTypeVIG)
        return false;
    const auto& vig = static_cast<const VIGAssetInfo&>(info);
    width = static_cast<float>(vig.width);
    height = static_cast<float>(vig.height);
    return true;
}

std::vector<AssetFileInfo> GetFileInfoList(const AssetInfo& info) {
    if (info.type != kAssetTypeVIG)
        return {};
    std::vector<AssetFileInfo> files = static_cast<const VIGAssetInfo&>(info).fileInfoList;
    size_t i = 0;
    while (i < files.size()) {
        if (files[i].url.empty()) {
            if (i + 1 != files.size())
                files[i] = std::move(files.back());
            files.pop_back();
        } else {
            ++i;
        }
    }
    return files;
}

}  // namespace lorimo::mam
