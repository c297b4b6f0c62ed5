#include <sys/time.h>

#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/CharClass.h"
#include "foundation/Clock.h"
#include "foundation/ObjectId.h"

namespace lorimo {
namespace {

TEST(ObjectIdTest, FirstIdsOfAProcess) {
    // Run in a fresh process so that ids drawn by other tests do not count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ObjectId a = NextObjectId();
            const ObjectId b = NextObjectId();
            const bool ok = a.GetValue() == 4294967297ull && a.high == 1 && a.low == 1 && b.high == 1 &&
                            b.low == 2 && a.IsValid() && !(a == b);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObjectIdTest, ValidityAndEquality) {
    EXPECT_FALSE(ObjectId().IsValid());
    EXPECT_FALSE(ObjectId(7, 0).IsValid());
    EXPECT_TRUE(ObjectId(0, 1).IsValid());
    EXPECT_EQ(ObjectId(3, 1), ObjectId::FromValue((1ull << 32) | 3));
    EXPECT_NE(ObjectId(3, 1), ObjectId(3, 2));
    const ObjectId x = NextObjectId();
    const ObjectId y = NextObjectId();
    EXPECT_EQ(y.low, x.low + 1);
    EXPECT_EQ(y.high, 1u);
}

// Each clock is read between two readings of the clock it must agree with, so the check holds
// however long this thread is held up between them.
TEST(ClockTest, WallClockAgreesWithTimeOfDay) {
    auto timeOfDay = [] {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0;
    };
    const double before = timeOfDay();
    const double now = GetTimeMs();
    const double after = timeOfDay();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(ClockTest, MonotonicClocksAdvanceTogether) {
    EXPECT_EQ(GetMachTimebase(), 1000000000);
    auto ticksMs = [] { return static_cast<double>(GetMachTime()) * 1000.0 / GetMachTimebase(); };
    const double t0 = ticksMs();
    const double m0 = GetMonotonicTimeMs();
    const double t1 = ticksMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double m1 = GetMonotonicTimeMs();
    const double t2 = ticksMs();
    // One clock (CLOCK_MONOTONIC) in two units: within a microsecond of rounding.
    EXPECT_GE(m0, t0 - 1e-3);
    EXPECT_LE(m0, t1 + 1e-3);
    EXPECT_LE(m1, t2 + 1e-3);
    EXPECT_GE(m1 - m0, 19.0);
}

TEST(CharClassTest, MatchesTheCLibraryForEveryByte) {
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        const int u = i;
        EXPECT_EQ(IsAlnum(c), std::isalnum(u) != 0) << i;
        EXPECT_EQ(IsAlpha(c), std::isalpha(u) != 0) << i;
        EXPECT_EQ(IsBlank(c), std::isblank(u) != 0) << i;
        EXPECT_EQ(IsCntrl(c), std::iscntrl(u) != 0) << i;
        EXPECT_EQ(IsDigit(c), std::isdigit(u) != 0) << i;
        EXPECT_EQ(IsGraph(c), std::isgraph(u) != 0) << i;
        EXPECT_EQ(IsLower(c), std::islower(u) != 0) << i;
        EXPECT_EQ(IsPrint(c), std::isprint(u) != 0) << i;
        EXPECT_EQ(IsPunct(c), std::ispunct(u) != 0) << i;
        EXPECT_EQ(IsSpace(c), std::isspace(u) != 0) << i;
        EXPECT_EQ(IsUpper(c), std::isupper(u) != 0) << i;
        EXPECT_EQ(IsXDigit(c), std::isxdigit(u) != 0) << i;
        EXPECT_EQ(ToLower(c), static_cast<char>(std::tolower(u))) << i;
        EXPECT_EQ(ToUpper(c), static_cast<char>(std::toupper(u))) << i;
    }
    EXPECT_EQ(ToUpper('a'), 'A');
    EXPECT_TRUE(IsXDigit('f'));
    EXPECT_FALSE(IsXDigit('g'));
}

}  // namespace
}  // namespace lorimo
