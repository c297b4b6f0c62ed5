#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/viewer/navigation/vemba/FadeKind.h"

namespace lorimo::viewer::vemba {
namespace {

TEST(FadeKindTest, TimingTable) {
    struct Case {
        int kind;
        float speed;
        float delay;
        float duration;
    } const cases[] = {
        {0, 1.0f, 0.15f, 0.2f},   {1, 1.0f, 0.25f, 0.3f},  {2, 1.0f, 0.45f, 0.3f}, {3, 1.0f, 0.0f, 0.28f},
        {4, 1.0f, 0.0f, 0.5f},    {5, 1.0f, 0.0f, 0.0f},   {7, 1.0f, 0.15f, 0.2f}, {-1, 1.0f, 0.15f, 0.2f},
        {2, 2.0f, 0.225f, 0.15f}, {3, 0.0f, 0.0f, 0.28f},  {1, -2.0f, 0.25f, 0.3f}, {1, NAN, 0.25f, 0.3f},
        {5, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.speed);
        const auto [delay, duration] = GetFadeTiming(static_cast<FadeKind>(c.kind), c.speed);
        EXPECT_FLOAT_EQ(delay, c.delay);
        EXPECT_FLOAT_EQ(duration, c.duration);
    }
}

TEST(FadeKindTest, Names) {
    std::ostringstream os;
    os << FadeKind::PageFade << "," << FadeKind::FlyToTopic << "," << FadeKind::Instant << ","
       << static_cast<FadeKind>(6) << ".";
    EXPECT_EQ(os.str(), "PageFade,FlyToTopic,Instant,.");
}

}  // namespace
}  // namespace lorimo::viewer::vemba
