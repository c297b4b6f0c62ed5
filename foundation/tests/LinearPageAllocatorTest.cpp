#include "foundation/LinearPageAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace lorimo;

namespace {

uintptr_t Address(void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

}  // namespace

TEST(LinearPageAllocator, FillsPagesInTurn) {
    LinearPageAllocator allocator(32);
    EXPECT_EQ(allocator.GetCapacity(), 32u);
    EXPECT_EQ(allocator.GetUsedSize(), 0u);
    void* a = allocator.Allocate(20, 8);
    void* b = allocator.Allocate(20, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Address(a) % 8, 0u);
    EXPECT_EQ(Address(b) % 8, 0u);
    EXPECT_EQ(allocator.GetCapacity(), 64u);
    EXPECT_EQ(allocator.GetUsedSize(), 40u);
    // Blocks are usable memory and do not overlap.
    std::memset(a, 0xAA, 20);
    std::memset(b, 0xBB, 20);
    EXPECT_EQ(static_cast<uint8_t*>(a)[19], 0xAA);
}

TEST(LinearPageAllocator, AlignmentPaddingCountsAsUsed) {
    LinearPageAllocator allocator(64);
    void* a = allocator.Allocate(1, 1);
    void* b = allocator.Allocate(8, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Address(b) % 8, 0u);
    EXPECT_EQ(allocator.GetUsedSize(), Address(b) + 8 - Address(a));
    void* c = allocator.Allocate(4, 16);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Address(c) % 16, 0u);
    EXPECT_GE(Address(c), Address(b) + 8);
}

TEST(LinearPageAllocator, RequestsTooLargeForAPageFailAndChangeNothing) {
    LinearPageAllocator small(16);
    ASSERT_NE(small.Allocate(10, 8), nullptr);
    EXPECT_EQ(small.Allocate(10, 8), nullptr);  // 10 + 8 exceeds 16
    EXPECT_EQ(small.GetCapacity(), 16u);
    EXPECT_EQ(small.GetUsedSize(), 10u);

    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(small.Allocate(huge, 8), nullptr);
    EXPECT_EQ(small.Allocate(4, huge), nullptr);
    EXPECT_EQ(small.Allocate(huge - 3, 8), nullptr);  // size + alignment wraps around
    EXPECT_EQ(small.Allocate(17, 1), nullptr);
    EXPECT_EQ(small.GetCapacity(), 16u);
    EXPECT_EQ(small.GetUsedSize(), 10u);
}

TEST(LinearPageAllocator, ExactFitLeavesCursorAtEnd) {
    LinearPageAllocator allocator(32);
    void* a = allocator.Allocate(16, 16);
    void* b = allocator.Allocate(16, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Address(b), Address(a) + 16);
    EXPECT_EQ(allocator.GetCapacity(), 32u);
    EXPECT_EQ(allocator.GetUsedSize(), 32u);
    // A zero-byte request at the end of a full page still fits.
    EXPECT_EQ(Address(allocator.Allocate(0, 1)), Address(a) + 32);
    EXPECT_EQ(allocator.GetCapacity(), 32u);
}

TEST(LinearPageAllocator, ResetReusesPagesWithoutGrowing) {
    LinearPageAllocator allocator(32);
    void* first = allocator.Allocate(24, 8);
    void* second = allocator.Allocate(24, 8);
    void* third = allocator.Allocate(24, 8);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(allocator.GetCapacity(), 96u);

    allocator.Reset();
    EXPECT_EQ(allocator.GetUsedSize(), 0u);
    EXPECT_EQ(allocator.GetCapacity(), 96u);
    EXPECT_EQ(allocator.Allocate(24, 8), first);
    EXPECT_EQ(allocator.Allocate(24, 8), second);  // page 1 set back, not recreated
    EXPECT_EQ(allocator.GetUsedSize(), 48u);
    EXPECT_EQ(allocator.Allocate(24, 8), third);
    EXPECT_EQ(allocator.GetCapacity(), 96u);
    EXPECT_EQ(allocator.GetUsedSize(), 72u);
}
