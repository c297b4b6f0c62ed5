#include "engine/document/writer/testing/ModelFiller.h"

#include <limits>

namespace lorimo::tinyldom2::testing {

double ModelFiller::number()
{
    static const double kSpecial[] = {0.0, -0.0, 1.0, 0.1, 1.0 / 3, -2.5, 1e300, 5e-324,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
    if (coin(0.3))
        return kSpecial[uniform(0, std::size(kSpecial) - 1)];
    return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
}

void ModelFiller::make(Double& out)
{
    out = number();
}

void ModelFiller::make(Color& out)
{
    out = Color{static_cast<uint8_t>(uniform(0, 255)), static_cast<uint8_t>(uniform(0, 255)),
                static_cast<uint8_t>(uniform(0, 255))};
}

void ModelFiller::make(Point& out)
{
    // Plus infinity has no readable text in a point, so the writer refuses it.
    auto coordinate = [this] {
        double v = number();
        return std::isinf(v) && v > 0 ? -v : v;
    };
    out.x = coordinate();
    out.y = coordinate();
}

void ModelFiller::make(Rectangle& out)
{
    out = Rectangle{number(), number(), number(), number()};
}

void ModelFiller::make(Transform& out)
{
    out = Transform{number(), number(), number(), number()};
}

void ModelFiller::make(Text& out)
{
    out.width = number();
    out.paragraphs.clear();
    int64_t paragraphs = uniform(0, 2);
    for (int64_t p = 0; p < paragraphs; ++p) {
        TextParagraph paragraph;
        paragraph.align = static_cast<int32_t>(uniform(0, 3));
        paragraph.listType = static_cast<int32_t>(uniform(0, 1));
        paragraph.indent = static_cast<int32_t>(uniform(0, 3));
        int64_t spans = uniform(0, 2);
        for (int64_t s = 0; s < spans; ++s) {
            TextSpan span;
            span.text = coin(0.3) ? "a]]>b" : text();
            if ((span.hasColor = coin(0.5)))
                make(span.color);
            if ((span.hasFont = coin(0.5)))
                span.font = text();
            if ((span.hasSize = coin(0.5)))
                span.size = number();
            if ((span.hasWeight = coin(0.5)))
                span.weight = static_cast<int32_t>(uniform(0, 1));
            if ((span.hasStyle = coin(0.5)))
                span.style = static_cast<int32_t>(uniform(0, 1));
            if ((span.hasUnderline = coin(0.5)))
                span.underline = coin(0.5);
            paragraph.spans.push_back(std::move(span));
        }
        out.paragraphs.push_back(std::move(paragraph));
    }
}

void ModelFiller::make(SimpleSelector& out)
{
    switch (uniform(0, 4)) {
    case 0:
        out = SimpleSelector{};
        break;
    case 1:
        out = SimpleSelector::forId("id" + std::to_string(uniform(0, 9)));
        break;
    case 2:
        out = SimpleSelector::forClass("class" + std::to_string(uniform(0, 9)));
        break;
    case 3:
        out = SimpleSelector::forType("zText");
        break;
    default:
        out = SimpleSelector::forTypeAndClass("zImage", "class" + std::to_string(uniform(0, 9)));
        break;
    }
}

std::string ModelFiller::text()
{
    static const char* const kTexts[] = {"", "plain", "o1", "with space", "quote \" and 'apostrophe'",
                                         "a<b>&c", "line\nfeed\ttab", "caf\xC3\xA9 \xE2\x82\xAC", "#x;&amp;"};
    if (coin(0.5))
        return kTexts[uniform(0, std::size(kTexts) - 1)];
    std::string generated = "t";
    generated += std::to_string(uniform(0, 100000));
    return generated;
}

std::unique_ptr<XValue> ModelFiller::randomXValue(int depth)
{
    int64_t shape = uniform(0, depth > 3 ? 7 : 11);
    switch (shape) {
    case 0:
        return std::make_unique<XPrimitive<Int>>(static_cast<Int>(uniform(-9, 9)));
    case 1:
        return std::make_unique<XPrimitive<Double>>(number());
    case 2:
        return std::make_unique<XPrimitive<String>>(text());
    case 3:
        return std::make_unique<XPrimitive<Bool>>(coin(0.5));
    case 4: {
        Color c;
        make(c);
        return std::make_unique<XPrimitive<Color>>(c);
    }
    case 5: {
        Point p;
        make(p);
        return std::make_unique<XPrimitive<Point>>(p);
    }
    case 6: {
        Text t;
        make(t);
        return std::make_unique<XPrimitive<Text>>(t);
    }
    case 7:
        return std::make_unique<XEnum>("FutureEnum", text());
    case 8:
        return std::make_unique<XMaybeValue>(coin(0.5) ? randomXValue(depth + 1) : nullptr);
    case 9: {
        auto array = std::make_unique<XArrayValue>();
        for (int64_t i = uniform(0, 2); i > 0; --i)
            array->append(randomXValue(depth + 1));
        return array;
    }
    case 10: {
        auto record = std::make_unique<XProduct>();
        record->setType("futureRecord");
        for (int64_t i = uniform(0, 2); i > 0; --i)
            record->addField({std::string("f").append(std::to_string(i)), randomXValue(depth + 1)});
        return record;
    }
    default: {
        auto sum = std::make_unique<XSum>();
        sum->setName("futureConstructor");
        sum->setType("futureSum");
        for (int64_t i = uniform(0, 2); i > 0; --i)
            sum->addField({std::string("f").append(std::to_string(i)), randomXValue(depth + 1)});
        return sum;
    }
    }
}

void ModelFiller::keepExtraFields(FieldContainer& record)
{
    if (!coin(options_.extraChance))
        return;
    std::vector<ExtraField> fields;
    for (int64_t i = uniform(1, 2); i > 0; --i)
        fields.push_back({"keptField" + std::to_string(i), randomXValue(0)});
    record.setExtraFields(std::move(fields));
}

}  // namespace lorimo::tinyldom2::testing
