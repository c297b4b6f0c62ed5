#pragma once
// Whether the machine is on a network at all. A failed name lookup or connection is reported as
// "not connected to the internet" (-1009) when, at that moment, the probe finds no network, and
// keeps its own code (an unknown host, a closed port) otherwise. Tests replace the probe.

#include <memory>
#include <string>

namespace lorimo::networking {

class NetworkAvailabilityProbe {
public:
    virtual ~NetworkAvailabilityProbe() = default;
    // True when an interface is up with a non-loopback address and a name server is configured.
    virtual bool isNetworkAvailable() = 0;
};

// The probe over the system: the interfaces (getifaddrs) and the "nameserver" lines of the
// resolver configuration file.
class SystemNetworkAvailabilityProbe final : public NetworkAvailabilityProbe {
public:
    explicit SystemNetworkAvailabilityProbe(std::string resolverConfigurationPath = "/etc/resolv.conf")
        : resolverConfigurationPath_(std::move(resolverConfigurationPath)) {}
    bool isNetworkAvailable() override;

    static bool hasNonLoopbackInterfaceUp();
    // True when the text names at least one name server.
    static bool namesNameServer(const std::string& resolverConfiguration);

private:
    std::string resolverConfigurationPath_;
};

// The probe in use; the system's until one is set. Setting null puts the system's back. Any thread.
std::shared_ptr<NetworkAvailabilityProbe> CurrentNetworkAvailabilityProbe();
void SetNetworkAvailabilityProbe(std::shared_ptr<NetworkAvailabilityProbe> probe);

}  // namespace lorimo::networking
