#include "foundation/SvgAttributeParser.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/VectorPath.h"

namespace lorimo {
namespace {

// Every reader table runs in the C locale and in a comma-decimal locale.
class SvgReaderTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

INSTANTIATE_TEST_SUITE_P(Locales, SvgReaderTest, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.index == 0 ? "C" : "German"); });

void ExpectMatrix(const SvgMatrix& m, const SvgMatrix& want, float eps = 1e-5f) {
    EXPECT_NEAR(m.a, want.a, eps);
    EXPECT_NEAR(m.b, want.b, eps);
    EXPECT_NEAR(m.c, want.c, eps);
    EXPECT_NEAR(m.d, want.d, eps);
    EXPECT_NEAR(m.e, want.e, eps);
    EXPECT_NEAR(m.f, want.f, eps);
}

glm::vec2 Map(const SvgMatrix& m, float x, float y) {
    return glm::vec2(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
}

TEST_P(SvgReaderTest, Numbers) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},  {" -0.25 ", true, -0.25f}, {"1e3", true, 1000.0f}, {"+.5", true, 0.5f},
        {"1e50", false, 0},   {"inf", false, 0},         {"nan", false, 0},      {"1,5", false, 0},
        {"", false, 0},       {"abc", false, 0},         {"\v1", false, 0},      {"0x10", true, 16.0f},
    };
    for (const Case& c : cases) {
        float v = -99;
        SvgAttributeParser p(c.text);
        EXPECT_EQ(p.ParseNumberAttribute(v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    float v = 0;
    SvgAttributeParser p("12px");
    EXPECT_TRUE(p.ParseNumber(v));
    EXPECT_STREQ(p.GetCursor(), "px");

    float nums[3] = {0, 0, 0};
    SvgAttributeParser q("1,2;;3");
    EXPECT_TRUE(q.ParseNumbers(nums, 3));
    EXPECT_EQ(nums[2], 3.0f);
    SvgAttributeParser r("4 5 x");
    EXPECT_FALSE(r.ParseNumbers(nums, 3));
    EXPECT_EQ(nums[0], 4.0f);  // written as read
    EXPECT_EQ(nums[1], 5.0f);
}

TEST_P(SvgReaderTest, LexicalHelpers) {
    SvgAttributeParser p(" ,, ;x");
    EXPECT_TRUE(p.SkipSeparators());
    EXPECT_STREQ(p.GetCursor(), "x");
    EXPECT_FALSE(p.SkipSeparators());
    EXPECT_TRUE(p.SkipOptionalSeparators());
    EXPECT_FALSE(p.TrySkipWhitespace());

    SvgAttributeParser c(" , ,x");
    EXPECT_TRUE(c.SkipCommaWhitespace());
    EXPECT_STREQ(c.GetCursor(), ",x");  // at most one comma

    SvgAttributeParser s("urlx");
    const char* after = nullptr;
    EXPECT_TRUE(s.PeekString("url", &after));
    EXPECT_STREQ(after, "x");
    EXPECT_STREQ(s.GetCursor(), "urlx");
    EXPECT_TRUE(s.ExpectString("url"));
    EXPECT_FALSE(s.ExpectString("y"));
    EXPECT_FALSE(SvgAttributeParser::IsWhitespace('\v'));
    EXPECT_FALSE(SvgAttributeParser::IsWhitespace('\f'));

    std::string rest;
    SvgAttributeParser t("  keep all ");
    EXPECT_TRUE(t.ParseString(rest));
    EXPECT_EQ(rest, "  keep all ");
}

TEST_P(SvgReaderTest, TransformLists) {
    const SvgMatrix I;
    struct Case {
        const char* text;
        bool ok;
        SvgMatrix m;
    } cases[] = {
        {"", true, I},
        {"  none ", true, I},
        {"translate(5)", true, {1, 0, 0, 1, 5, 0}},
        {"translate(5,)", true, {1, 0, 0, 1, 5, 0}},
        {"translate( 5 , 6 )", true, {1, 0, 0, 1, 5, 6}},
        {"scale(2)", true, {2, 0, 0, 2, 0, 0}},
        {"scale(2 3)", true, {2, 0, 0, 3, 0, 0}},
        {"matrix(1 2 3 4 5 6)", true, {1, 2, 3, 4, 5, 6}},
        {"matrix(1 0 0 1 5)", false, I},
        {"matrix(1 0 0 1 5 6 7)", false, I},
        {"rotate(90)", true, {0, 1, -1, 0, 0, 0}},
        {"rotate(90 10)", false, I},
        {"skewX(45)", true, {1, 0, 1, 1, 0, 0}},
        {"skewY(45)", true, {1, 1, 0, 1, 0, 0}},
        {"translate(1 2),,scale(2)", false, I},
        {"translate(1 2), scale(2)", true, {2, 0, 0, 2, 1, 2}},
        {"none translate(1 2)", true, {1, 0, 0, 1, 1, 2}},
        {"none x", false, I},
        {"Translate(1)", false, I},
        {"translate(1", false, I},
        {"translate(1.5e1, -2.5)", true, {1, 0, 0, 1, 15, -2.5f}},
    };
    for (const Case& c : cases) {
        SvgMatrix m{9, 9, 9, 9, 9, 9};
        SvgAttributeParser p(c.text);
        EXPECT_EQ(p.ParseTransformList(m), c.ok) << c.text;
        if (c.ok) {
            SCOPED_TRACE(c.text);
            ExpectMatrix(m, c.m);
        }
    }

    SvgMatrix m;
    ASSERT_TRUE(SvgAttributeParser("translate(1 2) scale(2)").ParseTransformList(m));
    EXPECT_EQ(Map(m, 1, 1), glm::vec2(3, 4));  // the last function applies first

    ASSERT_TRUE(SvgAttributeParser("rotate(30, 10, 20)").ParseTransformList(m));
    const glm::vec2 fixed = Map(m, 10, 20);
    EXPECT_NEAR(fixed.x, 10, 1e-4);
    EXPECT_NEAR(fixed.y, 20, 1e-4);
    const glm::vec2 moved = Map(m, 11, 20);
    EXPECT_NEAR(moved.x, 10 + std::cos(30 * 3.14159265f / 180), 1e-5);
    EXPECT_NEAR(moved.y, 20 + std::sin(30 * 3.14159265f / 180), 1e-5);
}

TEST_P(SvgReaderTest, PreserveAspectRatioAndViewBox) {
    struct Case {
        const char* text;
        bool ok;
        SvgPreserveAspectRatio value;
    } cases[] = {
        {"xMidYMid slice", true, {0, SvgAlign::XMidYMid, 1}},
        {"defer xMinYMax", true, {1, SvgAlign::XMinYMax, 0}},
        {" defer xMinYMax", false, {}},
        {"xMidYMidmeet", true, {0, SvgAlign::XMidYMid, 0}},
        {"none", true, {0, SvgAlign::None, 0}},
        {"xMaxYMax meet ", true, {0, SvgAlign::XMaxYMax, 0}},
        {"xMidYMid stretch", false, {}},
        {"", false, {}},
        {"slice", false, {}},
    };
    for (const Case& c : cases) {
        SvgPreserveAspectRatio v{7, SvgAlign::XMinYMin, 7};
        EXPECT_EQ(SvgAttributeParser(c.text).ParsePreserveAspectRatio(v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }

    std::optional<SvgRect> vb;
    EXPECT_TRUE(SvgAttributeParser(" 0 0.5, 100 50 ").ParseViewBox(vb));
    EXPECT_EQ(vb, (SvgRect{0, 0.5f, 100, 50}));
    EXPECT_TRUE(SvgAttributeParser("none ").ParseViewBox(vb));
    EXPECT_FALSE(vb.has_value());
    EXPECT_TRUE(SvgAttributeParser("none 1 2 3 4").ParseViewBox(vb));
    EXPECT_EQ(vb, (SvgRect{1, 2, 3, 4}));
    EXPECT_FALSE(SvgAttributeParser("1 2 3").ParseViewBox(vb));
    EXPECT_FALSE(SvgAttributeParser("1 2 3-4").ParseViewBox(vb));  // numbers need a separator
    EXPECT_FALSE(SvgAttributeParser("1 2 3 4 5").ParseViewBox(vb));
}

TEST(SvgValuesTest, ViewBoxTransform) {
    const SvgRect vb{0, 0, 100, 50};
    ExpectMatrix(ComputeViewBoxTransform(vb, 200, 200, {0, SvgAlign::XMidYMid, 0}), {2, 0, 0, 2, 0, 50});
    ExpectMatrix(ComputeViewBoxTransform(vb, 200, 200, {0, SvgAlign::XMidYMid, 1}), {4, 0, 0, 4, -100, 0});
    ExpectMatrix(ComputeViewBoxTransform(vb, 200, 200, {0, SvgAlign::None, 0}), {2, 0, 0, 4, 0, 0});
    ExpectMatrix(ComputeViewBoxTransform(vb, 200, 200, {0, SvgAlign::XMaxYMax, 0}), {2, 0, 0, 2, 0, 100});
    ExpectMatrix(ComputeViewBoxTransform({10, 20, 100, 50}, 200, 200, {0, SvgAlign::XMinYMin, 0}),
                 {2, 0, 0, 2, -20, -40});
    ExpectMatrix(ComputeViewBoxTransform({0, 0, 0, 50}, 200, 200, {0, SvgAlign::XMidYMid, 0}), {0, 0, 0, 0, 0, 0});
    ExpectMatrix(ComputeViewBoxTransform(vb, 200, -1, {0, SvgAlign::XMidYMid, 0}), {0, 0, 0, 0, 0, 0});
}

TEST_P(SvgReaderTest, LengthsAndUnits) {
    struct Case {
        const char* text;
        bool ok;
        SvgLength value;
    } cases[] = {
        {"12.5%", true, {12.5f, SvgLengthUnit::Percent}}, {"3 px", false, {}},
        {"1e50", false, {}},                              {"-0.5pc", true, {-0.5f, SvgLengthUnit::Pc}},
        {" 7 ", true, {7, SvgLengthUnit::Number}},        {"2in", true, {2, SvgLengthUnit::In}},
        {"2cm", true, {2, SvgLengthUnit::Cm}},            {"2mm", true, {2, SvgLengthUnit::Mm}},
        {"2pt", true, {2, SvgLengthUnit::Pt}},            {"2px", true, {2, SvgLengthUnit::Px}},
        {"2em", false, {}},                               {"px", false, {}},
    };
    for (const Case& c : cases) {
        SvgLength v{-1, SvgLengthUnit::Mm};
        EXPECT_EQ(SvgAttributeParser(c.text).ParseLengthAttribute(v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // A failed length puts the cursor back.
    SvgAttributeParser p("  x");
    SvgLength v;
    EXPECT_FALSE(p.ParseLength(v));
    EXPECT_STREQ(p.GetCursor(), "  x");

    std::vector<SvgLength> list;
    EXPECT_TRUE(SvgAttributeParser("1 2,3;4").ParseLengthList(list));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_TRUE(SvgAttributeParser("1px2%").ParseLengthList(list));
    EXPECT_EQ(list, (std::vector<SvgLength>{{1, SvgLengthUnit::Px}, {2, SvgLengthUnit::Percent}}));
    EXPECT_TRUE(SvgAttributeParser("none").ParseLengthList(list));
    EXPECT_TRUE(list.empty());
    list = {{5, SvgLengthUnit::Px}};
    SvgAttributeParser bad("1, 2, x");
    EXPECT_FALSE(bad.ParseLengthList(list));
    EXPECT_STREQ(bad.GetCursor(), ", x");  // the failing element's start
    EXPECT_EQ(list.size(), 1u);             // untouched
    EXPECT_FALSE(SvgAttributeParser(" none").ParseLengthList(list));
    EXPECT_TRUE(SvgAttributeParser("").ParseLengthList(list));
    EXPECT_TRUE(list.empty());

    std::vector<SvgPoint> pts;
    EXPECT_TRUE(SvgAttributeParser("1,2 3,4").ParsePoints(pts));
    EXPECT_EQ(pts, (std::vector<SvgPoint>{{1, 2}, {3, 4}}));
    EXPECT_TRUE(SvgAttributeParser("1-2").ParsePoints(pts));
    EXPECT_EQ(pts, (std::vector<SvgPoint>{{1, -2}}));
    EXPECT_FALSE(SvgAttributeParser("1,2,3").ParsePoints(pts));
    EXPECT_FALSE(SvgAttributeParser("1,2-3,4").ParsePoints(pts));
    EXPECT_EQ(pts.size(), 1u);
    EXPECT_TRUE(SvgAttributeParser("  ").ParsePoints(pts));
    EXPECT_TRUE(pts.empty());
}

TEST(SvgValuesTest, ResolveLengthsAndOpacity) {
    const SvgLengthContext ctx{3, 4, 96};
    struct Case {
        SvgLength length;
        SvgLengthAxis axis;
        float want;
    } cases[] = {
        {{1, SvgLengthUnit::In}, SvgLengthAxis::Horizontal, 96},
        {{72, SvgLengthUnit::Pt}, SvgLengthAxis::Horizontal, 96},
        {{2.54f, SvgLengthUnit::Cm}, SvgLengthAxis::Horizontal, 96},
        {{25.4f, SvgLengthUnit::Mm}, SvgLengthAxis::Horizontal, 96},
        {{6, SvgLengthUnit::Pc}, SvgLengthAxis::Horizontal, 96},
        {{7, SvgLengthUnit::Px}, SvgLengthAxis::Vertical, 7},
        {{50, SvgLengthUnit::Percent}, SvgLengthAxis::Horizontal, 1.5f},
        {{50, SvgLengthUnit::Percent}, SvgLengthAxis::Vertical, 2},
        {{50, SvgLengthUnit::Percent}, SvgLengthAxis::Other, 1.7677669f},
        {{50, SvgLengthUnit::Percent}, static_cast<SvgLengthAxis>(5), 0},
        {{50, static_cast<SvgLengthUnit>(9)}, SvgLengthAxis::Horizontal, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(ResolveSvgLength(c.length, c.axis, ctx), c.want, 1e-4);
    const SvgRect r = ResolveSvgRect({10, SvgLengthUnit::Percent}, {50, SvgLengthUnit::Percent},
                                     {1, SvgLengthUnit::In}, {100, SvgLengthUnit::Percent}, ctx);
    EXPECT_NEAR(r.x, 0.3f, 1e-6);
    EXPECT_NEAR(r.y, 2.0f, 1e-6);
    EXPECT_NEAR(r.width, 96.0f, 1e-4);
    EXPECT_NEAR(r.height, 4.0f, 1e-6);

    EXPECT_EQ(ClampSvgOpacity({150, SvgLengthUnit::Percent}), 1.0f);
    EXPECT_EQ(ClampSvgOpacity({-2, SvgLengthUnit::Number}), 0.0f);
    EXPECT_EQ(ClampSvgOpacity({0.25f, SvgLengthUnit::Number}), 0.25f);
    EXPECT_EQ(ClampSvgOpacity({0.5f, SvgLengthUnit::Px}), 0.5f);
    EXPECT_FLOAT_EQ(ClampSvgOpacity({40, SvgLengthUnit::Percent}), 0.4f);
}

TEST_P(SvgReaderTest, Keywords) {
    SvgFillRule rule = SvgFillRule::NonZero;
    EXPECT_TRUE(SvgAttributeParser("evenodd").ParseFillRule(rule));
    EXPECT_EQ(rule, SvgFillRule::EvenOdd);
    rule = SvgFillRule::NonZero;
    EXPECT_FALSE(SvgAttributeParser("evenodd ").ParseFillRule(rule));
    EXPECT_EQ(rule, SvgFillRule::EvenOdd);  // written although text follows

    SvgLineCap cap = SvgLineCap::Butt;
    EXPECT_FALSE(SvgAttributeParser("Round").ParseLineCap(cap));
    EXPECT_EQ(cap, SvgLineCap::Butt);
    EXPECT_FALSE(SvgAttributeParser("round ").ParseLineCap(cap));
    EXPECT_EQ(cap, SvgLineCap::Round);

    SvgDisplay d = SvgDisplay::None;
    EXPECT_TRUE(SvgAttributeParser("table-cell").ParseDisplay(d));
    EXPECT_EQ(d, SvgDisplay::TableCell);
    EXPECT_TRUE(SvgAttributeParser("table-row-group").ParseDisplay(d));
    EXPECT_EQ(d, SvgDisplay::TableRowGroup);
    EXPECT_TRUE(SvgAttributeParser("table").ParseDisplay(d));
    EXPECT_EQ(d, SvgDisplay::Table);
    EXPECT_FALSE(SvgAttributeParser(" table").ParseDisplay(d));

    SvgOverflow o = SvgOverflow::Hidden;
    EXPECT_TRUE(SvgAttributeParser("visible").ParseOverflow(o));
    EXPECT_EQ(static_cast<uint32_t>(o), 2u);
    SvgVisibility vis;
    EXPECT_TRUE(SvgAttributeParser("collapse").ParseVisibility(vis));
    EXPECT_EQ(vis, SvgVisibility::Collapse);
    SvgUnits u;
    EXPECT_TRUE(SvgAttributeParser("objectBoundingBox").ParseUnits(u));
    EXPECT_EQ(u, SvgUnits::ObjectBoundingBox);
    SvgSpreadMethod sm;
    EXPECT_TRUE(SvgAttributeParser("repeat").ParseSpreadMethod(sm));
    EXPECT_EQ(sm, SvgSpreadMethod::Repeat);
    SvgLineJoin j;
    EXPECT_TRUE(SvgAttributeParser("bevel").ParseLineJoin(j));
    EXPECT_EQ(j, SvgLineJoin::Bevel);
}

TEST_P(SvgReaderTest, Colours) {
    struct Case {
        const char* text;
        bool ok;
        SvgRgb rgb;
    } cases[] = {
        {"#fff", true, {255, 255, 255}}, {"#a0b", true, {170, 0, 187}},    {"#abcd", false, {}},
        {"#", false, {}},                {"#12345G", false, {}},             {"#1A2b3C", true, {0x1a, 0x2b, 0x3c}},
        {"red", true, {255, 0, 0}},      {"Red", false, {}},                 {"blu", false, {}},
        {"", false, {}},                 {" #123456 ", true, {0x12, 0x34, 0x56}},
        {"aliceblue", true, {240, 248, 255}}, {"yellowgreen", true, {154, 205, 50}},
        {"grey", true, {128, 128, 128}}, {"rebeccapurple", false, {}},      {"transparent", false, {}},
        {"redx", false, {}},             {"red1", false, {}},
    };
    for (const Case& c : cases) {
        SvgRgb v{1, 2, 3};
        EXPECT_EQ(SvgAttributeParser(c.text).ParseColorAttribute(v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.rgb : (SvgRgb{1, 2, 3})) << c.text;
    }
    SvgAttributeParser p("#12");
    SvgRgb rgb;
    EXPECT_FALSE(p.ParseHexColor(rgb));
    EXPECT_STREQ(p.GetCursor(), "#12");  // restored

    // The table is sorted, complete and searchable by every one of its names.
    for (size_t i = 0; i < kSvgNamedColorCount; ++i) {
        if (i > 0) {
            EXPECT_LT(std::string(SvgNamedColorTable[i - 1].name), std::string(SvgNamedColorTable[i].name));
        }
        SvgRgb found;
        const char* name = SvgNamedColorTable[i].name;
        ASSERT_TRUE(FindSvgNamedColor(name, std::strlen(name), found)) << name;
        EXPECT_EQ(found, SvgNamedColorTable[i].rgb);
    }
    SvgRgb g1, g2;
    ASSERT_TRUE(FindSvgNamedColor("darkslategray", 13, g1));
    ASSERT_TRUE(FindSvgNamedColor("darkslategrey", 13, g2));
    EXPECT_EQ(g1, g2);
    EXPECT_FALSE(FindSvgNamedColor("red", 2, g1));
}

TEST_P(SvgReaderTest, PaintsAndReferences) {
    SvgPaint paint;
    ASSERT_TRUE(SvgAttributeParser("url(#grad) red").ParsePaint(paint));
    ASSERT_EQ(paint.index(), 3u);
    EXPECT_EQ(std::get<3>(paint), (SvgIriWithFallback{"grad", SvgRgb{255, 0, 0}}));
    ASSERT_TRUE(SvgAttributeParser("url(#grad)").ParsePaint(paint));
    EXPECT_EQ(std::get<3>(paint).fallback.index(), 0u);
    ASSERT_TRUE(SvgAttributeParser("url( #a )").ParsePaint(paint));
    EXPECT_EQ(std::get<3>(paint).id, "a");
    ASSERT_TRUE(SvgAttributeParser("url(#g) currentColor").ParsePaint(paint));
    EXPECT_EQ(std::get<3>(paint).fallback.index(), 1u);

    paint = SvgRgb{1, 2, 3};
    EXPECT_FALSE(SvgAttributeParser("nonex").ParsePaint(paint));
    EXPECT_FALSE(SvgAttributeParser("url(#g) bogus").ParsePaint(paint));
    EXPECT_FALSE(SvgAttributeParser("url(#g").ParsePaint(paint));
    EXPECT_FALSE(SvgAttributeParser("").ParsePaint(paint));
    EXPECT_EQ(paint, SvgPaint(SvgRgb{1, 2, 3}));  // unchanged by failures
    ASSERT_TRUE(SvgAttributeParser(" currentColor ").ParsePaint(paint));
    EXPECT_EQ(paint.index(), 1u);
    ASSERT_TRUE(SvgAttributeParser("none").ParsePaint(paint));
    EXPECT_EQ(paint.index(), 0u);
    ASSERT_TRUE(SvgAttributeParser("#0f0").ParsePaint(paint));
    EXPECT_EQ(paint, SvgPaint(SvgRgb{0, 255, 0}));

    SvgIriWithFallback iri;
    EXPECT_FALSE(SvgAttributeParser("url(#kept) 12").ParseFuncIriWithFallback(iri));
    EXPECT_EQ(iri.id, "kept");  // assigned although the fallback failed

    SvgStopColor stop;
    ASSERT_TRUE(SvgAttributeParser("currentColor").ParseStopColor(stop));
    EXPECT_EQ(stop.index(), 0u);
    ASSERT_TRUE(SvgAttributeParser(" blue ").ParseStopColor(stop));
    EXPECT_EQ(stop, SvgStopColor(SvgRgb{0, 0, 255}));
    EXPECT_FALSE(SvgAttributeParser("none").ParseStopColor(stop));

    SvgColorValue cv;
    SvgAttributeParser cvp("none rest");
    ASSERT_TRUE(cvp.ParseColorValue(cv));  // no whole-value check
    EXPECT_EQ(cv.index(), 0u);

    std::optional<std::string> ref = "x";
    ASSERT_TRUE(SvgAttributeParser(" url(#clip) ").ParseReference(ref));
    EXPECT_EQ(ref, "clip");
    ASSERT_TRUE(SvgAttributeParser("none").ParseReference(ref));
    EXPECT_FALSE(ref.has_value());
    EXPECT_FALSE(SvgAttributeParser("url(#a) b").ParseReference(ref));

    std::string id = "old";
    ASSERT_TRUE(SvgAttributeParser(" #").ParseIriAttribute(id));
    EXPECT_EQ(id, "");  // an empty id is still an IRI
    EXPECT_FALSE(SvgAttributeParser("#a b").ParseIriAttribute(id));
    SvgAttributeParser f("  url ( #x ) tail");
    ASSERT_TRUE(f.ParseFuncIri(id));
    EXPECT_EQ(id, "x");
    EXPECT_STREQ(f.GetCursor(), " tail");
    SvgAttributeParser g("  url(x)");
    EXPECT_FALSE(g.ParseFuncIri(id));
    EXPECT_STREQ(g.GetCursor(), "  url(x)");  // restored
}

using Cmd = VectorPathCommand;
std::vector<uint8_t> Cmds(std::initializer_list<Cmd> list) {
    std::vector<uint8_t> out;
    for (Cmd c : list) out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST_P(SvgReaderTest, PathData) {
    using P = glm::dvec2;
    struct Case {
        const char* text;
        std::vector<uint8_t> commands;
        std::vector<P> points;  // compared when not empty
    } cases[] = {
        {"M10 10 20 20", Cmds({Cmd::MoveTo, Cmd::LineTo}), {P(10, 10), P(20, 20)}},
        {"m10 10 20 20", Cmds({Cmd::MoveTo, Cmd::LineTo}), {P(10, 10), P(30, 30)}},
        {"M1.5.5", Cmds({Cmd::MoveTo}), {P(1.5, 0.5)}},
        {"M1-2", Cmds({Cmd::MoveTo}), {P(1, -2)}},
        {"L.5.5", {}, {}},
        {"M0 0 Q 5 5 10 0 T 20 0", Cmds({Cmd::MoveTo, Cmd::QuadTo, Cmd::QuadTo}),
         {P(0, 0), P(5, 5), P(10, 0), P(15, -5), P(20, 0)}},
        {"M0 0 T 20 0", Cmds({Cmd::MoveTo, Cmd::QuadTo}), {P(0, 0), P(0, 0), P(20, 0)}},
        {"M0 0 S 5 5 10 0", Cmds({Cmd::MoveTo, Cmd::CubicTo}), {P(0, 0), P(0, 0), P(5, 5), P(10, 0)}},
        {"M0 0 C 1 2 3 4 5 6 S 9 9 10 10", Cmds({Cmd::MoveTo, Cmd::CubicTo, Cmd::CubicTo}),
         {P(0, 0), P(1, 2), P(3, 4), P(5, 6), P(7, 8), P(9, 9), P(10, 10)}},
        {"M0 0 c 1 2 3 4 5 6 s 4 3 5 4", Cmds({Cmd::MoveTo, Cmd::CubicTo, Cmd::CubicTo}),
         {P(0, 0), P(1, 2), P(3, 4), P(5, 6), P(7, 8), P(9, 9), P(10, 10)}},
        {"M1 2 H 5 V 7 h -1 v -1", Cmds({Cmd::MoveTo, Cmd::LineTo, Cmd::LineTo, Cmd::LineTo, Cmd::LineTo}),
         {P(1, 2), P(5, 2), P(5, 7), P(4, 7), P(4, 6)}},
        {"M1 1 L 2 2 Z L 3 3", Cmds({Cmd::MoveTo, Cmd::LineTo, Cmd::Close, Cmd::LineTo}),
         {P(1, 1), P(2, 2), P(1, 1), P(3, 3)}},
        {"M1 1 L 2 2 z l 1 1", Cmds({Cmd::MoveTo, Cmd::LineTo, Cmd::Close, Cmd::LineTo}),
         {P(1, 1), P(2, 2), P(1, 1), P(2, 2)}},  // relative to the subpath start after Z
        {"M0 0 Z , ", Cmds({Cmd::MoveTo, Cmd::Close}), {}},  // the separators after a letter are skipped
        {"M1,2,3,4", Cmds({Cmd::MoveTo, Cmd::LineTo}), {P(1, 2), P(3, 4)}},
        {"", Cmds({}), {}},
        {"   ", Cmds({}), {}},
        {"M0 0 A 1 1 0 0 1 2 0", Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}), {}},
        {"M0 0 a5 5 0 1110 0", Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}), {}},
        {"M0 0 a5,5,0,1,1,10,0", Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}), {}},
        {"M0 0 a5 5 0 1 110 0", Cmds({Cmd::MoveTo, Cmd::EllipticalArcTo}), {}},
    };
    for (const Case& c : cases) {
        const auto data = ParseSvgPathData(c.text);
        if (c.commands.empty() && *c.text == 'L') {
            EXPECT_FALSE(data.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(data.has_value()) << c.text;
        EXPECT_EQ(data->commands, c.commands) << c.text;
        if (!c.points.empty()) {
            EXPECT_EQ(data->points, c.points) << c.text;
        }
    }

    // Arc shorthand: both flags set, end (10, 0), radius 5 — the large counter-clockwise half circle.
    const auto arc = ParseSvgPathData("M0 0 a5 5 0 1110 0");
    ASSERT_TRUE(arc.has_value());
    EXPECT_EQ(arc->points.back(), P(10, 0));
    EXPECT_EQ(arc->points[1], P(5, 0));  // centre
    EXPECT_NEAR(arc->points[4].x, 3.14159265358979, 1e-9);
    EXPECT_NEAR(arc->bounds.minY, -5, 1e-9);
    EXPECT_NEAR(arc->bounds.maxY, 0, 1e-9);

    const char* failures[] = {
        "L1 1", "M0 0 Z 1 1", "M0 0 L1 1 e", "M0 0 E 1 1", "M", "M1", "M1 1 L", "M0 0 A 1 1 0 2 1 5 5",
        "M0 0 A 1 1 0", "M0 0 A 1 1 0 1", "1 1", ", M0 0", "M0 0 L 1e50 0", "M0 0 X", "M0 0 C 1 1 2 2",
    };
    for (const char* f : failures) EXPECT_FALSE(ParseSvgPathData(f).has_value()) << f;
    EXPECT_FALSE(ParseSvgPathData(nullptr).has_value());

    // The reader keeps what it appended before an error; the entry point discards it.
    VectorPath partial;
    EXPECT_FALSE(SvgAttributeParser("M1 1 L2 2 L x").ParsePathData(partial));
    EXPECT_EQ(partial.commands, Cmds({Cmd::MoveTo, Cmd::LineTo}));

    // Float precision of the coordinates is kept.
    const auto f = ParseSvgPathData("M0.1 0");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->points[0].x, static_cast<double>(0.1f));
}

TEST_P(SvgReaderTest, PathDataOfACustomShapeFlattens) {
    const auto data = ParseSvgPathData("M 0,0 h 100 v 50 a 50 25 0 0 1 -100 0 z");
    ASSERT_TRUE(data.has_value());
    EXPECT_NEAR(data->bounds.minX, 0, 1e-9);
    EXPECT_NEAR(data->bounds.maxX, 100, 1e-9);
    EXPECT_NEAR(data->bounds.minY, 0, 1e-9);
    EXPECT_NEAR(data->bounds.maxY, 75, 1e-4);
    const auto lines = VectorPath::FromData(*data).Flatten(0.1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_GT(lines[0].points.size(), 10u);
}

}  // namespace
}  // namespace lorimo
