#include <gtest/gtest.h>

#include <vector>

#include "app/shell/URLOpener.h"

namespace lorimo::shell {
namespace {

struct FakeBrowser final : ExternalURLOpenerProtocol {
    std::vector<QUrl> opened;
    bool answer = true;
    bool openURL(const QUrl& url) override {
        opened.push_back(url);
        return answer;
    }
};

struct Opener {
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    URLOpener opener{services::ServiceHost::init("https://lorimo.example/base/"), browser, {{"utm_source", "zazoruvu"}}};
};

TEST(URLOpenerTest, QueryItemsAreAppendedPercentEncodedAndNoItemsKeepTheURL) {
    struct Case {
        const char* url;
        std::map<QString, QString> items;
        const char* expected;
    };
    const Case cases[] = {
        {"https://lorimo.example/p?a=1#top", {}, "https://lorimo.example/p?a=1#top"},
        {"https://lorimo.example/p", {{"utm_source", "zazoruvu"}}, "https://lorimo.example/p?utm_source=zazoruvu"},
        {"https://lorimo.example/p?a=1", {{"q", "a b&c=d+e#f"}}, "https://lorimo.example/p?a=1&q=a%20b%26c%3Dd%2Be%23f"},
        {"http://lorimo.example/", {{"na me", "ü"}, {"b", ""}}, "http://lorimo.example/?b=&na%20me=%C3%BC"},
        {"mailto:help@lorimo.example", {{"subject", "Hi there"}}, "mailto:help@lorimo.example?subject=Hi%20there"},
    };
    for (const Case& c : cases) {
        Opener o;
        EXPECT_TRUE(o.opener.open(QUrl(c.url), c.items)) << c.url;
        ASSERT_EQ(o.browser->opened.size(), 1u) << c.url;
        EXPECT_EQ(o.browser->opened[0].toString(QUrl::FullyEncoded).toStdString(), c.expected);
    }
    // The browser's answer is the result.
    Opener o;
    o.browser->answer = false;
    EXPECT_FALSE(o.opener.open(QUrl("https://lorimo.example/"), {}));
}

TEST(URLOpenerTest, OnlyWebAndMailAddressesReachTheBrowser) {
    for (const char* url : {"file:///etc/passwd", "lorimo-video://welcome", "javascript:alert(1)", "ftp://host/x",
                            "https:///no-host", "relative/path", "smb://server/share"}) {
        Opener o;
        EXPECT_FALSE(o.opener.open(QUrl(url), {{"a", "b"}})) << url;
        EXPECT_TRUE(o.browser->opened.empty()) << url;
    }
}

TEST(URLOpenerTest, WebPagesLieUnderTheServiceHost) {
    Opener o;
    EXPECT_TRUE(o.opener.openWebPage(URLOpenerProtocol::WebPage::help));
    EXPECT_TRUE(o.opener.openWebPage(URLOpenerProtocol::WebPage::keyboardShortcuts));
    ASSERT_EQ(o.browser->opened.size(), 2u);
    EXPECT_EQ(o.browser->opened[0], QUrl("https://lorimo.example/base/help"));
    EXPECT_EQ(o.browser->opened[1], QUrl("https://lorimo.example/base/help/keyboard-shortcuts"));
    EXPECT_EQ(o.opener.serviceHost(), QUrl("https://lorimo.example/base/"));
    EXPECT_EQ(o.opener.defaultTrackingParameters().at("utm_source"), "zazoruvu");
}

}  // namespace
}  // namespace lorimo::shell
