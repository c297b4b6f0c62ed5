#pragma once
// Generic values: what the document reader keeps of data that the schema does not know
// (unknown fields, the payload of unknown constructors), so that the writer can give it back.
//
// X-values form trees of any depth, read from documents. Destroying or cloning a tree never
// recurses: composite values hand their children to a work list instead, so a hostile,
// deeply nested document cannot overflow the stack.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/document/Primitives.h"
#include "engine/document/SimpleSelector.h"

namespace lorimo::tinyldom2 {

class XMaybeValue;
class XArrayValue;
class XEnum;
class XProduct;
class XSum;
template <class T>
class XPrimitive;

class XValue {
public:
    class IConstVisitor;
    template <class F>
    class ConstVisitor;

    XValue(const XValue&) = delete;
    XValue& operator=(const XValue&) = delete;
    virtual ~XValue() = default;

    virtual void accept(IConstVisitor& visitor) const = 0;

    // A deep copy, built without recursion.
    std::unique_ptr<XValue> clone() const;

protected:
    enum class Shape : uint8_t { Leaf, Array, Maybe, Product, Sum };
    explicit XValue(Shape shape) : shape_(shape) {}

    // Releases the children that destroying a composite value left in `pending`, one by one;
    // every child's own children join the list before the child is destroyed.
    static void releaseAll(std::vector<std::unique_ptr<XValue>>& pending);

private:
    friend class XValueTreeAccess;
    // A copy of this value without its children (composites come back empty).
    virtual std::unique_ptr<XValue> cloneNode() const = 0;

    Shape shape_;
};

// One named generic value: an extra field of a record, or a field of an XProduct or XSum.
struct XField {
    std::string name;
    std::unique_ptr<XValue> value;

    void setName(std::string_view text) { name.assign(text); }
    void setValue(std::unique_ptr<XValue> v) { value = std::move(v); }
};

class XArrayValue final : public XValue {
public:
    XArrayValue() : XValue(Shape::Array) {}
    ~XArrayValue() override;

    const std::vector<std::unique_ptr<XValue>>& items() const { return items_; }
    void append(std::unique_ptr<XValue> item) { items_.push_back(std::move(item)); }
    void clear();
    size_t size() const { return items_.size(); }

    void accept(IConstVisitor& visitor) const override;

private:
    friend class XValueTreeAccess;
    std::unique_ptr<XValue> cloneNode() const override;
    std::vector<std::unique_ptr<XValue>> items_;
};

class XMaybeValue final : public XValue {
public:
    XMaybeValue() : XValue(Shape::Maybe) {}
    explicit XMaybeValue(std::unique_ptr<XValue> value) : XValue(Shape::Maybe), value_(std::move(value)) {}
    ~XMaybeValue() override;

    // Null is nothing.
    const XValue* value() const { return value_.get(); }
    void setValue(std::unique_ptr<XValue> value);

    void accept(IConstVisitor& visitor) const override;

private:
    friend class XValueTreeAccess;
    std::unique_ptr<XValue> cloneNode() const override;
    std::unique_ptr<XValue> value_;
};

class XEnum final : public XValue {
public:
    XEnum() : XValue(Shape::Leaf) {}
    XEnum(std::string type, std::string value) : XValue(Shape::Leaf), type_(std::move(type)), value_(std::move(value)) {}

    const std::string& type() const { return type_; }
    const std::string& value() const { return value_; }
    void setType(std::string_view text) { type_.assign(text); }
    void setValue(std::string_view text) { value_.assign(text); }

    void accept(IConstVisitor& visitor) const override;

private:
    std::unique_ptr<XValue> cloneNode() const override;
    std::string type_;
    std::string value_;
};

// A record: its type name as written and its fields in document order.
class XProduct final : public XValue {
public:
    XProduct() : XValue(Shape::Product) {}
    ~XProduct() override;

    const std::string& type() const { return type_; }
    const std::vector<XField>& fields() const { return fields_; }
    void setType(std::string_view text) { type_.assign(text); }
    void addField(XField field) { fields_.push_back(std::move(field)); }
    void clearFields();

    void accept(IConstVisitor& visitor) const override;

private:
    friend class XValueTreeAccess;
    std::unique_ptr<XValue> cloneNode() const override;
    std::string type_;
    std::vector<XField> fields_;
};

// A sum value: the constructor's name, the sum's type name and the constructor's fields.
class XSum final : public XValue {
public:
    XSum() : XValue(Shape::Sum) {}
    ~XSum() override;

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::vector<XField>& fields() const { return fields_; }
    void setName(std::string_view text) { name_.assign(text); }
    void setType(std::string_view text) { type_.assign(text); }
    void addField(XField field) { fields_.push_back(std::move(field)); }
    void clearFields();

    void accept(IConstVisitor& visitor) const override;

private:
    friend class XValueTreeAccess;
    std::unique_ptr<XValue> cloneNode() const override;
    std::string name_;
    std::string type_;
    std::vector<XField> fields_;
};

template <class T>
class XPrimitive final : public XValue {
public:
    XPrimitive() : XValue(Shape::Leaf) {}
    explicit XPrimitive(T value) : XValue(Shape::Leaf), value_(std::move(value)) {}

    const T& value() const { return value_; }
    void setValue(T value) { value_ = std::move(value); }

    void accept(IConstVisitor& visitor) const override;

private:
    std::unique_ptr<XValue> cloneNode() const override { return std::make_unique<XPrimitive<T>>(value_); }
    T value_{};
};

class XValue::IConstVisitor {
public:
    virtual ~IConstVisitor() = default;
    virtual void visit(const XMaybeValue& value) = 0;
    virtual void visit(const XArrayValue& value) = 0;
    virtual void visit(const XEnum& value) = 0;
    virtual void visit(const XProduct& value) = 0;
    virtual void visit(const XSum& value) = 0;
    virtual void visit(const XPrimitive<Double>& value) = 0;
    virtual void visit(const XPrimitive<Bool>& value) = 0;
    virtual void visit(const XPrimitive<Int>& value) = 0;
    virtual void visit(const XPrimitive<String>& value) = 0;
    virtual void visit(const XPrimitive<Token>& value) = 0;
    virtual void visit(const XPrimitive<Ref>& value) = 0;
    virtual void visit(const XPrimitive<Color>& value) = 0;
    virtual void visit(const XPrimitive<Point>& value) = 0;
    virtual void visit(const XPrimitive<Rectangle>& value) = 0;
    virtual void visit(const XPrimitive<Transform>& value) = 0;
    virtual void visit(const XPrimitive<Text>& value) = 0;
    virtual void visit(const XPrimitive<SimpleSelector>& value) = 0;
};

// Forwards every visit to a function object with one call per X-value class.
template <class F>
class XValue::ConstVisitor final : public XValue::IConstVisitor {
public:
    explicit ConstVisitor(F& f) : f_(f) {}
    void visit(const XMaybeValue& value) override { f_(value); }
    void visit(const XArrayValue& value) override { f_(value); }
    void visit(const XEnum& value) override { f_(value); }
    void visit(const XProduct& value) override { f_(value); }
    void visit(const XSum& value) override { f_(value); }
    void visit(const XPrimitive<Double>& value) override { f_(value); }
    void visit(const XPrimitive<Bool>& value) override { f_(value); }
    void visit(const XPrimitive<Int>& value) override { f_(value); }
    void visit(const XPrimitive<String>& value) override { f_(value); }
    void visit(const XPrimitive<Token>& value) override { f_(value); }
    void visit(const XPrimitive<Ref>& value) override { f_(value); }
    void visit(const XPrimitive<Color>& value) override { f_(value); }
    void visit(const XPrimitive<Point>& value) override { f_(value); }
    void visit(const XPrimitive<Rectangle>& value) override { f_(value); }
    void visit(const XPrimitive<Transform>& value) override { f_(value); }
    void visit(const XPrimitive<Text>& value) override { f_(value); }
    void visit(const XPrimitive<SimpleSelector>& value) override { f_(value); }

private:
    F& f_;
};

template <class T>
void XPrimitive<T>::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

}  // namespace lorimo::tinyldom2
