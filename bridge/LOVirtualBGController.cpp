#include "bridge/LOVirtualBGController.h"

#include "foundation/Path.h"

namespace lorimo::bridge {

namespace {

// 0, 1 and 2 keep their value; anything else reads as 0.
int32_t KnownMode(int64_t mode) { return mode == 1 || mode == 2 ? int32_t(mode) : 0; }

}  // namespace

void LOVirtualBGController::setVirtualBGMode(int64_t segmentationMode, int64_t backgroundMode) {
    if (!virtualBGController_) return;
    const int32_t background = KnownMode(backgroundMode);
    // Separating the person without replacing the room would change nothing that shows.
    const int32_t segmentation = background == 0 ? 0 : KnownMode(segmentationMode);
    virtualBGController_->SetVirtualBgMode(nimbo::SegmentationMode(segmentation), nimbo::VirtualBgMode(background));
}

void LOVirtualBGController::setChromaKeyColor(int32_t r, int32_t g, int32_t b) {
    if (!virtualBGController_) return;
    virtualBGController_->SetChromaKeyColor(nimbo::RGBColorPack{uint8_t(r), uint8_t(g), uint8_t(b)});
}

void LOVirtualBGController::setVirtualBGImageFromPath(const std::string& path) {
    if (!virtualBGController_) return;
    virtualBGController_->SetImageFromPath(Path(PathLocation::NONE, path.c_str()), [](nimbo::internal::NimboError) {});
}

void LOVirtualBGController::setVirtualBGImageFromData(const std::vector<uint8_t>& data) {
    if (!virtualBGController_) return;
    virtualBGController_->SetImageFromBlob(nimbo::Blob(data), [](nimbo::internal::NimboError) {});
}

std::shared_ptr<LOVirtualBgTelemetry> LOVirtualBGController::getVirtualBGTelemetry() {
    if (!virtualBGController_) return nullptr;
    const nimbo::VirtualBgTelemetry t = virtualBGController_->GetTelemetry();
    return std::make_shared<LOVirtualBgTelemetry>(t.inferenceTimeAverage, t.inferenceTimeStandardDeviation,
                                                  t.sampleCount, t.utilizedCpuCoreCount);
}

bool LOVirtualBGController::isSegmentationModeAvailable() {
    return virtualBGController_ && virtualBGController_->IsSegmentationModeAvailable(nimbo::kSegmentationPortraitSeg);
}

int64_t LOVirtualBGController::getSegmentationMode() {
    if (!virtualBGController_) return 0;
    const int32_t mode = virtualBGController_->GetSegmentationMode();
    return mode >= 0 && mode <= 2 ? mode : 0;
}

int64_t LOVirtualBGController::getVirtualBgMode() {
    if (!virtualBGController_) return 0;
    const int32_t mode = virtualBGController_->GetVirtualBgMode();
    return mode >= 0 && mode <= 2 ? mode : 0;
}

}  // namespace lorimo::bridge
