#include "engine/document/XValue.h"

namespace lorimo::tinyldom2 {

// Reaches into the composite X-values to move their children around without recursion.
class XValueTreeAccess {
public:
    using Pending = std::vector<std::unique_ptr<XValue>>;

    // Moves the children of `value` to the end of `pending`, in order; `value` keeps none.
    static void detachChildren(XValue& value, Pending& pending)
    {
        switch (value.shape_) {
        case XValue::Shape::Leaf:
            return;
        case XValue::Shape::Array:
            takeAll(static_cast<XArrayValue&>(value).items_, pending);
            return;
        case XValue::Shape::Maybe:
            if (auto& inner = static_cast<XMaybeValue&>(value).value_)
                pending.push_back(std::move(inner));
            return;
        case XValue::Shape::Product:
            takeAll(static_cast<XProduct&>(value).fields_, pending);
            return;
        case XValue::Shape::Sum:
            takeAll(static_cast<XSum&>(value).fields_, pending);
            return;
        }
    }

    struct CloneJob {
        const XValue* source;
        std::unique_ptr<XValue>* slot;
    };

    // Gives `copy` (a childless clone of `source`) one empty slot per child of `source` and
    // queues the copying of each child into its slot.
    static void queueChildren(const XValue& source, XValue& copy, std::vector<CloneJob>& work)
    {
        switch (source.shape_) {
        case XValue::Shape::Leaf:
            return;
        case XValue::Shape::Array: {
            const auto& from = static_cast<const XArrayValue&>(source).items_;
            auto& to = static_cast<XArrayValue&>(copy).items_;
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i)
                if (from[i])
                    work.push_back({from[i].get(), &to[i]});
            return;
        }
        case XValue::Shape::Maybe:
            if (const auto& inner = static_cast<const XMaybeValue&>(source).value_)
                work.push_back({inner.get(), &static_cast<XMaybeValue&>(copy).value_});
            return;
        case XValue::Shape::Product:
            queueFields(static_cast<const XProduct&>(source).fields_, static_cast<XProduct&>(copy).fields_, work);
            return;
        case XValue::Shape::Sum:
            queueFields(static_cast<const XSum&>(source).fields_, static_cast<XSum&>(copy).fields_, work);
            return;
        }
    }

private:
    static void takeAll(Pending& items, Pending& pending)
    {
        for (auto& item : items)
            if (item)
                pending.push_back(std::move(item));
        items.clear();
    }

    static void takeAll(std::vector<XField>& fields, Pending& pending)
    {
        for (auto& field : fields)
            if (field.value)
                pending.push_back(std::move(field.value));
        fields.clear();
    }

    static void queueFields(const std::vector<XField>& from, std::vector<XField>& to, std::vector<CloneJob>& work)
    {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            to[i].name = from[i].name;
            if (from[i].value)
                work.push_back({from[i].value.get(), &to[i].value});
        }
    }
};

void XValue::releaseAll(std::vector<std::unique_ptr<XValue>>& pending)
{
    // Last first, like every list of the model; each value dies without children.
    while (!pending.empty()) {
        std::unique_ptr<XValue> value = std::move(pending.back());
        pending.pop_back();
        XValueTreeAccess::detachChildren(*value, pending);
    }
}

std::unique_ptr<XValue> XValue::clone() const
{
    std::unique_ptr<XValue> root;
    std::vector<XValueTreeAccess::CloneJob> work{{this, &root}};
    while (!work.empty()) {
        XValueTreeAccess::CloneJob job = work.back();
        work.pop_back();
        *job.slot = job.source->cloneNode();
        XValueTreeAccess::queueChildren(*job.source, **job.slot, work);
    }
    return root;
}

// -- composites: destruction and clearing hand the children to releaseAll --------------------

XArrayValue::~XArrayValue()
{
    clear();
}

void XArrayValue::clear()
{
    std::vector<std::unique_ptr<XValue>> pending;
    XValueTreeAccess::detachChildren(*this, pending);
    releaseAll(pending);
}

std::unique_ptr<XValue> XArrayValue::cloneNode() const
{
    return std::make_unique<XArrayValue>();
}

void XArrayValue::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

XMaybeValue::~XMaybeValue()
{
    std::vector<std::unique_ptr<XValue>> pending;
    XValueTreeAccess::detachChildren(*this, pending);
    releaseAll(pending);
}

void XMaybeValue::setValue(std::unique_ptr<XValue> value)
{
    // The old value's own destructor takes its subtree apart without recursion.
    value_ = std::move(value);
}

std::unique_ptr<XValue> XMaybeValue::cloneNode() const
{
    return std::make_unique<XMaybeValue>();
}

void XMaybeValue::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

std::unique_ptr<XValue> XEnum::cloneNode() const
{
    return std::make_unique<XEnum>(type_, value_);
}

void XEnum::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

XProduct::~XProduct()
{
    clearFields();
}

void XProduct::clearFields()
{
    std::vector<std::unique_ptr<XValue>> pending;
    XValueTreeAccess::detachChildren(*this, pending);
    releaseAll(pending);
}

std::unique_ptr<XValue> XProduct::cloneNode() const
{
    auto copy = std::make_unique<XProduct>();
    copy->type_ = type_;
    return copy;
}

void XProduct::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

XSum::~XSum()
{
    clearFields();
}

void XSum::clearFields()
{
    std::vector<std::unique_ptr<XValue>> pending;
    XValueTreeAccess::detachChildren(*this, pending);
    releaseAll(pending);
}

std::unique_ptr<XValue> XSum::cloneNode() const
{
    auto copy = std::make_unique<XSum>();
    copy->name_ = name_;
    copy->type_ = type_;
    return copy;
}

void XSum::accept(IConstVisitor& visitor) const
{
    visitor.visit(*this);
}

}  // namespace lorimo::tinyldom2
