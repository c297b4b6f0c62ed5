#pragma once
// The active window as the engine application drives it every frame (an own-document window or a
// web-presentation window implement it), and the session usage counters the windows add to.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/model/NimboError.h"

namespace lorimo {
struct InputEvent;
namespace render {
class IRenderContext;
class IRenderImage;
}  // namespace render
}  // namespace lorimo

namespace lorimo::nimbo {

class ITelemoLogger;

struct IntRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const IntRect&) const = default;
};

// What one compositing step of a window yields. The application keeps the rectangle and counts
// the frame complete when it is ready and neither further flag is set.
struct CompositeResult {
    IntRect contentRect;
    bool ready = true;
    bool flagA = false;
    bool flagB = false;
    double nextTime = std::numeric_limits<double>::infinity();

    bool IsComplete() const { return ready && !flagA && !flagB; }
};

inline constexpr int kSessionUsageCounterCount = 29;

enum SessionUsageCounter : int32_t {
    kUsageSessionTime = 0,
    kUsageVirtualBackgroundTime = 25,
};

// The names under which the counters are reported, by index.
extern const std::array<const char*, kSessionUsageCounterCount> kSessionUsageCounterNames;

struct SessionUsageCounters {
    std::string initialTemplateName;
    std::array<double, kSessionUsageCounterCount> seconds{};

    void Clear();
    // Adds seconds (a float widened to double) to the counter at the index; other indexes are
    // ignored.
    void Add(int32_t index, float value);
};

struct SessionUsageStats {
    std::vector<std::pair<std::string, double>> counters;  // the counters above 0, by index
    double sessionLength = 0;                               // counter 0
    std::string initialTemplateName;
};

class IAppWindow {
public:
    virtual ~IAppWindow() = default;
    virtual bool HandleInput(const InputEvent& event) = 0;
    virtual void Update(double time) = 0;
    virtual CompositeResult Composite(render::IRenderContext& context, const IntRect& viewport) = 0;
    virtual void OnGraphicsRestored() {}
    virtual void SetViewport(const IntRect& viewport) = 0;
    virtual void SetPresenterImage(render::IRenderImage* image) = 0;
    virtual bool HasOwnWatermark() = 0;
    virtual void SetWatermarkImage(render::IRenderImage* image) = 0;
    virtual std::optional<IntRect> GetWatermarkRect() = 0;
    virtual void ShowWatermark(bool show) = 0;
    virtual int32_t GetWatermarkStyle() = 0;
    virtual void SetTelemoLogger(ITelemoLogger* logger) = 0;
    virtual bool NeedsDepthStencil() = 0;
    virtual void SetUsageCounters(SessionUsageCounters& counters) = 0;
    virtual void AccumulateUsage(SessionUsageCounters& counters, float seconds) = 0;
    virtual bool IsReady() = 0;
    virtual int32_t GetCursor() = 0;
    // Marks the window failed (its IsReady is then false); used when its session working
    // directory could not be made.
    virtual void SetOpenFailed(internal::NimboError error) = 0;
};

}  // namespace lorimo::nimbo
