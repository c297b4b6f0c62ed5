#include "foundation/UnicodeUpperCase.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "foundation/UnicodeTables.h"

using namespace lorimo;

TEST(UnicodeToUpper, SimpleAndSpecialMappings) {
    struct Case {
        const char* name;
        std::wstring in;
        std::wstring out;
    };
    const Case cases[] = {
        {"empty", L"", L""},
        {"ascii", L"aZ1!", L"AZ1!"},
        {"sharp s", {0xDF}, L"SS"},
        {"n with apostrophe", {0x149}, {0x2BC, 0x4E}},
        {"iota with dialytika and tonos", {0x390}, {0x399, 0x308, 0x301}},
        {"ligature ffl", {0xFB04}, L"FFL"},
        {"armenian ligature", {0xFB17}, {0x544, 0x53D}},
        {"capital I with dot stays", {0x130}, {0x130}},
        {"e acute", {0xE9}, {0xC9}},
        {"y diaeresis", {0xFF}, {0x178}},
        {"greek final sigma", {0x3C2}, {0x3A3}},
        {"dz digraph titlecase", {0x1C5}, {0x1C4}},
        {"letter new in Unicode 13", {0xA7C8}, {0xA7C7}},
        {"adlam above 0xFFFF", {0x1E943}, {0x1E921}},
        {"deseret", {0x10428}, {0x10400}},
        {"no mapping", {0x4E00}, {0x4E00}},
        {"above 0x1FFFF", {0x20000}, {0x20000}},
        {"unassigned", {0x0378}, {0x0378}},
        {"beyond Unicode", {0x110000}, {0x110000}},
        {"negative unit", {static_cast<wchar_t>(-2)}, {static_cast<wchar_t>(-2)}},
        {"mixed", {L'a', 0xDF, L'b'}, L"ASSB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeToUpper(c.in, false), c.out) << c.name;
    }
}

TEST(UnicodeToUpper, GeorgianOption) {
    const std::wstring mkhedruli = {0x10D0, 0x10FA};
    EXPECT_EQ(UnicodeToUpper(mkhedruli, false), mkhedruli);
    EXPECT_EQ(UnicodeToUpper(mkhedruli, true), (std::wstring{0x1C90, 0x1CBA}));
    // Other scripts do not depend on the option.
    EXPECT_EQ(UnicodeToUpper(L"a", true), L"A");
}

TEST(UnicodeToUpper, EveryTableMappingIsApplied) {
    std::set<uint32_t> hasFullMapping;
    for (const auto& m : unicode_tables::SpecialUpperCaseMappings()) {
        hasFullMapping.insert(m.codePoint);
    }
    // Where a full mapping exists it wins; every other simple mapping applies as it is.
    for (const auto& m : unicode_tables::SimpleUpperCaseMappings()) {
        if (hasFullMapping.count(m.codePoint) == 0) {
            ASSERT_EQ(UnicodeToUpper({static_cast<wchar_t>(m.codePoint)}, true),
                      std::wstring(1, static_cast<wchar_t>(m.upper)))
                << std::hex << m.codePoint;
        }
    }
    for (const auto& m : unicode_tables::SpecialUpperCaseMappings()) {
        std::wstring expected;
        for (uint32_t c : m.upper) {
            if (c != 0) expected.push_back(static_cast<wchar_t>(c));
        }
        ASSERT_EQ(UnicodeToUpper({static_cast<wchar_t>(m.codePoint)}, false), expected)
            << std::hex << m.codePoint;
    }
}

TEST(UnicodeToUpper, ConcurrentFirstCallsAgree) {
    std::vector<std::wstring> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = UnicodeToUpper({0xDF, L'q'}, false); });
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, L"SSQ");
}

TEST(CodePointTrie, InsertAndFind) {
    SpecialUpperCaseTrie special;
    EXPECT_FALSE(special.Insert(0x10000, {1, 2, 3, 4}));
    EXPECT_EQ(special.EntryCount(), 0u);
    EXPECT_EQ(special.IndexSize(), 32u);
    EXPECT_EQ(special.Find(0x10000), nullptr);
    EXPECT_EQ(special.Find(0xDF), nullptr);

    ASSERT_TRUE(special.Insert(0xFFFF, {7, 0, 0, 0}));
    // One level-2 block of 32 and one level-3 block of 64 were added.
    EXPECT_EQ(special.IndexSize(), 32u + 32u + 64u);
    ASSERT_NE(special.Find(0xFFFF), nullptr);
    EXPECT_EQ((*special.Find(0xFFFF))[0], 7u);
    EXPECT_EQ(special.Find(0xFFFE), nullptr);
    EXPECT_EQ(special.Find(0xFFBF), nullptr);

    // Replacing an entry reuses its slot.
    ASSERT_TRUE(special.Insert(0xFFFF, {8, 9, 0, 0}));
    EXPECT_EQ(special.EntryCount(), 1u);
    EXPECT_EQ((*special.Find(0xFFFF))[1], 9u);

    SimpleUpperCaseTrie simple;
    EXPECT_TRUE(simple.Insert(0x1FFFF, 5));
    EXPECT_FALSE(simple.Insert(0x20000, 6));
    EXPECT_EQ(simple.IndexSize(), 32u + 64u + 64u);
    ASSERT_NE(simple.Find(0x1FFFF), nullptr);
    EXPECT_EQ(*simple.Find(0x1FFFF), 5u);
    EXPECT_EQ(simple.Find(0x0FFFF), nullptr);
    EXPECT_EQ(simple.Find(0xFFFFFFFF), nullptr);
}
