#include "frameworks/networking/NetworkAvailability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace lorimo::networking {

namespace {

std::mutex& ProbeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NetworkAvailabilityProbe>& ProbeSlot() {
    static std::shared_ptr<NetworkAvailabilityProbe> probe;
    return probe;
}

}  // namespace

bool SystemNetworkAvailabilityProbe::hasNonLoopbackInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_RUNNING) == 0) continue;
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

bool SystemNetworkAvailabilityProbe::namesNameServer(const std::string& resolverConfiguration) {
    std::istringstream lines(resolverConfiguration);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, address;
        if (words >> keyword >> address && keyword == "nameserver" && address[0] != '#' && address[0] != ';')
            return true;
    }
    return false;
}

bool SystemNetworkAvailabilityProbe::isNetworkAvailable() {
    if (!hasNonLoopbackInterfaceUp()) return false;
    std::ifstream file(resolverConfigurationPath_);
    if (!file) return false;
    std::string text;
    // The file is the administrator's; a few kilobytes at most are read.
    text.resize(64 * 1024);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    return namesNameServer(text);
}

std::shared_ptr<NetworkAvailabilityProbe> CurrentNetworkAvailabilityProbe() {
    std::lock_guard lock(ProbeMutex());
    if (!ProbeSlot()) ProbeSlot() = std::make_shared<SystemNetworkAvailabilityProbe>();
    return ProbeSlot();
}

void SetNetworkAvailabilityProbe(std::shared_ptr<NetworkAvailabilityProbe> probe) {
    std::lock_guard lock(ProbeMutex());
    ProbeSlot() = std::move(probe);
}

}  // namespace lorimo::networking
