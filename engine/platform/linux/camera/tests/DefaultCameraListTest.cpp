#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/linux/camera/LinuxVideoCapture.h"
#include "engine/platform/linux/camera/SyntheticCamera.h"

namespace lorimo::platform {
namespace {

// Stands in for a V4L2 camera: only its identity is used here.
class NamedCamera final : public CameraDevice {
public:
    explicit NamedCamera(std::string uid) : uid_(std::move(uid)) {}
    std::string GetUid() const override { return uid_; }
    std::string GetDisplayName() const override { return uid_; }
    std::vector<CameraFormat> GetFormats() override { return {}; }
    bool IsConnected() override { return true; }
    std::unique_ptr<CameraSession> Open(std::string& error) override {
        error = "not a real camera";
        return nullptr;
    }

private:
    std::string uid_;
};

TEST(DefaultCameraList, TestPatternJoinsOnlyWithoutCamerasOrWhenAskedAndComesLast) {
    struct Case {
        std::vector<std::string> v4l2;
        bool setting;
        std::vector<std::string> expected;
    };
    const std::string pattern = kSyntheticCameraUid;
    const std::vector<Case> cases = {
        {{}, false, {pattern}},
        {{}, true, {pattern}},
        {{"/dev/video0", "/dev/video2"}, false, {"/dev/video0", "/dev/video2"}},
        {{"/dev/video0", "/dev/video2"}, true, {"/dev/video0", "/dev/video2", pattern}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.v4l2) + (c.setting ? " on" : " off"));
        CameraDeviceList v4l2;
        for (const std::string& uid : c.v4l2) v4l2.push_back(std::make_shared<NamedCamera>(uid));
        std::vector<std::string> uids;
        for (const auto& device : MakeDefaultCameraList(v4l2, c.setting)) uids.push_back(device->GetUid());
        EXPECT_EQ(uids, c.expected);
    }
}

}  // namespace
}  // namespace lorimo::platform
