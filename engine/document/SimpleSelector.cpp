#include "engine/document/SimpleSelector.h"

#include <utility>

namespace lorimo::tinyldom2 {

SimpleSelector SimpleSelector::forId(std::string id)
{
    SimpleSelector s;
    s.kind = Id;
    s.id = std::move(id);
    return s;
}

SimpleSelector SimpleSelector::forClass(std::string className)
{
    SimpleSelector s;
    s.kind = Class;
    s.className = std::move(className);
    return s;
}

SimpleSelector SimpleSelector::forType(std::string typeName)
{
    SimpleSelector s;
    s.kind = Type;
    s.typeName = std::move(typeName);
    return s;
}

SimpleSelector SimpleSelector::forTypeAndClass(std::string typeName, std::string className)
{
    SimpleSelector s;
    s.kind = TypeAndClass;
    s.typeName = std::move(typeName);
    s.className = std::move(className);
    return s;
}

SimpleSelector SimpleSelector::parse(std::string_view text)
{
    if (text.empty())
        return SimpleSelector();
    if (text.front() == '#')
        return forId(std::string(text.substr(1)));
    size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
        std::string_view prefix = text.substr(0, dot);
        std::string rest(text.substr(dot + 1));
        if (prefix.empty() || prefix == "*")
            return forClass(std::move(rest));
        return forTypeAndClass(std::string(prefix), std::move(rest));
    }
    if (text == "*")
        return SimpleSelector();
    return forType(std::string(text));
}

std::string SimpleSelector::print() const
{
    switch (kind) {
    case Id:
        return "#" + id;
    case Class:
        return "." + className;
    case Type:
        return typeName;
    case TypeAndClass:
        return typeName + "." + className;
    case Universal:
        break;
    }
    return "*";
}

}  // namespace lorimo::tinyldom2
