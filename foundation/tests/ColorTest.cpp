#include "foundation/Color.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

using namespace lorimo;

namespace {

template <class T>
std::string Text(const T& v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

void ExpectRGBNear(const RGBColor& got, float r, float g, float b, float eps = 1e-5f) {
    EXPECT_NEAR(got.r, r, eps) << got;
    EXPECT_NEAR(got.g, g, eps) << got;
    EXPECT_NEAR(got.b, b, eps) << got;
}

}  // namespace

TEST(Color, PacksBytesWithoutClamping) {
    struct Case {
        float component;
        unsigned byte;
    };
    // trunc(c*255 + 0.5) keeps only the low 8 bits: out-of-range components wrap.
    const Case cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 128}, {0.2f, 51}, {1.002f, 0}, {-0.1f, 231}};
    for (const Case& c : cases) {
        EXPECT_EQ(Color(c.component, 0, 0, 0).ToColor32().R(), c.byte) << c.component;
        EXPECT_EQ(Color(0, 0, 0, c.component).ToColor32().A(), c.byte) << c.component;
        EXPECT_EQ(RGBColor(0, 0, c.component).ToColor24().b, c.byte) << c.component;
    }
    // NaN has no integer value; it must not be undefined behaviour.
    EXPECT_EQ(Color(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0).ToColor32().R(), 0u);
}

TEST(Color, Color32RoundTripAndLayout) {
    const Color32 c = Color(1.0f, 0.5f, 0.0f, 1.0f).ToColor32();
    EXPECT_EQ(c.value, 0xFF0080FFu);
    EXPECT_EQ(Text(c), "Color32(255, 128, 0, 255)");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c.value);
    EXPECT_EQ(bytes[0], 255);  // red first in memory
    EXPECT_EQ(bytes[1], 128);

    const Color back = Color::FromColor32(c);
    EXPECT_EQ(back, Color(1.0f, 128 * 0.003921569f, 0.0f, 1.0f));
    EXPECT_NEAR(back.g, 0.5019608f, 1e-7f);

    EXPECT_EQ(Color32::FromColor24(0x123456, 0x80).value, 0x80123456u);
    EXPECT_EQ(Color32::FromColor24(0xAB123456, 0x80).value, 0x80123456u);
}

TEST(Color, FromIntegerForms) {
    const RGBColor hex = RGBColor::FromHex(0x336699);
    ExpectRGBNear(hex, 0.2f, 0.4f, 0.6f, 1e-6f);
    const Color rgba = Color::FromRGBA32(0x336699FF);
    EXPECT_EQ(rgba, Color(hex.r, hex.g, hex.b, 1.0f * 255 * 0.003921569f));
    EXPECT_NEAR(rgba.a, 1.0f, 1e-6f);

    const Color24 c24(0x33, 0x66, 0x99);
    EXPECT_EQ(RGBColor::FromColor24(c24), hex);
    EXPECT_EQ(Color::FromColor24(c24, 1.5f).a, 1.0f);
    EXPECT_EQ(Color::FromColor24(c24, -1.0f).a, 0.0f);
    EXPECT_EQ(Color::FromColor24(c24, 0.25f).a, 0.25f);
    EXPECT_EQ(Color::FromRGB(hex, 1.5f).a, 1.5f);
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.7f).ToRGB(), RGBColor(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.7f).ToColor24(), c24);
}

TEST(Color, Color24CarryingIntegerAndSwap) {
    EXPECT_EQ(Color24::FromInt(0x00563412), Color24::FromInt(0xFF563412));
    EXPECT_NE(Color24::FromInt(0x00563412), Color24::FromInt(0x00563413));
    EXPECT_EQ(Color24::FromInt(0x563412).r, 0x12);
    EXPECT_EQ(Color24::FromInt(0x563412).ToInt(), 0x563412u);
    // Color24 red lowest <-> 0xRRGGBB; swapping twice restores the low 24 bits.
    EXPECT_EQ(Color24::SwapRedBlue(0x563412) & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(Color24::SwapRedBlue(Color24::SwapRedBlue(0x563412)) & 0xFFFFFFu, 0x563412u);
    EXPECT_EQ(Text(Color24(1, 2, 3)), "Color24(1, 2, 3)");
}

TEST(Color, RGBToHSVAndHSL) {
    struct Case {
        RGBColor rgb;
        HSVColor hsv;
        HSLColor hsl;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}, {0, 1, 0.5f}},
        {{0, 1, 0}, {120, 1, 1}, {120, 1, 0.5f}},
        {{0, 0, 1}, {240, 1, 1}, {240, 1, 0.5f}},
        {{1, 0, 1}, {300, 1, 1}, {300, 1, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}, {0, 0, 0.5f}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}},
        {{0.2f, 0.4f, 0.6f}, {210, 2.0f / 3.0f, 0.6f}, {210, 0.5f, 0.4f}},
    };
    for (const Case& c : cases) {
        const HSVColor hsv = c.rgb.ToHSV();
        EXPECT_NEAR(hsv.h, c.hsv.h, 1e-3f) << c.rgb;
        EXPECT_NEAR(hsv.s, c.hsv.s, 1e-5f) << c.rgb;
        EXPECT_NEAR(hsv.v, c.hsv.v, 1e-5f) << c.rgb;
        const HSLColor hsl = c.rgb.ToHSL();
        EXPECT_NEAR(hsl.h, c.hsl.h, 1e-3f) << c.rgb;
        EXPECT_NEAR(hsl.s, c.hsl.s, 1e-5f) << c.rgb;
        EXPECT_NEAR(hsl.l, c.hsl.l, 1e-5f) << c.rgb;
        // And back again.
        ExpectRGBNear(c.hsv.ToRGB(), c.rgb.r, c.rgb.g, c.rgb.b);
        ExpectRGBNear(c.hsl.ToRGB(), c.rgb.r, c.rgb.g, c.rgb.b);
        // The two cylinder models convert into each other consistently.
        ExpectRGBNear(c.hsv.ToHSL().ToRGB(), c.rgb.r, c.rgb.g, c.rgb.b);
        ExpectRGBNear(c.hsl.ToHSV().ToRGB(), c.rgb.r, c.rgb.g, c.rgb.b);
    }
}

TEST(Color, HSVAndHSLSpecialValues) {
    EXPECT_EQ(HSVColor(360, 1, 1).ToRGB(), RGBColor(1, 0, 0));
    EXPECT_EQ(HSVColor(123, 0, 0.3f).ToRGB(), RGBColor(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(HSLColor(200, 0.8f, 0).ToRGB(), RGBColor(0, 0, 0));
    ExpectRGBNear(HSLColor(120, 1, 0.5f).ToRGB(), 0, 1, 0);
    // Negative hues take the first sector's formula with the fraction of h/60 (-30 -> f = 0.5).
    EXPECT_EQ(HSVColor(-30, 1, 1).ToRGB(), RGBColor(1, 0.5f, 0));
    // Saturation over 1 is clamped through c in HSL.
    ExpectRGBNear(HSLColor(0, 5, 0.5f).ToRGB(), 1, 0, 0);
    EXPECT_EQ(HSVColor(0, 1, 1).ToColor(0.25f), Color(1, 0, 0, 0.25f));
    EXPECT_EQ(HSLColor(0, 0, 0).ToColor(3.0f).a, 3.0f);
    EXPECT_EQ(HSVColor(10, 1, 0).ToHSL(), HSLColor(10, 0, 0));
    EXPECT_EQ(HSLColor(10, 1, 0).ToHSV(), HSVColor(10, 0, 0));
}

TEST(Color, Oklab) {
    const OklabColor white = RGBColor(1, 1, 1).ToOklab();
    EXPECT_NEAR(white.L, 1.0f, 1e-5f);
    EXPECT_NEAR(white.a, 0.0f, 1e-5f);
    EXPECT_NEAR(white.b, 0.0f, 1e-5f);
    ExpectRGBNear(white.ToRGB(), 1, 1, 1, 1e-4f);

    // Published reference: linear red is L 0.6279554, a 0.22486306, b 0.1258463.
    const OklabColor red = RGBColor(1, 0, 0).ToOklab();
    EXPECT_NEAR(red.L, 0.6279554f, 1e-4f);
    EXPECT_NEAR(red.a, 0.22486306f, 1e-4f);
    EXPECT_NEAR(red.b, 0.1258463f, 1e-4f);
    ExpectRGBNear(red.ToRGB(), 1, 0, 0, 1e-4f);
    const Color c = OklabColor(red).ToColor(0.5f);
    EXPECT_EQ(c.a, 0.5f);
}

TEST(Color, ComparisonsAndTextForms) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(Color(nan, 0, 0, 0), Color(nan, 0, 0, 0));
    EXPECT_EQ(Color(-0.0f, 0, 0, 0), Color(0.0f, 0, 0, 0));
    EXPECT_EQ(Text(Color(1, 0.5f, 0, 1)), "Color(1, 0.5, 0, 1)");
    EXPECT_EQ(Text(RGBColor(1, 0.5f, 0)), "RGBColor(1, 0.5, 0)");
    EXPECT_EQ(Text(HSVColor(240, 1, 1)), "HSVColor(240, 1, 1)");
    EXPECT_EQ(Text(HSLColor(240, 1, 0.5f)), "HSLColor(240, 1, 0.5)");
    EXPECT_EQ(Text(OklabColor(1, 0, 0)), "OklabColor(1, 0, 0)");
    EXPECT_EQ(Text(Cxform()),
              "Cxform(scale=vec4(1.000000, 1.000000, 1.000000, 1.000000), "
              "offset=vec4(0.000000, 0.000000, 0.000000, 0.000000))");
}

TEST(Color, CxformTextIgnoresProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    std::ostringstream os;
    try {
        os.imbue(std::locale("de_DE.UTF-8"));
    } catch (...) {
    }
    os << Cxform::FromAlpha(0.5f);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(os.str(),
              "Cxform(scale=vec4(1.000000, 1.000000, 1.000000, 0.500000), "
              "offset=vec4(0.000000, 0.000000, 0.000000, 0.000000))");
}

TEST(Cxform, IdentityAndConstruction) {
    EXPECT_TRUE(Cxform().IsIdentity());
    EXPECT_TRUE(Cxform::FromAlpha(1.0f).IsIdentity());
    EXPECT_TRUE(Cxform::Tint(0.3f, 0.6f, 0.9f, 0.0f).IsIdentity());
    EXPECT_FALSE(Cxform::FromAlpha(0.5f).IsIdentity());
    Cxform withNan;
    withNan.offset.g = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(withNan.IsIdentity());
    EXPECT_NE(withNan, withNan);
    EXPECT_EQ(Cxform::FromAlpha(0.5f), Cxform(glm::vec4(1, 1, 1, 0.5f), glm::vec4(0)));

    const Cxform tint = Cxform::Tint(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(Cxform::Apply(tint, Color(0.9f, 0.1f, 0.3f, 0.7f)), Color(0.2f, 0.4f, 0.6f, 0.7f));
    const Cxform half = Cxform::Tint(1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(half.scale, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(half.offset, glm::vec4(0.5f, 0.0f, 0.0f, 0.0f));
}

TEST(Cxform, ComposeAndApply) {
    const Cxform x(glm::vec4(0.5f, 2.0f, 1.0f, 0.25f), glm::vec4(0.1f, -0.2f, 0.0f, 0.5f));
    EXPECT_EQ(Cxform::Compose(Cxform(), x), x);
    EXPECT_EQ(Cxform::Compose(x, Cxform()), x);

    // Compose(a, b) applied equals applying a then b (while nothing clamps in between).
    const Cxform a(glm::vec4(0.5f, 0.5f, 0.5f, 0.5f), glm::vec4(0.1f, 0.2f, 0.0f, 0.0f));
    const Cxform b(glm::vec4(0.5f, 1.0f, 2.0f, 1.0f), glm::vec4(0.0f, 0.1f, 0.1f, 0.25f));
    const Color in(0.4f, 0.6f, 0.2f, 1.0f);
    const Color once = Cxform::Apply(Cxform::Compose(a, b), in);
    const Color twice = Cxform::Apply(b, Cxform::Apply(a, in));
    EXPECT_NEAR(once.r, twice.r, 1e-6f);
    EXPECT_NEAR(once.g, twice.g, 1e-6f);
    EXPECT_NEAR(once.b, twice.b, 1e-6f);
    EXPECT_NEAR(once.a, twice.a, 1e-6f);

    Cxform clampHigh;
    clampHigh.offset.r = 2.0f;
    EXPECT_EQ(Cxform::Apply(clampHigh, Color(0.5f, 0.5f, 0.5f, 0.5f)).r, 1.0f);
    Cxform clampLow;
    clampLow.scale.a = -1.0f;
    EXPECT_EQ(Cxform::Apply(clampLow, Color(0.5f, 0.5f, 0.5f, 0.5f)).a, 0.0f);
}

TEST(Color, Lerp) {
    const Color a(0, 0, 0, 0), b(1, 1, 1, 1);
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Lerp(a, b, 2.0f), Color(2, 2, 2, 2));
    EXPECT_EQ(Color::Lerp(b, a, 0.0f), b);
}
