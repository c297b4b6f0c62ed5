#pragma once
// Finds the application's own virtual camera node and the processes that use it. The node is the
// v4l2loopback device with our card label that can take frames (video output); its consumers are
// the processes that hold it open. The roots of the system trees are arguments, so tests run it
// over fake /sys, /dev and /proc trees.

#include <linux/videodev2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lorimo::nimbo::internal {

struct DeviceRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
};

// What a node answers to VIDIOC_QUERYCAP; false when it cannot be asked.
using CapabilityProbe = std::function<bool(const std::string& node, v4l2_capability& capability)>;

class VirtualCameraDeviceFinder {
public:
    // Without a probe, nodes are opened and asked.
    explicit VirtualCameraDeviceFinder(DeviceRoots roots = {}, CapabilityProbe probe = {});

    const DeviceRoots& GetRoots() const { return roots_; }

    // `<dev>/videoN` of our node, lowest N first; nodes whose sysfs name is another label are
    // not opened at all. Empty when there is none.
    std::string FindOutputNode() const;
    // The processes that hold the node open (from <proc>/<pid>/fd), ascending. Processes whose
    // descriptors we may not read are not seen.
    std::vector<int32_t> FindConsumers(const std::string& node) const;
    // The executable of a process (<proc>/<pid>/exe); empty when unknown.
    std::string ExecutablePath(int32_t pid) const;

private:
    DeviceRoots roots_;
    CapabilityProbe probe_;
};

}  // namespace lorimo::nimbo::internal
