#pragma once
// The presenter's background for the application: how the person is separated from the room
// (0 none, 1 chroma key, 2 person segmentation), what replaces the room (0 nothing, 1 an image,
// 2 a blur), the replacement picture from a file or bytes, the chroma key colour, and the
// segmentation's timing. Main thread; the engine is called synchronously and nothing is reported
// back (failures are engine log lines).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/application/VirtualBgController.h"

namespace lorimo::bridge {

class LOVirtualBgTelemetry {
public:
    LOVirtualBgTelemetry(float inferenceTimeAverage, float inferenceTimeStandardDeviation, int32_t sampleCount,
                         int32_t utilizedCpuCoreCount)
        : inferenceTimeAverage_(inferenceTimeAverage),
          inferenceTimeStandardDeviation_(inferenceTimeStandardDeviation),
          sampleCount_(sampleCount),
          utilizedCpuCoreCount_(utilizedCpuCoreCount) {}
    float inferenceTimeAverage() const { return inferenceTimeAverage_; }
    float inferenceTimeStandardDeviation() const { return inferenceTimeStandardDeviation_; }
    int32_t sampleCount() const { return sampleCount_; }
    // -1 while no inference engine runs.
    int32_t utilizedCpuCoreCount() const { return utilizedCpuCoreCount_; }

private:
    float inferenceTimeAverage_;
    float inferenceTimeStandardDeviation_;
    int32_t sampleCount_;
    int32_t utilizedCpuCoreCount_;
};

class LOVirtualBGControllerProtocol {
public:
    virtual ~LOVirtualBGControllerProtocol() = default;
    // Unknown values count as 0; without a replacement, no segmentation is asked for.
    virtual void setVirtualBGMode(int64_t segmentationMode, int64_t backgroundMode) = 0;
    // Each value's low 8 bits.
    virtual void setChromaKeyColor(int32_t r, int32_t g, int32_t b) = 0;
    // An absolute file-system path.
    virtual void setVirtualBGImageFromPath(const std::string& path) = 0;
    // Encoded picture bytes.
    virtual void setVirtualBGImageFromData(const std::vector<uint8_t>& data) = 0;
    virtual std::shared_ptr<LOVirtualBgTelemetry> getVirtualBGTelemetry() = 0;
    // Whether person segmentation can be used.
    virtual bool isSegmentationModeAvailable() = 0;
    virtual int64_t getSegmentationMode() = 0;
    virtual int64_t getVirtualBgMode() = 0;
    virtual void turnOffVirtualBackground() = 0;
};

class LOVirtualBGController final : public LOVirtualBGControllerProtocol {
public:
    // initWithVirtualBGController:. A null controller gives a wrapper that does nothing.
    explicit LOVirtualBGController(nimbo::IVirtualBgController* controller) : virtualBGController_(controller) {}

    void setVirtualBGMode(int64_t segmentationMode, int64_t backgroundMode) override;
    void setChromaKeyColor(int32_t r, int32_t g, int32_t b) override;
    void setVirtualBGImageFromPath(const std::string& path) override;
    void setVirtualBGImageFromData(const std::vector<uint8_t>& data) override;
    std::shared_ptr<LOVirtualBgTelemetry> getVirtualBGTelemetry() override;
    bool isSegmentationModeAvailable() override;
    int64_t getSegmentationMode() override;
    int64_t getVirtualBgMode() override;
    void turnOffVirtualBackground() override { setVirtualBGMode(0, 0); }

    // Forgets the engine controller without telling it.
    void reset() { virtualBGController_ = nullptr; }

private:
    nimbo::IVirtualBgController* virtualBGController_;
};

}  // namespace lorimo::bridge
