// The primitive value parsers, over a table of value elements, in the C locale and in a
// comma-decimal locale; and the rich-text parser.

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/reader/PrimitiveParsers.h"

namespace lorimo::tinyldom2::xml {
namespace {

// Parses `xml` and hands its root element to `check`.
void withElement(const std::string& xml, const std::function<void(const tinyxml2::XMLElement*)>& check) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    check(document.RootElement());
}

// One row: a value element, the message of a failure (empty: success), and a check of the value.
struct Row {
    std::string xml;
    std::string message;
    std::function<void(const tinyxml2::XMLElement*)> parseAndCheck;
};

template <class T>
Row row(const char* tag, const std::string& attributes, const std::string& message,
        std::function<void(const T&)> check = {}) {
    std::string xml = std::string("<") + tag + " " + attributes + "/>";
    return {xml, message, [message, check](const tinyxml2::XMLElement* e) {
                T value{};
                ReadResult r = parsePrimitive(e, value);
                EXPECT_EQ(r.message(), message);
                EXPECT_EQ(r.failed(), !message.empty());
                EXPECT_FALSE(r.metUnknownData());
                if (!r.failed() && check) check(value);
            }};
}

template <class T>
std::function<void(const T&)> equals(T expected) {
    return [expected](const T& v) { EXPECT_EQ(v, expected); };
}

std::function<void(const Double&)> isNan() {
    return [](const Double& v) { EXPECT_TRUE(std::isnan(v)); };
}

std::vector<Row> rows() {
    const double inf = HUGE_VAL;
    return {
        row<Int>("int", "value=\"42\"", "", equals<Int>(42)),
        row<Int>("int", "value=\" 42abc\"", "", equals<Int>(42)),
        row<Int>("int", "value=\"-17\"", "", equals<Int>(-17)),
        row<Int>("int", "value=\"-2147483648\"", "", equals<Int>(-2147483647 - 1)),
        row<Int>("int", "value=\"2147483648\"", "Invalid int value"),
        row<Int>("int", "value=\"\"", "Invalid int value"),
        row<Int>("int", "value=\"abc\"", "Invalid int value"),
        row<Int>("int", "", "Invalid int value"),
        row<Bool>("bool", "value=\"true\"", "", equals<Bool>(true)),
        row<Bool>("bool", "value=\"false\"", "", equals<Bool>(false)),
        row<Bool>("bool", "value=\"True\"", "Invalid boolean value"),
        row<Bool>("bool", "value=\"1\"", "Invalid boolean value"),
        row<Bool>("bool", "value=\" true\"", "Invalid boolean value"),
        row<Bool>("bool", "", "Invalid boolean value"),
        row<Double>("double", "value=\"1.5\"", "", equals<Double>(1.5)),
        row<Double>("double", "value=\" -2.25e1\"", "", equals<Double>(-22.5)),
        row<Double>("double", "value=\"1e3x\"", "", equals<Double>(1000)),
        row<Double>("double", "value=\"0x10\"", "", equals<Double>(16)),
        row<Double>("double", "value=\"NaN\"", "", isNan()),
        row<Double>("double", "value=\"Infinity\"", "", equals<Double>(inf)),
        row<Double>("double", "value=\"-Infinity\"", "", equals<Double>(-inf)),
        row<Double>("double", "value=\"1,5\"", "", equals<Double>(1)),
        row<Double>("double", "value=\"1&#x35;\"", "", equals<Double>(15)),  // the reference counts
        row<Double>("double", "value=\"-&#x32;.5e1\"", "", equals<Double>(-25)),
        row<Double>("double", "value=\"x1\"", "Invalid double value"),
        row<Double>("double", "", "Invalid double value"),
        row<String>("string", "value=\"a &amp; b\"", "", equals<String>("a & b")),
        row<String>("string", "value=\"\"", "", equals<String>("")),
        row<String>("string", "", "Invalid string value"),
        row<Token>("token", "value=\"any thing.\"", "", equals<Token>(Token("any thing."))),
        row<Token>("token", "", "Invalid token value"),
        row<Ref>("ref", "value=\"#obj-1\"", "", equals<Ref>(Ref("#obj-1"))),
        row<Ref>("ref", "", "Invalid ref value"),
        row<Color>("color", "value=\"#FF8000\"", "", equals(Color{255, 128, 0})),
        row<Color>("color", "value=\"#ff8000\"", "", equals(Color{255, 128, 0})),
        row<Color>("color", "value=\"FF8000\"", "Invalid color value"),
        row<Color>("color", "value=\"#FF80001\"", "Invalid color value"),
        row<Color>("color", "value=\"#12zz56\"", "Invalid color value"),
        row<Color>("color", "value=\"# 12345\"", "Invalid color value"),
        row<Color>("color", "", "Invalid color value"),
        row<Point>("point", "value=\"1.5 2\"", "", equals(Point{1.5, 2})),
        row<Point>("point", "value=\"1.5  2\"", "", equals(Point{1.5, 2})),
        row<Point>("point", "value=\" 1 2\"", "", equals(Point{1, 2})),
        row<Point>("point", "value=\"1 2 3\"", "", equals(Point{1, 2})),
        row<Point>("point", "value=\"-inf 2\"", "", equals(Point{-inf, 2})),
        row<Point>("point", "value=\"1.5,2\"", "Invalid point value"),
        row<Point>("point", "value=\"1.5\"", "Invalid point value"),
        row<Point>("point", "value=\"inf 2\"", "Invalid point value"),
        row<Point>("point", "value=\"1 1e999\"", "Invalid point value"),
        row<Point>("point", "", "Invalid point value"),
        row<Rectangle>("rectangle", "x=\"1\" y=\"2\" w=\"-3\" h=\"0\"", "", equals(Rectangle{1, 2, -3, 0})),
        row<Rectangle>("rectangle", "x=\"1\" y=\"2\" w=\"3\"", "Invalid rectangle value"),
        row<Rectangle>("rectangle", "x=\"&#x31;0\" y=\"2&#x30;\" w=\"3\" h=\"4\"", "", equals(Rectangle{10, 20, 3, 4})),
        row<Transform>("transform2D", "x=\"1\" y=\"2\" rotation=\"0.5\" scale=\"3\"", "",
                       equals(Transform{1, 2, 3, 0.5})),
        row<Transform>("transform2D", "x=\"1\" y=\"2\" rotation=\"0.5\"", "invalid transform value"),
        row<SimpleSelector>("simpleSelector", "value=\"\"", "", equals(SimpleSelector())),
        row<SimpleSelector>("simpleSelector", "value=\"*\"", "", equals(SimpleSelector())),
        row<SimpleSelector>("simpleSelector", "value=\"#a.b\"", "", equals(SimpleSelector::forId("a.b"))),
        row<SimpleSelector>("simpleSelector", "value=\".big\"", "", equals(SimpleSelector::forClass("big"))),
        row<SimpleSelector>("simpleSelector", "value=\"*.big\"", "", equals(SimpleSelector::forClass("big"))),
        row<SimpleSelector>("simpleSelector", "value=\".\"", "", equals(SimpleSelector::forClass(""))),
        row<SimpleSelector>("simpleSelector", "value=\"p.big.red\"", "",
                            equals(SimpleSelector::forTypeAndClass("p", "big.red"))),
        row<SimpleSelector>("simpleSelector", "value=\"p.\"", "",
                            equals(SimpleSelector::forTypeAndClass("p", ""))),
        row<SimpleSelector>("simpleSelector", "value=\"p\"", "", equals(SimpleSelector::forType("p"))),
        row<SimpleSelector>("simpleSelector", "", "Invalid simpleSelector value"),
    };
}

class PrimitiveParsersTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_P(PrimitiveParsersTest, EachValueElementParsesOrFailsWithItsMessage) {
    for (const Row& r : rows()) {
        SCOPED_TRACE(r.xml);
        withElement(r.xml, r.parseAndCheck);
    }
}

TEST_P(PrimitiveParsersTest, FailedParseLeavesTheOutputUntouched) {
    withElement("<rectangle x=\"5\" y=\"6\" w=\"bad\" h=\"1\"/>", [](const tinyxml2::XMLElement* e) {
        Rectangle value{1, 2, 3, 4};
        EXPECT_TRUE(parseRectangle(e, value).failed());
        EXPECT_EQ(value, (Rectangle{1, 2, 3, 4}));
    });
    withElement("<transform2D x=\"5\" y=\"6\" rotation=\"1\"/>", [](const tinyxml2::XMLElement* e) {
        Transform value{1, 2, 3, 4};
        EXPECT_TRUE(parseTransform(e, value).failed());
        EXPECT_EQ(value, (Transform{1, 2, 3, 4}));
    });
}

INSTANTIATE_TEST_SUITE_P(Locales, PrimitiveParsersTest, ::testing::Values("C", "de_DE.UTF-8"));

TEST(NumberPrefixTest, DoublesReadAsStrtodReadsThemInTheCLocale) {
    // The fast path for plain decimals must give strtod's value and stop where strtod stops,
    // at every edge of the decimal syntax, of rounding and of range.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(c, static_cast<locale_t>(nullptr));
    const char* const inputs[] = {
        "0", "-0", "1", "1.", ".5", "-.5", ".", "-.", "-", "", "..5", "5..", "1.2.3", "1e", "1e+", "1e-",
        "1e5", "1E5", "1e+05", "1e-5x", "1.5e3.2", "0.1e", "1ee5", "1e5e5", "0x10", "0X1p3", "-0x1A",
        "00x5", "0x", "10x5", "1x", "1_000", "1,5", "1 2", "123456789012345678901234567890",
        "9007199254740993", "0.1", "0.30000000000000004", "1.7976931348623157e308",
        "1.7976931348623159e308", "1e400", "-1e400", "1e-400", "4.9e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
        "0.000000000000000000000000000001", "1917.3333333333335", "-162.16666666666669", "nan", "-inf",
        "+1", " 1", "1e0000000000000000000005", "0e999999", "1.000000000000000000000000000000001",
    };
    for (const char* text : inputs) {
        char* expectedEnd = nullptr;
        double expected = strtod_l(text, &expectedEnd, c);
        double value = -12345;
        const char* end = nullptr;
        bool ok = readDoublePrefix(text, value, &end);
        EXPECT_EQ(ok, expectedEnd != text) << '"' << text << '"';
        if (!ok) continue;
        EXPECT_EQ(end - text, expectedEnd - text) << '"' << text << '"';
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(value)) << '"' << text << '"';
        else
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
                << '"' << text << "\" " << value << " != " << expected;
    }
    freelocale(c);
}

TEST(NumberPrefixTest, NumbersEndWhereTheTextEnds) {
    // The reader hands over views of the document's text that are not NUL-terminated: what
    // follows a view must not be read, on the fast path nor on strtod's.
    struct Case {
        const char* text;
        size_t length;
        double value;  // the number in the first `length` bytes
    };
    const Case cases[] = {
        {"1234", 2, 12}, {"1.5e3", 4, 1.5}, {"1.5e3", 5, 1500}, {"0x1p3", 3, 1},
        {"infinity", 3, HUGE_VAL}, {"-12", 3, -12}, {"+25", 2, 2},
    };
    for (const Case& c : cases) {
        std::string_view view(c.text, c.length);
        double value = -1;
        const char* end = nullptr;
        ASSERT_TRUE(readDoublePrefix(view, value, &end)) << view;
        EXPECT_EQ(value, c.value) << view;
        EXPECT_LE(end, view.data() + view.size()) << view;
    }
    double value = -1;
    EXPECT_FALSE(readDoublePrefix(std::string_view("5", 0), value));
    EXPECT_FALSE(readDoublePrefix(std::string_view("-5", 1), value));

    int32_t integer = -1;
    EXPECT_TRUE(readIntPrefix(std::string_view("123", 2), integer));
    EXPECT_EQ(integer, 12);
    EXPECT_TRUE(readIntPrefix(std::string_view(" -21474836489", 12), integer));  // all of it would overflow
    EXPECT_EQ(integer, -2147483647 - 1);
    EXPECT_FALSE(readIntPrefix(std::string_view(" 7", 1), integer));
    EXPECT_FALSE(readIntPrefix(std::string_view("-7", 1), integer));
}

// -- rich text --------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    std::string body;     // the children of <text>
    std::string message;  // empty: success
};

ReadResult parseTextBody(const std::string& body, Text& out) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string xml = "<text>" + body + "</text>";
    EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    return parseText(document.RootElement(), out);
}

TEST(TextParserTest, MessagesInAlgorithmOrder) {
    const std::vector<TextCase> cases = {
        {"OnlyWidth", "<width>120</width>", ""},
        {"WidthAfterParagraphs", "<p/><width>120</width>", ""},
        {"NoWidth", "<p/>", "Missing text width"},
        {"EmptyWidth", "<width/>", "Invalid text width"},
        {"WordWidth", "<width>abc</width>", "Invalid text width"},
        {"CommentWidth", "<width><!--c-->1</width>", "Invalid text width"},
        {"BadFirstWidthBeforeDuplicate", "<width>x</width><width>1</width>", "Invalid text width"},
        {"TwoWidths", "<width>1</width><width>2</width>", "Multiply defined text width"},
        {"BadAlign", "<width>1</width><p align=\"Left\"/>", "Invalid text alignment"},
        {"BadListType", "<width>1</width><p listType=\"none\"/>", "Invalid text listtype"},
        {"BadIndent", "<width>1</width><p indent=\"x\"/>", "Invalid text indent"},
        {"HexColor", "<width>1</width><p><span color=\"#FF0000\"/></p>", "Invalid text color"},
        {"ColorBeforeWeight", "<width>1</width><p><span color=\"x\" weight=\"heavy\"/></p>",
         "Invalid text color"},
        {"BadSize", "<width>1</width><p><span size=\"big\"/></p>", "Invalid text font size"},
        {"BadWeight", "<width>1</width><p><span weight=\"heavy\"/></p>", "Invalid text font weight"},
        {"BadStyle", "<width>1</width><p><span style=\"oblique\"/></p>", "Invalid text font style"},
        {"BadUnderline", "<width>1</width><p><span underline=\"1\"/></p>", "Invalid text underline"},
        {"OtherElementsSkipped", "<width>1</width><q/><p><b/><span/></p>", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Text out;
        ReadResult r = parseTextBody(c.body, out);
        EXPECT_EQ(r.message(), c.message);
    }
}

TEST(TextParserTest, ReadsParagraphsSpansAndTheirAttributes) {
    const char* saved = std::setlocale(LC_ALL, nullptr);
    std::string restore = saved ? saved : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // numbers must not follow the process locale
    Text out;
    ReadResult r = parseTextBody(
        "<p align=\"center\" listType=\"bullet\" indent=\"2\">"
        "<span color=\"16711680\" size=\"12.5\" font=\"Inter\" weight=\"bold\" style=\"italic\" "
        "underline=\"true\">"
        "<![CDATA[a]]]]><![CDATA[>b]]></span>"
        "<span>  Hello &amp; bye  </span>"
        "<span>\n  <![CDATA[x]]>\n  </span>"
        "<span color=\"-1\"/>"
        "</p><p/><width>99.5</width>",
        out);
    std::setlocale(LC_ALL, restore.c_str());
    ASSERT_FALSE(r.failed()) << r.message();
    EXPECT_EQ(out.width, 99.5);
    ASSERT_EQ(out.paragraphs.size(), 2u);
    const TextParagraph& p = out.paragraphs[0];
    EXPECT_EQ(p.align, 2);
    EXPECT_EQ(p.listType, 1);
    EXPECT_EQ(p.indent, 2);
    ASSERT_EQ(p.spans.size(), 4u);
    TextSpan styled;
    styled.text = "a]]>b";
    styled.font = "Inter";
    styled.weight = 1;
    styled.style = 1;
    styled.color = Color{255, 0, 0};
    styled.size = 12.5;
    styled.underline = true;
    styled.hasColor = styled.hasFont = styled.hasSize = styled.hasWeight = styled.hasStyle =
        styled.hasUnderline = true;
    EXPECT_EQ(p.spans[0], styled);
    EXPECT_EQ(p.spans[1].text, "  Hello & bye  ");
    EXPECT_FALSE(p.spans[1].hasColor || p.spans[1].hasFont || p.spans[1].hasSize || p.spans[1].hasWeight ||
                 p.spans[1].hasStyle || p.spans[1].hasUnderline);
    EXPECT_EQ(p.spans[2].text, "x");
    EXPECT_EQ(p.spans[3].color, (Color{255, 255, 255}));
    EXPECT_EQ(p.spans[3].text, "");
    EXPECT_EQ(out.paragraphs[1], TextParagraph());
}

TEST(TextParserTest, FailureLeavesTheOutputAsItWas) {
    Text out;
    ASSERT_FALSE(parseTextBody("<width>5</width><p><span>keep</span></p>", out).failed());
    Text before = out;
    ReadResult r =
        parseTextBody("<width>7</width><p><span/></p><p><span/><span/><span weight=\"heavy\"/></p>", out);
    EXPECT_EQ(r.message(), "Invalid text font weight");
    EXPECT_EQ(out, before);
}

}  // namespace
}  // namespace lorimo::tinyldom2::xml
