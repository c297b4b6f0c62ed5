// The primitive writers: exact texts of every primitive in both forms, non-finite numbers,
// 17-digit doubles in any locale, attribute order, rich text and its CDATA cuts.

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/document/writer/PrimitiveWriters.h"
#include "engine/document/writer/tests/WriterTestUtil.h"

using namespace lorimo::tinyldom2;
using namespace lorimo::tinyldom2::xml;
using lorimo::tinyldom2::xml::testing::WriteFixture;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PrimitiveCase {
    const char* what;
    std::function<void(XmlOut&, bool)> write;
    const char* typed;
    const char* generic;
};

std::string writeOne(const PrimitiveCase& c, bool generic)
{
    WriteFixture f;
    c.write(f.out, generic);
    return f.written();
}

Text richText()
{
    Text text;
    text.width = 250.5;
    TextParagraph plain;
    TextSpan bare;
    bare.text = "plain";
    plain.spans.push_back(bare);
    text.paragraphs.push_back(plain);

    TextParagraph styled;
    styled.align = 2;
    styled.listType = 1;
    styled.indent = 2;
    TextSpan span;
    span.text = "a]]>b";
    span.color = Color{255, 0, 0};
    span.hasColor = true;
    span.font = "Open \"Sans\"";
    span.hasFont = true;
    span.size = 0.1;
    span.hasSize = true;
    span.underline = false;
    span.hasUnderline = true;
    span.weight = 0;
    span.hasWeight = true;
    span.style = 1;
    span.hasStyle = true;
    styled.spans.push_back(span);
    text.paragraphs.push_back(styled);
    return text;
}

const PrimitiveCase kCases[] = {
    {"int", [](auto& p, bool g) { writeInt(-5, p, g); }, R"(<int value="-5"/>)", R"(<xInt value="-5"/>)"},
    {"bool", [](auto& p, bool g) { writeBool(false, p, g); }, R"(<bool value="false"/>)", R"(<xBool value="false"/>)"},
    {"double 0.1 with 17 digits", [](auto& p, bool g) { writeDouble(0.1, p, g); },
     R"(<double value="0.10000000000000001"/>)", R"(<xDouble value="0.10000000000000001"/>)"},
    {"double 2", [](auto& p, bool g) { writeDouble(2, p, g); }, R"(<double value="2"/>)", R"(<xDouble value="2"/>)"},
    {"double 1/3", [](auto& p, bool g) { writeDouble(1.0 / 3, p, g); }, R"(<double value="0.33333333333333331"/>)",
     R"(<xDouble value="0.33333333333333331"/>)"},
    {"double large", [](auto& p, bool g) { writeDouble(1e300, p, g); }, R"(<double value="1.0000000000000001e+300"/>)",
     R"(<xDouble value="1.0000000000000001e+300"/>)"},
    {"double -0", [](auto& p, bool g) { writeDouble(-0.0, p, g); }, R"(<double value="-0"/>)",
     R"(<xDouble value="-0"/>)"},
    {"double NaN", [](auto& p, bool g) { writeDouble(kNaN, p, g); }, R"(<double value="NaN"/>)",
     R"(<xDouble value="NaN"/>)"},
    {"double +inf", [](auto& p, bool g) { writeDouble(kInf, p, g); }, R"(<double value="Infinity"/>)",
     R"(<xDouble value="Infinity"/>)"},
    {"double -inf", [](auto& p, bool g) { writeDouble(-kInf, p, g); }, R"(<double value="-Infinity"/>)",
     R"(<xDouble value="-Infinity"/>)"},
    {"string escaped", [](auto& p, bool g) { writeString("a\"b&c\nd<e>'", p, g); },
     R"(<string value="a&quot;b&amp;c&#xA;d&lt;e&gt;&apos;"/>)", R"(<xString value="a&quot;b&amp;c&#xA;d&lt;e&gt;&apos;"/>)"},
    {"token", [](auto& p, bool g) { writeToken(Token("big"), p, g); }, R"(<token value="big"/>)",
     R"(<xToken value="big"/>)"},
    {"ref", [](auto& p, bool g) { writeRef(Ref("o1"), p, g); }, R"(<ref value="o1"/>)", R"(<xRef value="o1"/>)"},
    {"color black", [](auto& p, bool g) { writeColor(Color{0, 0, 0}, p, g); }, R"(<color value="#000000"/>)",
     R"(<xColor value="#000000"/>)"},
    {"color ABCDEF", [](auto& p, bool g) { writeColor(Color{171, 205, 239}, p, g); }, R"(<color value="#ABCDEF"/>)",
     R"(<xColor value="#ABCDEF"/>)"},
    {"color leading zeros", [](auto& p, bool g) { writeColor(Color{10, 127, 255}, p, g); },
     R"(<color value="#0A7FFF"/>)", R"(<xColor value="#0A7FFF"/>)"},
    {"point", [](auto& p, bool g) { writePoint(Point{0.5, -2}, p, g); }, R"(<point value="0.5 -2"/>)",
     R"(<xPoint value="0.5 -2"/>)"},
    {"17 digits in points, rectangles, transforms and widths",
     [](auto& p, bool g) {
         writePoint(Point{0.1, 0.2}, p, g);
         writeRectangle(Rectangle{0.1, 0.2, 0.3, 1e-7}, p, g);
         writeTransform(Transform{0.1, 0.2, 0.3, 0.7}, p, g);
         writeText(Text{{}, 0.1}, p, g);
     },
     R"(<point value="0.10000000000000001 0.20000000000000001"/>)"
     R"(<rectangle x="0.10000000000000001" y="0.20000000000000001" w="0.29999999999999999" h="9.9999999999999995e-08"/>)"
     R"(<transform2D x="0.10000000000000001" y="0.20000000000000001" rotation="0.69999999999999996" scale="0.29999999999999999"/>)"
     R"(<text><width>0.10000000000000001</width></text>)",
     R"(<xPoint value="0.10000000000000001 0.20000000000000001"/>)"
     R"(<xRectangle x="0.10000000000000001" y="0.20000000000000001" w="0.29999999999999999" h="9.9999999999999995e-08"/>)"
     R"(<xTransform2D x="0.10000000000000001" y="0.20000000000000001" rotation="0.69999999999999996" scale="0.29999999999999999"/>)"
     R"(<xText><width>0.10000000000000001</width></xText>)"},
    {"point NaN and -inf", [](auto& p, bool g) { writePoint(Point{kNaN, -kInf}, p, g); },
     R"(<point value="NaN -Infinity"/>)", R"(<xPoint value="NaN -Infinity"/>)"},
    {"rectangle", [](auto& p, bool g) { writeRectangle(Rectangle{1, 2.5, kNaN, -kInf}, p, g); },
     R"(<rectangle x="1" y="2.5" w="NaN" h="-Infinity"/>)", R"(<xRectangle x="1" y="2.5" w="NaN" h="-Infinity"/>)"},
    {"transform attribute order", [](auto& p, bool g) { writeTransform(Transform{1, 2, 3, 4}, p, g); },
     R"(<transform2D x="1" y="2" rotation="4" scale="3"/>)", R"(<xTransform2D x="1" y="2" rotation="4" scale="3"/>)"},
    {"transform infinity", [](auto& p, bool g) { writeTransform(Transform{kInf, 0, 1, kNaN}, p, g); },
     R"(<transform2D x="Infinity" y="0" rotation="NaN" scale="1"/>)",
     R"(<xTransform2D x="Infinity" y="0" rotation="NaN" scale="1"/>)"},
    {"selector universal", [](auto& p, bool g) { writeSimpleSelector(SimpleSelector{}, p, g); },
     R"(<simpleSelector value="*"/>)", R"(<xSimpleSelector value="*"/>)"},
    {"selector id", [](auto& p, bool g) { writeSimpleSelector(SimpleSelector::forId("intro"), p, g); },
     R"(<simpleSelector value="#intro"/>)", R"(<xSimpleSelector value="#intro"/>)"},
    {"selector class", [](auto& p, bool g) { writeSimpleSelector(SimpleSelector::forClass("title"), p, g); },
     R"(<simpleSelector value=".title"/>)", R"(<xSimpleSelector value=".title"/>)"},
    {"selector element", [](auto& p, bool g) { writeSimpleSelector(SimpleSelector::forType("zText"), p, g); },
     R"(<simpleSelector value="zText"/>)", R"(<xSimpleSelector value="zText"/>)"},
    {"selector element and class",
     [](auto& p, bool g) { writeSimpleSelector(SimpleSelector::forTypeAndClass("zText", "title"), p, g); },
     R"(<simpleSelector value="zText.title"/>)", R"(<xSimpleSelector value="zText.title"/>)"},
    {"empty text", [](auto& p, bool g) { writeText(Text{{}, 100}, p, g); }, R"(<text><width>100</width></text>)",
     R"(<xText><width>100</width></xText>)"},
    {"text width not finite", [](auto& p, bool g) { writeText(Text{{}, -kInf}, p, g); },
     R"(<text><width>-inf</width></text>)", R"(<xText><width>-inf</width></xText>)"},
    {"rich text", [](auto& p, bool g) { writeText(richText(), p, g); },
     R"(<text><width>250.5</width><p><span><![CDATA[plain]]></span></p>)"
     R"(<p align="center" listType="bullet" indent="2"><span color="16711680" font="Open &quot;Sans&quot;" size="0.10000000000000001" underline="false" weight="normal" style="italic"><![CDATA[a]]]]><![CDATA[>b]]></span></p></text>)",
     R"(<xText><width>250.5</width><p><span><![CDATA[plain]]></span></p>)"
     R"(<p align="center" listType="bullet" indent="2"><span color="16711680" font="Open &quot;Sans&quot;" size="0.10000000000000001" underline="false" weight="normal" style="italic"><![CDATA[a]]]]><![CDATA[>b]]></span></p></xText>)"},
};

class LocaleGuard {
public:
    explicit LocaleGuard(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) { active_ = std::setlocale(LC_ALL, name) != nullptr; }
    ~LocaleGuard() { std::setlocale(LC_ALL, old_.c_str()); }
    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};

}  // namespace

TEST(PrimitiveWriters, TypedAndGenericTextsOfEveryPrimitive)
{
    for (const PrimitiveCase& c : kCases) {
        EXPECT_EQ(writeOne(c, false), c.typed) << c.what;
        EXPECT_EQ(writeOne(c, true), c.generic) << c.what;
    }
}

TEST(PrimitiveWriters, NumbersIgnoreACommaDecimalLocale)
{
    LocaleGuard locale("de_DE.UTF-8");
    if (!locale.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    for (const PrimitiveCase& c : kCases)
        EXPECT_EQ(writeOne(c, false), c.typed) << c.what;
}

TEST(PrimitiveWriters, DoublesReadBackExactly)
{
    const double values[] = {0.1, 1.0 / 3, 2.0 / 3, 1e-310, 5e-324, 1.7976931348623157e308, -123456.789e-12,
                             9007199254740993.0, 0.30000000000000004, 100.0};
    for (double v : values) {
        std::string text = formatDoubleAttribute(v);
        char* end = nullptr;
        double back = std::strtod(text.c_str(), &end);
        EXPECT_EQ(*end, '\0') << text;
        EXPECT_EQ(back, v) << text;
        // Exactly what printf "%.17g" gives in the C locale.
        char printed[40];
        std::snprintf(printed, sizeof printed, "%.17g", v);
        EXPECT_EQ(text, printed);
    }
    EXPECT_EQ(formatDoubleAttribute(-kNaN), "NaN");
}

TEST(PrimitiveWriters, CDataSectionsNeverHoldTheirEndMarker)
{
    struct Case {
        const char* text;
        const char* sections;
    } cases[] = {
        {"]]>", "<![CDATA[]]]]><![CDATA[>]]>"},
        {"x]]>]]>y", "<![CDATA[x]]]]><![CDATA[>]]]]><![CDATA[>y]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"a & <b>", "<![CDATA[a & <b>]]>"},
    };
    for (const Case& c : cases) {
        Text text;
        text.width = 1;
        TextParagraph p;
        TextSpan span;
        span.text = c.text;
        p.spans.push_back(span);
        text.paragraphs.push_back(p);
        WriteFixture f;
        writeText(text, f.out, false);
        EXPECT_EQ(f.written(), std::string("<text><width>1</width><p><span>") + c.sections + "</span></p></text>")
            << c.text;
    }
    Text empty{{TextParagraph{{TextSpan{}}}}, 1};
    WriteFixture f;
    writeText(empty, f.out, false);
    EXPECT_EQ(f.written(), "<text><width>1</width><p><span/></p></text>");
}

TEST(PrimitiveWriters, PointWithPlusInfinityIsRefused)
{
    for (Point p : {Point{kInf, 0}, Point{0, kInf}}) {
        WriteFixture f;
        EXPECT_FALSE(writePoint(p, f.out, false));
        EXPECT_EQ(f.written(), "");
        EXPECT_FALSE(isWritablePoint(p));
    }
    EXPECT_TRUE(isWritablePoint(Point{-kInf, kNaN}));
}
