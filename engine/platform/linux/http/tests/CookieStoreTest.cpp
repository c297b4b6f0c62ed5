#include "engine/platform/linux/http/CookieStore.h"

#include <gtest/gtest.h>

#include <string>

namespace lorimo::platform {
namespace {

constexpr int64_t kNow = 1'800'000'000;

// "https://host/path?query" into the parts cookie matching uses.
CookieURL At(const std::string& url) {
    CookieURL out;
    const size_t colon = url.find("://");
    out.scheme = url.substr(0, colon);
    const size_t hostStart = colon + 3;
    const size_t pathStart = url.find('/', hostStart);
    out.host =
        url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    out.path =
        pathStart == std::string::npos ? "/" : url.substr(pathStart, url.find('?', pathStart) - pathStart);
    return out;
}

struct SendCase {
    const char* target;
    bool sent;
};

TEST(CookieStore, EngineCookiesGoToTheirDomainOnlyAndNeverOverPlainHttpElsewhere) {
    CookieStore store;
    ASSERT_TRUE(store.SetCookie("example.com", "exact", "1"));
    ASSERT_TRUE(store.SetCookie(".shared.org", "wide", "2"));
    ASSERT_TRUE(store.SetCookie("127.0.0.1", "local", "3"));

    const struct {
        const char* target;
        const char* header;
    } cases[] = {
        {"https://example.com/", "exact=1"},
        {"https://EXAMPLE.com/deep/path?q=1", "exact=1"},
        {"https://www.example.com/", ""},  // a host-only cookie skips subdomains
        {"https://badexample.com/", ""},   // suffix without a dot boundary
        {"https://example.com.evil.net/", ""},
        {"http://example.com/", ""},  // plain http to a remote host
        {"ftp://example.com/", ""},
        {"https://shared.org/", "wide=2"},
        {"https://a.b.shared.org/x", "wide=2"},
        {"https://notshared.org/", ""},
        {"http://a.shared.org/", ""},
        {"http://127.0.0.1/", "local=3"},  // loopback may use plain http
        {"http://127.0.0.2/", ""},
        {"http://localhost/", ""},  // another name is another host
    };
    for (const auto& c : cases) EXPECT_EQ(store.GetCookieHeader(At(c.target), kNow), c.header) << c.target;
}

TEST(CookieStore, RefusesNamesValuesAndDomainsThatWouldBreakTheHeader) {
    CookieStore store;
    EXPECT_FALSE(store.SetCookie("example.com", "a", "1\r\nX-Injected: yes"));
    EXPECT_FALSE(store.SetCookie("example.com", "a", "1; admin=1"));
    EXPECT_FALSE(store.SetCookie("example.com", "a=b", "1"));
    EXPECT_FALSE(store.SetCookie("example.com", "", "1"));
    EXPECT_FALSE(store.SetCookie("", "a", "1"));
    EXPECT_FALSE(store.SetCookie(".", "a", "1"));
    EXPECT_TRUE(store.GetAll(kNow).empty());
}

TEST(CookieStore, SetCookieHeadersFollowDomainAndPathRules) {
    struct Case {
        const char* header;
        const char* origin;
        bool accepted;
        std::vector<SendCase> sends;
    };
    const Case cases[] = {
        {"a=1; Path=/docs",
         "https://h.com/",
         true,
         {{"https://h.com/docs", true},
          {"https://h.com/docs/x", true},
          {"https://h.com/doc", false},
          {"https://h.com/docsx", false},
          {"https://h.com/", false}}},
        // Without a Path the cookie belongs to the directory of the request.
        {"a=1",
         "https://h.com/a/b",
         true,
         {{"https://h.com/a", true}, {"https://h.com/a/c", true}, {"https://h.com/b", false}}},
        {"a=1", "https://h.com/top", true, {{"https://h.com/anything", true}}},
        {"a=1; Path=relative",
         "https://h.com/x/y",
         true,
         {{"https://h.com/x/z", true}, {"https://h.com/", false}}},
        {"a=1; Domain=h.com",
         "https://www.h.com/",
         true,
         {{"https://api.h.com/", true}, {"https://h.com/", true}, {"https://other.com/", false}}},
        {"a=1; Domain=.H.COM", "https://h.com/", true, {{"https://x.h.com/", true}}},
        {"a=1", "https://h.com/", true, {{"https://x.h.com/", false}}},
        {"a=1; Domain=other.com", "https://www.h.com/", false, {{"https://other.com/", false}}},
        {"a=1; Domain=com", "https://h.com/", false, {{"https://h.com/", false}}},
        {"a=1; Domain=w.h.com", "https://h.com/", false, {{"https://w.h.com/", false}}},
        {"a=1; Domain=0.1", "https://127.0.0.1/", false, {}},
        // Public suffixes, from the Public Suffix List: no site can set a cookie for all of them.
        {"a=1; Domain=co.uk", "https://shop.example.co.uk/", false, {{"https://other.co.uk/", false}}},
        {"a=1; Domain=github.io", "https://me.github.io/", false, {{"https://you.github.io/", false}}},
        {"a=1; Domain=example.co.uk", "https://shop.example.co.uk/", true,
         {{"https://www.example.co.uk/", true}, {"https://other.co.uk/", false}}},
        // A host that is itself a public suffix keeps its cookie to itself.
        {"a=1; Domain=co.uk", "https://co.uk/", true, {{"https://co.uk/", true}, {"https://x.co.uk/", false}}},
        {"a=1; Secure", "http://h.com/", false, {}},
        {"a=1; Secure", "https://h.com/", true, {{"https://h.com/", true}}},
        {"a=1; Secure", "http://127.0.0.1/", true, {{"http://127.0.0.1/", true}}},
        {"novalue", "https://h.com/", false, {}},
        {"=1", "https://h.com/", false, {}},
        {"a=1", "file://h.com/", false, {}},
        {"  spaced  =  v v ; path=/", "https://h.com/", true, {{"https://h.com/", true}}},
    };
    for (const Case& c : cases) {
        CookieStore store;
        EXPECT_EQ(store.SetFromHeader(c.header, At(c.origin), kNow), c.accepted)
            << c.header << " from " << c.origin;
        for (const SendCase& s : c.sends) {
            EXPECT_EQ(!store.GetCookieHeader(At(s.target), kNow).empty(), s.sent)
                << c.header << " from " << c.origin << " to " << s.target;
        }
    }
}

TEST(CookieStore, ExpiryFromMaxAgeAndExpires) {
    CookieStore store;
    const CookieURL origin = At("https://h.com/");
    ASSERT_TRUE(
        store.SetFromHeader("keep=1; Max-Age=100; Expires=Wed, 01 Jan 2020 00:00:00 GMT", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("dated=2; Expires=Wed, 01 Jan 2100 00:00:00 GMT", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("session=3", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("huge=4; Max-Age=99999999999999999999999", origin, kNow));

    auto all = store.GetAll(kNow);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].expires, kNow + 100);  // Max-Age wins over Expires
    EXPECT_EQ(all[1].expires, 4102444800);
    EXPECT_TRUE(all[1].persistent);
    EXPECT_FALSE(all[2].persistent);
    EXPECT_EQ(all[2].expires, 0);
    EXPECT_GT(all[3].expires, kNow);

    // An expired cookie deletes the stored one of its name, domain and path.
    ASSERT_TRUE(store.SetFromHeader("dated=x; Max-Age=0", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("session=x; Expires=Thu, 01 Jan 1970 00:00:01 GMT", origin, kNow));
    EXPECT_EQ(store.GetCookieHeader(origin, kNow), "keep=1; huge=4");

    EXPECT_EQ(store.GetCookieHeader(origin, kNow + 100), "huge=4");
    EXPECT_EQ(store.GetAll(kNow).size(), 1u);  // expired cookies are gone for good
}

TEST(CookieStore, ReplacesByNameDomainAndPathAndSendsLongerPathsFirst) {
    CookieStore store;
    const CookieURL origin = At("https://h.com/");
    ASSERT_TRUE(store.SetFromHeader("a=1; Path=/", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("b=2; Path=/x/y", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("c=3; Path=/x", origin, kNow));
    ASSERT_TRUE(store.SetFromHeader("a=4; Path=/", origin, kNow));     // replaces a=1
    ASSERT_TRUE(store.SetFromHeader("a=5; Path=/x/y", origin, kNow));  // another path: a second cookie
    EXPECT_EQ(store.GetCookieHeader(At("https://h.com/x/y/z"), kNow), "b=2; a=5; c=3; a=4");
    EXPECT_EQ(store.GetAll(kNow).size(), 4u);
}

TEST(CookieStore, SavedCookiesRestoreIntoAnotherStore) {
    CookieStore first;
    ASSERT_TRUE(first.SetFromHeader("s=1; Domain=h.com; Path=/p; Secure; Max-Age=60",
                                    At("https://www.h.com/"), kNow));
    ASSERT_TRUE(first.SetCookie("127.0.0.1", "e", "2"));

    CookieStore second;
    for (const StoredCookie& c : first.GetAll(kNow)) EXPECT_TRUE(second.Add(c));
    EXPECT_EQ(second.GetCookieHeader(At("https://api.h.com/p/q"), kNow), "s=1");
    EXPECT_EQ(second.GetCookieHeader(At("https://api.h.com/p/q"), kNow + 60), "");
    EXPECT_EQ(second.GetCookieHeader(At("http://127.0.0.1/"), kNow), "e=2");

    StoredCookie bad;
    bad.name = "x";
    bad.value = "1\n";
    bad.domain = "h.com";
    EXPECT_FALSE(second.Add(bad));
}

TEST(CookieStore, LoopbackAndAddressHosts) {
    const std::pair<const char*, bool> loopback[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"app.localhost", true},
        {"127.0.0.1", true},
        {"127.255.3.4", true},
        {"[::1]", true},
        {"::1", true},
        {"128.0.0.1", false},
        {"127.0.0", false},
        {"127.example.com", false},
        {"localhost.com", false},
        {"", false},
    };
    for (auto [host, expected] : loopback) EXPECT_EQ(IsLoopbackHost(host), expected) << host;
    EXPECT_TRUE(IsIPAddressHost("10.1.2.3"));
    EXPECT_TRUE(IsIPAddressHost("[2001:db8::1]"));
    EXPECT_FALSE(IsIPAddressHost("1.2.3.4.5"));
    EXPECT_FALSE(IsIPAddressHost("1.2.3.x"));
    EXPECT_FALSE(IsIPAddressHost("h.com"));
}

TEST(CookieStore, ListsTheCookiesOfARequestAndRemovesOneByItsKey) {
    CookieStore store;
    ASSERT_TRUE(store.SetFromHeader("a=1; Path=/", At("https://example.com/"), kNow));
    ASSERT_TRUE(store.SetFromHeader("b=2; Path=/deep", At("https://example.com/"), kNow));
    ASSERT_TRUE(store.SetFromHeader("a=3; Path=/deep", At("https://example.com/"), kNow));

    std::vector<StoredCookie> sent = store.GetCookies(At("https://example.com/deep/x"), kNow);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].name + sent[0].value + sent[1].name + sent[1].value + sent[2].name + sent[2].value,
              "b2a3a1");

    StoredCookie key;
    key.name = "a";
    key.domain = "EXAMPLE.com";
    key.path = "/deep";
    EXPECT_TRUE(store.Remove(key));
    EXPECT_FALSE(store.Remove(key));
    EXPECT_EQ(store.GetCookieHeader(At("https://example.com/deep/x"), kNow), "b=2; a=1");
}

}  // namespace
}  // namespace lorimo::platform
