#include "foundation/FormatString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using namespace lorimo;

namespace {

struct Point {
    int x, y;
};
std::string ToFormatText(const Point& p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// A type with only a stream operator; the number must come out in the C locale.
struct Weight {
    double kg;
};
std::ostream& operator<<(std::ostream& os, const Weight& w) {
    return os << w.kg << "kg";
}

}  // namespace

namespace {

struct Case {
    std::string got;
    const char* want;
};

// Built at call time so that the same table runs under each locale.
std::vector<Case> Cases() {
    const char* text = "hello";
    const char* nullText = nullptr;
    const uint8_t byte = 65;
    const char letter = 'z';
    const int16_t minusOne16 = -1;
    const unsigned unsignedSeven = 7;
    return {
        {FormatString("%04x", 255), "00ff"},
        {FormatString("%02d", 5), "05"},
        {FormatString("%.0f", 2.25), "2"},
        {FormatString("U+%04X", 233), "U+00E9"},
        {FormatString("%.3d", 7), "007"},
        {FormatString("%+.3d", 7), "+007"},
        {FormatString("%5.3d", 7), "    7"},
        {FormatString("%-5s|", std::string("ab")), "ab   |"},
        {FormatString("%5s|", "ab"), "   ab|"},
        {FormatString("%5.1s|", std::string("ab")), "a|"},
        {FormatString("%.2s|", text), "he|"},
        {FormatString("%s %s", true, false), "true false"},
        {FormatString("%d%d", true, false), "10"},
        {FormatString("%b", true), "1"},
        {FormatString("%c", 65), "A"},
        {FormatString("%c%c", 66.9, byte), "BA"},
        {FormatString("%d %x %3c|", byte, byte, byte), "65 41   A|"},
        {FormatString("%s %d", letter, letter), "z 122"},
        {FormatString("100%% %s", "done"), "100% done"},
        {FormatString("%%d %d", 3), "%d 3"},
        {FormatString("a%sb%sc", "X"), "aXb"},
        {FormatString("%s", "a", "b"), "ab"},
        {FormatString("x=", 5), "x=5"},
        {FormatString("%d %d", 1), "1 "},
        {FormatString("no args %d"), "no args "},
        {FormatString("%*d|", -4, 7), "7   |"},
        {FormatString("%*d|", 4, 7), "   7|"},
        {FormatString("%.*f", 2, 3.14159), "3.14"},
        {FormatString("%.*f", 2.9, 3.14159), "3.14"},
        {FormatString("[%*d]", 5), "["},
        {FormatString("% d", 5), " 5"},
        {FormatString("%+ d", 5), "+5"},
        {FormatString("% e", 1e10), " 1.000000e 10"},
        {FormatString("%+d %+d", -3, unsignedSeven), "-3 7"},
        {FormatString("%x %X", -1, minusOne16), "ffffffff FFFF"},
        {FormatString("%#x %#o %#x", 255, 8, 0), "0xff 010 0"},
        {FormatString("%#08x", 255), "0x0000ff"},
        {FormatString("%08.3f", -3.14159), "-003.142"},
        {FormatString("%-8.3f|", 3.14159), "3.142   |"},
        {FormatString("%g %g", 0.0001, 1234567.0), "0.0001 1.23457e+06"},
        {FormatString("%G", 1e-10), "1E-10"},
        {FormatString("%#g %#.0f", 1.5, 2.0), "1.50000 2."},
        {FormatString("%f", 1.5f), "1.500000"},
        {FormatString("%.-3f", 1.5), "2"},
        {FormatString("%s %s", nullText, std::string_view("view")), "(null) view"},
        {FormatString("%.3s|", nullText), "(nu|"},
        {FormatString("%p", static_cast<const void*>(nullptr)), "0x0"},
        {FormatString("%.2s", 12345), "12"},
        {FormatString("%.3s", 2.5), "2.5"},
        {FormatString("%8s|%-8s|%.2s", Point{1, 2}, Point{3, 4}, Point{5, 6}), "   (1,2)|(3,4)   |(5"},
        {FormatString("[%8s] %.3s", Weight{1.5}, Weight{1000.25}), "[   1.5kg] 100"},
        {FormatString("%lld %zu %hd", int64_t{-9000000000}, size_t{12}, int16_t{-2}), "-9000000000 12 -2"},
        {FormatString("%5d", 1, 2), "    1    2"},
        {FormatString(""), ""},
        {FormatString("%"), ""},
        {FormatString("%d%", 1), "1"},
    };
}

void CheckTable() {
    for (const Case& c : Cases()) EXPECT_EQ(c.got, c.want);
}

}  // namespace

TEST(FormatString, ConversionTable) {
    CheckTable();
}

TEST(FormatString, ConversionTableUnderCommaDecimalLocale) {
    std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    CheckTable();
    EXPECT_EQ(FormatString("%.2f", 1234.5), "1234.50");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(FormatString, PointersPrintTheirAddress) {
    const char* text = "abc";
    int value = 0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(text)));
    EXPECT_EQ(FormatString("%p", text), expected);
    std::snprintf(expected, sizeof expected, "0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&value)));
    EXPECT_EQ(FormatString("%p", &value), expected);
    EXPECT_EQ(FormatString("%s", &value), expected);
    EXPECT_EQ(FormatString("%.4s", &value), std::string(expected).substr(0, 4));
}

TEST(FormatString, LargeWidthsAndPrecisions) {
    EXPECT_EQ(FormatString("%300d", 1).size(), 300u);
    std::string big = FormatString("%.400f", 1e300);
    EXPECT_EQ(big.size(), 301u + 1 + 400);
    EXPECT_EQ(big.substr(0, 4), "1000");
    // A floating-point width that is not a number counts as 0 rather than as undefined behaviour.
    EXPECT_EQ(FormatString("%*d", std::nan(""), 1), "1");
}
