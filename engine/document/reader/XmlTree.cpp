#include "engine/document/reader/XmlTree.h"

namespace lorimo::tinyldom2::xml::detail {

namespace {

// An explicit instantiation may name private members; the friend it defines hands them out.
template <class Tag, typename Tag::Type member>
struct MemberOf {
    friend constexpr typename Tag::Type memberOf(Tag) { return member; }
};

#define LORIMO_TINYXML2_MEMBER(TagName, MemberType, Class, member) \
    struct TagName {                                               \
        using Type = MemberType tinyxml2::Class::*;                \
        friend constexpr Type memberOf(TagName);                   \
    };                                                             \
    template struct MemberOf<TagName, &tinyxml2::Class::member>;

LORIMO_TINYXML2_MEMBER(AttributeName, tinyxml2::StrPair, XMLAttribute, _name)
LORIMO_TINYXML2_MEMBER(AttributeValue, tinyxml2::StrPair, XMLAttribute, _value)
LORIMO_TINYXML2_MEMBER(NodeValue, tinyxml2::StrPair, XMLNode, _value)
LORIMO_TINYXML2_MEMBER(PairFlags, int, StrPair, _flags)
LORIMO_TINYXML2_MEMBER(PairStart, char*, StrPair, _start)
LORIMO_TINYXML2_MEMBER(PairEnd, char*, StrPair, _end)

#undef LORIMO_TINYXML2_MEMBER

}  // namespace

constinit const TinyXml2Members tinyXml2Members = {
    memberOf(AttributeName{}), memberOf(AttributeValue{}), memberOf(NodeValue{}),
    memberOf(PairFlags{}),     memberOf(PairStart{}),      memberOf(PairEnd{}),
};

}  // namespace lorimo::tinyldom2::xml::detail
