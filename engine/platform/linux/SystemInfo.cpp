#include "engine/platform/linux/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

namespace lorimo::platform {

namespace {
std::mutex g_gpuMutex;
std::function<std::string()> g_gpuProvider;

std::string CpuBrand() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) break;
            size_t start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}
}  // namespace

void SetGPUDescriptionProvider(std::function<std::string()> provider) {
    std::lock_guard<std::mutex> guard(g_gpuMutex);
    g_gpuProvider = std::move(provider);
}

SystemInfo GetSystemInfo(const ScreenInfo* screen) {
    SystemInfo info;
    utsname name{};
    if (uname(&name) == 0) {
        info.osVersion = std::string("Linux ") + name.release;
        const std::string machine = name.machine;
        info.architecture = machine == "x86_64" ? "x64" : machine == "aarch64" ? "arm64" : machine;
    }
    info.cpuBrand = CpuBrand();
    const long threads = sysconf(_SC_NPROCESSORS_ONLN);
    info.cpuThreadCount = threads > 0 ? static_cast<int32_t>(threads) : 0;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        info.memoryMb = static_cast<int32_t>((static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20);
    {
        std::lock_guard<std::mutex> guard(g_gpuMutex);
        if (g_gpuProvider) info.gpuDescription = g_gpuProvider();
    }
    if (screen) {
        info.screenPixelWidth = screen->pixelWidth;
        info.screenPixelHeight = screen->pixelHeight;
        const float pointWidth = screen->scaleFactor > 0 ? screen->pixelWidth / screen->scaleFactor : 0;
        info.screenDpi = screen->widthMm > 0 ? pointWidth / screen->widthMm * 25.4f : 0;
        info.backingScaleFactor = screen->scaleFactor;
    }
    return info;
}

}  // namespace lorimo::platform
