#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/LOVirtualBGController.h"

namespace lorimo::bridge {
namespace {

// The engine's virtual background controller, keeping what it was told.
class FakeBackground final : public nimbo::IVirtualBgController {
public:
    nimbo::VirtualBgTelemetry GetTelemetry() override { return telemetry; }
    bool IsSegmentationModeAvailable(nimbo::SegmentationMode mode) override {
        asked.push_back(mode);
        return available;
    }
    nimbo::SegmentationMode GetSegmentationMode() override { return segmentation; }
    void SetSegmentationErrorCallback(std::function<void(nimbo::internal::NimboError)>) override {}
    void SetChromaKeyColor(nimbo::RGBColorPack color) override { colors.push_back(color); }
    nimbo::RGBColorPack GetChromaKeyColor() override { return {}; }
    void SetVirtualBgMode(nimbo::SegmentationMode s, nimbo::VirtualBgMode b) override { modes.emplace_back(s, b); }
    nimbo::VirtualBgMode GetVirtualBgMode() override { return background; }
    void SetImageFromPath(const Path& path, std::function<void(nimbo::internal::NimboError)> done) override {
        paths.push_back(path);
        done(nimbo::internal::kNimboSuccess);
    }
    void SetImageFromBlob(nimbo::Blob blob, std::function<void(nimbo::internal::NimboError)> done) override {
        blobs.push_back(std::move(blob));
        done(nimbo::internal::NimboError(31));
    }
    void SetImageFromURL(std::string, std::function<void(nimbo::internal::NimboError)>) override {}
    void SetVideoFromPath(const Path&, std::function<void(nimbo::internal::NimboError)>) override {}
    float GetChromaFilterSpill() override { return 0; }
    void SetChromaFilterSpill(float) override {}
    float GetChromaFilterRadius() override { return 0; }
    void SetChromaFilterRadius(float) override {}
    float GetChromaFilterDampening() override { return 0; }
    void SetChromaFilterDampening(float) override {}
    std::vector<std::string> GetInferenceEngineNames() override { return {}; }
    int GetActiveInferenceEngine() override { return 0; }
    void SetActiveInferenceEngine(int) override {}
    int64_t GetLastFrameTimestamp() override { return 0; }

    nimbo::VirtualBgTelemetry telemetry;
    bool available = true;
    nimbo::SegmentationMode segmentation = nimbo::kSegmentationNone;
    nimbo::VirtualBgMode background = nimbo::kVirtualBgNone;
    std::vector<nimbo::SegmentationMode> asked;
    std::vector<nimbo::RGBColorPack> colors;
    std::vector<std::pair<int32_t, int32_t>> modes;
    std::vector<Path> paths;
    std::vector<nimbo::Blob> blobs;
};

TEST(VirtualBGControllerTest, ModesAreMappedBeforeTheyReachTheEngine) {
    FakeBackground engine;
    LOVirtualBGController controller(&engine);
    struct Case {
        int64_t segmentation, background;
        std::pair<int32_t, int32_t> sent;
    };
    const Case cases[] = {
        {2, 0, {0, 0}},   // segmentation without a replacement is not asked for
        {1, 1, {1, 1}},   // chroma key with a picture
        {2, 2, {2, 2}},   // person segmentation with blur
        {5, 2, {0, 2}},   // an unknown segmentation
        {1, 9, {0, 0}},   // an unknown background
        {-1, -1, {0, 0}},
        {(int64_t(1) << 32) + 2, 2, {0, 2}},  // not cut to 2
    };
    for (const Case& c : cases) {
        engine.modes.clear();
        controller.setVirtualBGMode(c.segmentation, c.background);
        EXPECT_EQ(engine.modes, (std::vector<std::pair<int32_t, int32_t>>{c.sent})) << c.segmentation << ", " << c.background;
    }
    engine.modes.clear();
    controller.turnOffVirtualBackground();
    EXPECT_EQ(engine.modes, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
}

TEST(VirtualBGControllerTest, ColourPictureAndTelemetryPassThrough) {
    FakeBackground engine;
    LOVirtualBGController controller(&engine);
    controller.setChromaKeyColor(256, 0, 0);
    controller.setChromaKeyColor(-1, 300, 255);
    EXPECT_EQ(engine.colors, (std::vector<nimbo::RGBColorPack>{{0, 0, 0}, {255, 44, 255}}));

    controller.setVirtualBGImageFromPath("/home/me/Pictures/beach house.png");
    ASSERT_EQ(engine.paths.size(), 1u);
    EXPECT_EQ(engine.paths[0].GetLocation(), PathLocation::NONE);
    EXPECT_EQ(engine.paths[0].GetString(), "/home/me/Pictures/beach house.png");
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 0xff};
    controller.setVirtualBGImageFromData(png);
    EXPECT_EQ(engine.blobs, std::vector<nimbo::Blob>{png}) << "a failing load is not reported back";

    engine.telemetry = {12.5f, 0.75f, 40, 3};
    std::shared_ptr<LOVirtualBgTelemetry> telemetry = controller.getVirtualBGTelemetry();
    ASSERT_NE(telemetry, nullptr);
    EXPECT_EQ(telemetry->inferenceTimeAverage(), 12.5f);
    EXPECT_EQ(telemetry->inferenceTimeStandardDeviation(), 0.75f);
    EXPECT_EQ(telemetry->sampleCount(), 40);
    EXPECT_EQ(telemetry->utilizedCpuCoreCount(), 3);

    EXPECT_TRUE(controller.isSegmentationModeAvailable());
    EXPECT_EQ(engine.asked, std::vector<nimbo::SegmentationMode>{nimbo::kSegmentationPortraitSeg});
}

TEST(VirtualBGControllerTest, ModesOutsideTheKnownOnesReadAsNoneAndResetGivesDefaults) {
    FakeBackground engine;
    LOVirtualBGController controller(&engine);
    const std::pair<int32_t, int64_t> reads[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-4, 0}};
    for (const auto& [value, expected] : reads) {
        engine.segmentation = nimbo::SegmentationMode(value);
        engine.background = nimbo::VirtualBgMode(value);
        EXPECT_EQ(controller.getSegmentationMode(), expected) << value;
        EXPECT_EQ(controller.getVirtualBgMode(), expected) << value;
    }
    engine.segmentation = nimbo::kSegmentationChroma;
    engine.background = nimbo::kVirtualBgBlur;
    controller.reset();
    EXPECT_EQ(controller.getVirtualBGTelemetry(), nullptr);
    EXPECT_EQ(controller.getVirtualBgMode(), 0);
    EXPECT_EQ(controller.getSegmentationMode(), 0);
    EXPECT_FALSE(controller.isSegmentationModeAvailable());
    controller.setVirtualBGMode(2, 2);
    controller.setChromaKeyColor(1, 2, 3);
    controller.setVirtualBGImageFromPath("/x.png");
    controller.setVirtualBGImageFromData({1});
    EXPECT_TRUE(engine.modes.empty() && engine.colors.empty() && engine.paths.empty() && engine.blobs.empty());
}

}  // namespace
}  // namespace lorimo::bridge
