#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/linux/camera/V4L2Camera.h"

namespace lorimo::platform {
namespace {

v4l2_capability Capability(const char* driver, const char* card, uint32_t caps, bool deviceCaps = true) {
    v4l2_capability c{};
    std::strncpy(reinterpret_cast<char*>(c.driver), driver, sizeof c.driver);
    std::strncpy(reinterpret_cast<char*>(c.card), card, sizeof c.card);
    if (deviceCaps) {
        c.capabilities = caps | V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_OUTPUT;
        c.device_caps = caps;
    } else {
        c.capabilities = caps;
    }
    return c;
}

TEST(OwnVirtualCameraFilter, OurLoopbackNodeIsNeverListedAsACamera) {
    const uint32_t camera = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    const uint32_t output = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
    struct Case {
        const char* name;
        v4l2_capability capability;
        bool ours;
        bool listed;
    };
    // The card field holds 32 bytes and need not end in a zero byte.
    v4l2_capability fullCard = Capability("uvcvideo", "", camera);
    std::memset(fullCard.card, 'C', sizeof fullCard.card);
    const std::vector<Case> cases = {
        {"ours while we write (capturing)", Capability("v4l2 loopback", kVirtualCameraCardLabel, camera), true, false},
        {"ours, other driver spelling", Capability("v4l2loopback", kVirtualCameraCardLabel, camera), true, false},
        {"ours without device caps", Capability("v4l2 loopback", kVirtualCameraCardLabel, camera, false), true, false},
        {"ours while idle (output only)", Capability("v4l2 loopback", kVirtualCameraCardLabel, output), true, false},
        {"another loopback label", Capability("v4l2 loopback", "OBS Virtual Camera", camera), false, true},
        {"our label as a prefix", Capability("v4l2 loopback", "Lorimo Video Camera 2", camera), false, true},
        {"our label from another driver", Capability("uvcvideo", kVirtualCameraCardLabel, camera), false, true},
        {"a webcam", Capability("uvcvideo", "HD Webcam", camera), false, true},
        {"a webcam with a full card field", fullCard, false, true},
        {"capture without streaming", Capability("uvcvideo", "Old", V4L2_CAP_VIDEO_CAPTURE), false, false},
        {"a metadata node", Capability("uvcvideo", "HD Webcam", V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING), false,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOwnVirtualCameraNode(c.capability), c.ours) << c.name;
        EXPECT_EQ(IsListedCamera(c.capability), c.listed) << c.name;
    }
}

// Only where this machine has a loopback node with our label (CI cannot load the module).
TEST(OwnVirtualCameraFilter, ARealLoopbackNodeWithOurLabelIsLeftOutOfTheList) {
    std::vector<std::string> ours;
    for (int i = 0; i < 64; ++i) {
        const std::string path = "/dev/video" + std::to_string(i);
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && IsOwnVirtualCameraNode(cap))
            ours.push_back(reinterpret_cast<const char*>(cap.bus_info));
        ::close(fd);
    }
    if (ours.empty()) GTEST_SKIP() << "no v4l2loopback node labelled \"" << kVirtualCameraCardLabel << "\" here";
    for (const auto& camera : ListV4L2Cameras())
        EXPECT_EQ(std::find(ours.begin(), ours.end(), camera->GetUid()), ours.end()) << camera->GetUid();
}

}  // namespace
}  // namespace lorimo::platform
