// Generic values kept from unknown data: ownership, visiting, and trees of any depth.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/Model.h"

using namespace lorimo::tinyldom2;

namespace {

constexpr int kDepth = 250000;  // far beyond what recursion on an 8 MiB stack survives

// A chain of kDepth values, alternating the composite kinds, with a leaf at the bottom.
std::unique_ptr<XValue> deepChain()
{
    std::unique_ptr<XValue> value = std::make_unique<XPrimitive<Int>>(42);
    for (int i = 0; i < kDepth; ++i) {
        switch (i % 4) {
        case 0:
            value = std::make_unique<XMaybeValue>(std::move(value));
            break;
        case 1: {
            auto array = std::make_unique<XArrayValue>();
            array->append(std::make_unique<XEnum>("E", "v"));
            array->append(std::move(value));
            value = std::move(array);
            break;
        }
        case 2: {
            auto product = std::make_unique<XProduct>();
            product->setType("record");
            product->addField({"f", std::move(value)});
            value = std::move(product);
            break;
        }
        default: {
            auto sum = std::make_unique<XSum>();
            sum->setName("ctor");
            sum->setType("sum");
            sum->addField({"g", std::move(value)});
            value = std::move(sum);
            break;
        }
        }
    }
    return value;
}

// Walks down the chain without recursion and returns the leaf it ends at.
const XValue* bottom(const XValue* value, int* depth)
{
    *depth = 0;
    for (;;) {
        if (auto* m = dynamic_cast<const XMaybeValue*>(value))
            value = m->value();
        else if (auto* a = dynamic_cast<const XArrayValue*>(value))
            value = a->items().back().get();
        else if (auto* p = dynamic_cast<const XProduct*>(value))
            value = p->fields().front().value.get();
        else if (auto* s = dynamic_cast<const XSum*>(value))
            value = s->fields().front().value.get();
        else
            return value;
        ++*depth;
    }
}

}  // namespace

TEST(XValues, DeepTreesAreDestroyedWithoutRecursion)
{
    std::unique_ptr<XValue> chain = deepChain();
    chain.reset();

    // Held as an extra field of a record, released when the list is replaced or the record dies.
    ZImage image;
    std::vector<ExtraField> fields;
    fields.push_back({"deep", deepChain()});
    image.setExtraFields(std::move(fields));
    image.setExtraFields({});

    std::vector<ExtraField> more;
    more.push_back({"deep", deepChain()});
    auto record = std::make_unique<ZImage>();
    record->setExtraFields(std::move(more));
    record.reset();
}

TEST(XValues, DeepTreesAreClonedWithoutRecursion)
{
    std::unique_ptr<XValue> chain = deepChain();
    std::unique_ptr<XValue> copy = chain->clone();
    chain.reset();

    int depth = 0;
    const XValue* leaf = bottom(copy.get(), &depth);
    EXPECT_EQ(depth, kDepth);
    auto* value = dynamic_cast<const XPrimitive<Int>*>(leaf);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->value(), 42);
}

TEST(XValues, CloneCopiesNamesAndValues)
{
    auto sum = std::make_unique<XSum>();
    sum->setName("c");
    sum->setType("s");
    sum->addField({"a", std::make_unique<XPrimitive<Token>>(Token("tok"))});
    sum->addField({"b", std::make_unique<XMaybeValue>()});
    auto array = std::make_unique<XArrayValue>();
    array->append(std::make_unique<XPrimitive<Color>>(Color{1, 2, 3}));
    array->append(std::move(sum));

    std::unique_ptr<XValue> copy = array->clone();
    auto* copied = dynamic_cast<XArrayValue*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->size(), 2u);
    EXPECT_EQ(dynamic_cast<const XPrimitive<Color>&>(*copied->items()[0]).value(), (Color{1, 2, 3}));
    auto& copiedSum = dynamic_cast<const XSum&>(*copied->items()[1]);
    EXPECT_EQ(copiedSum.name(), "c");
    EXPECT_EQ(copiedSum.type(), "s");
    ASSERT_EQ(copiedSum.fields().size(), 2u);
    EXPECT_EQ(copiedSum.fields()[0].name, "a");
    EXPECT_EQ(dynamic_cast<const XPrimitive<Token>&>(*copiedSum.fields()[0].value).value(), "tok");
    EXPECT_EQ(dynamic_cast<const XMaybeValue&>(*copiedSum.fields()[1].value).value(), nullptr);
    // The copy owns its own values.
    EXPECT_NE(copied->items()[0].get(), array->items()[0].get());
}

namespace {

struct Names {
    std::vector<std::string> seen;
    void operator()(const XMaybeValue&) { seen.push_back("maybe"); }
    void operator()(const XArrayValue&) { seen.push_back("array"); }
    void operator()(const XEnum&) { seen.push_back("enum"); }
    void operator()(const XProduct&) { seen.push_back("product"); }
    void operator()(const XSum&) { seen.push_back("sum"); }
    void operator()(const XPrimitive<String>&) { seen.push_back("string"); }
    void operator()(const XPrimitive<Token>&) { seen.push_back("token"); }
    void operator()(const XPrimitive<Ref>&) { seen.push_back("ref"); }
    template <class T>
    void operator()(const XPrimitive<T>&) { seen.push_back("other"); }
};

}  // namespace

TEST(XValues, VisitorReachesEachClass)
{
    Names names;
    XValue::ConstVisitor<Names> visitor(names);
    XMaybeValue().accept(visitor);
    XArrayValue().accept(visitor);
    XEnum().accept(visitor);
    XProduct().accept(visitor);
    XSum().accept(visitor);
    XPrimitive<String>("s").accept(visitor);
    XPrimitive<Token>(Token("t")).accept(visitor);
    XPrimitive<Ref>(Ref("r")).accept(visitor);
    XPrimitive<Text>().accept(visitor);
    EXPECT_EQ(names.seen, (std::vector<std::string>{"maybe", "array", "enum", "product", "sum", "string", "token",
                                                    "ref", "other"}));
}

TEST(XValues, BuildingOperationsReplaceAndClear)
{
    XMaybeValue maybe;
    maybe.setValue(std::make_unique<XPrimitive<Int>>(1));
    maybe.setValue(std::make_unique<XPrimitive<Int>>(2));
    EXPECT_EQ(dynamic_cast<const XPrimitive<Int>*>(maybe.value())->value(), 2);
    maybe.setValue(nullptr);
    EXPECT_EQ(maybe.value(), nullptr);

    XArrayValue array;
    array.append(std::make_unique<XPrimitive<Double>>(1.5));
    array.append(nullptr);
    EXPECT_EQ(array.size(), 2u);
    array.clear();
    EXPECT_EQ(array.size(), 0u);

    XProduct product;
    product.addField({"x", std::make_unique<XPrimitive<Bool>>(true)});
    product.addField({"x", std::make_unique<XPrimitive<Bool>>(false)});  // duplicate names are kept
    EXPECT_EQ(product.fields().size(), 2u);
    product.clearFields();
    EXPECT_TRUE(product.fields().empty());
}
