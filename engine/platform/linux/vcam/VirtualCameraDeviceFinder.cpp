#include "engine/platform/linux/vcam/VirtualCameraDeviceFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/platform/linux/camera/V4L2Camera.h"
#include "engine/platform/linux/ipc/LocalSocket.h"

namespace lorimo::nimbo::internal {
namespace {

bool QueryCapability(const std::string& node, v4l2_capability& capability) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int r;
    do {
        r = ::ioctl(fd, VIDIOC_QUERYCAP, &capability);
    } while (r < 0 && errno == EINTR);
    ::close(fd);
    return r == 0;
}

std::vector<std::string> ListNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) names.emplace_back(entry->d_name);
        ::closedir(d);
    }
    return names;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 11 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

VirtualCameraDeviceFinder::VirtualCameraDeviceFinder(DeviceRoots roots, CapabilityProbe probe)
    : roots_(std::move(roots)), probe_(probe ? std::move(probe) : CapabilityProbe(QueryCapability)) {}

std::string VirtualCameraDeviceFinder::FindOutputNode() const {
    std::vector<std::string> nodes;
    for (const std::string& name : ListNames(roots_.dev))
        if (name.size() > 5 && name.compare(0, 5, "video") == 0 && AllDigits(name.substr(5))) nodes.push_back(name);
    // video2 before video10.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& name : nodes) {
        // sysfs names the card of each node; a node with another label is not opened (opening a
        // camera can wake it).
        std::ifstream label(roots_.sys + "/class/video4linux/" + name + "/name");
        std::string text;
        if (label && std::getline(label, text) && text != platform::kVirtualCameraCardLabel) continue;
        const std::string node = roots_.dev + "/" + name;
        v4l2_capability capability{};
        if (!probe_(node, capability) || !platform::IsOwnVirtualCameraNode(capability)) continue;
        const uint32_t caps =
            (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        if (caps & V4L2_CAP_VIDEO_OUTPUT) return node;
    }
    return {};
}

std::vector<int32_t> VirtualCameraDeviceFinder::FindConsumers(const std::string& node) const {
    std::vector<int32_t> pids;
    struct stat device {};
    if (node.empty() || ::stat(node.c_str(), &device) != 0) return pids;
    for (const std::string& entry : ListNames(roots_.proc)) {
        if (!AllDigits(entry)) continue;
        const long pid = std::strtol(entry.c_str(), nullptr, 10);
        if (pid <= 0 || pid > INT32_MAX) continue;
        const std::string fdDir = roots_.proc + "/" + entry + "/fd";
        for (const std::string& fd : ListNames(fdDir)) {
            if (!AllDigits(fd)) continue;
            struct stat target {};
            // stat follows the descriptor's link to the file it has open.
            if (::stat((fdDir + "/" + fd).c_str(), &target) != 0) continue;
            if (target.st_dev == device.st_dev && target.st_ino == device.st_ino) {
                pids.push_back(int32_t(pid));
                break;
            }
        }
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string VirtualCameraDeviceFinder::ExecutablePath(int32_t pid) const {
    return ipc::ExecutablePath(pid, roots_.proc);
}

}  // namespace lorimo::nimbo::internal
