#include <gtest/gtest.h>

#include "engine/viewer/scene/TextLinks.h"

namespace lorimo::viewer {
namespace {

using Runs = std::vector<std::pair<uint64_t, uint64_t>>;

// Runs for a text; "whole" means one run over the whole text.
struct LinkCase {
    std::u32string text;
    Runs expected;
};

TEST(FindTextLinksTest, MatchesTheGrammar) {
    const auto whole = [](const std::u32string& t) { return Runs{{0, t.size()}}; };
    const auto prefix = [](const std::u32string& t) { return Runs{{0, t.size()}}; };
    const std::vector<LinkCase> cases = {
        {U"see http://a.bc/path?q=1#f here", {{4, 22}}},
        {U"http://a.b http://c.d", {{0, 10}, {11, 10}}},
        {U"http://a.bhttp://c.d", {{0, 20}}},
        {U"http://http://a.b", {{7, 10}}},
        {U"xhttp://a.b", {{1, 10}}},
        {U"https://user:pw@a.b/x", whole(U"https://user:pw@a.b/x")},
        {U"http://@a.b", whole(U"http://@a.b")},
        {U"http://1.2.3.4.5.b", whole(U"http://1.2.3.4.5.b")},
        {U"http://1.2.3.4.5", prefix(U"http://1.2.3.4")},
        {U"http://1.2.3.04", prefix(U"http://1.2.3.0")},
        {U"http://1.2.3.a", whole(U"http://1.2.3.a")},
        {U"http://255.249.0.10", whole(U"http://255.249.0.10")},
        {U"http://a.b..c", whole(U"http://a.b..c")},
        {U"http://a.b.", prefix(U"http://a.b")},
        {U"http://a.b-", prefix(U"http://a.b")},
        {U"http://a.b:", whole(U"http://a.b:")},
        {U"http://a.b:80x", prefix(U"http://a.b:80")},
        {U"http://a.b/c.", whole(U"http://a.b/c.")},
        {U"http://a.b/x)", whole(U"http://a.b/x)")},
        {U"http://a.b/%2", prefix(U"http://a.b/")},
        {U"http://a.b/%zz", prefix(U"http://a.b/")},
        {U"http://a.b/%aF1", whole(U"http://a.b/%aF1")},
        {U"http://a.b/?\uE000", whole(U"http://a.b/?\uE000")},
        {U"http://a.b/\uE000", prefix(U"http://a.b/")},
        {U"http://a.b/#\uE000", prefix(U"http://a.b/#")},
        {U"http://a.b/#x#y", prefix(U"http://a.b/#x")},
        {U"http://a.b/x\U0001F600y", prefix(U"http://a.b/x")},
        {U"http://\u00e4.de/\u00f6", whole(U"http://\u00e4.de/\u00f6")},
        {U"http://a\u3000b.c", whole(U"http://a\u3000b.c")},
        {U"http://a.b/x y", prefix(U"http://a.b/x")},
        {U"HTTP://a.b", {}},
        {U"ftp://a.b", {}},
        {U"http:/a.b", {}},
        {U"http://a", {}},
        {U"http://localhost/x", {}},
        {U"http://a.1", {}},
        {U"http://a..b", {}},
        {U"http://-a.b", {}},
        {U"http://a-.b", {}},
        {U"http://256.1.1.1", {}},
        {U"http://01.2.3.4", {}},
        {U"http://[::1]/", {}},
        {U"", {}},
        {std::u32string(U"\0http://a.b", 11), {}},
        {std::u32string(U"http://a.b\0http://c.d", 21), {{0, 10}}},
    };
    for (const LinkCase& c : cases) {
        EXPECT_EQ(FindTextLinks(c.text), c.expected) << "case " << (&c - cases.data());
    }
}

}  // namespace
}  // namespace lorimo::viewer
