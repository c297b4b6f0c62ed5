#include <cmath>

#include <gtest/gtest.h>

#include "engine/vector/loader/SWFContent.h"
#include "engine/vector/loader/SWFShapeExporter.h"
#include "engine/vector/swf/testing/SWFWriter.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::xvg {
namespace {

using render::FillStyle;
using Cmd = VectorPathCommand;

void Move(IShape& s, int32_t x, int32_t y) {
    const int32_t p[2] = {x, y};
    s.MoveTo(p);
}
void Line(IShape& s, int32_t x, int32_t y) {
    const int32_t p[2] = {x, y};
    s.LineTo(p);
}

FILLSTYLE Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    FILLSTYLE f;
    f.fillType = 0x00;
    f.color = swf::RGBA(r, g, b, a);
    return f;
}

FILLSTYLE GradientFill(uint8_t type, uint8_t spread) {
    FILLSTYLE f;
    f.fillType = type;
    f.gradient.count = 2;
    f.gradient.spread = spread;
    f.gradient.records[0].ratio = 0;
    f.gradient.records[0].color = swf::RGBA(255, 0, 0, 255);
    f.gradient.records[1].ratio = 255;
    f.gradient.records[1].color = swf::RGBA(0, 0, 255, 128);
    return f;
}

TEST(SWFShapeExporterTest, ConvertsSolidGradientAndMissingFills) {
    SWFShapeExporter e(nullptr, kShapeExportScale);

    const FillStyle solid = e.ConvertFillStyle(Solid(255, 0, 0, 128));
    ASSERT_EQ(solid.GetIndex(), FillStyle::kColor);
    EXPECT_EQ(*solid.GetSolidColor(), Color(1.0f, 0.0f, 0.0f, 128 * 0.003921569f));

    const FillStyle linear = e.ConvertFillStyle(GradientFill(0x10, 0));
    ASSERT_EQ(linear.GetIndex(), FillStyle::kGradient);
    const render::Gradient* g = linear.GetGradient();
    EXPECT_FLOAT_EQ(g->x0, -819.2f);
    EXPECT_FLOAT_EQ(g->y0, 0.0f);
    EXPECT_FLOAT_EQ(g->x1, 819.2f);
    EXPECT_EQ(g->unit, render::GradientUnit::Point);
    ASSERT_EQ(g->stops.size(), 2u);
    EXPECT_FLOAT_EQ(g->stops[1].offset, 1.0f);
    EXPECT_EQ(g->stops[1].color, Color::FromRGBA32(0x0000FF80));

    // Spread bytes: 0 pad, 1 reflect, anything else repeat.
    const std::pair<uint8_t, render::GradientSpread> spreads[] = {{0, render::GradientSpread::Pad},
                                                                 {1, render::GradientSpread::Reflect},
                                                                 {2, render::GradientSpread::Repeat},
                                                                 {3, render::GradientSpread::Repeat}};
    for (const auto& [byte, spread] : spreads)
        EXPECT_EQ(e.ConvertFillStyle(GradientFill(0x10, byte)).GetGradient()->spread, spread) << int(byte);

    FILLSTYLE focal = GradientFill(0x13, 0);
    focal.gradient.focusPoint = Fixed8::FromRaw(-128);
    focal.matrix.translateX = 200;
    const FillStyle radialFill = e.ConvertFillStyle(focal);
    const render::Gradient* radial = radialFill.GetGradient();
    ASSERT_NE(radial, nullptr);
    EXPECT_FLOAT_EQ(radial->x0, -8192.0f);  // focus, in gradient space
    EXPECT_FLOAT_EQ(radial->r, 16384.0f);
    // The stored matrix takes shape pixels to gradient space: pixel (10, 0) is the centre.
    const glm::vec2 centre = radial->matrix.Apply({10.0f, 0.0f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);

    const Color magenta = Color::FromRGBA32(0xFF00FFFF);
    for (uint8_t type : {uint8_t(0x11), uint8_t(0x14), uint8_t(0x3F), uint8_t(0x44)}) {
        FILLSTYLE f;
        f.fillType = type;
        test::LogCapture log;
        EXPECT_EQ(*e.ConvertFillStyle(f).GetSolidColor(), magenta) << int(type);
        EXPECT_TRUE(log.empty());
    }
}

TEST(SWFShapeExporterTest, BitmapFillsNeedTheImageInTheTable) {
    std::unordered_map<int32_t, SWFImageDef> images;
    images[5] = SWFImageDef{Path(PathLocation::NONE), 10, 10};
    SWFShapeExporter e(&images, kShapeExportScale);

    struct Case {
        uint8_t type;
        render::BitmapWrapMode wrap;
    };
    for (const Case& c : {Case{0x40, render::BitmapWrapMode::Repeat}, Case{0x41, render::BitmapWrapMode::Clamp},
                          Case{0x42, render::BitmapWrapMode::Repeat}, Case{0x43, render::BitmapWrapMode::Clamp}}) {
        FILLSTYLE f;
        f.fillType = c.type;
        f.bitmapId = 5;
        f.matrix.scaleX = Fixed::FromRaw(20 * 65536);  // one bitmap pixel per shape pixel
        f.matrix.scaleY = Fixed::FromRaw(20 * 65536);
        f.matrix.translateX = 100;  // the bitmap starts at shape pixel 5
        const FillStyle fill = e.ConvertFillStyle(f);
        ASSERT_EQ(fill.GetIndex(), FillStyle::kBitmap);
        const render::BitmapFillDef* b = fill.GetBitmapFill();
        EXPECT_EQ(b->kind, 5);
        EXPECT_EQ(b->imageModel, nullptr);
        EXPECT_EQ(b->wrapMode, c.wrap);
        const glm::vec2 p = b->matrix.Apply({6.0f, 2.0f});  // shape pixels to bitmap pixels
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.y, 2.0f);
    }

    FILLSTYLE missing;
    missing.fillType = 0x41;
    missing.bitmapId = 6;
    test::LogCapture log;
    EXPECT_EQ(*e.ConvertFillStyle(missing).GetSolidColor(), Color::FromRGBA32(0xFF00FFFF));
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN Fill image with id: 6 is missing"});
}

TEST(SWFShapeExporterTest, ConvertsLineStyles) {
    SWFShapeExporter e(nullptr, kShapeExportScale);
    struct Case {
        uint16_t width;
        uint8_t startCap, endCap, join;
        uint16_t miter;
        float expectedWidth;
        int32_t expectedStart, expectedEnd, expectedJoin;
        float expectedMiter;
    };
    const Case cases[] = {
        {20, 0, 1, 0, 0, 1.0f, render::kCapRound, render::kCapButt, render::kJoinRound, 0.0f},
        {0, 2, 3, 1, 0, 0.0f, render::kCapSquare, render::kCapRound, render::kJoinBevel, 0.0f},
        {50, 0, 0, 2, 512, 2.5f, render::kCapRound, render::kCapRound, render::kJoinMiter, 2.0f},
        {10, 0, 0, 3, 0, 0.5f, render::kCapRound, render::kCapRound, render::kJoinMiter, 0.0f},
    };
    for (const Case& c : cases) {
        LINESTYLE2 s;
        s.width = c.width;
        s.startCap = c.startCap;
        s.endCap = c.endCap;
        s.join = c.join;
        s.miterLimit = c.miter;
        s.color = swf::RGBA(0, 255, 0, 255);
        const render::LineStyle l = e.ConvertLineStyle(s);
        EXPECT_FLOAT_EQ(l.width, c.expectedWidth);
        EXPECT_EQ(l.startCap, c.expectedStart);
        EXPECT_EQ(l.endCap, c.expectedEnd);
        EXPECT_EQ(l.join, c.expectedJoin);
        EXPECT_FLOAT_EQ(l.miterLimit, c.expectedMiter);
        EXPECT_EQ(*l.fill.GetSolidColor(), Color(0, 1, 0, 1));
    }
    LINESTYLE2 filled;
    filled.width = 40;
    filled.hasFill = 1;
    filled.fill = GradientFill(0x10, 1);
    EXPECT_EQ(e.ConvertLineStyle(filled).fill.GetIndex(), FillStyle::kGradient);
}

TEST(SWFShapeExporterTest, ClosesSubPathsThatReturnToTheirStartAndSharesEqualStyles) {
    SWFShapeExporter e(nullptr, kShapeExportScale);
    e.BeginShape();
    e.BeginFills();
    e.PrepareFill();
    // A closed square, then a square missing its last edge, in the same fill.
    e.BeginFill(Solid(10, 20, 30, 255));
    Move(e, 0, 0);
    Line(e, 200, 0);
    Line(e, 200, 200);
    Line(e, 0, 200);
    Line(e, 0, 0);
    Move(e, 400, 0);
    Line(e, 600, 0);
    Line(e, 600, 200);
    Line(e, 400, 200);
    e.EndFill();
    // A second fill style with the same colour.
    e.BeginFill(Solid(10, 20, 30, 255));
    Move(e, 0, 0);
    Line(e, 20, 0);
    Line(e, 20, 20);
    Line(e, 0, 0);
    e.EndFill();
    e.EndFills();
    LINESTYLE2 line;
    line.width = 40;
    e.BeginLine(line);
    Move(e, 0, 0);
    const int32_t c[2] = {100, 100}, a[2] = {200, 0};
    e.CurveTo(c, a);
    e.EndLine();
    e.EndShape();

    const render::Shape2DBuilder shape = e.GetShape();
    ASSERT_EQ(shape.paths.size(), 3u);
    const std::vector<uint8_t> first = shape.paths[0].path.commands;
    const std::vector<uint8_t> expected = {uint8_t(Cmd::MoveTo), uint8_t(Cmd::LineTo), uint8_t(Cmd::LineTo),
                                           uint8_t(Cmd::LineTo), uint8_t(Cmd::LineTo), uint8_t(Cmd::Close),
                                           uint8_t(Cmd::MoveTo), uint8_t(Cmd::LineTo), uint8_t(Cmd::LineTo),
                                           uint8_t(Cmd::LineTo)};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(shape.paths[0].path.fillRule, render::kFillRuleEvenOdd);
    EXPECT_DOUBLE_EQ(shape.paths[0].path.points[1].x, 10.0);
    EXPECT_EQ(shape.paths[0].fillStyle, shape.paths[1].fillStyle);
    EXPECT_EQ(shape.fillStyles.size(), 2u);  // the shared colour and the stroke's empty fill
    // The stroke path has no fill and the converted line style; the fills have no stroke.
    EXPECT_FALSE(shape.fillStyles[shape.paths[2].fillStyle].HasFill());
    EXPECT_FLOAT_EQ(shape.lineStyles[shape.paths[2].lineStyle].width, 2.0f);
    EXPECT_FLOAT_EQ(shape.lineStyles[shape.paths[0].lineStyle].width, -1.0f);
    // Bounds cover the paths, the stroked one grown by half its width.
    EXPECT_DOUBLE_EQ(shape.bounds.maxX, 30.0);
    EXPECT_LE(shape.bounds.minY, -1.0);
}

TEST(SWFShapeExporterTest, GlyphOutlineCollectsEveryContourInOneNonZeroPath) {
    render::Path2D target;
    {
        SWFGlyphOutlineExporter e(target, kGlyphExportScale);
        ExportGlyphShape(e, swf::testing::SquareGlyph(24576));
    }
    EXPECT_EQ(target.fillRule, render::kFillRuleNonZero);
    for (uint8_t c : target.commands) EXPECT_NE(c, uint8_t(Cmd::Close));
    EXPECT_EQ(target.bounds, Box2d(0, 0, 1, 1));

    render::Path2D two;
    SWFGlyphOutlineExporter e(two, 2.0);
    Move(e, 0, 0);
    Line(e, 4, 0);
    Line(e, 0, 0);
    Move(e, 10, 10);
    Line(e, 12, 10);
    EXPECT_EQ(two.commands, (std::vector<uint8_t>{uint8_t(Cmd::MoveTo), uint8_t(Cmd::LineTo), uint8_t(Cmd::LineTo),
                                                  uint8_t(Cmd::MoveTo), uint8_t(Cmd::LineTo)}));
    EXPECT_DOUBLE_EQ(two.points[3].x, 5.0);
}

}  // namespace
}  // namespace lorimo::xvg
