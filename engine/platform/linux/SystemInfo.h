#pragma once
// A description of the machine, from /proc and sysconf; screen fields come from the caller,
// who knows the screen (the application), and are 0 without one.

#include <cstdint>
#include <functional>
#include <string>

namespace lorimo::platform {

struct SystemInfo {
    std::string architecture;
    std::string osVersion;
    std::string cpuBrand;
    int32_t cpuThreadCount = 0;
    int32_t memoryMb = 0;
    std::string gpuDescription;
    int32_t screenPixelWidth = 0;
    int32_t screenPixelHeight = 0;
    float screenDpi = 0;
    float backingScaleFactor = 0;
};

struct ScreenInfo {
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    float widthMm = 0;
    float scaleFactor = 1;
};

// The graphics device's description, once a device layer provides one.
void SetGPUDescriptionProvider(std::function<std::string()> provider);

SystemInfo GetSystemInfo(const ScreenInfo* screen = nullptr);

}  // namespace lorimo::platform
